orvella_add_bench(yuv_frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/YUVFrameBench.cpp
                  LIBS orvella_gl orvella_core PkgConfig::SWSCALE PkgConfig::FFMPEG)
