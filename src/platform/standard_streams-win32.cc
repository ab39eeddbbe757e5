#include "platform/standard_streams.h"

#include <windows.h>

#include "platform/console_text.h"
#include "platform/terminal_output_stream.h"
#include "platform/transcoding_output_stream.h"
#include "platform/win32_error.h"

namespace piyomaru {
namespace {

constexpr UINT kUtf8CodePage = 65001;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// UTF-8 text shown on a console through its wide interface, so that the
// console's code page (932, 65001, 437...) plays no part.
class ConsoleOutputStream : public OutputStream {
 public:
  explicit ConsoleOutputStream(HANDLE console) : console_(console) {}

  void write(std::string_view bytes) override {
    if (failed_) return;
    const std::u16string wide = consoleText(bytes, &pending_);
    const char16_t* data = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const DWORD count = left > 16384 ? 16384 : static_cast<DWORD>(left);
      if (!::WriteConsoleW(console_, data, count, &written, nullptr) || written == 0) {
        failed_ = true;
        errorText_ = describeWin32Error(::GetLastError());
        return;
      }
      data += written;
      left -= written;
    }
  }

  bool flush() override { return !failed_; }

 private:
  HANDLE console_;
  std::string pending_;  ///< a character cut between two writes
};

}  // namespace

struct StandardStreams::Chain {
  // Each stream: the console, or the handle as a file with CR LF line ends.
  std::optional<ConsoleOutputStream> consoleOut, consoleErr;
  std::optional<FdOutputStream> fileOut, fileErr;
  std::optional<TerminalOutputStream> terminalOut, terminalErr;
  std::optional<TranscodingOutputStream> utf8Out, utf8Err;
  OutputStream* utf8Target = nullptr;     ///< what takes UTF-8 text on standard output
  OutputStream* utf8ErrTarget = nullptr;  ///< and on the error stream
  OutputStream* out = nullptr;
  OutputStream* err = nullptr;
};

StandardStreams::StandardStreams(const EnvLookup& getenv) : chain_(std::make_unique<Chain>()) {
  Chain& c = *chain_;
  namesAreUtf8_ = true;  // the wide command line and file names, held as UTF-8
  // PIYOMARU_ENCODING decides for a redirected stream; a console always gets the wide text.
  const EncodingChoice choice = chooseStreamEncodings(false, false, true, getenv);
  unknownEncoding_ = choice.unknownName;
  const HANDLE outHandle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE errHandle = ::GetStdHandle(STD_ERROR_HANDLE);

  OutputStream* plainOut;
  OutputStream* plainErr;
  bool utf8Out = choice.out == StreamEncoding::kUtf8, utf8Err = choice.err == StreamEncoding::kUtf8;
  if (isConsole(outHandle)) {
    c.consoleOut.emplace(outHandle);
    c.terminalOut.emplace(*c.consoleOut);
    plainOut = &*c.terminalOut;
    utf8Out = true;
  } else {
    c.fileOut.emplace(1, 1 << 16);
    plainOut = &*c.fileOut;
  }
  if (isConsole(errHandle)) {
    c.consoleErr.emplace(errHandle);
    c.terminalErr.emplace(*c.consoleErr);
    plainErr = &*c.terminalErr;
    utf8Err = true;
  } else {
    c.fileErr.emplace(2, 0);
    plainErr = &*c.fileErr;
  }
  if (utf8Out) c.utf8Out.emplace(*plainOut);
  if (utf8Err) c.utf8Err.emplace(*plainErr);
  c.utf8Target = utf8Out ? plainOut : nullptr;
  c.utf8ErrTarget = utf8Err ? plainErr : nullptr;
  c.out = c.utf8Out ? static_cast<OutputStream*>(&*c.utf8Out) : plainOut;
  c.err = c.utf8Err ? static_cast<OutputStream*>(&*c.utf8Err) : plainErr;

  // --help and --version redirected: the console's output code page when
  // the process has a console, else the system's; 65001 is UTF-8.
  if (const char* forced = getenv("PIYOMARU_ENCODING"); forced && *forced && !choice.unknownName) {
    informationEncoding_ = choice.out;
  } else {
    UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0) codePage = ::GetACP();
    informationEncoding_ = codePage == kUtf8CodePage ? StreamEncoding::kUtf8 : StreamEncoding::kShiftJis;
  }
}

StandardStreams::~StandardStreams() {
  chain_->out->flush();
  chain_->err->flush();
}

OutputStream& StandardStreams::out() { return *chain_->out; }
OutputStream& StandardStreams::err() { return *chain_->err; }
OutputStream* StandardStreams::utf8Out() { return chain_->utf8Target; }
OutputStream* StandardStreams::utf8Err() { return chain_->utf8ErrTarget; }

}  // namespace piyomaru
