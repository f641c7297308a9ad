/*
 * Runs each tone function on a virtual console and compares the events it records with a series
 * worked out in advance: 'S' starts a tone, 'W' waits, 'N' stops. The fixture supplies the console
 * as console_; its list of events keeps growing within a test, so a later check in the same test
 * also sees the earlier ones. Where clock_ms() is checked, it must equal the sum of all the waits.
 */
#include "toolbox/sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "toolbox/console_fixture_test.h"
#include "toolbox/screen.h"

namespace toolbox {
namespace {

using testing_console::VirtualConsoleTest;
using Tone = platform::VirtualConsole::ToneEvent;

Tone Start(unsigned hertz) { return {'S', hertz}; }
Tone Wait(unsigned ms) { return {'W', ms}; }
const Tone kStop{'N', 0};

// A note of the given length, as PlayNote plays it.
void AppendNote(std::vector<Tone>& tones, unsigned hertz, unsigned ms) {
  // Fits durations above 0 only: with 0, PlayNote records the start and neither the wait nor the
  // stop.
  tones.insert(tones.end(), {Start(hertz), Wait(ms), kStop});
}

class SoundTest : public VirtualConsoleTest {
 protected:
  // The tone started by PlayNote(octave, note, 0), which starts it and nothing else.
  unsigned Frequency(int octave, int note) {
    // The count is taken first because earlier calls leave their events in the list. Exactly one
    // new event proves that nothing followed the start, so back() is that start.
    const std::size_t before = console_.tones().size();
    PlayNote(static_cast<int16_t>(octave), static_cast<int16_t>(note), 0);
    EXPECT_EQ(console_.tones().size(), before + 1);
    const Tone started = console_.tones().back();
    EXPECT_EQ(started.kind, 'S');
    return started.value;
  }
};

TEST_F(SoundTest, OctavesThreeAndFourAsTheScaleGivesThem) {
  // Rounding comes last, after all the doublings and semitone steps. Note 2 of octave 3 is 261 *
  // 1.059463094 = 276.52, so 277; an octave higher it is 553.04, so 553 and not twice 277.
  const unsigned octave3[12] = {261, 277, 293, 310, 329, 348, 369, 391, 414, 439, 465, 493};
  const unsigned octave4[12] = {522, 553, 586, 621, 658, 697, 738, 782, 829, 878, 930, 985};
  for (int note = 1; note <= 12; ++note) {
    EXPECT_EQ(Frequency(3, note), octave3[note - 1]) << "octave 3, note " << note;
    EXPECT_EQ(Frequency(4, note), octave4[note - 1]) << "octave 4, note " << note;
  }
}

TEST_F(SoundTest, EdgesOfTheScale) {
  struct Case {
    int octave, note;
    unsigned hertz;
    const char* why;
  } cases[] = {
      {0, 1, 33, "no steps: 32.625 is nearest to 33"},
      {-1, 0, 33, "no steps for octave <= 0 or note <= 1"},
      {-32768, -32768, 33, "the lowest arguments"},
      {3, 13, 522, "twelve semitone steps come to 521.99999..."},
      // 130.4999999...: the cut factor; the exact twelfth root would give 130.5 and more,
      // that is 131.
      {1, 13, 130, "twelve semitone steps of octave 1"},
      {1, 1, 65, "65.25"},
      {2, 1, 130, "130.5 exactly: the half goes to the even 130"},
      {2, 2, 138, "138.25..."},
      {10, 12, 63066, "the highest note below 65536"},
      {11, 1, 65535, "66816 does not fit 16 bits"},
      {32767, 32767, 65535, "beyond every double: the highest tone"},
  };
  for (const auto& c : cases) EXPECT_EQ(Frequency(c.octave, c.note), c.hertz) << c.why;
}

TEST_F(SoundTest, PlayNoteStopsAfterItsDurationUnlessItIsZero) {
  PlayNote(3, 1, 100);
  EXPECT_EQ(console_.tones(), (std::vector<Tone>{Start(261), Wait(100), kStop}));
  // 65535 is the longest duration the parameter can hold.
  PlayNote(4, 10, 65535);
  PlayNote(3, 1, 0);  // left sounding
  // The first three events are those of the first call again, as the list was not cleared.
  EXPECT_EQ(console_.tones(),
            (std::vector<Tone>{Start(261), Wait(100), kStop, Start(878), Wait(65535), kStop, Start(261)}));
}

TEST_F(SoundTest, PlayMelodyPlaysItsThirtySevenNotesInFourPhrases) {
  const struct {
    unsigned hertz, ms;
  } notes[37] = {{261, 500}, {310, 500}, {493, 250}, {522, 1000}, {391, 250}, {465, 250}, {414, 250}, {310, 500},
                 {293, 250}, {277, 1000}, {277, 500}, {310, 500}, {348, 250}, {391, 1000}, {348, 250}, {310, 250},
                 {293, 250}, {310, 500}, {553, 250}, {522, 1000}, {348, 500}, {414, 1000}, {465, 250}, {414, 250},
                 {391, 250}, {414, 750}, {348, 500}, {310, 1000}, {310, 500}, {369, 500}, {391, 250}, {414, 250},
                 {391, 250}, {414, 250}, {465, 750}, {493, 500}, {553, 1000}};
  std::vector<Tone> expected;
  for (int i = 0; i < 37; ++i) {
    AppendNote(expected, notes[i].hertz, notes[i].ms);
    // The pauses follow notes 10, 20 and 28, so the phrases have 10, 10, 8 and 9 notes.
    if (i + 1 == 10 || i + 1 == 20 || i + 1 == 28) expected.push_back(Wait(100));
  }
  // The last note has already stopped itself, so the series ends with two stops in a row.
  expected.push_back(kStop);
  PlayMelody();
  EXPECT_EQ(console_.tones(), expected);
  // The notes add up to 18250 ms and the three pauses to 300 ms.
  EXPECT_EQ(console_.clock_ms(), 18550u);
}

TEST_F(SoundTest, SoundChime) {
  SoundChime();
  // No stop stands between the tones: each start takes over from the tone before it, and one stop
  // ends the last.
  EXPECT_EQ(console_.tones(), (std::vector<Tone>{Wait(300), Start(1760), Wait(120), Start(880), Wait(120),
                                                 Start(1760), Wait(120), kStop}));
}

TEST_F(SoundTest, SoundWarbleRisesAndFallsInStepsOf15) {
  // Each step waits before it starts its tone, so a tone sounds during the wait of the step after
  // it.
  std::vector<Tone> expected = {Wait(200)};
  for (const unsigned hertz : {115, 130, 145, 160, 175, 190, 205, 220, 235, 250,
                               250, 235, 220, 205, 190, 175, 160, 145, 130, 115})
    expected.insert(expected.end(), {Wait(50), Start(hertz)});
  expected.push_back(kStop);  // right after the last start: 115 Hz sounds for no time
  SoundWarble();
  EXPECT_EQ(console_.tones(), expected);
  EXPECT_EQ(console_.clock_ms(), 1200u);  // 250 Hz lasts two waits, 100 ms
}

TEST_F(SoundTest, SoundTwoToneAlternatesSevenTimes) {
  std::vector<Tone> expected = {Wait(200)};
  for (int i = 0; i < 7; ++i) {
    AppendNote(expected, 782, 180);
    expected.push_back(Wait(40));
    AppendNote(expected, 586, 180);
    expected.push_back(Wait(40));
  }
  // This wait comes on top of the last 40 ms, and its stop finds no tone sounding.
  expected.insert(expected.end(), {Wait(100), kStop});
  SoundTwoTone();
  EXPECT_EQ(console_.tones(), expected);
  // 200 + 7 * (180 + 40 + 180 + 40) + 100 = 3380.
  EXPECT_EQ(console_.clock_ms(), 3380u);
}

TEST_F(SoundTest, SoundSweepStepsEveryHertzUpAndDown) {
  SoundSweep();
  const std::vector<Tone>& tones = console_.tones();
  // One opening wait, 1501 steps up (500 to 2000 inclusive) and 1501 down, each a wait and a
  // start, then the stop. A wrong size ends the test here, before the loops index by it.
  ASSERT_EQ(tones.size(), 1u + 2u * 3002u + 1u);
  EXPECT_EQ(tones.front(), Wait(200));
  std::vector<unsigned> starts;
  for (std::size_t i = 1; i + 1 < tones.size(); i += 2) {
    EXPECT_EQ(tones[i], Wait(1)) << i;
    EXPECT_EQ(tones[i + 1].kind, 'S') << i;
    starts.push_back(tones[i + 1].value);
  }
  EXPECT_EQ(tones.back(), kStop);
  // The top is started twice: index 1500 is the last step up and 1501 the first step down, both
  // 2000 Hz; index 3001 is back at 500 Hz.
  for (std::size_t i = 0; i < starts.size(); ++i)
    EXPECT_EQ(starts[i], i <= 1500 ? 500 + i : 2000 - (i - 1501)) << i;
  EXPECT_EQ(console_.clock_ms(), 3202u);  // a little over three seconds, one start per step
}

}  // namespace
}  // namespace toolbox
