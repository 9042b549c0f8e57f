# The embedded images and their stb decoder: a native unit test, and under
# Windows a comparison with GDI+ in the Windows-layer tests.
if(NOT WIN32)
  add_executable(embed_tests ${CMAKE_SOURCE_DIR}/tests/embed/embed_test.cpp)
  target_link_libraries(embed_tests PRIVATE embed GTest::gtest_main)
  target_compile_definitions(embed_tests PRIVATE UNDAREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME embed_tests COMMAND embed_tests)
  set_tests_properties(embed_tests PROPERTIES TIMEOUT 300)
endif()
if(TARGET win_tests)
  target_link_libraries(win_tests PRIVATE embed)
endif()
