orvella_add_fuzzer(layout_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layout_reader.cpp LIBS orvella_ui)
