// A toolbox program for the watchdog's end-to-end tests. It chains an exit routine of
// its own, installs the watchdog (unless the first argument is "plain") and then ends
// the way its arguments say:
//   halt N        halts with code N
//   return N      returns N from main
//   divide        divides by zero
//   segv          writes through a null pointer
//   stack         recurses until the stack is exhausted
//   oom MODULE    HaltOutOfMemory(MODULE)
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/termination.h"
#include "toolbox/essentials.h"
#include "toolbox/watchdog.h"

namespace {

platform::ExitRoutine routine_before_ours = nullptr;

void EarlierExitRoutine() {
  platform::TheConsole().WriteLine("earlier exit routine ran");
  platform::SetExitRoutine(routine_before_ours);
}

// Volatile operands, so the compiler can neither fold nor drop the faulting operation.
volatile int zero = 0;
volatile int dividend = 1;
int* volatile null_pointer = nullptr;
volatile int recursion_limit = -1;

int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == recursion_limit) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  routine_before_ours = platform::CurrentExitRoutine();
  platform::SetExitRoutine(EarlierExitRoutine);
  const std::string installs = args.empty() ? "" : args[0];
  if (installs == "plain" || installs == "twice") args.erase(args.begin());
  if (installs != "plain") toolbox::InstallWatchdog();
  if (installs == "twice") toolbox::InstallWatchdog();
  const std::string action = args.empty() ? "" : args[0];
  const std::string operand = args.size() > 1 ? args[1] : "";
  if (action == "halt") toolbox::Halt(static_cast<uint16_t>(std::atoi(operand.c_str())));
  if (action == "return") return std::atoi(operand.c_str());
  if (action == "divide") toolbox::Halt(static_cast<uint16_t>(dividend / zero));
  if (action == "segv") toolbox::Halt(static_cast<uint16_t>(*null_pointer = 1));
  if (action == "stack") toolbox::Halt(static_cast<uint16_t>(Recurse(0)));
  if (action == "oom") toolbox::HaltOutOfMemory(operand);
  platform::TheConsole().WriteLine(
      "usage: watchdog_client [plain|twice] halt N | return N | divide | segv | stack | oom MODULE");
  toolbox::Halt(2);
}
