orvella_add_fuzzer(store_password SOURCES ${CMAKE_CURRENT_LIST_DIR}/StorePasswordFuzz.cpp
                   LIBS orvella_store)
