// The Win32 side of the test helpers: scratch directories under the user's temporary
// folder, and programs run through CreateProcessW with their three standard handles on
// pipes that threads drain, so a chatty child never blocks. Names, arguments and the
// environment are UTF-8 here, as in the programs, and go to the wide calls.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <thread>

#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace testing_support {
namespace {

using platform::win32::ScopedHandle;
using platform::win32::Utf8;
using platform::win32::Wide;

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
// way, without regard to case), as a sorted block for CreateProcessW.
std::wstring EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& overrides) {
  std::vector<std::wstring> vars;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1) {
      const std::wstring var = e;
      const std::string name = Utf8(var.substr(0, var.find(L'=', 1)));
      const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                        [&](const auto& o) { return SameNameIgnoringCase(o.first, name); });
      if (!replaced) vars.push_back(var);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : overrides)
    if (value) vars.push_back(Wide(name + "=" + *value));
  std::sort(vars.begin(), vars.end(), [](const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(a.c_str(), b.c_str()) < 0;
  });
  std::wstring block;
  for (const std::wstring& var : vars) block += var + L'\0';
  return block + L'\0';
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = Utf8(std::wstring_view(base, n)) + "sonvia-test-" +
                                  std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount64() % 100000) + "-" + std::to_string(counter++);
    // CreateDirectoryW fails on a name that exists, so the directory is ours alone.
    if (CreateDirectoryW(Wide(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary directory");
}

std::string ScopedTempDir::operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

std::vector<std::string> StartArguments(int, char**) { return {Utf8(GetCommandLineW())}; }

// The Win32 console writes a redirected line that is UTF-8 as a whole in the
// interpreter's code page, with "?" for what that code page lacks (so it matches
// cmd.exe's messages in the same stream); the expectations follow it here.
std::string ConsoleText(std::string_view text) {
  const std::optional<std::u16string> wide = platform::StrictUtf16FromUtf8(text);
  if (!wide) return std::string(text);
  const UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  const auto* units = reinterpret_cast<const wchar_t*>(wide->data());
  const int size = static_cast<int>(wide->size());
  const int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units, size, nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units, size, bytes.data(), length, "?", nullptr);
  return bytes;
}

ScopedStandardInput::ScopedStandardInput(const std::string& path)
    : saved_(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE))), file_(0) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
  if (n == 0 || n >= MAX_PATH * 4) return ".";
  const std::string self = Utf8(std::wstring_view(buf, n));
  return self.substr(0, self.find_last_of("\\/"));
}

std::string BuildProgram(std::string_view name) { return BinDir() + "\\" + std::string(name) + ".exe"; }

RunResult Run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  std::string command_text = Quote(program);
  for (const std::string& arg : args) command_text += " " + Quote(arg);
  std::wstring command_line = Wide(command_text);
  std::wstring environment = EnvironmentBlock(options.env);

  ScopedHandle in_read, in_write, out_read, out_write, err_read, err_write;
  MakePipe(in_read, in_write, true);
  MakePipe(out_read, out_write, false);
  MakePipe(err_read, err_write, false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = options.errors_to_out ? out_write.get() : err_write.get();
  PROCESS_INFORMATION process{};
  RunResult result;
  const std::wstring cwd = Wide(options.cwd);
  const BOOL started = CreateProcessW(Wide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                      options.cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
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
