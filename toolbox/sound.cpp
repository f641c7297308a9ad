#include "toolbox/sound.h"

#include <cmath>

#include "platform/console.h"

namespace toolbox {
namespace {

constexpr double kBaseFrequency = 32.625;   // octave 0, note 1
constexpr double kOctaveFactor = 2.0;
// The twelfth root of 2 cut after nine decimals: the scale is built on this value,
// not on the exact root, and the notes' whole hertz follow from it.
constexpr double kSemitoneFactor = 1.059463094;

struct MelodyNote {
  int16_t octave, note;
  uint16_t ms;
  bool pause_after;  // 100 ms of quiet before the next phrase
};

constexpr MelodyNote kMelody[] = {
    {3, 1, 500, false},  {3, 4, 500, false},  {3, 12, 250, false}, {4, 1, 1000, false}, {3, 8, 250, false},
    {3, 11, 250, false}, {3, 9, 250, false},  {3, 4, 500, false},  {3, 3, 250, false},  {3, 2, 1000, true},
    {3, 2, 500, false},  {3, 4, 500, false},  {3, 6, 250, false},  {3, 8, 1000, false}, {3, 6, 250, false},
    {3, 4, 250, false},  {3, 3, 250, false},  {3, 4, 500, false},  {4, 2, 250, false},  {4, 1, 1000, true},
    {3, 6, 500, false},  {3, 9, 1000, false}, {3, 11, 250, false}, {3, 9, 250, false},  {3, 8, 250, false},
    {3, 9, 750, false},  {3, 6, 500, false},  {3, 4, 1000, true},  {3, 4, 500, false},  {3, 7, 500, false},
    {3, 8, 250, false},  {3, 9, 250, false},  {3, 8, 250, false},  {3, 9, 250, false},  {3, 11, 750, false},
    {3, 12, 500, false}, {4, 2, 1000, false},
};
static_assert(sizeof kMelody / sizeof kMelody[0] == 37);

uint16_t NoteFrequency(int16_t octave, int16_t note) {
  // Every product is a double (64 bits, no wider intermediate on SSE2), as the
  // scale was computed.
  double f = kBaseFrequency;
  for (int i = 0; i < octave; ++i) f = static_cast<double>(f * kOctaveFactor);
  for (int i = 1; i < note; ++i) f = static_cast<double>(f * kSemitoneFactor);
  // What does not fit 16 bits, up to infinity, is the highest tone there is.
  if (!(f < 65535.0)) return 65535;
  // Nearest whole number, an exact half to the even one, whatever rounding mode the
  // program has set.
  const double whole = std::floor(f);
  const double rest = f - whole;
  auto hertz = static_cast<uint16_t>(whole);
  if (rest > 0.5 || (rest == 0.5 && hertz % 2 == 1)) ++hertz;
  return hertz;
}

// After 200 ms of quiet, from `low` up to `high` and back down in steps of `step` Hz,
// each start `ms` after the one before; the stop comes right after the last start.
void RiseAndFall(int low, int high, int step, unsigned ms) {
  platform::Console& console = platform::TheConsole();
  console.Wait(200);
  for (int f = low; f <= high; f += step) {
    console.Wait(ms);
    console.ToneOn(static_cast<unsigned>(f));
  }
  for (int f = high; f >= low; f -= step) {
    console.Wait(ms);
    console.ToneOn(static_cast<unsigned>(f));
  }
  console.ToneOff();
}

}  // namespace

void PlayNote(int16_t octave, int16_t note, uint16_t ms) {
  platform::Console& console = platform::TheConsole();
  console.ToneOn(NoteFrequency(octave, note));
  if (ms == 0) return;
  console.Wait(ms);
  console.ToneOff();
}

void PlayMelody() {
  platform::Console& console = platform::TheConsole();
  for (const MelodyNote& n : kMelody) {
    PlayNote(n.octave, n.note, n.ms);
    if (n.pause_after) console.Wait(100);
  }
  console.ToneOff();
}

void SoundChime() {
  platform::Console& console = platform::TheConsole();
  console.Wait(300);
  for (const unsigned hertz : {1760u, 880u, 1760u}) {
    console.ToneOn(hertz);
    console.Wait(120);
  }
  console.ToneOff();
}

void SoundWarble() { RiseAndFall(115, 250, 15, 50); }

void SoundTwoTone() {
  platform::Console& console = platform::TheConsole();
  console.Wait(200);
  for (int i = 0; i < 7; ++i) {
    PlayNote(4, 8, 180);
    console.Wait(40);
    PlayNote(4, 3, 180);
    console.Wait(40);
  }
  console.Wait(100);
  console.ToneOff();
}

void SoundSweep() { RiseAndFall(500, 2000, 1, 1); }

}  // namespace toolbox
