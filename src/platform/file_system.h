#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace piyomaru {

/// A count of bytes read, or -1 (POSIX's ssize_t, which not every C++ library has).
using ssize_t = std::ptrdiff_t;

/// The reason given for a file that is no longer a regular file when it is opened.
inline constexpr char kNotRegularFile[] = "Not a regular file";

/// Raw bytes of one open file, handed over exactly as stored.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to `size` bytes. Returns the count, 0 at the end of the file,
  /// or -1 with `*error` set to the reason.
  virtual ssize_t read(char* buffer, std::size_t size, std::string* error) = 0;
};

enum class FileKind { kMissing, kRegular, kDirectory, kOther };

struct DirectoryEntry {
  std::string name;
  bool regular = false;  ///< a regular file, or a link to one
};

/// Why a name could not be looked up or a directory listed.
struct FileError {
  /// Nothing has that name, or a part of the path on the way is not a
  /// directory (ENOENT, ENOTDIR); false for every other failure.
  bool absent = false;
  std::string reason;  ///< the error's text in the C locale, as strerror gives it
};

/// The file system as the run sees it; tests replace it with a fake that
/// fails on demand.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// What `path` names, following links. kMissing when it cannot be looked
  /// up (a dangling link and a directory that may not be searched among
  /// them), with `*error` set when given.
  virtual FileKind kindOf(const std::string& path, FileError* error = nullptr) = 0;
  /// The entries of `directory` ("" is the current directory), in any order.
  /// False when the directory cannot be read, with `*error` set when given.
  virtual bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries,
                             FileError* error = nullptr) = 0;
  /// Opens `path` for reading; null with `*error` set when it does not open.
  virtual std::unique_ptr<ByteSource> open(const std::string& path, std::string* error) = 0;
  /// Opens `path` for reading without waiting (a FIFO without a writer, a
  /// device) and keeps it only when the file opened is a regular one:
  /// otherwise null with `*error` "Not a regular file". For a file that a
  /// directory search found, which may have been swapped since.
  virtual std::unique_ptr<ByteSource> openRegularFile(const std::string& path, std::string* error) = 0;
};

/// The real file system of this machine.
std::unique_ptr<FileSystem> makeSystemFileSystem();

}  // namespace piyomaru
