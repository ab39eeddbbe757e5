#include "driver/input_files.h"

#include <algorithm>
#include <cstring>

#include "core/ascii.h"
#include "driver/diagnostics.h"
#include "driver/messages.h"
#include "driver/run_state.h"
#include "platform/encoding.h"

namespace piyomaru {
namespace {

constexpr std::size_t kJudgedPrefix = 64 * 1024;

// The bytes read to judge a file, then the rest of the file.
class ReplaySource : public ByteSource {
 public:
  ReplaySource(std::string prefix, ByteSource& rest) : prefix_(std::move(prefix)), rest_(rest) {}

  ssize_t read(char* buffer, std::size_t size, std::string* error) override {
    if (pos_ == prefix_.size()) return rest_.read(buffer, size, error);
    const std::size_t count = std::min(size, prefix_.size() - pos_);
    std::memcpy(buffer, prefix_.data() + pos_, count);
    pos_ += count;
    return static_cast<ssize_t>(count);
  }

 private:
  std::string prefix_;
  ByteSource& rest_;
  std::size_t pos_ = 0;
};

// Bytes fed in order, judged as UTF-8 on those before the first Ctrl-Z (the
// reading never sees the rest), by the scan that the encoding notices use.
struct Utf8Judge {
  Utf8Scan scan;
  bool atCtrlZ = false;

  void feed(std::string_view bytes) {
    if (atCtrlZ) return;
    const std::size_t z = bytes.find('\x1A');
    if (z != std::string_view::npos) {
      bytes = bytes.substr(0, z);
      atCtrlZ = true;
    }
    scanUtf8(scan, bytes);
  }
  // Nothing read later can change the verdict.
  bool settled() const {
    return atCtrlZ || scan.invalid || hasByteOrderMark() || encodingHintOf(scan) == EncodingHint::kUtf16;
  }
  bool hasByteOrderMark() const {
    return scan.headLength == 3 && scan.head[0] == 0xEF && scan.head[1] == 0xBB && scan.head[2] == 0xBF;
  }
  // `whole`: the bytes fed were all of the text; otherwise a sequence cut
  // off at their end may go on in what was not read.
  bool isUtf8(bool whole) const {
    if (whole || hasByteOrderMark()) return encodingHintOf(scan) == EncodingHint::kUtf8;
    return !scan.invalid && scan.sawMultiByte;
  }
};

// Reads up to `limit` bytes of `source` into `judge` (and `kept`, when not
// null). False at a failed read, with `*error` set; `*ended` when the file
// is over.
bool feedJudge(ByteSource& source, std::size_t limit, Utf8Judge& judge, std::string* kept, bool* ended,
               std::string* error) {
  char buffer[1 << 14];
  std::size_t fed = 0;
  *ended = false;
  while (fed < limit) {
    const ssize_t n = source.read(buffer, std::min(sizeof buffer, limit - fed), error);
    if (n < 0) return false;
    if (n == 0) {
      *ended = true;
      return true;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    judge.feed(bytes);
    if (kept) kept->append(bytes);
    fed += bytes.size();
  }
  return true;
}

std::unique_ptr<ByteSource> openFile(FileSystem& fileSystem, const std::string& path, bool regularOnly,
                                     std::string* error) {
  return regularOnly ? fileSystem.openRegularFile(path, error) : fileSystem.open(path, error);
}

bool judgeAsUtf8(FileSystem& fileSystem, const std::string& path, bool regularOnly, InputFile* file, bool* utf8,
                 std::string* error) {
  Utf8Judge judge;
  std::string prefix;
  bool ended = false;
  if (!feedJudge(*file->file, kJudgedPrefix, judge, &prefix, &ended, error)) return false;
  if (ended || judge.settled() || fileSystem.kindOf(path) != FileKind::kRegular) {
    *utf8 = judge.isUtf8(ended || judge.atCtrlZ);
    file->replay = std::make_unique<ReplaySource>(std::move(prefix), *file->file);
    return true;
  }
  // A regular file is judged on all its bytes, then read again from its start.
  while (!ended && !judge.settled()) {
    if (!feedJudge(*file->file, kJudgedPrefix, judge, nullptr, &ended, error)) return false;
  }
  *utf8 = judge.isUtf8(true);
  file->file = openFile(fileSystem, path, regularOnly, error);
  return file->file != nullptr;
}

}  // namespace

std::optional<InputEncoding> inputEncodingNamed(std::string_view name) {
  if (equalIgnoringAsciiCase(name, "auto")) return InputEncoding::kAuto;
  std::optional<StreamEncoding> named = encodingNamed(name);
  if (!named) return std::nullopt;
  return *named == StreamEncoding::kUtf8 ? InputEncoding::kUtf8 : InputEncoding::kShiftJis;
}

bool openInputFile(FileSystem& fileSystem, const std::string& path, bool regularOnly, InputEncoding encoding,
                   InputFile* file, std::string* error) {
  *file = InputFile();
  file->file = openFile(fileSystem, path, regularOnly, error);
  if (!file->file) return false;
  file->utf8 = encoding == InputEncoding::kUtf8;
  return encoding != InputEncoding::kAuto || judgeAsUtf8(fileSystem, path, regularOnly, file, &file->utf8, error);
}

ByteSource& InputFile::readThrough(ByteSource& below) {
  if (!utf8) return below;
  decoded = std::make_unique<Utf8DecodingSource>(below);
  return *decoded;
}

void reportEncodingNotices(RunState& run, const std::string& shownPath, EncodingHint hint, const InputFile& file) {
  reportEncodingNotices(run, shownPath, hint, file.utf8, file.replaced());
}

void reportEncodingNotices(RunState& run, const std::string& shownPath, EncodingHint hint, bool utf8,
                           std::size_t replaced) {
  reportEncodingHint(run, shownPath, utf8 && hint == EncodingHint::kUtf8 ? EncodingHint::kNone : hint);
  if (replaced == 0) return;
  printMessage(run.io.err, true, formatMessage(kMsgReplacedCharacters, {shownPath, std::to_string(replaced)}));
}

}  // namespace piyomaru
