// What each command does, and the messages. Files end as cmd.exe leaves them, wherever
// that loses nothing; where cmd.exe would lose data, reach past the names it was given
// or run something, sonvia-cmd refuses. Unlike cmd.exe it names every failure: one
// line on standard error, the command as written and the reason, and a batch that had
// one ends with 1.
#include "interpreter/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_scan.h"

namespace sonvia_cmd {
namespace {

constexpr std::string_view kNotFound = "The system cannot find the file specified.";
constexpr std::string_view kPathNotFound = "The system cannot find the path specified.";
constexpr std::string_view kFileExists = "A file of the new name already exists.";
constexpr std::string_view kNoWildcards = "Not carried out: wildcards are not expanded.";
constexpr std::string_view kNulInName = "Invalid name: a name holds a NUL byte.";
constexpr std::string_view kUsage =
    "sonvia-cmd, the command interpreter of Sonvia.\r\n"
    "Usage: sonvia-cmd /c BATCHFILE   or   sonvia-cmd /c COMMAND   or   sonvia-cmd /serve\r\n"
    "Commands: ren (rename) SRC DST, move OLD NEW, del NAME, echo, rem.\r\n";

// Writes all of `text` to `fd`; false when the descriptor takes no more.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Serving mode (see Serve): a command's output is not written but kept, in the order
// it was written, for its answer; the caller shows it in its place, which may come
// after later commands have run.
struct Serving {
  struct Kept {
    int fd;
    std::string bytes;
  };
  using Clock = std::chrono::steady_clock;
  // Answers go out in groups of up to this many while moves are quick: one write (and
  // one wake-up of the caller) for several (bench/directory_bench: one write an answer
  // took a fifth more time, groups of 16 a sixth more). A command that ends kAnswerDelay
  // or more after the first answer of its group sends the group, so on a slow file
  // system the answers go out about as the commands end.
  static constexpr int kAnswerGroup = 32;
  static constexpr Clock::duration kAnswerDelay = std::chrono::milliseconds(1);

  int out;
  std::vector<Kept> kept;
  std::size_t kept_size = 0;
  std::string answers;  // not yet sent
  int grouped = 0;      // answers in `answers`
  Clock::time_point first_grouped;

