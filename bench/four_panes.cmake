if(TARGET orvella_app)
  orvella_add_bench(four_panes
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FourPanes.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraProcess.cpp ${PROJECT_SOURCE_DIR}/tests/core/MediaFixtures.cpp
    LIBS orvella_app orvella_sim PkgConfig::FFMPEG)
  add_dependencies(four_panes orvella_images)
endif()
