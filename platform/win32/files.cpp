// Win32 file system operations on names: the current directory, absolute paths,
// making directories, attributes, erasing. Names are UTF-8, handed to the wide calls
// as UTF-16.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/ascii.h"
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
    RaiseIoError(dos::kPathNotFound);
    return;
  }
  if (!SetCurrentDirectoryW(win32::Wide(path).c_str())) {
    // Whatever is missing on the way, DOS says "path not found" here.
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), dos::kPathNotFound);
    RaiseIoError(code == dos::kFileNotFound ? dos::kPathNotFound : code);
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
    RaiseIoError(dos::kPathNotFound);
    return;
  }
  if (!CreateDirectoryW(win32::Wide(path).c_str(), nullptr)) {
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), dos::kAccessDenied);
    RaiseIoError(code == dos::kFileNotFound ? dos::kPathNotFound : code);
  }
}

void SetAttributes(std::string_view name, uint8_t attr) {
  // The DOS bits share their values with FILE_ATTRIBUTE_*; none of them set is
  // FILE_ATTRIBUTE_NORMAL, since 0 would leave the attributes as they are.
  const DWORD bits = attr & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive);
  if (name.empty()) {
    SetDosError(dos::kFileNotFound);
    return;
  }
  const bool ok = SetFileAttributesW(win32::Wide(name).c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL);
  SetDosError(ok ? 0 : DosCodeFromNative(static_cast<int>(GetLastError()), dos::kAccessDenied));
}

void EraseFile(std::string_view name) {
  if (IoErrorPending()) return;
  if (name.empty()) {
    RaiseIoError(dos::kFileNotFound);
    return;
  }
  if (!DeleteFileW(win32::Wide(name).c_str()))
    RaiseIoError(DosCodeFromNative(static_cast<int>(GetLastError()), dos::kAccessDenied));
}

bool EntryExists(std::string_view path) {
  return !path.empty() && GetFileAttributesW(win32::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ForEachName(std::string_view dir, const std::function<void(std::string_view name)>& each) {
  // FindExInfoStandard, not Basic: the short names are wanted too.
  WIN32_FIND_DATAW data{};
  const win32::ScopedFindHandle find(FindFirstFileExW(win32::Wide(std::string(dir) + "*").c_str(), FindExInfoStandard,
                                                      &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find.valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;  // read, and empty
  do {
    const std::string name = win32::Utf8(data.cFileName);
    if (name == "." || name == "..") continue;
    each(name);
    // A name that is a short name already has none of its own (or the same one in
    // capitals, which the case-blind look-ups find anyway).
    if (data.cAlternateFileName[0] == L'\0') continue;
    const std::string short_name = win32::Utf8(data.cAlternateFileName);
    if (!EqualsIgnoringAsciiCase(short_name, name)) each(short_name);
  } while (FindNextFileW(find.get(), &data));
  return true;
}

std::optional<FoundDirectory> FindDirectory(std::string_view dir) {
  // Names are case-blind here: the directory is the one its name leads to.
  const std::string path(dir);
  const win32::ScopedHandle handle(CreateFileW(win32::Wide(path.empty() ? "." : path).c_str(), 0,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return std::nullopt;
  return FoundDirectory{path, std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
                                  ":" + std::to_string(info.nFileIndexLow)};
}

void PathAsInterpreted(std::string_view path_text, InterpretedPath& path) {
  const std::size_t separator = path_text.find_last_of("\\/:");
  const std::size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  path.directory.assign(path_text.substr(0, name_start));
  path.name.assign(path_text.substr(name_start));
  // Win32 drops what a name ends in of blanks and dots.
  while (!path.name.empty() && (path.name.back() == ' ' || path.name.back() == '.')) path.name.pop_back();
}

std::vector<std::string> EntriesNamedLike(std::string_view name) {
  // Without a wildcard the search finds the name regardless of case (under Wine, in a
  // Unix folder, each entry that matches); it may find an entry by its short name,
  // which is no entry of this name.
  std::vector<std::string> found;
  WIN32_FIND_DATAW data{};
  const win32::ScopedFindHandle find(FindFirstFileW(win32::Wide(name).c_str(), &data));
  if (!find.valid()) return found;
  do {
    std::string entry = win32::Utf8(data.cFileName);
    if (EqualsIgnoringAsciiCase(entry, name)) found.push_back(std::move(entry));
  } while (FindNextFileW(find.get(), &data));
  std::stable_partition(found.begin(), found.end(), [&](const std::string& entry) { return entry == name; });
  return found;
}

void OpenStandardOutput() {
  if (IoErrorPending()) return;
  if (const uint16_t code = FileFaultFor(FileOperation::kOpen)) {
    RaiseIoError(code);
    return;
  }
  if (!win32::StandardOutputIsOpen()) RaiseIoError(dos::kInvalidHandle);
}

}  // namespace platform
