// The terminal's modes, and the signals that must never leave it changed: raw mode for
// the keys, the quiet mode of the start-up cursor question, and the handlers that give
// the terminal back before a signal ends or stops the process. POSIX only; the one
// place that knows termios.
#pragma once

#include <termios.h>

namespace platform {

// Raw mode for reading keys: no line editing, no echo, Enter as 13, Ctrl+S and Ctrl+V
// as keys; Ctrl+C still interrupts.
termios RawOf(const termios& normal);

// The terminal the keys come from (-1: none), and whether standard output is one.
void UseTerminal(int input_fd, bool output_terminal);
// Raw mode for the keys, and the terminal's own mode again; each does nothing when
// the terminal is in it already.
void EnterRaw();
void LeaveRaw();

// The terminal `fd` is asked a question: until EndQuestion it is in raw mode, and
// `saved`, its mode before, is put back by EndQuestion or by a signal meanwhile. False
// when the mode of `fd` cannot be read or set (then no question is asked).
bool BeginQuestion(int fd);
void EndQuestion();

// Every signal whose default action ends the process (and SIGTSTP, which stops it)
// gives the terminal back first: its own mode, the question's saved mode, its own
// colours; then the signal ends the process as it would have (SIGTSTP stops it, and
// after SIGCONT raw mode is taken again). A signal the process ignores stays ignored,
// and one with a handler of its own keeps it. The handlers put the default action back
// and raise the signal again, so a handler installed later that calls them (or does
// the same) ends the process by the signal too.
void CatchTerminalSignals();
// True, once, after the process was stopped and continued: the shell wrote meanwhile.
bool TakeContinued();

}  // namespace platform
