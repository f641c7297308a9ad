// The bytes a terminal sends for keys, in raw mode, turned into the keys of ReadKey:
// a character as its byte, a special key as 0 and its DOS key code. Knows the
// sequences of xterm and its kin (tmux, VTE, the Linux console, rxvt): cursor and
// editing keys, F1-F12, each with Shift, Ctrl and Alt, and Alt with a key sent as
// Escape and the key. A sequence it does not know is dropped whole, so no part of it
// arrives as keys.
#pragma once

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

}  // namespace platform
