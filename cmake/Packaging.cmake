# What `cmake --install` puts where, and the release packages CPack makes from
# it: a Debian package on Linux, a ZIP and an NSIS installer in the Windows
# cross build. scripts/package.sh makes all three. The version of every
# package is the project's version.

include(GNUInstallDirs)

set(MORVANE_APP_ID com.zendrix.Morvane)
# The day the project's version was released: the man page and the AppStream
# release carry it. Change it together with the version in project().
set(MORVANE_RELEASE_DATE 2026-12-14)
set(MORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(MORVANE_PACKAGE_MAINTAINER "Zendrix <morvane@zendrix.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# The reference of morvane-cli (its commands, options, JSON output and exit
# status) is written once, in docs/morvane-cli.1.md: pandoc makes the manual
# page of it, and the user guide that is installed ends with it.
set(MORVANE_REFERENCE ${PROJECT_SOURCE_DIR}/docs/morvane-cli.1.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORVANE_REFERENCE} ${PROJECT_SOURCE_DIR}/docs/user-guide.md)
file(READ ${MORVANE_REFERENCE} reference)
# Without its metadata block (the manual page's title), and its sections one
# level down, below a heading of their own.
string(FIND "${reference}" "\n---\n" metadata_end)
math(EXPR body_start "${metadata_end} + 5")
string(SUBSTRING "${reference}" ${body_start} -1 reference)
string(REGEX REPLACE "\n# " "\n## " reference "${reference}")
string(REGEX REPLACE "^\n*# " "## " reference "${reference}")
file(READ ${PROJECT_SOURCE_DIR}/docs/user-guide.md guide)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/user-guide.md
     "${guide}\n# Reference of morvane-cli\n\nThe manual page `man morvane-cli`, as it stands.\n\n${reference}")

# The build needs no pandoc; the packages do (scripts/packages.d/packaging.txt).
find_program(MORVANE_PANDOC pandoc)
# The user guide as one HTML page, which a double click opens in the browser
# on Windows and Linux alike (the manual page is made the same way, below).
set(MORVANE_GUIDE_HTML ${CMAKE_BINARY_DIR}/packaging/user-guide.html)
if(MORVANE_PANDOC)
  add_custom_command(
    OUTPUT ${MORVANE_GUIDE_HTML}
    COMMAND ${MORVANE_PANDOC} --standalone --from markdown --to html5 --metadata "pagetitle=Morvane user guide"
            -o ${MORVANE_GUIDE_HTML} ${CMAKE_BINARY_DIR}/packaging/user-guide.md
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/user-guide.md
    COMMENT "User guide as HTML"
    VERBATIM)
  add_custom_target(morvane_guide_html ALL DEPENDS ${MORVANE_GUIDE_HTML})
  if(WIN32)
    install(FILES ${MORVANE_GUIDE_HTML} DESTINATION .)
  else()
    install(FILES ${MORVANE_GUIDE_HTML} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvane)
  endif()
else()
  message(STATUS "pandoc not found: no manual page of morvane-cli and no HTML user guide (scripts/install-deps.sh packaging installs it)")
endif()

if(WIN32)
  # Windows: the programs and the user guide side by side in one folder, the
  # layout of the ZIP and of the installed program.
  enable_language(RC)
  set(MORVANE_ICO ${MORVANE_PACKAGING_DIR}/icons/morvane.ico)
  set(MORVANE_COPYRIGHT "Copyright (C) 2026 Zendrix")
  # Icon, version resource and manifest for each program, unless its own sources bring one.
  function(morvane_windows_resource target description)
    if(NOT TARGET ${target})
      return()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.rc$")
    if(sources)
      return()
    endif()
    set(MORVANE_FILE_NAME ${target})
    set(MORVANE_FILE_DESCRIPTION "${description}")
    set(MORVANE_MANIFEST ${CMAKE_BINARY_DIR}/packaging/${target}.manifest)
    configure_file(${MORVANE_PACKAGING_DIR}/windows/morvane.manifest.in ${MORVANE_MANIFEST} @ONLY)
    configure_file(${MORVANE_PACKAGING_DIR}/windows/morvane.rc.in ${CMAKE_BINARY_DIR}/packaging/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/packaging/${target}.rc)
    # The resource compiler sees no change in the manifest it includes.
    set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/${target}.rc PROPERTIES OBJECT_DEPENDS ${MORVANE_MANIFEST})
  endfunction()
  morvane_windows_resource(morvane "Morvane - Konvertierungstool")
  morvane_windows_resource(morvane-cli "Morvane command line")

  install(TARGETS morvane-cli RUNTIME DESTINATION .)
  if(TARGET morvane)
    install(TARGETS morvane RUNTIME DESTINATION .)
  endif()
