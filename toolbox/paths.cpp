#include "toolbox/paths.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/path_rules.h"
#include "toolbox/essentials.h"

namespace toolbox {
namespace {

const platform::PathRules& rules = platform::kPathRules;

// Every other separator made the separator.
Str255 WithSeparators(Str255 path) {
  for (std::size_t i = 1; i <= path.length(); ++i)
    if (path[i] == static_cast<uint8_t>(rules.other_separator)) path.Set(i, static_cast<uint8_t>(rules.separator));
  return path;
}

// Ends in the separator, or in a drive's ":" where there are drives.
bool EndsInSeparatorOrColon(const Str255& path) {
  if (path.empty()) return false;
  const uint8_t last = path[path.length()];
  return last == static_cast<uint8_t>(rules.separator) || (rules.drive_letters && last == ':');
}

// The full path of a file (no directory) named `file` in `dir`, the first match when
// `file` holds wildcards; the empty text when there is none. An empty directory or
// file name is looked for nowhere. The full path may take all 255 characters (the
// absolute form's limit of 254 is not the search's); a file whose full path a text
// cannot hold is not found, never named by a cut path.
Str255 FindFileIn(const Str255& dir, const Str255& file) {
  if (dir.empty() || file.empty()) return {};
  constexpr uint8_t kFiles = platform::kAttrAnyFile & ~(platform::kAttrDirectory | platform::kAttrVolumeId);
  platform::DirSearch search;
  if (!search.First((dir + file).view(), kFiles)) return {};
  const std::string found = dir.str() + search.entry().name;
  const std::optional<std::string> full = platform::FullPath(found);
  if (!full || full->size() > Str255::kMaxLength) return {};
  return Str255(*full);
}

// The entries joined by the separator of directory lists.
Str255 JoinedList(std::initializer_list<std::string_view> entries) {
  Str255 list;
  bool first = true;
  for (const std::string_view entry : entries) {
    if (!first) list += rules.list_separator;
    first = false;
    list += entry;
  }
  return list;
}

// SearchDirList, where the first `whole` characters of the list are one entry,
// whatever they hold.
Str255 SearchList(Str255 name, Str255 list, std::size_t whole) {
  platform::DirSearch search;
  if (search.First(WithSeparators(name).view(), platform::kAttrAnyFile)) return name;

  const PathParts parts = SplitPath(name);
  const Str255 file = parts.name + parts.ext;
  if (Str255 hit = FindFileIn(parts.dir, file); !hit.empty()) return hit;

  list = WithSeparators(list);
  std::string_view rest = list.view();
  whole = std::min(whole, rest.size());
  for (;;) {
    std::size_t end = whole;
    if (whole == 0) {
      while (!rest.empty() && rest.front() == rules.list_separator) rest.remove_prefix(1);
      end = rest.find(rules.list_separator);
    }
    whole = 0;
    Str255 dir(rest.substr(0, end));
    rest = end >= rest.size() ? std::string_view() : rest.substr(end + 1);
    if (!dir.empty() && !EndsInSeparatorOrColon(dir)) dir += rules.separator;
    if (Str255 hit = FindFileIn(dir + parts.dir, file); !hit.empty()) return hit;
    if (rest.empty()) return {};
  }
}

}  // namespace

PathParts SplitPath(Str255 path) {
  path = WithSeparators(path);
  PathParts parts;
  std::string_view rest = path.view();
  if (const std::size_t colon = rules.drive_letters ? rest.find(':') : std::string_view::npos;
      colon != std::string_view::npos) {
    parts.dir = Str255(rest.substr(0, 1)) + ":";
    rest.remove_prefix(colon + 1);
  }
  if (const std::size_t last = rest.rfind(rules.separator); last != std::string_view::npos) {
    parts.dir += rest.substr(0, last + 1);
    rest.remove_prefix(last + 1);
  }
  const std::size_t dot = rest.rfind('.');
  parts.name = rest.substr(0, dot);
  if (dot != std::string_view::npos) parts.ext = rest.substr(dot);
  return parts;
}

Str255 NameOfPath(Str255 path) { return SplitPath(path).name; }
Str255 ExtOfPath(Str255 path) { return SplitPath(path).ext; }

Str255 FileNameOfPath(Str255 path) {
  const PathParts parts = SplitPath(path);
  return parts.name + parts.ext;
}

Str255 ExpandPath(Str255 path) {
  if (path.empty()) path = ".";
  const std::optional<std::string> full = platform::FullPath(WithSeparators(path).view());
  if (!full || full->size() > 254) return {};
  return Str255(*full);
}

Str255 DirOfPath(Str255 path) {
  const Str255 dir = SplitPath(ExpandPath(path)).dir;
  return dir.empty() ? Str255(platform::CurrentDirectory()) : dir;
}

Str255 StripBackslash(Str255 path) {
  if (path.length() >= 4 && path[path.length()] == static_cast<uint8_t>(rules.separator)) path.Truncate(path.length() - 1);
  return path;
}

Str255 ComFileOfPath(Str255 path) {
  constexpr std::string_view kCom = ".COM";
  const PathParts parts = SplitPath(ExpandPath(path));
  // A cut ".COM" would name another file: without room for it whole the answer is
  // ".COM" alone, as for a path whose absolute form is too long.
  if (parts.dir.length() + parts.name.length() + kCom.size() > Str255::kMaxLength) return Str255(kCom);
  return parts.dir + parts.name + kCom;
}

Str255 SearchDirList(Str255 name, Str255 list) { return SearchList(name, list, 0); }

bool SearchProgram(Str255 name, Str255& result) {
  // Without drives ":" is a character of a name, and there it also divides PATH: the
  // program's own directory is one entry of the first list, whatever it holds.
  const Str255 own = DirOfPath(ProgramPath);
  Str255 hit = SearchList(name, JoinedList({own.view(), platform::GetEnv("PATH")}),
                          rules.drive_letters ? 0 : own.length());
  if (hit.empty() && rules.dos_program_folders) {
    const std::string windir = platform::GetEnv("windir"), nwdoscfg = platform::GetEnv("NWDOSCFG");
    hit = SearchDirList(name, JoinedList({"C:\\DOS", "C:\\WINDOWS", "C:\\NWDOS", windir, nwdoscfg, "C:\\NWCLIENT",
                                          "C:\\OPENDOS"}));
  }
  LastIoError();
  if (hit.empty()) {
    result = name;
    return false;
  }
  result = ExpandPath(hit);
  return true;
}

void MakeDirPath(Str255 path) {
  LastIoError();
  path += rules.separator;
  for (std::size_t i = 2; i <= path.length(); ++i) {
    if (path[i] != static_cast<uint8_t>(rules.separator)) continue;
    platform::MakeDirectory(WithSeparators(Str255(path.view().substr(0, i - 1))).view());
    LastIoError();
  }
}

}  // namespace toolbox
