// Title-to-file-name conversion: one "#EXTINF:" entry and its path line become at most
// one ren line of the rename script.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/byte_scan.h"
#include "platform/text_file.h"
#include "tool/options.h"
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

// True for a line that begins "#EXTINF:" in exactly this letter case. Inline: the scan
// asks it of every line.
inline bool IsEntryLine(std::string_view line) { return line.starts_with("#EXTINF:"); }

// True for a line of the form RenameLine writes: ren, a blank, two quoted names
// without quotes in them, a blank between.
bool IsRenameLine(std::string_view line);

// The options the conversion reads.
struct ConvertOptions {
  bool force_rename = false;
  bool use_underscores = false;
  bool swap_artist_title = false;
  bool strip_various = true;
  // Passes over a path line holding * ? < or >, which an interpreter that expands
  // wildcards (cmd.exe, whose file search reads > as any one character and < as any
  // run) would take as a pattern matching other files; the script's name is then
  // matched as such a pattern too.
  bool refuse_wildcards = false;
  // Passes over a path line ending in a blank or a dot where the file system drops
  // them (Windows): it names the file without them, but its extension has them.
  bool refuse_trailing_blank_or_dot = false;
  // Passes over a new name beginning with "." where such a name hides the file (POSIX).
  bool refuse_hidden_names = false;
};

// The options as the command line set them in `options`; the refusals as the build's
// platform and its interpreter need them.
ConvertOptions ConvertOptionsFor(const Options& options);

// The extension a new name keeps: the last four characters of the path line (all of
// it when shorter), or the last five where these are a "." and four characters
// without one (".mpeg").
std::string_view ExtensionOf(std::string_view path_line);

// The bytes that end a path's folder part; with ':' (a drive's), the bytes after
// which a path's last part begins.
inline constexpr platform::ByteSet kFolderSeparators{{'/', '/'}, {'\\', '\\'}};
inline constexpr platform::ByteSet kPathSeparators = kFolderSeparators | platform::ByteSet{{':', ':'}};

// The last part of a path line: after its last byte of kPathSeparators, without the
// trailing blanks and dots Windows drops. Found as the conversion finds it, in its one
// pass over the line.
std::string_view LastPathPart(std::string_view path_line);

// True for a path line of the form scheme://... (a letter, then at least one more
// letter, digit, "+", "-" or ".", then "://"): a URL names no file here. A single
// letter is a drive ("C://music" is a Windows path).
bool IsUrl(std::string_view path_line);

// The files this run's commands create, so that no later entry renames one of them a
// second time. Each is held as one 64-bit hash of its folder and name: letter case of
// ASCII ignored, "/" and "\" alike, the folder taken as written but made absolute
// against the current directory, with "." and ".." parts folded ("./a.mp3",
// "sub/../a.mp3" and "a.mp3" name one file). Two names that differ share a hash only
// by a chance of about one in 2^64 per pair. Where a name may hold "\" (POSIX, where
// an interpreter takes a name that exists as written as written), a path holding one
// is also read with "\" as a byte of its names, which may put its file in another
// folder: the new name is kept in the first reading's folder, and the pair of folders
// once, and a search in a folder looks in the folders it stood for as well (so it may
// also find a name made in one of those, which can only keep an entry from a command).
// Where the file system finds a name in another letter case beyond ASCII as well
// (Windows: "Élan" is "élan" there), a part of a path or a name holding such letters
// is compared in the upper case the system finds names by (platform::UpperCaseName).
//
// A search first asks a table of one bit per name length and first letter, which most
// paths pass by (files named "T0001.mp3" become "Artist - Song.mp3"). Until a path gets
// past it the hashes are only kept, in the order added, 8 bytes each; the first that
// does has them put into a hash table, which from then on holds them. So a long run of
// such paths costs no random access to memory: with a million names the table would
// no longer fit the processor's caches, and searching it took longer than the scan.
class CreatedNames {
 public:
  // Relative paths are taken from `current_directory` (an absolute path); with
  // `backslash_in_names`, "\" may be a byte of a name, in it and in paths. With
  // `case_code_page`, the code page the paths are written in, letters beyond ASCII are
  // compared as the system finds names (the current directory is UTF-8 then, as names
  // are inside); with 0 they are bytes.
  CreatedNames(std::string_view current_directory, bool backslash_in_names, unsigned case_code_page = 0);
  // The process's current directory, and names as the platform holds them and finds
  // them in another letter case, written in the scan's playlist encoding.
  CreatedNames();

