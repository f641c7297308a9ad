/*
 * Checks the decoding of terminal bytes into keys at two levels. The decoder tests feed bytes
 * straight into a KeyDecoder and compare the string it appends, first with whole inputs from a
 * table, then with one sequence cut into pieces. The reader tests put a TerminalKeyReader over a
 * scripted terminal, which hands out prepared reads and records the timeout of each call. No real
 * terminal or clock takes part, so a wait is checked by the number asked for, not by time spent.
 */
#include "platform/console/posix/terminal_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace platform {
namespace {

// A fresh decoder for each call, so bytes held back by one case cannot leak into the next. With
// `final` true by default, a trailing Escape comes out as a key instead of staying in the decoder.
std::string Keys(std::string_view bytes, bool final = true) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  std::string keys;
  decoder.Decode(keys, final);
  return keys;
}

// The braces build the string from two characters, so the leading zero byte is kept; built from a
// C string it would end there and be empty. Special(72) is the bytes 0 and 72, which is how cursor
// up arrives.
std::string Special(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Each row is decoded on its own, with nothing more to come. Some literals are split, as in "\x1b"
// "a", because a hex escape takes every hex digit after it: unsplit, the "a" would become part of
// the escape's number.
TEST(KeyDecoder, SequencesOfTheCommonTerminalsGiveTheDosKeyCodes) {
  struct Case {
    const char* name;
    std::string bytes;
    // A std::string and not a C string, since special keys hold zero bytes and the comparison must
    // go past them.
    std::string keys;
  } cases[] = {
      {"letters, Enter, Tab", "jn\r\t", "jn\r\t"},
      {"Backspace sends 127", "\x7f", "\b"},
      {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", Special(72) + Special(80) + Special(77) + Special(75)},
      {"cursor keys in application mode", "\x1bOA\x1bOD", Special(72) + Special(75)},
      {"Home and End", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~",
       Special(71) + Special(79) + Special(71) + Special(79) + Special(71) + Special(79)},
      {"rxvt's Home and End", "\x1b[7~\x1b[8~", Special(71) + Special(79)},
      {"Insert, Delete, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Special(82) + Special(83) + Special(73) + Special(81)},
      {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", Special(59) + Special(60) + Special(61) + Special(62)},
      {"F1-F4 of old xterms", "\x1b[11~\x1b[14~", Special(59) + Special(62)},
      {"the Linux console's F1 and F5", "\x1b[[A\x1b[[E", Special(59) + Special(63)},
      {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       Special(63) + Special(64) + Special(65) + Special(66) + Special(67) + Special(68) + Special(133) + Special(134)},
      {"Ctrl with cursor keys", "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D\x1b[1;5H\x1b[1;5F",
       Special(141) + Special(145) + Special(116) + Special(115) + Special(119) + Special(117)},
      {"Ctrl with PgUp, PgDn, Insert, Delete", "\x1b[5;5~\x1b[6;5~\x1b[2;5~\x1b[3;5~",
       Special(132) + Special(118) + Special(146) + Special(147)},
      {"Shift, Ctrl, Alt with F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", Special(84) + Special(94) + Special(104)},
      {"Shift, Ctrl, Alt with F11 and F12", "\x1b[23;2~\x1b[24;5~\x1b[23;3~", Special(135) + Special(138) + Special(139)},
      {"Alt wins over Ctrl", "\x1b[1;7A", Special(152)},
      {"Alt with a cursor key", "\x1b[1;3D", Special(155)},
      {"Shift with a cursor key is the key", "\x1b[1;2A", Special(72)},
      {"Shift with Tab", "\x1b[Z", Special(15)},
      {"rxvt's modified keys", "\x1b[7^\x1b[8$\x1b[5^\x1bOa\x1b[b\x1b[2@",
       Special(119) + Special(79) + Special(132) + Special(141) + Special(80) + Special(146)},
      {"rxvt's Shift with F3-F10", "\x1b[25~\x1b[34~", Special(86) + Special(93)},
      {"rxvt's Alt: Escape before a sequence", "\x1b\x1b[A", Special(152)},
      {"Alt with letters, digits and signs", "\x1bx\x1bX\x1b" "a\x1b" "1\x1b" "0\x1b=\x1b,",
       Special(45) + Special(45) + Special(30) + Special(120) + Special(129) + Special(131) + Special(51)},
      {"Alt with Backspace and Enter", "\x1b\x7f\x1b\r", Special(14) + Special(28)},
      {"the keypad in application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", "\r09+"},
      {"an unknown sequence is dropped whole", "a\x1b[99~b\x1b[1;5Xc\x1b[?1;2cd", "abcd"},
      {"a garbled run of digits is no key", "a\x1b[99999999999999999999~b\x1b[99999999999999999999;5~", "ab"},
      {"a lone Escape at the end", "x\x1b", "x\x1b"},
      {"two Escapes", "\x1b\x1b", "\x1b\x1b"},
      {"Escape and a control byte", "\x1b\x01", std::string("\x1b\x01")},
      {"Alt with '[' typed alone", "\x1b[", Special(26)},
  };
  // EXPECT and not ASSERT, so one failing row does not hide those after it; the name tells which
  // row it was.
  for (const Case& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.name;
}

// One decoder and one `keys` string serve the whole test: Decode appends, so each expectation
// repeats the keys that came before.
TEST(KeyDecoder, ASequenceStillOnItsWayWaitsForItsRest) {
  KeyDecoder decoder;
  std::string keys;
  // The "a" is complete and comes out at once; the rest still lacks its final letter and must be
  // held.
  decoder.Feed("a\x1b[1;");
  decoder.Decode(keys, false);
  EXPECT_EQ(keys, "a");
  EXPECT_TRUE(decoder.waiting());
  // Joined to the held bytes this makes ESC [1;5A, Ctrl with cursor up, so 141 comes out once and
  // nothing is left waiting.
  decoder.Feed("5A");
  decoder.Decode(keys, false);
  EXPECT_EQ(keys, "a" + Special(141));
  EXPECT_FALSE(decoder.waiting());
  decoder.Feed("\x1b");  // Escape, or the start of a sequence: only time tells
  decoder.Decode(keys, false);
  EXPECT_TRUE(decoder.waiting());
  decoder.Decode(keys, true);
  EXPECT_EQ(keys, "a" + Special(141) + "\x1b");
  decoder.Feed("\x1b[12");  // cut short for good: dropped
  decoder.Decode(keys, true);
  EXPECT_EQ(keys, "a" + Special(141) + "\x1b");
  EXPECT_FALSE(decoder.waiting());
}

// A terminal that gives its bytes in the reads the test says, and notes every wait it
// is asked for: -1 no limit, 0 none.
struct ScriptedTerminal {
  // One entry is used up by each call, so the split between entries is the split the reader sees.
  std::deque<std::string> reads;  // each read's bytes; an empty one: nothing came
  std::vector<int> waits;
  bool ends = false;              // after the reads: the end of input, else nothing more
  // The function keeps a pointer to this object, so the terminal must stay in place and outlive
  // the reader built on it.
  TerminalKeyReader::ReadBytes Reader() {
    return [this](char* buffer, std::size_t size, int timeout_ms) {
      // Noted before the outcome is known, so calls that find nothing or the end of input count
      // too.
      waits.push_back(timeout_ms);
      if (reads.empty()) return ends ? -1 : 0;
      std::string bytes = reads.front();
      reads.pop_front();
      // What does not fit in `size` is lost, not kept for the next read, so scripted reads must
      // stay shorter than the reader's buffer.
      bytes.resize(std::min(bytes.size(), size));
      std::copy(bytes.begin(), bytes.end(), buffer);
      return static_cast<int>(bytes.size());
    };
  }
};

// KeyAvailable never waits: an Escape whose rest has not come when a read finds
// nothing more is the Escape key; a sequence that came whole is its key.
TEST(TerminalKeyReader, KeyAvailableNeverWaitsForTheRestOfASequence) {
  struct Case {
    const char* name;
    std::deque<std::string> reads;
    // As NextKey returns them, one number a call: a special key takes two entries, 0 and its code.
    std::vector<int> keys;
  } cases[] = {
      {"a lone Escape", {"\x1b"}, {27}},
      {"Escape and a letter apart: two keys", {"\x1b", "", "x"}, {27}},
      {"a sequence in one read", {"\x1b[A"}, {0, 72}},
      {"a sequence in two reads that come at once", {"\x1b[", "1;5A"}, {0, 141}},
      {"a letter", {"j"}, {'j'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal terminal{c.reads, {}};
    TerminalKeyReader reader(terminal.Reader());
    // ASSERT leaves the test here, so no key is asked for when none was reported.
    ASSERT_TRUE(reader.KeyAvailable());
    std::vector<int> keys;
    while (keys.size() < c.keys.size()) keys.push_back(reader.NextKey());
    EXPECT_EQ(keys, c.keys);
    // Covers the NextKey calls as well: they must be served from what KeyAvailable already
    // decoded, without a wait of their own.
    for (const int wait : terminal.waits) EXPECT_EQ(wait, 0);
  }
}

// A key read may wait: for the rest of a sequence a short time, and no longer.
TEST(TerminalKeyReader, AKeyReadWaitsForTheRestOfASequenceAShortTime) {
  // Cursor down split after its Escape, then a lone Escape, then the end of input.
  ScriptedTerminal terminal{{"\x1b", "[B", "\x1b"}, {}, true};
  TerminalKeyReader reader(terminal.Reader());
  EXPECT_EQ(reader.NextKey(), 0);
  EXPECT_EQ(reader.NextKey(), 80);
  // No limit for the first byte, then the short wait for "[B". The second NextKey added no entry,
  // since the 80 was already decoded along with the 0.
  EXPECT_EQ(terminal.waits, (std::vector<int>{-1, TerminalKeyReader::kSequenceWaitMs}));
  EXPECT_EQ(reader.NextKey(), 27);  // nothing more came: the Escape key
  EXPECT_EQ(reader.NextKey(), -1);
  // The end of input is not a key, and it lasts: asking again after the -1 still finds nothing.
  EXPECT_FALSE(reader.KeyAvailable());
}

}  // namespace
}  // namespace platform
