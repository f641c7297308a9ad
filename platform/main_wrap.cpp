// The program's own main, renamed by the linker (--wrap=main, an interface link option
// of the platform library and in sonvia-toolbox.pc): its return is a halt with its
// result, so it goes down the termination path like every other end. A file of its
// own, so that a program linked without the option does not pull it in.
#include <cstdint>

#include "platform/termination.h"

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) { platform::Terminate(static_cast<uint16_t>(__real_main(argc, argv))); }
