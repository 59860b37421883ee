orvella_add_fuzzer(record_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordFileFuzz.cpp LIBS orvella_core)
