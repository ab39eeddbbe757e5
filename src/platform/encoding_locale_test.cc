// The process locale as Linux sets it up from the environment.

#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace piyomaru {
namespace {

// Restores a variable of the real environment and the C locale's LC_CTYPE.
class RealEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("LC_ALL")) saved_ = value;
  }
  void TearDown() override {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    std::setlocale(LC_CTYPE, "C");
  }
  std::optional<std::string> saved_;
};

TEST_F(RealEnvironment, AdoptsCtypeAloneFromEnvironment) {
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(adoptEnvironmentCtype(), std::optional<std::string>("UTF-8"));
  // Number formatting stays in the C locale, so "%5.1f" keeps its point.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(RealEnvironment, LocaleMissingOnThisMachineIsJudgedByItsName) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(adoptEnvironmentCtype(), std::nullopt);
  EXPECT_TRUE(localeIsUtf8(::getenv));
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(localeIsUtf8(::getenv));
}

}  // namespace
}  // namespace piyomaru
