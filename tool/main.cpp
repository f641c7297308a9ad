#include <string>
#include <vector>

#include "tool/program.h"

int main(int argc, char** argv) {
  tool::RealMain(std::vector<std::string>(argv + 1, argv + argc));
}
