// Allocation failure injected into whole runs. This program replaces the
// global operator new: once armed, the Nth allocation fails (and, in the
// persistent mode, every one after it too), for N = 1, 2, ... until a run
// completes without reaching N. Every trial must either give exactly the
// output of a run without failures, or end with the out-of-memory report as
// the last bytes of the error stream, exit status 1 and no part of a table;
// and it must release everything it allocated.

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/sjis_literal.h"
#include "driver/run.h"
#include "platform/fake_file_system.h"
#include "platform/transcode.h"
#include "platform/file_system.h"
#include "platform/output_stream.h"
#include "platform/process.h"
#include "support/scratch_folder.h"

namespace {

// The allocator's state. operator new is global by nature, so this is too;
// only the operators below and the tests that arm them touch it. A run with
// worker threads allocates from several threads at once: the counts are
// atomic.
struct AllocationFaults {
  std::atomic<bool> armed{false};
  bool persistent = false;  ///< every allocation from the failing one on fails
  long failAt = 0;          ///< the count of the allocation that fails
  std::atomic<long> calls{0};  ///< allocations asked for since arming
  std::atomic<bool> injected{false};  ///< a failure was handed out since arming
  std::atomic<long> live{0};  ///< allocations not yet released, armed or not
};
AllocationFaults faults;

// Arms the allocator: the `failAt`th allocation from now fails (and, when
// `persistent`, every one after it).
void arm(long failAt, bool persistent) {
  faults.persistent = persistent;
  faults.failAt = failAt;
  faults.calls = 0;
  faults.injected = false;
  faults.armed = true;
}

void* allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  if (faults.armed) {
    const long call = ++faults.calls;
    if (call == faults.failAt || (faults.persistent && call > faults.failAt)) {
      faults.injected = true;
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
  }
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    p = std::malloc(size);
  } else if (void* raw = std::malloc(size + alignment + sizeof(void*))) {
    // Over-aligned: the block malloc gave is kept just before the aligned one
    // (not every C library has aligned_alloc).
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
    p = reinterpret_cast<void*>((start + alignment - 1) / alignment * alignment);
    static_cast<void**>(p)[-1] = raw;
  }
  if (!p) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  ++faults.live;
  return p;
}

void release(void* p) {
  if (!p) return;
  --faults.live;
  std::free(p);
}

void releaseAligned(void* p) {
  if (!p) return;
  --faults.live;
  std::free(static_cast<void**>(p)[-1]);
}

constexpr std::size_t kPlain = 0;

}  // namespace

void* operator new(std::size_t size) { return allocate(size, kPlain, false); }
void* operator new[](std::size_t size) { return allocate(size, kPlain, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain, true); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a), false); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a), false); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a), true);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }

