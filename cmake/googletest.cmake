# GoogleTest for the test suites: Debian's installed libgtest-dev when there is
# one, else Debian's sources (the googletest package, /usr/src/googletest)
# built here. Without either, PIYOMARU_GOOGLETEST is false and the suites are
# left out, with one message.
set(PIYOMARU_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources to build when no GoogleTest is installed")

find_package(GTest QUIET)
if(GTest_FOUND)
  set(PIYOMARU_GOOGLETEST TRUE)
elseif(EXISTS ${PIYOMARU_GOOGLETEST_SOURCES}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${PIYOMARU_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)  # GoogleTest 1.11 and later name them itself
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  message(STATUS "GoogleTest: built from ${PIYOMARU_GOOGLETEST_SOURCES}")
  set(PIYOMARU_GOOGLETEST TRUE)
else()
  message(WARNING "GoogleTest was not found (Debian: libgtest-dev, or the googletest sources in "
                  "${PIYOMARU_GOOGLETEST_SOURCES}): the GoogleTest suites are not built. "
                  "Configure with -DBUILD_TESTING=OFF to build the programs alone.")
  set(PIYOMARU_GOOGLETEST FALSE)
endif()
if(PIYOMARU_GOOGLETEST)
  include(GoogleTest)
endif()
