if(TARGET orvella_sim)
  orvella_add_bench(talk_playback
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TalkPlayback.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraProcess.cpp
            ${PROJECT_SOURCE_DIR}/tests/core/MediaFixtures.cpp
    LIBS orvella_core orvella_sim PkgConfig::FFMPEG)
endif()
