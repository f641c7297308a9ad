// A command interpreter for the playlist tests, named by COMSPEC and started by sonvia
// as "- /c NAME" or "- /c del NAME > nul". What it does is set by the environment:
//   SONVIA_FAKE_FIRST   a program to run before a batch (in the same folder), with
//                       SONVIA_FAKE_FIRST_ARG as its one argument: another run beside
//                       the one that started this; "first run ended with N" is written
//                       after it. It does not see SONVIA_FAKE_FIRST itself.
//   SONVIA_FAKE_THEN    the interpreter that then carries out the command; its exit
//                       status is this program's.
// Without SONVIA_FAKE_THEN it carries out the command itself: at most
// SONVIA_FAKE_RENAMES (default: all) of the batch's ren lines, each a no-replace
// rename in the source's folder (on Windows its names read in the console's code page,
// as cmd.exe reads them), or the del; then it ends as SONVIA_FAKE_END says:
// "kill" by SIGKILL (on Windows, terminated with status 9), "exit:N" with N, else 0.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

#ifdef _WIN32
std::string Quoted(const std::string& arg) { return arg.find(' ') == std::string::npos ? arg : "\"" + arg + "\""; }

int Start(const std::string& program, const std::string& command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = command_line;
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(status);
}

// Text of `code_page` for the wide calls, as cmd.exe takes it.
std::wstring Wide(const std::string& text, UINT code_page) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<std::size_t>(MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), size)));
  return wide;
}
// cmd.exe reads a batch file in the console's code page (the OEM one without a console).
UINT ScriptCodePage() { return GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP(); }

bool RenameNoReplace(const std::string& from, const std::string& to) {
  return MoveFileW(Wide(from, ScriptCodePage()).c_str(), Wide(to, ScriptCodePage()).c_str());
}
void Remove(const std::string& name) { DeleteFileW(Wide(name, CP_ACP).c_str()); }  // from the command line
[[noreturn]] void Kill() {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), 9);
  std::abort();
}
#else
int Start(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}
void Remove(const std::string& name) { unlink(name.c_str()); }
[[noreturn]] void Kill() {
  std::fflush(nullptr);
  raise(SIGKILL);
  std::abort();
}
#endif

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// The ren lines of the batch, as (source, new name in its folder).
std::vector<std::pair<std::string, std::string>> Renames(const std::string& batch) {
  std::ifstream in(batch, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::string, std::string>> renames;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("ren \"", 0) != 0) continue;
    const std::size_t middle = line.find("\" \"", 5);
    if (middle == std::string::npos || line.back() != '"') continue;
    const std::string source = Unescaped(line.substr(5, middle - 5));
    const std::string name = Unescaped(line.substr(middle + 3, line.size() - middle - 4));
    const std::size_t separator = source.find_last_of("/\\");
    renames.emplace_back(source, (separator == std::string::npos ? "" : source.substr(0, separator + 1)) + name);
  }
  return renames;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return 2;

  // "/c NAME", or "/c del NAME > nul" (one argument on POSIX, several on Windows).
  std::string command;
  for (std::size_t i = 1; i < args.size(); ++i) command += (i > 1 ? " " : "") + args[i];
  const bool del = command.rfind("del ", 0) == 0;

  const std::string first = Env("SONVIA_FAKE_FIRST");
  if (!first.empty() && !del) {
#ifdef _WIN32
    SetEnvironmentVariableA("SONVIA_FAKE_FIRST", nullptr);
    const int status = Start(first, Quoted(first) + " " + Quoted(Env("SONVIA_FAKE_FIRST_ARG")));
#else
    unsetenv("SONVIA_FAKE_FIRST");
    const int status = Start({first, Env("SONVIA_FAKE_FIRST_ARG")});
#endif
    std::printf("first run ended with %d\n", status);
    std::fflush(stdout);
  }

  const std::string then = Env("SONVIA_FAKE_THEN");
  if (!then.empty()) {
#ifdef _WIN32
    std::string command_line = "-";
    for (const std::string& a : args) command_line += " " + a;
    return Start(then, command_line);
#else
    std::vector<std::string> handed{then};
    handed.insert(handed.end(), args.begin(), args.end());
    return Start(handed);
#endif
  }

  if (del) {
    Remove(command.substr(4, command.find(' ', 4) - 4));
    return 0;
  }
  const std::string limit = Env("SONVIA_FAKE_RENAMES");
  std::size_t left = limit.empty() ? static_cast<std::size_t>(-1) : std::strtoul(limit.c_str(), nullptr, 10);
  for (const auto& [from, to] : Renames(command)) {
    if (left == 0) break;
    --left;
    RenameNoReplace(from, to);
  }
  const std::string end = Env("SONVIA_FAKE_END");
  if (end == "kill") Kill();
  if (end.rfind("exit:", 0) == 0) return std::atoi(end.c_str() + 5);
  return 0;
}
