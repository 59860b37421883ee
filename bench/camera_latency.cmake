orvella_add_bench(camera_latency
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraLatency.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraProcess.cpp ${PROJECT_SOURCE_DIR}/tests/core/MediaFixtures.cpp
  LIBS orvella_core orvella_sim PkgConfig::FFMPEG)
