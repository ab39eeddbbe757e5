/*
 * Gives errno values fixed English texts and writes a stream's bytes through the Windows handle
 * behind its descriptor. writeAll copies the input piece by piece into a chunk on the stack,
 * widening line ends on the way, and sends each chunk whole before it takes the next piece. A
 * failure ends both loops and stays in the failure state that the base class shows to callers.
 */
#include "platform/output_stream.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

#include "platform/win32_error.h"

namespace piyomaru {

std::string describeErrno(int errnoValue) {
  // The C library's own texts differ from system to system ("Not enough
  // space" for ENOMEM here); the messages give the same reason everywhere.
  switch (errnoValue) {
    case EPERM: return "Operation not permitted";
    case ENOENT: return "No such file or directory";
    case EINTR: return "Interrupted system call";
    case EIO: return "Input/output error";
    case ENXIO: return "No such device or address";
    case E2BIG: return "Argument list too long";
    case ENOEXEC: return "Exec format error";
    case EBADF: return "Bad file descriptor";
    case ECHILD: return "No child processes";
    case EAGAIN: return "Resource temporarily unavailable";
    case ENOMEM: return "Cannot allocate memory";
    case EACCES: return "Permission denied";
    case EBUSY: return "Device or resource busy";
    case EEXIST: return "File exists";
    case EXDEV: return "Invalid cross-device link";
    case ENODEV: return "No such device";
    case ENOTDIR: return "Not a directory";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case ENFILE: return "Too many open files in system";
    case EMFILE: return "Too many open files";
    case EFBIG: return "File too large";
    case ENOSPC: return "No space left on device";
    case ESPIPE: return "Illegal seek";
    case EROFS: return "Read-only file system";
    case EPIPE: return "Broken pipe";
    case EDOM: return "Numerical argument out of domain";
    case ERANGE: return "Numerical result out of range";
    case ENAMETOOLONG: return "File name too long";
    case ENOSYS: return "Function not implemented";
    case ENOTEMPTY: return "Directory not empty";
    case ELOOP: return "Too many levels of symbolic links";
    case EILSEQ: return "Invalid or incomplete multibyte or wide character";
    default: return "Unknown error " + std::to_string(errnoValue);
  }
}

void FdOutputStream::writeAll(const char* data, std::size_t size) {
  // Going to the handle directly passes by the C library's text mode, which would put a second CR
  // before each LF.
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    recordFailure(EBADF);  // a standard stream the program was started without
    return;
  }
  // Each LF goes out as CR LF; the text goes out in pieces of a few kilobytes.
  char chunk[8192];
  while (size > 0 && !failed_) {
    std::size_t used = 0, taken = 0;
    // One input byte may need two places, so the loop runs only while two are free: 4096 LFs fill
    // the chunk exactly, while 8191 plain bytes leave one place unused.
    while (taken < size && used + 2 <= sizeof chunk) {
      if (data[taken] == '\n') chunk[used++] = '\r';
      chunk[used++] = data[taken++];
    }
    const char* pending = chunk;
    while (used > 0) {
      DWORD written = 0;
      if (!::WriteFile(handle, pending, static_cast<DWORD>(used), &written, nullptr)) {
        const DWORD error = ::GetLastError();
        // recordFailure takes errno values and this is a Windows error code, so both fields are
        // set here. No earlier failure is overwritten, since the outer loop runs only while there
        // is none.
        failed_ = true;
        errorText_ = describeWin32Error(error);
        return;
      }
      pending += written;
      used -= written;
    }
    // The input moves by the bytes taken, not by those sent: "a\n" takes 2 and sends 3.
    data += taken;
    size -= taken;
  }
}

}  // namespace piyomaru
