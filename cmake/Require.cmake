# A target that needs other targets of this build fails the configuration when one of them is
# missing, so nothing is left out unseen. Folders may still be left out by option (KELVO_GUI,
# KELVO_TESTS, KELVO_BENCH); what is left in must build.
#   kelvo_require(WHO TARGET...)
function(kelvo_require who)
  foreach(needed IN LISTS ARGN)
    if(NOT TARGET ${needed})
      message(FATAL_ERROR "${who} needs the target ${needed}, which this configuration does not define")
    endif()
  endforeach()
endfunction()
