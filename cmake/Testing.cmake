include_guard(GLOBAL)
include(GoogleTest)

# pointbridge_add_test(NAME <target> SOURCES <files...> LIBRARIES <targets...> [DISPLAY] [SCREEN] [THREADED])
# Builds one GoogleTest executable and registers its cases with ctest. DISPLAY marks tests
# that need an X display and an OpenGL context; the test command runs those under Xvfb.
# SCREEN marks display tests that use what the X server shares between its clients: a window's
# pixels (every window of a parallel test opens at the same place and would cover theirs),
# the pointer and the clipboard. They run alone. THREADED marks tests that run work on other threads; the test command runs
# those again under ThreadSanitizer (the tsan preset).
function(pointbridge_add_test)
  cmake_parse_arguments(ARG "DISPLAY;SCREEN;THREADED" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main pointbridge::warnings)
  target_compile_definitions(${ARG_NAME} PRIVATE POINTBRIDGE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # One label per test: gtest_discover_tests cannot hand ctest a list.
  if(ARG_DISPLAY)
    set(labels display)
  elseif(ARG_THREADED)
    set(labels threaded)
  else()
    set(labels unit)
  endif()
  set(run_serial FALSE)
  if(ARG_SCREEN)
    set(run_serial TRUE)
  endif()
  gtest_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${labels}" RUN_SERIAL ${run_serial}
    DISCOVERY_TIMEOUT 60)
endfunction()
