// sonvia-cmd's reading of a line. Two properties:
// - a ren line as Sonvia writes it, from any two names without a double quote and
//   without a line end (each % doubled in the batch file), reads back as exactly those
//   two names, whatever & | < > ^ % blanks, tabs or other bytes they hold, with the
//   command word found and nothing refused or redirected;
// - any line at all is read without a fault, and no name read holds a double quote.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "interpreter/commands.h"
#include "interpreter/syntax.h"

namespace {

using fuzz_support::DoublePercents;
using fuzz_support::Printable;

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, Printable(line).c_str());
  std::abort();
}

// A name as it can stand between quotes: no quote, no line end.
std::string QuotableName(std::string_view bytes) {
  std::string name;
  for (const char c : bytes)
    if (c != '"' && c != '\r' && c != '\n') name += c;
  return name;
}

void CheckAnyLine(std::string_view line) {
  const std::string expanded = sonvia_cmd::ExpandPercents(line);
  for (const std::string_view text : {line, std::string_view(expanded)}) {
    const sonvia_cmd::CommandLine command = sonvia_cmd::SplitCommand(text);
    if (command.word.find('"') != std::string_view::npos) Fail("a command word holds a quote", text);
    sonvia_cmd::FindCommand(command.word);
    sonvia_cmd::Arguments args;
    sonvia_cmd::ParseArguments(command.rest, args);
    for (const std::string_view name : args.names)
      if (name.find('"') != std::string_view::npos) Fail("a name holds a quote", text);
    if (!args.refusal.empty() && !args.names.empty()) Fail("names read from a refused line", text);
    sonvia_cmd::ParseEchoText(command.rest, args);
  }
}

void CheckRenLine(std::string_view source, std::string_view target, uint8_t form) {
  // The ways a ren line may begin: Sonvia writes the first; people write the others.
  static constexpr std::string_view kHeads[] = {"ren ", "rename ", "REN ", "Ren\t", "  @ren ", "@ @rename  "};
  std::string line(kHeads[form % std::size(kHeads)]);
  line += "\"" + DoublePercents(source) + "\" \"" + DoublePercents(target) + "\"";
  const bool to_nul = form & 0x80;
  if (to_nul) line += " > nul";
  const std::string expanded = sonvia_cmd::ExpandPercents(line);
  const sonvia_cmd::CommandLine command = sonvia_cmd::SplitCommand(expanded);
  const sonvia_cmd::Command* found = sonvia_cmd::FindCommand(command.word);
  if (found == nullptr || (found->name != "ren" && found->name != "rename")) Fail("ren not found", line);
  sonvia_cmd::Arguments args;
  sonvia_cmd::ParseArguments(command.rest, args);
  if (!args.refusal.empty()) Fail("ren line refused", line);
  if (args.output_to_nul != to_nul) Fail("output to nul read wrongly", line);
  if (args.names != std::vector<std::string_view>{source, target}) Fail("names read back differ", line);
}

}  // namespace

// The input: a line, and also two names (split at the first quote, the quotes and line
// ends left out) with a form byte that picks how the ren line begins.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckAnyLine(text);
  if (text.empty()) return 0;
  const auto form = static_cast<uint8_t>(text[0]);
  const std::string_view rest = text.substr(1);
  const std::size_t split = rest.find('"');
  const std::string source = QuotableName(rest.substr(0, split));
  const std::string target = split == std::string_view::npos ? std::string() : QuotableName(rest.substr(split + 1));
  CheckRenLine(source, target, form);
  return 0;
}
