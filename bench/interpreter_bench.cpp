// sonvia-cmd against its floors, in one run, each goal printed as met or missed:
//  1. 100,000 renames through one batch file against a plain loop of the same
//     no-replace renames, on tmpfs and on disk (goal: at most 1.15x on each);
//  2. the same batch run again, as a playlist run a second time: every source is
//     missing now (each line says so on standard error, sent to /dev/null here), in a
//     folder of 100,000 entries, against the renames of 1 (goal: at most 2x; each miss
//     looks in the folder's names, read once);
//  3. starting `sonvia-cmd /C rem` against starting a statically linked program that
//     does nothing (goal: at most 1.5x), and beside it sonvia's own start (its help
//     screen, written to /dev/null), which playlist mode pays once a run.
// Beside 1, one read of the folder's names after the loop, and sonvia-cmd against the
// loop and that read together: refusing a new name that differs from another one only
// in letter case takes every name of the folder, so that is the floor of any
// interpreter that does it (the goal stays against the loop alone).
// 1 and 2 run in 8 rounds, which take every order of making and running the two sides
// twice. Their verdicts take the median of the rounds' ratios: on a shared machine the
// speed drifts by 15% from minute to minute and the others' load comes in bursts, so a
// ratio of two runs a second apart, in the middle of eight, says what one build costs
// against the other; a mean of a few rounds (or the fastest round of each side, from
// two different moments) let the same build meet or miss the goal by luck. The fastest
// round and the mean of each side are printed beside.
// Usage: interpreter_bench [renames] [starts] [tmpfs-dir] [disk-dir]. The folders
// default to /dev/shm and /var/tmp; a folder on the wrong kind of file system is named
// as such. Works in a directory of its own in each and removes only what it made.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "bench/machine.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string BinDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  const std::string self(buf, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Starts `argv` in `dir` (empty: here), waits, returns the exit status. A `quiet`
// program writes to /dev/null.
int Spawn(const std::vector<std::string>& args, const std::string& dir, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) Die("posix_spawn " + args[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string OldName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Track %06d.mp3", i);
  return buf;
}
std::string NewName(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Artist Name - Song Title %06d.mp3", i);
  return buf;
}

void MakeFiles(const std::string& dir, int count) {
  if (mkdir(dir.c_str(), 0700) != 0) Die("mkdir " + dir);
  for (int i = 0; i < count; ++i) {
    const int fd = open((dir + "/" + OldName(i)).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) Die("create");
    close(fd);
  }
}

void RemoveFiles(const std::string& dir, int count) {
  for (int i = 0; i < count; ++i) {
    unlink((dir + "/" + OldName(i)).c_str());
    unlink((dir + "/" + NewName(i)).c_str());
  }
  unlink((dir + "/Kalvo.Bat").c_str());
  rmdir(dir.c_str());
}

// `expected`: the exit status the run must end with (1 when every line fails).
double RunScript(const std::string& cmd, const std::string& dir, int count, int expected = 0) {
  std::string script = "@Echo Off\r\n";
  for (int i = 0; i < count; ++i) script += "ren \"" + OldName(i) + "\" \"" + NewName(i) + "\"\r\n";
  FILE* f = std::fopen((dir + "/Kalvo.Bat").c_str(), "wb");
  if (f == nullptr || std::fwrite(script.data(), 1, script.size(), f) != script.size() || std::fclose(f) != 0)
    Die("write Kalvo.Bat");
  sync();  // the creations and the script on disk first, so neither side pays for them
  const auto start = Clock::now();
  if (Spawn({cmd, "/c", "kalvo.bat"}, dir, expected != 0) != expected) Die("sonvia-cmd ended otherwise than expected");
  const double t = Seconds(start);
  struct stat st;
  if (stat((dir + "/" + NewName(count - 1)).c_str(), &st) != 0) Die("sonvia-cmd renamed nothing");
  return t;
}

// One read of every name in `dir`, kept as an interpreter keeps them: what refusing a
// name that differs from another only in letter case costs at the least, since that
// takes every name of the folder.
double ReadFolder(const std::string& dir) {
  const auto start = Clock::now();
  std::vector<std::string> names;
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) Die("opendir " + dir);
  while (const dirent* entry = readdir(folder)) names.emplace_back(entry->d_name);
  closedir(folder);
  return Seconds(start);
}

