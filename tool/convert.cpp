// Title-to-file-name conversion.
#include "tool/convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/byte_scan.h"
#include "platform/code_pages.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/path_rules.h"
#include "platform/process.h"
#include "platform/utf16.h"
#include "platform/utf8.h"
#include "tool/batch_text.h"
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
    return PassReplacement(c, use_underscores) != c || !PassKeeps(c, use_underscores) ||
           platform::kUtf8LeadBytes.Contains(c) || c == '%';
  });
}

// What the copy of runs stops at: the stops and every byte beyond ASCII. Those mostly
// begin a UTF-8 character, which stops it anyway, and the pass takes a byte it did
// not need to stop at as it is; with them, the controls and they are one signed
// compare, and the vector test has two runs fewer.
constexpr ByteSet kPassStopsPlain = PassStops(false) | platform::kBeyondAscii;
constexpr ByteSet kPassStopsUnderscores = PassStops(true) | platform::kBeyondAscii;

static_assert(platform::kNibblesPay<kPassStopsPlain> && platform::kNibblesPay<kPassStopsUnderscores>);

// The character pass from `in` to `out`; gives the length and sets `percent` when a
// '%' is written. `in` must be readable, and `out` writable, for kPassSlack bytes past
// in.size(); `out` never runs ahead of `in`. Forced inline, as is PutBatchText: a call
// per name for each shows in bench/playlist_bench.sh (README, Performance). With
// kByNibbles the stops are found by the nibble form (platform::NibbleFormRuns).
template <bool kUnderscores, bool kByNibbles>
inline __attribute__((always_inline)) std::size_t CharacterPassWith(std::string_view in, char* out, bool& percent) {
  const PassTable& table = kUnderscores ? kPassUnderscores : kPassPlain;
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t run = platform::CopyUntil<kUnderscores ? kPassStopsUnderscores : kPassStopsPlain, kByNibbles>(
        out + n, in.data() + i, in.size() - i);
    i += run;
    n += run;
    if (i == in.size()) break;
    const auto c = static_cast<uint8_t>(in[i]);
    // A whole UTF-8 character is kept as it is: removing one of its bytes (160 is a
    // common continuation byte) would corrupt the name.
    if (platform::kUtf8LeadBytes.Contains(c)) {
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

// The pass in the form asked for, and in the form the processor runs best: the stops
// are sets of eight runs, which the nibble form tests in about a third of the time.
template <bool kByNibbles>
std::size_t CharacterPassBy(std::string_view in, bool use_underscores, char* out, bool& percent) {
  return use_underscores ? CharacterPassWith<true, kByNibbles>(in, out, percent)
                         : CharacterPassWith<false, kByNibbles>(in, out, percent);
}

std::size_t CharacterPass(std::string_view in, bool use_underscores, char* out, bool& percent) {
  return platform::NibbleFormRuns() ? CharacterPassBy<true>(in, use_underscores, out, percent)
                                    : CharacterPassBy<false>(in, use_underscores, out, percent);
}

// The last four characters of a path line, or five for a "." and four after it.
constexpr std::size_t kExtensionLength = 4;
constexpr std::size_t kMaxExtensionLength = kExtensionLength + 1;

// Room for a title and its extension, joined before the cut at 255, as the character
// pass reads them.
using JoinBuffer = std::array<char, Str255::kMaxLength + kMaxExtensionLength + kPassSlack>;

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

// ExtensionOf, inline where every entry needs it.
inline std::string_view Extension(std::string_view path) {
  const std::size_t n = path.size();
  if (n < kExtensionLength) return path;
  const char* last = path.data() + n - kExtensionLength;
  if (n > kExtensionLength && last[-1] == '.' && last[0] != '.' && last[1] != '.' && last[2] != '.' && last[3] != '.')
    return {last - 1, kMaxExtensionLength};
  return {last, kExtensionLength};
}

// Forced inline, as the other steps of every entry below are: a call for each showed
// in the scan's instructions (README, Performance).
inline __attribute__((always_inline)) bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0, at = text.size() - end.size(); i < end.size(); ++i)
    if (platform::AsciiLowerCase(text[at + i]) != platform::AsciiLowerCase(end[i])) return false;
  return true;
}

