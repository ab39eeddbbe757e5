# Packages: `cpack -G DEB` (a Debian package) and `cpack -G TGZ` (a tarball)
# in the build directory, holding what `cmake --install` puts in place: the
# two programs, their manual pages, the examples and the bash completion.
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
set(CPACK_GENERATOR DEB TGZ)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # piyomaru_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # Depends from the programs' shared libraries

include(CPack)