  bool backslash_in_names() const { return backslash_in_names_; }

  // The hash of a folder: `folder` is a path line up to and including its last byte of
  // kFolderSeparators (empty for none); with `slash_only`, up to its last "/", and a
  // "\" in it is a byte of a name. FolderKey and Holds run for every entry and are
  // forced inline: a call of each showed in the scan's profile.
  __attribute__((always_inline)) uint64_t FolderKey(std::string_view folder, bool slash_only = false) {
    // A playlist's entries mostly share their folder: comparing costs less than hashing.
    const std::string& last = last_folder_[slash_only];
    return folder.size() == last.size() && platform::SameBytes(folder.data(), last.data(), folder.size())
               ? last_folder_key_[slash_only]
               : NewFolderKey(folder, slash_only);
  }
  // Whether the entry `name` of the folder `folder_key` is one of the names added.
  __attribute__((always_inline)) bool Holds(uint64_t folder_key, std::string_view name) {
    if (case_code_page_ != 0) name = CaseKey(name, case_code_page_);
    return !name.empty() && GateHolds(GateBit(name)) && Search(folder_key, name);
  }
  // Adds the entry `name` (not empty) of the folder `folder_key`; where the path it was
  // made from is read two ways, `other_folder_key` is the second reading's folder (0
  // for none).
  void Add(uint64_t folder_key, std::string_view name, uint64_t other_folder_key = 0);

  // The names added, and the bytes that holding them takes.
  std::size_t size() const { return count_; }
  std::size_t MemoryBytes() const;

 private:
  static constexpr std::size_t kChunk = 4096;  // hashes in a block of their store

  // `text` as it is compared: in the system's upper case, in UTF-8, where it holds a
  // byte beyond ASCII of a text of `code_page` (a view of case_key_ then).
  std::string_view CaseKey(std::string_view text, unsigned code_page);
  // The hash of the folder part `part` of a playlist's path after the folder `h`.
  uint64_t FolderPartHash(uint64_t h, std::string_view part);
  uint64_t NewFolderKey(std::string_view folder, bool slash_only);
  uint64_t FolderKeyWithDots(std::string_view folder, bool slash_only);
  // The gate's bit for a name, by its length and its first byte in lower case.
  static std::size_t GateBit(std::string_view name) {
    return (name.size() & 0xFF) << 8 | static_cast<uint8_t>(platform::AsciiLowerCase(name[0]));
  }
  bool GateHolds(std::size_t bit) const { return (gate_[bit / 64] >> (bit % 64) & 1) != 0; }
  bool Search(uint64_t folder_key, std::string_view name);
  void Insert(uint64_t key);
  void Rebuild(std::size_t slots);

  bool backslash_in_names_ = false;
  unsigned case_code_page_ = 0;
  std::string case_key_;
  std::vector<uint64_t> directory_;   // the hash after each part of the current directory, the root's first
  bool directory_has_drive_ = false;  // its first part is a drive ("C:")
  std::vector<uint64_t> parts_;       // the folder's parts while "." and ".." are folded
  std::string last_folder_[2];        // the folder FolderKey saw last, each way, and its key
  uint64_t last_folder_key_[2] = {};
  std::array<uint64_t, 65536 / 64> gate_{};  // a bit for each name length (mod 256) and folded first byte
  // Every name's hash in the order added, until the table is made: in blocks that never
  // move, so that growing the store copies nothing.
  std::vector<std::unique_ptr<uint64_t[]>> chunks_;
  uint64_t* chunk_next_ = nullptr;  // the next free place in the last block, and its end
  uint64_t* chunk_end_ = nullptr;
  std::size_t count_ = 0;
  std::vector<uint64_t> slots_;  // open addressing, 0 for a free slot; empty until a search gets past the gate
  // A folder of the second reading, and the folders of the first it stood for; the
  // pair added last, for runs of one folder.
  std::unordered_map<uint64_t, std::vector<uint64_t>> other_readings_;
  std::pair<uint64_t, uint64_t> last_pair_{0, 0};
};

