// Structured exceptions turned into runtime errors (see termination.h): an integer
// division by zero is 200, a stack overflow 202, an access violation 216, each with
// the exception's address. Division and access faults are taken only when nobody else
// handles them (an unhandled exception filter, not a vectored handler, so the system's
// own guarded probes keep working); every other code goes on to the filter that was
// there before.
#include <cstdint>

#include "platform/termination.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

bool installed = false;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

struct RuntimeError {
  uint16_t code;
  uintptr_t address;
};

// After a stack overflow only the guard area is left to run on, too little for the
// exit routines and the console; the termination path gets a thread with a fresh
// stack instead, while this one waits for it to end the process.
DWORD WINAPI TerminateOnFreshStack(LPVOID parameter) {
  const auto* error = static_cast<const RuntimeError*>(parameter);
  TerminateWithRuntimeError(error->code, error->address);
}

[[noreturn]] void TerminateAfterStackOverflow(uintptr_t address) {
  static RuntimeError error;
  error = {202, address};
  const HANDLE thread = CreateThread(nullptr, 256 * 1024, TerminateOnFreshStack, &error, 0, nullptr);
  if (thread != nullptr) WaitForSingleObject(thread, INFINITE);
  ExitProcess(202);
}

// A stack overflow is taken first, before the dispatcher searches the frames: that
// search alone can use up what is left of the stack. No code of ours handles a stack
// overflow itself, so nothing is taken from anyone.
LONG WINAPI OnStackOverflow(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
  TerminateAfterStackOverflow(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const auto address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
  switch (record->ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      TerminateWithRuntimeError(200, address);
    case EXCEPTION_ACCESS_VIOLATION:
      TerminateWithRuntimeError(216, address);
    case EXCEPTION_STACK_OVERFLOW:
      TerminateAfterStackOverflow(address);
    default:
      return previous_filter != nullptr ? previous_filter(pointers) : EXCEPTION_CONTINUE_SEARCH;
  }
}

}  // namespace

void CatchFaults() {
  if (installed) return;
  installed = true;
  previous_filter = SetUnhandledExceptionFilter(OnUnhandledException);
  AddVectoredExceptionHandler(1, OnStackOverflow);
  // Room below the guard page for the handler after a stack overflow, where the
  // system honours it.
  ULONG guarantee = 64 * 1024;
  SetThreadStackGuarantee(&guarantee);
}

}  // namespace platform
