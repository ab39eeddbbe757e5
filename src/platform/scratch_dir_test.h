#pragma once

// A test fixture with a fresh folder of its own, removed after the test, and
// a way to put files with a given mode into it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace piyomaru {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/piyomaru-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    int removed = std::system(("rm -rf '" + dir_ + "'").c_str());
    (void)removed;
  }

  /// Writes `contents` to `name` in the folder with `mode`; returns its path.
  std::string write(const std::string& name, const std::string& contents, mode_t mode = 0755) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    ::chmod(path.c_str(), mode);
    return path;
  }

  std::string dir_;
};

}  // namespace piyomaru
