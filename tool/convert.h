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
// whole; a path line one more than 255, so a longer one is known.
inline constexpr std::size_t kEntryLineLimit = toolbox::Str255::kMaxLength + 3;
inline constexpr std::size_t kPathLineLimit = toolbox::Str255::kMaxLength + 1;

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

// The whole conversion without files: the ren line for the entry, or nothing when the
// entry is passed over (no ".MP" in the path, smart renaming says no, a new name that
// is empty or nothing but the extension, or a path line that cannot be written safely:
// longer than 255 characters, holding a quote or a NUL, naming the script). The line
// may be longer than 255 characters.
std::optional<std::string> RenameLine(std::string_view entry_line, std::string_view path_line,
                                      const ConvertOptions& options);

// What failed during one step of the scan.
enum class ScanFault { kNone, kPlaylistRead, kScriptWrite };

// Reads exactly one line, the path line that follows `entry_line`, from `playlist` and
// writes the ren line, if any, to `script`, counting it in RenameCount. A file error is
// left pending and reported by which file it hit. `entry_line` may be a view from
// playlist.ReadLineView, read with kEntryLineLimit.
ScanFault ConvertEntry(std::string_view entry_line, platform::TextFile& playlist, platform::TextFile& script);

}  // namespace tool
