// The console on a real terminal, in tmux: what the POSIX terminal console draws is
// its cell model, cell by cell, with the glyphs, colours and cursor; keys come as the
// DOS codes; the read line edits as typed; the terminal is back in its normal mode
// after every way the program ends. tests/e2e/programs/console_probe.cpp is the
// program on the screen; each test waits on a condition, never a fixed time.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cell_model.h"
#include "platform/posix/terminal_screen.h"
#include "platform/utf8.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::ScopedTempDir;

constexpr const char* kTmux = "/usr/bin/tmux";

// Polls `done` for up to ten seconds.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Shell commands that put the terminal's settings, or the last exit code, into `path`
// whole: a test waiting for the file never reads it half written.
std::string SttyInto(const std::string& path) {
  return "stty -a > " + Quoted(path + ".part") + "; mv " + Quoted(path + ".part") + " " + Quoted(path) + ";";
}
std::string ExitCodeInto(const std::string& path) {
  return "echo $? > " + Quoted(path + ".part") + "; mv " + Quoted(path + ".part") + " " + Quoted(path) + ";";
}

class TmuxSession {
 public:
  TmuxSession(const std::string& command, int columns, int rows)
      : name_("sonvia-test-" + std::to_string(getpid())), socket_(dir_ / "tmux.sock") {
    ok_ = Tmux({"new-session", "-d", "-s", name_, "-x", std::to_string(columns), "-y", std::to_string(rows), command})
              .exit_code == 0;
  }
  ~TmuxSession() { Tmux({"kill-server"}); }
  bool ok() const { return ok_; }

  // The screen's rows; with `escapes` the colours as sequences and every column kept.
  std::string Capture(bool escapes = false) {
    if (escapes) return Tmux({"capture-pane", "-p", "-e", "-N", "-t", name_}).out;
    return Tmux({"capture-pane", "-p", "-t", name_}).out;
  }
  // The rows that went off the top of the screen.
  std::string History() { return Tmux({"capture-pane", "-p", "-S", "-", "-E", "-1", "-t", name_}).out; }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream in(Capture());
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }
  // The cursor, 1-based.
  std::pair<int, int> Cursor() {
    const std::string at = Tmux({"display-message", "-p", "-t", name_, "#{cursor_x} #{cursor_y}"}).out;
    int x = -1, y = -1;
    std::istringstream(at) >> x >> y;
    return {x + 1, y + 1};
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"send-keys", "-t", name_};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Bytes as they stand, the way a terminal tmux does not know would send them.
  void Bytes(const std::string& bytes) {
    std::vector<std::string> args{"send-keys", "-t", name_, "-H"};
    char hex[4];
    for (const char c : bytes) {
      std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(c));
      args.push_back(hex);
    }
    Tmux(args);
  }
  // Everything the program sends to the terminal from now on goes to `path` too.
  void RecordOutput(const std::string& path) { Tmux({"pipe-pane", "-t", name_, "cat > " + Quoted(path)}); }

 private:
  testing_support::RunResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    return RunCaptured(kTmux, args);
  }
  ScopedTempDir dir_;
  std::string name_, socket_;
  bool ok_ = false;
};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kTmux, X_OK) == 0) return;
    // CI has every tool the tests need; only elsewhere may these tests be left out.
    const char* ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0') FAIL() << "tmux is not installed";
    GTEST_SKIP() << "tmux is not installed";
  }

  // The probe with `args` in DIR, then `after` (shell commands), then a long sleep so
  // the screen stays to be read.
  std::string ProbeCommand(const std::string& args, const std::string& after = "") {
    return Quoted(BuildProgram("console_probe")) + " " + args + " " + Quoted(dir_.path()) + "; " + after +
           " sleep 60";
  }
  bool WaitForFile(const std::string& name) {
    return WaitUntil([&] { return ReadFile(dir_ / name).has_value(); });
  }
  // True when the terminal's settings, as `stty -a` wrote them, are its normal ones:
  // lines edited and echoed, Enter read as a line feed, flow control on.
  static bool NormalMode(const std::string& stty) {
    std::istringstream in(stty);
    std::vector<std::string> flags;
    for (std::string word; in >> word;) flags.push_back(word);
    for (const char* flag : {"icanon", "echo", "icrnl", "ixon", "isig", "iexten"})
      if (std::find(flags.begin(), flags.end(), flag) == flags.end()) return false;
    return true;
  }

  ScopedTempDir dir_;
};

