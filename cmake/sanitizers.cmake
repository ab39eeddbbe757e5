# The checked build: AddressSanitizer (with its leak checker) and
# UndefinedBehaviorSanitizer on every target, the program and its tests alike,
# so that the end-to-end tests run a checked program too. g++'s "undefined"
# leaves out the two floating-point checks, so they are named as well. A
# report ends the program (no recovery), so no test can pass over one.
option(PIYOMARU_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(PIYOMARU_SANITIZE)
  set(PIYOMARU_SANITIZE_FLAGS
      -fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${PIYOMARU_SANITIZE_FLAGS})
  add_link_options(${PIYOMARU_SANITIZE_FLAGS})
endif()
