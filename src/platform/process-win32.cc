#include "platform/process.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <windows.h>
#include <sddl.h>

#include "platform/output_stream.h"
#include "platform/wide_text.h"
#include "platform/win32_error.h"
#include "platform/windows_launch.h"

namespace piyomaru {
namespace {

// Closes a handle when it goes out of scope.
struct HandleCloser {
  HANDLE handle = nullptr;
  HandleCloser() = default;
  explicit HandleCloser(HANDLE h) : handle(h) {}
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;
  ~HandleCloser() {
    if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

ChildOutcome notStarted(std::string reason) {
  ChildOutcome outcome;
  outcome.error = std::move(reason);
  return outcome;
}

ChildOutcome notStartedWin32(DWORD error) { return notStarted(describeWin32Error(error)); }

// An environment variable's value; empty when it is not set.
std::wstring environmentValue(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);
  }
}

// The first candidate that is a file (not a directory), or empty.
std::wstring findProgram(const std::string& name) {
  const std::string path = narrow(environmentValue(L"PATH"));
  for (const std::string& candidate : windowsProgramCandidates(name, path)) {
    const std::wstring wide = widen(candidate);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return wide;
  }
  return {};
}

std::wstring fullPathOf(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return path;
  full.resize(n);
  return full;
}

// The interpreter that runs batch files: COMSPEC, or the system's cmd.exe
// when it is not set.
std::wstring commandInterpreter() {
  std::wstring comspec = environmentValue(L"COMSPEC");
  if (!comspec.empty()) return comspec;
  wchar_t system[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system, n < MAX_PATH ? n : 0) + L"\\cmd.exe";
}

// The segment as an unnamed file mapping, filled, and a handle to it that
// can only read, inheritable. The mapping's own access list grants nobody
// more than reading, the owner included (OWNER RIGHTS takes away the owner's
// implicit right to change the list): a program holding the read handle
// cannot duplicate it into one that writes. Only this handle, made at its
// creation, could write, and it is closed before the child starts.
HANDLE makeReadOnlySegment(const std::string& segment, DWORD* error) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;0x20005;;;OW)", SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    *error = ::GetLastError();
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HandleCloser mapping{::CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0,
                                            static_cast<DWORD>(segment.size()), nullptr)};
  *error = ::GetLastError();
  ::LocalFree(descriptor);
  if (!mapping.handle) return nullptr;
  void* view = ::MapViewOfFile(mapping.handle, FILE_MAP_WRITE, 0, 0, segment.size());
  if (!view) {
    *error = ::GetLastError();
    return nullptr;
  }
  std::memcpy(view, segment.data(), segment.size());
  ::UnmapViewOfFile(view);
  HANDLE readOnly = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), mapping.handle, ::GetCurrentProcess(), &readOnly, FILE_MAP_READ,
                         TRUE, 0)) {
    *error = ::GetLastError();
    return nullptr;
  }
  return readOnly;
}

// The child's environment block: ours, with the segment's handle number in
// PIYOMARU_SEGMENT_FD in place of any value it had, in the sorted place
// Windows keeps the names in.
std::wstring childEnvironment(HANDLE segment) {
  const std::wstring name = widen(kSegmentFdVariable);
  const std::wstring entry = name + L"=" + std::to_wstring(reinterpret_cast<std::uintptr_t>(segment));
  std::wstring block;
  bool placed = false;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* e = strings; e && *e; e += std::wcslen(e) + 1) {
    const std::wstring_view text(e);
    // "=C:=C:\dir" and the like hold the current directory of each drive.
    const std::size_t equals = text.find(L'=', 1);
    const std::wstring_view entryName = text.substr(0, equals);
    const int order = ::CompareStringOrdinal(entryName.data(), static_cast<int>(entryName.size()), name.data(),
                                             static_cast<int>(name.size()), TRUE);
    if (order == CSTR_EQUAL) continue;
    if (!placed && text[0] != L'=' && order == CSTR_GREATER_THAN) {
      block.append(entry).push_back(L'\0');
      placed = true;
    }
    block.append(text).push_back(L'\0');
  }
  if (strings) ::FreeEnvironmentStringsW(strings);
  if (!placed) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// A console of old Windows hands out pseudo-handles (the low two bits set)
// that are inherited by their nature and cannot be listed.
bool isConsolePseudoHandle(HANDLE handle) {
  return (reinterpret_cast<std::uintptr_t>(handle) & 3) == 3 && ::GetFileType(handle) == FILE_TYPE_CHAR;
}

// The standard handles the child gets, each an inheritable duplicate of
// ours, and the list of handles it inherits: these and the segment, each
// once, none invalid (CreateProcess refuses both). A standard handle of ours
// that is missing or no longer open is none for the child either.
struct ChildHandles {
  HANDLE standard[3] = {nullptr, nullptr, nullptr};
  HandleCloser duplicates[3];
  std::vector<HANDLE> inherited;
};