// The new name of at most 255 bytes from the title PutTitle put in `joined` and the
// path line, written to `out`; gives its length and tells whether it holds a '%'.
// Forced inline into PutRenameLineBy.
template <bool kByNibbles>
inline __attribute__((always_inline)) std::size_t BuildNewNameBy(JoinBuffer& joined, std::size_t title_length,
                                                                 std::string_view path, const ConvertOptions& options,
                                                                 char* out, bool& percent) {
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
  // Players write the file name as the title of a file without tags: its extension is
  // not added a second time.
  const std::string_view extension = Extension(path);
  if (!EndsWithIgnoringAsciiCase(std::string_view(joined.data(), n), extension)) put(extension);
  n = platform::Utf8CutPoint(std::string_view(joined.data(), n), Str255::kMaxLength);
  std::memset(joined.data() + n, 0, kPassSlack);
  return CharacterPassBy<kByNibbles>(std::string_view(joined.data(), n), options.use_underscores, out, percent);
}

std::size_t BuildNewName(JoinBuffer& joined, std::size_t title_length, std::string_view path,
                         const ConvertOptions& options, char* out, bool& percent) {
  return platform::NibbleFormRuns() ? BuildNewNameBy<true>(joined, title_length, path, options, out, percent)
                                    : BuildNewNameBy<false>(joined, title_length, path, options, out, percent);
}

// What the conversion needs to know of a path line, found in one pass.
struct PathFacts {
  bool music = false;     // the upper-cased path holds ".MP"
  bool quote = false;
  bool nul = false;
  bool percent = false;
  bool wildcard = false;  // * ? < >
  std::size_t last_separator = std::string_view::npos;         // of kPathSeparators
  std::size_t last_folder_separator = std::string_view::npos;  // of kFolderSeparators
  std::size_t last_slash = std::string_view::npos;
  bool backslash = false;
  std::size_t first_colon = std::string_view::npos;
};

// cmd.exe's wildcards: * and < stand for any run of characters, ? and > for one.
constexpr ByteSet kRunWildcards{{'*', '*'}, {'<', '<'}};
constexpr ByteSet kOneWildcards{{'?', '?'}, {'>', '>'}};
constexpr ByteSet kWildcards = kRunWildcards | kOneWildcards;

// The bytes of a path line that tell something, and what.
enum class PathMark : uint8_t { kNone, kDot, kQuote, kNul, kPercent, kWildcard, kFolderSeparator, kOtherSeparator };

constexpr PathMark PathMarkOf(uint8_t c) {
  if (kFolderSeparators.Contains(c)) return PathMark::kFolderSeparator;
  if (kPathSeparators.Contains(c)) return PathMark::kOtherSeparator;
  if (kWildcards.Contains(c)) return PathMark::kWildcard;
  switch (c) {
    case '.': return PathMark::kDot;
    case '"': return PathMark::kQuote;
    case '\0': return PathMark::kNul;
    case '%': return PathMark::kPercent;
    default: return PathMark::kNone;
  }
}

constexpr ByteSet kPathMarks = ByteSet::Where([](uint8_t c) { return PathMarkOf(c) != PathMark::kNone; });

// PathMarkOf as a table, for the one pass: one load a mark instead of a test of each
// set in turn; a byte (256 of them fill four cache lines).
constexpr std::array<PathMark, 256> kPathMarkTable = [] {
  std::array<PathMark, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = PathMarkOf(static_cast<uint8_t>(c));
  return table;
}();

// What the one pass looks for: the marks, and the few bytes between marks that make
// runs of them ("#$", ";="), so that the vector test has fewer runs to take; the visit
// passes over those, which paths seldom hold.
constexpr ByteSet kPathScan = kPathMarks | ByteSet{{'"', '%'}, {':', '?'}};
static_assert(platform::kNibblesPay<kPathScan>);

