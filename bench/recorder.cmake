orvella_add_bench(recorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecorderBench.cpp LIBS orvella_core)
