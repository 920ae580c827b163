# Content-engine benchmarks; each prints its figures next to a reference tool
# run in the same process (zlib's crc32, GNU diff, git diff --no-index).
find_package(ZLIB REQUIRED)

add_executable(bench_tools_crc ${CMAKE_CURRENT_LIST_DIR}/tools_crc.cpp)
target_link_libraries(bench_tools_crc PRIVATE brisvane_tools ZLIB::ZLIB)

add_executable(bench_tools_diff ${CMAKE_CURRENT_LIST_DIR}/tools_diff.cpp)
target_link_libraries(bench_tools_diff PRIVATE brisvane_tools)
