orvella_add_fuzzer(p2p_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/P2PMessageFuzzer.cpp
                   LIBS orvella_p2p)
