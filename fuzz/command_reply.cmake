orvella_add_fuzzer(command_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandReplyFuzz.cpp LIBS orvella_core)
