# The cross-built tests run under Wine: CTest starts every Windows program through
# wine-run in the build folder, which gives Wine a prefix of its own there
# (so that a fresh machine needs no set-up and asks nothing) and keeps its
# diagnostics off the programs' error streams. The prefix is made once, by
# the first program started, under a lock; the later ones wait for it.
if(NOT PIYOMARU_WINE)
  find_program(PIYOMARU_WINE NAMES wine64 wine PATHS /usr/lib/wine)
endif()
find_program(PIYOMARU_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
if(PIYOMARU_WINE AND PIYOMARU_WINESERVER)
  set(PIYOMARU_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  # Each program's cases are listed when CTest starts, not while building:
  # Wine's first start makes the prefix, which on a slow machine outlasts any
  # listing time-out, and a build should not fail for a slow emulator.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
  message(WARNING "Wine was not found (Debian: wine64): the Windows tests are built but cannot run here.")
endif()
