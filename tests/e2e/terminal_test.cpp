// Programs on a real terminal (tmux). The start-up step finds the cursor left mid-line
// by the shell and starts a fresh line; titles follow the terminal's width; the
// output-name prompt writes its message at column 4 below what was typed. And the
// console itself: what the POSIX terminal console draws is its cell model, cell by
// cell, with the glyphs, colours and cursor; keys come as the DOS codes; the read line
// edits as typed; the terminal is back in its normal mode after every way the program
// ends. tests/e2e/programs/console_probe.cpp is the program on the screen for those.
// Every wait is on a condition, never a fixed time.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/cell_model.h"
#include "platform/console/glyphs.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_support::BuildProgram;
using testing_support::ExitCodeInto;
using testing_support::NormalMode;
using testing_support::PaneCell;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::ScopedTempDir;
using testing_support::ShellQuoted;
using testing_support::SttyInto;
using testing_support::TmuxSession;
using testing_support::WaitUntil;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The probe with `args` in DIR, then `after` (shell commands), then a long sleep so
  // the screen stays to be read.
  std::string ProbeCommand(const std::string& args, const std::string& after = "") {
    return ShellQuoted(BuildProgram("console_probe")) + " " + args + " " + ShellQuoted(dir_.path()) + "; " +
           after + " sleep 60";
  }
  bool WaitForFile(const std::string& name) {
    return WaitUntil([&] { return ReadFile(dir_ / name).has_value(); });
  }
  ScopedTempDir dir_;
};

TEST_F(TerminalTest, AStartInMidLineBeginsOnAFreshLine) {
  // Standard input from elsewhere changes nothing: the cursor is asked of the terminal.
  for (const char* input : {"", " < /dev/null"}) {
    SCOPED_TRACE(*input ? "input redirected" : "input from the terminal");
    TmuxSession tmux("printf 'left-here'; COMSPEC= " + ShellQuoted(BuildProgram("sonvia")) + " -x" + input +
                         "; echo \"done-$?\"; sleep 60",
                     60, 20);
    ASSERT_TRUE(tmux.ok());
    const std::string screen = tmux.WaitFor("done-");
    const std::string expected =
        "left-here\n"
        "\n"
        "----=[ Sonvia 1.70/Win32 - (c) 2001-2026 Sonvia team, sonvia\n"  // wider than 60: wraps
        "@example.org ]=-\n"
        "\n"
        "----=[ Sonvia - Fatal Error ]=----------------------------\n"  // 58 = 60 - 2
        "\n"
        "Known option: -x\n"
        "\n"
        "Internal version sonvia 1.4 2001/02/23 17:25:20\n"
        "done-1\n";
    EXPECT_EQ(screen.substr(0, expected.size()), expected);
  }
}

TEST_F(TerminalTest, TheOutputNamePromptAnswersBelowTheTypedName) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "present.txt", "x");
  struct Case {
    std::string args, typed, expected;
  } cases[] = {
      {"", "nowhere.txt",
       "Name der auszugebenden Datei: nowhere.txt\n"
       "   Fehler : nicht gefunden: nowhere.txt\n"
       "[]\n"},
      {"", "present.txt", "Name der auszugebenden Datei: present.txt\n[present.txt]\n"},
      {" present.txt", "", "[present.txt]\n"},
  };
  for (const Case& c : cases) {
    TmuxSession tmux("cd " + ShellQuoted(dir.path()) + " && " + ShellQuoted(BuildProgram("output_name_prompt")) +
                         c.args +
                         "; echo \"done-$?\"; sleep 60",
                     60, 20);
    ASSERT_TRUE(tmux.ok());
    if (!c.typed.empty()) {
      tmux.WaitFor("Datei:");  // the pane's text has no trailing blanks
      tmux.SendKeys({c.typed, "Enter"});
    }
    const std::string screen = tmux.WaitFor("done-");
    EXPECT_EQ(screen.substr(0, c.expected.size() + 7), c.expected + "done-0\n") << screen;
  }
}

