# One GoogleTest program and its ctest tests (one per suite, see TestSuites.cmake), with the warnings
# of every target of this build.
#
#   kelvo_test_program(NAME
#     SOURCES file...
#     [LIBS target...]            linked privately
#     [INCLUDES dir...]           private include folders
#     [DEFINES NAME=value...]     private compile definitions: the tests' data folders and programs
#     [NEEDS target...]           must be defined by this configuration, and built before the program
#                                 (a program or library the tests start or load)
#     PREFIX prefix.              of the ctest names, by folder ("app.", "model.", ...)
#     [ENVIRONMENT "A=1;B=2"])    of the tests
#
# What a program needs beyond this (a source only in some configurations) is added to NAME afterwards.
function(kelvo_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;ENVIRONMENT" "SOURCES;LIBS;INCLUDES;DEFINES;NEEDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvo_test_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES OR NOT arg_PREFIX)
    message(FATAL_ERROR "kelvo_test_program(${name}) needs SOURCES and PREFIX")
  endif()
  kelvo_require(${name} ${arg_NEEDS})
  add_executable(${name} ${arg_SOURCES})
  if(arg_INCLUDES)
    target_include_directories(${name} PRIVATE ${arg_INCLUDES})
  endif()
  if(arg_LIBS)
    target_link_libraries(${name} PRIVATE ${arg_LIBS})
  endif()
  if(arg_DEFINES)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  endif()
  if(arg_NEEDS)
    add_dependencies(${name} ${arg_NEEDS})
  endif()
  kelvo_warnings(${name})
  kelvo_test_suites(${name} TEST_PREFIX "${arg_PREFIX}" ENVIRONMENT "${arg_ENVIRONMENT}")
endfunction()
