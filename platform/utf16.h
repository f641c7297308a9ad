// UTF-8, the form names and texts take inside the programs, and UTF-16, the form of
// Windows' wide calls: the conversions at that seam, and a strict one for text read
// from files. Plain code, the same on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// `text` as UTF-16. A UTF-16 unit with no partner (a surrogate alone, which Windows
// allows in names) comes back from the three bytes Utf8FromUtf16 gives it; every other
// byte that is not part of a well-formed UTF-8 character becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// `text` as UTF-8, a surrogate without its partner as its own three bytes (as WTF-8
// writes it), so that Utf16FromUtf8 gives back every UTF-16 text unchanged: a name
// the system hands over names the same entry when it is handed back.
std::string Utf8FromUtf16(std::u16string_view text);

// `text` as UTF-16 when it is well-formed UTF-8 throughout (no lone surrogate, no
// stray byte), else nullopt: for text that must be UTF-8, such as a playlist's.
std::optional<std::u16string> StrictUtf16FromUtf8(std::string_view text);

}  // namespace platform
