// How sonvia-cmd reads one command: the line forms it takes and the names on it.
// Pure text work, no file system, so it can be tested on its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sonvia_cmd {

// ASCII letters compared without regard to case; every other byte as it is.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A hash under which names equal by EqualsIgnoringCase hash alike: the key of the
// case-blind index of a directory.
std::size_t HashIgnoringCase(std::string_view text);

// A batch line with every "%%" turned into one "%". Nothing else is expanded: a lone
// "%" and "%NAME%" stay as written, so a name never changes behind the user's back.
std::string ExpandPercents(std::string_view line);

// One line taken apart: leading blanks and tabs, then any "@" (which silences the
// line), then the command word, then the rest as written (its leading blank kept,
// because echo prints what follows exactly one delimiter).
struct CommandLine {
  bool silent = false;
  std::string_view text;  // the line from the command word on: what echo shows
  std::string_view word;  // the command word; a quoted word without its quotes
  std::string_view rest;  // everything after the word
};
CommandLine SplitCommand(std::string_view line);

// The arguments of a command: names and whether standard output goes to nul. A name
// in double quotes runs to the next double quote (a missing closing quote ends it at
// the end of the line); a bare name runs to the next blank, tab or quote. Outside
// quotes, "> nul" and ">nul" send output to the null device; "&", "|", "<", "^" and
// any other ">" are not carried out: `refusal` then holds the message and the command
// must do nothing.
struct Arguments {
  std::vector<std::string> names;
  bool output_to_nul = false;
  std::string refusal;
};
Arguments ParseArguments(std::string_view rest);

// The text with a trailing "> nul" / ">nul" taken off, for echo, which prints its
// text as written. `refusal` is set as in ParseArguments.
Arguments ParseEchoText(std::string_view rest);

}  // namespace sonvia_cmd
