// Preloaded into the program by a test: once the program has listed a
// directory, the file named by PIYOMARU_TEST_SWAP_AFTER_LISTING is replaced
// by a FIFO that no one writes to, just as someone may swap a matched file
// between the directory search and its opening.

#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int closedir(DIR* directory) {
  using Closedir = int (*)(DIR*);
  static const Closedir realClosedir = reinterpret_cast<Closedir>(::dlsym(RTLD_NEXT, "closedir"));
  const int result = realClosedir(directory);
  if (const char* path = std::getenv("PIYOMARU_TEST_SWAP_AFTER_LISTING")) {
    ::unlink(path);
    ::mkfifo(path, 0600);
    ::unsetenv("PIYOMARU_TEST_SWAP_AFTER_LISTING");  // once only
  }
  return result;
}
