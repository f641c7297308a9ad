// How a name stands in a line of the rename script: between double quotes, every %
// doubled so that no interpreter expands a variable out of a file name. What writes a
// ren line (convert.cpp), what converts it to the interpreter's code page
// (script_encoding.cpp) and what reads it back after the run (rename_check.cpp) all
// go by these, so the three can never read a line differently.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

// The pieces of a ren line: ren "PATH" "NEW NAME"
inline constexpr std::string_view kRenameHead = "ren \"", kRenameMiddle = "\" \"", kRenameTail = "\"";

// The two names of a ren line as they stand between its quotes, % still doubled:
// views into the line.
struct QuotedNames {
  std::string_view path, new_name;
};

// The names of `line` when it has the form of a ren line (ren, a blank, two quoted
// names without quotes in them, a blank between); nullopt otherwise.
inline std::optional<QuotedNames> SplitRenameLine(std::string_view line) {
  if (line.size() < kRenameHead.size() + kRenameMiddle.size() + kRenameTail.size() || !line.starts_with(kRenameHead) ||
      !line.ends_with(kRenameTail))
    return std::nullopt;
  const std::string_view names = line.substr(kRenameHead.size(), line.size() - kRenameHead.size() - kRenameTail.size());
  const std::size_t middle = names.find('"');
  if (middle == std::string_view::npos || names.substr(middle, kRenameMiddle.size()) != kRenameMiddle ||
      names.find('"', middle + kRenameMiddle.size()) != std::string_view::npos)
    return std::nullopt;
  return QuotedNames{names.substr(0, middle), names.substr(middle + kRenameMiddle.size())};
}

// Writes `name` to `out` as it stands in a batch line, every % doubled; gives the end
// of what it wrote. For bytes and for UTF-16 units alike: % is ASCII in every code page.
template <typename Char, typename Out>
Out DoublePercents(std::basic_string_view<Char> name, Out out) {
  for (const Char c : name) {
    *out++ = c;
    if (c == Char{'%'}) *out++ = c;
  }
  return out;
}

// Writes the name that the text `text` of a batch line stands for to `out`, "%%" read
// as "%" (DoublePercents undone); gives the end of what it wrote.
template <typename Char, typename Out>
Out UndoublePercents(std::basic_string_view<Char> text, Out out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    *out++ = text[i];
    if (text[i] == Char{'%'} && i + 1 < text.size() && text[i + 1] == Char{'%'}) ++i;
  }
  return out;
}

// The name `text` stands for, into `name` (its storage kept from call to call).
template <typename Char>
void NameOfBatchText(std::basic_string_view<Char> text, std::basic_string<Char>& name) {
  name.clear();
  if (text.find(Char{'%'}) == std::basic_string_view<Char>::npos) {
    name.assign(text);  // nothing doubled: the text is the name
    return;
  }
  UndoublePercents(text, std::back_inserter(name));
}

// `name` as it stands in a batch line.
template <typename Char>
std::basic_string<Char> BatchTextOfName(std::basic_string_view<Char> name) {
  std::basic_string<Char> text;
  DoublePercents(name, std::back_inserter(text));
  return text;
}

}  // namespace tool
