#pragma once

#include <string_view>

namespace piyomaru {

// ASCII case folding: the letters A to Z and a to z alone. Every other byte
// (the lead and trail bytes of Shift-JIS characters above all) stays as it
// is, and the process locale plays no part.

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// Whether `a` and `b` are the same text but for the case of ASCII letters.
constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

}  // namespace piyomaru
