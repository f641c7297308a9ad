// The main of every test program. Started with SONVIA_TEST_CHILD=echo it is the small
// child of the program-start tests instead: it writes what it was given (the argument
// vector on POSIX, the command line on Windows), one item a line, to the file named by
// SONVIA_TEST_CHILD_OUT (standard output when unset), and exits with the code in
// SONVIA_TEST_CHILD_EXIT.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/test_support.h"

int main(int argc, char** argv) {
  const char* child = std::getenv("SONVIA_TEST_CHILD");
  if (child != nullptr && std::strcmp(child, "echo") == 0) {
    const char* out_name = std::getenv("SONVIA_TEST_CHILD_OUT");
    FILE* out = out_name != nullptr ? std::fopen(out_name, "wb") : stdout;
    if (out == nullptr) return 99;
    for (const std::string& item : testing_support::StartArguments(argc, argv)) std::fprintf(out, "%s\n", item.c_str());
    std::fclose(out);
    const char* code = std::getenv("SONVIA_TEST_CHILD_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
