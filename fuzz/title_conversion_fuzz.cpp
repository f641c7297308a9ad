// Title conversion against a plain reference: every pair of neighbouring lines of the
// input (an entry line and the path line after it, as the scan reads them) is
// converted under every combination of the options, by tool::JoinedNewName and
// tool::DecideRename and by the reference below, and the two must agree byte for byte,
// the reason an entry gets no command included. Then the input's entries, taken in
// order as one run, must be refused exactly where the path names a file an earlier
// command of the run creates. The reference is written from the rules as they read,
// one step after another, with no shared code: its own UTF-8 test, its own drop set,
// folders made absolute as texts, a set of names in place of hashes, no fast paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tool/batch_text.h"
#include "tool/convert.h"

namespace {

using fuzz_support::CharacterAt;
using fuzz_support::DoublePercents;
using fuzz_support::Printable;

// --- The reference -------------------------------------------------------------------

constexpr std::size_t kMax = 255;

// The text cut to 255 bytes, a UTF-8 character that the cut would split dropped whole.
std::string Cut(std::string_view text) {
  if (text.size() <= kMax) return std::string(text);
  std::size_t i = 0;
  while (i < kMax) {
    const std::size_t n = CharacterAt(text, i);
    if (n == 0) {
      ++i;
    } else if (i + n <= kMax) {
      i += n;
    } else {
      break;
    }
  }
  return std::string(text.substr(0, i));
}

bool Dropped(unsigned char c) {
  return c <= 31 || c == '"' || c == '\'' || c == '*' || c == ',' || c == '/' || c == '?' || c == '\\' || c == 160;
}

// The character pass: & and / become _, with underscores a blank too, then the bytes
// of the drop set go; bytes of well-formed UTF-8 characters are kept as they are.
std::string Pass(std::string_view text, bool underscores) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = CharacterAt(text, i)) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c == '&' || c == '/') c = '_';
    if (underscores && c == ' ') c = '_';
    if (!Dropped(c)) out += static_cast<char>(c);
  }
  return out;
}

// The last four characters, or five where the fifth from the end is a "." and the last
// four hold none.
std::string Extension(std::string_view path) {
  if (path.size() >= 5 && path[path.size() - 5] == '.' && path.substr(path.size() - 4).find('.') == std::string_view::npos)
    return std::string(path.substr(path.size() - 5));
  return std::string(path.size() < 4 ? path : path.substr(path.size() - 4));
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string out;
  for (const char c : text) out += Lower(c);
  return out;
}

bool EndsWithInAnyCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && Lowered(text.substr(text.size() - end.size())) == Lowered(end);
}

std::string ReferenceJoined(std::string_view entry, std::string_view path, const tool::ConvertOptions& o) {
  const std::string line = Cut(entry);
  const std::size_t comma = line.find(',');
  std::string title = comma == std::string::npos ? line : line.substr(comma + 1);
  while (!title.empty() && (title[0] == ' ' || title[0] == '-' || static_cast<unsigned char>(title[0]) == 160))
    title.erase(0, 1);
  if (o.swap_artist_title) {
    const std::size_t at = title.find(" - ");
    if (at != std::string::npos && at > 0) title = title.substr(at + 3) + " - " + title.substr(0, at);
  }
  // A title that ends with the extension does not get it again.
  const std::string extension = Extension(path);
  return Pass(Cut(EndsWithInAnyCase(title, extension) ? title : title + extension), o.use_underscores);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool HoldsMusicMark(std::string_view path) {
  for (std::size_t i = 0; i + 2 < path.size(); ++i)
    if (path[i] == '.' && (path[i + 1] == 'm' || path[i + 1] == 'M') && (path[i + 2] == 'p' || path[i + 2] == 'P'))
      return true;
  return false;
}

// The last part of the path, after its last separator, without the trailing blanks
// and dots Windows drops.
std::string_view LastPartOf(std::string_view path) {
  const std::size_t sep = path.find_last_of("/\\:");
  std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '.')) last.remove_suffix(1);
  return last;
}

