orvella_add_fuzzer(cgi_packet SOURCES ${CMAKE_CURRENT_LIST_DIR}/CgiPacketFuzz.cpp LIBS orvella_core)
