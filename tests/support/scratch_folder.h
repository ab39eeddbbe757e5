#pragma once

// Scratch folders for tests: a fresh folder of its own, removed with
// everything in it when the test is done.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace piyomaru::test_support {

/// A fresh folder under the test's temporary folder, removed when the value goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    // A name nobody else has: create_directory fails when it exists.
    std::random_device random;
    std::string base = ::testing::TempDir();
    if (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string candidate = base + "/piyomaru-test-" + std::to_string(random()) + std::to_string(random());
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate;
    }
    if (path_.empty()) ADD_FAILURE() << "no scratch folder under " << base;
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
  /// Writes `contents` to `name` in the folder with the permission bits
  /// `mode` (on Windows only whether it may be written); returns its path.
  std::string write(const std::string& name, const std::string& contents, unsigned mode = 0755) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
    std::error_code ignored;
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode), ignored);
    return path;
  }

  test_support::ScratchFolder folder_;
  std::string dir_ = folder_.path();
};

}  // namespace piyomaru
