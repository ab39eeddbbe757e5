// Linked into a copy of the program in place of the usual operator new:
// every allocation fails, from the one that PIYOMARU_TEST_ALLOCATIONS names
// (counted from 0) on, so that the program's own out-of-memory report is
// seen from outside. Deleting is as usual.

#include <cstdlib>
#include <new>

namespace {

long allocationsMade = 0;

long firstFailing() {
  static const long first = [] {
    const char* text = std::getenv("PIYOMARU_TEST_ALLOCATIONS");
    return text ? std::strtol(text, nullptr, 10) : 0L;
  }();
  return first;
}

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsMade++ >= firstFailing()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
