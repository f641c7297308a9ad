// Win32 file system: the raw calls under text files (CreateFileA, ReadFile, WriteFile),
// directory search over FindFirstFileA, the current directory and absolute paths.
// Names are bytes of the ANSI code page, handed to the system unchanged.
#include <algorithm>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/raw_file.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

HANDLE AsHandle(RawFile::Handle file) { return reinterpret_cast<HANDLE>(file); }

// Largest piece handed to one ReadFile or WriteFile call (their counts are 32 bits).
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

// --- Raw file calls for text_file.cpp ----------------------------------------------

RawFile::Handle RawFile::Open(const std::string& name, bool write, uint16_t& code) {
  // Readers let others read and write; a writer lets others read.
  const HANDLE file = CreateFileA(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                                  write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    code = win32::IsDirectory(name.c_str()) ? 5 : DosCodeFromNative(static_cast<int>(error), 5);
    return kNoHandle;
  }
  return reinterpret_cast<Handle>(file);
}

std::ptrdiff_t RawFile::Read(Handle file, char* data, std::size_t size) {
  DWORD got = 0;
  if (ReadFile(AsHandle(file), data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got, nullptr))
    return static_cast<std::ptrdiff_t>(got);
  // A pipe whose writer has gone is at its end, not broken.
  const DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

bool RawFile::Write(Handle file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(AsHandle(file), data, static_cast<DWORD>(std::min(size, kMaxTransfer)), &put, nullptr) || put == 0)
      return false;
    data += put;
    size -= put;
  }
  return true;
}

bool RawFile::Close(Handle file) { return CloseHandle(AsHandle(file)) != 0; }

// --- Directory search -------------------------------------------------------------

namespace {

// The DOS attribute bits share their values with FILE_ATTRIBUTE_*; no entry of a
// Win32 search is a volume label.
uint8_t AttributesOf(const WIN32_FIND_DATAA& data) {
  return static_cast<uint8_t>(data.dwFileAttributes &
                              (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
}

bool Admitted(uint8_t attr, uint8_t mask) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrVolumeId | kAttrDirectory;
  return (attr & kSpecial & ~mask) == 0;
}

}  // namespace

struct DirSearch::Impl {
  win32::ScopedFindHandle find;
  uint8_t mask = 0;
  bool have_pending = false;  // FindFirstFileA's entry, not yet handed out
  WIN32_FIND_DATAA data{};
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}
DirSearch::~DirSearch() = default;

bool DirSearch::First(std::string_view pattern, uint8_t mask) {
  impl_ = std::make_unique<Impl>();
  impl_->mask = mask;
  const std::size_t sep = pattern.find_last_of("\\/:");
  if (pattern.empty() || sep == pattern.size() - 1) {
    SetDosError(pattern.empty() ? 2 : 3);
    return false;
  }
  const std::string text(pattern);
  impl_->find.Reset(FindFirstFileA(text.c_str(), &impl_->data));
  if (!impl_->find.valid()) {
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), 2);
    SetDosError(code == 18 ? 2 : code);
    return false;
  }
  impl_->have_pending = true;
  if (Next()) return true;
  SetDosError(2);
  return false;
}

bool DirSearch::Next() {
  Impl& s = *impl_;
  if (!s.find.valid()) {
    SetDosError(18);
    return false;
  }
  for (;;) {
    if (!s.have_pending && !FindNextFileA(s.find.get(), &s.data)) break;
    s.have_pending = false;
    const uint8_t attr = AttributesOf(s.data);
    if (!Admitted(attr, s.mask)) continue;
    entry_ = DirEntry{s.data.cFileName, attr};
    SetDosError(0);
    return true;
  }
  s.find.Reset();
  SetDosError(18);
  return false;
}

// --- Directories and paths ---------------------------------------------------------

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

}  // namespace platform