// The new file name built from the entry line and the path line (title, extension,
// trimming, swapping, joining, the character pass), before the rename decision and the
// Various prefixes. A title that already ends with the extension, in any ASCII letter
// case, does not get it a second time ("01 Intro.mp3" for 01 Intro.mp3). The pass
// never touches a byte of a well-formed UTF-8 character, and where a cut at 255 (of
// the entry line, or of the joined name) would split one, the character is dropped
// whole. The lines are taken as read (kEntryLineLimit).
toolbox::Str255 JoinedNewName(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options);

// Why an entry that the rules select (a music file, a new name smart renaming or -f
// takes) still gets no command. The user is told of each, by a short fixed reason.
enum class LeftOut : uint8_t {
  kNone,
  kUrl,                // a URL names no file
  kPathTooLong,        // longer than 255 characters: cut, it would name another file
  kEmptyName,          // the new name is empty or nothing but the extension
  kHoldsQuote,         // a double quote would end the quoted name early
  kHoldsNul,           // no file name holds a NUL
  kNamesTheScript,     // its ren would rename the running script
  kNamesAFolder,       // an empty or all-dots last part names a folder
  kHoldsWildcard,      // the interpreter would take it as a pattern
  kEndsInBlankOrDot,   // the file system would drop them and name another file
  kHidesTheFile,       // the new name begins with "."
  kNamesACreatedFile,  // an earlier command of the run creates the file it names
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
// has no ".MP" or smart renaming says no; it gets no line, and a reason, when its path
// line is a URL, when a new name that is empty or nothing but the extension would
// result, or a path line that cannot be written safely (longer than 255 characters,
// holding a quote or a NUL, naming the script or a folder, and where the platform
// needs it, holding a wildcard or ending in a blank or a dot), or a new name that
// would hide the file where such names are hidden. With `created`, an entry whose path
// names a file that an earlier command of the run creates gets no line either, and one
// that gets a line adds its new name there. The line may be longer than 255 characters.
RenameDecision DecideRename(std::string_view entry_line, std::string_view path_line, const ConvertOptions& options,
                            CreatedNames* created = nullptr);

// DecideRename's line alone.
std::optional<std::string> RenameLine(std::string_view entry_line, std::string_view path_line,
                                      const ConvertOptions& options);

// What the entries of one scan share: the options, made once at its start, the names
// its commands create and the count of ren lines written. Made once the scan's
// encoding is installed (ScopedScriptEncoding), whose playlist code page the names are
// compared in.
struct ConvertRun {
  explicit ConvertRun(const ConvertOptions& run_options) : options(run_options) {}

  ConvertOptions options;
  CreatedNames created;
  int32_t rename_count = 0;
};

// What failed during one step of the scan.
enum class ScanFault { kNone, kPlaylistRead, kScriptWrite };

// Reads exactly one line, the path line that follows `entry_line`, from `playlist` and
// writes the ren line, if any, to `script`, counting it in run.rename_count; an entry
// left out for a reason gets its NotRenamedLine on the console. `run` is the scan's
// (one for all its entries). A file error is left pending and reported by which file
// it hit.
// `entry_line` may be a view from playlist.ReadLineView, read with kEntryLineLimit.
ScanFault ConvertEntry(std::string_view entry_line, platform::TextFile& playlist, platform::TextFile& script,
                       ConvertRun& run);

}  // namespace tool
