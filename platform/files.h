// File system operations on names: the current directory, absolute paths, making
// directories, attributes, erasing. Names are bytes, handed to the system unchanged on
// POSIX; on Windows they are UTF-8, handed to the wide calls as UTF-16.
// Text files are in text_file.h, byte-wise files in byte_file.h, the directory search
// in dir_search.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The full path of the current directory.
std::string CurrentDirectory();
// Changes the current directory; a failure leaves an I/O error pending (3 for a
// missing or empty name). Does nothing while an error is pending.
void ChangeDirectory(std::string_view path);
// The absolute form of `path` (relative paths taken from the current directory,
// "." and ".." folded, links not followed on POSIX); the path need not exist. The
// empty path stands for "."; a trailing separator stays, as Windows keeps it. nullopt
// when the system cannot make it (a relative path while the current directory cannot
// be read, say).
std::optional<std::string> FullPath(std::string_view path);
// FullPath (on POSIX without a trailing "/" but at the root), or `path` itself when
// there is none.
std::string AbsolutePath(std::string_view path);
// Makes the directory `path`; the levels above it must exist. A failure leaves an I/O
// error pending: 5 when something of that name exists or it may not be made, 3 when
// the way to it is missing (or the name is empty). Does nothing while an error is
// pending.
void MakeDirectory(std::string_view path);
// Sets the attributes of the file or directory `name` to the read-only, hidden,
// system and archive bits of `attr` (dir_search.h numbers them), clearing the others.
// On POSIX only read-only means something: it is the owner's write permission; a
// symbolic link is never followed (read-only on a link fails with 5, clearing it
// changes nothing). Like the directory search it reports through DosError (0, or the
// DOS code of the failure), so a pending I/O error does not hold it back.
void SetAttributes(std::string_view name, uint8_t attr);
// Removes a file; a failure leaves an I/O error pending.
void EraseFile(std::string_view name);

// True when an entry of the name `path` exists (a link counts, wherever it leads).
bool EntryExists(std::string_view path);

// Calls `each` with every name an entry of the directory `dir` (the current one when
// empty) answers to, but "." and "..", in the system's order: its name and, on
// Windows, its short (8.3) name as well where it has one of its own, which a script
// may name it by. One read of the directory, no look at any entry. False, having
// called nothing, when it cannot be read.
bool ForEachName(std::string_view dir, const std::function<void(std::string_view name)>& each);

// The names of the entries of the current directory that equal `name` regardless of
// ASCII letter case, each entry once, the one of exactly that name first: found
// without a read of the whole directory where it can be (on POSIX each spelling of a
// name of few letters is looked up, on Windows the system finds them), else by names
// compared, never by a look at every entry.
std::vector<std::string> EntriesNamedLike(std::string_view name);

// A directory as the platform's command interpreter finds it from a name.
struct FoundDirectory {
  std::string path;      // to list it by (ForEachName) and to reach its entries: ends in
                         // a separator, or is empty for the current directory
  std::string identity;  // the same for every name of the same directory
};
// The directory `dir` (a name as it stands before a file's name in a path, ending in a
// separator, or empty for the current directory) as the platform's interpreter finds
// it: as written, or, where names keep their letter case (POSIX, as sonvia-cmd does),
// a part that does not exist as written replaced by the one entry of its parent that
// equals it regardless of ASCII letter case. nullopt when there is no such directory.
std::optional<FoundDirectory> FindDirectory(std::string_view dir);

// A path of a batch line as the platform's command interpreter takes it: the
// directory part, up to and with the last separator the interpreter knows ("/" on
// POSIX; "\", "/" and a drive's ":" on Windows), and the name after it as the system
// keeps it (Windows drops trailing blanks and dots). `path_text` is the path as a name
// already: the script's text decoded (tool::ScriptTextAsNames), "%%" read as "%".
// `path` keeps its storage from call to call, so that a long script costs no
// allocation per line.
struct InterpretedPath {
  std::string directory;
  std::string name;
};
void PathAsInterpreted(std::string_view path_text, InterpretedPath& path);

// Makes sure the process's standard output is open for writing (the console writes
// its bytes there already; nothing is reopened). A failure leaves an I/O error
// pending: 6 when standard output is closed, 5 when it is open for reading only
// (POSIX). Counts as a file open for installed file faults; does nothing
// while an error is pending.
void OpenStandardOutput();

}  // namespace platform