TEST_F(TerminalTest, TheScreenShowsTheCellModelCellByCell) {
  constexpr int kColumns = 100, kRows = 30;
  TmuxSession tmux(ProbeCommand("screen"), kColumns, kRows);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(WaitForFile("ready"));
  // The model: a line of width, height and cursor, then one line of cells a row.
  std::istringstream model(*ReadFile(dir_ / "model"));
  int width = 0, height = 0, cursor_x = 0, cursor_y = 0;
  model >> width >> height >> cursor_x >> cursor_y;
  ASSERT_EQ(width, kColumns);
  ASSERT_EQ(height, kRows);
  // The terminal gets the cursor last: once it stands there, the pane is whole.
  const std::pair<int, int> cursor(cursor_x - 1, cursor_y - 1);
  EXPECT_TRUE(WaitUntil([&] { return tmux.Cursor() == cursor; })) << tmux.Capture();
  const std::vector<std::vector<PaneCell>> screen = testing_support::PaneGrid(tmux.CaptureColumns(), kColumns, kRows);
  for (int row = 1; row <= kRows; ++row) {
    std::string hex;
    model >> hex;
    ASSERT_EQ(hex.size(), static_cast<std::size_t>(kColumns * 5));
    std::vector<platform::Cell> cells;
    std::vector<uint8_t> characters;
    for (int col = 0; col < kColumns; ++col) {
      const std::string cell = hex.substr(col * 5, 5);
      cells.push_back({static_cast<uint8_t>(std::stoi(cell.substr(0, 2), nullptr, 16)),
                       static_cast<uint8_t>(std::stoi(cell.substr(2, 2), nullptr, 16))});
      characters.push_back(static_cast<uint8_t>(std::stoi(cell.substr(4, 1), nullptr, 16)));
    }
    std::vector<platform::ShownCell> shown;
    platform::ShowRow(cells.data(), characters.data(), kColumns, shown);
    for (int col = 0; col < kColumns; ++col) {
      const PaneCell& got = screen[row - 1][col];
      ASSERT_TRUE(got.glyph == shown[col].glyph() && got.attr == shown[col].attr)
          << "row " << row << ", column " << col + 1 << ": '" << got.glyph << "'/" << std::hex << got.attr
          << " against '" << shown[col].glyph() << "'/" << int(shown[col].attr);
    }
  }
  EXPECT_EQ(tmux.Cursor(), cursor);
  // The row the last scroll took off the screen went to the terminal's history.
  EXPECT_NE(tmux.History().find("Hello, world"), std::string::npos) << tmux.History();
  // Spot checks of what the comparison above stands on.
  const std::vector<std::string> rows = tmux.Rows();
  EXPECT_EQ(rows[2], "esc←[2J←]0;title|tab○|nul |del⌂|☺→▼ end");
  EXPECT_EQ(rows[3], "┌─┐ ││ └─┘ ╔═╗ äöüß ■");
  EXPECT_EQ(rows[4], "Sigur Ró s\u00A0|日 本 |┬¢|ΓÇ«|├|end ├│ä");
  tmux.SendKeys({"q"});
}

