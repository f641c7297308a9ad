// The Win32 side of the test helpers: scratch directories under the user's temporary
// folder, and programs run through CreateProcessA with their three standard handles on
// pipes that threads drain, so a chatty child never blocks.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace testing_support {
namespace {

using platform::win32::ScopedHandle;

// A pipe whose `child` end is inherited and whose `parent` end is not.
void MakePipe(ScopedHandle& read_end, ScopedHandle& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) throw std::runtime_error("CreatePipe failed");
  read_end.Reset(read);
  write_end.Reset(write);
  SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

std::string Drain(HANDLE pipe) {
  std::string text;
  char buf[65536];
  DWORD got = 0;
  while (::ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  return text;
}

// One argument as the C runtime's command-line parser reads it back.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The parent's environment with the overrides applied (names compared the Windows
// way, without regard to case), as a sorted block for CreateProcessA.
std::string EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& overrides) {
  std::vector<std::string> vars;
  if (char* block = GetEnvironmentStringsA()) {
    for (const char* e = block; *e != '\0'; e += std::strlen(e) + 1) {
      const std::string var = e;
      const std::string name = var.substr(0, var.find('=', 1));
      const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                        [&](const auto& o) { return SameNameIgnoringCase(o.first, name); });
      if (!replaced) vars.push_back(var);
    }
    FreeEnvironmentStringsA(block);
  }
  for (const auto& [name, value] : overrides)
    if (value) vars.push_back(name + "=" + *value);
  std::sort(vars.begin(), vars.end(), [](const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) < 0;
  });
  std::string block;
  for (const std::string& var : vars) block += var + '\0';
  return block + '\0';
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  char base[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof base, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathA failed");
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = std::string(base) + "sonvia-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount64() % 100000) + "-" + std::to_string(counter++);
    // CreateDirectoryA fails on a name that exists, so the directory is ours alone.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary directory");
}

std::string ScopedTempDir::operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

std::vector<std::string> StartArguments(int, char**) { return {GetCommandLineA()}; }

ScopedStandardInput::ScopedStandardInput(const std::string& path)
    : saved_(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE))), file_(0) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read standard input from " + path);
  file_ = reinterpret_cast<std::intptr_t>(file);
  SetStdHandle(STD_INPUT_HANDLE, file);
}

ScopedStandardInput::~ScopedStandardInput() {
  SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(saved_));
  CloseHandle(reinterpret_cast<HANDLE>(file_));
}

std::string BinDir() {
  char buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return ".";
  const std::string self(buf, n);
  return self.substr(0, self.find_last_of("\\/"));
}

std::string BuildProgram(std::string_view name) { return BinDir() + "\\" + std::string(name) + ".exe"; }

RunResult Run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  std::string command_line = Quote(program);
  for (const std::string& arg : args) command_line += " " + Quote(arg);
  std::string environment = EnvironmentBlock(options.env);

  ScopedHandle in_read, in_write, out_read, out_write, err_read, err_write;
  MakePipe(in_read, in_write, true);
  MakePipe(out_read, out_write, false);
  MakePipe(err_read, err_write, false);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = err_write.get();
  PROCESS_INFORMATION process{};
  RunResult result;
  const BOOL started = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                      environment.data(), options.cwd.empty() ? nullptr : options.cwd.c_str(),
                                      &startup, &process);
  const DWORD start_error = GetLastError();
  // Only the child may hold its ends now, so the pipes end when it does.
  in_read.Reset();
  out_write.Reset();
  err_write.Reset();
  if (!started) {
    result.err = "cannot start: error " + std::to_string(start_error);
    return result;
  }
  const ScopedHandle child(process.hProcess), thread(process.hThread);

  std::thread feeder([&] {
    const std::string& text = options.stdin_text;
    std::size_t fed = 0;
    DWORD put = 0;
    while (fed < text.size() &&
           ::WriteFile(in_write.get(), text.data() + fed, static_cast<DWORD>(text.size() - fed), &put, nullptr))
      fed += put;
    in_write.Reset();
  });
  std::thread error_reader([&] { result.err = Drain(err_read.get()); });
  result.out = Drain(out_read.get());
  error_reader.join();
  feeder.join();
  WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(child.get(), &code)) result.exit_code = static_cast<int>(code);
  return result;
}

}  // namespace testing_support
