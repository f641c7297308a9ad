// The file-system side of sonvia-cmd: finding a name regardless of letter case and
// renaming without ever replacing what is already there. POSIX calls only; names are
// bytes and reach the system unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonvia_cmd {

// True when `name` holds "*" or "?". sonvia-cmd never expands them.
bool HasWildcard(std::string_view name);

// The directory part of `path` up to and with its last "/", empty for a bare name.
std::string_view DirectoryPart(std::string_view path);

// `name` as it stands on disk: as written when that exists; otherwise every component
// that does not exist as written is replaced by the one entry of its directory that
// equals it without regard to ASCII letter case. nullopt when a component matches no
// entry or more than one.
std::optional<std::string> ResolveName(const std::string& name);

// RenameNoReplace's answer when the file system offers no rename that refuses to
// replace an existing name (and the name is a directory, or hard links are refused).
constexpr int kNoSafeRename = -1;

// Renames `from` to `to` only if `to` does not exist, in one step, so that nothing
// created meanwhile can be lost: the system's no-replace rename; where the file system
// lacks it, LinkThenUnlink for anything but a directory. 0, an errno value (EEXIST
// when `to` exists) or kNoSafeRename.
int RenameNoReplace(const std::string& from, const std::string& to);

// The fallback: a hard link under the new name (which fails when the name exists),
// then the old name removed. Not for directories.
int LinkThenUnlink(const std::string& from, const std::string& to);

}  // namespace sonvia_cmd
