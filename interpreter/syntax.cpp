#include "interpreter/syntax.h"

#include <algorithm>
#include <cstdint>

namespace sonvia_cmd {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string Refusal(char c) {
  return std::string("Not carried out: '") + c +
         "' outside double quotes is not supported (one command per line, output to nul only).\r\n";
}

bool IsSpecial(char c) { return c == '>' || c == '<' || c == '&' || c == '|' || c == '^'; }

// Walks `rest` with the quote state, takes out each "> nul" and refuses the other
// characters that would chain, pipe or redirect in cmd.exe. The text between them is
// copied in whole runs: this runs once for every line of a script.
Arguments StripRedirection(std::string_view rest, std::string& body) {
  Arguments result;
  bool quoted = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') quoted = !quoted;
    if (quoted || !IsSpecial(c)) continue;
    if (c != '>') {
      result.refusal = Refusal(c);
      return result;
    }
    std::size_t j = i + 1;
    while (j < rest.size() && IsBlank(rest[j])) ++j;
    std::size_t end = j;
    while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '"' && !IsSpecial(rest[end])) ++end;
    if (!EqualsIgnoringCase(rest.substr(j, end - j), "nul")) {
      result.refusal = Refusal(c);
      return result;
    }
    result.output_to_nul = true;
    body.append(rest.substr(copied, i - copied));
    copied = end;
    i = end - 1;
  }
  body.append(rest.substr(copied));
  return result;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

std::size_t HashIgnoringCase(std::string_view text) {
  // FNV-1a over the folded bytes.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 1099511628211ull;
  return static_cast<std::size_t>(hash);
}

std::string ExpandPercents(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
  }
  return out;
}

CommandLine SplitCommand(std::string_view line) {
  CommandLine result;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '@') break;
    result.silent = true;
    ++i;
  }
  result.text = line.substr(i);
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    result.word = line.substr(i + 1, end - i - 1);
    result.rest = line.substr(std::min(line.size(), end + 1));
    return result;
  }
  std::size_t end = i;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != '"' && (line[end] == '^' || !IsSpecial(line[end])))
    ++end;
  result.word = line.substr(i, end - i);
  result.rest = line.substr(end);
  return result;
}

Arguments ParseArguments(std::string_view rest) {
  std::string body;
  Arguments result = StripRedirection(rest, body);
  if (!result.refusal.empty()) return result;
  result.names.reserve(2);
  std::size_t i = 0;
  for (;;) {
    while (i < body.size() && IsBlank(body[i])) ++i;
    if (i >= body.size()) break;
    if (body[i] == '"') {
      const std::size_t close = body.find('"', i + 1);
      const std::size_t end = close == std::string::npos ? body.size() : close;
      result.names.emplace_back(body, i + 1, end - i - 1);
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < body.size() && !IsBlank(body[end]) && body[end] != '"') ++end;
      result.names.emplace_back(body, i, end - i);
      i = end;
    }
  }
  return result;
}

Arguments ParseEchoText(std::string_view rest) {
  std::string body;
  Arguments result = StripRedirection(rest, body);
  if (result.refusal.empty()) result.names.push_back(std::move(body));
  return result;
}

}  // namespace sonvia_cmd
