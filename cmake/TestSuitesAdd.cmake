# Run by ctest through a directory's TEST_INCLUDE_FILES: adds one test per suite of one program.
# A program that is missing or cannot list its tests becomes a failing test, never a silent gap.
if(NOT EXISTS "${_kelvo_exe}")
  add_test("${_kelvo_prefix}NOT_BUILT" "${_kelvo_exe}")
  return()
endif()
execute_process(
  COMMAND "${_kelvo_cmake}" -E env QT_QPA_PLATFORM=offscreen "${_kelvo_exe}" --gtest_list_tests
  OUTPUT_VARIABLE _kelvo_out
  ERROR_QUIET
  RESULT_VARIABLE _kelvo_rc)
if(NOT _kelvo_rc EQUAL 0)
  add_test("${_kelvo_prefix}LIST_TESTS" "${_kelvo_exe}" --gtest_list_tests)
  return()
endif()
# Parameter values in the listing may hold list separators; only suite lines matter.
string(REGEX REPLACE "[][;]" "" _kelvo_out "${_kelvo_out}")
string(REPLACE "\n" ";" _kelvo_lines "${_kelvo_out}")
foreach(_kelvo_line IN LISTS _kelvo_lines)
  if(_kelvo_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_kelvo_name "${_kelvo_prefix}${CMAKE_MATCH_1}")
    add_test("${_kelvo_name}" "${_kelvo_exe}" "--gtest_filter=${CMAKE_MATCH_1}.*")
    set_tests_properties("${_kelvo_name}" PROPERTIES ENVIRONMENT "${_kelvo_env}")
  endif()
endforeach()