// ExaminePath, the marks found by the nibble form with kByNibbles.
template <bool kByNibbles>
inline __attribute__((always_inline)) PathFacts ExaminePathWith(std::string_view path) {
  PathFacts facts;
  const std::size_t n = path.size();
  platform::ForEachMember<kPathScan, kByNibbles>(path.data(), n, [&](std::size_t i) {
    const PathMark mark = kPathMarkTable[static_cast<uint8_t>(path[i])];
    // The marks every path has are tested first: the switch's jump table cost a load
    // and an indirect jump for each.
    if (mark == PathMark::kDot) {
      // Only 'm' and 'p' upper-case to 'M' and 'P', so no upper-cased copy is needed.
      if (i + 2 < n && (path[i + 1] | 0x20) == 'm' && (path[i + 2] | 0x20) == 'p') facts.music = true;
      return;
    }
    if (mark == PathMark::kFolderSeparator) {
      facts.last_separator = facts.last_folder_separator = i;
      if (path[i] == '/') {
        facts.last_slash = i;
      } else {
        facts.backslash = true;
      }
      return;
    }
    switch (mark) {
      case PathMark::kQuote: facts.quote = true; break;
      case PathMark::kNul: facts.nul = true; break;
      case PathMark::kPercent: facts.percent = true; break;
      case PathMark::kWildcard: facts.wildcard = true; break;
      case PathMark::kOtherSeparator:
        facts.last_separator = i;
        if (facts.first_colon == std::string_view::npos) facts.first_colon = i;
        break;
      case PathMark::kDot:
      case PathMark::kFolderSeparator:
      case PathMark::kNone: break;
    }
  });
  return facts;
}

PathFacts ExaminePath(std::string_view path) {
  return platform::NibbleFormRuns() ? ExaminePathWith<true>(path) : ExaminePathWith<false>(path);
}

// The last part of `path`, after its last separator, without the trailing blanks and
// dots Windows drops (no separator is either, so the last one is the same before and
// after they are dropped). Forced inline, as EndsWithIgnoringAsciiCase is.
inline __attribute__((always_inline)) std::string_view LastPart(std::string_view path, const PathFacts& facts) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == ' ' || path[end - 1] == '.')) --end;
  const std::size_t begin = facts.last_separator == std::string_view::npos ? 0 : facts.last_separator + 1;
  return path.substr(begin, end - begin);
}

