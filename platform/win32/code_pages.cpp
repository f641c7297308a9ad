// Windows code pages through MultiByteToWideChar and WideCharToMultiByte, strictly:
// no byte sequence a code page does not define is read, no look-alike (best fit) and
// no default character is written. UTF-8 goes through our own conversion (utf16.h),
// the same on every platform.
#include "platform/code_pages.h"

#include <climits>

#include "platform/utf16.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

// The code pages whose conversions refuse every flag (the Win32 documentation's list).
bool TakesNoFlags(unsigned code_page) {
  switch (code_page) {
    case 42: case 50220: case 50221: case 50222: case 50225: case 50227: case 50229: case 65000:
      return true;
    default:
      return code_page >= 57002 && code_page <= 57011;
  }
}

}  // namespace

unsigned ScriptCodePage() {
  // Without a console (output to a pipe or file, no console at all) cmd.exe reads a
  // batch file in the OEM code page.
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetOEMCP();
}

unsigned AnsiCodePage() { return GetACP(); }

std::optional<std::u16string> DecodeCodePage(unsigned code_page, std::string_view bytes) {
  if (code_page == kUtf8CodePage) return StrictUtf16FromUtf8(bytes);
  if (code_page == 0 || bytes.size() > INT_MAX || !IsValidCodePage(code_page)) return std::nullopt;
  if (bytes.empty()) return std::u16string();
  const DWORD flags = TakesNoFlags(code_page) ? 0 : MB_ERR_INVALID_CHARS;
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  if (MultiByteToWideChar(code_page, flags, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), length) !=
      length)
    return std::nullopt;
  return text;
}

std::optional<std::string> EncodeCodePage(unsigned code_page, std::u16string_view text) {
  if (code_page == kUtf8CodePage) {
    std::string bytes = Utf8FromUtf16(text);
    if (!StrictUtf16FromUtf8(bytes)) return std::nullopt;  // a surrogate alone has no UTF-8 form
    return bytes;
  }
  if (code_page == 0 || text.size() > INT_MAX || !IsValidCodePage(code_page)) return std::nullopt;
  if (text.empty()) return std::string();
  const DWORD flags = TakesNoFlags(code_page) ? 0 : WC_NO_BEST_FIT_CHARS;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  BOOL used_default = FALSE;
  BOOL* used = code_page == 65000 ? nullptr : &used_default;  // UTF-7 takes no such pointer
  const int length = WideCharToMultiByte(code_page, flags, wide, size, nullptr, 0, nullptr, used);
  if (length <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(code_page, flags, wide, size, bytes.data(), length, nullptr, used) != length ||
      used_default)
    return std::nullopt;
  return bytes;
}

std::u16string ComposedForm(std::u16string_view text) {
  if (text.empty() || text.size() > INT_MAX / 4) return std::u16string(text);
  const auto* source = reinterpret_cast<const wchar_t*>(text.data());
  const int size = static_cast<int>(text.size());
  // The first answer is an estimate; a buffer too small says so and the call is made
  // again with more room.
  int room = NormalizeString(NormalizationC, source, size, nullptr, 0);
  for (int attempt = 0; room > 0 && attempt < 4; ++attempt) {
    std::u16string composed(static_cast<std::size_t>(room), u'\0');
    const int length = NormalizeString(NormalizationC, source, size, reinterpret_cast<wchar_t*>(composed.data()), room);
    if (length > 0) {
      composed.resize(static_cast<std::size_t>(length));
      return composed;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    room = -length > room ? -length : room * 2;
  }
  return std::u16string(text);
}

std::optional<std::u16string> ShortPathName(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  const std::wstring long_path(path.begin(), path.end());
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = GetShortPathNameW(long_path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return std::u16string(buffer.begin(), buffer.begin() + length);
    buffer.resize(length);
  }
  return std::nullopt;
}

std::string_view NameTextOf255() { return "\xC3\xBF"; }

}  // namespace platform
