# Warnings for our own targets; third-party headers come in as SYSTEM.
function(kelvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wformat=2)
  # The test build fails on a warning, so none slips in unseen.
  if(KELVO_SANITIZE)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