// IsUrl for a path whose first ':' is at `colon`.
bool IsUrlWithColonAt(std::string_view path, std::size_t colon) {
  if (colon == std::string_view::npos || colon < 2 || path.substr(colon, 3) != "://" || !platform::IsAsciiLetter(path[0]))
    return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = path[i];
    if (!platform::IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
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

// Whether `name` may match `pattern` as cmd.exe reads a pattern: * and < any run, ?
// and > any one character or none, other characters in any ASCII letter case. Looser
// than cmd.exe in places, which can only widen what is refused.
bool MayMatchPattern(std::string_view pattern, std::string_view name) {
  constexpr std::size_t kLongest = 31;
  if (name.size() > kLongest) return false;
  // can[j]: the pattern read so far may match the first j characters of the name.
  std::array<bool, kLongest + 1> can{};
  can[0] = true;
  for (const char p : pattern) {
    std::array<bool, kLongest + 1> next{};
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (!can[j]) continue;
      if (kRunWildcards.Contains(static_cast<uint8_t>(p))) {
        for (std::size_t k = j; k <= name.size(); ++k) next[k] = true;
      } else if (kOneWildcards.Contains(static_cast<uint8_t>(p))) {
        next[j] = true;
        if (j < name.size()) next[j + 1] = true;
      } else if (j < name.size() && platform::AsciiLowerCase(p) == platform::AsciiLowerCase(name[j])) {
        next[j + 1] = true;
      }
    }
    can = next;
  }
  return can[name.size()];
}

// Whether the last part of `path` names the script in any letter case (or, where the
// interpreter expands wildcards, as a pattern that matches it): a ren of it would
// rename the running script, and the del after it would then find the user's file of
// that name. An empty last part ("x.mp3\..", "x.mp3/") names a folder, never a file:
// its ren would rename the folder. Neither gets a command.
// Forced inline: a call showed in the scan's instructions once PutRenameLine came in
// two forms.
inline __attribute__((always_inline)) LeftOut NamesNoFileToRename(std::string_view path, const PathFacts& facts,
                                                                  const ConvertOptions& options) {
  const std::string_view last = LastPart(path, facts);
  if (last.empty()) return LeftOut::kNamesAFolder;
  if (platform::EqualsIgnoringAsciiCase(last, kScriptName) ||
      (options.refuse_wildcards && facts.wildcard && MayMatchPattern(last, kScriptName)))
    return LeftOut::kNamesTheScript;
  return LeftOut::kNone;
}

// True when `name` is the extension of `path` as the pass leaves it. Out of line:
// names this short are rare, and the pass stays inlined where it runs for every entry.
__attribute__((noinline)) bool IsPassedExtension(std::string_view name, std::string_view path, bool use_underscores) {
  const std::string_view extension = Extension(path);
  std::array<char, kMaxExtensionLength + kPassSlack> in{}, out;
  std::memcpy(in.data(), extension.data(), extension.size());
  bool percent = false;
  return name == std::string_view(out.data(), CharacterPass(std::string_view(in.data(), extension.size()),
                                                            use_underscores, out.data(), percent));
}

// True when a new name is empty or nothing but the extension as the pass leaves it:
// such a name hides the file (".mp3") or names none. A Various prefix can take part of
// the extension with it and so leave nothing even where the extension is not empty.
bool IsBareName(std::string_view name, std::string_view path, bool use_underscores) {
  return name.empty() || (name.size() <= kMaxExtensionLength && IsPassedExtension(name, path, use_underscores));
}

// Room for a new name as the pass leaves it.
using NameBuffer = std::array<char, Str255::kMaxLength + kPassSlack>;

// What PutRenameLine decided: the length of the ren line it wrote (0 for none), for
// an entry left out the reason, and the new name (a view of the caller's buffer). For
// a line written after a check against the names the run creates, the folders its new
// name is created in (CreatedNames::Add's).
struct PutOutcome {
  std::size_t length = 0;
  LeftOut left_out = LeftOut::kNone;
  std::string_view name;
  uint64_t folder_key = 0, other_folder_key = 0;
};

// The conversion on views: writes the ren line to `out` (room for kMaxRenameLine)
// and builds the new name in `buffer`; with `created`, checks the path against the
// names the run creates. It adds nothing there: a line written may still be refused
// on its way into the script, and only a command the script gets creates a file.
// The title is the one PutTitle put in `joined`; `path` is the line as read, of up to
// kPathLineLimit bytes. With kByNibbles its searches take the nibble form.
template <bool kByNibbles>
PutOutcome PutRenameLineBy(char* out, NameBuffer& buffer, JoinBuffer& joined, std::size_t title_length,
                           std::string_view path, const ConvertOptions& options, CreatedNames* created) {
  const PathFacts facts = ExaminePathWith<kByNibbles>(path);
  if (!facts.music) return {};
  bool name_percent = false;
  std::string_view name(buffer.data(),
                        BuildNewNameBy<kByNibbles>(joined, title_length, path, options, buffer.data(), name_percent));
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
  if (facts.first_colon != std::string_view::npos && IsUrlWithColonAt(path, facts.first_colon))
    return left_out(LeftOut::kUrl);
  // Cut, the path would name another file, or none.
  if (path.size() > Str255::kMaxLength) return left_out(LeftOut::kPathTooLong);
  if (IsBareName(name, path, options.use_underscores)) return left_out(LeftOut::kEmptyName);
  // A double quote would end the quoted name early and let the rest of the line be
  // read as commands; such a path cannot be written. Nor can a NUL, which no file name
  // holds: Wine's cmd.exe never gets past such a line, and the script never ends.
  if (facts.quote) return left_out(LeftOut::kHoldsQuote);
  if (facts.nul) return left_out(LeftOut::kHoldsNul);
  if (const LeftOut reason = NamesNoFileToRename(path, facts, options); reason != LeftOut::kNone)
    return left_out(reason);
  // A file renamed to the script's name would be the file the del after the run deletes
  // (with an interpreter that replaces on rename), and cmd.exe refuses it anyway while
  // the script runs: such a new name is never asked for, in whatever folder.
  if (platform::EqualsIgnoringAsciiCase(name, kScriptName)) return left_out(LeftOut::kNamesTheScript);
  if (options.refuse_wildcards && facts.wildcard) return left_out(LeftOut::kHoldsWildcard);
  // "victim.mp3 " names victim.mp3 there, but its extension is "mp3 ".
  if (options.refuse_trailing_blank_or_dot && (path.back() == ' ' || path.back() == '.'))
    return left_out(LeftOut::kEndsInBlankOrDot);
  if (options.refuse_hidden_names && name.front() == '.') return left_out(LeftOut::kHidesTheFile);
  // A path naming what an earlier command creates would rename that file a second time.
  // Where "\" may be a byte of a name, the path is read both ways.
  uint64_t folder_key = 0, other_folder_key = 0;
  const bool two_readings = created != nullptr && facts.backslash && created->backslash_in_names();
  if (created != nullptr) {
    // The folder's key, and whether the name after it is held; split without the bounds
    // tests of substr, as both ends lie in the path. Forced inline, as FolderKey and
    // Holds are: a call for each reading showed in the scan's instructions.
    const auto holds = [path, created](std::size_t separator, bool slash_only,
                                       uint64_t& folder) __attribute__((always_inline)) {
      const std::size_t end = separator == std::string_view::npos ? 0 : separator + 1;
      folder = created->FolderKey(std::string_view(path.data(), end), slash_only);
      return created->Holds(folder, std::string_view(path.data() + end, path.size() - end));
    };
    const bool held = holds(facts.last_folder_separator, false, folder_key) ||
                      (two_readings && holds(facts.last_slash, true, other_folder_key));
    if (held) return left_out(LeftOut::kNamesACreatedFile);
  }
  char* end = PutText(out, kRenameHead);
  end = PutBatchText(end, path, facts.percent);
  end = PutText(end, kRenameMiddle);
  end = PutBatchText(end, name, name_percent);
  end = PutText(end, kRenameTail);
  return {static_cast<std::size_t>(end - out), LeftOut::kNone, name, folder_key, other_folder_key};
}

// PutRenameLineBy in the form the processor runs best, chosen once per entry: within
// one form the searches inline into each other.
PutOutcome PutRenameLine(char* out, NameBuffer& buffer, JoinBuffer& joined, std::size_t title_length,
                         std::string_view path, const ConvertOptions& options, CreatedNames* created) {
  return platform::NibbleFormRuns() ? PutRenameLineBy<true>(out, buffer, joined, title_length, path, options, created)
                                    : PutRenameLineBy<false>(out, buffer, joined, title_length, path, options, created);
}

// --- The names a run creates ------------------------------------------------------------

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;  // 2^64 over the golden ratio, odd
constexpr uint64_t kSecond = 0xD6E8FEB86659FD93;      // another odd constant with bits spread
constexpr uint64_t kSeed = 0x243F6A8885A308D3;        // digits of pi

uint64_t Load64(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

uint64_t Load32(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The full 128-bit product of two words folded to 64 bits: every bit of either reaches
// every bit of the result.
uint64_t Mum(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The hash of `part`, a part of a path, in the folder whose hash is `h`, without regard
// to ASCII letter case; never 0. It reads the part's bytes only, sixteen at a time in
// words that may overlap at the end: the same bytes in another letter case give the
// same words. Forced inline: a call for each new name showed in the scan's
// instructions.
inline __attribute__((always_inline)) uint64_t PartHash(uint64_t h, std::string_view part) {
  const char* p = part.data();
  const std::size_t n = part.size();
  h = Mum(h ^ n, kMultiplier);
  const auto step = [&h](platform::WordPair w) { h = Mum(w.first ^ h, w.second ^ kSecond); };
  const auto folded = [](uint64_t a, uint64_t b) {
    return platform::WordPair{platform::AsciiLowerCaseWord(a), platform::AsciiLowerCaseWord(b)};
  };
  if (n > 16) {
    std::size_t i = 0;
    for (; i + 16 < n; i += 16) step(platform::AsciiLowerCase16(p + i));
    step(platform::AsciiLowerCase16(p + n - 16));
  } else if (n > 8) {
    step(folded(Load64(p), Load64(p + n - 8)));
  } else if (n >= 4) {
    step(folded(Load32(p), Load32(p + n - 4)));
  } else if (n > 0) {
    const auto byte = [p](std::size_t i) { return uint64_t{static_cast<uint8_t>(p[i])}; };
    step(folded(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16, 0));
  }
  return h == 0 ? 1 : h;
}

constexpr ByteSet kSlash{{'/', '/'}};

bool IsSeparator(char c, bool slash_only) {
  return slash_only ? c == '/' : kFolderSeparators.Contains(static_cast<uint8_t>(c));
}

// The first part of `path` is a drive, "C:", before a separator.
bool BeginsWithDrive(std::string_view path, bool slash_only) {
  return path.size() >= 3 && platform::IsAsciiLetter(path[0]) && path[1] == ':' && IsSeparator(path[2], slash_only);
}

bool BeginsWithSeparator(std::string_view path, bool slash_only) {
  return !path.empty() && IsSeparator(path[0], slash_only);
}

// Calls visit(part) for each part of `path` between separators, empty ones left out,
// until it gives false; gives false then.
template <typename Visit>
bool ForEachPart(std::string_view path, bool slash_only, Visit&& visit) {
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t end = i + (slash_only ? platform::FindFirst<kSlash>(path.data() + i, path.size() - i)
                                            : platform::FindFirst<kFolderSeparators>(path.data() + i, path.size() - i));
    if (end > i && !visit(path.substr(i, end - i))) return false;
    i = end + 1;
  }
  return true;
}

}  // namespace

CreatedNames::CreatedNames(std::string_view current_directory, bool backslash_in_names, unsigned case_code_page)
    : backslash_in_names_(backslash_in_names), case_code_page_(case_code_page) {
  // The current directory is split where the system splits it.
  directory_.push_back(kSeed);
  directory_has_drive_ = BeginsWithDrive(current_directory, backslash_in_names);
  ForEachPart(current_directory, backslash_in_names, [this](std::string_view part) {
    directory_.push_back(PartHash(directory_.back(), case_code_page_ != 0 ? CaseKey(part, platform::kUtf8CodePage) : part));
    return true;
  });
  last_folder_key_[0] = last_folder_key_[1] = directory_.back();  // of the empty folder
}

CreatedNames::CreatedNames()
    : CreatedNames(platform::CurrentDirectory(), platform::kPathRules.separator != '\\',
                   ActiveScriptEncoding() != nullptr ? ActiveScriptEncoding()->playlist_code_page() : 0) {}

std::string_view CreatedNames::CaseKey(std::string_view text, unsigned code_page) {
  if (platform::IsAscii(text)) return text;
  const std::optional<std::u16string> characters = platform::DecodeCodePage(code_page, text);
  if (!characters) return text;
  case_key_ = platform::Utf8FromUtf16(platform::UpperCaseName(*characters));
  return case_key_;
}

uint64_t CreatedNames::FolderPartHash(uint64_t h, std::string_view part) {
  return PartHash(h, case_code_page_ != 0 ? CaseKey(part, case_code_page_) : part);
}

uint64_t CreatedNames::NewFolderKey(std::string_view folder, bool slash_only) {
  // Where the folder starts: the root (the current drive's, for one that begins with a
  // separator), or the current directory.
  uint64_t h = directory_.back();
  if (BeginsWithSeparator(folder, slash_only)) {
    h = directory_[directory_has_drive_ ? 1 : 0];
  } else if (BeginsWithDrive(folder, slash_only)) {
    h = directory_[0];
  }
  // A part that begins with "." may be "." or "..", which the slower way folds.
  const bool plain = ForEachPart(folder, slash_only, [this, &h](std::string_view part) {
    if (part.front() == '.') return false;
    h = FolderPartHash(h, part);
    return true;
  });
  last_folder_[slash_only].assign(folder);
  last_folder_key_[slash_only] = plain ? h : FolderKeyWithDots(folder, slash_only);
  return last_folder_key_[slash_only];
}

uint64_t CreatedNames::FolderKeyWithDots(std::string_view folder, bool slash_only) {
  // The parts ".." cannot take away: the root, and a drive.
  std::size_t floor = 1;
  if (BeginsWithSeparator(folder, slash_only)) {
    parts_.assign(directory_.begin(), directory_.begin() + (directory_has_drive_ ? 2 : 1));
    floor = parts_.size();
  } else if (BeginsWithDrive(folder, slash_only)) {
    parts_.assign(1, directory_[0]);
    floor = 2;
  } else {
    parts_ = directory_;
    floor = directory_has_drive_ ? 2 : 1;
  }
  ForEachPart(folder, slash_only, [&](std::string_view part) {
    if (part == "..") {
      if (parts_.size() > floor) parts_.pop_back();
    } else if (part != ".") {
      parts_.push_back(FolderPartHash(parts_.back(), part));
    }
    return true;
  });
  return parts_.back();
}

bool CreatedNames::Search(uint64_t folder_key, std::string_view name) {
  // The table is made when first needed, at most three quarters full, so that a search
  // for a name not there ends soon.
  if (slots_.empty()) Rebuild(std::max<std::size_t>(16, std::bit_ceil(count_ * 4 / 3 + 1)));
  const auto in_table = [this, name](uint64_t folder) {
    const uint64_t key = PartHash(folder, name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  };
  if (in_table(folder_key)) return true;
  // The folder may be the other reading of folders whose names are kept.
  const auto also = other_readings_.find(folder_key);
  return also != other_readings_.end() && std::any_of(also->second.begin(), also->second.end(), in_table);
}

void CreatedNames::Add(uint64_t folder_key, std::string_view name, uint64_t other_folder_key) {
  if (case_code_page_ != 0) name = CaseKey(name, case_code_page_);
  const std::pair<uint64_t, uint64_t> pair{other_folder_key, folder_key};
  if (other_folder_key != 0 && other_folder_key != folder_key && pair != last_pair_) {
    std::vector<uint64_t>& folders = other_readings_[other_folder_key];
    if (std::find(folders.begin(), folders.end(), folder_key) == folders.end()) folders.push_back(folder_key);
    last_pair_ = pair;
  }
  const std::size_t bit = GateBit(name);
  gate_[bit / 64] |= uint64_t{1} << (bit % 64);
  const uint64_t key = PartHash(folder_key, name);
  ++count_;
  if (slots_.empty()) {
    if (chunk_next_ == chunk_end_) {
      chunks_.push_back(std::make_unique_for_overwrite<uint64_t[]>(kChunk));
      chunk_next_ = chunks_.back().get();
      chunk_end_ = chunk_next_ + kChunk;
    }
    *chunk_next_++ = key;
    return;
  }
  if (count_ * 4 > slots_.size() * 3) Rebuild(slots_.size() * 2);
  Insert(key);
}

void CreatedNames::Rebuild(std::size_t slots) {
  // From then on the table alone holds the hashes.
  std::vector<uint64_t> old(slots, 0);
  old.swap(slots_);
  for (const uint64_t key : old)
    if (key != 0) Insert(key);
  for (std::size_t i = 0; i < count_ && !chunks_.empty(); ++i) Insert(chunks_[i / kChunk][i % kChunk]);
  chunks_.clear();
  chunk_next_ = chunk_end_ = nullptr;
}

void CreatedNames::Insert(uint64_t key) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = key & mask;; i = (i + 1) & mask) {
    if (slots_[i] == key) return;
    if (slots_[i] == 0) {
      slots_[i] = key;
      return;
    }
  }
}

std::size_t CreatedNames::MemoryBytes() const {
  std::size_t bytes = chunks_.size() * kChunk * sizeof(uint64_t) + slots_.capacity() * sizeof(uint64_t) + sizeof gate_;
  for (const auto& [folder, folders] : other_readings_) bytes += sizeof folder + folders.capacity() * sizeof(uint64_t);
  return bytes;
}

bool IsRenameLine(std::string_view line) { return SplitRenameLine(line).has_value(); }

ConvertOptions ConvertOptionsFor(const Options& command_line) {
  ConvertOptions options;
  options.force_rename = command_line.force_rename;
  options.use_underscores = command_line.use_underscores;
  options.swap_artist_title = command_line.swap_artist_title;
  options.strip_various = command_line.strip_various;
  options.refuse_wildcards = platform::InterpreterExpandsWildcards();
  options.refuse_trailing_blank_or_dot = platform::kPathRules.drops_trailing_blanks_and_dots;
  options.refuse_hidden_names = platform::kPathRules.hides_dot_names;
  return options;
}

std::string_view ExtensionOf(std::string_view path) { return Extension(path); }

std::string_view LastPathPart(std::string_view path_line) { return LastPart(path_line, ExaminePath(path_line)); }

bool IsUrl(std::string_view path_line) { return IsUrlWithColonAt(path_line, path_line.find(':')); }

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
    case LeftOut::kUrl: return "a URL, not a file";
    case LeftOut::kPathTooLong: return "path longer than 255 characters";
    case LeftOut::kEmptyName: return "empty name";
    case LeftOut::kHoldsQuote: return "holds a double quote";
    case LeftOut::kHoldsNul: return "holds a NUL";
    case LeftOut::kNamesTheScript: return "names the script";
    case LeftOut::kNamesAFolder: return "names a folder";
    case LeftOut::kHoldsWildcard: return "holds a wildcard";
    case LeftOut::kEndsInBlankOrDot: return "ends in a blank or a dot";
    case LeftOut::kHidesTheFile: return "the new name would hide the file";
    case LeftOut::kNamesACreatedFile: return "names a file this run creates";
  }
  return {};
}

