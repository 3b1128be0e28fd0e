# The program's packages (CPack): `cpack --config <build>/CPackConfig.cmake`. On Linux a
# Debian package; in the Windows build a ZIP of the program and an NSIS installer.
set(CPACK_PACKAGE_NAME lorem-filler)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${LOREM_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${LOREM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines within 80 characters with the space Debian's control file puts before each.
set(CPACK_PACKAGE_DESCRIPTION "\
Lorem Filler produces placeholder text of the lorem ipsum kind: pick an amount
of characters and get exactly that many characters of a fixed Latin text,
ending in a period, shown in the window and placed on the clipboard as plain
text. From a shell, --print writes the text and --copy puts it on the
clipboard.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

if(WIN32)
  # lorem-filler-<version>-win64.zip (win32 for the 32-bit program) holds the program as
  # installed (bin/lorem-filler.exe); lorem-filler-<version>-win64.exe installs it to
  # Program Files\Lorem Filler, with a Start menu entry and an uninstaller that Add/Remove
  # Programs lists.
  set(CPACK_GENERATOR ZIP NSIS)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(LOREM_WINDOWS_ARCH win64)
    # A 64-bit installer for the 64-bit program: it runs where the program runs, without
    # the 32-bit subsystem, and writes to the 64-bit registry. makensis gives $PROGRAMFILES64
    # its meaning before it reads the Target below, after which it means the 32-bit folder;
    # $PROGRAMFILES of a 64-bit installer is the 64-bit one.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
  else()
    # The 32-bit installer for the 32-bit program: on 64-bit Windows in Program Files (x86),
    # with its entries in the 32-bit registry, as every 32-bit program has them.
    set(LOREM_WINDOWS_ARCH win32)
    set(CPACK_NSIS_DEFINES "Target x86-unicode")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES32")
  endif()
  set(LOREM_WINDOWS_PACKAGE ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${LOREM_WINDOWS_ARCH})
  set(CPACK_PACKAGE_FILE_NAME ${LOREM_WINDOWS_PACKAGE})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "${LOREM_TITLE}")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${LOREM_TITLE}")
  set(CPACK_PACKAGE_EXECUTABLES lorem-filler "${LOREM_TITLE}")
  set(CPACK_NSIS_PACKAGE_NAME "${LOREM_TITLE}")
  set(CPACK_NSIS_DISPLAY_NAME "${LOREM_TITLE}")
  get_property(icon GLOBAL PROPERTY lorem_win32_icon)
  set(CPACK_NSIS_MUI_ICON "${icon}")
  set(CPACK_NSIS_MUI_UNIICON "${icon}")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\lorem-filler.exe")
  set(CPACK_NSIS_URL_INFO_ABOUT "${PROJECT_HOMEPAGE_URL}")
  set(CPACK_NSIS_HELP_LINK "${PROJECT_HOMEPAGE_URL}")
  set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")
  # The licence on a page of the installer, and beside the program in both packages.
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  # The installer's own version resource, as the program's (Resources.rc.in), in US English.
  foreach(key_value "ProductName;${LOREM_TITLE}" "ProductVersion;${PROJECT_VERSION}"
          "FileVersion;${PROJECT_VERSION}" "FileDescription;${LOREM_TITLE} installer"
          "CompanyName;${LOREM_PUBLISHER}"
          "LegalCopyright;Copyright (c) ${LOREM_COPYRIGHT} (MIT licence)")
    list(GET key_value 0 key)
    list(GET key_value 1 value)
    string(APPEND CPACK_NSIS_DEFINES "\nVIAddVersionKey /LANG=1033 ${key} '${value}'")
  endforeach()
  string(APPEND CPACK_NSIS_DEFINES "\nVIProductVersion ${PROJECT_VERSION}"
                                   "\nVIFileVersion ${PROJECT_VERSION}")
  # The Finish page's box "Run Lorem Filler".
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN lorem-filler.exe)
  # Add/Remove Programs' entry completed by a macro of ours (UninstallEntry.nsh).
  string(APPEND CPACK_NSIS_DEFINES "\n!include '${CMAKE_CURRENT_LIST_DIR}/UninstallEntry.nsh'")
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
      "!insertmacro LoremUninstallEntry '${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'")
  # The installer keeps its folder under the vendor's key; the uninstaller takes away the
  # vendor's key as well when nothing else is in it.
  set(vendor_key "Software\\\\${CPACK_PACKAGE_VENDOR}")
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
    DeleteRegKey SHCTX '${vendor_key}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'
    DeleteRegKey /ifempty SHCTX '${vendor_key}'")
else()
  # What cmake --install lays out under /usr: the program in bin, and the part of it that shows
  # the window and the program that keeps its clipboard after its end in libexec/lorem-filler,
  # where the program looks for them.
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
  # The libraries it links come from dpkg-shlibdeps; what it loads at run time is named
  # here: Qt's SVG icon engine draws the program's icon, and Wine's Tahoma is the font
  # the window's layout is measured in (without it captions can be cut off).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-wine")
  # Qt's Wayland platform, which the window natively on Wayland needs (through X it needs none).
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
