orvella_add_bench(channel_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChannelBench.cpp ${PROJECT_SOURCE_DIR}/tests/p2p/ChannelLink.cpp
  LIBS orvella_p2p)