std::string NotRenamedLine(std::string_view reason, std::string_view path, std::string_view new_name) {
  std::string line = "Not renamed (";
  line.append(reason).append("): \"").append(path).append("\" -> \"").append(new_name).append("\"");
  return line;
}

RenameDecision DecideRename(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options,
                            CreatedNames* created) {
  JoinBuffer joined;
  const std::size_t title_length = PutTitle(entry_line, joined);
  std::array<char, kMaxRenameLine> line;
  NameBuffer name;
  const PutOutcome put = PutRenameLine(line.data(), name, joined, title_length, path_line, options, created);
  RenameDecision decision;
  if (put.length != 0) {
    decision.line.emplace(line.data(), put.length);
    if (created != nullptr) created->Add(put.folder_key, put.name, put.other_folder_key);
  }
  decision.left_out = put.left_out;
  decision.new_name = put.name;
  return decision;
}

std::optional<std::string> RenameLine(std::string_view entry_line, std::string_view path_line,
                                      const ConvertOptions& options) {
  return DecideRename(entry_line, path_line, options).line;
}

ScanFault ConvertEntry(std::string_view entry_line, platform::TextFile& playlist, platform::TextFile& script,
                       ConvertRun& run) {
  // The entry line may be a view of the playlist's buffer, which reading the path line
  // can refill: all it gives, the title, is kept first.
  JoinBuffer joined;
  const std::size_t title_length = PutTitle(entry_line, joined);
  const std::string_view path_line = playlist.ReadLineView(kPathLineLimit);
  if (platform::IoErrorPending()) return ScanFault::kPlaylistRead;
  // The ren line is built straight into the script's buffer.
  char* line = script.PrepareLine(kMaxRenameLine);
  NameBuffer name;
  const PutOutcome put = PutRenameLine(line, name, joined, title_length, path_line, run.options, &run.created);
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
  // in it, or not at all; the rules above have worked on the playlist's bytes. The file
  // its ren creates is named by the composed new name.
  std::optional<std::string> composed;
  if (encoding != nullptr) {
    const ScriptLine converted = encoding->Convert(std::string_view(line, length));
    if (!converted.reason.empty()) return not_renamed(converted.reason);
    length = converted.line.copy(line, converted.line.size());
    composed = encoding->ComposedName(put.name);
  }
  script.CommitLine(length);
  if (platform::IoErrorPending()) return ScanFault::kScriptWrite;
  // Only a command the script holds creates a file.
  run.created.Add(put.folder_key, composed ? std::string_view(*composed) : put.name, put.other_folder_key);
  ++run.rename_count;
  return ScanFault::kNone;
}

}  // namespace tool
