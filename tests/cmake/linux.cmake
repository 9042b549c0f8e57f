# The Linux front end's tests (native tree only): its command line, and the
# real program end to end on a private Xvfb beside the window host that plays
# a window manager's and a screen saver's part. The pictures are compared with
# the checksums the tree keeps of the Windows program's (no Wine needed; the
# e2e tests carry the labels linux and e2e, and linux_e2e).
if(NOT WIN32)
  undarel_test_program(linux_options_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/linux/options_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/linux/xscreensaver_list_test.cpp
            ${PROJECT_SOURCE_DIR}/linux/options.cpp ${PROJECT_SOURCE_DIR}/linux/xscreensaver_list.cpp
    LINK undarel_rules GTest::gtest_main LABELS linux unit)
  # The manual page and the settings file are read from the tree.
  target_compile_definitions(linux_options_tests PRIVATE UNDAREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

  # The pixel scale's rules (its reading of the display's DPI needs Xlib).
  undarel_test_program(linux_scale_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/linux/scale_test.cpp ${PROJECT_SOURCE_DIR}/linux/scale.cpp
    LINK undarel_rules GTest::gtest_main X11::X11 LABELS linux unit)

  # The SDL window's touch events, pushed into SDL's queue (Xvfb has no touch device).
  undarel_test_program(linux_events_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/linux/events_test.cpp ${PROJECT_SOURCE_DIR}/linux/events.cpp
            ${PROJECT_SOURCE_DIR}/linux/keys.cpp
    LINK undarel_rules base GTest::gtest_main PkgConfig::SDL2 LABELS linux unit)

  add_executable(x_host ${CMAKE_CURRENT_SOURCE_DIR}/linux/x_host.c)
  target_link_libraries(x_host PRIVATE X11::X11)
  undarel_warnings(x_host)
  set_target_properties(x_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # The harness's own promises (leftovers, session buses, job slots) with them.
  file(GLOB linux_e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/linux/test_*.py)
  list(APPEND linux_e2e_tests ${CMAKE_CURRENT_SOURCE_DIR}/harness/self_test.py)
  foreach(t ${linux_e2e_tests})
    get_filename_component(n ${t} NAME_WE)
    add_test(NAME linux_e2e_${n} COMMAND python3 ${t} ${CMAKE_BINARY_DIR})
    # Under AddressSanitizer: the leaks of SDL's libraries are theirs.
    set_tests_properties(linux_e2e_${n} PROPERTIES TIMEOUT 600 LABELS "linux_e2e;linux;e2e" ENVIRONMENT
      "${UNDAREL_HARNESS_PATH};LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/linux/lsan_suppressions.txt:print_suppressions=0")
  endforeach()
endif()
