// Helpers shared by every test program: a scratch directory that cleans up after
// itself, whole-file reads and writes, directory listings and running a program of
// the build with captured output, the way a user would run it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Where a table row's case holds: everywhere, or on one platform only (the other
// platform has a row of its own where it does something else).
enum class Only { kEverywhere, kPosix, kWindows };

constexpr bool HoldsHere(Only only) {
#ifdef _WIN32
  return only != Only::kPosix;
#else
  return only != Only::kWindows;
#endif
}

// A fresh directory of our own (mkdtemp), removed with everything in it when the
// object goes, also when an assertion failed.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() joined with `name` by the platform's separator.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// Makes the current directory `dir` for the object's life.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir);
  ~ScopedCurrentDir();

 private:
  std::string saved_;
};

// Makes the file `path` the process's standard input for the object's life.
class ScopedStandardInput {
 public:
  explicit ScopedStandardInput(const std::string& path);
  ~ScopedStandardInput();
  ScopedStandardInput(const ScopedStandardInput&) = delete;
  ScopedStandardInput& operator=(const ScopedStandardInput&) = delete;

 private:
  std::intptr_t saved_, file_;
};

// Sets (or, with nullopt, removes) an environment variable of this process for the
// object's life, then puts back what was there. On Windows an empty value removes it.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// A name's bytes as the programs see them, and the path they name: on Windows UTF-8,
// as the programs carry every name inside (PathOf throws std::invalid_argument for
// bytes that are not UTF-8, which no Windows name is), elsewhere the bytes themselves.
// Every helper here that takes or gives a name takes or gives it so.
std::filesystem::path PathOf(const std::string& name);
std::string NameOf(const std::filesystem::path& path);

// A line of text the programs hand their console (UTF-8 inside), as it reaches their
// standard output when that is redirected: on POSIX the bytes as written; on Windows
// as the Win32 console writes a redirected line (see test_support_win32.cpp).
std::string ConsoleText(std::string_view text);

void WriteFile(const std::string& path, std::string_view bytes);
// Plain lines of text, ending in CR LF or LF, `length` bytes in all: padding that puts
// what follows at an offset of choice, such as where a file's read buffer ends.
std::string PaddingLines(std::size_t length);
std::optional<std::string> ReadFile(const std::string& path);
void MakeDir(const std::string& path);
// The names in `dir` (without "." and ".."), sorted bytewise; a "/" is appended to
// directory names.
std::vector<std::string> ListDir(const std::string& dir);

// A folder's contents: relative path -> bytes; a path ending in "/" is a directory.
// Names are bytes as the programs see them (PathOf).
using Files = std::map<std::string, std::string>;
// Makes every entry of `files` under `dir`, the folders on the way included.
void Populate(const std::string& dir, const Files& files);
// Every entry under `dir`, at every depth, in the form Populate takes; a symbolic link
// counts as a file with the contents it leads to ("<unreadable>" when it leads nowhere).
Files Snapshot(const std::string& dir);

// The lines of `text` that end in CR LF, and what follows the last one as a line of
// its own when it is not empty.
std::vector<std::string> SplitCrLf(std::string_view text);

// True when `text` has the shape `shape`: its bytes as written, but for the placeholders
// {hex4} (four digits 0-9 or A-F), {digits} (one or more digits 0-9) and {any} (any run
// of bytes, the empty one too). For lines whose figures vary from run to run; the tests
// use it in place of <regex>, whose inlined code GCC 12 warns about under the sanitizers.
bool MatchesShape(std::string_view text, std::string_view shape);

// Texts that hold `byte` in every place a byte scan treats apart: at each offset from 1
// to 34 (within and across sixteen-byte steps), followed by more or at the very end,
// and after each kind of UTF-8 lead byte, near the start and at the end of a step. They
// begin with "a" or "x", never with `byte`.
std::vector<std::string> ByteInEveryPlace(char byte);

// True when the tests run under CI, which has every tool and right a test needs, so a
// case that cannot run there fails instead of skipping. scripts/test.sh decides it once
// from CI and hands it down as SONVIA_CI: true is on, anything else off.
bool UnderCi();

// What this program was started with, as the program-start tests compare it: the
// argument vector on POSIX, the command line as one item on Windows.
std::vector<std::string> StartArguments(int argc, char** argv);

// The directory the running test program lies in: every program of the build is there.
std::string BinDir();
// BinDir() joined with `name`, plus ".exe" on Windows.
std::string BuildProgram(std::string_view name);

#ifndef _WIN32
// The first file called `name` that may be run in a directory of PATH (an empty entry
// is the current directory), as a shell finds it; "" when there is none. The one PATH
// look-up of the tests (tmux, Wine).
std::string ProgramOnPath(const std::string& name);
#endif

// The interpreter the build's programs use when COMSPEC is left alone: the build's
// sonvia-cmd on POSIX (nothing when it was not built), Wine's or Windows' COMSPEC.
std::optional<std::string> DefaultInterpreter();

struct RunOptions {
  std::string cwd;                                  // empty: the current directory
  std::map<std::string, std::optional<std::string>> env;  // set (value) or unset (nullopt)
  std::string stdin_text;                           // fed to standard input, then closed
  bool errors_to_out = false;                       // standard error into `out` too, in order
};

struct RunResult {
  int exit_code = -1;   // -1 when it could not start or died of a signal
  std::string out, err;
};

// Runs `program` with `args` (an argument vector on POSIX; on Windows joined into a
// command line, each argument quoted when it holds a blank) and waits.
RunResult Run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options = {});
// The same under a name that GoogleTest fixtures (which have a Run of their own) can call.
inline RunResult RunCaptured(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options = {}) {
  return Run(program, args, options);
}

}  // namespace testing_support
