// What each command does, and the messages: the texts, the line ends and the exit
// codes are those of cmd.exe wherever cmd.exe has one, so output looks the same on
// Linux and Windows. Where cmd.exe would lose data, reach past the names it was given
// or run something, sonvia-cmd refuses and says so.
#include "interpreter/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interpreter/names.h"
#include "interpreter/syntax.h"

namespace sonvia_cmd {
namespace {

constexpr std::string_view kFileExists = "File already exists.\r\n\r\n";
constexpr std::string_view kInvalidParameter = "Invalid parameter.\r\n\r\n";
constexpr std::string_view kArgumentMissing = "Argument missing\r\n";
constexpr std::string_view kInvalidName = "Invalid name.\r\n\r\n";
constexpr std::string_view kUsage =
    "sonvia-cmd, the command interpreter of Sonvia.\r\n"
    "Usage: sonvia-cmd /c BATCHFILE   or   sonvia-cmd /c COMMAND\r\n"
    "Commands: ren (rename) SRC DST, move OLD NEW, del NAME, echo, rem.\r\n";

void Write(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Say(std::string_view message) { Write(2, message); }

void Fail(Session& session, std::string_view message) {
  Say(message);
  session.error_level = 1;
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string WildcardRefusal(std::string_view name) {
  return "Not carried out: wildcards are not expanded (" + Quoted(name) + ").\r\n";
}

// A failed file-system call in cmd.exe's words where it has them.
std::string FileSystemMessage(int err) {
  switch (err) {
    case EEXIST:
    case ENOTEMPTY: return std::string(kFileExists);
    case ENOENT:
    case ENOTDIR: return "Path not found.\r\n\r\n";
    case ENAMETOOLONG: return std::string(kInvalidName);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: return "Access denied.\r\n\r\n";
    case kNoSafeRename:
      return "Not renamed: this file system cannot rename without the risk of replacing an existing "
             "name.\r\n\r\n";
    default: return std::string(std::strerror(err)) + ".\r\n\r\n";
  }
}

// A NUL byte would end the name early at the system call, so it would reach another
// name than the one written.
bool HoldsNul(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (name.find('\0') != std::string::npos) return true;
  return false;
}

// Two names or the command's message. Empty names count as missing, as in cmd.exe.
bool TakeTwoNames(std::string_view command, std::string_view rest, Session& session, Arguments& args) {
  args = ParseArguments(rest);
  if (!args.refusal.empty()) {
    Fail(session, args.refusal);
    return false;
  }
  if (HoldsNul(args.names)) {
    Fail(session, kInvalidName);
    return false;
  }
  if (args.names.size() < 2 || args.names[0].empty() || args.names[1].empty()) {
    Fail(session, kArgumentMissing);
    return false;
  }
  // cmd.exe on Windows refuses this too; Wine's would rename with the first two, and
  // a stray quote inside a name is the usual cause, which would rename the wrong file.
  if (args.names.size() > 2) {
    Fail(session, "Not carried out: " + std::string(command) + " takes two names, " +
                      std::to_string(args.names.size()) + " were given (a double quote inside a name?).\r\n");
    return false;
  }
  return true;
}

// Gives `source` the name `new_name` in its own directory, never replacing anything
// nor making a twin that differs from another name only in letter case. A missing
// source is silent (cmd.exe's behaviour), unless it holds a wildcard: then the user
// expected more than we do and is told. A name given its own name again is left
// alone: silently by ren, with "Invalid parameter." by move, as cmd.exe does.
int RenameInItsDirectory(Session& session, const std::string& source, std::string_view new_name,
                         bool own_name_is_an_error) {
  const std::string_view base = std::string_view(source).substr(DirectoryPart(source).size());
  if (base.empty() || base == "." || base == "..") {
    Say(kInvalidParameter);
    return 1;
  }
  const int err = session.names.Rename(source, new_name);
  if (err == 0) return 0;
  if (err == kSourceMissing) {
    if (!HasWildcard(source)) return 0;
    Say(WildcardRefusal(source));
    return 1;
  }
  if (err == kOwnName) {
    if (!own_name_is_an_error) return 0;
    Say(kInvalidParameter);
    return 1;
  }
  Say(FileSystemMessage(err));
  return 1;
}

void Rem(std::string_view, Session&) {}

void Echo(std::string_view rest, Session& session) {
  const Arguments args = ParseEchoText(rest);
  if (!args.refusal.empty()) {
    Fail(session, args.refusal);
    return;
  }
  std::string_view text = args.names[0];
  std::string_view trimmed = text;
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
  if (EqualsIgnoringCase(trimmed, "off")) {
    session.echo_on = false;
    return;
  }
  if (EqualsIgnoringCase(trimmed, "on")) {
    session.echo_on = true;
    return;
  }
  if (session.output_to_nul || args.output_to_nul) return;
  if (trimmed.empty()) {
    Write(1, session.echo_on ? "Echo is ON\r\n" : "Echo is OFF\r\n");
    return;
  }
  // Exactly one delimiter after the word goes; the rest is printed as written.
  if (text.front() == ' ' || text.front() == '\t') text.remove_prefix(1);
  Write(1, std::string(text) + "\r\n");
}

// ren SRC DST: DST is a bare name in SRC's directory; a name holding a separator is
// refused with cmd.exe's message, so ren never moves anything elsewhere.
void Ren(std::string_view rest, Session& session) {
  Arguments args;
  if (!TakeTwoNames("ren", rest, session, args)) return;
  const std::string& target = args.names[1];
  if (target.find_first_of("/\\") != std::string::npos) return Fail(session, kInvalidParameter);
  if (HasWildcard(target)) return Fail(session, WildcardRefusal(target));
  session.error_level = RenameInItsDirectory(session, args.names[0], target, false);
}

// move OLD NEW: both in the current directory. Unlike cmd.exe it never replaces an
// existing NEW and never moves OLD into a directory called NEW. A backslash is an
// ordinary byte of a POSIX name (the directory mode may meet such folders).
void Move(std::string_view rest, Session& session) {
  Arguments args;
  if (!TakeTwoNames("move", rest, session, args)) return;
  for (const std::string& name : args.names)
    if (name.find('/') != std::string::npos) return Fail(session, kInvalidParameter);
  if (HasWildcard(args.names[1])) return Fail(session, WildcardRefusal(args.names[1]));
  session.error_level = RenameInItsDirectory(session, args.names[0], args.names[1], true);
}

// del NAME...: files only; a missing one gets cmd.exe's message and leaves the error
// level at 0, as there.
void Del(std::string_view rest, Session& session) {
  const Arguments args = ParseArguments(rest);
  if (!args.refusal.empty()) return Fail(session, args.refusal);
  if (args.names.empty()) return Fail(session, kArgumentMissing);
  if (HoldsNul(args.names)) return Fail(session, kInvalidName);
  session.error_level = 0;
  for (const std::string& name : args.names) {
    const auto found = session.names.Resolve(name);
    if (!found) {
      if (HasWildcard(name)) {
        Fail(session, WildcardRefusal(name));
      } else {
        Say(name + ": File Not Found\r\n");
      }
      continue;
    }
    struct stat st;
    if (lstat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      Fail(session, "Not carried out: " + Quoted(name) + " is a directory; del removes files only.\r\n");
      continue;
    }
    if (const int err = session.names.RemoveFile(*found); err != 0) {
      if (err == ENOENT) {
        Say(name + ": File Not Found\r\n");
      } else {
        Fail(session, FileSystemMessage(err));
      }
    }
  }
}

constexpr Command kCommands[] = {
    {"del", Del}, {"echo", Echo}, {"move", Move}, {"rem", Rem}, {"ren", Ren}, {"rename", Ren},
};

bool IsBatchName(std::string_view word) {
  if (word.size() < 4) return false;
  const std::string_view ext = word.substr(word.size() - 4);
  return EqualsIgnoringCase(ext, ".bat") || EqualsIgnoringCase(ext, ".cmd");
}

std::string CurrentPrompt() {
  std::string dir(4096, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return ".>";
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir + ">";
}

// The /c text names a batch file: run it. It is never handed to another program.
bool RunNamedBatch(const CommandLine& command, Session& session) {
  if (!IsBatchName(command.word) || command.word.find('\0') != std::string_view::npos) return false;
  const auto found = session.names.Resolve(std::string(command.word));
  struct stat st;
  if (!found || stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const Arguments args = ParseArguments(command.rest);
  if (!args.refusal.empty()) {
    Fail(session, args.refusal);
    return true;
  }
  session.output_to_nul = args.output_to_nul;
  RunBatch(*found, session);
  return true;
}

}  // namespace

const Command* FindCommand(std::string_view word) {
  for (const Command& command : kCommands)
    if (command.name == word) return &command;
  const Command* found = nullptr;
  for (const Command& command : kCommands) {
    if (!EqualsIgnoringCase(command.name, word)) continue;
    if (found != nullptr) return nullptr;
    found = &command;
  }
  return found;
}

void RunLine(std::string_view line, Session& session, bool in_batch) {
  std::string expanded;
  if (in_batch && line.find("%%") != std::string_view::npos) {
    expanded = ExpandPercents(line);
    line = expanded;
  }
  const CommandLine command = SplitCommand(line);
  if (command.text.empty()) return;
  if (in_batch && session.echo_on && !command.silent && !session.output_to_nul)
    Write(1, "\r\n" + session.prompt + std::string(command.text) + " \r\n");
  if (const Command* found = FindCommand(command.word)) return found->run(command.rest, session);
  if (!in_batch && RunNamedBatch(command, session)) return;
  Say("Can't recognize '" + std::string(command.text) + "' as an internal or external command, or batch script.\r\n");
  session.error_level = 9009;
}

void RunBatch(const std::string& path, Session& session) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(session, FileSystemMessage(errno));
  session.prompt = CurrentPrompt();
  std::string pending;  // a line that runs past the end of the buffer
  bool skip_lf = false;  // the last line ended with CR: a LF right after it belongs to it
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::size_t start = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      const char c = buffer[i];
      if (static_cast<unsigned char>(c) > '\r' && !skip_lf) continue;
      if (skip_lf) {
        skip_lf = false;
        if (c == '\n') {
          start = i + 1;
          continue;
        }
      }
      if (c != '\r' && c != '\n') continue;
      const std::string_view piece(buffer + start, i - start);
      if (pending.empty()) {
        RunLine(piece, session, true);
      } else {
        pending += piece;
        RunLine(pending, session, true);
        pending.clear();
      }
      start = i + 1;
      skip_lf = c == '\r';
    }
    pending.append(buffer + start, static_cast<std::size_t>(n) - start);
  }
  close(fd);
  if (!pending.empty()) RunLine(pending, session, true);
}

int Main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "/?") == 0) {
    Write(1, kUsage);
    return 0;
  }
  // The switch may carry the command in the same argument ("/c del kalvo.bat > nul",
  // "/cdel kalvo.bat"), as cmd.exe takes it from a Windows command line.
  const std::string_view first = argc >= 2 ? argv[1] : "";
  if (first.size() < 2 || !EqualsIgnoringCase(first.substr(0, 2), "/c")) {
    Say(kUsage);
    return 1;
  }
  // One argument is the command text as the caller built it, quotes intact. Several
  // are what a person typed into a Unix shell: joined with blanks, and one holding a
  // blank is quoted again, as a Windows command line would carry it.
  std::string text(first.substr(2));
  if (text.empty() && argc == 3) {
    text = argv[2];
  } else {
    for (int i = 2; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (!text.empty()) text += ' ';
      const bool quote = arg.empty() || (arg.find_first_of(" \t") != std::string_view::npos &&
                                         arg.find('"') == std::string_view::npos);
      if (quote) {
        text += '"';
        text += arg;
        text += '"';
      } else {
        text += arg;
      }
    }
  }
  Session session;
  RunLine(text, session, false);
  return session.error_level;
}

}  // namespace sonvia_cmd
