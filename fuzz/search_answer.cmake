orvella_add_fuzzer(search_answer SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchAnswerFuzz.cpp LIBS orvella_core)