TEST_F(TerminalTest, AStartInMidLineBeginsOnAFreshLine) {
  // Standard input from elsewhere changes nothing: the cursor is asked of the terminal.
  for (const char* input : {"", " < /dev/null"}) {
    SCOPED_TRACE(*input ? "input redirected" : "input from the terminal");
    TmuxSession tmux("printf 'left-here'; COMSPEC= " + BuildProgram("sonvia") + " -x" + input +
                         "; echo \"done-$?\"; sleep 60",
                     60, 20);
    ASSERT_TRUE(tmux.ok());
    std::string screen;
    WaitUntil([&] { return (screen = tmux.Capture()).find("done-") != std::string::npos; });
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

// One column of the terminal as tmux shows it: the glyph and the colours (-1 for the
// terminal's own), or what the cell model says it should be.
struct Column {
  std::string glyph;   // empty for the second column of a wide glyph
  int fg = -1, bg = -1;
  bool blink = false;
  bool operator==(const Column&) const = default;
};

// The colours a DOS attribute shows in: light grey on black are the terminal's own
// colours, the others the ANSI colours of the same name, bright ones the bright colours.
Column ColoursOf(uint8_t attr) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown grey
  Column c;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  c.fg = fg == 7 ? -1 : kAnsi[fg & 7] + (fg & 8);
  c.bg = bg == 0 ? -1 : kAnsi[bg];
  c.blink = (attr & 0x80) != 0;
  return c;
}

// The rows of `capture-pane -e -N`, column by column.
std::vector<std::vector<Column>> ParseCapture(const std::string& capture, int columns) {
  std::vector<std::vector<Column>> rows;
  std::istringstream in(capture);
  for (std::string line; std::getline(in, line);) {
    std::vector<Column> row;
    Column state;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        std::vector<int> params;
        std::istringstream p(line.substr(i + 2, end - i - 2));
        for (std::string n; std::getline(p, n, ';');) params.push_back(n.empty() ? 0 : std::stoi(n));
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int n = params[k];
          if (n == 0) state = Column{};
          else if (n == 5) state.blink = true;
          else if (n == 25) state.blink = false;
          else if (n >= 30 && n <= 37) state.fg = n - 30;
          else if (n >= 90 && n <= 97) state.fg = n - 90 + 8;
          else if (n == 39) state.fg = -1;
          else if (n >= 40 && n <= 47) state.bg = n - 40;
          else if (n >= 100 && n <= 107) state.bg = n - 100 + 8;
          else if (n == 49) state.bg = -1;
          else if ((n == 38 || n == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (n == 38 ? state.fg : state.bg) = params[k + 2];
            k += 2;
          }
        }
        i = end + 1;
        continue;
      }
      const std::size_t n = static_cast<uint8_t>(line[i]) < 0x80 ? 1 : std::max<std::size_t>(platform::Utf8SequenceAt(line, i), 1);
      Column column = state;
      column.glyph = line.substr(i, n);
      row.push_back(column);
      if (n > 1) {
        const auto* b = reinterpret_cast<const uint8_t*>(line.data() + i);
        char32_t code = n == 2 ? ((b[0] & 0x1F) << 6) | (b[1] & 0x3F)
                      : n == 3 ? ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F)
                               : ((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) | (b[3] & 0x3F);
        if (platform::TerminalWidth(code) == 2) {
          column.glyph.clear();
          row.push_back(column);
        }
      }
      i += n;
    }
    while (static_cast<int>(row.size()) < columns) row.push_back(Column{" "});
    rows.push_back(row);
  }
  return rows;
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
  const std::vector<std::vector<Column>> screen = ParseCapture(tmux.Capture(true), kColumns);
  ASSERT_GE(screen.size(), static_cast<std::size_t>(kRows));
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
      Column expected = ColoursOf(shown[col].attr);
      expected.glyph = std::string(shown[col].glyph());
      const Column& got = screen[row - 1][col];
      ASSERT_EQ(got, expected) << "row " << row << ", column " << col + 1 << ": '" << got.glyph << "' " << got.fg
                               << "/" << got.bg << " against '" << expected.glyph << "' " << expected.fg << "/"
                               << expected.bg;
    }
  }
  EXPECT_EQ(tmux.Cursor(), std::make_pair(cursor_x, cursor_y));
  // The row the last scroll took off the screen went to the terminal's history.
  EXPECT_NE(tmux.History().find("Hello, world"), std::string::npos) << tmux.History();
  // Spot checks of what the comparison above stands on.
  const std::vector<std::string> rows = tmux.Rows();
  EXPECT_EQ(rows[2], "esc←[2J←]0;title|tab○|nul |del⌂|☺→▼ end");
  EXPECT_EQ(rows[3], "┌─┐ ││ └─┘ ╔═╗ äöüß ■");
  EXPECT_EQ(rows[4], "Sigur Ró s\u00A0|日 本 |┬¢|ΓÇ«|├|end");
  tmux.Keys({"q"});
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
    if (k.names.empty()) tmux.Bytes(k.bytes);
    else tmux.Keys(k.names);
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
  tmux.Keys({"a", "b", "c", "BSpace", "d"});
  EXPECT_TRUE(row_is("> abd")) << tmux.Capture();
  tmux.Keys({"Escape"});
  EXPECT_TRUE(row_is(">")) << tmux.Capture();  // the line and its echo are cleared
  tmux.Keys({"-l", "0123456789AB"});            // past the limit of 10: ignored
  EXPECT_TRUE(row_is("> 0123456789")) << tmux.Capture();
  tmux.Keys({"Enter"});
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
    TmuxSession tmux("trap true INT; " + Quoted(BuildProgram("console_probe")) + " raw-then " + c.action + " " +
                         Quoted(dir.path()) + "; " + ExitCodeInto(dir / "rc") + SttyInto(dir / "stty") + " sleep 60",
                     80, 24);
    ASSERT_TRUE(tmux.ok());
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir / "ready").has_value(); }));
    if (!c.keys.empty()) tmux.Keys(c.keys);
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(dir / "stty").has_value(); }));
    EXPECT_EQ(std::atoi(ReadFile(dir / "rc")->c_str()), c.exit_code);
    EXPECT_TRUE(NormalMode(*ReadFile(dir / "stty"))) << *ReadFile(dir / "stty");
    if (std::string(c.action) == "divide") {
      // The runtime error's line comes after what the program wrote, not above it.
      const std::vector<std::string> rows = tmux.Rows();
      ASSERT_GE(rows.size(), 2u);
      EXPECT_EQ(rows[0], "before the end");
      EXPECT_EQ(rows[1].rfind("Runtime error 200 at ", 0), 0u) << tmux.Capture();
    }
  }
}

TEST_F(TerminalTest, AChildSeesTheTerminalInItsNormalModeAndItsOutputStays) {
  const std::string script = dir_ / "child.sh";
  testing_support::WriteFile(script, "#!/bin/sh\n" + SttyInto(dir_ / "child-stty") + "\necho child output\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  TmuxSession tmux(ProbeCommand("child " + Quoted(script) + " x"), 80, 24);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(WaitForFile("ready"));
  EXPECT_TRUE(NormalMode(*ReadFile(dir_ / "child-stty")));
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
            (std::vector<std::string>{"before the child", "child output", "after the child", ""}));
  EXPECT_EQ(tmux.Cursor(), std::make_pair(1, 4));
  tmux.Keys({"q"});
}

TEST_F(TerminalTest, AToneRingsTheTerminalsBellAndPutsNoBellIntoAPipe) {
  const std::string recorded = dir_ / "recorded";
  TmuxSession tmux("while [ ! -f " + Quoted(dir_ / "go") + " ]; do sleep 0.01; done; " +
                       Quoted(BuildProgram("console_probe")) + " tone; echo; echo done; sleep 60",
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
