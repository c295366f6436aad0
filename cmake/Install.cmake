# `cmake --install BUILD [--prefix DIR]` puts the program where it finds its parts again: the
# program and the command-line tools in bin/, the statistics templates beside the program in
# bin/Template/, the shared libraries in lib/ (the program loads the access library from ../lib
# beside itself), and the desktop entry, file types and icons under share/, so a file manager
# opens analysis (.AWB) and settings (.SET) files with the program.
include(GNUInstallDirs)

set(kelvo_install_programs)
foreach(target KelvoAnalyzer kelvo-import graphs-png make-fixture list-data)
  if(TARGET ${target})
    list(APPEND kelvo_install_programs ${target})
  endif()
endforeach()
set(kelvo_install_libraries)
foreach(target brellin32 notesrt platformui)
  if(TARGET ${target})
    list(APPEND kelvo_install_libraries ${target})
  endif()
endforeach()

# Installed files find the libraries beside them, wherever the prefix is.
foreach(target ${kelvo_install_programs})
  set_property(TARGET ${target} PROPERTY INSTALL_RPATH "\$ORIGIN/../lib")
endforeach()
foreach(target ${kelvo_install_libraries})
  set_property(TARGET ${target} PROPERTY INSTALL_RPATH "\$ORIGIN")
endforeach()

if(kelvo_install_programs)
  install(TARGETS ${kelvo_install_programs} RUNTIME DESTINATION bin)
endif()
if(kelvo_install_libraries)
  install(TARGETS ${kelvo_install_libraries} LIBRARY DESTINATION lib)
endif()
if(TARGET kelvo_sheet_templates)
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Template/ DESTINATION bin/Template
          FILES_MATCHING PATTERN "*.xlt")
endif()

set(kelvo_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${PROJECT_SOURCE_DIR}/resources/sample/sample.json DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvoanalyzer/sample)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvoanalyzer)
install(FILES ${kelvo_desktop}/kelvoanalyzer-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kelvoanalyzer.xml)
install(FILES ${kelvo_desktop}/kelvoanalyzer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${kelvo_desktop}/application-x-kelvo-analysis.svg ${kelvo_desktop}/application-x-kelvo-settings.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)

if(TARGET KelvoAnalyzer)
  # The desktop entry names the program by its installed path: the prefix is known only when
  # installing (`--prefix`), so the entry is written then.
  install(CODE "
    set(program \"\${CMAKE_INSTALL_PREFIX}/bin/KelvoAnalyzer\")
    set(KELVO_EXEC \"\\\"\${program}\\\"\")
    set(KELVO_TRYEXEC \"\${program}\")
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/kelvoanalyzer.desktop\")
    message(STATUS \"Installing: \${entry}\")
    configure_file(\"${kelvo_desktop}/kelvoanalyzer.desktop.in\" \"\${entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")
    # Into a live prefix (no DESTDIR staging), the desktop learns the new file types at once.
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      find_program(kelvo_update_mime update-mime-database)
      if(kelvo_update_mime)
        execute_process(COMMAND \"\${kelvo_update_mime}\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\"
                        OUTPUT_QUIET ERROR_QUIET)
      endif()
      find_program(kelvo_update_desktop update-desktop-database)
      if(kelvo_update_desktop)
        execute_process(COMMAND \"\${kelvo_update_desktop}\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
                        OUTPUT_QUIET ERROR_QUIET)
      endif()
    endif()
  ")
endif()
