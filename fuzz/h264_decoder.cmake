orvella_add_fuzzer(h264_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/H264DecoderFuzz.cpp LIBS orvella_core)
