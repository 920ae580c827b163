# Grid-fill benchmark of the main window (needs the Qt front end).
if(TARGET brisvane_ui)
  add_executable(bench_ui_gridfill ${CMAKE_CURRENT_LIST_DIR}/ui_gridfill.cpp)
  target_link_libraries(bench_ui_gridfill PRIVATE brisvane_ui)
endif()
if(TARGET brisvane_ui)
  add_executable(bench_ui_startup ${CMAKE_CURRENT_LIST_DIR}/ui_startup.cpp)
  target_link_libraries(bench_ui_startup PRIVATE brisvane_ui)
endif()
