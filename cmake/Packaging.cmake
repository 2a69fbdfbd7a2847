# The installation and its Debian package. The programs go to bin; the libraries that only
# they load (the runtime, the add-ins, the window commands' module) to lib/tolvane, each
# found by a run path relative to the file that needs it, so that an installed tree works
# wherever it lies and never reaches back into the build. The desktop gets an entry for the
# IDE, its icon and the types of Pascal's files.

list(TRANSFORM VANTOR_BUILDS PREPEND Vantor OUTPUT_VARIABLE tolvane_addins)
set(tolvane_libraries tolvane_platform tolvane_widgets tolvane_window_module ${tolvane_addins})

set_target_properties(tolvane tolvane-ide PROPERTIES INSTALL_RPATH "$ORIGIN/${TOLVANE_LIB_FROM_BIN}")
set_target_properties(${tolvane_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS tolvane tolvane-ide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${tolvane_libraries} LIBRARY DESTINATION ${TOLVANE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/apps/tolvane/completion/tolvane.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tolvane)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/tolvane-ide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/tolvane-ide.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging}/tolvane-ide.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${packaging}/tolvane-pascal.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# cpack -G DEB in a build folder. The system libraries the package depends on are read off
# its programs and libraries by dpkg-shlibdeps (package dpkg-dev), so that the list follows
# what is linked (Qt's Core, Gui and Widgets, the C and C++ runtimes) in the versions that
# the build machine's Debian has. The window system's platform plugins for X and offscreen
# come with libqt6gui6; a Wayland desktop runs the IDE through its X server, or natively
# with Qt's Wayland plugin, which brings Qt Quick along and is only suggested. The
# desktop's own caches (MIME types, desktop entries, icons) are renewed by dpkg's triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "Tolvane developers <tolvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "uses clauses and units of Pascal projects: a command-line tool and an IDE")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tolvane finds units on the library path and in the project and opens them,"
  "adds unit names to the uses clauses of the file being edited, finds projects,"
  "and renames a unit with the references to it across the project. It comes as"
  "the command-line tool tolvane, the IDE window tolvane-ide and the two add-in"
  "libraries that the IDE loads.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The environment options' default paths are Free Pascal's unit path and its sources.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fp-compiler, fpc-source, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
