// Win32 file system operations on names: the current directory, absolute paths,
// erasing. Names are bytes of the ANSI code page, handed to the system unchanged.
#include <string>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/win32/windows_api.h"

namespace platform {

std::string CurrentDirectory() {
  return win32::TextOfCall([](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); }, ".");
}

void ChangeDirectory(std::string_view path) {
  if (IoErrorPending()) return;
  if (path.empty()) {
    RaiseIoError(3);
    return;
  }
  if (!SetCurrentDirectoryA(std::string(path).c_str())) {
    // Whatever is missing on the way, DOS says "path not found" here.
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), 3);
    RaiseIoError(code == 2 ? 3 : code);
  }
}

std::string AbsolutePath(std::string_view path) {
  const std::string text(path.empty() ? "." : path);
  return win32::TextOfCall(
      [&text](char* buffer, DWORD size) { return GetFullPathNameA(text.c_str(), size, buffer, nullptr); }, text);
}

void EraseFile(std::string_view name) {
  if (IoErrorPending()) return;
  if (name.empty()) {
    RaiseIoError(2);
    return;
  }
  if (!DeleteFileA(std::string(name).c_str())) RaiseIoError(DosCodeFromNative(static_cast<int>(GetLastError()), 5));
}

void OpenStandardOutput() {
  if (IoErrorPending()) return;
  if (const uint16_t code = FileFaults::Hit('o')) {
    RaiseIoError(code);
    return;
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  bool open = out != nullptr && out != INVALID_HANDLE_VALUE;
  if (open) {
    // A handle that was closed behind the process's back has no file type.
    SetLastError(NO_ERROR);
    open = GetFileType(out) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
  }
  if (!open) RaiseIoError(6);
}

}  // namespace platform
