# Cross-building the Windows programs on Debian with MinGW-w64 (the package
# g++-mingw-w64-x86-64-posix: its threads are POSIX threads over winpthread):
#   cmake --toolchain cmake/mingw-w64.cmake -S . -B build-win
# The programs are linked statically (libstdc++, libgcc, winpthread), so a
# Windows machine runs them with nothing else installed. The tests run under
# Wine (Debian's wine64), which CTest starts for each test program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PIYOMARU_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PIYOMARU_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIYOMARU_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PIYOMARU_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PIYOMARU_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static takes winpthread (and every other library) as an archive too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs each test program (cmake/wine.cmake): CTest is the same command
# on both trees.
find_program(PIYOMARU_WINE NAMES wine64 wine PATHS /usr/lib/wine)
