// The rename script in the code page its interpreter reads.
#include "tool/script_encoding.h"

#include <string>

#include "platform/ascii.h"
#include "platform/byte_file.h"
#include "platform/errors.h"
#include "platform/utf16.h"
#include "platform/utf8.h"
#include "tool/batch_text.h"
#include "tool/convert.h"

namespace tool {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPlaylistExtension8 = ".m3u8";

std::u16string AsciiUnits(std::string_view text) { return std::u16string(text.begin(), text.end()); }

const ScriptEncoding* active = nullptr;

}  // namespace

void EncodingSurvey::Add(std::string_view bytes) {
  if (head_.size() < kByteOrderMark.size()) head_.append(bytes.substr(0, kByteOrderMark.size() - head_.size()));
  if (!well_formed_ || bytes.empty()) return;
  std::string text = pending_;
  text.append(bytes);
  // A character cut at the end of the piece waits for the next one; its lead byte is
  // among the last three, and no character holds a lead byte after its first.
  std::size_t cut = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const std::size_t at = text.size() - back;
    const std::size_t length = platform::Utf8LengthOfLead(static_cast<uint8_t>(text[at]));
    if (length != 0) {
      if (length > back) cut = at;
      break;
    }
  }
  const std::string_view whole(text.data(), cut);
  well_formed_ = platform::IsWellFormedUtf8(whole);
  high_ = high_ || !platform::IsAscii(whole);
  pending_.assign(text, cut);
}

bool EncodingSurvey::BeginsWithByteOrderMark() const { return head_ == kByteOrderMark; }

bool EncodingSurvey::IsUtf8WithHighBytes() const { return well_formed_ && pending_.empty() && high_; }

bool EncodingSurvey::Settled() const {
  // No mark can come once the first bytes are other ones, and no UTF-8 once a byte is
  // out of place.
  return BeginsWithByteOrderMark() || (!well_formed_ && !kByteOrderMark.starts_with(head_));
}

namespace {

bool NamedUtf8(std::string_view playlist_name) {
  return playlist_name.size() >= kPlaylistExtension8.size() &&
         platform::EqualsIgnoringAsciiCase(playlist_name.substr(playlist_name.size() - kPlaylistExtension8.size()),
                                           kPlaylistExtension8);
}

}  // namespace

unsigned PlaylistCodePage(std::string_view playlist_name, const EncodingSurvey& survey, unsigned ansi_code_page) {
  if (survey.BeginsWithByteOrderMark() || NamedUtf8(playlist_name) || survey.IsUtf8WithHighBytes())
    return platform::kUtf8CodePage;
  return ansi_code_page;
}

bool EncodingSettled(std::string_view playlist_name, const EncodingSurvey& survey) {
  return NamedUtf8(playlist_name) || survey.Settled();
}

ScriptEncoding::ScriptEncoding(unsigned playlist_code_page, unsigned script_code_page)
    : playlist_code_page_(playlist_code_page), script_code_page_(script_code_page), ascii_as_is_(false) {
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  ascii_as_is_ = Decoded(ascii) == AsciiUnits(ascii) && Encoded(AsciiUnits(ascii)) == ascii;
}

std::optional<std::u16string> ScriptEncoding::Decoded(std::string_view playlist_text) const {
  return platform::DecodeCodePage(playlist_code_page_, playlist_text);
}

std::optional<std::string> ScriptEncoding::Encoded(std::u16string_view text) const {
  std::optional<std::string> bytes = platform::EncodeCodePage(script_code_page_, text);
  // Where a code page gives two characters one form, the second would come back as
  // the first: a look-alike after all.
  if (!bytes || platform::DecodeCodePage(script_code_page_, *bytes) != text) return std::nullopt;
  return bytes;
}

std::string ScriptEncoding::Reason(std::string_view what) const {
  return std::string(what) + " in code page " + std::to_string(script_code_page_);
}

