orvella_add_fuzzer(network_detect SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkDetectFuzz.cpp LIBS orvella_p2p)
