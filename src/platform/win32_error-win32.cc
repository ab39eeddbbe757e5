/*
 * Maps Win32 error codes onto errno values and turns an error into the reason text of a message.
 * The description tries the mapping first, so a code listed there gets the text of its errno and
 * the system is not asked. Other codes get the system's own text, fetched as UTF-16, converted to
 * code page 932 and trimmed, or the bare number when that yields nothing.
 */
#include "platform/win32_error.h"

#include <cerrno>
#include <windows.h>

#include "platform/output_stream.h"

namespace piyomaru {

int errnoOfWin32Error(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return ENOEXEC;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_CALL_NOT_IMPLEMENTED:
      return ENOSYS;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return EIO;
    case ERROR_NOT_READY:
      return ENXIO;
    default:
      // ERROR_SUCCESS ends here too. No errno value is 0, so a caller can test the result as a
      // condition.
      return 0;
  }
}

std::string describeWin32Error(unsigned long error) {
  if (int errnoValue = errnoOfWin32Error(error)) return describeErrno(errnoValue);
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are
  // passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text) {
    // In code page 932 like every message; no look-alike for what it lacks.
    const int size = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(length), nullptr, 0,
                                           "?", nullptr);
    // The length passed leaves out the terminating null, so size counts the text's bytes alone and
    // the second call fills the string exactly.
    if (size > 0) {
      reason.resize(static_cast<std::size_t>(size));
      ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(length), reason.data(), size, "?",
                            nullptr);
    }
  }
  if (text) ::LocalFree(text);
  // The system ends its texts with a period and a line end; a reason is part of one line.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                             reason.back() == '.'))
    reason.pop_back();
  // Covers a code the system has no text for and a failed conversion: 5000 would then read
  // "Windows error 5000".
  if (reason.empty()) reason = "Windows error " + std::to_string(error);
  return reason;
}

}  // namespace piyomaru
