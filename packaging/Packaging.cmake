# Install rules and the Debian package that scripts/package makes with CPack:
# the two programs, the desktop entry, the icon at the usual sizes and a
# manual page for each program.
set(QUILLANE_RESOURCES ${CMAKE_SOURCE_DIR}/resources)
set(QUILLANE_GENERATED ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS quillane quillane-batches RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32)
  install(FILES ${QUILLANE_RESOURCES}/desktop/quillane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  # Manual pages carry the version and are compressed, as Debian keeps them.
  find_program(QUILLANE_GZIP gzip REQUIRED)
  set(QUILLANE_MANPAGES)
  foreach(page quillane quillane-batches)
    configure_file(${QUILLANE_RESOURCES}/man/${page}.1.in ${QUILLANE_GENERATED}/${page}.1 @ONLY)
    add_custom_command(
      OUTPUT ${QUILLANE_GENERATED}/${page}.1.gz
      COMMAND ${QUILLANE_GZIP} -9n -c ${QUILLANE_GENERATED}/${page}.1 > ${page}.1.gz
      DEPENDS ${QUILLANE_GENERATED}/${page}.1
      WORKING_DIRECTORY ${QUILLANE_GENERATED}
      VERBATIM)
    list(APPEND QUILLANE_MANPAGES ${QUILLANE_GENERATED}/${page}.1.gz)
  endforeach()
  add_custom_target(quillane_manpages ALL DEPENDS ${QUILLANE_MANPAGES})
  install(FILES ${QUILLANE_MANPAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # Debian's place for who made the package and on what terms, and the
  # changelog every package carries, compressed as Debian keeps it.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillane)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in
                 ${QUILLANE_GENERATED}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${QUILLANE_GENERATED}/changelog.gz
    COMMAND ${QUILLANE_GZIP} -9n -c ${QUILLANE_GENERATED}/changelog > changelog.gz
    DEPENDS ${QUILLANE_GENERATED}/changelog
    WORKING_DIRECTORY ${QUILLANE_GENERATED}
    VERBATIM)
  add_custom_target(quillane_changelog ALL DEPENDS ${QUILLANE_GENERATED}/changelog.gz)
  install(FILES ${QUILLANE_GENERATED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillane)

  # Icons are drawn at each size with ImageMagick. Without it (a developer's
  # build) they are left out; scripts/package installs it, and the package
  # test checks that they are there.
  find_program(QUILLANE_CONVERT convert HINTS /usr/bin)
  if(QUILLANE_CONVERT)
    set(QUILLANE_ICONS)
    foreach(size 16 22 24 32 48 64 128 256)
      set(icon ${QUILLANE_GENERATED}/icons/hicolor/${size}x${size}/apps/quillane.png)
      add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLANE_GENERATED}/icons/hicolor/${size}x${size}/apps
        COMMAND ${CMAKE_SOURCE_DIR}/packaging/make-icon.sh ${QUILLANE_CONVERT}
                ${QUILLANE_RESOURCES}/icon/quillane.mvg ${size} ${icon}
        DEPENDS ${QUILLANE_RESOURCES}/icon/quillane.mvg ${CMAKE_SOURCE_DIR}/packaging/make-icon.sh
        VERBATIM)
      list(APPEND QUILLANE_ICONS ${icon})
    endforeach()
    add_custom_target(quillane_icons ALL DEPENDS ${QUILLANE_ICONS})
    install(DIRECTORY ${QUILLANE_GENERATED}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  else()
    message(STATUS "ImageMagick's convert not found: icons are not installed")
  endif()
endif()

set(CPACK_PACKAGE_NAME quillane)
set(CPACK_PACKAGE_VENDOR "Orrinwell")
set(CPACK_PACKAGE_CONTACT "Quillane maintainers <quillane@orrinwell.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "types avatar names into the Second Life group invitation dialog")
# Lines short of 80 columns, as Debian's tools show them; no line may begin
# with a full stop, and no straight double quote survives CPack's config file.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillane helps owners of groups in Second Life invite many people at once.\n"
    "Given avatar names pasted from the chat history, or the buyers in a\n"
    "transactions file (an Excel .xls workbook, or a .csv or “Unicode text” .txt\n"
    "file), it types them one by one into the viewer's group-invitation Person\n"
    "Chooser with synthesized keystrokes and the clipboard, and keeps a log of\n"
    "the names already handled.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillane_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orrinwell.example/")
# Runtime dependencies come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Not linked, so not seen by dpkg-shlibdeps: the fonts the window layouts
# were drawn for, and the opener of web pages (website, account page).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, xdg-utils")

include(CPack)
