#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/settings.h"
#include "platform/file_system.h"
#include "text/utf8_source.h"
#include "text/watched_file.h"

namespace piyomaru {

struct RunState;

/// The input encoding that `name` spells: the names PIYOMARU_ENCODING
/// takes, or "auto", in any case; nothing for any other name.
std::optional<InputEncoding> inputEncodingNamed(std::string_view name);

/// A result file or the environment file, open for the reading in the
/// encoding the run reads it in.
struct InputFile {
  std::unique_ptr<ByteSource> file;
  std::unique_ptr<ByteSource> replay;  ///< bytes read to judge the file, handed over again
  bool utf8 = false;                   ///< read as UTF-8
  std::unique_ptr<Utf8DecodingSource> decoded;

  /// The file's own bytes, from its first.
  ByteSource& raw() { return replay ? *replay : *file; }
  /// What the reader reads: `below` (the file's own bytes, or a watcher of
  /// them) as code page 932 text.
  ByteSource& readThrough(ByteSource& below);
  std::size_t replaced() const { return decoded ? decoded->replaced() : 0; }
};

/// Opens `path` as `encoding` says (with `regularOnly`, only while it is a
/// regular file: one that a directory search found); with kAuto the file is
/// judged on its own:
/// a byte-order mark, or bytes that are all valid UTF-8 (up to a Ctrl-Z)
/// with at least one multi-byte sequence, read it as UTF-8, anything else as
/// Shift-JIS. A regular file is judged on all its bytes and then read from
/// its start; any other file (a pipe) on its first 64 KiB. False with
/// `*error` set when the file does not open or cannot be judged.
bool openInputFile(FileSystem& fileSystem, const std::string& path, bool regularOnly, InputEncoding encoding,
                   InputFile* file, std::string* error);

/// The notices once a file has been read: what its bytes suggest (`hint`;
/// a file read as UTF-8 needs no word that it looks like UTF-8), then, for a
/// file read as UTF-8, how many characters had no Shift-JIS form. `shownPath`
/// is the path as messages quote it.
void reportEncodingNotices(RunState& run, const std::string& shownPath, EncodingHint hint, const InputFile& file);
/// The same for a file read elsewhere: `utf8` when it was read as UTF-8,
/// `replaced` characters without a Shift-JIS form.
void reportEncodingNotices(RunState& run, const std::string& shownPath, EncodingHint hint, bool utf8,
                           std::size_t replaced);

}  // namespace piyomaru
