// Title-to-file-name conversion.
#include "tool/convert.h"

#include <string_view>

#include "platform/errors.h"
#include "platform/utf8.h"
#include "toolbox/essentials.h"
#include "tool/options.h"

namespace tool {

using toolbox::Str255;

namespace {

#ifdef _WIN32
// cmd.exe expands * and ? in a ren source; sonvia-cmd takes every name literally.
constexpr bool kInterpreterExpandsWildcards = true;
#else
constexpr bool kInterpreterExpandsWildcards = false;
#endif

constexpr std::string_view kSeparator = " - ";
constexpr std::string_view kVariousArtists = "Various Artists - ";
constexpr std::string_view kVarious = "Various - ";

bool StartsWith(const Str255& text, std::string_view prefix) { return text.view().substr(0, prefix.size()) == prefix; }

// A name as it must stand inside a batch line: every % doubled, so that no
// interpreter expands a variable out of a file name.
std::string BatchText(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 8);
  for (const char c : name) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

void CharacterPass(Str255& name, bool use_underscores) {
  std::size_t pos = 1;
  while (pos <= name.length()) {
    // A whole UTF-8 character is kept as it is: removing one of its bytes (160 is a
    // common continuation byte) would corrupt the name.
    if (const std::size_t n = platform::Utf8SequenceAt(name.view(), pos - 1)) {
      pos += n;
      continue;
    }
    if (name[pos] == '&' || name[pos] == '/') name.Set(pos, '_');
    if (use_underscores && name[pos] == ' ') name.Set(pos, '_');
    if (NameDropSet.Contains(name[pos])) {
      name.Delete(pos, 1);
    } else {
      ++pos;
    }
  }
}

}  // namespace

bool IsEntryLine(const Str255& line) { return StartsWith(line, "#EXTINF:"); }

ConvertOptions CurrentConvertOptions() {
  ConvertOptions options;
  options.force_rename = ForceRename;
  options.use_underscores = UseUnderscores;
  options.swap_artist_title = SwapArtistTitle;
  options.strip_various = StripVarious;
  options.refuse_wildcards = kInterpreterExpandsWildcards;
  return options;
}

Str255 JoinedNewName(Str255 entry_line, Str255 path_line, const ConvertOptions& options) {
  const std::string_view entry = entry_line.view();
  const std::size_t comma = entry.find(',');
  Str255 title = comma == std::string_view::npos ? entry_line : Str255(entry.substr(comma + 1));

  const std::string_view path = path_line.view();
  const std::string_view extension = path.substr(path.size() < 4 ? 0 : path.size() - 4);

  std::size_t lead = 1;
  while (lead <= title.length() && (title[lead] == ' ' || title[lead] == '-' || title[lead] == 160)) ++lead;
  title.Delete(1, lead - 1);

  if (options.swap_artist_title) {
    const std::size_t at = title.view().find(kSeparator);
    if (at != std::string_view::npos && at > 0) {
      const std::string_view t = title.view();
      title = Str255(t.substr(at + kSeparator.size())) + kSeparator + t.substr(0, at);
    }
  }

  Str255 name = title + extension;
  CharacterPass(name, options.use_underscores);
  return name;
}

std::optional<std::string> RenameLine(Str255 entry_line, Str255 path_line, const ConvertOptions& options) {
  if (toolbox::UpperCaseStr(path_line).view().find(".MP") == std::string_view::npos) return std::nullopt;

  Str255 name = JoinedNewName(entry_line, path_line, options);
  bool selected = name.length() > path_line.length() || options.force_rename;
  if (options.strip_various) {
    if (StartsWith(name, kVariousArtists)) {
      name.Delete(1, kVariousArtists.size());
      selected = true;
    }
    if (StartsWith(name, kVarious)) {
      name.Delete(1, kVarious.size());
      selected = true;
    }
  }
  if (!selected) return std::nullopt;

  const std::string_view path = path_line.view();
  // A double quote would end the quoted name early and let the rest of the line be
  // read as commands; such a path cannot be written.
  if (path.find('"') != std::string_view::npos) return std::nullopt;
  if (options.refuse_wildcards && path.find_first_of("*?") != std::string_view::npos) return std::nullopt;

  return "ren \"" + BatchText(path) + "\" \"" + BatchText(name.view()) + "\"";
}

ScanFault ConvertEntry(Str255 entry_line, platform::TextFile& playlist, platform::TextFile& script) {
  const Str255 path_line(playlist.ReadLine(Str255::kMaxLength));
  if (platform::IoErrorPending()) return ScanFault::kPlaylistRead;
  const std::optional<std::string> line = RenameLine(entry_line, path_line, CurrentConvertOptions());
  if (!line) return ScanFault::kNone;
  script.WriteLine(*line);
  if (platform::IoErrorPending()) return ScanFault::kScriptWrite;
  ++RenameCount;
  return ScanFault::kNone;
}

}  // namespace tool
