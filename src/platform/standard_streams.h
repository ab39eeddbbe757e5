#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/encoding.h"
#include "platform/output_stream.h"

namespace piyomaru {

/// Standard output and the error stream, each set up for what it goes to.
/// Both take code page 932 text. A stream that is a terminal shows no
/// control byte but the line end; on Linux one on a UTF-8 terminal is
/// converted to UTF-8; on Windows one that is a console is shown through the
/// console's wide interface (any code page shows Japanese), and every line
/// end goes out as CR LF. A redirected stream gets code page 932 as it is,
/// or UTF-8 when PIYOMARU_ENCODING says so.
class StandardStreams {
 public:
  explicit StandardStreams(const EnvLookup& getenv);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  OutputStream& out();
  OutputStream& err();
  /// Standard output for text that is UTF-8 already (CSV, JSON, Markdown,
  /// HTML); null when out() passes every byte unchanged.
  OutputStream* utf8Out();
  /// The same for the error stream.
  OutputStream* utf8Err();

  /// Whether file names and arguments are UTF-8 (converted to code page 932
  /// when a message quotes them).
  bool namesAreUtf8() const { return namesAreUtf8_; }
  /// A PIYOMARU_ENCODING value that names no encoding, or nothing.
  const std::optional<std::string>& unknownEncoding() const { return unknownEncoding_; }
  /// The encoding of --help and --version on standard output: text for
  /// people, so it follows the system's text encoding even when redirected.
  StreamEncoding informationEncoding() const { return informationEncoding_; }

 private:
  struct Chain;
  std::unique_ptr<Chain> chain_;
  bool namesAreUtf8_ = false;
  std::optional<std::string> unknownEncoding_;
  StreamEncoding informationEncoding_ = StreamEncoding::kShiftJis;
};

}  // namespace piyomaru
