#include "toolbox/paths.h"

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

bool EndsInSeparatorOrColon(const Str255& path) {
  return !path.empty() && (path[path.length()] == static_cast<uint8_t>(rules.separator) || path[path.length()] == ':');
}

// The full path of a file (no directory) named `file` in `dir`, the first match when
// `file` holds wildcards; the empty text when there is none. An empty directory or
// file name is looked for nowhere.
Str255 FindFileIn(const Str255& dir, const Str255& file) {
  if (dir.empty() || file.empty()) return {};
  constexpr uint8_t kFiles = platform::kAttrAnyFile & ~(platform::kAttrDirectory | platform::kAttrVolumeId);
  platform::DirSearch search;
  if (!search.First((dir + file).view(), kFiles)) return {};
  return ExpandPath(dir + std::string_view(search.entry().name));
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

}  // namespace

PathParts SplitPath(Str255 path) {
  path = WithSeparators(path);
  PathParts parts;
  std::string_view rest = path.view();
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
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
  const PathParts parts = SplitPath(ExpandPath(path));
  return parts.dir + parts.name + ".COM";
}

Str255 SearchDirList(Str255 name, Str255 list) {
  platform::DirSearch search;
  if (search.First(WithSeparators(name).view(), platform::kAttrAnyFile)) return name;

  const PathParts parts = SplitPath(name);
  const Str255 file = parts.name + parts.ext;
  if (Str255 hit = FindFileIn(parts.dir, file); !hit.empty()) return hit;

  list = WithSeparators(list);
  std::string_view rest = list.view();
  for (;;) {
    while (!rest.empty() && rest.front() == rules.list_separator) rest.remove_prefix(1);
    const std::size_t end = rest.find(rules.list_separator);
    Str255 dir(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!dir.empty() && !EndsInSeparatorOrColon(dir)) dir += rules.separator;
    if (Str255 hit = FindFileIn(dir + parts.dir, file); !hit.empty()) return hit;
    if (rest.empty()) return {};
  }
}

bool SearchProgram(Str255 name, Str255& result) {
  Str255 hit = SearchDirList(name, JoinedList({DirOfPath(ProgramPath).view(), platform::GetEnv("PATH")}));
  if (hit.empty() && rules.dos_program_folders) {
    const std::string windir = platform::GetEnv("windir"), nwdoscfg = platform::GetEnv("NWDOSCFG");
    hit = SearchDirList(name, JoinedList({"C:\\DOS", "C:\\WINDOWS", "C:\\NWDOS", windir, nwdoscfg, "C:\\NWCLIENT",
                                          "C:\\OPENDOS"}));
  }
  platform::TakeIoError();
  if (hit.empty()) {
    result = name;
    return false;
  }
  result = ExpandPath(hit);
  return true;
}

void MakeDirPath(Str255 path) {
  platform::TakeIoError();
  path += rules.separator;
  for (std::size_t i = 2; i <= path.length(); ++i) {
    if (path[i] != static_cast<uint8_t>(rules.separator)) continue;
    platform::MakeDirectory(WithSeparators(Str255(path.view().substr(0, i - 1))).view());
    platform::TakeIoError();
  }
}

}  // namespace toolbox
