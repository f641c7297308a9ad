// sonvia-cmd: carries out the ren, move and del commands Sonvia asks of a command
// interpreter, the way cmd.exe does, on systems that have none.
#include "interpreter/commands.h"

int main(int argc, char** argv) { return sonvia_cmd::Main(argc, argv); }
