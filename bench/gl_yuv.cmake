orvella_add_bench(yuv_frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/YUVFrameBench.cpp
                  LIBS orvella_gl)
target_compile_definitions(yuv_frame_bench PRIVATE ORVELLA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
