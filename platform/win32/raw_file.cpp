// Win32 raw file calls under file objects: CreateFileW, ReadFile, WriteFile. Names are
// UTF-8, handed to the system as UTF-16.
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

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
  const bool held = mode == OpenMode::kReadRegularHeld || mode == OpenMode::kCreateNewHeld;
  const bool regular_only = mode == OpenMode::kReadRegular || mode == OpenMode::kReadRegularHeld;
  const bool create_new = mode == OpenMode::kCreateNew || mode == OpenMode::kCreateNewHeld;
  const bool write = mode == OpenMode::kWrite || create_new;
  const DWORD disposition = mode == OpenMode::kWrite ? CREATE_ALWAYS : create_new ? CREATE_NEW : OPEN_EXISTING;
  // FILE_FLAG_OPEN_REPARSE_POINT makes a link the entry itself: CREATE_NEW then fails
  // on it rather than creating what it leads to, and a read opens the link, refused below.
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (regular_only || create_new) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  // A writer lets others read; a reader lets them do what `sharing` says. A held file
  // is open for writing (so that no other holder, who asks to write, can open it too)
  // and lets others read and delete it: the interpreter runs and deletes it. An open
  // handle keeps another file from being renamed over it. It asks for no delete
  // access, which would keep out every reader that does not let others delete.
  DWORD access = write ? GENERIC_WRITE : GENERIC_READ;
  DWORD share = write || sharing == Sharing::kOthersRead ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (held) {
    access = GENERIC_READ | GENERIC_WRITE;
    share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  }
  const HANDLE file = CreateFileW(win32::Wide(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    code = win32::IsDirectory(name) ? dos::kAccessDenied
                                    : DosCodeFromNative(static_cast<int>(error), dos::kAccessDenied);
    return kNoHandle;
  }
  if (regular_only) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (!regular) {
      CloseHandle(file);
      code = dos::kAccessDenied;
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
    code = dos::kInvalidHandle;  // no standard input to read: an invalid handle to DOS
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

std::string RawFile::TemporaryNameBeside(const std::string& name) {
  return name + "." + std::to_string(GetCurrentProcessId()) + ".new";
}

bool RawFile::Rewind(Handle file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN) != 0;
}

namespace {

// The interrupt guard. The console's events are handled on a thread of their own, so
// the name is guarded by a lock, and the file is removed once, by whoever comes first.
std::mutex guard_lock;
HANDLE guarded_file = nullptr;
std::wstring guarded_name;  // wide already: the handler converts nothing
bool guard_installed = false;

using GuardLocked = std::lock_guard<std::mutex>;

// A held file is deleted by its name: while it is open here no other file can be
// renamed over that name, so the name is the file's own and no link. (Deleting through
// the handle would be no help: Wine then deletes the name the file had when opened.)
uint16_t DeleteHeld(const std::wstring& name) {
  return DeleteFileW(name.c_str()) ? 0 : DosCodeFromNative(static_cast<int>(GetLastError()), dos::kAccessDenied);
}

BOOL WINAPI OnConsoleEvent(DWORD) {
  {
    const GuardLocked locked(guard_lock);
    if (guarded_file != nullptr) DeleteHeld(guarded_name);
    guarded_file = nullptr;
  }
  return FALSE;  // the handler installed before, at last the system's, ends the process
}

}  // namespace

void RawFile::GuardAgainstInterrupt(Handle file, const std::string& name) {
  const GuardLocked locked(guard_lock);
  guarded_file = AsHandle(file);
  guarded_name = win32::Wide(name);
  if (!guard_installed) guard_installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
}

void RawFile::EndInterruptGuard() {
  const GuardLocked locked(guard_lock);
  guarded_file = nullptr;
  if (guard_installed) SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  guard_installed = false;
}

uint16_t RawFile::RenameHeld(Handle file, const std::string& from, const std::string& to, Handle replaced) {
  DWORD flags = 0;
  if (replaced != kNoHandle) {
    // A file open anywhere cannot be renamed over, not even by the process that holds
    // it: let go of it first. Should another holder take it meanwhile, the rename fails.
    CloseHandle(AsHandle(replaced));
    flags = MOVEFILE_REPLACE_EXISTING;
  }
  std::wstring wide_to = win32::Wide(to);
  const GuardLocked locked(guard_lock);  // the guard follows the file to its new name
  if (MoveFileExW(win32::Wide(from).c_str(), wide_to.c_str(), flags)) {
    if (guarded_file == AsHandle(file)) guarded_name = std::move(wide_to);
    return 0;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return dos::kFileExists;
  if (replaced != kNoHandle && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION))
    return dos::kSharingViolation;
  return DosCodeFromNative(static_cast<int>(error), dos::kAccessDenied);
}

uint16_t RawFile::EraseHeld(Handle file, const std::string& name) {
  const GuardLocked locked(guard_lock);
  if (guarded_file == AsHandle(file)) guarded_file = nullptr;
  return DeleteHeld(win32::Wide(name));
}

}  // namespace platform
