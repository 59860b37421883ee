orvella_add_fuzzer(p2p_channels SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChannelsFuzz.cpp LIBS orvella_p2p)
