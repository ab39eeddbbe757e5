# Compiler flags, given to each of the project's own targets (never to
# GoogleTest or another project built alongside): the warnings, -Werror with
# PIYOMARU_WERROR, and the checked build's sanitizers with PIYOMARU_SANITIZE.
#
# The checked build: AddressSanitizer (with its leak checker) and
# UndefinedBehaviorSanitizer on the program and its tests alike, so that the
# end-to-end tests run a checked program too. g++'s "undefined" leaves out the
# two floating-point checks, so they are named as well. A report ends the
# program (no recovery), so no test can pass over one.
option(PIYOMARU_WERROR "Treat warnings as errors" OFF)
option(PIYOMARU_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(PIYOMARU_WARNING_FLAGS -Wall -Wextra)
# g++ 12 warns of overlapping copies inside std::string's own inlined code at
# -O2 and above (assigning or prepending a literal), where none can overlap;
# g++ 13 no longer does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND PIYOMARU_WARNING_FLAGS -Wno-restrict)
endif()
if(PIYOMARU_WERROR)
  list(APPEND PIYOMARU_WARNING_FLAGS -Werror)
endif()
set(PIYOMARU_SANITIZE_FLAGS
    -fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

function(piyomaru_flags target)
  target_compile_options(${target} PRIVATE ${PIYOMARU_WARNING_FLAGS})
  if(PIYOMARU_SANITIZE)
    target_compile_options(${target} PRIVATE ${PIYOMARU_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${PIYOMARU_SANITIZE_FLAGS})
  endif()
endfunction()
