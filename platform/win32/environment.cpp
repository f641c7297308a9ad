// Win32 environment, the program's own path and the system version.
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> LookupEnv(std::string_view name) {
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return std::nullopt;
  std::optional<std::string> exact, caseless;
  for (const char* entry = block; *entry != '\0' && !exact; entry += std::char_traits<char>::length(entry) + 1) {
    const std::string_view var = entry;
    // The search starts after the first byte: "=C:=C:\dir" entries keep the current
    // directory of each drive and have names that begin with "=".
    const std::size_t eq = var.find('=', 1);
    if (eq == std::string_view::npos) continue;
    const std::string_view key = var.substr(0, eq);
    if (key == name) exact = std::string(var.substr(eq + 1));
    else if (!caseless && EqualsIgnoringAsciiCase(key, name)) caseless = std::string(var.substr(eq + 1));
  }
  FreeEnvironmentStringsA(block);
  return exact ? exact : caseless;
}

std::string GetEnv(std::string_view name) { return LookupEnv(name).value_or(std::string()); }

std::string ProgramFilePath() {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);  // the name was cut: try again with more room
  }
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
