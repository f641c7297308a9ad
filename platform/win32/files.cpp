// Win32 file system operations on names: the current directory, absolute paths,
// making directories, attributes, erasing. Names are UTF-8, handed to the wide calls
// as UTF-16.
#include <string>

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/win32/windows_api.h"

namespace platform {

std::string CurrentDirectory() {
  return win32::TextOfCall([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }, ".");
}

void ChangeDirectory(std::string_view path) {
  if (IoErrorPending()) return;
  if (path.empty()) {
    RaiseIoError(3);
    return;
  }
  if (!SetCurrentDirectoryW(win32::Wide(path).c_str())) {
    // Whatever is missing on the way, DOS says "path not found" here.
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), 3);
    RaiseIoError(code == 2 ? 3 : code);
  }
}

std::optional<std::string> FullPath(std::string_view path) {
  const std::wstring text = win32::Wide(path.empty() ? "." : path);
  // A full path is never empty, so the empty text can stand for a failed call.
  std::string full = win32::TextOfCall(
      [&text](wchar_t* buffer, DWORD size) { return GetFullPathNameW(text.c_str(), size, buffer, nullptr); },
      std::string());
  if (full.empty()) return std::nullopt;
  return full;
}

std::string AbsolutePath(std::string_view path) {
  return FullPath(path).value_or(std::string(path.empty() ? "." : path));
}

void MakeDirectory(std::string_view path) {
  if (IoErrorPending()) return;
  if (path.empty()) {
    RaiseIoError(3);
    return;
  }
  if (!CreateDirectoryW(win32::Wide(path).c_str(), nullptr)) {
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), 5);
    RaiseIoError(code == 2 ? 3 : code);
  }
}

void SetAttributes(std::string_view name, uint8_t attr) {
  // The DOS bits share their values with FILE_ATTRIBUTE_*; none of them set is
  // FILE_ATTRIBUTE_NORMAL, since 0 would leave the attributes as they are.
  const DWORD bits = attr & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
  if (name.empty()) {
    SetDosError(2);
    return;
  }
  const bool ok = SetFileAttributesW(win32::Wide(name).c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL);
  SetDosError(ok ? 0 : DosCodeFromNative(static_cast<int>(GetLastError()), 5));
}

void EraseFile(std::string_view name) {
  if (IoErrorPending()) return;
  if (name.empty()) {
    RaiseIoError(2);
    return;
  }
  if (!DeleteFileW(win32::Wide(name).c_str())) RaiseIoError(DosCodeFromNative(static_cast<int>(GetLastError()), 5));
}

void OpenStandardOutput() {
  if (IoErrorPending()) return;
  if (const uint16_t code = FileFaults::Hit('o')) {
    RaiseIoError(code);
    return;
  }
  if (!win32::StandardOutputIsOpen()) RaiseIoError(6);
}

}  // namespace platform
