// Title-to-file-name conversion: one "#EXTINF:" entry and its path line become at most
// one ren line of the rename script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/text_file.h"
#include "toolbox/str255.h"

namespace tool {

// The bytes the character pass removes from a new name: the control bytes, the double
// quote, the apostrophe, * , / ? backslash and byte 160.
inline constexpr platform::ByteSet NameDropSet{{0, 31}, {34, 34}, {39, 39}, {42, 42}, {44, 44},
                                               {47, 47}, {63, 63}, {92, 92}, {160, 160}};

// How much of a line the scan reads: an entry line 255 characters and the bytes a
// UTF-8 character cut at 255 may still have, so the cut can drop that character
// whole; a path line as long as a path can be, so that one longer than 255 characters,
// which gets no command, is known and shown whole with the name it would have had.
inline constexpr std::size_t kEntryLineLimit = toolbox::Str255::kMaxLength + 3;
inline constexpr std::size_t kPathLineLimit = 4096;

// The longest ren line: both names of 255 characters, every one of them a doubled %.
inline constexpr std::size_t kMaxRenameLine = 9 + 4 * toolbox::Str255::kMaxLength;

// True for a line that begins "#EXTINF:" in exactly this letter case.
bool IsEntryLine(std::string_view line);

// True for a line of the form RenameLine writes: ren, a blank, two quoted names
// without quotes in them, a blank between.
bool IsRenameLine(std::string_view line);

// The options the conversion reads.
struct ConvertOptions {
  bool force_rename = false;
  bool use_underscores = false;
  bool swap_artist_title = false;
  bool strip_various = true;
  // Passes over a path line holding * or ?, which an interpreter that expands
  // wildcards (cmd.exe) would take as a pattern matching other files.
  bool refuse_wildcards = false;
};

// The options as the command line set them; refuse_wildcards as the build's
// interpreter needs it.
ConvertOptions CurrentConvertOptions();

// The new file name built from the entry line and the path line (title, extension,
// trimming, swapping, joining, the character pass), before the rename decision and the
// Various prefixes. The pass never touches a byte of a well-formed UTF-8 character,
// and where a cut at 255 (of the entry line, or of the joined name) would split one,
// the character is dropped whole. The lines are taken as read (kEntryLineLimit).
toolbox::Str255 JoinedNewName(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options);

// Why an entry that the rules select (a music file, a new name smart renaming or -f
// takes) still gets no command. The user is told of each, by a short fixed reason.
enum class LeftOut : uint8_t {
  kNone,
  kPathTooLong,     // longer than 255 characters: cut, it would name another file
  kEmptyName,       // the new name is empty or nothing but the extension
  kHoldsQuote,      // a double quote would end the quoted name early
  kHoldsNul,        // no file name holds a NUL
  kHoldsWildcard,   // the interpreter would take it as a pattern
  kNamesTheScript,  // its ren would rename the running script
  kNamesAFolder,    // an empty or all-dots last part names a folder
};

// The reason as the console line gives it; empty for kNone.
std::string_view LeftOutText(LeftOut reason);

// The console line of an entry that gets no command:
// Not renamed (REASON): "PATH" -> "NEW NAME". Names are taken whole, never cut.
std::string NotRenamedLine(std::string_view reason, std::string_view path, std::string_view new_name);

// What the conversion decided for one entry.
struct RenameDecision {
  std::optional<std::string> line;  // the ren line, when the entry gets one
  LeftOut left_out = LeftOut::kNone;
  std::string new_name;  // the name it would have had, when left_out is set
};

// The whole conversion without files. The entry is passed over silently when its path
// has no ".MP" or smart renaming says no; it gets no line, and a reason, when a new
// name that is empty or nothing but the extension, or a path line that cannot be
// written safely (longer than 255 characters, holding a quote or a NUL, a wildcard
// where the interpreter expands them, naming the script or a folder), would result.
// The line may be longer than 255 characters.
RenameDecision DecideRename(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options);

// DecideRename's line alone.
std::optional<std::string> RenameLine(std::string_view entry_line, std::string_view path_line,
                                      const ConvertOptions& options);

// What failed during one step of the scan.
enum class ScanFault { kNone, kPlaylistRead, kScriptWrite };

// Reads exactly one line, the path line that follows `entry_line`, from `playlist` and
// writes the ren line, if any, to `script`, counting it in RenameCount; an entry left
// out for a reason gets its NotRenamedLine on the console. A file error is left pending
// and reported by which file it hit. `entry_line` may be a view from
// playlist.ReadLineView, read with kEntryLineLimit.
ScanFault ConvertEntry(std::string_view entry_line, platform::TextFile& playlist, platform::TextFile& script);

}  // namespace tool