void prepareHandles(HANDLE segment, ChildHandles* handles) {
  static const DWORD kStandard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE ours[3];
  handles->inherited.push_back(segment);
  for (int i = 0; i < 3; ++i) {
    ours[i] = ::GetStdHandle(kStandard[i]);
    if (!ours[i] || ours[i] == INVALID_HANDLE_VALUE) continue;
    if (isConsolePseudoHandle(ours[i])) {
      handles->standard[i] = ours[i];
      continue;
    }
    // Standard output and standard error are often one handle.
    int same = -1;
    for (int j = 0; j < i; ++j)
      if (ours[j] == ours[i] && handles->duplicates[j].handle) same = j;
    if (same >= 0) {
      handles->standard[i] = handles->standard[same];
      continue;
    }
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ours[i], ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
      continue;
    handles->duplicates[i].handle = copy;
    handles->standard[i] = copy;
    handles->inherited.push_back(copy);
  }
}

// Deletes an attribute list when it goes out of scope.
struct AttributeList {
  std::vector<char> storage;
  LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
  ~AttributeList() {
    if (list) ::DeleteProcThreadAttributeList(list);
  }
};

ChildOutcome waitForChild(HANDLE process) {
  ChildOutcome outcome;
  outcome.started = true;
  DWORD code = 0;
  if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process, &code)) {
    // The child is gone without a status we can read: treat it as failed.
    outcome.exited = true;
    outcome.exitStatus = 127;
    return outcome;
  }
  // 0xC0000000 and above are the statuses of an exception nobody handled
  // (0xC0000005 an access violation): the program crashed.
  if (code >= 0xC0000000u) {
    outcome.crashStatus = code;
  } else {
    outcome.exited = true;
    outcome.exitStatus = code;
  }
  return outcome;
}

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  ChildOutcome runWithSegment(const std::vector<std::string>& argv, const std::string& segment) override {
    if (argv.empty()) return notStarted(describeErrno(EINVAL));
    const std::wstring found = findProgram(argv[0]);
    if (found.empty()) return notStarted(describeErrno(ENOENT));
    const std::wstring program = fullPathOf(found);

    // A batch file runs through the command interpreter, which reads its
    // command line in a language of its own: a name holding one of that
    // language's characters could run something else, so it is not run.
    std::wstring application = program;
    std::wstring commandLine;
    if (isWindowsBatchFile(narrow(program))) {
      if (const char hazard = batchNameHazard(narrow(program)))
        return notStarted(std::string("the batch file's name holds '") + hazard + "', which cmd.exe would read");
      application = commandInterpreter();
      commandLine = widen(batchCommandLine(narrow(application), narrow(program),
                                           std::vector<std::string>(argv.begin() + 1, argv.end())));
    } else {
      commandLine = widen(windowsCommandLine(argv));
    }

    DWORD error = 0;
    HandleCloser childSegment{makeReadOnlySegment(segment, &error)};
    if (!childSegment.handle) return notStartedWin32(error);
    ChildHandles handles;
    prepareHandles(childSegment.handle, &handles);
    std::wstring environment = childEnvironment(childSegment.handle);

    AttributeList attributes;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.storage.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.storage.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return notStartedWin32(::GetLastError());
    attributes.list = list;
    if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.inherited.data(),
                                     handles.inherited.size() * sizeof(HANDLE), nullptr, nullptr))
      return notStartedWin32(::GetLastError());

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.standard[0];
    startup.StartupInfo.hStdOutput = handles.standard[1];
    startup.StartupInfo.hStdError = handles.standard[2];
    startup.lpAttributeList = list;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                          &startup.StartupInfo, &process))
      return notStartedWin32(::GetLastError());
    ::CloseHandle(process.hThread);
    HandleCloser child{process.hProcess};
    return waitForChild(child.handle);
  }
};

}  // namespace

std::unique_ptr<ProcessLauncher> makeSystemProcessLauncher() { return std::make_unique<Win32ProcessLauncher>(); }

bool readHandedSegment(const char* handleText, std::size_t size, std::string* segment, std::string* error) {
  if (!handleText) {
    *error = std::string(kSegmentFdVariable) + " is not set: run me through piyomaru -O";
    return false;
  }
  const std::string numberText(handleText);
  std::uintptr_t value = 0;
  const char* end = numberText.data() + numberText.size();
  auto [stop, ec] = std::from_chars(numberText.data(), end, value);
  if (numberText.empty() || ec != std::errc() || stop != end) {
    *error = std::string(kSegmentFdVariable) + " '" + numberText + "' is not a handle number";
    return false;
  }
  // The handle piyomaru gives can only read; asking for more would fail.
  const void* view = ::MapViewOfFile(reinterpret_cast<HANDLE>(value), FILE_MAP_READ, 0, 0, 0);
  if (!view) {
    *error = "cannot map the segment of handle " + numberText + ": " + describeWin32Error(::GetLastError());
    return false;
  }
  // The view covers the whole mapping, rounded up to whole pages.
  MEMORY_BASIC_INFORMATION region{};
  const std::size_t mapped = ::VirtualQuery(view, &region, sizeof region) ? region.RegionSize : 0;
  if (mapped < size) {
    *error = "the segment is " + std::to_string(mapped) + " bytes long, not " + std::to_string(size);
    ::UnmapViewOfFile(view);
    return false;
  }
  segment->assign(static_cast<const char*>(view), size);
  ::UnmapViewOfFile(view);
  return true;
}

}  // namespace piyomaru
