# The program's images are generated: this test reruns the generator into a
# scratch directory and requires the committed files to match byte for byte.
# The file serves twice: included by tests/CMakeLists.txt it adds the test (and
# the test-only images to win_tests); run with -P it is the check itself.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE ${OUT})
  file(MAKE_DIRECTORY ${OUT})
  execute_process(COMMAND ${PYTHON} ${SRC}/make_resources.py ${OUT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_resources.py failed (${rc})")
  endif()
  file(GLOB_RECURSE made RELATIVE ${OUT} ${OUT}/*)
  list(LENGTH made count)
  if(count EQUAL 0)
    message(FATAL_ERROR "make_resources.py wrote nothing")
  endif()
  set(stale "")
  foreach(f ${made})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${SRC}/${f} RESULT_VARIABLE diff)
    if(NOT diff EQUAL 0)
      list(APPEND stale ${f})
    endif()
  endforeach()
  if(stale)
    message(FATAL_ERROR "resources differ from what make_resources.py makes: ${stale}")
  endif()
  message(STATUS "${count} generated resources match")
  return()
endif()

find_program(UNDAREL_PYTHON3 python3)
if(UNDAREL_PYTHON3)
  add_test(NAME resources_generated
           COMMAND ${CMAKE_COMMAND} -DPYTHON=${UNDAREL_PYTHON3} -DSRC=${PROJECT_SOURCE_DIR}/resources
                   -DOUT=${CMAKE_BINARY_DIR}/resources_generated -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(resources_generated PROPERTIES TIMEOUT 120 LABELS "resources")
endif()

if(TARGET win_tests)
  target_sources(win_tests PRIVATE ${PROJECT_SOURCE_DIR}/resources/test/media_test.rc)
endif()
