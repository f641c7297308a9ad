#include "platform/console/posix/terminal_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/console/dos_keys.h"

namespace platform {
namespace {

constexpr char kEscape = 27;

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Modifiers FromParameter(int m, bool alt) {
  Modifiers mods;
  if (m >= 2) {
    const int bits = m - 1;
    mods.shift = bits & 1;
    mods.alt = (bits & 2) || (bits & 8);
    mods.ctrl = bits & 4;
  }
  mods.alt = mods.alt || alt;
  return mods;
}

std::string Special(SpecialKey key, Modifiers mods) {
  return std::string{'\0', static_cast<char>(DosKeyCode(key, mods.shift, mods.ctrl, mods.alt))};
}

std::string AltWith(uint8_t c) {
  const uint8_t scan = UsScanCode(c);
  if (scan == 0) return {};
  return std::string{'\0', static_cast<char>(AltKeyCode(scan))};
}

// The key of a letter final (CSI or SS3 with that final), if any.
std::optional<SpecialKey> LetterKey(char final) {
  switch (final) {
    case 'A': return SpecialKey::kUp;
    case 'B': return SpecialKey::kDown;
    case 'C': return SpecialKey::kRight;
    case 'D': return SpecialKey::kLeft;
    case 'H': return SpecialKey::kHome;
    case 'F': return SpecialKey::kEnd;
    case 'P': return SpecialKey::kF1;
    case 'Q': return SpecialKey::kF2;
    case 'R': return SpecialKey::kF3;
    case 'S': return SpecialKey::kF4;
    default: return std::nullopt;
  }
}

// The key of "CSI n ~" (and rxvt's "CSI n $", "CSI n ^", "CSI n @"), with the Shift
// that rxvt's numbers 25-34 carry.
std::optional<SpecialKey> TildeKey(int n, bool& shifted) {
  shifted = false;
  switch (n) {
    case 1: case 7: return SpecialKey::kHome;  // 7: rxvt
    case 2: return SpecialKey::kInsert;
    case 3: return SpecialKey::kDelete;
    case 4: case 8: return SpecialKey::kEnd;   // 8: rxvt
    case 5: return SpecialKey::kPageUp;
    case 6: return SpecialKey::kPageDown;
    case 11: return SpecialKey::kF1;
    case 12: return SpecialKey::kF2;
    case 13: return SpecialKey::kF3;
    case 14: return SpecialKey::kF4;
    case 15: return SpecialKey::kF5;
    case 17: return SpecialKey::kF6;
    case 18: return SpecialKey::kF7;
    case 19: return SpecialKey::kF8;
    case 20: return SpecialKey::kF9;
    case 21: return SpecialKey::kF10;
    case 23: return SpecialKey::kF11;
    case 24: return SpecialKey::kF12;
    default: break;
  }
  // Shift with F3-F10 (rxvt, and xterm's F13-F20).
  constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShifted[i] == n) {
      shifted = true;
      return static_cast<SpecialKey>(static_cast<int>(SpecialKey::kF3) + i);
    }
  }
  return std::nullopt;
}

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers{0};
  for (const char c : text) {
    // Held below 100000: no key has a larger number, and a long garbled run of digits
    // must not overflow.
    if (c >= '0' && c <= '9') numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 99999);
    else if (c == ';') numbers.push_back(0);
  }
  return numbers;
}

// The keys of a complete sequence: `intro` is '[' (CSI) or 'O' (SS3), then the
// parameter bytes and the final byte. Empty for a sequence that is no key we know.
std::string SequenceKeys(char intro, std::string_view params, char final, bool alt) {
  const std::vector<int> p = Parameters(params);
  // The modifier is the second number ("CSI 1;5A"), or the only one of SS3 ("SS3 5P").
  const int m = p.size() >= 2 ? p[1] : (intro == 'O' ? p[0] : 1);
  Modifiers mods = FromParameter(m, alt);
  if (const auto key = LetterKey(final)) return Special(*key, mods);
  if (final == 'Z') return std::string{'\0', static_cast<char>(kShiftTabCode)};
  if (intro == 'O') {
    if (final == 'M') return "\r";  // keypad Enter
    if (final >= 'j' && final <= 'y') return std::string(1, "*+,-./0123456789"[final - 'j']);  // keypad
    if (final >= 'a' && final <= 'd' && params.empty()) {  // rxvt: Ctrl with a cursor key
      mods.ctrl = true;
      return Special(*LetterKey(static_cast<char>(final - 'a' + 'A')), mods);
    }
    return {};
  }
  if (final >= 'a' && final <= 'd' && params.empty()) {  // rxvt: Shift with a cursor key
    mods.shift = true;
    return Special(*LetterKey(static_cast<char>(final - 'a' + 'A')), mods);
  }
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    bool shifted = false;
    const auto key = TildeKey(p[0], shifted);
    if (!key) return {};
    mods.shift = mods.shift || shifted || final == '$' || final == '@';
    mods.ctrl = mods.ctrl || final == '^' || final == '@';
    return Special(*key, mods);
  }
  return {};
}

