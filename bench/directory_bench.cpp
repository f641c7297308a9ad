// Directory mode against its floors, measured in the same run: `sonvia -d -u` over
// folders whose names hold blanks, beside
//  - the floor: one read of the parent folder, then one rename per folder, in-process;
//  - the peers that rename the same folders in one process: perl rename (Debian
//    package `rename`) and mmv, when installed;
// at 1,000, 5,000 and 20,000 folders, on disk (the folder of $TMPDIR, else /var/tmp).
// Goals, each printed as met or missed: no slower than the faster peer at 20,000
// folders; at most 2x the floor; the time per folder flat from 1,000 to 20,000 (within
// 20%). Beside the times, the processor time sonvia and its interpreter took together
// (user and system), which a run that waited awake would raise.
//
//   directory_bench [rounds=3] [folder-for-the-runs] [counts...]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/machine.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts `program` with `args` in `cwd`, its output on /dev/null, and waits; false when
// it could not start or failed.
bool Run(const std::string& program, std::vector<std::string> args, char** env, const std::string& cwd) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program `name` on PATH, or nothing.
std::optional<std::string> OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return std::nullopt;
}

struct Folders {
  std::string dir;
  std::vector<std::string> old_names, new_names;

  Folders(const std::string& where, int count) {
    dir = where + "/sonvia-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "Folder %05d With Blanks", i);
      old_names.push_back(name);
      std::string renamed = name;
      std::replace(renamed.begin(), renamed.end(), ' ', '_');
      new_names.push_back(renamed);
      mkdir((dir + "/" + name).c_str(), 0755);
    }
  }
  ~Folders() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Gives every folder its old name again, untimed, and puts the folder on disk.
  void Reset() const {
    for (std::size_t i = 0; i < old_names.size(); ++i)
      std::rename((dir + "/" + new_names[i]).c_str(), (dir + "/" + old_names[i]).c_str());
    sync();
  }
  bool AllRenamed() const {
    for (const std::string& name : new_names)
      if (access((dir + "/" + name).c_str(), F_OK) != 0) return false;
    return true;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The floor: what any tool must do, one read of the folder and one rename each.
bool Floor(const Folders& f) {
  DIR* d = opendir(f.dir.c_str());
  if (d == nullptr) return false;
  const int fd = dirfd(d);
  std::vector<std::string> names;
  while (const dirent* e = readdir(d))
    if (std::strchr(e->d_name, ' ') != nullptr) names.emplace_back(e->d_name);
  for (const std::string& name : names) {
    std::string renamed = name;
    std::replace(renamed.begin(), renamed.end(), ' ', '_');
    if (renameat2(fd, name.c_str(), fd, renamed.c_str(), RENAME_NOREPLACE) != 0) return false;
  }
  closedir(d);
  return true;
}

struct Figures {
  double sonvia = 0, sonvia_cpu = 0, floor = 0;
  std::optional<double> perl_rename, mmv;
};

// The processor time of the children waited for so far, in microseconds.
double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const char* tmp = std::getenv("TMPDIR");
  const std::string where = argc > 2 ? argv[2] : tmp != nullptr && *tmp ? tmp : "/var/tmp";
  std::vector<int> counts;
  for (int i = 3; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 5000, 20000};

  // Every program of the build lies beside this one; sonvia finds its sonvia-cmd there.
  const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  const std::string sonvia = bin + "/sonvia";
  if (access(sonvia.c_str(), X_OK) != 0 || access((bin + "/sonvia-cmd").c_str(), X_OK) != 0) {
    std::fprintf(stderr, "missing program: %s or its sonvia-cmd\n", sonvia.c_str());
    return 1;
  }
  // perl rename: Debian's `rename` package installs it as file-rename (rename is an alternative).
  std::optional<std::string> perl_rename = OnPath("file-rename");
  if (!perl_rename) perl_rename = OnPath("rename");
  const std::optional<std::string> mmv = OnPath("mmv");
  if (!perl_rename || !mmv)
    std::printf("peers missing (%s%s): install them with `bash scripts/deps.sh --bench` (Debian packages rename, mmv)\n",
                perl_rename ? "" : "perl rename", mmv ? "" : perl_rename ? "mmv" : ", mmv");

  // sonvia runs with COMSPEC unset, so it takes the sonvia-cmd beside it, as a user's would.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "COMSPEC=", 8) != 0) env_strings.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);

  std::printf("%s\n", bench::MachineLine().c_str());
  std::printf("directory mode on %s, folders with blanks, median of %d rounds, microseconds per folder\n",
              where.c_str(), rounds);
  std::printf("  %8s %12s %12s %12s %12s %12s %10s\n", "folders", "sonvia -d -u", "(its cpu)", "floor", "perl rename",
              "mmv", "sonvia/floor");
  std::vector<Figures> all;
  bool ok = true;
  for (const int count : counts) {
    const Folders f(where, count);
    std::vector<double> s, cpu, fl, pr, mv;
    const auto time = [&](std::vector<double>& into, auto&& action) {
      f.Reset();
      const auto start = Clock::now();
      const bool done = action();
      into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
      ok = ok && done && f.AllRenamed();
    };
    for (int round = 0; round < rounds && ok; ++round) {
      const double cpu_before = ChildrenCpu();
      time(s, [&] { return Run(sonvia, {"-d", ".", "-u"}, env.data(), f.dir); });
      cpu.push_back((ChildrenCpu() - cpu_before) / count);
      time(fl, [&] { return Floor(f); });
      // perl rename takes the names from the shell's glob, as a user types it.
      if (perl_rename)
        time(pr, [&] { return Run("/bin/sh", {"-c", "exec '" + *perl_rename + "' 's/ /_/g' -- *"}, environ, f.dir); });
      if (mmv) time(mv, [&] { return Run(*mmv, {"-r", "* * * *", "#1_#2_#3_#4"}, environ, f.dir); });
    }
    if (!ok) {
      std::fprintf(stderr, "a run failed or left folders unrenamed (%d folders)\n", count);
      return 1;
    }
    Figures fig{Median(s), Median(cpu), Median(fl), pr.empty() ? std::nullopt : std::optional(Median(pr)),
                mv.empty() ? std::nullopt : std::optional(Median(mv))};
    const auto shown = [](std::optional<double> v) {
      char buf[32];
      if (v) std::snprintf(buf, sizeof buf, "%12.2f", *v);
      else std::snprintf(buf, sizeof buf, "%12s", "-");
      return std::string(buf);
    };
    std::printf("  %8d %12.2f %12.2f %12.2f %s %s %10.2f\n", count, fig.sonvia, fig.sonvia_cpu, fig.floor,
                shown(fig.perl_rename).c_str(), shown(fig.mmv).c_str(), fig.sonvia / fig.floor);
    all.push_back(fig);
  }

  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  const Figures& last = all.back();
  const Figures& first = all.front();
  std::printf("goals (at %d folders where one count is named):\n", counts.back());
  if (last.perl_rename || last.mmv) {
    const double peer = std::min(last.perl_rename.value_or(1e300), last.mmv.value_or(1e300));
    std::printf("  no slower than the faster peer     %6.2fx  %s\n", last.sonvia / peer, verdict(last.sonvia <= peer));
  } else {
    std::printf("  no slower than the faster peer     not measured (no peer installed)\n");
  }
  double worst = 0;
  for (const Figures& fig : all) worst = std::max(worst, fig.sonvia / fig.floor);
  std::printf("  at most 2x the floor               %6.2fx  %s\n", worst, verdict(worst <= 2));
  const double growth = last.sonvia / first.sonvia;
  std::printf("  time per folder flat (within 20%%)  %6.2fx from %d to %d  %s\n", growth, counts.front(), counts.back(),
              verdict(growth <= 1.2 && growth >= 1 / 1.2));
  return 0;
}
