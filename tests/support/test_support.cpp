// The helpers of test_support.h that read the same on every platform (std::filesystem
// and binary streams); the backends make directories and run programs.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_support.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace testing_support {

// The error_code overload reports a failed removal in ec instead of throwing, which a destructor
// must not do. The failure is ignored and what could not be removed stays.
ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(PathOf(path_), ec);
}

// The old directory is saved before the change. If the change throws, the destructor does not run,
// and none is needed. The current directory belongs to the whole process, so nested objects must
// end in reverse order.
ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) : saved_(NameOf(std::filesystem::current_path())) {
  std::filesystem::current_path(PathOf(dir));
}
ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  std::filesystem::current_path(PathOf(saved_), ec);
}

namespace {

#ifdef _WIN32
using platform::win32::Utf8;
using platform::win32::Wide;
#endif

// nullopt means not set, which differs from set but empty. The value is copied because a later
// change of the environment may invalidate the pointer.
std::optional<std::string> EnvValue(const std::string& name) {
#ifdef _WIN32
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8(value);
#else
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
#endif
}

void PutEnv(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // The Windows runtime removes a variable that is given an empty value, so nullopt and "" have
  // the same effect here.
  _wputenv_s(Wide(name).c_str(), value ? Wide(*value).c_str() : L"");
#else
  if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
#endif
}

}  // namespace

// EnvValue reads name_, as name has been moved from by then; this needs name_ to be declared
// before saved_ in the class.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(EnvValue(name_)) {
  PutEnv(name_, value);
}

// A variable that was not set before is removed again, not left empty.
ScopedEnv::~ScopedEnv() { PutEnv(name_, saved_); }

std::filesystem::path PathOf(const std::string& name) {
#ifdef _WIN32
  // wchar_t has 16 bits on Windows, so the UTF-16 units are copied one for one below.
  const std::optional<std::u16string> wide = platform::StrictUtf16FromUtf8(name);
  if (!wide) throw std::invalid_argument("a name that is not UTF-8, which no Windows name is");
  return std::wstring(wide->begin(), wide->end());
#else
  return name;
#endif
}

std::string NameOf(const std::filesystem::path& path) {
#ifdef _WIN32
  // The generic form has forward slashes, so names compare alike on every platform.
  return Utf8(path.generic_wstring());
#else
  return path.generic_string();
#endif
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(PathOf(path), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed and makes the write do nothing, so this one check
  // covers both.
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Gives exactly length bytes: lines of 100, then one shorter line ending in LF alone. For 250 that
// is two full lines, then 49 g and the LF; for 0 it is empty.
std::string PaddingLines(std::size_t length) {
  std::string pad;
  while (pad.size() + 100 <= length) pad += std::string(98, 'f') + "\r\n";
  if (pad.size() < length) pad += std::string(length - pad.size() - 1, 'g') + "\n";
  return pad;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream f(PathOf(path), std::ios::binary);
  // nullopt is for a file that cannot be opened; an empty file gives an empty string.
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void MakeDir(const std::string& path) { std::filesystem::create_directories(PathOf(path)); }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(dir))) {
    std::string name = NameOf(entry.path().filename());
    if (entry.is_directory()) name += "/";
    names.push_back(name);
  }
  // Directory iteration has no set order. The slash takes part in the sort, so "a.txt" comes
  // before "a/".
  std::sort(names.begin(), names.end());
  return names;
}

void Populate(const std::string& dir, const Files& files) {
  for (const auto& [name, content] : files) {
    const std::filesystem::path path = PathOf(dir) / PathOf(name);
    // A trailing slash makes an entry a directory, and its content is ignored. Parents are made
    // for files, so the entries may come in any order.
    if (!name.empty() && name.back() == '/') {
      std::filesystem::create_directories(path);
    } else {
      std::filesystem::create_directories(path.parent_path());
      WriteFile(NameOf(path), content);
    }
  }
}

Files Snapshot(const std::string& dir) {
  Files files;
  const std::filesystem::path top = PathOf(dir);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    const std::string name = NameOf(std::filesystem::relative(entry.path(), top));
    // The iterator does not descend into linked directories, so a link is recorded under its plain
    // name like a file. Real directories get the key form Populate takes.
    if (entry.is_directory() && !entry.is_symlink()) {
      files[name + "/"] = "";
    } else {
      files[name] = ReadFile(NameOf(entry.path())).value_or("<unreadable>");
    }
  }
  return files;
}

// "a\r\n\r\nb" gives "a", "" and "b". A final CR LF adds no empty line, and a lone LF stays inside
// its line.
std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    lines.emplace_back(text.substr(start, end - start));
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool MatchesShape(std::string_view text, std::string_view shape) {
  constexpr std::string_view kHex4 = "{hex4}", kDigits = "{digits}", kAny = "{any}";
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  while (!shape.empty()) {
    if (shape.starts_with(kAny)) {
      shape.remove_prefix(kAny.size());
      // Tries the shortest skip first, from nothing up to the whole rest of the text.
      for (std::size_t skip = 0; skip <= text.size(); ++skip)
        if (MatchesShape(text.substr(skip), shape)) return true;
      return false;
    }
    if (shape.starts_with(kDigits)) {
      shape.remove_prefix(kDigits.size());
      std::size_t run = 0;
      while (run < text.size() && is_digit(text[run])) ++run;
      // Takes the longest run of digits, then gives them back one by one down to a single digit.
      // "{digits}5" on "125" fails with three digits taken and matches with two.
      for (; run > 0; --run)
        if (MatchesShape(text.substr(run), shape)) return true;
      return false;
    }
    if (shape.starts_with(kHex4)) {
      shape.remove_prefix(kHex4.size());
      // Exactly four digits, with A to F in capitals only.
      if (text.size() < 4) return false;
      for (std::size_t i = 0; i < 4; ++i)
        if (!is_digit(text[i]) && (text[i] < 'A' || text[i] > 'F')) return false;
      text.remove_prefix(4);
      continue;
    }
    if (text.empty() || text.front() != shape.front()) return false;
    text.remove_prefix(1);
    shape.remove_prefix(1);
  }
  return text.empty();
}

std::vector<std::string> ByteInEveryPlace(char byte) {
  std::vector<std::string> texts;
  // Puts the byte at offsets 1 to 34, once with text after it and once as the last byte.
  for (std::size_t at = 1; at <= 34; ++at) {
    texts.push_back(std::string(at, 'a') + byte + "Bc");
    texts.push_back(std::string(at, 'a') + byte);
  }
  // Each lead is the start of an unfinished UTF-8 sequence. In the second text the filler shrinks
  // as the lead grows, so the byte is always at offset 15.
  for (const std::string lead : {"\xC3", "\xE2\x82", "\xF0\x9F\x8E", "\xE0", "\xED", "\xEF", "\xF4"}) {
    texts.push_back("x" + lead + byte + "y");
    texts.push_back(std::string(15 - lead.size(), 'x') + lead + byte + std::string(20, 'y'));
  }
  return texts;
}

bool UnderCi() {
  const char* ci = std::getenv("SONVIA_CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

std::optional<std::string> DefaultInterpreter() {
#ifdef _WIN32
  return EnvValue("COMSPEC");
#else
  // On POSIX the interpreter is the project's own program, and nullopt tells the caller that it is
  // not there.
  const std::string path = BuildProgram("sonvia-cmd");
  if (!std::filesystem::exists(path)) return std::nullopt;
  return path;
#endif
}

}  // namespace testing_support