namespace piyomaru {
namespace {

// An output stream over a buffer obtained before the run, so that writing
// never allocates: every failure of a trial comes from the program.
class FixedOutputStream : public OutputStream {
 public:
  explicit FixedOutputStream(std::size_t capacity) : buffer_(new char[capacity]), capacity_(capacity) {}
  void write(std::string_view bytes) override {
    if (bytes.size() > capacity_ - size_) {
      overflowed_ = true;
      bytes = bytes.substr(0, capacity_ - size_);
    }
    std::copy(bytes.begin(), bytes.end(), buffer_.get() + size_);
    size_ += bytes.size();
  }
  bool flush() override { return true; }
  std::string text() const { return std::string(buffer_.get(), size_); }
  bool overflowed() const { return overflowed_; }

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// Takes the table as a started program would and keeps nothing: the fake
// launcher of the other tests records every call, which would allocate.
class QuietLauncher : public ProcessLauncher {
 public:
  ChildOutcome runWithSegment(const std::vector<std::string>&, const std::string&) override {
    ++calls;
    return ChildOutcome{true, std::string(), true, 0, 0};
  }
  int calls = 0;
};

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(PIYOMARU_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  return s.str();
}

const char* const kFixtureNames[] = {"piyomaru.dat", "quoted.txt", "standard.txt", "unranked.txt", "wide.txt"};

// The result files and the environment file of the fixtures folder, with a
// host settings file in a folder of its own and a file that breaks off.
void addFixtures(FakeFileSystem& fs) {
  for (const char* name : kFixtureNames) fs.addFile(name, fixture(name));
  fs.addFile("host/kankyou.dtf", std::string(42, ',') + "\"G2000-@10\\F10*W10*D50*+++\"\n");
  for (const char* name : kFixtureNames) fs.addFile(std::string("u8/") + name, cp932ToUtf8(fixture(name)));
  fs.addFile("broken.res", fixture("standard.txt"));
  fs.failReadAfter("broken.res", 300, "Input/output error");
}

// The lowest free descriptor number: it moves up when a run leaves a file,
// directory or pipe open.
int lowestFreeDescriptor() {
  int fd = ::dup(0);
  if (fd >= 0) ::close(fd);
  return fd;
}

struct Trial {
  int status = 0;
  std::string out;
  std::string err;
  bool injected = false;
  long allocations = 0;  ///< asked for while armed
  long leaked = 0;       ///< allocated during the run and never released
  bool descriptorLeft = false;
  int programsStarted = 0;
};

struct Scenario {
  const char* what;
  std::vector<std::string> args;
  int normalStatus;
  bool localeUtf8 = false;  ///< file names in messages are converted from UTF-8
  bool realFiles = false;   ///< the machine's file system and processes, in a folder of copies
};

// What one sweep runs on.
struct Machine {
  FakeFileSystem fakeFiles;
  std::unique_ptr<FileSystem> posixFiles = makeSystemFileSystem();
  std::unique_ptr<ProcessLauncher> posixProcesses = makeSystemProcessLauncher();
};

// One run with the `failAt`th allocation failing (never, for 0).
Trial runTrial(Machine& machine, const Scenario& scenario, long failAt, bool persistent) {
  FixedOutputStream out(1 << 20), err(1 << 16);
  QuietLauncher quiet;
  FileSystem& files = scenario.realFiles ? *machine.posixFiles : machine.fakeFiles;
  ProcessLauncher& processes = scenario.realFiles ? *machine.posixProcesses : quiet;
  RunIo io{files, processes, out, err, scenario.localeUtf8};
  Trial t;
  int freeBefore = lowestFreeDescriptor();
  long liveBefore = faults.live;
  arm(failAt, persistent);
  t.status = runPiyomaru(scenario.args, io);
  faults.armed = false;
  t.injected = faults.injected;
  t.allocations = faults.calls;
  t.leaked = faults.live - liveBefore;
  t.descriptorLeft = lowestFreeDescriptor() != freeBefore;
  t.out = out.text();
  t.err = err.text();
  t.programsStarted = quiet.calls;
  EXPECT_FALSE(out.overflowed() || err.overflowed());
  return t;
}

const std::string kOutOfMemoryReport = sjis<"メモリが足りません！: Cannot allocate memory\n">;

// Checks one trial against the run without failures.
void expectDocumentedOutcome(const Trial& normal, const Trial& t, const std::string& what) {
  EXPECT_EQ(t.leaked, 0) << what;
  EXPECT_FALSE(t.descriptorLeft) << what;
  if (t.status == normal.status && t.out == normal.out && t.err == normal.err &&
      t.programsStarted == normal.programsStarted)
    return;  // the failure was survived (a sort without its scratch buffer), or none came
  ASSERT_TRUE(t.injected) << what << ": a run without failures differs from the first one";
  EXPECT_EQ(t.status, 1) << what;
  ASSERT_TRUE(t.err.ends_with(kOutOfMemoryReport)) << what << "\n" << t.err;
  // The messages before the report are those of the normal run, up to a
  // message that could not be built: nothing is cut in the middle.
  std::string before = t.err.substr(0, t.err.size() - kOutOfMemoryReport.size());
  EXPECT_TRUE(normal.err.starts_with(before) && (before.empty() || before.back() == '\n')) << what << "\n" << t.err;
  // The table comes out whole or not at all; the report follows it only
  // when the failure came after the last row.
  if (!t.out.empty()) {
    EXPECT_EQ(t.out, normal.out) << what;
  }
  EXPECT_LE(t.programsStarted, normal.programsStarted) << what;
}

// Runs the scenario with real files in a folder of copies of the fixtures,
// made its current directory for the sweep.
class RealFolder {
 public:
  RealFolder() {
    for (const char* file : kFixtureNames) std::ofstream(folder_ / file, std::ios::binary) << fixture(file);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  ~RealFolder() { std::filesystem::current_path(previous_); }

 private:
  test_support::ScratchFolder folder_;
  std::filesystem::path previous_;
};

void sweep(const Scenario& scenario, bool persistent) {
  Machine machine;
  addFixtures(machine.fakeFiles);
  std::optional<RealFolder> folder;
  if (scenario.realFiles) folder.emplace();
  runTrial(machine, scenario, 0, false);  // first-use allocations of the libraries
  Trial normal = runTrial(machine, scenario, 0, false);
  ASSERT_EQ(normal.status, scenario.normalStatus) << scenario.what << "\n" << normal.err;
  ASSERT_FALSE(normal.injected);
  ASSERT_EQ(normal.leaked, 0) << scenario.what;
  ASSERT_FALSE(normal.descriptorLeft) << scenario.what;
  ASSERT_GT(normal.allocations, 0);
  long failAt = 1;
  for (;; ++failAt) {
    Trial t = runTrial(machine, scenario, failAt, persistent);
    std::string what = std::string(scenario.what) + (persistent ? ", allocations failing from " : ", allocation ") +
                       std::to_string(failAt) + " of " + std::to_string(normal.allocations);
    expectDocumentedOutcome(normal, t, what);
    if (::testing::Test::HasFatalFailure() || !t.injected) break;
  }
  // The sweep ends at the first trial that asked for fewer allocations than
  // it was allowed: the whole run was covered.
  EXPECT_EQ(failAt, normal.allocations + 1) << scenario.what;
}

// Every scenario runs on one thread (the run is told of one processor), the
// reading in turn, whose allocations come in the same order every time.
const Scenario kScenarios[] = {
    {"every format, corrections, sorted table", {"-SKW", "*.txt"}, 0},
    {"host settings file, unreadable file, CSV",
     {"-Ehost/", "-SA-", "--format=csv", "standard.txt", "broken.res", "quoted.txt", "wide.txt"}, 1},
    {"JSON in merge order, merged by pilot", {"-N", "--format=json", "*.txt"}, 0},
    {"checked and trimmed", {"--check", "--trim-names", "-L10", "-SKZ", "*.txt", "none*.txt"}, 1},
    {"checked, names apart", {"--check", "-DF", "*.txt"}, 1},
    {"hand-off to a program", {"-SK", "-Oexporter", "*.txt"}, 0},
    {"layout W, no frame, unknown switch", {"-DW", "-T", "-X", "-L10", "-RH", "-SF", "*.txt"}, 1},
    {"names converted from UTF-8", {"-SK", "-Ehost/", "-Xunknown", "*.txt", "broken.res"}, 1, true},
    {"UTF-8 files, Markdown", {"--input-encoding=utf-8", "-Eu8/piyomaru.dat", "-SK", "--format=markdown", "u8/*.txt"}, 0},
    {"auto over both kinds, HTML", {"--input-encoding=auto", "-SK", "--format=html", "--title=QZ71", "*.txt", "u8/*.txt"},
     0},
    {"division by zero", {"-C1 0/", "standard.txt"}, 131},
    {"formula overflow", {"-C99999999999", "standard.txt"}, 132},
    {"no entry", {"missing.txt", "nothing*.txt"}, 255},
    {"real files, sorted table", {"-SKW", "*.txt", "standard.txt"}, 0, false, true},
    {"real files, hand-off to a program", {"-SK", "-O" PIYOMARU_SUCCEEDING_PROGRAM, "*.TXT"}, 0, false, true},
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.what; }

class AllocationFailure : public ::testing::TestWithParam<Scenario> {};

TEST_P(AllocationFailure, EachAllocationFailingOnce) { sweep(GetParam(), false); }

TEST_P(AllocationFailure, AllAllocationsFailingFromOneOn) { sweep(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(Runs, AllocationFailure, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// With worker threads reading the files ahead the allocations come in no
// fixed order, so each trial lets every allocation fail from the Nth on:
// whichever thread meets the failure first, the run ends with the
// out-of-memory report (or survives), never an abort, and leaves nothing.
TEST(AllocationFailure, WorkersRunningOutOfMemory) {
  const Scenario scenario{"workers", {"--jobs=3", "-SKW", "*.txt", "standard.txt", "wide.txt"}, 0, false, true};
  Machine machine;
  RealFolder folder;
  runTrial(machine, scenario, 0, false);
  const Trial normal = runTrial(machine, scenario, 0, false);
  ASSERT_EQ(normal.status, 0) << normal.err;
  ASSERT_EQ(normal.leaked, 0);
  const long step = std::max(1L, normal.allocations / 300);
  for (long failAt = 1; failAt <= normal.allocations; failAt += step) {
    const Trial t = runTrial(machine, scenario, failAt, true);
    expectDocumentedOutcome(normal, t, "workers, allocations failing from " + std::to_string(failAt));
    if (::testing::Test::HasFatalFailure()) break;
  }
}

// Every form of operator new fails when its turn comes, and only then. The
// operators are called by name, so that no allocation can be optimised away.
TEST(AllocationFailure, TheInjectorFailsExactlyTheNthAllocation) {
  const auto wide = std::align_val_t{64};
  auto armAt = [](long failAt) { arm(failAt, false); };
  long live = faults.live;
  armAt(2);
  void* first = ::operator new(8);
  EXPECT_THROW((void)::operator new(8), std::bad_alloc);
  void* third = ::operator new(8);
  faults.armed = false;
  EXPECT_EQ(faults.calls, 3);
  EXPECT_EQ(faults.live, live + 2);
  ::operator delete(first);
  ::operator delete(third);
  EXPECT_EQ(faults.live, live);

  armAt(1);
  EXPECT_THROW((void)::operator new[](8), std::bad_alloc);
  armAt(1);
  EXPECT_THROW((void)::operator new(64, wide), std::bad_alloc);
  armAt(1);
  EXPECT_THROW((void)::operator new[](128, wide), std::bad_alloc);
  armAt(1);
  EXPECT_EQ(::operator new(8, std::nothrow), nullptr);
  armAt(1);
  EXPECT_EQ(::operator new[](8, std::nothrow), nullptr);
  armAt(1);
  EXPECT_EQ(::operator new(64, wide, std::nothrow), nullptr);
  armAt(1);
  EXPECT_EQ(::operator new[](128, wide, std::nothrow), nullptr);
  faults.armed = false;
  EXPECT_EQ(faults.live, live);

  void* aligned = ::operator new(64, wide);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
  ::operator delete(aligned, wide);
  EXPECT_EQ(faults.live, live);
}

}  // namespace
}  // namespace piyomaru