enum class Outcome { kDone, kIncomplete };

// Reads the sequence after ESC `intro` starting at `pos`; on kDone `pos` is past it and
// `keys` has its keys (maybe none).
Outcome ParseSequence(std::string_view in, std::size_t& pos, char intro, bool alt, std::string& keys) {
  std::size_t i = pos;
  if (intro == '[' && i < in.size() && in[i] == '[') {  // the Linux console's F1-F5
    if (i + 1 >= in.size()) return Outcome::kIncomplete;
    const char c = in[i + 1];
    if (c >= 'A' && c <= 'E')
      keys += Special(static_cast<SpecialKey>(static_cast<int>(SpecialKey::kF1) + (c - 'A')), FromParameter(1, alt));
    pos = i + 2;
    return Outcome::kDone;
  }
  const std::size_t params_start = i;
  while (i < in.size() && static_cast<uint8_t>(in[i]) >= 0x30 && static_cast<uint8_t>(in[i]) <= 0x3F) ++i;
  const std::size_t params_end = i;
  // rxvt ends with '$', which is an intermediate byte elsewhere.
  while (i < in.size() && in[i] != '$' && static_cast<uint8_t>(in[i]) >= 0x20 && static_cast<uint8_t>(in[i]) <= 0x2F) ++i;
  if (i >= in.size()) return Outcome::kIncomplete;
  const auto final = static_cast<uint8_t>(in[i]);
  pos = i + 1;
  if (final == '$' || (final >= 0x40 && final <= 0x7E))
    keys += SequenceKeys(intro, in.substr(params_start, params_end - params_start), static_cast<char>(final), alt);
  else
    pos = i;  // not a sequence after all: what follows is read as keys
  return Outcome::kDone;
}

}  // namespace

void KeyDecoder::Decode(std::string& keys, bool final) {
  std::size_t i = 0;
  const std::string_view in = in_;
  while (i < in.size()) {
    const char c = in[i];
    if (c != kEscape) {
      keys += c == 127 ? '\b' : c;  // the Backspace key sends 127
      ++i;
      continue;
    }
    if (i + 1 >= in.size()) {
      if (!final) break;
      keys += kEscape;
      ++i;
      continue;
    }
    char next = in[i + 1];
    bool alt = false;
    std::size_t start = i + 2;
    if (next == kEscape) {
      // Escape before a sequence is Alt with its key (rxvt); otherwise two Escapes.
      if (i + 2 >= in.size() && !final) break;
      if (i + 2 < in.size() && (in[i + 2] == '[' || in[i + 2] == 'O')) {
        alt = true;
        next = in[i + 2];
        start = i + 3;
      } else {
        keys += kEscape;
        ++i;
        continue;
      }
    }
    if (next == '[' || next == 'O') {
      std::size_t pos = start;
      if (ParseSequence(in, pos, next, alt, keys) == Outcome::kIncomplete) {
        if (!final) break;
        // Nothing came after the introducer: Alt with '[' or 'O' was typed.
        if (start == in.size() && !alt) keys += AltWith(static_cast<uint8_t>(next));
        pos = in.size();
      }
      i = pos;
      continue;
    }
    // Alt with a key: Escape and the key's character.
    const std::string alt_key = AltWith(static_cast<uint8_t>(next));
    if (!alt_key.empty()) {
      keys += alt_key;
      i += 2;
    } else {
      keys += kEscape;
      ++i;
    }
  }
  in_.erase(0, i);
}

int TerminalKeyReader::Take(int timeout_ms) {
  if (ended_) return -1;
  char chunk[256];
  const int got = read_(chunk, sizeof chunk, timeout_ms);
  if (got > 0) decoder_.Feed(std::string_view(chunk, static_cast<std::size_t>(got)));
  if (got < 0) ended_ = true;
  return got;
}

void TerminalKeyReader::Decode(bool final) {
  std::string keys;
  decoder_.Decode(keys, final);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

bool TerminalKeyReader::KeyAvailable() {
  if (!keys_.empty()) return true;
  while (Take(0) > 0) {
  }
  // A terminal sends a key's sequence in one piece: what has not come with its start
  // by now is no part of it.
  Decode(true);
  return !keys_.empty();
}

int TerminalKeyReader::NextKey() {
  while (keys_.empty()) {
    const int got = Take(decoder_.waiting() ? kSequenceWaitMs : -1);
    Decode(got <= 0);
    if (got < 0 && keys_.empty()) return -1;
  }
  const auto key = static_cast<uint8_t>(keys_.front());
  keys_.pop_front();
  return key;
}

int TerminalKeyReader::NextByte() {
  if (keys_.empty() && decoder_.waiting()) Decode(true);
  if (!keys_.empty()) {
    const auto key = static_cast<uint8_t>(keys_.front());
    keys_.pop_front();
    return key;
  }
  char c;
  if (ended_ || read_(&c, 1, -1) <= 0) {
    ended_ = true;
    return -1;
  }
  return static_cast<uint8_t>(c);
}

}  // namespace platform
