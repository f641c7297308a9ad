// Acoustic signals for console programs: one note of an equal-tempered scale, a
// melody and four fixed signals. Each is an exact series of the console's tone start,
// tone stop and wait, run on the caller's thread; where the console can only ring
// its bell, the waits still give every signal its length.
#pragma once

#include <cstdint>

namespace toolbox {

// Starts the tone of the note: the whole number of hertz nearest (ties to even) to
// 32.625 Hz doubled `octave` times and raised `note` - 1 semitones by the factor
// 1.059463094 (no steps for octave <= 0 or note <= 1; octave 3, note 1 is 261 Hz;
// above 65535 Hz it is 65535). With a duration, waits that long and stops the tone;
// with 0 the tone goes on sounding and PlayNote returns at once.
void PlayNote(int16_t octave, int16_t note, uint16_t ms);

// 37 notes in four phrases, 100 ms apart, and a final stop.
void PlayMelody();
// 1760, 880, 1760 Hz, 120 ms each, after 300 ms of quiet.
void SoundChime();
// 115 Hz up to 250 Hz and back in steps of 15 Hz, 50 ms a step.
void SoundWarble();
// 782 Hz and 586 Hz, 180 ms each with 40 ms between, seven times.
void SoundTwoTone();
// 500 Hz up to 2000 Hz and back in steps of 1 Hz, 1 ms a step.
void SoundSweep();

}  // namespace toolbox
