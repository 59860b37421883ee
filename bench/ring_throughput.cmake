orvella_add_bench(ring_throughput SOURCES ${CMAKE_CURRENT_LIST_DIR}/RingThroughput.cpp LIBS orvella_core)
