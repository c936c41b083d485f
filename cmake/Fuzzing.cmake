include_guard(GLOBAL)

# pointbridge_add_fuzzer(NAME <target> SOURCES <files...> LIBRARIES <targets...> SEEDS <paths...>)
# Builds one libFuzzer target (the `fuzz` preset compiles everything with clang and coverage
# instrumentation) and registers a short bounded run of it as a ctest test labelled `fuzz`,
# started from the seed files and directories given. scripts/fuzz.sh runs the targets longer.
set(POINTBRIDGE_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs in the test command")

function(pointbridge_add_fuzzer)
  if(NOT POINTBRIDGE_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES;SEEDS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} pointbridge::warnings)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz/bin)
  add_dependencies(fuzzers ${ARG_NAME})
  add_test(NAME ${ARG_NAME}
    COMMAND ${CMAKE_COMMAND} -E env bash ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh
      --binary-dir ${PROJECT_BINARY_DIR} --seconds ${POINTBRIDGE_FUZZ_SECONDS} ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS fuzz TIMEOUT 600)
  # fuzz.sh reads the seeds of each target from this list, one path a line.
  string(REPLACE ";" "\n" seeds "${ARG_SEEDS}")
  file(WRITE ${PROJECT_BINARY_DIR}/fuzz/${ARG_NAME}.seeds "${seeds}\n")
endfunction()

if(POINTBRIDGE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang's libFuzzer: configure with the 'fuzz' preset")
  endif()
  add_custom_target(fuzzers)
endif()
