orvella_add_fuzzer(property_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/PropertyListFuzz.cpp
                   LIBS orvella_foundation)
