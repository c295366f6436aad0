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
  endif()
endfunction()
