// Program start on Win32: CreateProcessW on exactly the named file, sharing the console.
// The program's path and the argument text are UTF-8, handed over as UTF-16, so the
// interpreter gets every name whole whatever the code pages.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {
int last_status = -1;
}  // namespace

uint16_t RunProgram(std::string_view program, std::string_view arguments) {
  // The child shares the console: what was written shows first, and a terminal is in
  // its normal mode for it.
  TheConsole().Release();
  std::fflush(stderr);
  last_status = -1;
  const std::string path(program);
  uint16_t code = 0;
  PROCESS_INFORMATION process{};
  if (path.empty()) {
    code = dos::kFileNotFound;
  } else {
    // The application name keeps the system from searching; the child sees "-" as its
    // own name. No handles are handed on: the child finds the console itself.
    std::wstring command_line = win32::Wide("- " + std::string(arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(win32::Wide(path).c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      code = DosCodeFromNative(static_cast<int>(GetLastError()), dos::kAccessDenied);
      if (win32::IsDirectory(path)) code = dos::kAccessDenied;
      else if (code == dos::kFileNotFound || code == dos::kPathNotFound) code = NotFoundCode(path);
    }
  }
  if (code != 0) {
    TheConsole().Reclaim();  // the console's mode is ours again, no child or not
    SetDosError(code);
    return code;
  }
  const win32::ScopedHandle child(process.hProcess);
  CloseHandle(process.hThread);
  WaitForSingleObject(child.get(), INFINITE);
  TheConsole().Reclaim();
  DWORD status = 0;
  if (GetExitCodeProcess(child.get(), &status)) last_status = static_cast<int>(status);
  SetDosError(0);
  return 0;
}

int LastExitStatus() { return last_status; }
int LastExitSignal() { return 0; }

// cmd.exe expands wildcards in a ren source and variables on its command line.
bool InterpreterExpandsWildcards() { return true; }
bool InterpreterExpandsVariables() { return true; }

// No interpreter serves on Windows: sonvia-cmd is built for POSIX only, so every
// interpreter is started once per command there.
struct ServedProgram::Impl {};
ServedProgram::ServedProgram() = default;
ServedProgram::~ServedProgram() = default;
uint16_t ServedProgram::Start(std::string_view, std::string_view) {
  SetDosError(dos::kInvalidFunction);
  return dos::kInvalidFunction;
}
bool ServedProgram::Send(std::string_view) { return false; }
std::optional<int> ServedProgram::Receive() { return std::nullopt; }
bool CanServe(std::string_view) { return false; }

}  // namespace platform
