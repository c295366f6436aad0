# One ctest test per GoogleTest suite. A process per test case starts the sanitizers (and, in most
# test programs, Qt) a thousand times over and costs more than the tests themselves; the suites are
# read from the program when ctest starts, so new tests need no configure step.
#
#   kelvo_test_suites(TARGET TEST_PREFIX prefix [ENVIRONMENT "A=1;B=2"])
function(kelvo_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_PREFIX;ENVIRONMENT" "")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT
"set(_kelvo_exe [==[$<TARGET_FILE:${target}>]==])
set(_kelvo_prefix [==[${arg_TEST_PREFIX}]==])
set(_kelvo_env [==[${arg_ENVIRONMENT}]==])
set(_kelvo_cmake [==[${CMAKE_COMMAND}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuitesAdd.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
