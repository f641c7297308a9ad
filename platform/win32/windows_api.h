// The one place the Win32 backend includes <windows.h>, trimmed, without the min and
// max macros, an owning wrapper for kernel handles, and the seam between the UTF-8 of
// names inside and the UTF-16 of the wide (W) calls, which every name goes through.
// Private to platform/win32/ and the Win32 side of the test support.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utf16.h"

namespace platform::win32 {

// Owns one handle and closes it when it goes. `Closer` is CloseHandle for kernel objects
// or FindClose for directory searches; both treat NULL and INVALID_HANDLE_VALUE as none.
template <BOOL(WINAPI* Closer)(HANDLE)>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes the handle held (reporting whether that worked) and takes `handle`.
  bool Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    const bool closed = !valid() || Closer(handle_) != 0;
    handle_ = handle;
    return closed;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

using ScopedHandle = OwnedHandle<&::CloseHandle>;
using ScopedFindHandle = OwnedHandle<&::FindClose>;

// A name or text of ours (UTF-8) for a wide call, and what a wide call gave back as
// ours; names the system gives come back to it unchanged (see utf16.h).
inline std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}
inline std::string Utf8(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// True when `path` names an existing directory. Opening or starting one fails with
// codes that differ between systems (Wine says "invalid handle"); DOS says 5 for both.
inline bool IsDirectory(std::string_view path) {
  const DWORD attr = GetFileAttributesW(Wide(path).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True when standard output is a handle the process can write to: a handle closed
// behind the process's back has no file type.
inline bool StandardOutputIsOpen() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(out) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// The text of a wide call in the manner of GetCurrentDirectoryW, as ours (UTF-8):
// `call(buffer, size)` gives the length written, or the size it needs when the buffer
// is too small, or 0 on a failure (then `fallback`).
template <typename Call>
std::string TextOfCall(Call call, std::string fallback) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return fallback;
    if (n < buffer.size()) return Utf8(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

}  // namespace platform::win32
