#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace piyomaru {

/// A name of an entry (owner, knight or pilot): its bytes, NUL-terminated,
/// held in the name itself up to `kHeldBytes` (every name a result file
/// gives an entry fits), in a text of its own on the heap beyond. A table
/// of entries then takes no allocation for its names, and its release frees
/// none. Reads and writes as a std::string does where entries are made.
class EntryName {
 public:
  /// The longest name held in place.
  static constexpr std::size_t kHeldBytes = 22;

  EntryName() noexcept { held_[0] = '\0'; }
  EntryName(std::string_view text) { assign(text); }
  EntryName(const char* text) { assign(std::string_view(text)); }
  EntryName(const std::string& text) { assign(std::string_view(text)); }
  EntryName(const EntryName& other) { assign(other.view()); }
  EntryName(EntryName&& other) noexcept { take(other); }
  EntryName& operator=(const EntryName& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  EntryName& operator=(EntryName&& other) noexcept {
    if (this != &other) {
      delete long_;
      take(other);
    }
    return *this;
  }
  EntryName& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  EntryName& operator=(const char* text) { return *this = std::string_view(text); }
  EntryName& operator=(const std::string& text) { return *this = std::string_view(text); }
  ~EntryName() { delete long_; }

  std::size_t size() const { return long_ ? long_->size() : size_; }
  std::size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  const char* data() const { return long_ ? long_->data() : held_; }
  char* data() { return long_ ? long_->data() : held_; }
  const char* c_str() const { return data(); }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](std::size_t i) const { return data()[i]; }
  char& operator[](std::size_t i) { return data()[i]; }
  std::string_view view() const { return std::string_view(data(), size()); }
  operator std::string_view() const { return view(); }

  void assign(std::string_view text) {
    if (long_ || text.size() > kHeldBytes) {
      toLong().assign(text.data(), text.size());
      return;
    }
    // memmove: the text may be a part of this name.
    if (!text.empty()) std::memmove(held_, text.data(), text.size());
    size_ = static_cast<uint8_t>(text.size());
    held_[size_] = '\0';
  }
  void assign(const char* text, std::size_t n) { assign(std::string_view(text, n)); }
  /// As std::string's: new bytes are `fill`.
  void resize(std::size_t n, char fill = '\0') {
    if (long_ || n > kHeldBytes) {
      toLong().resize(n, fill);
      return;
    }
    if (n > size_) std::memset(held_ + size_, fill, n - size_);
    size_ = static_cast<uint8_t>(n);
    held_[size_] = '\0';
  }
  void clear() { resize(0); }
  /// Room for `n` bytes: only a name longer than those held in place takes any.
  void reserve(std::size_t n) {
    if (n > kHeldBytes) toLong().reserve(n);
  }
  EntryName& operator+=(std::string_view text) {
    const std::size_t at = size();
    // A text that is a part of this name is copied before it may move.
    const std::string copy(text);
    resize(at + copy.size());
    if (!copy.empty()) std::memcpy(data() + at, copy.data(), copy.size());
    return *this;
  }
  EntryName& operator+=(char c) {
    resize(size() + 1, c);
    return *this;
  }

  friend bool operator==(const EntryName& a, const EntryName& b) { return a.view() == b.view(); }
  friend bool operator==(const EntryName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const EntryName& a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const EntryName& a, const std::string& b) { return a.view() == std::string_view(b); }
  friend std::string operator+(const EntryName& a, std::string_view b) {
    std::string text(a.view());
    text += b;
    return text;
  }
  friend std::string operator+(const EntryName& a, char b) { return std::string(a.view()) + b; }
  friend std::string operator+(std::string a, const EntryName& b) { return a += b.view(); }
  friend std::string operator+(char a, const EntryName& b) { return a + std::string(b.view()); }

 private:
  // The heap text, made from the bytes held so far.
  std::string& toLong() {
    if (!long_) long_ = new std::string(held_, size_);
    return *long_;
  }
  void take(EntryName& other) noexcept {
    long_ = other.long_;
    other.long_ = nullptr;
    size_ = other.size_;
    std::memcpy(held_, other.held_, sizeof held_);
    other.size_ = 0;
    other.held_[0] = '\0';
  }

  // A plain pointer, owned: the entry record stays a standard-layout type
  // (the export finds one of its fields by its offset).
  std::string* long_ = nullptr;  ///< the bytes, once a name has been longer than kHeldBytes
  uint8_t size_ = 0;                   ///< the bytes held in place
  char held_[kHeldBytes + 1];
};

}  // namespace piyomaru
