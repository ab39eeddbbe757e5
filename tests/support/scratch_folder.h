#pragma once

// Scratch folders for tests: a fresh folder of its own, removed with
// everything in it when the test is done.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace piyomaru::test_support {

/// A fresh folder under the test's temporary folder, removed when the value goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = ::testing::TempDir() + "/piyomaru-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    path_ = name.data();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace piyomaru::test_support

namespace piyomaru {

/// A test fixture with a scratch folder in `dir_`, and a way to put files
/// with a given mode into it.
class ScratchDirTest : public ::testing::Test {
 protected:
  /// Writes `contents` to `name` in the folder with `mode`; returns its path.
  std::string write(const std::string& name, const std::string& contents, mode_t mode = 0755) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    ::chmod(path.c_str(), mode);
    return path;
  }

  test_support::ScratchFolder folder_;
  std::string dir_ = folder_.path();
};

}  // namespace piyomaru
