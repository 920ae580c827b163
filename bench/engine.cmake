add_executable(bench_compare ${CMAKE_CURRENT_LIST_DIR}/engine_compare.cpp)
target_link_libraries(bench_compare PRIVATE brisvane_engine)