ScriptLine ScriptEncoding::Convert(std::string_view ren_line) const {
  if (ascii_as_is_ && platform::IsAscii(ren_line)) return {std::string(ren_line), {}};
  // Any other line than a ren line is taken as one name.
  std::string_view head, path, middle, name = ren_line, tail;
  if (const std::optional<QuotedNames> names = SplitRenameLine(ren_line)) {
    head = kRenameHead;
    path = names->path;
    middle = kRenameMiddle;
    name = names->new_name;
    tail = kRenameTail;
  }
  const std::optional<std::u16string> path_text = Decoded(path), name_text = Decoded(name);
  if (!path_text || !name_text) {
    return {{}, playlist_code_page_ == platform::kUtf8CodePage
                    ? std::string("not UTF-8")
                    : "invalid in code page " + std::to_string(playlist_code_page_)};
  }
  const std::optional<std::string> name_bytes = Encoded(platform::ComposedForm(*name_text));
  if (!name_bytes) return {{}, Reason("name not")};
  std::optional<std::string> path_bytes = Encoded(*path_text);
  if (!path_bytes) {
    // The file's short name, found where the script will run it: here.
    std::u16string unescaped;
    NameOfBatchText(std::u16string_view(*path_text), unescaped);
    if (const std::optional<std::u16string> short_path = platform::ShortPathName(unescaped))
      path_bytes = Encoded(BatchTextOfName(std::u16string_view(*short_path)));
    if (!path_bytes) return {{}, Reason("path not")};
  }
  ScriptLine converted;
  converted.line.append(head).append(*path_bytes).append(middle).append(*name_bytes).append(tail);
  if (converted.line.size() > kMaxRenameLine) return {{}, Reason("too long")};
  return converted;
}

std::optional<std::string> ScriptEncoding::ComposedName(std::string_view new_name) const {
  if (platform::IsAscii(new_name)) return std::nullopt;
  const std::optional<std::u16string> text = Decoded(new_name);
  if (!text) return std::nullopt;
  // Compared as bytes: a code page's decoding may compose by itself.
  std::optional<std::string> composed = platform::EncodeCodePage(playlist_code_page_, platform::ComposedForm(*text));
  if (composed == new_name) return std::nullopt;
  return composed;
}

std::string ScriptEncoding::TextInside(std::string_view playlist_text) const {
  if (playlist_code_page_ == platform::kUtf8CodePage) return std::string(playlist_text);
  const std::optional<std::u16string> text = Decoded(playlist_text);
  return text ? platform::Utf8FromUtf16(*text) : std::string(playlist_text);
}

const ScriptEncoding* ActiveScriptEncoding() { return active; }

std::string TextInside(const ScriptEncoding* encoding, std::string_view playlist_text) {
  return encoding != nullptr ? encoding->TextInside(playlist_text) : std::string(playlist_text);
}

ScopedScriptEncoding::ScopedScriptEncoding(const std::string& playlist_name) : previous_(active) {
  const unsigned script_code_page = platform::ScriptCodePage();
  if (script_code_page == 0) return;  // the interpreter takes the script's bytes as they are
  // Read through once before the scan: whether the whole file is UTF-8 decides.
  platform::ByteFile playlist;
  playlist.Assign(playlist_name);
  playlist.Reset();
  EncodingSurvey survey;
  std::string buffer(1 << 16, '\0');
  // Read no further than the answer needs: a playlist that names or marks itself UTF-8
  // or shows a byte UTF-8 has no place for is decided, however long it is (a device
  // that never ends included).
  while (!platform::IoErrorPending() && !EncodingSettled(playlist_name, survey)) {
    const std::size_t got = playlist.Read(buffer.data(), buffer.size());
    if (got == 0) break;
    survey.Add(std::string_view(buffer.data(), got));
  }
  if (playlist.IsOpen()) playlist.Close();
  if (platform::TakeIoError() != 0) {
    ok_ = false;
    return;
  }
  encoding_.emplace(PlaylistCodePage(playlist_name, survey, platform::AnsiCodePage()), script_code_page);
  active = &*encoding_;
}

ScopedScriptEncoding::~ScopedScriptEncoding() { active = previous_; }

bool ScriptTextAsNames(std::string_view script_text, std::string& names, unsigned code_page) {
  if (code_page == 0) {
    names.assign(script_text);
    return true;
  }
  const std::optional<std::u16string> text = platform::DecodeCodePage(code_page, script_text);
  if (!text) return false;
  names = platform::Utf8FromUtf16(*text);
  return true;
}

std::optional<std::string> ScriptTextAsNames(std::string_view script_text, unsigned code_page) {
  std::string names;
  if (!ScriptTextAsNames(script_text, names, code_page)) return std::nullopt;
  return names;
}

}  // namespace tool
