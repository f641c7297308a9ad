// The exit-routine chain. Shared by every platform; only how a fault reaches
// TerminateWithRuntimeError differs (faults.cpp of each backend).
#include "platform/termination.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/errors.h"

namespace platform {
namespace {
ExitRoutine current_routine = nullptr;
uint16_t pending_code = 0;
uintptr_t error_address = 0;
}  // namespace

ExitRoutine CurrentExitRoutine() { return current_routine; }
void SetExitRoutine(ExitRoutine routine) { current_routine = routine; }
uint16_t PendingExitCode() { return pending_code; }
uintptr_t ErrorAddress() { return error_address; }

namespace {

[[noreturn]] void RunExitPath(uint16_t code) {
  pending_code = code;
  while (current_routine != nullptr) {
    TakeIoError();
    const ExitRoutine routine = current_routine;
    current_routine = nullptr;
    routine();  // may halt again, which re-enters here with the new code
  }
  // What the program wrote comes first, so the line below follows it on the screen.
  const bool flushed = TheConsole().Release();
  if (error_address != 0) {
    // A runtime error no exit routine took care of: say so, as a crash must not pass
    // in silence.
    std::fprintf(stderr, "Runtime error %u at %04X:%04X\n", static_cast<unsigned>(pending_code),
                 static_cast<unsigned>((error_address >> 16) & 0xFFFF), static_cast<unsigned>(error_address & 0xFFFF));
    std::fflush(stderr);
  }
  if (!flushed) {
    std::fputs("Cannot write to standard output\n", stderr);
    std::fflush(stderr);
    std::_Exit(pending_code == 0 ? 1 : pending_code);
  }
  std::fflush(nullptr);
  std::exit(pending_code);
}

}  // namespace

void Terminate(uint16_t code) {
  error_address = 0;  // an ordinary halt has no error address
  RunExitPath(code);
}

void TerminateWithRuntimeError(uint16_t code, uintptr_t address) {
  error_address = address;
  RunExitPath(code);
}

}  // namespace platform
