#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/output_stream.h"
#include "platform/transcoding_output_stream.h"

namespace piyomaru {
namespace {

// A pseudo-terminal pair and a pipe, closed at the end of the test.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    char name[128];
    ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
    slave_ = open(name, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Raw, so that the line discipline hands the bytes over untouched.
    termios mode;
    ASSERT_EQ(tcgetattr(slave_, &mode), 0);
    cfmakeraw(&mode);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &mode), 0);
    ASSERT_EQ(pipe(pipe_), 0);
  }
  void TearDown() override {
    for (int fd : {master_, slave_, pipe_[0], pipe_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  // Reads what the terminal received, waiting up to two seconds for `size` bytes.
  std::string readMaster(std::size_t size) {
    std::string got;
    while (got.size() < size) {
      pollfd ready = {master_, POLLIN, 0};
      if (poll(&ready, 1, 2000) <= 0) break;
      char buffer[256];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  int master_ = -1;
  int slave_ = -1;
  int pipe_[2] = {-1, -1};
};

const char* noVariables(const char*) { return nullptr; }

TEST_F(PseudoTerminal, TerminalGetsUtf8AndPipeKeepsShiftJis) {
  EXPECT_TRUE(isatty(slave_));
  EXPECT_FALSE(isatty(pipe_[1]));

  // The table on the terminal, the messages into a pipe.
  EncodingChoice choice = chooseStreamEncodings(isatty(slave_), isatty(pipe_[1]), true, noVariables);
  EXPECT_EQ(choice.out, StreamEncoding::kUtf8);
  EXPECT_EQ(choice.err, StreamEncoding::kShiftJis);
  EXPECT_FALSE(choice.unknownName);

  // In a C locale the terminal, too, gets the bytes as they are.
  choice = chooseStreamEncodings(isatty(slave_), isatty(pipe_[1]), false, noVariables);
  EXPECT_EQ(choice.out, StreamEncoding::kShiftJis);
}

TEST_F(PseudoTerminal, ConvertedTextReachesTheTerminal) {
  FdOutputStream out(slave_, 4096);
  TranscodingOutputStream stream(out);
  stream.write("\xCC\xB8\xDE\xC1\xD8 \x87");  // ﾌｸﾞﾁﾘ and the lead of ①
  stream.write("\x40");
  ASSERT_TRUE(stream.flush());
  const std::string expected = "\xEF\xBE\x8C\xEF\xBD\xB8\xEF\xBE\x9E\xEF\xBE\x81\xEF\xBE\x98 \xE2\x91\xA0";
  EXPECT_EQ(readMaster(expected.size()), expected);
}

}  // namespace
}  // namespace piyomaru
