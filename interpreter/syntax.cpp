#include "interpreter/syntax.h"

#include <algorithm>

#include "platform/byte_scan.h"

namespace sonvia_cmd {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What cmd.exe would take as chaining, piping or redirecting outside double quotes.
constexpr platform::ByteSet kSpecial{{'>', '>'}, {'<', '<'}, {'&', '&'}, {'|', '|'}, {'^', '^'}};
// Where the walk over a command's arguments must stop: a special byte or a quote.
constexpr platform::ByteSet kSpecialOrQuote = kSpecial | platform::ByteSet{{'"', '"'}};
constexpr platform::ByteSet kQuote{{'"', '"'}};
// Where a bare name ends.
constexpr platform::ByteSet kBareNameEnd{{' ', ' '}, {'\t', '\t'}, {'"', '"'}};

// The first member of kSet in text[from..], text.size() when none (also when `from`
// lies past the end, as after a quote that is never closed).
template <const platform::ByteSet& kSet>
std::size_t FindFrom(std::string_view text, std::size_t from) {
  if (from >= text.size()) return text.size();
  return from + platform::FindFirst<kSet>(text.data() + from, text.size() - from);
}

std::string Refusal(char c) {
  return std::string("Not carried out: '") + c +
         "' outside double quotes is not supported (one command per line, output to nul only).";
}

bool IsSpecial(char c) { return kSpecial.Contains(static_cast<unsigned char>(c)); }

// Walks `rest` with the quote state, takes out each "> nul" and refuses the other
// characters that would chain, pipe or redirect in cmd.exe. Gives the text to read the
// names from: `rest` itself, or `args.body` when a "> nul" was taken out.
std::string_view StripRedirection(std::string_view rest, Arguments& args) {
  args.names.clear();
  args.output_to_nul = false;
  args.refusal.clear();
  bool stripped = false;
  std::size_t copied = 0;
  for (std::size_t i = FindFrom<kSpecialOrQuote>(rest, 0); i < rest.size(); i = FindFrom<kSpecialOrQuote>(rest, i)) {
    const char c = rest[i];
    if (c == '"') {
      // Inside quotes nothing is special: on to the closing quote.
      i = FindFrom<kQuote>(rest, i + 1) + 1;
      continue;
    }
    if (c != '>') {
      args.refusal = Refusal(c);
      return {};
    }
    std::size_t j = i + 1;
    while (j < rest.size() && IsBlank(rest[j])) ++j;
    std::size_t end = j;
    while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '"' && !IsSpecial(rest[end])) ++end;
    if (!EqualsIgnoringCase(rest.substr(j, end - j), "nul")) {
      args.refusal = Refusal(c);
      return {};
    }
    args.output_to_nul = true;
    if (!stripped) args.body.clear();
    stripped = true;
    args.body.append(rest.substr(copied, i - copied));
    copied = i = end;
  }
  if (!stripped) return rest;
  args.body.append(rest.substr(std::min(copied, rest.size())));
  return args.body;
}

}  // namespace

std::string_view ExpandPercents(std::string_view line, std::string& out) {
  const std::size_t at = line.find("%%");
  if (at == std::string_view::npos) return line;
  out.assign(line.substr(0, at));
  for (std::size_t i = at; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
  }
  return out;
}

std::string ExpandPercents(std::string_view line) {
  std::string out;
  const std::string_view expanded = ExpandPercents(line, out);
  return expanded.data() == out.data() ? out : std::string(expanded);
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

void ParseArguments(std::string_view rest, Arguments& args) {
  const std::string_view body = StripRedirection(rest, args);
  if (!args.refusal.empty()) return;
  std::size_t i = 0;
  for (;;) {
    while (i < body.size() && IsBlank(body[i])) ++i;
    if (i >= body.size()) break;
    if (body[i] == '"') {
      const std::size_t end = FindFrom<kQuote>(body, i + 1);
      args.names.push_back(body.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      const std::size_t end = FindFrom<kBareNameEnd>(body, i);
      args.names.push_back(body.substr(i, end - i));
      i = end;
    }
  }
}

void ParseEchoText(std::string_view rest, Arguments& args) {
  const std::string_view body = StripRedirection(rest, args);
  if (args.refusal.empty()) args.names.push_back(body);
}

}  // namespace sonvia_cmd
