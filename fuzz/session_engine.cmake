orvella_add_fuzzer(session_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionEngineFuzz.cpp LIBS orvella_p2p)
