// A real terminal for the end-to-end tests on POSIX: a tmux server of its own (its
// socket in a scratch directory) running one command in a pane of a given size, with
// keys sent to it and the pane read back. Waits are on a condition, never a fixed sleep.
#pragma once

#ifndef _WIN32
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace testing_support {

class TmuxSession {
 public:
  static bool Available() { return access(kTmux, X_OK) == 0; }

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

  // Keys as tmux names them ("n", "Escape", "Enter", "F1", "Up").
  void SendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name_};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }

  // The cursor, 0-based column and row of the pane.
  std::pair<int, int> Cursor() {
    const std::string xy = Tmux({"display-message", "-p", "-t", name_, "#{cursor_x} #{cursor_y}"}).out;
    int x = -1, y = -1;
    if (std::sscanf(xy.c_str(), "%d %d", &x, &y) != 2) return {-1, -1};
    return {x, y};
  }

 private:
  static constexpr const char* kTmux = "/usr/bin/tmux";
  RunResult Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    return Run(kTmux, args);
  }
  ScopedTempDir dir_;
  std::string name_, socket_;
  bool ok_ = false;
};

}  // namespace testing_support
#endif
