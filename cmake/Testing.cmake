include_guard(GLOBAL)
include(GoogleTest)

# The Windows cross build runs its programs under Wine, in one prefix inside the build tree:
# test discovery at build time, and every test ctest runs.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh;${PROJECT_BINARY_DIR}/wine-prefix")
  # Wine sees the host's root as drive Z:, so the paths handed to tests (the sources, the
  # programs they start) are given under that drive.
  set(POINTBRIDGE_TEST_PATH_PREFIX "Z:")
else()
  set(POINTBRIDGE_TEST_PATH_PREFIX "")
endif()
set(POINTBRIDGE_TEST_SOURCE_DIR "${POINTBRIDGE_TEST_PATH_PREFIX}${PROJECT_SOURCE_DIR}")

# Every test includes GoogleTest and GoogleMock, whose headers take most of a small test's
# compile time: they are compiled once, into a header that every test reuses. The test code
# compiles unoptimised in the optimised builds (see pointbridge_add_test), and so does this.
if(BUILD_TESTING)
  # Its translation unit is empty and lives in the build tree, out of the sources' checks.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pointbridge_test_pch.cpp CONTENT "")
  add_library(pointbridge_test_pch OBJECT ${PROJECT_BINARY_DIR}/pointbridge_test_pch.cpp)
  target_link_libraries(pointbridge_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads pointbridge::warnings)
  target_precompile_headers(pointbridge_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(pointbridge_test_pch PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
  # Every test executable labelled threaded, for the builds that run only those (tsan).
  add_custom_target(threaded_tests)
endif()

# pointbridge_add_test(NAME <target> SOURCES <files...> LIBRARIES <targets...> [DISPLAY] [SCREEN] [THREADED]
#                      [ENVIRONMENT <NAME=value...>])
# Builds one GoogleTest executable and registers its cases with ctest. DISPLAY marks tests
# that need an X display and an OpenGL context; the test command runs those under Xvfb.
# SCREEN marks display tests that use what the X server shares between its clients: a window's
# pixels (every window of a parallel test opens at the same place and would cover theirs),
# the pointer and the clipboard. They run alone. THREADED marks tests that run work on other
# threads; the test command runs those again under ThreadSanitizer (the tsan preset, whose
# build is the target threaded_tests).
# ENVIRONMENT sets variables for every case of the executable.
#
# With POINTBRIDGE_BUILD_DISPLAY_TESTS off (the sanitizer presets, which never run them) a
# display test's executable is still defined, so its CMakeLists can go on configuring it, but
# it is left out of the build and registers no test. POINTBRIDGE_BUILD_GL_FREE_TESTS does the
# same for every other test.
option(POINTBRIDGE_BUILD_GL_FREE_TESTS "Build the tests that need no display (labels unit and threaded)" ON)

function(pointbridge_add_test)
  cmake_parse_arguments(ARG "DISPLAY;SCREEN;THREADED" "NAME" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  if((ARG_DISPLAY AND NOT POINTBRIDGE_BUILD_DISPLAY_TESTS) OR (NOT ARG_DISPLAY AND NOT POINTBRIDGE_BUILD_GL_FREE_TESTS))
    add_executable(${ARG_NAME} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main pointbridge::warnings)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  # Optimising the test code itself takes half of a test's compile time and buys nothing: the
  # code under test comes optimised from its libraries.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${ARG_NAME} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
  # GTK's compile flags define _REENTRANT, which the shared header was compiled without, so
  # GCC would refuse it there.
  if(NOT "PkgConfig::GTK3" IN_LIST ARG_LIBRARIES)
    target_precompile_headers(${ARG_NAME} REUSE_FROM pointbridge_test_pch)
  endif()
  pointbridge_add_version_resource(${ARG_NAME} "Pointbridge test ${ARG_NAME}")
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main pointbridge::warnings)
  target_compile_definitions(${ARG_NAME} PRIVATE POINTBRIDGE_SOURCE_DIR="${POINTBRIDGE_TEST_SOURCE_DIR}")
  # One label per test: gtest_discover_tests cannot hand ctest a list.
  if(ARG_DISPLAY)
    set(labels display)
  elseif(ARG_THREADED)
    set(labels threaded)
    add_dependencies(threaded_tests ${ARG_NAME})
  else()
    set(labels unit)
  endif()
  set(run_serial FALSE)
  if(ARG_SCREEN)
    set(run_serial TRUE)
  endif()
  # The files a test makes under ::testing::TempDir() stay in its build tree, so two builds
  # testing at once (a developer's and a clean clone's) never share a folder. Wine's programs
  # keep the Windows temporary folder.
  set(environment ${ARG_ENVIRONMENT})
  if(NOT CMAKE_CROSSCOMPILING)
    set(test_temporary_directory "${PROJECT_BINARY_DIR}/test-tmp/")
    file(MAKE_DIRECTORY "${test_temporary_directory}")
    list(APPEND environment "TEST_TMPDIR=${test_temporary_directory}")
  endif()
  gtest_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${labels}" RUN_SERIAL ${run_serial} ENVIRONMENT "${environment}"
    DISCOVERY_TIMEOUT 60)
endfunction()
