orvella_add_fuzzer(live_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveStreamFuzz.cpp LIBS orvella_core)
