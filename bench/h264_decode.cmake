orvella_add_bench(h264_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/H264Decode.cpp ${PROJECT_SOURCE_DIR}/tests/core/MediaFixtures.cpp LIBS orvella_core orvella_sim PkgConfig::FFMPEG)
