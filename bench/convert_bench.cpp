// The two name conversions in process, per name, where the byte loops show without file
// or process costs around them: an #EXTINF entry and its path line to the ren line
// (tool::RenameLine, and tool::DecideRename in a run, with the check that no file is
// renamed twice), and a folder name to its new name (tool::ConvertDirectoryName).
// Titles of about 50 bytes as playlists have them, and of about 240 near the cut. Build
// it in the default and in the plain preset to weigh the SSE2 loops against the plain:
//
//   build/bin/convert_bench            build-plain/bin/convert_bench
//   (Google Benchmark's flags apply: --benchmark_filter=Title, --benchmark_repetitions=5)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tool/convert.h"
#include "tool/directory_mode.h"

namespace {

// `length` bytes of title text: words, blanks, an ampersand and an apostrophe to replace
// or drop, and two-byte UTF-8 characters to keep whole.
std::string TitleText(std::size_t number, std::size_t length) {
  static const std::string kWords[] = {"Simon & Garf", "Don't Stop", "Bj\xc3\xb6rk", "Caf\xc3\xa9 del Mar",
                                       "Night_Train", "Paper Boats"};
  std::string text;
  for (std::size_t i = number; text.size() < length; ++i) text += kWords[i % std::size(kWords)] + " - ";
  text.resize(length);
  return text;
}

// Entry and path lines as bench/playlist_bench.sh writes them: a third of the titles
// carry the "Various Artists - " prefix.
std::vector<std::pair<std::string, std::string>> Entries(std::size_t title_length) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < 64; ++i) {
    const std::string prefix = i % 3 == 0 ? "Various Artists - " : "";
    entries.emplace_back("#EXTINF:215," + prefix + TitleText(i, title_length),
                         "Music\\T" + std::to_string(1000000 + i) + ".mp3");
  }
  return entries;
}

void BM_TitleToRenameLine(benchmark::State& state) {
  const auto entries = Entries(static_cast<std::size_t>(state.range(0)));
  const tool::ConvertOptions options;
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const auto& [entry, path] = entries[i++ % entries.size()];
    auto line = tool::RenameLine(entry, path, options);
    benchmark::DoNotOptimize(line);
    bytes += entry.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TitleToRenameLine)->Arg(50)->Arg(240);

// Entries of one run, each of its own name, so that the run's created names grow as in
// a long playlist; a new run every 65,536 entries keeps the memory bounded.
void BM_TitleToRenameLineInARun(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < 4096; ++i)
    entries.emplace_back("#EXTINF:215,Band " + std::to_string(i) + " - " + TitleText(i, 40),
                         state.range(0) == 0 ? "Music\\T" + std::to_string(1000000 + i) + ".mp3"
                                             : "Music/T" + std::to_string(1000000 + i) + ".mp3");
  const tool::ConvertOptions options;
  auto run = std::make_unique<tool::CreatedNames>("/music", true);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [entry, path] = entries[i % entries.size()];
    auto decision = tool::DecideRename(entry, path, options, run.get());
    benchmark::DoNotOptimize(decision);
    if (++i % 65536 == 0) {
      state.PauseTiming();
      run = std::make_unique<tool::CreatedNames>("/music", true);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
// 0: Windows paths, read two ways on POSIX; 1: POSIX paths.
BENCHMARK(BM_TitleToRenameLineInARun)->Arg(0)->Arg(1);


void BM_DirectoryName(benchmark::State& state) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 64; ++i) names.push_back(TitleText(i, static_cast<std::size_t>(state.range(0))));
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& name = names[i++ % names.size()];
    auto converted = tool::ConvertDirectoryName(name, tool::DirReplacementChar(false));
    benchmark::DoNotOptimize(converted);
    bytes += name.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DirectoryName)->Arg(20)->Arg(240);

}  // namespace

BENCHMARK_MAIN();
