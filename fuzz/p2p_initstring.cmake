orvella_add_fuzzer(p2p_initstring SOURCES ${CMAKE_CURRENT_LIST_DIR}/InitStringFuzzer.cpp
                   LIBS orvella_p2p)