// Whether `name` may match `pattern`: * and < any run, ? and > one character or none,
// others in any letter case. Tried position by position, with what was tried kept.
bool MayMatch(std::string_view pattern, std::string_view name, std::set<std::pair<std::size_t, std::size_t>>& tried,
              std::size_t p = 0, std::size_t n = 0) {
  if (!tried.insert({p, n}).second) return false;
  if (p == pattern.size()) return n == name.size();
  const char c = pattern[p];
  if (c == '*' || c == '<') return MayMatch(pattern, name, tried, p + 1, n) || (n < name.size() && MayMatch(pattern, name, tried, p, n + 1));
  if (c == '?' || c == '>')
    return MayMatch(pattern, name, tried, p + 1, n) || (n < name.size() && MayMatch(pattern, name, tried, p + 1, n + 1));
  return n < name.size() && Lower(c) == Lower(name[n]) && MayMatch(pattern, name, tried, p + 1, n + 1);
}

// The last part is the script's name in any letter case, or where the interpreter
// expands wildcards, a pattern that matches it.
bool NamesScript(std::string_view path, bool patterns) {
  const std::string_view last = LastPartOf(path);
  if (Lowered(last) == "kalvo.bat") return true;
  std::set<std::pair<std::size_t, std::size_t>> tried;
  return patterns && path.find_first_of("*?<>") != std::string_view::npos && MayMatch(last, "kalvo.bat", tried);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// scheme://..., a scheme being a letter and one or more letters, digits, + - or .
bool IsUrl(std::string_view path) {
  const std::size_t colon = path.find("://");
  if (colon == std::string_view::npos || colon < 2 || !IsLetter(path[0])) return false;
  for (std::size_t i = 1; i < colon; ++i)
    if (!IsLetter(path[i]) && !(path[i] >= '0' && path[i] <= '9') && path[i] != '+' && path[i] != '-' && path[i] != '.')
      return false;
  return true;
}

// Nothing is left of the last part ("x.mp3/..", "x.mp3/"): the path names a folder.
bool NamesFolder(std::string_view path) { return LastPartOf(path).empty(); }

// What the reference decides for one entry: a line, or a reason, or neither.
struct Decision {
  std::optional<std::string> line;
  tool::LeftOut reason = tool::LeftOut::kNone;
  std::string name;  // the new name, when a line or a reason
};

Decision ReferenceDecision(std::string_view entry, std::string_view path, const tool::ConvertOptions& o) {
  if (!HoldsMusicMark(path)) return {};
  std::string name = ReferenceJoined(entry, path, o);
  bool selected = name.size() > path.size() || o.force_rename;
  if (o.strip_various) {
    if (StartsWith(name, "Various Artists - ")) {
      name.erase(0, 18);
      selected = true;
    }
    if (StartsWith(name, "Various - ")) {
      name.erase(0, 10);
      selected = true;
    }
  }
  if (!selected) return {};
  using tool::LeftOut;
  const auto left_out = [&](LeftOut reason) { return Decision{std::nullopt, reason, name}; };
  if (IsUrl(path)) return left_out(LeftOut::kUrl);
  if (path.size() > kMax) return left_out(LeftOut::kPathTooLong);
  // Nothing left of the title: a hidden file or no name at all.
  if (name.empty() || name == Pass(Extension(path), o.use_underscores)) return left_out(LeftOut::kEmptyName);
  if (path.find('"') != std::string_view::npos) return left_out(LeftOut::kHoldsQuote);
  if (path.find('\0') != std::string_view::npos) return left_out(LeftOut::kHoldsNul);
  if (NamesFolder(path)) return left_out(LeftOut::kNamesAFolder);
  if (NamesScript(path, o.refuse_wildcards) || Lowered(name) == "kalvo.bat") return left_out(LeftOut::kNamesTheScript);
  if (o.refuse_wildcards && path.find_first_of("*?<>") != std::string_view::npos) return left_out(LeftOut::kHoldsWildcard);
  if (o.refuse_trailing_blank_or_dot && (path.back() == ' ' || path.back() == '.'))
    return left_out(LeftOut::kEndsInBlankOrDot);
  if (o.refuse_hidden_names && name[0] == '.') return left_out(LeftOut::kHidesTheFile);
  return {"ren \"" + DoublePercents(path) + "\" \"" + DoublePercents(name) + "\"", LeftOut::kNone, name};
}

// --- The names a run creates, as texts --------------------------------------------------

constexpr std::string_view kCurrentDirectory = "/fuzz/cwd";

// A folder as one text: made absolute against the current directory, "." and ".."
// folded, parts split at "/" (and "\" unless `slash_only`), all in lower case.
std::string FolderText(std::string_view folder, bool slash_only) {
  const auto separator = [slash_only](char c) { return c == '/' || (!slash_only && c == '\\'); };
  const auto split = [&](std::string_view text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
      if (!separator(c)) {
        part += Lower(c);
      } else if (!part.empty()) {
        parts.push_back(part);
        part.clear();
      }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
  };
  std::vector<std::string> parts;
  std::size_t floor = 0;
  if (!folder.empty() && separator(folder[0])) {
    // From the root.
  } else if (folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' && separator(folder[2])) {
    floor = 1;  // a drive's root: its first part stays
  } else {
    parts = split(kCurrentDirectory);
  }
  for (const std::string& part : split(folder)) {
    if (part == "..") {
      if (parts.size() > floor) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
  }
  std::string text;
  for (const std::string& part : parts) text += part + "/";
  return text;
}

std::string FileKey(const std::string& folder_text, std::string_view name) { return folder_text + "|" + Lowered(name); }

// The keys a path line names a file by: the folder up to its last "/" or "\", and
// where names may hold "\", up to its last "/" as well.
std::vector<std::pair<std::string, std::string>> Readings(std::string_view path, bool backslash_in_names) {
  std::vector<std::pair<std::string, std::string>> readings;
  const std::size_t all = path.find_last_of("/\\") + 1;  // 0 for none
  readings.emplace_back(path.substr(0, all), path.substr(all));
  if (backslash_in_names && path.find('\\') != std::string_view::npos) {
    const std::size_t slash = path.find_last_of('/') + 1;
    readings.emplace_back(path.substr(0, slash), path.substr(slash));
  }
  return readings;
}

// --- The comparison ------------------------------------------------------------------

[[noreturn]] void Mismatch(const char* what, std::string_view entry, std::string_view path,
                           const tool::ConvertOptions& o, std::string_view got, std::string_view want) {
  std::fprintf(stderr,
               "%s differs\n  entry: \"%s\"\n  path:  \"%s\"\n  options: force=%d underscores=%d swap=%d "
               "strip_various=%d refuse_wildcards=%d refuse_trailing=%d refuse_hidden=%d\n  got:  \"%s\"\n"
               "  want: \"%s\"\n",
               what, Printable(entry).c_str(), Printable(path).c_str(), o.force_rename, o.use_underscores,
               o.swap_artist_title, o.strip_various, o.refuse_wildcards, o.refuse_trailing_blank_or_dot,
               o.refuse_hidden_names, Printable(got).c_str(), Printable(want).c_str());
  std::abort();
}

std::string Shown(const std::optional<std::string>& line) { return line ? *line : "(no command)"; }

std::string Shown(tool::LeftOut reason) {
  const std::string_view text = tool::LeftOutText(reason);
  return text.empty() ? "(no reason)" : std::string(text);
}

// The options of `bits`: the four of the command line, and the platforms' refusals
// (cmd.exe's wildcards and Windows' trailing blanks and dots; POSIX's hidden names).
tool::ConvertOptions OptionsOf(unsigned bits) {
  tool::ConvertOptions o;
  o.force_rename = bits & 1;
  o.use_underscores = bits & 2;
  o.swap_artist_title = bits & 4;
  o.strip_various = bits & 8;
  o.refuse_wildcards = o.refuse_trailing_blank_or_dot = bits & 16;
  o.refuse_hidden_names = bits & 32;
  return o;
}

// As the scan reads them: at most this much of each line.
std::string_view AsEntryLine(std::string_view line) { return line.substr(0, std::min(line.size(), tool::kEntryLineLimit)); }
std::string_view AsPathLine(std::string_view line) { return line.substr(0, std::min(line.size(), tool::kPathLineLimit)); }

void Check(std::string_view entry_line, std::string_view path_line) {
  const std::string_view entry = AsEntryLine(entry_line), path = AsPathLine(path_line);
  for (unsigned bits = 0; bits < 64; ++bits) {
    const tool::ConvertOptions o = OptionsOf(bits);
    const std::string joined(tool::JoinedNewName(entry, path, o).view());
    // JoinedNewName takes the first 255 characters of the path line, as the rules read.
    const std::string want_joined = ReferenceJoined(entry, path.substr(0, std::min(path.size(), kMax)), o);
    if (joined != want_joined) Mismatch("JoinedNewName", entry, path, o, joined, want_joined);
    const tool::RenameDecision decision = tool::DecideRename(entry, path, o);
    const std::optional<std::string>& line = decision.line;
    const Decision want = ReferenceDecision(entry, path, o);
    if (line != want.line) Mismatch("RenameLine", entry, path, o, Shown(line), Shown(want.line));
    if (decision.left_out != want.reason)
      Mismatch("the reason", entry, path, o, Shown(decision.left_out), Shown(want.reason));
    if (want.reason != tool::LeftOut::kNone && decision.new_name != want.name)
      Mismatch("the name left out", entry, path, o, decision.new_name, want.name);
    if (line && !tool::IsRenameLine(*line)) Mismatch("IsRenameLine of the line", entry, path, o, *line, "true");
    if (line) {
      // The read-back after the run takes the line apart as it was put together.
      std::string read_path;
      tool::NameOfBatchText(tool::SplitRenameLine(*line)->path, read_path);
      if (read_path != path) Mismatch("the path read back from the line", entry, path, o, read_path, path);
    }
    if (line && line->size() > tool::kMaxRenameLine) Mismatch("line length", entry, path, o, *line, "shorter");
    // Whatever lies past what the scan reads changes nothing.
    const bool cut = entry.size() < entry_line.size() || path.size() < path_line.size();
    if (cut && tool::RenameLine(entry_line, path_line, o) != line)
      Mismatch("RenameLine of the whole lines", entry_line, path_line, o, Shown(line), "the same");
  }
}

// The lines as the entries of one run, each line an entry line and the next its path
// line: an entry gets no command exactly when its path names, in one of its readings, a
// file an earlier command created: a name kept in the folder of the earlier path's
// first reading, found there or in any such folder that a folder of the earlier
// paths' second reading stood for.
void CheckRun(const std::vector<std::string_view>& lines) {
  for (const unsigned bits : {0u, 1u, 7u, 17u, 33u}) {
    for (const bool backslash_in_names : {false, true}) {
      const tool::ConvertOptions o = OptionsOf(bits);
      tool::CreatedNames created(kCurrentDirectory, backslash_in_names);
      std::set<std::string> made;
      std::map<std::string, std::set<std::string>> stood_for;  // second reading's folder -> first's
      for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string_view entry = AsEntryLine(lines[i]), path = AsPathLine(lines[i + 1]);
        const tool::RenameDecision decision = tool::DecideRename(entry, path, o, &created);
        Decision want = ReferenceDecision(entry, path, o);
        const auto readings = Readings(path, backslash_in_names);
        std::vector<std::string> folders;
        for (std::size_t k = 0; k < readings.size(); ++k) folders.push_back(FolderText(readings[k].first, k > 0));
        if (want.line) {
          bool chain = false;
          for (std::size_t k = 0; k < readings.size(); ++k) {
            chain = chain || made.count(FileKey(folders[k], readings[k].second)) != 0;
            for (const std::string& first : stood_for[folders[k]])
              chain = chain || made.count(FileKey(first, readings[k].second)) != 0;
          }
          if (chain) {
            want = {std::nullopt, tool::LeftOut::kNamesACreatedFile, want.name};
          } else {
            made.insert(FileKey(folders[0], want.name));
            if (folders.size() > 1 && folders[1] != folders[0]) stood_for[folders[1]].insert(folders[0]);
          }
        }
        if (decision.line != want.line || decision.left_out != want.reason)
          Mismatch(backslash_in_names ? "the run's decision (\\ in names)" : "the run's decision", entry, path, o,
                   Shown(decision.line) + " / " + Shown(decision.left_out), Shown(want.line) + " / " + Shown(want.reason));
      }
    }
  }
}

}  // namespace

// The input as a playlist: lines end at CR, LF or CR LF; each line is taken as an entry
// line with the next one as its path line (the last with an empty one).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  for (std::size_t i = 0; i < lines.size(); ++i) Check(lines[i], i + 1 < lines.size() ? lines[i + 1] : "");
  CheckRun(lines);
  return 0;
}
