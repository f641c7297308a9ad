// Directory mode: one move command per subdirectory whose name holds blanks,
// underscores or control characters, and one console line per subdirectory.
#include "tool/directory_mode.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "tool/options.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

// Where the conversion must look at a byte: the members of DirBlankSet, and the bytes
// that may lead a UTF-8 character, which is passed over whole. Folder names stop it
// every few bytes, where a sixteen-byte search costs more than it saves (bench/
// convert_bench: 447 ns against 276 ns for a name of 240 bytes), so it copies byte by
// byte and looks up each in this set.
constexpr platform::ByteSet kDirStops =
    DirBlankSet | platform::ByteSet::Where([](uint8_t c) { return c >= 0xC2 && c <= 0xF4; });

}  // namespace

std::string ConvertDirectoryName(std::string_view name, uint8_t replacement) {
  // Where names are characters rather than bytes (Windows), the byte 255 of the rule is
  // the character the platform says stands for it, found and written as such.
  const std::string_view of_255 = platform::NameTextOf255();
  const char replacement_byte = static_cast<char>(replacement);
  const std::string_view written = replacement == 255 ? of_255 : std::string_view(&replacement_byte, 1);
  const std::size_t n = name.size();
  // Room for every member to grow to what replaces it.
  std::string converted(n * written.size(), '\0');
  char* const out = converted.data();
  std::size_t w = 0;
  const auto put = [&](std::string_view piece) {
    std::memcpy(out + w, piece.data(), piece.size());
    w += piece.size();
  };
  for (std::size_t i = 0; i < n;) {
    if (!kDirStops.Contains(static_cast<uint8_t>(name[i]))) {
      out[w++] = name[i++];
      continue;
    }
    if (const std::size_t length = platform::Utf8SequenceAt(name, i)) {
      const std::string_view character = name.substr(i, length);
      put(character == of_255 ? written : character);
      i += length;
      continue;
    }
    if (DirBlankSet.Contains(static_cast<uint8_t>(name[i]))) put(written); else out[w++] = name[i];
    ++i;
  }
  converted.resize(w);
  return converted;
}

namespace {

// The subdirectories of the current directory, in the order the search yields them.
// The names are all taken before the first move, so that a folder renamed while the
// search runs is not met again under its new name.
std::vector<std::string> SubdirectoryNames() {
  std::vector<std::string> names;
  platform::DirSearch search;
  // This mask admits directories and plain files, never hidden or system entries.
  for (bool found = search.First("*.*", platform::kAttrDirectory); found; found = search.Next()) {
    const platform::DirEntry& entry = search.entry();
    // Files, "." and ".." and every name beginning with a dot are passed over.
    if ((entry.attr & platform::kAttrDirectory) != 0 && !entry.name.empty() && entry.name[0] != '.')
      names.push_back(entry.name);
  }
  return names;
}

// True when the current directory holds an entry of that name, of any kind.
bool EntryExists(const std::string& name) {
  // FileExists takes "?" and "*" as a pattern; such names (possible on POSIX) are
  // compared with each entry instead. The name is taken whole: in UTF-8 a Windows name
  // may be longer than 255 bytes, and cut it would name nothing.
  if (name.find_first_of("?*") == std::string::npos) return toolbox::LongFileExists(name);
  platform::DirSearch search;
  for (bool found = search.First("*.*", platform::kAttrAnyFile); found; found = search.Next())
    if (search.entry().name == name) return true;
  return false;
}

void ConvertSubdirectory(const std::string& old_name, uint8_t replacement) {
  platform::Console& console = platform::TheConsole();
  const std::string new_name = ConvertDirectoryName(old_name, replacement);
  // On screen before the interpreter starts, so that its messages follow on this line.
  console.Write(old_name + " -> " + new_name + "  Res=");
  console.Flush();
  if (new_name == old_name) {
    console.WriteLine(" - SKIPPED (unchanged)");
    return;
  }
  // A quote cannot be written inside a quoted name: the command would split it.
  if (old_name.find('"') != std::string::npos) {
    console.WriteLine(" - SKIPPED (name holds a double quote)");
    return;
  }
  // cmd.exe would put a variable's value for %NAME% into the command and so move
  // another folder; on its command line no way of writing a % keeps it literal.
  if (platform::InterpreterExpandsVariables() && old_name.find('%') != std::string::npos) {
    console.WriteLine(" - SKIPPED (name holds a percent sign)");
    return;
  }
  // cmd.exe's move would overwrite a file of the new name, or move the folder into a
  // folder of that name.
  if (EntryExists(new_name)) {
    console.WriteLine(" - SKIPPED (name exists)");
    return;
  }
  // Long names get their whole command; a cut one would name another folder or none.
  toolbox::RunLongShellCommand("move \"" + old_name + "\" \"" + new_name + "\"");
  const uint16_t io_error = toolbox::LastIoError();
  console.WriteLine(std::to_string(io_error) + " (io)/" + std::to_string(toolbox::LastDosError()) + " (dos)");
}

void ConvertSubdirectoryNames(const std::string& directory) {
  const std::string saved = platform::CurrentDirectory();
  platform::ChangeDirectory(directory);
  // Never convert a directory other than the one meant.
  if (toolbox::LastIoError() != 0) return;
  const uint8_t replacement = DirReplacementChar(UseUnderscores);
  for (const std::string& name : SubdirectoryNames()) ConvertSubdirectory(name, replacement);
  platform::ChangeDirectory(saved);
  toolbox::LastIoError();  // a failed return is not reported
}

}  // namespace

std::optional<Str255> RunDirectoryMode(const std::string& directory) {
  if (directory.empty()) {
    platform::TheConsole().WriteLine("Directory \"\" does not exist using current directory");
    ConvertSubdirectoryNames(platform::CurrentDirectory());
    return std::nullopt;
  }
  // A mistyped name must not convert the folders of wherever the user happens to be.
  if (!toolbox::LongDirectoryExists(directory)) return Str255("Directory \"" + directory + "\" does not exist");
  // The name as given, never cut: a cut one could name another directory.
  ConvertSubdirectoryNames(directory);
  return std::nullopt;
}

}  // namespace tool
