#include "platform/file_system.h"

#include <windows.h>

#include "platform/wide_text.h"
#include "platform/win32_error.h"

namespace piyomaru {
namespace {

// Closes a handle however the function that opened it is left.
struct HandleCloser {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

class Win32ByteSource : public ByteSource {
 public:
  explicit Win32ByteSource(HANDLE handle) : handle_(handle) {}
  ~Win32ByteSource() override { ::CloseHandle(handle_); }
  ssize_t read(char* buffer, std::size_t size, std::string* error) override {
    DWORD got = 0;
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (::ReadFile(handle_, buffer, want, &got, nullptr)) return static_cast<ssize_t>(got);
    const DWORD code = ::GetLastError();
    // The writer of a pipe has gone: the end of what it wrote.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    *error = describeWin32Error(code);
    return -1;
  }

 private:
  HANDLE handle_;
};

void noteError(DWORD code, FileError* error) {
  if (!error) return;
  error->absent = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
                  code == ERROR_BAD_PATHNAME || code == ERROR_INVALID_DRIVE || code == ERROR_DIRECTORY ||
                  code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
  error->reason = describeWin32Error(code);
}

// Reading, shared with writers and with deleting, as other programs expect
// of a reader; a link is followed to what it names.
HANDLE openForReading(const std::string& path, DWORD flags) {
  return ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, flags, nullptr);
}

// What an attribute set says of a file: a directory, a device, or a regular
// file (which may also be read-only, hidden, system, archive...).
FileKind kindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kDirectory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::kOther;
  return FileKind::kRegular;
}

class Win32FileSystem : public FileSystem {
 public:
  FileKind kindOf(const std::string& path, FileError* error) override {
    const std::wstring wide = widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      noteError(::GetLastError(), error);
      return FileKind::kMissing;
    }
    const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) return FileKind::kDirectory;
    // A device name (NUL, CON, COM1..., with any extension, in any folder)
    // shows the attributes of an ordinary file; the system's full form of
    // such a name is the device's own ("\\.\CON").
    wchar_t full[64];
    const DWORD fullLength = ::GetFullPathNameW(wide.c_str(), 64, full, nullptr);
    if (fullLength >= 4 && fullLength < 64 && std::wstring_view(full, 4) == L"\\\\.\\") return FileKind::kOther;
    // What an open finds: the target of a link, or a device or pipe all the
    // same. Opened to ask, not to read.
    HandleCloser file{::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
      if (!link) return kindOfAttributes(attributes);
      noteError(::GetLastError(), error);  // a link to nothing
      return FileKind::kMissing;
    }
    if (::GetFileType(file.handle) != FILE_TYPE_DISK) return FileKind::kOther;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.handle, &info)) return kindOfAttributes(attributes);
    return kindOfAttributes(info.dwFileAttributes);
  }

  bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries, FileError* error) override {
    // Every name of the directory: the names are matched by the program
    // itself, never by the system's pattern matching, which also matches the
    // short (8.3) names.
    std::string pattern = directory;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(widen(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                       0);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_FILE_NOT_FOUND) return true;  // a directory without even "." (a drive's root)
      noteError(code, error);
      return false;
    }
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closer(search, ::FindClose);
    do {
      DirectoryEntry entry;
      entry.name = narrow(found.cFileName);
      if (entry.name == "." || entry.name == "..") continue;
      // A directory search finds read-only, hidden and ordinary files;
      // never directories, system files, devices or volume labels.
      const DWORD attributes = found.dwFileAttributes;
      if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) {
        entry.regular = false;
      } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.regular = kindOf(directory + entry.name, nullptr) == FileKind::kRegular;
      } else {
        entry.regular = true;
      }
      entries->push_back(std::move(entry));
    } while (::FindNextFileW(search, &found));
    const DWORD code = ::GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
      noteError(code, error);
      return false;
    }
    return true;
  }

  std::unique_ptr<ByteSource> open(const std::string& path, std::string* error) override {
    HANDLE handle = openForReading(path, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE) {
      *error = describeWin32Error(::GetLastError());
      return nullptr;
    }
    return adopt(handle);
  }

  std::unique_ptr<ByteSource> openRegularFile(const std::string& path, std::string* error) override {
    // A pipe or a device opens at once as well; what was opened is then
    // asked: a disk file that is no directory, or nothing.
    HandleCloser file{openForReading(path, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN)};
    if (file.handle == INVALID_HANDLE_VALUE) {
      *error = describeWin32Error(::GetLastError());
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file.handle) != FILE_TYPE_DISK) {
      *error = kNotRegularFile;
      return nullptr;
    }
    if (!::GetFileInformationByHandle(file.handle, &info)) {
      *error = describeWin32Error(::GetLastError());
      return nullptr;
    }
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
      *error = kNotRegularFile;
      return nullptr;
    }
    HANDLE handle = file.handle;
    file.handle = INVALID_HANDLE_VALUE;
    return adopt(handle);
  }

 private:
  static std::unique_ptr<ByteSource> adopt(HANDLE handle) {
    try {
      return std::make_unique<Win32ByteSource>(handle);
    } catch (...) {
      ::CloseHandle(handle);  // the source that would own it could not be made
      throw;
    }
  }
};

}  // namespace

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace piyomaru
