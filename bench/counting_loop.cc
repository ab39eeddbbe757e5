// Counts to a fixed number in each of N processes at once and waits for them
// all:
//
//     counting_loop N
//
// bench/run times it beside the thread series, once with one process and once
// with as many as the series' largest thread count. The loop touches no
// memory and takes no lock, so on a machine that gives every processor in
// full the two take the same wall time; where the host shares its processors
// with others, the second takes longer, and the ratio tells how many
// processors' worth the host gave at that moment.
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void count() {
  volatile unsigned long sum = 0;
  for (unsigned long i = 0; i < 100000000UL; ++i) sum = sum + i;
}

}  // namespace

int main(int argc, char** argv) {
  const long processes = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (processes < 1 || processes > 64) {
    std::fprintf(stderr, "usage: counting_loop N (1 to 64)\n");
    return 2;
  }
  for (long i = 1; i < processes; ++i) {
    const pid_t child = fork();
    if (child < 0) {
      std::perror("counting_loop: fork");
      return 2;
    }
    if (child == 0) {
      count();
      _exit(0);
    }
  }
  count();
  int status = 0;
  while (wait(&status) > 0) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}