else()
  install(TARGETS morvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The man pages, the changelog and the user guide, filled in and compressed
  # as Debian policy has them.
  set(generated)
  if(TARGET morvane)
    list(APPEND generated morvane.1)
  endif()
  list(APPEND generated changelog)
  execute_process(COMMAND date -u -R -d "${MORVANE_RELEASE_DATE} 12:00"
                  OUTPUT_VARIABLE MORVANE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
  foreach(file IN LISTS generated)
    configure_file(${MORVANE_PACKAGING_DIR}/${file}.in ${CMAKE_BINARY_DIR}/packaging/${file} @ONLY)
  endforeach()
  if(MORVANE_PANDOC)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/packaging/morvane-cli.1
      COMMAND ${MORVANE_PANDOC} --standalone --from markdown --to man -M date=${MORVANE_RELEASE_DATE}
              "-M" "footer=Morvane ${PROJECT_VERSION}" -o ${CMAKE_BINARY_DIR}/packaging/morvane-cli.1
              ${MORVANE_REFERENCE}
      DEPENDS ${MORVANE_REFERENCE}
      COMMENT "Manual page of morvane-cli from docs/morvane-cli.1.md"
      VERBATIM)
    list(APPEND generated morvane-cli.1)
  endif()
  list(APPEND generated user-guide.md)
  set(compressed)
  foreach(file IN LISTS generated)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/packaging/${file}.gz
      COMMAND gzip -9nkf ${file}
      DEPENDS ${CMAKE_BINARY_DIR}/packaging/${file}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
      COMMENT "Compressing ${file}"
      VERBATIM)
    list(APPEND compressed ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
  endforeach()
  add_custom_target(morvane_compressed_docs ALL DEPENDS ${compressed})
  set(manuals ${compressed})
  list(FILTER manuals INCLUDE REGEX "\\.1\\.gz$")
  install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  install(FILES ${MORVANE_PACKAGING_DIR}/morvane-cli.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME morvane-cli)
  # The user guide, not the README: the README is for those who build Morvane.
  install(FILES ${CMAKE_BINARY_DIR}/packaging/user-guide.md.gz ${MORVANE_PACKAGING_DIR}/copyright
          ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvane)

  if(TARGET morvane)
    install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${MORVANE_PACKAGING_DIR}/${MORVANE_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # The types of *.par and *.set that the desktop entry takes; the package
    # system's trigger of shared-mime-info brings them into the database.
    install(FILES ${MORVANE_PACKAGING_DIR}/${MORVANE_APP_ID}.mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${MORVANE_APP_ID}.xml)
    configure_file(${MORVANE_PACKAGING_DIR}/${MORVANE_APP_ID}.metainfo.xml.in
                   ${CMAKE_BINARY_DIR}/packaging/${MORVANE_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${MORVANE_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(DIRECTORY ${MORVANE_PACKAGING_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES ${MORVANE_PACKAGING_DIR}/icons/morvane.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${MORVANE_APP_ID}.svg)
  endif()
endif()

# CPack
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR Zendrix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brings instrument memory cards up to data version 6.0")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Morvane)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Values reach CPack as written: the NSIS commands below hold quotes.
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_PACKAGE_FILE_NAME morvane-${PROJECT_VERSION}-win64)
  # The ZIP unpacks into one folder named like the file.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

  set(CPACK_NSIS_PACKAGE_NAME Morvane)
  set(CPACK_NSIS_DISPLAY_NAME "Morvane ${PROJECT_VERSION}")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Morvane)
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_MUI_ICON ${MORVANE_ICO})
  set(CPACK_NSIS_MUI_UNIICON ${MORVANE_ICO})
  set(CPACK_PACKAGE_ICON ${MORVANE_PACKAGING_DIR}/icons/installer-header.bmp)
  set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${MORVANE_PACKAGING_DIR}/icons/installer-welcome.bmp)
  set(CPACK_NSIS_MUI_UNWELCOMEFINISHPAGE_BITMAP ${MORVANE_PACKAGING_DIR}/icons/installer-welcome.bmp)
  # There is no licence text to agree to.
  set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
  set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  # A 64-bit installer for the 64-bit programs: it runs where they run (Wine
  # without 32-bit support included) and writes the native registry view.
  # The text in the bottom rule names the program, not the installer's maker
  # (CPack's own setting for it adds /TRIM, which makensis off Windows refuses).
  set(CPACK_NSIS_DEFINES "Target amd64-unicode\n  BrandingText \"Morvane ${PROJECT_VERSION}\"")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
  set(CPACK_NSIS_CONTACT "${MORVANE_PACKAGE_MAINTAINER}")
  if(TARGET morvane)
    # Start-menu entry "Morvane", and the icon of the entry in Apps & features.
    set(CPACK_PACKAGE_EXECUTABLES morvane Morvane)
    set(CPACK_NSIS_INSTALLED_ICON_NAME morvane.exe)
    # No "Run Morvane" on the finish page: the installer runs with the
    # administrator's rights, and so would the program it started.
    # "Open with" for *.par and *.set: the program is offered beside whatever
    # opens these files now, which stays their default. The uninstaller takes
    # back exactly what was added: the keys .par and .set may hold another
    # program's values, so only Morvane's own value goes from them, and the
    # keys themselves only when nothing else is left in them.
    set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [[
  WriteRegStr HKLM "Software\Classes\Morvane.DataFile" "" "Ardune data file"
  WriteRegStr HKLM "Software\Classes\Morvane.DataFile\DefaultIcon" "" "$INSTDIR\morvane.exe,0"
  WriteRegStr HKLM "Software\Classes\Morvane.DataFile\shell\open\command" "" '"$INSTDIR\morvane.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Applications\morvane.exe\shell\open\command" "" '"$INSTDIR\morvane.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\Applications\morvane.exe\SupportedTypes" ".par" ""
  WriteRegStr HKLM "Software\Classes\Applications\morvane.exe\SupportedTypes" ".set" ""
  WriteRegStr HKLM "Software\Classes\.par\OpenWithProgids" "Morvane.DataFile" ""
  WriteRegStr HKLM "Software\Classes\.set\OpenWithProgids" "Morvane.DataFile" ""
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]])
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [[
  DeleteRegValue HKLM "Software\Classes\.par\OpenWithProgids" "Morvane.DataFile"
  DeleteRegValue HKLM "Software\Classes\.set\OpenWithProgids" "Morvane.DataFile"
  DeleteRegKey /ifempty HKLM "Software\Classes\.par\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.set\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.par"
  DeleteRegKey /ifempty HKLM "Software\Classes\.set"
  DeleteRegKey HKLM "Software\Classes\Applications\morvane.exe"
  DeleteRegKey HKLM "Software\Classes\Morvane.DataFile"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]])
  else()
    set(CPACK_NSIS_INSTALLED_ICON_NAME morvane-cli.exe)
  endif()
  # A command prompt in the program folder for morvane-cli (the installer does
  # not touch PATH), and the user guide.
  set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Morvane command line.lnk" "$SYSDIR\cmd.exe" "/k morvane-cli --help" "$INSTDIR\morvane-cli.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Morvane user guide.lnk" "$INSTDIR\user-guide.html"
]])
  set(CPACK_NSIS_DELETE_ICONS_EXTRA [[
  Delete "$SMPROGRAMS\$MUI_TEMP\Morvane command line.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Morvane user guide.lnk"
]])
  # The installer's own script (packaging/windows/NSIS.template.in) and what it
  # fills in beyond CPack's settings: the four-part version of its version
  # information and the copyright of the programs' own.
  set(CPACK_MODULE_PATH ${MORVANE_PACKAGING_DIR}/windows)
  set(CPACK_MORVANE_FILE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
  set(CPACK_MORVANE_COPYRIGHT "${MORVANE_COPYRIGHT}")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVANE_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # CPack puts the summary above it and marks the empty line as Debian wants.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Morvane converts the data files of an Ardune process-analysis instrument in
place: the complete backup (*.par) and up to five parameter sets (*.set) of
data versions 3.x, 4.x and 5.x are brought to the 6.0 layout. A file that
cannot be converted is left byte for byte as it was, and the report says why.

The package holds the desktop program morvane (German, English and French)
and the command-line tool morvane-cli, which also converts, checks and
inspects whole folders, with JSON output and copies of the originals.")
  # The libraries come from dpkg-shlibdeps. Qt's X11 platform plugin, which
  # no library scan sees, comes with libqt6gui6 on Debian 12. Native Wayland
  # (qt6-wayland) is left out on purpose: there a program cannot place its
  # window, and Morvane restores its window position; under XWayland it can.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(TARGET morvane)
    # The dialogs ask for Arial or its metric twin; Qt's own dialogs speak the
    # program's language with Qt's translations.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
  endif()
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
