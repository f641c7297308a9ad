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

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) : saved_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}
ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

namespace {

void PutEnv(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  PutEnv(name_, value);
}

ScopedEnv::~ScopedEnv() { PutEnv(name_, saved_); }

std::filesystem::path PathOf(const std::string& name) {
#ifdef _WIN32
  if (name.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
  return wide;
#else
  return name;
#endif
}

std::string NameOf(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring wide = path.generic_wstring();
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), name.data(), size, nullptr, nullptr);
  return name;
#else
  return path.generic_string();
#endif
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string PaddingLines(std::size_t length) {
  std::string pad;
  while (pad.size() + 100 <= length) pad += std::string(98, 'f') + "\r\n";
  if (pad.size() < length) pad += std::string(length - pad.size() - 1, 'g') + "\n";
  return pad;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_directory()) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Populate(const std::string& dir, const Files& files) {
  for (const auto& [name, content] : files) {
    const std::filesystem::path path = PathOf(dir) / PathOf(name);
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
    if (entry.is_directory() && !entry.is_symlink()) {
      files[name + "/"] = "";
    } else {
      files[name] = ReadFile(NameOf(entry.path())).value_or("<unreadable>");
    }
  }
  return files;
}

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
      for (std::size_t skip = 0; skip <= text.size(); ++skip)
        if (MatchesShape(text.substr(skip), shape)) return true;
      return false;
    }
    if (shape.starts_with(kDigits)) {
      shape.remove_prefix(kDigits.size());
      std::size_t run = 0;
      while (run < text.size() && is_digit(text[run])) ++run;
      for (; run > 0; --run)
        if (MatchesShape(text.substr(run), shape)) return true;
      return false;
    }
    if (shape.starts_with(kHex4)) {
      shape.remove_prefix(kHex4.size());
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
  for (std::size_t at = 1; at <= 34; ++at) {
    texts.push_back(std::string(at, 'a') + byte + "Bc");
    texts.push_back(std::string(at, 'a') + byte);
  }
  for (const std::string lead : {"\xC3", "\xE2\x82", "\xF0\x9F\x8E", "\xE0", "\xED", "\xEF", "\xF4"}) {
    texts.push_back("x" + lead + byte + "y");
    texts.push_back(std::string(15 - lead.size(), 'x') + lead + byte + std::string(20, 'y'));
  }
  return texts;
}

bool UnderCi() {
  const char* ci = std::getenv("CI");
  const std::string_view value = ci != nullptr ? ci : "";
  for (const std::string_view off : {"", "0", "false", "FALSE", "False", "no"})
    if (value == off) return false;
  return true;
}

std::optional<std::string> DefaultInterpreter() {
#ifdef _WIN32
  if (const char* comspec = std::getenv("COMSPEC")) return std::string(comspec);
  return std::nullopt;
#else
  const std::string path = BuildProgram("sonvia-cmd");
  if (!std::filesystem::exists(path)) return std::nullopt;
  return path;
#endif
}

}  // namespace testing_support