TEST_F(TerminalTest, KeysComeAsTheirDosCodes) {
  struct Key {
    std::vector<std::string> names;   // for send-keys
    std::string bytes;                // or these bytes, when no names
    std::vector<int> codes;
  } keys[] = {
      {{"j"}, "", {'j'}},          {{"n"}, "", {'n'}},         {{"x"}, "", {'x'}},
      {{"Escape"}, "", {27}},      {{"Enter"}, "", {13}},      {{"BSpace"}, "", {8}},
      {{"Tab"}, "", {9}},          {{"BTab"}, "", {0, 15}},    {{"Up"}, "", {0, 72}},
      {{"Down"}, "", {0, 80}},     {{"Left"}, "", {0, 75}},    {{"Right"}, "", {0, 77}},
      {{"Home"}, "", {0, 71}},     {{"End"}, "", {0, 79}},     {{"PPage"}, "", {0, 73}},
      {{"NPage"}, "", {0, 81}},    {{"IC"}, "", {0, 82}},      {{"DC"}, "", {0, 83}},
      {{"F1"}, "", {0, 59}},       {{"F5"}, "", {0, 63}},      {{"F10"}, "", {0, 68}},
      {{"F11"}, "", {0, 133}},     {{"F12"}, "", {0, 134}},    {{"M-x"}, "", {0, 45}},
      {{"M-1"}, "", {0, 120}},     {{"C-Up"}, "", {0, 141}},   {{"C-Right"}, "", {0, 116}},
      {{"S-F1"}, "", {0, 84}},     {{}, "\x1b[7~", {0, 71}},   {{}, "\x1b[8~", {0, 79}},
      {{}, "\x1bOa", {0, 141}},    {{}, "\x1b[1;5P", {0, 94}}, {{"C-s"}, "", {19}},
  };
  std::size_t total = 0;
  for (const Key& k : keys) total += k.codes.size();
  TmuxSession tmux(ProbeCommand("keys " + std::to_string(total), SttyInto(dir_ / "stty")), 80, 24);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(WaitForFile("ready"));
  std::vector<int> expected;
  for (const Key& k : keys) {
    if (k.names.empty()) tmux.SendBytes(k.bytes);
    else tmux.SendKeys(k.names);
    expected.insert(expected.end(), k.codes.begin(), k.codes.end());
    // One key at a time: Escape and what follows must not arrive as one sequence.
    std::vector<int> got;
    const bool arrived = WaitUntil([&] {
      got.clear();
      std::istringstream in(ReadFile(dir_ / "keys").value_or(""));
      for (int code; in >> code;) got.push_back(code);
      return got.size() >= expected.size();
    });
    ASSERT_TRUE(arrived) << (k.names.empty() ? "bytes" : k.names[0]);
    ASSERT_EQ(got, expected) << (k.names.empty() ? "bytes" : k.names[0]);
  }
  ASSERT_TRUE(WaitForFile("stty"));
  EXPECT_TRUE(NormalMode(*ReadFile(dir_ / "stty"))) << *ReadFile(dir_ / "stty");
}

TEST_F(TerminalTest, TheReadLineEchoesAndEditsAsTyped) {
  TmuxSession tmux(ProbeCommand("line 10"), 40, 10);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(WaitForFile("ready"));
  const auto row_is = [&](const std::string& text) { return WaitUntil([&] { return tmux.Rows().at(0) == text; }); };
  tmux.SendKeys({"a", "b", "c", "BSpace", "d"});
  EXPECT_TRUE(row_is("> abd")) << tmux.Capture();
  tmux.SendKeys({"Escape"});
  EXPECT_TRUE(row_is(">")) << tmux.Capture();  // the line and its echo are cleared
  tmux.SendKeys({"-l", "0123456789AB"});            // past the limit of 10: ignored
  EXPECT_TRUE(row_is("> 0123456789")) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForFile("line"));
  EXPECT_EQ(*ReadFile(dir_ / "line"), "0123456789");
  EXPECT_TRUE(WaitUntil([&] { return tmux.Rows().at(1) == "after the line"; })) << tmux.Capture();
}

