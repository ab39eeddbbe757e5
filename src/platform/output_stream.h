#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace piyomaru {

/// A byte stream the run writes to (standard output or the error stream).
/// Write failures are remembered, not thrown: the run checks `failed()` after
/// the table and after the final flush.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view bytes) = 0;
  /// Pushes buffered bytes out; false when a write has failed.
  virtual bool flush() = 0;
  bool failed() const { return failed_; }
  /// The C-locale description of the first failure ("No space left on device").
  const std::string& errorText() const { return errorText_; }

 protected:
  void recordFailure(int errnoValue);
  bool failed_ = false;
  std::string errorText_;
};

/// Collects everything written, for tests and for in-process runs.
class StringOutputStream : public OutputStream {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  bool flush() override { return !failed_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// Writes to a file descriptor through a buffer of its own. With
/// `bufferSize` 0 every write goes straight to the descriptor. On Windows
/// every line end reaches it as CR LF, as a console program's text does.
class FdOutputStream : public OutputStream {
 public:
  FdOutputStream(int fd, std::size_t bufferSize);
  ~FdOutputStream() override;
  void write(std::string_view bytes) override;
  bool flush() override;
  int fd() const { return fd_; }

 private:
  void writeAll(const char* data, std::size_t size);
  int fd_;
  std::size_t capacity_;
  std::string buffer_;
};

/// The C-locale text of an errno value, whatever the process locale is.
std::string describeErrno(int errnoValue);

}  // namespace piyomaru
