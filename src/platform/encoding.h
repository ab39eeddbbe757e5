#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace piyomaru {

class Transcoder;

/// How the bytes of one output stream reach the screen: as they are (Shift-JIS,
/// code page 932) or converted to UTF-8.
enum class StreamEncoding { kShiftJis, kUtf8 };

/// A getenv-like lookup: the value of a variable, or null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

/// Sets the process's LC_CTYPE (and nothing else) from the environment and
/// returns nl_langinfo(CODESET); nothing when the environment names a locale
/// this machine lacks. The one place that changes the process locale. On
/// Windows it changes nothing and gives "UTF-8", the form of names inside.
std::optional<std::string> adoptEnvironmentCtype();

/// Whether the locale's character set is UTF-8. `codeset` is what
/// adoptEnvironmentCtype gave; without one, the first non-empty of LC_ALL,
/// LC_CTYPE and LANG decides, by containing "UTF-8" or "utf8" in any case.
bool localeIsUtf8(const std::optional<std::string>& codeset, const EnvLookup& getenv);

/// Adopts the environment's LC_CTYPE and tells whether it is UTF-8. On
/// Windows, where the program takes its arguments and file names from the
/// wide (UTF-16) interfaces and holds them as UTF-8, always true.
bool localeIsUtf8(const EnvLookup& getenv);

/// The encoding that `name` spells: "utf-8" or "utf8", or "sjis",
/// "shift_jis" or "cp932", in any case; nothing for any other name.
std::optional<StreamEncoding> encodingNamed(std::string_view name);

struct EncodingChoice {
  StreamEncoding out = StreamEncoding::kShiftJis;  ///< standard output
  StreamEncoding err = StreamEncoding::kShiftJis;  ///< the error stream
  /// The value of PIYOMARU_ENCODING when it names no encoding, as the
  /// environment holds it; the run warns of it.
  std::optional<std::string> unknownName;
};

/// Chooses the encoding of both streams: PIYOMARU_ENCODING ("utf-8", "utf8",
/// "sjis", "shift_jis", "cp932", any case) forces both; otherwise a stream is
/// UTF-8 when it is a terminal and the locale is UTF-8. An unknown value is
/// kept in `unknownName`, and the automatic rule applies.
EncodingChoice chooseStreamEncodings(bool outIsTerminal, bool errIsTerminal, bool localeUtf8,
                                     const EnvLookup& getenv);

/// Locale text (a file name as the file system holds it) in code page 932 for
/// a message. From a UTF-8 locale every character is converted, and one
/// without a CP932 form, or a byte that is not valid UTF-8, becomes '?'; in
/// any other locale the bytes pass unchanged.
std::string localeTextToCp932(std::string_view bytes, bool localeUtf8);

/// localeTextToCp932 for the many texts of a run: the conversion is set up
/// at the first text that needs it and kept until the converter ends.
class LocaleTextConverter {
 public:
  explicit LocaleTextConverter(bool localeUtf8);
  ~LocaleTextConverter();
  LocaleTextConverter(const LocaleTextConverter&) = delete;
  LocaleTextConverter& operator=(const LocaleTextConverter&) = delete;

  std::string toCp932(std::string_view bytes) const;

 private:
  bool localeUtf8_;
  mutable std::unique_ptr<Transcoder> transcoder_;  ///< set up at the first text that needs it
};

}  // namespace piyomaru
