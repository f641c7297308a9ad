// Win32 environment, the program's own path and arguments, and the system version:
// all of them from the wide calls, as UTF-8.
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/environment.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace platform {
std::optional<std::string> LookupEnv(std::string_view name) {
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> exact, caseless;
  for (const wchar_t* entry = block; *entry != L'\0' && !exact;
       entry += std::char_traits<wchar_t>::length(entry) + 1) {
    const std::string text = win32::Utf8(entry);
    const std::string_view var = text;
    // The search starts after the first byte: "=C:=C:\dir" entries keep the current
    // directory of each drive and have names that begin with "=".
    const std::size_t eq = var.find('=', 1);
    if (eq == std::string_view::npos) continue;
    const std::string_view key = var.substr(0, eq);
    if (key == name) exact = std::string(var.substr(eq + 1));
    else if (!caseless && EqualsIgnoringAsciiCase(key, name)) caseless = std::string(var.substr(eq + 1));
  }
  FreeEnvironmentStringsW(block);
  return exact ? exact : caseless;
}

std::string GetEnv(std::string_view name) { return LookupEnv(name).value_or(std::string()); }

std::string ProgramFilePath() {
  return win32::TextOfCall(
      [](wchar_t* buffer, DWORD size) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer, size);
        return n == size ? size * 2 : n;  // cut short: ask again with more room
      },
      std::string());
}

std::vector<std::string> MainArguments(int, char**) { return detail::SystemArguments(); }

std::vector<std::string> detail::SystemArguments() {
  // The wide command line, split by CommandLineToArgvW (quotes and backslashes read as
  // the C runtime reads them for main): __argv holds the arguments in the ANSI code
  // page, with "?" for every character it lacks.
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** vector = CommandLineToArgvW(GetCommandLineW(), &count);
  if (vector == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::Utf8(vector[i]));
  LocalFree(vector);
  return arguments;
}

void OsVersion(int& major, int& minor) {
  major = minor = 0;
  // RtlGetVersion tells the truth; GetVersionExA answers what the manifest allows.
  using RtlGetVersionFn = LONG(WINAPI*)(RTL_OSVERSIONINFOW*);
  if (const HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
    const auto proc = reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion"));
    if (proc != nullptr) {
      RTL_OSVERSIONINFOW info{};
      info.dwOSVersionInfoSize = sizeof info;
      if (reinterpret_cast<RtlGetVersionFn>(proc)(&info) == 0) {
        major = static_cast<int>(info.dwMajorVersion);
        minor = static_cast<int>(info.dwMinorVersion);
        return;
      }
    }
  }
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (GetVersionExA(&info)) {
    major = static_cast<int>(info.dwMajorVersion);
    minor = static_cast<int>(info.dwMinorVersion);
  }
}

}  // namespace platform
