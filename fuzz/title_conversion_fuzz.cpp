// Title conversion against a plain reference: every pair of neighbouring lines of the
// input (an entry line and the path line after it, as the scan reads them) is
// converted under every combination of the options, by tool::JoinedNewName and
// tool::RenameLine and by the reference below, and the two must agree byte for byte.
// The reference is written from the rules as they read, one step after another, with
// no shared code: its own UTF-8 test, its own drop set, no fast paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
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

std::string Extension(std::string_view path) { return std::string(path.size() < 4 ? path : path.substr(path.size() - 4)); }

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
  return Pass(Cut(title + Extension(path.substr(0, std::min(path.size(), kMax)))), o.use_underscores);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool HoldsMusicMark(std::string_view path) {
  for (std::size_t i = 0; i + 2 < path.size(); ++i)
    if (path[i] == '.' && (path[i + 1] == 'm' || path[i + 1] == 'M') && (path[i + 2] == 'p' || path[i + 2] == 'P'))
      return true;
  return false;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The last part of the path, after its last separator, without the trailing blanks
// and dots Windows drops.
std::string_view LastPartOf(std::string_view path) {
  const std::size_t sep = path.find_last_of("/\\:");
  std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '.')) last.remove_suffix(1);
  return last;
}

// The last part is the script's name in any letter case.
bool NamesScript(std::string_view path) {
  const std::string_view last = LastPartOf(path);
  const std::string_view script = "kalvo.bat";
  if (last.size() != script.size()) return false;
  for (std::size_t i = 0; i < last.size(); ++i)
    if (Lower(last[i]) != script[i]) return false;
  return true;
}

// Nothing is left of the last part ("x.mp3/..", "x.mp3/"): the path names a folder.
bool NamesFolder(std::string_view path) { return LastPartOf(path).empty(); }

std::optional<std::string> ReferenceLine(std::string_view entry, std::string_view path, const tool::ConvertOptions& o) {
  if (path.size() > kMax || !HoldsMusicMark(path)) return std::nullopt;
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
  if (!selected) return std::nullopt;
  // Nothing left of the title: a hidden file or no name at all.
  if (name.empty() || name == Pass(Extension(path), o.use_underscores)) return std::nullopt;
  if (path.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos) return std::nullopt;
  if (o.refuse_wildcards && path.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  if (NamesScript(path) || NamesFolder(path)) return std::nullopt;
  return "ren \"" + DoublePercents(path) + "\" \"" + DoublePercents(name) + "\"";
}

// --- The comparison ------------------------------------------------------------------

[[noreturn]] void Mismatch(const char* what, std::string_view entry, std::string_view path,
                           const tool::ConvertOptions& o, std::string_view got, std::string_view want) {
  std::fprintf(stderr,
               "%s differs\n  entry: \"%s\"\n  path:  \"%s\"\n  options: force=%d underscores=%d swap=%d "
               "strip_various=%d refuse_wildcards=%d\n  got:  \"%s\"\n  want: \"%s\"\n",
               what, Printable(entry).c_str(), Printable(path).c_str(), o.force_rename, o.use_underscores,
               o.swap_artist_title, o.strip_various, o.refuse_wildcards, Printable(got).c_str(), Printable(want).c_str());
  std::abort();
}

std::string Shown(const std::optional<std::string>& line) { return line ? *line : "(no command)"; }

void Check(std::string_view entry_line, std::string_view path_line) {
  // As the scan reads them: at most this much of each line.
  const std::string_view entry = entry_line.substr(0, std::min(entry_line.size(), tool::kEntryLineLimit));
  const std::string_view path = path_line.substr(0, std::min(path_line.size(), tool::kPathLineLimit));
  for (unsigned bits = 0; bits < 32; ++bits) {
    tool::ConvertOptions o;
    o.force_rename = bits & 1;
    o.use_underscores = bits & 2;
    o.swap_artist_title = bits & 4;
    o.strip_various = bits & 8;
    o.refuse_wildcards = bits & 16;
    const std::string joined(tool::JoinedNewName(entry, path, o).view());
    const std::string want_joined = ReferenceJoined(entry, path, o);
    if (joined != want_joined) Mismatch("JoinedNewName", entry, path, o, joined, want_joined);
    const std::optional<std::string> line = tool::RenameLine(entry, path, o);
    const std::optional<std::string> want_line = ReferenceLine(entry, path, o);
    if (line != want_line) Mismatch("RenameLine", entry, path, o, Shown(line), Shown(want_line));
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
  return 0;
}
