// Win32 raw file calls under file objects: CreateFileW, ReadFile, WriteFile. Names are
// UTF-8, handed to the system as UTF-16.
#include <algorithm>
#include <string>

#include "platform/errors.h"
#include "platform/raw_file.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

HANDLE AsHandle(RawFile::Handle file) { return reinterpret_cast<HANDLE>(file); }

// Largest piece handed to one ReadFile or WriteFile call (their counts are 32 bits).
constexpr std::size_t kMaxTransfer = 1u << 30;

}  // namespace

RawFile::Handle RawFile::Open(const std::string& name, OpenMode mode, uint16_t& code, Sharing sharing) {
  const bool write = mode == OpenMode::kWrite || mode == OpenMode::kCreateNew;
  const DWORD disposition = mode == OpenMode::kWrite       ? CREATE_ALWAYS
                            : mode == OpenMode::kCreateNew ? CREATE_NEW
                                                           : OPEN_EXISTING;
  // FILE_FLAG_OPEN_REPARSE_POINT makes a link the entry itself: CREATE_NEW then fails
  // on it rather than creating what it leads to, and a read opens the link, refused below.
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (mode == OpenMode::kReadRegular || mode == OpenMode::kCreateNew) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  // A writer lets others read; a reader lets them do what `sharing` says.
  const DWORD share = write || sharing == Sharing::kOthersRead ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE file = CreateFileW(win32::Wide(name).c_str(), write ? GENERIC_WRITE : GENERIC_READ, share, nullptr, disposition,
                                  flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    code = win32::IsDirectory(name) ? 5 : DosCodeFromNative(static_cast<int>(error), 5);
    return kNoHandle;
  }
  if (mode == OpenMode::kReadRegular) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (!regular) {
      CloseHandle(file);
      code = 5;
      return kNoHandle;
    }
  }
  return reinterpret_cast<Handle>(file);
}

RawFile::Handle RawFile::OpenStandardInput(uint16_t& code) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE own = nullptr;
  if (input == nullptr || input == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    code = 6;  // no standard input to read: an invalid handle to DOS
    return kNoHandle;
  }
  return reinterpret_cast<Handle>(own);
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

}  // namespace platform