  // The kept output as records in `answers`.
  void TakeKept() {
    for (const Kept& part : kept) {
      answers += part.fd == 1 ? "1 " : "2 ";
      answers += std::to_string(part.bytes.size());
      answers += '\n';
      answers += part.bytes;
    }
    kept.clear();
    kept_size = 0;
  }
  // False when the caller takes no more.
  bool SendAnswers() {
    grouped = 0;
    const bool sent = WriteAll(out, answers);
    answers.clear();
    return sent;
  }
  void Keep(int fd, std::string_view text) {
    if (kept.empty() || kept.back().fd != fd) kept.push_back(Kept{fd, {}});
    kept.back().bytes += text;
    kept_size += text.size();
    // A command that writes much (a long batch) sends it on the way, in order.
    if (kept_size > (1 << 16)) {
      TakeKept();
      SendAnswers();
    }
  }
  // The answer to a command that ended with `status`; false when the caller is gone.
  bool Answer(int status) {
    TakeKept();
    answers += "= ";
    answers += std::to_string(status);
    answers += '\n';
    const Clock::time_point now = Clock::now();
    if (grouped++ == 0) first_grouped = now;
    return (grouped < kAnswerGroup && now - first_grouped < kAnswerDelay) || SendAnswers();
  }
};
Serving* serving = nullptr;

void Write(int fd, std::string_view text) {
  if (serving != nullptr) return serving->Keep(fd, text);
  WriteAll(fd, text);
}

// The command as written, up to its last blank: what a message names.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One line on standard error: the command being carried out and `reason`; the
// command has failed.
void Fail(Session& session, std::string_view reason) {
  std::string& line = session.message;
  line.assign(session.command);
  line += ": ";
  line += reason;
  line += "\r\n";
  Write(2, line);
  session.error_level = 1;
  session.failed = true;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A failed file-system call in words a user of Windows knows.
std::string FileSystemReason(int err) {
  switch (err) {
    case EEXIST:
    case ENOTEMPTY: return std::string(kFileExists);
    case ENOENT: return std::string(kNotFound);
    case ENOTDIR: return std::string(kPathNotFound);
    case ENAMETOOLONG: return "Invalid name: the name is too long.";
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: return "Access is denied.";
    case kNoSafeRename:
      return "Not renamed: this file system cannot rename without the risk of replacing an existing name.";
    default: return std::string(std::strerror(err)) + ".";
  }
}

// A NUL byte would end the name early at the system call, so it would reach another
// name than the one written.
bool HoldsNul(const std::vector<std::string_view>& names) {
  for (const std::string_view name : names)
    if (std::memchr(name.data(), '\0', name.size()) != nullptr) return true;
  return false;
}

// Two names in session.args, or the command's message. Empty names count as missing,
// as in cmd.exe.
bool TakeTwoNames(std::string_view command, std::string_view rest, Session& session) {
  Arguments& args = session.args;
  ParseArguments(rest, args);
  if (!args.refusal.empty()) {
    Fail(session, args.refusal);
    return false;
  }
  if (HoldsNul(args.names)) {
    Fail(session, kNulInName);
    return false;
  }
  if (args.names.size() < 2 || args.names[0].empty() || args.names[1].empty()) {
    Fail(session, "Argument missing: " + std::string(command) + " takes two names.");
    return false;
  }
  // cmd.exe on Windows refuses this too; Wine's would rename with the first two, and
  // a stray quote inside a name is the usual cause, which would rename the wrong file.
  if (args.names.size() > 2) {
    Fail(session, "Not carried out: " + std::string(command) + " takes two names, " +
                      std::to_string(args.names.size()) + " were given (a double quote inside a name?).");
    return false;
  }
  return true;
}

// `name` with every "\" read as "/", in session.name, as cmd.exe reads a path.
std::string_view WithSlashes(Session& session, std::string_view name) {
  session.name.assign(name);
  for (char& c : session.name)
    if (c == '\\') c = '/';
  return session.name;
}

// Gives `source` the name `new_name` in its own directory, never replacing anything
// nor making a twin of another name. A name given its own name again is left alone:
// silently by ren, with a message by move, as cmd.exe does. `slashes`: a source that
// names nothing as written is looked for with its backslashes read as "/".
void RenameInItsDirectory(Session& session, std::string_view source, std::string_view new_name,
                          bool own_name_is_an_error, bool slashes) {
  const std::string_view base = source.substr(DirectoryPart(source).size());
  if (base.empty() || base == "." || base == "..") {
    return Fail(session, "Invalid parameter: the source is no name of its own (\".\", \"..\" or ending in \"/\").");
  }
  int err = session.names.Rename(source, new_name);
  if (err == kSourceMissing && slashes && source.find('\\') != std::string_view::npos)
    return RenameInItsDirectory(session, WithSlashes(session, source), new_name, own_name_is_an_error, false);
  if (err == 0) {
    session.error_level = 0;
  } else if (err == kSourceMissing) {
    Fail(session, HasWildcard(source) ? kNoWildcards : kNotFound);
  } else if (err == kSourceAmbiguous) {
    Fail(session, "Not carried out: the name matches several files in other letter case.");
  } else if (err == kOwnName) {
    if (own_name_is_an_error) return Fail(session, "Invalid parameter: the new name is the old name.");
    session.error_level = 0;
  } else if (err == EEXIST && !session.names.Twin().empty() && session.names.Twin() != new_name) {
    // The entry in the way differs in letter case: say which it is, or the user looks
    // for the name as written and finds none.
    Fail(session, "A file of the new name already exists: " + Quoted(session.names.Twin()) + ".");
  } else {
    Fail(session, FileSystemReason(err));
  }
}

void Rem(std::string_view, Session& session) { session.error_level = 0; }

void Echo(std::string_view rest, Session& session) {
  ParseEchoText(rest, session.args);
  if (!session.args.refusal.empty()) return Fail(session, session.args.refusal);
  session.error_level = 0;
  std::string_view text = session.args.names[0];
  std::string_view trimmed = Trimmed(text);
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
  if (EqualsIgnoringCase(trimmed, "off")) {
    session.echo_on = false;
    return;
  }
  if (EqualsIgnoringCase(trimmed, "on")) {
    session.echo_on = true;
    return;
  }
  if (session.output_to_nul || session.args.output_to_nul) return;
  if (trimmed.empty()) {
    Write(1, session.echo_on ? "Echo is ON\r\n" : "Echo is OFF\r\n");
    return;
  }
  // Exactly one delimiter after the word goes; the rest is printed as written.
  if (text.front() == ' ' || text.front() == '\t') text.remove_prefix(1);
  session.message.assign(text);
  session.message += "\r\n";
  Write(1, session.message);
}

// ren SRC DST: DST is a bare name in SRC's directory; a name holding a separator is
// refused, as cmd.exe refuses it, so ren never moves anything elsewhere.
void Ren(std::string_view rest, Session& session) {
  if (!TakeTwoNames("ren", rest, session)) return;
  const std::string_view target = session.args.names[1];
  if (HasSeparator(target))
    return Fail(session, "Invalid parameter: the new name holds a folder; ren renames in the source's own folder.");
  if (HasWildcard(target)) return Fail(session, kNoWildcards);
  RenameInItsDirectory(session, session.args.names[0], target, false, true);
}

// move OLD NEW: both in the current directory. Unlike cmd.exe it never replaces an
// existing NEW and never moves OLD into a directory called NEW. A backslash is an
// ordinary byte of a POSIX name (the directory mode may meet such folders).
void Move(std::string_view rest, Session& session) {
  if (!TakeTwoNames("move", rest, session)) return;
  for (const std::string_view name : session.args.names)
    if (name.find('/') != std::string_view::npos)
      return Fail(session, "Invalid parameter: move renames in the current folder only.");
  if (HasWildcard(session.args.names[1])) return Fail(session, kNoWildcards);
  RenameInItsDirectory(session, session.args.names[0], session.args.names[1], true, false);
}

// del NAME...: files only. A name that names nothing as written is looked for with its
// backslashes read as "/", as cmd.exe reads it.
void Del(std::string_view rest, Session& session) {
  Arguments& args = session.args;
  ParseArguments(rest, args);
  if (!args.refusal.empty()) return Fail(session, args.refusal);
  if (args.names.empty()) return Fail(session, "Argument missing: del takes a name.");
  if (HoldsNul(args.names)) return Fail(session, kNulInName);
  session.error_level = 0;
  // With several names, each reason says which one it is about.
  const auto fail = [&](std::string_view name, std::string_view reason) {
    Fail(session, args.names.size() > 1 ? Quoted(name) + ": " + std::string(reason) : std::string(reason));
  };
  for (const std::string_view name : args.names) {
    std::optional<std::string> found = session.names.Resolve(name);
    if (!found && name.find('\\') != std::string_view::npos) found = session.names.Resolve(WithSlashes(session, name));
    if (!found) {
      fail(name, HasWildcard(name) ? kNoWildcards : kNotFound);
      continue;
    }
    struct stat st;
    if (lstat(found->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      fail(name, "Not carried out: " + Quoted(name) + " is a folder; del removes files only.");
      continue;
    }
    if (const int err = session.names.RemoveFile(*found); err != 0) fail(name, FileSystemReason(err));
  }
}

// The first CR or LF of p[0..n), n when there is none.
std::size_t LineEnd(const char* p, std::size_t n) { return platform::FindFirst<platform::kLineEndBytes>(p, n); }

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

// The /c text names a batch file: run it. It is never handed to another program. The
// run's exit status is 0 when every command did what it says, else 1.
bool RunNamedBatch(const CommandLine& command, Session& session) {
  if (!IsBatchName(command.word) || command.word.find('\0') != std::string_view::npos) return false;
  const auto found = session.names.Resolve(command.word);
  struct stat st;
  if (!found || stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  ParseArguments(command.rest, session.args);
  if (!session.args.refusal.empty()) {
    Fail(session, session.args.refusal);
    return true;
  }
  session.output_to_nul = session.args.output_to_nul;
  const std::string_view batch_command = session.command;
  RunBatch(*found, session);
  session.command = batch_command;
  session.error_level = session.failed ? 1 : 0;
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
  if (in_batch) line = ExpandPercents(line, session.expanded);
  const CommandLine command = SplitCommand(line);
  if (command.text.empty()) return;
  if (in_batch && session.echo_on && !command.silent && !session.output_to_nul)
    Write(1, "\r\n" + session.prompt + std::string(command.text) + " \r\n");
  session.command = Trimmed(command.text);
  if (const Command* found = FindCommand(command.word)) return found->run(command.rest, session);
  if (!in_batch && RunNamedBatch(command, session)) return;
  Write(2, "Can't recognize '" + std::string(command.text) +
               "' as an internal or external command, or batch script.\r\n");
  session.error_level = 9009;
  session.failed = true;
}

void RunBatch(const std::string& path, Session& session) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    session.command = path;
    return Fail(session, FileSystemReason(errno));
  }
  session.prompt = CurrentPrompt();
  std::string pending;  // a line that runs past the end of the buffer
  bool skip_lf = false;  // the last line ended with CR: a LF right after it belongs to it
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t size = static_cast<std::size_t>(n);
    std::size_t start = 0;
    if (skip_lf) {
      skip_lf = false;
      if (buffer[0] == '\n') start = 1;
    }
    for (std::size_t i = start + LineEnd(buffer + start, size - start); i < size; i += LineEnd(buffer + i, size - i)) {
      const std::string_view piece(buffer + start, i - start);
      if (pending.empty()) {
        RunLine(piece, session, true);
      } else {
        pending += piece;
        RunLine(pending, session, true);
        pending.clear();
      }
      const bool cr = buffer[i] == '\r';
      ++i;
      if (cr) {
        if (i == size) {
          skip_lf = true;
        } else if (buffer[i] == '\n') {
          ++i;
        }
      }
      start = i;
    }
    pending.append(buffer + start, size - start);
  }
  close(fd);
  if (!pending.empty()) RunLine(pending, session, true);
}

int Serve(int in, int out) {
  Session session;
  // The caller's first moves are in the current directory, and it starts us while it
  // reads that directory itself.
  session.names.ReadAhead("");
  Serving state{out, {}, 0, {}, 0, {}};
  serving = &state;
  std::string pending;  // a command whose NUL has not come yet
  char buffer[1 << 16];
  const auto carry_out = [&](std::string_view text) {
    session.error_level = 0;
    session.failed = false;
    session.output_to_nul = false;
    RunLine(text, session, false);
    return state.Answer(session.error_level);
  };
  int status = 0;
  for (;;) {
    // Every answer is out before the next wait for commands.
    if (state.grouped > 0 && !state.SendAnswers()) {
      status = 1;
      break;
    }
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status = n == 0 ? 0 : 1;
      break;
    }
    std::string_view rest(buffer, static_cast<std::size_t>(n));
    bool ok = true;
    for (const char* nul; ok && (nul = static_cast<const char*>(std::memchr(rest.data(), '\0', rest.size()))) != nullptr;) {
      const std::string_view piece = rest.substr(0, static_cast<std::size_t>(nul - rest.data()));
      rest.remove_prefix(piece.size() + 1);
      if (pending.empty()) {
        ok = carry_out(piece);
      } else {
        pending += piece;
        ok = carry_out(pending);
        pending.clear();
      }
    }
    if (!ok) {
      status = 1;
      break;
    }
    pending += rest;
  }
  serving = nullptr;
  return status;
}

int Main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "/?") == 0) {
    Write(1, kUsage);
    return 0;
  }
  // The switch may carry the command in the same argument ("/c del kalvo.bat > nul",
  // "/cdel kalvo.bat"), as cmd.exe takes it from a Windows command line.
  const std::string_view first = argc >= 2 ? argv[1] : "";
  if (argc == 2 && EqualsIgnoringCase(first, "/serve")) {
    if (fcntl(3, F_GETFD) < 0) {
      Write(2, "sonvia-cmd /serve: file descriptor 3, for the replies, is not open.\r\n");
      return 1;
    }
    return Serve(0, 3);
  }
  if (first.size() < 2 || !EqualsIgnoringCase(first.substr(0, 2), "/c")) {
    Write(2, kUsage);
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
