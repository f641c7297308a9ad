// Title-to-file-name conversion.
#include "tool/convert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/ascii.h"
#include "platform/byte_scan.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "tool/batch_text.h"
#include "tool/options.h"
#include "tool/playlist.h"
#include "tool/script_encoding.h"

namespace tool {

using platform::ByteSet;
using platform::CopyShort;
using toolbox::Str255;

namespace {

constexpr std::string_view kSeparator = " - ";
constexpr char kVariousArtists[] = "Various Artists - ";
constexpr char kVarious[] = "Various - ";

// A prefix of fixed length, compared without a library call.
template <std::size_t N>
bool StartsWith(std::string_view text, const char (&prefix)[N]) {
  return text.size() >= N - 1 && std::memcmp(text.data(), prefix, N - 1) == 0;
}

// Room the character pass may read and write past the end of a name, so that it can
// take a name's last bytes sixteen at a time as well.
constexpr std::size_t kPassSlack = platform::kScanSlack;

// The character pass, byte by byte outside UTF-8 characters: the byte written in place
// of `c` (replacing comes first, so a slash ends as an underscore and is never dropped),
// and whether one is written at all.
constexpr uint8_t PassReplacement(uint8_t c, bool use_underscores) {
  return c == '&' || c == '/' || (use_underscores && c == ' ') ? '_' : c;
}
constexpr bool PassKeeps(uint8_t c, bool use_underscores) {
  return !NameDropSet.Contains(PassReplacement(c, use_underscores));
}

struct PassTable {
  std::array<char, 256> byte{};
  std::array<uint8_t, 256> kept{};
};

constexpr PassTable MakePassTable(bool use_underscores) {
  PassTable table;
  for (unsigned b = 0; b < 256; ++b) {
    table.byte[b] = static_cast<char>(PassReplacement(static_cast<uint8_t>(b), use_underscores));
    table.kept[b] = PassKeeps(static_cast<uint8_t>(b), use_underscores) ? 1 : 0;
  }
  return table;
}

constexpr PassTable kPassPlain = MakePassTable(false);
constexpr PassTable kPassUnderscores = MakePassTable(true);

// The bytes the pass must stop at, derived from the rules above: those it replaces or
// drops, the lead bytes of UTF-8 characters (kept whole), and '%', so that the caller
// learns the name holds one. Runs of all other bytes are copied as they are.
constexpr ByteSet PassStops(bool use_underscores) {
  return ByteSet::Where([use_underscores](uint8_t c) {
    return PassReplacement(c, use_underscores) != c || !PassKeeps(c, use_underscores) || c >= 0xC2 || c == '%';
  });
}

constexpr ByteSet kPassStopsPlain = PassStops(false);
constexpr ByteSet kPassStopsUnderscores = PassStops(true);

// The character pass from `in` to `out`; gives the length and sets `percent` when a
// '%' is written. `in` must be readable, and `out` writable, for kPassSlack bytes past
// in.size(); `out` never runs ahead of `in`. Forced inline, as is PutBatchText: a call
// per name for each costs the playlist bench a few per cent.
template <bool kUnderscores>
inline __attribute__((always_inline)) std::size_t CharacterPassWith(std::string_view in, char* out, bool& percent) {
  const PassTable& table = kUnderscores ? kPassUnderscores : kPassPlain;
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t run = platform::CopyUntil<kUnderscores ? kPassStopsUnderscores : kPassStopsPlain>(
        out + n, in.data() + i, in.size() - i);
    i += run;
    n += run;
    if (i == in.size()) break;
    const auto c = static_cast<uint8_t>(in[i]);
    // A whole UTF-8 character is kept as it is: removing one of its bytes (160 is a
    // common continuation byte) would corrupt the name.
    if (c >= 0xC2) {
      if (const std::size_t len = platform::Utf8SequenceAt(in, i)) {
        std::memcpy(out + n, in.data() + i, len);
        n += len;
        i += len;
        continue;
      }
    }
    percent |= c == '%';
    out[n] = table.byte[c];
    n += table.kept[c];
    ++i;
  }
  return n;
}

std::size_t CharacterPass(std::string_view in, bool use_underscores, char* out, bool& percent) {
  return use_underscores ? CharacterPassWith<true>(in, out, percent) : CharacterPassWith<false>(in, out, percent);
}

// The last four characters of a path line.
constexpr std::size_t kExtensionLength = 4;

// Room for a title and its extension, joined before the cut at 255, as the character
// pass reads them.
using JoinBuffer = std::array<char, Str255::kMaxLength + kExtensionLength + kPassSlack>;

// `line` cut to 255 bytes, where the cut would split a well-formed UTF-8 character
// before that character.
std::string_view CutAt255(std::string_view line) {
  return line.substr(0, platform::Utf8CutPoint(line, Str255::kMaxLength));
}

constexpr ByteSet kComma{{',', ','}};

// The title of an entry line, after its first comma and without leading blanks,
// dashes and bytes 160, put at the start of `joined`; gives its length. `entry` is
// the line as read, of up to kEntryLineLimit bytes, and is cut to 255 here.
std::size_t PutTitle(std::string_view entry, JoinBuffer& joined) {
  entry = CutAt255(entry);
  const std::size_t comma = platform::FindFirst<kComma>(entry.data(), entry.size());
  std::string_view title = comma == entry.size() ? entry : entry.substr(comma + 1);
  std::size_t lead = 0;
  while (lead < title.size() && (title[lead] == ' ' || title[lead] == '-' || static_cast<uint8_t>(title[lead]) == 160))
    ++lead;
  title.remove_prefix(lead);
  CopyShort(joined.data(), title.data(), title.size());
  return title.size();
}

std::string_view ExtensionOf(std::string_view path) {
  return path.substr(path.size() < kExtensionLength ? 0 : path.size() - kExtensionLength);
}

// The new name of at most 255 bytes from the title PutTitle put in `joined` and the
// path line, written to `out`; gives its length and tells whether it holds a '%'.
std::size_t BuildNewName(JoinBuffer& joined, std::size_t title_length, std::string_view path,
                         const ConvertOptions& options, char* out, bool& percent) {
  std::size_t n = title_length;
  // The joined parts fit the buffer whole; the cut at 255 follows.
  const auto put = [&](std::string_view part) {
    CopyShort(joined.data() + n, part.data(), part.size());
    n += part.size();
  };
  if (options.swap_artist_title) {
    std::array<char, Str255::kMaxLength> copy;
    CopyShort(copy.data(), joined.data(), title_length);
    const std::string_view title(copy.data(), title_length);
    const std::size_t at = title.find(kSeparator);
    if (at != std::string_view::npos && at > 0) {
      n = 0;
      put(title.substr(at + kSeparator.size()));
      put(kSeparator);
      put(title.substr(0, at));
    }
  }
  put(ExtensionOf(path));
  n = platform::Utf8CutPoint(std::string_view(joined.data(), n), Str255::kMaxLength);
  std::memset(joined.data() + n, 0, kPassSlack);
  return CharacterPass(std::string_view(joined.data(), n), options.use_underscores, out, percent);
}

// What the conversion needs to know of a path line, found in one pass.
struct PathFacts {
  bool music = false;     // the upper-cased path holds ".MP"
  bool quote = false;
  bool nul = false;
  bool percent = false;
  bool wildcard = false;
};

// The bytes of a path line that tell something, and what.
enum class PathMark { kNone, kDot, kQuote, kNul, kPercent, kWildcard };

constexpr PathMark PathMarkOf(uint8_t c) {
  switch (c) {
    case '.': return PathMark::kDot;
    case '"': return PathMark::kQuote;
    case '\0': return PathMark::kNul;
    case '%': return PathMark::kPercent;
    case '*':
    case '?': return PathMark::kWildcard;
    default: return PathMark::kNone;
  }
}

constexpr ByteSet kPathMarks = ByteSet::Where([](uint8_t c) { return PathMarkOf(c) != PathMark::kNone; });

PathFacts ExaminePath(std::string_view path) {
  PathFacts facts;
  const std::size_t n = path.size();
  platform::ForEachMember<kPathMarks>(path.data(), n, [&](std::size_t i) {
    switch (PathMarkOf(static_cast<uint8_t>(path[i]))) {
      case PathMark::kDot:
        // Only 'm' and 'p' upper-case to 'M' and 'P', so no upper-cased copy is needed.
        if (i + 2 < n && (path[i + 1] | 0x20) == 'm' && (path[i + 2] | 0x20) == 'p') facts.music = true;
        break;
      case PathMark::kQuote: facts.quote = true; break;
      case PathMark::kNul: facts.nul = true; break;
      case PathMark::kPercent: facts.percent = true; break;
      case PathMark::kWildcard: facts.wildcard = true; break;
      case PathMark::kNone: break;
    }
  });
  return facts;
}

// Writes a name as it must stand inside a batch line, every % doubled so that no
// interpreter expands a variable out of a file name; gives the end of what it wrote.
inline __attribute__((always_inline)) char* PutBatchText(char* out, std::string_view name, bool has_percent) {
  if (!has_percent) {
    CopyShort(out, name.data(), name.size());
    return out + name.size();
  }
  return DoublePercents(name, out);
}

char* PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The last part of `path`, after its last "/", "\" or ":", without the trailing
// blanks and dots Windows drops.
std::string_view LastPart(std::string_view path) {
  while (!path.empty() && (path.back() == ' ' || path.back() == '.')) path.remove_suffix(1);
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Whether the last part of `path` names the script in any letter case: a ren of it
// would rename the running script, and the del after it would then find the user's
// file of that name. An empty last part ("x.mp3\..", "x.mp3/") names a folder, never
// a file: its ren would rename the folder. Neither gets a command.
LeftOut NamesNoFileToRename(std::string_view path) {
  const std::string_view last = LastPart(path);
  if (last.empty()) return LeftOut::kNamesAFolder;
  if (platform::EqualsIgnoringAsciiCase(last, kScriptName)) return LeftOut::kNamesTheScript;
  return LeftOut::kNone;
}

// True when `name` is the extension of `path` as the pass leaves it. Out of line:
// names this short are rare, and the pass stays inlined where it runs for every entry.
__attribute__((noinline)) bool IsPassedExtension(std::string_view name, std::string_view path, bool use_underscores) {
  const std::string_view extension = ExtensionOf(path);
  std::array<char, kExtensionLength + kPassSlack> in{}, out;
  std::memcpy(in.data(), extension.data(), extension.size());
  bool percent = false;
  return name == std::string_view(out.data(), CharacterPass(std::string_view(in.data(), extension.size()),
                                                            use_underscores, out.data(), percent));
}

// True when a new name is empty or nothing but the extension as the pass leaves it:
// such a name hides the file (".mp3") or names none. A Various prefix can take part of
// the extension with it and so leave nothing even where the extension is not empty.
bool IsBareName(std::string_view name, std::string_view path, bool use_underscores) {
  return name.empty() || (name.size() <= kExtensionLength && IsPassedExtension(name, path, use_underscores));
}

// Room for a new name as the pass leaves it.
using NameBuffer = std::array<char, Str255::kMaxLength + kPassSlack>;

// What PutRenameLine decided: the length of the ren line it wrote (0 for none), for
// an entry left out the reason, and the new name (a view of the caller's buffer).
struct PutOutcome {
  std::size_t length = 0;
  LeftOut left_out = LeftOut::kNone;
  std::string_view name;
};

// The conversion on views: writes the ren line to `out` (room for kMaxRenameLine)
// and builds the new name in `buffer`.
// The title is the one PutTitle put in `joined`; `path` is the line as read, of up to
// kPathLineLimit bytes.
PutOutcome PutRenameLine(char* out, NameBuffer& buffer, JoinBuffer& joined, std::size_t title_length,
                         std::string_view path, const ConvertOptions& options) {
  const PathFacts facts = ExaminePath(path);
  if (!facts.music) return {};
  bool name_percent = false;
  std::string_view name(buffer.data(), BuildNewName(joined, title_length, path, options, buffer.data(), name_percent));
  bool selected = name.size() > path.size() || options.force_rename;
  if (options.strip_various) {
    if (StartsWith(name, kVariousArtists)) {
      name.remove_prefix(sizeof kVariousArtists - 1);
      selected = true;
    }
    if (StartsWith(name, kVarious)) {
      name.remove_prefix(sizeof kVarious - 1);
      selected = true;
    }
  }
  if (!selected) return {};
  const auto left_out = [&](LeftOut reason) { return PutOutcome{0, reason, name}; };
  // Cut, the path would name another file, or none.
  if (path.size() > Str255::kMaxLength) return left_out(LeftOut::kPathTooLong);
  if (IsBareName(name, path, options.use_underscores)) return left_out(LeftOut::kEmptyName);
  // A double quote would end the quoted name early and let the rest of the line be
  // read as commands; such a path cannot be written. Nor can a NUL, which no file name
  // holds: Wine's cmd.exe never gets past such a line, and the script never ends.
  if (facts.quote) return left_out(LeftOut::kHoldsQuote);
  if (facts.nul) return left_out(LeftOut::kHoldsNul);
  if (options.refuse_wildcards && facts.wildcard) return left_out(LeftOut::kHoldsWildcard);
  if (const LeftOut reason = NamesNoFileToRename(path); reason != LeftOut::kNone) return left_out(reason);
  char* end = PutText(out, kRenameHead);
  end = PutBatchText(end, path, facts.percent);
  end = PutText(end, kRenameMiddle);
  end = PutBatchText(end, name, name_percent);
  end = PutText(end, kRenameTail);
  return {static_cast<std::size_t>(end - out), LeftOut::kNone, name};
}

}  // namespace

bool IsEntryLine(std::string_view line) { return StartsWith(line, "#EXTINF:"); }

bool IsRenameLine(std::string_view line) { return SplitRenameLine(line).has_value(); }

ConvertOptions CurrentConvertOptions() {
  ConvertOptions options;
  options.force_rename = ForceRename;
  options.use_underscores = UseUnderscores;
  options.swap_artist_title = SwapArtistTitle;
  options.strip_various = StripVarious;
  options.refuse_wildcards = platform::InterpreterExpandsWildcards();
  return options;
}

Str255 JoinedNewName(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options) {
  JoinBuffer joined;
  const std::size_t title_length = PutTitle(entry_line, joined);
  std::array<char, Str255::kMaxLength + kPassSlack> buffer;
  bool percent = false;
  const std::size_t length =
      BuildNewName(joined, title_length, path_line.substr(0, Str255::kMaxLength), options, buffer.data(), percent);
  return Str255(std::string_view(buffer.data(), length));
}

std::string_view LeftOutText(LeftOut reason) {
  switch (reason) {
    case LeftOut::kNone: return {};
    case LeftOut::kPathTooLong: return "path longer than 255 characters";
    case LeftOut::kEmptyName: return "empty name";
    case LeftOut::kHoldsQuote: return "holds a double quote";
    case LeftOut::kHoldsNul: return "holds a NUL";
    case LeftOut::kHoldsWildcard: return "holds a wildcard";
    case LeftOut::kNamesTheScript: return "names the script";
    case LeftOut::kNamesAFolder: return "names a folder";
  }
  return {};
}

std::string NotRenamedLine(std::string_view reason, std::string_view path, std::string_view new_name) {
  std::string line = "Not renamed (";
  line.append(reason).append("): \"").append(path).append("\" -> \"").append(new_name).append("\"");
  return line;
}

RenameDecision DecideRename(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options) {
  JoinBuffer joined;
  const std::size_t title_length = PutTitle(entry_line, joined);
  std::array<char, kMaxRenameLine> line;
  NameBuffer name;
  const PutOutcome put = PutRenameLine(line.data(), name, joined, title_length, path_line, options);
  RenameDecision decision;
  if (put.length != 0) decision.line.emplace(line.data(), put.length);
  decision.left_out = put.left_out;
  decision.new_name = put.name;
  return decision;
}

std::optional<std::string> RenameLine(std::string_view entry_line, std::string_view path_line,
                                      const ConvertOptions& options) {
  return DecideRename(entry_line, path_line, options).line;
}

ScanFault ConvertEntry(std::string_view entry_line, platform::TextFile& playlist, platform::TextFile& script) {
  // The entry line may be a view of the playlist's buffer, which reading the path line
  // can refill: all it gives, the title, is kept first.
  JoinBuffer joined;
  const std::size_t title_length = PutTitle(entry_line, joined);
  const std::string_view path_line = playlist.ReadLineView(kPathLineLimit);
  if (platform::IoErrorPending()) return ScanFault::kPlaylistRead;
  // The ren line is built straight into the script's buffer.
  char* line = script.PrepareLine(kMaxRenameLine);
  NameBuffer name;
  const PutOutcome put = PutRenameLine(line, name, joined, title_length, path_line, CurrentConvertOptions());
  const ScriptEncoding* encoding = ActiveScriptEncoding();
  const auto not_renamed = [&](std::string_view reason) {
    platform::TheConsole().WriteLine(
        NotRenamedLine(reason, TextInside(encoding, path_line), TextInside(encoding, put.name)));
    return ScanFault::kNone;
  };
  if (put.left_out != LeftOut::kNone) return not_renamed(LeftOutText(put.left_out));
  if (put.length == 0) return ScanFault::kNone;
  std::size_t length = put.length;
  // Where the interpreter reads a code page of its own (cmd.exe), the line is written
  // in it, or not at all.
  if (encoding != nullptr) {
    const ScriptLine converted = encoding->Convert(std::string_view(line, length));
    if (!converted.reason.empty()) return not_renamed(converted.reason);
    length = converted.line.copy(line, converted.line.size());
  }
  script.CommitLine(length);
  if (platform::IoErrorPending()) return ScanFault::kScriptWrite;
  ++RenameCount;
  return ScanFault::kNone;
}

}  // namespace tool
