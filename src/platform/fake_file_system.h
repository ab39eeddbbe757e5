#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/memory_byte_source.h"

namespace piyomaru {

/// An in-memory file system for tests and fuzzing. Files are held by their
/// full path; a directory exists when some file lies below it or it was
/// added. Opening or reading can be made to fail on demand.
class FakeFileSystem : public FileSystem {
 public:
  void addFile(const std::string& path, std::string contents) {
    auto bytes = std::make_shared<const std::string>(std::move(contents));
    const std::string_view view = *bytes;
    files_.insert_or_assign(path, StoredFile{std::move(bytes), view});
  }
  /// Adds a file without copying its bytes: `contents` must outlive the
  /// file system and every file opened from it (a fuzz input does).
  void addFileBorrowing(const std::string& path, std::string_view contents) {
    files_.insert_or_assign(path, StoredFile{nullptr, contents});
  }
  void addDirectory(const std::string& path) { directories_.insert(path); }
  void removeFile(const std::string& path) { files_.erase(path); }
  /// Opening `path` fails with `reason`.
  void failOpen(const std::string& path, std::string reason) { openFailures_[path] = std::move(reason); }
  /// Reading `path` fails with `reason` once `goodBytes` bytes have been read.
  void failReadAfter(const std::string& path, std::size_t goodBytes, std::string reason) {
    readFailures_[path] = {goodBytes, std::move(reason)};
  }
  /// Looking up `path` fails with `error` (a dangling link, a loop of links,
  /// a directory on the way that may not be searched).
  void failLookup(const std::string& path, FileError error) { lookupFailures_[path] = std::move(error); }
  /// Listing `directory` (as the search names it) fails with `error`.
  void failListing(const std::string& directory, FileError error) { listFailures_[directory] = std::move(error); }
  /// Every path listed by a directory search is removed before it can be opened.
  void vanishAfterListing() { vanish_ = true; }
  /// A FIFO or a device at `path`: it reads as `contents` when opened as
  /// written, but it is no regular file.
  void addSpecialFile(const std::string& path, std::string contents) {
    addFile(path, std::move(contents));
    special_.insert(path);
  }
  /// `path` is swapped for a FIFO once a directory search has listed it.
  void becomeSpecialAfterListing(const std::string& path) { swapAfterListing_.insert(path); }
  /// Reads hand over at most this many bytes at a time.
  void setChunkSize(std::size_t size) { setChunkSizes({size}); }
  /// Reads hand over at most these many bytes, one size after the other.
  void setChunkSizes(std::vector<std::size_t> sizes) { chunks_ = std::make_shared<const std::vector<std::size_t>>(std::move(sizes)); }

  FileKind kindOf(const std::string& path, FileError* error = nullptr) override {
    if (auto failure = lookupFailures_.find(path); failure != lookupFailures_.end()) {
      if (error) *error = failure->second;
      return FileKind::kMissing;
    }
    if (special_.count(path)) return FileKind::kOther;
    if (files_.count(path)) return FileKind::kRegular;
    if (isDirectory(path)) return FileKind::kDirectory;
    if (error) *error = FileError{true, "No such file or directory"};
    return FileKind::kMissing;
  }

  bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries,
                     FileError* error = nullptr) override {
    if (auto failure = listFailures_.find(directory); failure != listFailures_.end()) {
      if (error) *error = failure->second;
      return false;
    }
    std::string prefix = directory.empty() ? "" : (directory.back() == '/' ? directory : directory + "/");
    const std::string_view named = std::string_view(prefix).substr(0, prefix.empty() ? 0 : prefix.size() - 1);
    if (!prefix.empty() && !isDirectory(named) && !isDirectory(prefix)) {
      if (error) *error = files_.count(named) ? FileError{true, "Not a directory"}
                                              : FileError{true, "No such file or directory"};
      return false;
    }
    // The paths below the directory lie together in the map, and so do the
    // paths below each of its subdirectories, which is listed once.
    std::string_view lastSubdirectory;
    std::vector<std::string> listed;
    for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
      const std::string& path = it->first;
      if (path.compare(0, prefix.size(), prefix) != 0) break;
      const std::string_view rest = std::string_view(path).substr(prefix.size());
      const std::size_t slash = rest.find('/');
      const std::string_view name = rest.substr(0, slash);
      if (slash != std::string_view::npos) {
        if (name == lastSubdirectory) continue;
        lastSubdirectory = name;
      }
      entries->push_back({std::string(name), slash == std::string_view::npos && !special_.count(path)});
      if (slash == std::string_view::npos && (vanish_ || !swapAfterListing_.empty())) listed.push_back(path);
    }
    if (vanish_)
      for (const std::string& path : listed) files_.erase(path);
    for (const std::string& path : listed)
      if (swapAfterListing_.count(path)) special_.insert(path);
    return true;
  }

  std::unique_ptr<ByteSource> openRegularFile(const std::string& path, std::string* error) override {
    if (special_.count(path) && files_.count(path) && !openFailures_.count(path)) {
      *error = kNotRegularFile;
      return nullptr;
    }
    return open(path, error);
  }

  std::unique_ptr<ByteSource> open(const std::string& path, std::string* error) override {
    auto failure = openFailures_.find(path);
    if (failure != openFailures_.end()) {
      *error = failure->second;
      return nullptr;
    }
    auto file = files_.find(path);
    if (file == files_.end()) {
      *error = isDirectory(path) ? "Is a directory" : "No such file or directory";
      return nullptr;
    }
    auto readFailure = readFailures_.find(path);
    std::size_t limit = readFailure == readFailures_.end() ? std::string::npos : readFailure->second.first;
    std::string reason = readFailure == readFailures_.end() ? "" : readFailure->second.second;
    return std::make_unique<MemoryByteSource>(file->second.bytes, file->second.owner, chunks_, limit, std::move(reason));
  }

 private:
  bool isDirectory(std::string_view path) const {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    if (p.empty() || p == ".") return true;
    if (directories_.count(p)) return true;
    // A string of its own: the run's reading threads may look up paths at once.
    std::string prefix(p);
    prefix += '/';
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }

  // The files share their bytes with the sources that read them.
  struct StoredFile {
    std::shared_ptr<const std::string> owner;  ///< null when the bytes are borrowed
    std::string_view bytes;
  };
  std::map<std::string, StoredFile, std::less<>> files_;
  std::set<std::string, std::less<>> directories_;
  std::set<std::string> special_;
  std::set<std::string> swapAfterListing_;
  std::map<std::string, std::string> openFailures_;
  std::map<std::string, FileError> lookupFailures_;
  std::map<std::string, FileError> listFailures_;
  std::map<std::string, std::pair<std::size_t, std::string>> readFailures_;
  bool vanish_ = false;
  std::shared_ptr<const std::vector<std::size_t>> chunks_ =
      std::make_shared<const std::vector<std::size_t>>(std::vector<std::size_t>{1 << 16});
};

}  // namespace piyomaru
