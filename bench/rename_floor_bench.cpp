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

namespace {

// A name between the quotes of a batch line, "%%" read as "%".
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

}  // namespace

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
    if (line.rfind("ren \"", 0) != 0) continue;
    const std::size_t middle = line.find("\" \"", 5);
    if (middle == std::string::npos) continue;
    const std::string source = Unescaped(line.substr(5, middle - 5));
    const std::size_t slash = source.rfind('/');
    renames.emplace_back(source, source.substr(0, slash == std::string::npos ? 0 : slash + 1) +
                                     Unescaped(line.substr(middle + 3, line.size() - middle - 4)));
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
