// How sonvia-cmd reads one command: the line forms it takes and the names on it.
// Pure text work, no file system, so it can be tested on its own. It runs once for
// every line of a script, so it searches with the byte scans of platform/byte_scan.h
// and allocates nothing once its buffers have grown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/case_fold.h"

namespace sonvia_cmd {

// A batch line with every "%%" turned into one "%", in `out`. Nothing else is
// expanded: a lone "%" and "%NAME%" stay as written, so a name never changes behind the
// user's back. Gives `line` itself when it holds no "%%" (`out` is then left alone).
std::string_view ExpandPercents(std::string_view line, std::string& out);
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
// must do nothing. The names are views into the text parsed, or into `body` when a
// "> nul" was taken out of it; one object is kept and filled again for every line.
struct Arguments {
  std::vector<std::string_view> names;
  bool output_to_nul = false;
  std::string refusal;
  std::string body;
};
void ParseArguments(std::string_view rest, Arguments& args);

// The text with a trailing "> nul" / ">nul" taken off, for echo, which prints its
// text as written: names[0]. `refusal` is set as in ParseArguments.
void ParseEchoText(std::string_view rest, Arguments& args);

}  // namespace sonvia_cmd
