include_guard(GLOBAL)

# pointbridge_add_fuzzer(NAME <target> SOURCES <files...> LIBRARIES <targets...> SEEDS <paths...>
#                        [RUNS <count>])
# Builds one libFuzzer target (the `fuzz` preset compiles everything with clang and coverage
# instrumentation) and registers a short run of it as a ctest test labelled `fuzz`, started
# from the seed files and directories given. The run is repeatable: a fixed number of
# executions (RUNS, default POINTBRIDGE_FUZZ_RUNS) with a fixed random seed, from the
# committed seeds alone, so the test command does the same work every time and cannot fail by
# luck. Random fuzzing, for as long as one likes, is scripts/fuzz.sh's.
set(POINTBRIDGE_FUZZ_RUNS 15000 CACHE STRING "Executions of each fuzz target in the test command")
set(POINTBRIDGE_FUZZ_SEED 1 CACHE STRING "libFuzzer's random seed in the test command's fuzz runs")

function(pointbridge_add_fuzzer)
  if(NOT POINTBRIDGE_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME;RUNS" "SOURCES;LIBRARIES;SEEDS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS ${POINTBRIDGE_FUZZ_RUNS})
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} pointbridge::warnings)
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz/bin)
  add_dependencies(fuzzers ${ARG_NAME})
  add_test(NAME ${ARG_NAME}
    COMMAND ${CMAKE_COMMAND} -E env bash ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh
      --binary-dir ${PROJECT_BINARY_DIR} --runs ${ARG_RUNS} --seed ${POINTBRIDGE_FUZZ_SEED} ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS fuzz TIMEOUT 300)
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
