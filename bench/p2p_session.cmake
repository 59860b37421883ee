if(TARGET orvella_sim)
  orvella_add_bench(p2p_session_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/P2PSessionBench.cpp
                    LIBS orvella_sim orvella_p2p)
endif()
