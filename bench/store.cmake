orvella_add_bench(store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoreBench.cpp LIBS orvella_store)
