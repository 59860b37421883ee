orvella_add_fuzzer(image_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/ImageReaderFuzz.cpp LIBS orvella_foundation)
