// POSIX has no code pages: the interpreter reads a batch file's bytes as they are, and
// names are bytes. Only UTF-8 is known here, for the code that converts where code
// pages exist.
#include "platform/code_pages.h"
#include "platform/utf16.h"

namespace platform {

unsigned ScriptCodePage() { return 0; }

unsigned AnsiCodePage() { return 0; }

std::optional<std::u16string> DecodeCodePage(unsigned code_page, std::string_view bytes) {
  if (code_page != kUtf8CodePage) return std::nullopt;
  return StrictUtf16FromUtf8(bytes);
}

std::optional<std::string> EncodeCodePage(unsigned code_page, std::u16string_view text) {
  if (code_page != kUtf8CodePage) return std::nullopt;
  std::string bytes = Utf8FromUtf16(text);
  // A surrogate alone has no UTF-8 form.
  if (!StrictUtf16FromUtf8(bytes)) return std::nullopt;
  return bytes;
}

std::u16string ComposedForm(std::u16string_view text) { return std::u16string(text); }

std::optional<std::u16string> ShortPathName(std::u16string_view) { return std::nullopt; }

std::string_view NameTextOf255() { return "\xFF"; }

}  // namespace platform
