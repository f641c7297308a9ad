// A real terminal for the end-to-end tests on POSIX: a tmux server of its own (its
// socket in a scratch directory) running one command in a pane of a given size, with
// keys sent to it and the pane read back. Waits are on a condition, never a fixed sleep.
#pragma once

#ifndef _WIN32
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console/posix/terminal_screen.h"
#include "platform/utf8.h"
#include "tests/support/test_support.h"

namespace testing_support {

// A column of the pane: its glyph (UTF-8; empty for the second column of a wide
// glyph) and its colours as a DOS attribute byte: the terminal's own colours are
// light grey on black, bold or a bright colour sets the intensity bit, blink bit 7.
struct PaneCell {
  std::string glyph;
  int attr;
  bool operator==(const PaneCell&) const = default;
};

// The rows of `capture-pane -e`, the colour sequences folded into each column.
inline std::vector<std::vector<PaneCell>> PaneCells(const std::string& capture) {
  static const int kDosColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour number to DOS
  std::vector<std::vector<PaneCell>> rows(1);
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  for (std::size_t i = 0; i < capture.size();) {
    if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::vector<int> params = {0};
        for (std::size_t j = i + 2; j < end; ++j) {
          if (capture[j] == ';') params.push_back(0); else params.back() = params.back() * 10 + (capture[j] - '0');
        }
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0) { fg = 7; bg = 0; bold = blink = false; }
          else if (p == 1) bold = true;
          else if (p == 22) bold = false;
          else if (p == 5) blink = true;
          else if (p == 25) blink = false;
          else if (p >= 30 && p <= 37) fg = kDosColor[p - 30];
          else if (p == 39) fg = 7;
          else if (p >= 40 && p <= 47) bg = kDosColor[p - 40];
          else if (p == 49) bg = 0;
          else if (p >= 90 && p <= 97) fg = kDosColor[p - 90] | 8;
          else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            const int n = params[k + 2];  // the 16 colours in the 256-colour form
            (p == 38 ? fg : bg) = kDosColor[n & 7] | (p == 38 ? n & 8 : 0);
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    if (capture[i] == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    const std::size_t length = std::max<std::size_t>(platform::Utf8SequenceAt(capture, i), 1);
    const int attr = (bold ? fg | 8 : fg) | bg << 4 | (blink ? 0x80 : 0);
    rows.back().push_back({capture.substr(i, length), attr});
    if (length > 1 && platform::TerminalWidth(platform::Utf8CodePoint(capture, i, length)) == 2)
      rows.back().push_back({"", attr});  // the second column of a wide glyph
    i += length;
  }
  return rows;
}

// PaneCells of a capture of the whole pane, `rows` rows of `columns` cells: cells the
// terminal never had drawn (which tmux leaves out) are blanks in its own colours.
inline std::vector<std::vector<PaneCell>> PaneGrid(const std::string& capture, int columns, int rows) {
  std::vector<std::vector<PaneCell>> grid = PaneCells(capture);
  grid.resize(static_cast<std::size_t>(rows));
  for (auto& row : grid) row.resize(static_cast<std::size_t>(columns), PaneCell{" ", 0x07});
  return grid;
}

// Polls `done` for up to ten seconds.
inline bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// `text` in single quotes, for the shell command a pane runs; a quote of its own ends
// the quoting, is written escaped and starts it again.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Shell commands that put the terminal's settings, or the last exit code, into `path`
// whole: a test waiting for the file never reads it half written.
inline std::string SttyInto(const std::string& path) {
  return "stty -a > " + ShellQuoted(path + ".part") + "; mv " + ShellQuoted(path + ".part") + " " +
         ShellQuoted(path) + ";";
}
inline std::string ExitCodeInto(const std::string& path) {
  return "echo $? > " + ShellQuoted(path + ".part") + "; mv " + ShellQuoted(path + ".part") + " " +
         ShellQuoted(path) + ";";
}

// True when the terminal's settings, as `stty -a` wrote them, are its normal ones:
// lines edited and echoed, Enter read as a line feed, flow control on.
inline bool NormalMode(const std::string& stty) {
  std::istringstream in(stty);
  std::vector<std::string> flags;
  for (std::string word; in >> word;) flags.push_back(word);
  for (const char* flag : {"icanon", "echo", "icrnl", "ixon", "isig", "iexten"})
    if (std::find(flags.begin(), flags.end(), flag) == flags.end()) return false;
  return true;
}

class TmuxSession {
 public:
  // False when tmux is missing, and the test skips; under CI (UnderCi), where every
  // tool the tests need is installed, that is a failure of the test too. tmux is taken
  // as the scripts take it: the first tmux on PATH.
  static bool Available() {
    if (!Program().empty()) return true;
    if (UnderCi()) ADD_FAILURE() << "tmux is not installed";
    return false;
  }

  TmuxSession(const std::string& command, int columns, int rows)
      : name_("sonvia-test-" + std::to_string(getpid())), socket_(dir_ / "tmux.sock") {
    ok_ = Tmux({"new-session", "-d", "-s", name_, "-x", std::to_string(columns), "-y", std::to_string(rows), command})
              .exit_code == 0;
  }
  ~TmuxSession() { Tmux({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  bool ok() const { return ok_; }

  // The pane's text; with `escapes`, its colours and attributes as escape sequences.
  std::string Capture(bool escapes = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", name_};
    if (escapes) args.push_back("-e");
    return Tmux(args).out;
  }

  // The pane's text once `marker` shows, waiting up to ten seconds.
  std::string WaitFor(const std::string& marker) {
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      screen = Capture();
      if (screen.find(marker) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return screen;
  }

  // Every column of the pane, trailing blanks too, with the colours as sequences.
  std::string CaptureColumns() { return Tmux({"capture-pane", "-p", "-e", "-N", "-t", name_}).out; }
  // The pane's rows of text.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream in(Capture());
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }
  // The rows that went off the top of the pane.
  std::string History() { return Tmux({"capture-pane", "-p", "-S", "-", "-E", "-1", "-t", name_}).out; }

  // Keys as tmux names them ("n", "Escape", "Enter", "F1", "Up").
  void SendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name_};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Bytes as they stand, as a terminal tmux does not know would send them for a key.
  void SendBytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", name_, "-H"};
    char hex[4];
    for (const char c : bytes) {
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
      args.push_back(hex);
    }
    Tmux(args);
  }
  // Everything the program in the pane sends to the terminal from now on goes into
  // the file `path` too.
  void RecordOutput(const std::string& path) { Tmux({"pipe-pane", "-t", name_, "cat > " + ShellQuoted(path)}); }

  // The cursor, 0-based column and row of the pane.
  std::pair<int, int> Cursor() {
    const std::string xy = Tmux({"display-message", "-p", "-t", name_, "#{cursor_x} #{cursor_y}"}).out;
    int x = -1, y = -1;
    if (std::sscanf(xy.c_str(), "%d %d", &x, &y) != 2) return {-1, -1};
    return {x, y};
  }

 private:
  // The first tmux on PATH, or "".
  static const std::string& Program() {
    static const std::string program = ProgramOnPath("tmux");
    return program;
  }
  RunResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    return Run(Program(), args);
  }
  ScopedTempDir dir_;
  std::string name_, socket_;
  bool ok_ = false;
};

}  // namespace testing_support
#endif
