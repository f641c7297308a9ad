/*
 * Hands the command line to RealMain.
 */
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tool/program.h"

// If RealMain returns, the exit code is 0.
int main(int argc, char** argv) { tool::RealMain(platform::MainArguments(argc, argv)); }
