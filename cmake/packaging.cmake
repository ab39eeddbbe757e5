# Packages: `cpack -G DEB` (a Debian package) and `cpack -G TGZ` (a tarball)
# in the build directory, holding what `cmake --install` puts in place: the
# two programs, their manual pages, the examples and the bash completion; in
# the Windows tree `cpack -G ZIP`: the programs, README, examples and manual.
set(CPACK_PACKAGE_NAME piyomaru)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "piyomaru")
set(CPACK_PACKAGE_CONTACT "piyomaru maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console ranking manager for a fighting-robot game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "piyomaru reads the game's Shift-JIS result files, merges the entries by owner, scores them with a "
    "postfix formula, sorts them and prints one fixed-width ranking table, hands it to another program "
    "or exports it as CSV or JSON.")
set(CPACK_STRIP_FILES TRUE)
if(WIN32)
  # `cpack -G ZIP` in the Windows tree: piyomaru-VERSION-win64.zip.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # piyomaru_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends from the programs' shared libraries

include(CPack)
