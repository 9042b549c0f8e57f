# The embedded images and their stb decoder: a native unit test, and under
# Windows a comparison with GDI+ in the Windows-layer tests.
if(NOT WIN32)
  undarel_test_program(embed_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/embed/embed_test.cpp
                       LINK embed GTest::gtest_main LABELS embed unit)
  target_compile_definitions(embed_tests PRIVATE UNDAREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
if(TARGET win_tests)
  target_link_libraries(win_tests PRIVATE embed)
endif()
