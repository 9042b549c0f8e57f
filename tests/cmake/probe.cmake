# The shell's end-to-end fixture: the real Windows front end with a stand-in
# application (tests/probe), driven by tests/e2e/test_shell_*.py. It carries no
# resources, so it also runs the shell's fallback to the standard icon.
if(WIN32)
  add_executable(undarel_probe WIN32 ${PROJECT_SOURCE_DIR}/tests/probe/probe_main.cpp)
  # WinMain and the seam live in the front end: take all of it.
  target_link_libraries(undarel_probe PRIVATE -Wl,--whole-archive win32 -Wl,--no-whole-archive toy win32)
  undarel_warnings(undarel_probe)
endif()
if(WIN32)
  set_target_properties(undarel_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
