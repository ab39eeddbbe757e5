#include "platform/file_system.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/output_stream.h"

namespace piyomaru {
namespace {

class PosixByteSource : public ByteSource {
 public:
  explicit PosixByteSource(int fd) : fd_(fd) {}
  ~PosixByteSource() override { ::close(fd_); }
  ssize_t read(char* buffer, std::size_t size, std::string* error) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      *error = describeErrno(errno);
      return -1;
    }
  }

 private:
  int fd_;
};

void noteError(int errnoValue, FileError* error) {
  if (!error) return;
  error->absent = errnoValue == ENOENT || errnoValue == ENOTDIR;
  error->reason = describeErrno(errnoValue);
}

class PosixFileSystem : public FileSystem {
 public:
  FileKind kindOf(const std::string& path, FileError* error) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      noteError(errno, error);
      return FileKind::kMissing;
    }
    if (S_ISREG(st.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
    return FileKind::kOther;
  }

  bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries, FileError* error) override {
    std::string dir = directory.empty() ? "." : directory;
    // Closed however the listing is left: a name that cannot be stored
    // (out of memory) must not leave the directory open.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) {
      noteError(errno, error);
      return false;
    }
    while (struct dirent* e = ::readdir(d.get())) {
      DirectoryEntry entry;
      entry.name = e->d_name;
      if (entry.name == "." || entry.name == "..") continue;
      if (e->d_type == DT_REG) {
        entry.regular = true;
      } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
        struct stat st;
        std::string full = dir + "/" + entry.name;
        entry.regular = ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      }
      entries->push_back(std::move(entry));
    }
    return true;
  }

  std::unique_ptr<ByteSource> open(const std::string& path, std::string* error) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = describeErrno(errno);
      return nullptr;
    }
    return adopt(fd);
  }

  std::unique_ptr<ByteSource> openRegularFile(const std::string& path, std::string* error) override {
    // O_NONBLOCK: opening a FIFO that no one writes to, or a device, returns
    // at once instead of waiting; fstat then tells what was opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      *error = describeErrno(errno);
      return nullptr;
    }
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
      *error = statted ? kNotRegularFile : describeErrno(errno);
      ::close(fd);
      return nullptr;
    }
    // A regular file never blocks; reads go on in the ordinary mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return adopt(fd);
  }

 private:
  static std::unique_ptr<ByteSource> adopt(int fd) {
    try {
      return std::make_unique<PosixByteSource>(fd);
    } catch (...) {
      ::close(fd);  // the source that would own it could not be made
      throw;
    }
  }
};

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace piyomaru
