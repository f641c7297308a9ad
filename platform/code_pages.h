// Text in the code pages of the system. Windows reads a batch file in the console's
// code page and writes the text files of older programs in its ANSI code page, while
// its names are UTF-16 (UTF-8 inside the programs). POSIX has no code pages: its
// interpreter takes a batch file's bytes as they are, and here only UTF-8 is known.
// One implementation per platform (code_pages.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr unsigned kUtf8CodePage = 65001;

// The code page the platform's interpreter reads a batch file in: on Windows the
// console's output code page, or the OEM code page where there is no console; 0 where
// the interpreter takes the bytes as they are (POSIX).
unsigned ScriptCodePage();

// The code page of text files that do not say theirs: the ANSI code page on Windows;
// 0 on POSIX.
unsigned AnsiCodePage();

// `bytes` of `code_page` as UTF-16; nullopt where they are not text of that code page
// (a byte sequence it does not define), or the code page is not known here.
std::optional<std::u16string> DecodeCodePage(unsigned code_page, std::string_view bytes);

// `text` in `code_page`: nullopt where a character has no form of its own there (no
// look-alike stands in for it, no default character such as "?"), or the code page is
// not known here. Code pages where two characters share a form need the caller's
// check that the result decodes back to `text`.
std::optional<std::string> EncodeCodePage(unsigned code_page, std::u16string_view text);

// `text` in Unicode's composed form (NFC): a letter and its combining accent become
// the one character that holds both. On POSIX, where no name is ever normalised, and
// where the system cannot compose `text`, the text itself.
std::u16string ComposedForm(std::u16string_view text);

// The short (8.3) form the file system gives the existing path `path` (each level that
// has one in its short name), nullopt where there is none (POSIX, a missing file).
std::optional<std::u16string> ShortPathName(std::u16string_view path);

// The text a file name holds where the name rules say byte 255: the byte itself on
// POSIX; U+00FF (ÿ, byte 255 of code page 1252) in UTF-8 on Windows, whose names are
// characters, not bytes.
std::string_view NameTextOf255();

}  // namespace platform
