// POSIX environment, the program's own path and arguments, and the kernel version.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/environment.h"
#include "platform/files.h"

// Answers questions about the running process from environ, /proc and uname, keeping no state, so
// each call reads afresh. GetEnv rests on LookupEnv and turns an unset variable into an empty
// string. LookupEnv in turn needs ProgramFilePath when COMSPEC is unset, to name the interpreter
// beside the executable.
extern char** environ;

namespace platform {
std::optional<std::string> LookupEnv(std::string_view name) {
  std::optional<std::string> caseless;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view var = *entry;
    const std::size_t eq = var.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = var.substr(0, eq);
    // An exact match ends the scan at once, even after a caseless one; otherwise the first
    // caseless match stands.
    if (key == name) return std::string(var.substr(eq + 1));
    if (!caseless && EqualsIgnoringAsciiCase(key, name)) caseless = std::string(var.substr(eq + 1));
  }
  if (!caseless && EqualsIgnoringAsciiCase(name, "COMSPEC")) {
    const std::string self = ProgramFilePath();
    // From /opt/app/sonvia this gives /opt/app/sonvia-cmd; with no slash, npos + 1 wraps to 0 and
    // the directory part is empty.
    return self.substr(0, self.rfind('/') + 1) + "sonvia-cmd";
  }
  return caseless;
}

std::string GetEnv(std::string_view name) { return LookupEnv(name).value_or(std::string()); }

std::string ProgramFilePath() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return AbsolutePath("sonvia");
    // readlink cuts a long target silently and adds no NUL, so a completely filled buffer may be
    // short and is doubled.
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> MainArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::vector<std::string> detail::SystemArguments() {
  // The kernel keeps the argument vector as it was handed over: NUL-ended strings,
  // the program's own name first.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.emplace_back(all, start, end - start);
  // An unreadable file leaves the list empty, and erasing begin() would then be undefined.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

void OsVersion(int& major, int& minor) {
  // Zeros remain where uname fails; a release of "6.8.0-generic" gives 6 and 8.
  major = minor = 0;
  utsname u{};
  if (uname(&u) == 0) std::sscanf(u.release, "%d.%d", &major, &minor);
}

}  // namespace platform
