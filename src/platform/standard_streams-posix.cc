#include "platform/standard_streams.h"

#include <unistd.h>

#include "platform/terminal_output_stream.h"
#include "platform/transcoding_output_stream.h"

namespace piyomaru {

struct StandardStreams::Chain {
  FdOutputStream rawOut{1, 1 << 16};
  FdOutputStream rawErr{2, 0};
  std::optional<TerminalOutputStream> terminalOut, terminalErr;
  std::optional<TranscodingOutputStream> utf8Out, utf8Err;
  OutputStream* plainOut = nullptr;
  OutputStream* plainErr = nullptr;
  OutputStream* out = nullptr;
  OutputStream* err = nullptr;
};

StandardStreams::StandardStreams(const EnvLookup& getenv) : chain_(std::make_unique<Chain>()) {
  Chain& c = *chain_;
  namesAreUtf8_ = localeIsUtf8(getenv);
  const bool outIsTerminal = ::isatty(1), errIsTerminal = ::isatty(2);
  EncodingChoice choice = chooseStreamEncodings(outIsTerminal, errIsTerminal, namesAreUtf8_, getenv);
  unknownEncoding_ = choice.unknownName;
  // A stream that is a terminal shows no control byte but the line end,
  // whatever the names in the files hold.
  if (outIsTerminal) c.terminalOut.emplace(c.rawOut);
  if (errIsTerminal) c.terminalErr.emplace(c.rawErr);
  c.plainOut = c.terminalOut ? static_cast<OutputStream*>(&*c.terminalOut) : &c.rawOut;
  c.plainErr = c.terminalErr ? static_cast<OutputStream*>(&*c.terminalErr) : &c.rawErr;
  // Each stream shown on a UTF-8 terminal is converted as it is written.
  if (choice.out == StreamEncoding::kUtf8) c.utf8Out.emplace(*c.plainOut);
  if (choice.err == StreamEncoding::kUtf8) c.utf8Err.emplace(*c.plainErr);
  c.out = c.utf8Out ? static_cast<OutputStream*>(&*c.utf8Out) : c.plainOut;
  c.err = c.utf8Err ? static_cast<OutputStream*>(&*c.utf8Err) : c.plainErr;
  // Text for people follows the rule of a terminal even when redirected.
  informationEncoding_ = chooseStreamEncodings(true, true, namesAreUtf8_, getenv).out;
}

StandardStreams::~StandardStreams() {
  chain_->out->flush();
  chain_->err->flush();
}

OutputStream& StandardStreams::out() { return *chain_->out; }
OutputStream& StandardStreams::err() { return *chain_->err; }
OutputStream* StandardStreams::utf8Out() { return chain_->utf8Out ? chain_->plainOut : nullptr; }
OutputStream* StandardStreams::utf8Err() { return chain_->utf8Err ? chain_->plainErr : nullptr; }

}  // namespace piyomaru
