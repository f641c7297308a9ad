// The floor under a whole playlist run: the renames of a rename script as a plain
// loop of no-replace renames, nothing else. Reads the script's ren lines first, then
// renames in the current directory and prints the seconds the renames alone took.
// Run by bench/playlist_bench.sh beside sonvia itself.
//   rename_floor_bench SCRIPT
#include <fcntl.h>
#include <stdio.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tool/convert.h"
#include "tool/rename_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rename_floor_bench SCRIPT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::pair<std::string, std::string>> renames;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!tool::IsRenameLine(line)) continue;
    const auto [source, name] = tool::NamesOfRenameLine(line);
    const std::size_t slash = source.rfind('/');
    renames.emplace_back(source, source.substr(0, slash == std::string::npos ? 0 : slash + 1) + name);
  }
  const auto start = std::chrono::steady_clock::now();
  std::size_t failed = 0;
  for (const auto& [from, to] : renames)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) ++failed;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failed != 0) {
    std::fprintf(stderr, "%zu of %zu renames failed\n", failed, renames.size());
    return 1;
  }
  std::printf("%.3f\n", seconds);
  return 0;
}
