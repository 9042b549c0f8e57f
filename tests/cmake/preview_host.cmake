# The test program that plays the Screen Saver settings' preview box for the
# end-to-end preview test (Windows only).
if(WIN32)
  add_executable(preview_host ${CMAKE_CURRENT_SOURCE_DIR}/preview_host/preview_host.cpp)
  target_link_options(preview_host PRIVATE -municode)
  target_link_libraries(preview_host PRIVATE undarel_rules)
  undarel_warnings(preview_host)
  set_target_properties(preview_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
