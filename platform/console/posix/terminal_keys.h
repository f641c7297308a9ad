// The bytes a terminal sends for keys, in raw mode, turned into the keys of ReadKey:
// a character as its byte, a special key as 0 and its DOS key code. Knows the
// sequences of xterm and its kin (tmux, VTE, the Linux console, rxvt): cursor and
// editing keys, F1-F12, each with Shift, Ctrl and Alt, and Alt with a key sent as
// Escape and the key. A sequence it does not know is dropped whole, so no part of it
// arrives as keys.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class KeyDecoder {
 public:
  void Feed(std::string_view bytes) { in_.append(bytes); }
  // Appends to `keys` the keys of what was fed. Bytes that may be the start of a
  // sequence still on its way stay, unless `final` (nothing more came in time): then
  // they are taken as they stand (a lone Escape is the Escape key).
  void Decode(std::string& keys, bool final);
  // True when bytes wait that may begin a sequence.
  bool waiting() const { return !in_.empty(); }

 private:
  std::string in_;
};

// The keys of a terminal, its bytes read through `read`: KeyDecoder over a queue.
// Pure but for what `read` does, so tests give it bytes and watch how long it is asked
// to wait.
class TerminalKeyReader {
 public:
  // Reads up to `size` bytes within `timeout_ms` (0: only what is there; -1: no
  // limit): the count, 0 when none came in time, -1 at the end of input.
  using ReadBytes = std::function<int(char* buffer, std::size_t size, int timeout_ms)>;
  // How long the rest of a sequence may take after its Escape when a key is awaited.
  static constexpr int kSequenceWaitMs = 50;

  explicit TerminalKeyReader(ReadBytes read) : read_(std::move(read)) {}
  // Bytes that came from the terminal another way (typed ahead of an answer).
  void Feed(std::string_view bytes) { decoder_.Feed(bytes); }
  // True when a key waits; never waits. The start of a sequence whose rest has not
  // come by the time a read finds nothing more is taken as it stands: a lone Escape is
  // the Escape key.
  bool KeyAvailable();
  // The next key, waiting for it (for the rest of a sequence, kSequenceWaitMs); -1 at
  // the end of input.
  int NextKey();
  // The next byte as it came, keys already decoded first; -1 at the end of input.
  int NextByte();

 private:
  // Reads what is there within `timeout_ms` into the decoder: the count, 0, or -1.
  int Take(int timeout_ms);
  void Decode(bool final);
  ReadBytes read_;
  KeyDecoder decoder_;
  std::deque<char> keys_;
  bool ended_ = false;
};

}  // namespace platform
