// Fatal signals turned into runtime errors (see termination.h): SIGFPE is a division
// by zero (200), SIGSEGV and SIGBUS an invalid memory access (216), or a stack
// overflow (202) when the faulting address lies at the stack. The handler runs on an
// alternate stack, so an exhausted stack can still be reported, and it never returns:
// it goes down the termination path with the faulting instruction's address.
// SIGXFSZ is ignored, so a file-size limit is a write error like a full disk.
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/termination.h"

namespace platform {
namespace {

// Room for the exit routines too: they run on this stack after a fault.
constexpr std::size_t kAltStackSize = 256 * 1024;
alignas(16) char alt_stack[kAltStackSize];

// The main thread's stack, and how far below it an overflowing access may land (the
// kernel keeps a guard gap of 256 pages below a growing stack).
constexpr uintptr_t kGuardReach = 1024 * 1024 + 64 * 1024;
uintptr_t stack_low = 0;
uintptr_t stack_high = 0;
bool installed = false;

// The faulting instruction and the stack pointer at the fault, from the signal context.
struct FaultRegisters {
  uintptr_t code = 0;
  uintptr_t stack = 0;
};

FaultRegisters ReadRegisters([[maybe_unused]] const siginfo_t* info, void* context) {
  [[maybe_unused]] const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return {static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]), static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP])};
#elif defined(__i386__)
  return {static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]), static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ESP])};
#elif defined(__aarch64__)
  return {static_cast<uintptr_t>(uc->uc_mcontext.pc), static_cast<uintptr_t>(uc->uc_mcontext.sp)};
#else
  // Elsewhere only SIGFPE reliably names the instruction, in si_addr.
  return {info->si_signo == SIGFPE ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 0};
#endif
}

bool IsStackOverflow(const siginfo_t* info, uintptr_t sp) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (stack_high != 0 && address < stack_high && address + kGuardReach >= stack_low) return true;
  // Another thread's stack: the access fell just below the stack pointer.
  return sp != 0 && address < sp + 256 && address + 65536 >= sp;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  const FaultRegisters registers = ReadRegisters(info, context);
  const uint16_t code = signal == SIGFPE ? 200 : IsStackOverflow(info, registers.stack) ? 202 : 216;
  TerminateWithRuntimeError(code, registers.code);
}

void RecordMainStack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &low, &size) == 0) {
    stack_low = reinterpret_cast<uintptr_t>(low);
    stack_high = stack_low + size;
  }
  pthread_attr_destroy(&attr);
}

}  // namespace

void CatchFaults() {
  if (installed) return;
  installed = true;
  RecordMainStack();

  stack_t stack{};
  stack.ss_sp = alt_stack;
  stack.ss_size = sizeof alt_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = OnFault;
  // SA_NODEFER: a fault inside an exit routine is caught again and ends that routine,
  // rather than killing the process with the signal still blocked.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGFPE, SIGSEGV, SIGBUS}) sigaction(signal, &action, nullptr);

  // A file-size limit (ulimit -f) would end the process in the middle of a write, with
  // a script half written; ignored, the write fails with EFBIG and is reported as any
  // write error.
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