TEST_F(TerminalTest, TheTerminalIsInItsNormalModeAfterEveryEnd) {
  struct Case {
    const char* action;
    std::vector<std::string> keys;   // sent once the probe is raw
    int exit_code;
  } cases[] = {
      {"end", {}, 0},          // a return from main
      {"halt", {}, 3},         // a halt with a code
      {"divide", {}, 200},     // a runtime error
      {"key", {"k"}, 0},       // a key read, then the end
      {"key", {"C-c"}, 130},   // interrupted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.keys.empty() ? "" : " " + c.keys[0]));
    ScopedTempDir dir;
    // The shell goes on after an interrupt of the probe (a trap, not ignored: the probe
    // must get the signal).
    TmuxSession tmux("trap true INT; " + ShellQuoted(BuildProgram("console_probe")) + " raw-then " + c.action + " " +
                         ShellQuoted(dir.path()) + "; " + ExitCodeInto(dir / "rc") + SttyInto(dir / "stty") +
                         " sleep 60",
                     80, 24);
    ASSERT_TRUE(tmux.ok());
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir / "ready").has_value(); }));
    if (!c.keys.empty()) tmux.SendKeys(c.keys);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir / "stty").has_value(); }));
    EXPECT_EQ(std::atoi(ReadFile(dir / "rc")->c_str()), c.exit_code);
    EXPECT_TRUE(NormalMode(*ReadFile(dir / "stty"))) << *ReadFile(dir / "stty");
    if (std::string(c.action) == "divide") {
      // The runtime error's line comes after what the program wrote, not above it.
      WaitUntil([&] { return tmux.Rows().size() >= 2 && tmux.Rows()[1].starts_with("Runtime error"); });
      const std::vector<std::string> rows = tmux.Rows();
      ASSERT_GE(rows.size(), 2u);
      EXPECT_EQ(rows[0], "before the end");
      EXPECT_EQ(rows[1].rfind("Runtime error 200 at ", 0), 0u) << tmux.Capture();
    }
  }
}

// Every signal whose default action ends the process ends it so with the terminal in
// its normal mode again, sent while the program waits for a key in raw mode.
struct EndingSignal {
  const char* name;
  int number;
};

class SignalAtAPromptTest : public TerminalTest, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(SignalAtAPromptTest, EndsTheProgramByTheSignalWithTheTerminalGivenBack) {
  const EndingSignal& signal = GetParam();
  // No core files, whatever the signal's default.
  TmuxSession tmux("ulimit -c 0; " + ShellQuoted(BuildProgram("console_probe")) + " raw-then key " +
                       ShellQuoted(dir_.path()) + "; " + ExitCodeInto(dir_ / "rc") + SttyInto(dir_ / "stty") +
                       " sleep 60",
                   80, 24);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(WaitForFile("ready"));
  const pid_t pid = std::atoi(ReadFile(dir_ / "ready")->c_str());
  ASSERT_GT(pid, 0);
  // Raw mode is taken before the file is written; the key read is under way or next.
  ASSERT_EQ(kill(pid, signal.number), 0);
  ASSERT_TRUE(WaitForFile("stty"));
  EXPECT_EQ(std::atoi(ReadFile(dir_ / "rc")->c_str()), 128 + signal.number);
  EXPECT_TRUE(NormalMode(*ReadFile(dir_ / "stty"))) << *ReadFile(dir_ / "stty");
}

std::vector<EndingSignal> EndingSignals() {
  std::vector<EndingSignal> signals = {
      {"HUP", SIGHUP},   {"INT", SIGINT},     {"QUIT", SIGQUIT}, {"ILL", SIGILL},   {"TRAP", SIGTRAP},
      {"ABRT", SIGABRT}, {"USR1", SIGUSR1},   {"USR2", SIGUSR2}, {"PIPE", SIGPIPE}, {"ALRM", SIGALRM},
      {"TERM", SIGTERM}, {"XCPU", SIGXCPU},   {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF}, {"SYS", SIGSYS},
#ifdef SIGSTKFLT
      {"STKFLT", SIGSTKFLT},
#endif
#ifdef SIGIO
      {"IO", SIGIO},
#endif
#ifdef SIGPWR
      {"PWR", SIGPWR},
#endif
  };
  signals.push_back({"RTMIN", SIGRTMIN});
  signals.push_back({"RTMAX", SIGRTMAX});
  return signals;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtAPromptTest, ::testing::ValuesIn(EndingSignals()),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

// A pseudo-terminal of the test's own that never answers the cursor question: the
// program waits up to 200 ms for the answer with the terminal quiet. A signal then
// ends it by the signal, the terminal in the mode it had before the question.
class UnansweringTerminal {
 public:
  UnansweringTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    name_ = ptsname(master_);
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY);
  }
  ~UnansweringTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }

  // Starts `program` with `args` on the terminal as its controlling terminal, for
  // standard input, output and error.
  pid_t Start(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      const int tty = open(name_.c_str(), O_RDWR);  // the session's controlling terminal
      if (tty < 0) _exit(126);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }

  // Reads what the program sends until `text` came, up to ten seconds.
  bool WaitForOutput(const std::string& text) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char chunk[256];
      const ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) return false;
      seen.append(chunk, static_cast<std::size_t>(n));
      if (seen.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string name_;
};

