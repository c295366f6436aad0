# Warnings for our own targets; third-party headers come in as SYSTEM.
option(KELVO_WERROR "Fail the build on a warning" ON)
function(kelvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wformat=2)
  # Every build fails on a warning, so none slips in unseen: an optimised build sees further into
  # the code (-Wnull-dereference above all) than the sanitizer build does.
  if(KELVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12's object-size checks misread the standard library's own copies once -O3 inlines them
    # (a memmove "into a region of size 0" inside std::vector): they stay warnings, not failures.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
      target_compile_options(${target} PRIVATE -Wno-error=stringop-overflow -Wno-error=array-bounds
        -Wno-error=restrict -Wno-error=stringop-overread)
    endif()
  endif()
endfunction()