// The names relative to the directory, as sonvia-cmd has them. `read`: the seconds of
// one read of the folder afterwards (as many names as before the renames), kept apart
// from the loop's own time.
double RunLoop(const std::string& dir, int count, double* read) {
  std::vector<std::string> from, to;
  for (int i = 0; i < count; ++i) {
    from.push_back(OldName(i));
    to.push_back(NewName(i));
  }
  const int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || chdir(dir.c_str()) != 0) Die("chdir " + dir);
  sync();
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i)
    if (renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0) Die("renameat2");
  const double t = Seconds(start);
  *read = ReadFolder(".");
  if (fchdir(here) != 0) Die("fchdir");
  close(here);
  return t;
}

constexpr int kRounds = 8;

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool IsTmpfs(const std::string& dir) {
  struct statfs fs;
  return statfs(dir.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

// The times of one side over the rounds.
struct Times {
  std::vector<double> rounds;
  double fastest() const { return *std::min_element(rounds.begin(), rounds.end()); }
  double mean() const {
    double total = 0;
    for (const double t : rounds) total += t;
    return total / static_cast<double>(rounds.size());
  }
};

// Round by round, a - b.
std::vector<double> Difference(const Times& a, const Times& b) {
  std::vector<double> difference;
  for (std::size_t i = 0; i < a.rounds.size(); ++i) difference.push_back(a.rounds[i] - b.rounds[i]);
  return difference;
}

// The median of the rounds' ratios a / b.
double MedianRatio(const Times& a, const Times& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.rounds.size(); ++i) ratios.push_back(a.rounds[i] / b.rounds[i]);
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  return n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

struct RenameFigures {
  Times script, loop, rerun, loop_and_read;
};

// Part 1 and 2 in a directory of our own under `where`.
RenameFigures MeasureRenames(const std::string& cmd, const std::string& where, int renames) {
  std::string base = where + "/sonvia-bench-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) Die("mkdtemp in " + where);
  // A directory made last is faster to work in (its blocks are still hot), and so is
  // the side that runs second: every four rounds take every order of making and
  // running once.
  RenameFigures f;
  for (int round = 0; round < kRounds; ++round) {
    const std::string a = base + "/script", b = base + "/loop";
    const bool script_made_first = round % 2 == 0, script_runs_first = round / 2 % 2 == 0;
    double read = 0;
    MakeFiles(script_made_first ? a : b, renames);
    MakeFiles(script_made_first ? b : a, renames);
    if (script_runs_first) {
      f.script.rounds.push_back(RunScript(cmd, a, renames));
      f.loop.rounds.push_back(RunLoop(b, renames, &read));
      f.loop_and_read.rounds.push_back(f.loop.rounds.back() + read);
    } else {
      f.loop.rounds.push_back(RunLoop(b, renames, &read));
      f.loop_and_read.rounds.push_back(f.loop.rounds.back() + read);
      f.script.rounds.push_back(RunScript(cmd, a, renames));
    }
    f.rerun.rounds.push_back(RunScript(cmd, a, renames, 1));
    RemoveFiles(a, renames);
    RemoveFiles(b, renames);
  }
  rmdir(base.c_str());
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int renames = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 2000;
  const std::string tmpfs_dir = argc > 3 ? argv[3] : "/dev/shm", disk_dir = argc > 4 ? argv[4] : "/var/tmp";
  const std::string bin = BinDir();
  const std::string cmd = bin + "/sonvia-cmd", sonvia = bin + "/sonvia", null_program = bin + "/null_program";

  std::printf("%s\n", bench::MachineLine().c_str());
  std::printf("renames: %d through one batch file, %d rounds: the fastest round of each side (its mean);\n"
              "the verdicts on the median of the rounds' ratios\n",
              renames, kRounds);
  for (const auto& [label, dir, want_tmpfs] :
       {std::tuple{"tmpfs", tmpfs_dir, true}, std::tuple{"disk", disk_dir, false}}) {
    const bool right_kind = IsTmpfs(dir) == want_tmpfs;
    const RenameFigures f = MeasureRenames(cmd, dir, renames);
    const double ratio = MedianRatio(f.script, f.loop);
    const double rerun_ratio = MedianRatio(f.rerun, f.script);
    const auto line = [renames](const char* what, const Times& t, const char* per) {
      std::printf("  %-27s %6.3f s  (%.2f us a %s; mean %.3f s)\n", what, t.fastest(), t.fastest() * 1e6 / renames, per,
                  t.mean());
    };
    const auto verdict = [](const char* what, double median, double goal, const Times& a, const Times& b) {
      std::printf("  %-27s %6.3f   goal <= %g: %s   (fastest %.3f, means %.3f)\n", what, median, goal,
                  Verdict(median <= goal), a.fastest() / b.fastest(), a.mean() / b.mean());
    };
    std::printf(" %s (%s%s)\n", label, dir.c_str(), right_kind ? "" : want_tmpfs ? ", NOT tmpfs" : ", tmpfs, not a disk");
    line("sonvia-cmd /c kalvo.bat", f.script, "rename");
    line("renameat2 loop (floor)", f.loop, "rename");
    verdict("ratio, median of rounds", ratio, 1.15, f.script, f.loop);
    std::printf("  the rounds' ratios         ");
    for (int i = 0; i < kRounds; ++i) std::printf(" %.3f", f.script.rounds[i] / f.loop.rounds[i]);
    std::printf("\n");
    line("one read of the folder", Times{Difference(f.loop_and_read, f.loop)}, "name");
    std::printf("  %-27s %6.3f   (beside the goal: the floor of any interpreter that refuses\n"
                "  %-27s          case twins, which reads every name of the folder once)\n",
                "ratio to loop + one read", MedianRatio(f.script, f.loop_and_read), "");
    line("re-run, all sources missing", f.rerun, "line");
    verdict("ratio to the renames", rerun_ratio, 2, f.rerun, f.script);
  }

  double cmd_total = 0, sonvia_total = 0, null_total = 0;
  constexpr int kChunk = 100;
  for (int done = 0; done < starts; done += kChunk) {
    auto start = Clock::now();
    for (int i = 0; i < kChunk; ++i)
      if (Spawn({cmd, "/C", "rem"}, "") != 0) Die("sonvia-cmd /C rem");
    cmd_total += Seconds(start);
    start = Clock::now();
    // The help screen ends with 1.
    for (int i = 0; i < kChunk; ++i)
      if (Spawn({sonvia, "-?"}, "", true) != 1) Die("sonvia -?");
    sonvia_total += Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kChunk; ++i) Spawn({null_program}, "");
    null_total += Seconds(start);
  }
  const int started = (starts + kChunk - 1) / kChunk * kChunk;
  std::printf("start-up: %d starts each\n", started);
  std::printf("  sonvia-cmd /C rem         %8.1f us a start\n", cmd_total * 1e6 / started);
  std::printf("  sonvia -? > /dev/null     %8.1f us a start\n", sonvia_total * 1e6 / started);
  std::printf("  static null program       %8.1f us a start\n", null_total * 1e6 / started);
  std::printf("  ratio sonvia-cmd          %8.3f   goal <= 1.5: %s\n", cmd_total / null_total,
              Verdict(cmd_total / null_total <= 1.5));
  std::printf("  ratio sonvia              %8.3f\n", sonvia_total / null_total);
  return 0;
}