TEST_F(TerminalTest, ASignalDuringTheCursorQuestionGivesTheTerminalBack) {
  for (const EndingSignal signal : {EndingSignal{"TERM", SIGTERM}, EndingSignal{"INT", SIGINT}, EndingSignal{"HUP", SIGHUP}}) {
    SCOPED_TRACE(signal.name);
    UnansweringTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    termios before;
    ASSERT_EQ(tcgetattr(terminal.slave(), &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    const pid_t pid = terminal.Start(BuildProgram("console_probe"), {"raw-then", "end", dir_.path()});
    ASSERT_GT(pid, 0);
    // The question is written with the terminal quiet already.
    ASSERT_TRUE(terminal.WaitForOutput("\x1b[6n"));
    ASSERT_EQ(kill(pid, signal.number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal.number) << status;
    termios after;
    ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), before.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(after.c_iflag & (ICRNL | IXON), before.c_iflag & (ICRNL | IXON));
  }
}

TEST_F(TerminalTest, AChildSeesTheTerminalInItsNormalModeAndItsOutputStays) {
  const std::string script = dir_ / "child.sh";
  testing_support::WriteFile(script, "#!/bin/sh\n" + SttyInto(dir_ / "child-stty") + "\necho child output\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  TmuxSession tmux(ProbeCommand("child " + ShellQuoted(script) + " x"), 80, 24);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(WaitForFile("ready"));
  EXPECT_TRUE(NormalMode(*ReadFile(dir_ / "child-stty")));
  const std::vector<std::string> expected = {"before the child", "child output", "after the child", ""};
  const auto first_rows = [&] {
    const std::vector<std::string> rows = tmux.Rows();
    return std::vector<std::string>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(rows.size(), 4)));
  };
  // The probe's cursor comes last: once it stands on the fourth row, all is drawn.
  WaitUntil([&] { return tmux.Cursor() == std::make_pair(0, 3) && first_rows() == expected; });
  EXPECT_EQ(first_rows(), expected);
  EXPECT_EQ(tmux.Cursor(), std::make_pair(0, 3));
  tmux.SendKeys({"q"});
}

TEST_F(TerminalTest, AToneRingsTheTerminalsBellAndPutsNoBellIntoAPipe) {
  const std::string recorded = dir_ / "recorded";
  TmuxSession tmux("while [ ! -f " + ShellQuoted(dir_ / "go") + " ]; do sleep 0.01; done; " +
                       ShellQuoted(BuildProgram("console_probe")) + " tone; echo; echo done; sleep 60",
                   80, 24);
  ASSERT_TRUE(tmux.ok());
  tmux.RecordOutput(recorded);
  testing_support::WriteFile(dir_ / "go", "");
  ASSERT_TRUE(WaitUntil([&] { return tmux.Capture().find("done") != std::string::npos; }));
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorded).value_or("").find("done") != std::string::npos; }));
  EXPECT_NE(ReadFile(recorded)->find('\a'), std::string::npos);
  const testing_support::RunResult piped = RunCaptured(BuildProgram("console_probe"), {"tone"});
  EXPECT_EQ(piped.out, "x");
}

}  // namespace
#endif
