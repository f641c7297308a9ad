// The rename script in the code page its interpreter reads. cmd.exe reads a batch file
// in the console's code page, while a playlist is UTF-8 or in the ANSI code page and
// names inside the program are UTF-8 (Windows). Here a playlist's encoding is decided,
// each finished ren line is converted to the interpreter's code page strictly, and a
// script's text is read back as names. Where the interpreter takes a batch file's
// bytes as they are (POSIX), the scan installs no encoding and nothing is converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_pages.h"

namespace tool {

// What a playlist's bytes tell of its encoding, gathered piece by piece as it is read.
class EncodingSurvey {
 public:
  void Add(std::string_view bytes);
  // True when the bytes begin with the UTF-8 byte-order mark EF BB BF.
  bool BeginsWithByteOrderMark() const;
  // True when all the bytes added are well-formed UTF-8 (no character cut at the end
  // either) and one of them is 128 or more.
  bool IsUtf8WithHighBytes() const;
  // True when no bytes added later can change what these tell: they begin with the
  // byte-order mark, or they hold a byte UTF-8 has no place for and begin otherwise.
  bool Settled() const;

 private:
  std::string head_;     // the first three bytes
  std::string pending_;  // a character the last piece ended inside
  bool well_formed_ = true;
  bool high_ = false;
};

// The code page of a playlist: UTF-8 when its bytes begin with the byte-order mark,
// its name ends in ".m3u8" in any letter case, or its bytes are well-formed UTF-8
// holding a byte of 128 or more; otherwise `ansi_code_page`, the code page Windows'
// players write ".m3u" files in. A playlist of ASCII bytes only is ANSI, and reads
// the same in either.
unsigned PlaylistCodePage(std::string_view playlist_name, const EncodingSurvey& survey, unsigned ansi_code_page);

// True when PlaylistCodePage's answer for the playlist can no longer change, however
// many bytes follow those surveyed: its name or its bytes have settled it.
bool EncodingSettled(std::string_view playlist_name, const EncodingSurvey& survey);

// A finished ren line for the script, or why it cannot be written.
struct ScriptLine {
  std::string line;    // in the script's code page, when `reason` is empty
  std::string reason;  // "name not in code page 437", "path not in code page 437", "not UTF-8", ...
};

// A playlist's code page and the script's, for one scan.
class ScriptEncoding {
 public:
  ScriptEncoding(unsigned playlist_code_page, unsigned script_code_page);

  // `ren_line`, a line as RenameLine writes it in the playlist's encoding, with both
  // names in the script's code page, strictly: a character that code page lacks is
  // never written as "?" (a wildcard to ren) nor as a look-alike (best fit makes
  // "Søren Ø" "Soren O"), and each name decodes back to exactly its own characters.
  // The new name is composed (NFC) first. A path the code page cannot hold becomes
  // the file's short (8.3) name where the file system gives one it holds. Otherwise
  // the line has a reason: "not UTF-8" (or "invalid in code page N" for a playlist in
  // code page N), "name not in code page S", "path not in code page S", or "too long
  // in code page S" for a line that no longer fits kMaxRenameLine.
  ScriptLine Convert(std::string_view ren_line) const;

  // `new_name`, a new name in the playlist's encoding, as the file its converted line
  // creates is named: composed as Convert composes it, back in the playlist's encoding.
  // nullopt where composing changes nothing (ASCII, or no character to compose), or
  // the composed name has no form in the playlist's encoding (no path line of it can
  // name that file then).
  std::optional<std::string> ComposedName(std::string_view new_name) const;

  // A text of the playlist as names are carried inside (UTF-8), for the console; the
  // bytes themselves where they are no text of the playlist's code page.
  std::string TextInside(std::string_view playlist_text) const;

  unsigned playlist_code_page() const { return playlist_code_page_; }
  unsigned script_code_page() const { return script_code_page_; }

 private:
  std::optional<std::u16string> Decoded(std::string_view playlist_text) const;
  // `text` in the script's code page where it decodes back to `text` exactly.
  std::optional<std::string> Encoded(std::u16string_view text) const;
  std::string Reason(std::string_view what) const;

  unsigned playlist_code_page_;
  unsigned script_code_page_;
  // True when ASCII reads and writes as itself in both code pages (every code page of
  // a Windows console does): a line of ASCII only is then written as it is, which is
  // what its conversion would give.
  bool ascii_as_is_;
};

// The encoding of the scan under way, installed by ScopedScriptEncoding; nullptr
// where there is none (POSIX, or no scan).
const ScriptEncoding* ActiveScriptEncoding();

// A playlist text as the console is given names: ActiveScriptEncoding's TextInside, or
// the text itself where no encoding is installed.
std::string TextInside(const ScriptEncoding* encoding, std::string_view playlist_text);

// For the life of a scan: where the platform's interpreter reads a code page of its
// own, reads the playlist through once (or as far as it takes: EncodingSettled),
// decides its encoding and installs it.
class ScopedScriptEncoding {
 public:
  explicit ScopedScriptEncoding(const std::string& playlist_name);
  ~ScopedScriptEncoding();
  ScopedScriptEncoding(const ScopedScriptEncoding&) = delete;
  ScopedScriptEncoding& operator=(const ScopedScriptEncoding&) = delete;

  // False when the playlist could not be read through; its file error is taken.
  bool ok() const { return ok_; }

 private:
  std::optional<ScriptEncoding> encoding_;
  const ScriptEncoding* previous_;
  bool ok_ = true;
};

// A text of a script this program wrote (a ren line, say) as names are carried inside
// (UTF-8): decoded from `code_page`, by default the interpreter's, or the bytes
// themselves where that is 0 (POSIX). nullopt where the bytes are no text of that
// code page. For reading the script back after its run.
std::optional<std::string> ScriptTextAsNames(std::string_view script_text,
                                             unsigned code_page = platform::ScriptCodePage());
// The same into `names`, its storage kept from call to call (a long script costs no
// allocation per line); false where the bytes are no text of that code page.
bool ScriptTextAsNames(std::string_view script_text, std::string& names,
                       unsigned code_page = platform::ScriptCodePage());

}  // namespace tool
