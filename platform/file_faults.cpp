#include "platform/file_faults.h"

#include <initializer_list>

namespace platform {
namespace {

struct Fault {
  int countdown = 0;  // operations left before the fault; 0 = none planned
  uint16_t code = 0;
  bool sticky = false;
  bool firing = false;
};

Fault& FaultFor(char kind) {
  static Fault open_fault, read_fault, write_fault;
  return kind == 'o' ? open_fault : kind == 'r' ? read_fault : write_fault;
}

}  // namespace

bool FileFaults::planned = false;

void InjectFileFault(char kind, int nth, uint16_t code, bool sticky) {
  FaultFor(kind) = Fault{nth, code, sticky, false};
  FileFaults::planned = true;
}

void ClearFileFaults() {
  for (const char kind : {'o', 'r', 'w'}) FaultFor(kind) = Fault{};
  FileFaults::planned = false;
}

uint16_t FileFaults::Count(char kind) {
  Fault& fault = FaultFor(kind);
  if (fault.firing) return fault.code;
  if (fault.countdown == 0) return 0;
  if (--fault.countdown > 0) return 0;
  if (fault.sticky) fault.firing = true;
  return fault.code;
}

}  // namespace platform
