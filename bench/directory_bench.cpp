// Directory mode, time per folder: `sonvia -d` over folders whose names hold blanks,
// beside the floor (start one trivial static program and rename one folder in-process,
// per folder) and a peer that renames the same folders in one process. The mode starts
// one interpreter per folder by design; everything else it does should vanish beside
// that start. An interpreter that refuses a new name differing from another entry
// only in letter case must also read the folder once per move, which on a
// case-sensitive file system nothing cheaper can tell: the second floor adds that
// read. Target: within 1.5x of that floor.
//
//   directory_bench [folders=2000] [rounds=5] [interpreter=<bin>/sonvia-cmd]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts `program` with `args`, sharing our output as sonvia shares its console with
// the interpreter, and waits; false when it could not start or failed.
bool Run(const std::string& program, std::vector<std::string> args, char** env, const char* cwd = nullptr) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (cwd != nullptr) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Folders {
  std::string dir;
  std::vector<std::string> old_names, new_names;

  // Gives every folder its old name again, in-process, untimed.
  void Reset() const {
    for (std::size_t i = 0; i < old_names.size(); ++i) {
      const std::string from = dir + "/" + new_names[i], to = dir + "/" + old_names[i];
      if (access(from.c_str(), F_OK) == 0) std::rename(from.c_str(), to.c_str());
    }
  }
  // True when every folder has its new name.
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

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  // Every program of the build lies beside this one.
  const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  const std::string interpreter = argc > 3 ? argv[3] : bin + "/sonvia-cmd";
  const std::string sonvia = bin + "/sonvia", trivial = bin + "/null_program";
  for (const std::string& p : {interpreter, sonvia, trivial}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "missing program: %s\n", p.c_str());
      return 1;
    }
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonvia-bench-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) return 1;
  Folders folders{templ, {}, {}};
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Folder %04d With Blanks", i);
    folders.old_names.push_back(name);
    std::string renamed = name;
    std::replace(renamed.begin(), renamed.end(), ' ', '_');
    folders.new_names.push_back(renamed);
    mkdir((templ + "/" + name).c_str(), 0755);
  }

  // The environment of the sonvia runs: ours, with COMSPEC naming the interpreter.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "COMSPEC=", 8) != 0) env_strings.emplace_back(*e);
  const std::size_t comspec_slot = env_strings.size();
  env_strings.push_back("COMSPEC=" + interpreter);
  std::vector<char*> env;
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);

  // While timing, our output and every child's goes to /dev/null.
  std::fflush(stdout);
  const int saved_out = dup(1), saved_err = dup(2), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  dup2(null, 2);
  close(null);

  std::vector<double> sonvia_us, floor_us, read_floor_us, peer_us, idle_us;
  bool ok = true;
  for (int round = 0; round < rounds && ok; ++round) {
    auto start = Clock::now();
    ok = Run(sonvia, {"-d", ".", "-u"}, env.data(), templ.c_str()) && folders.AllRenamed();
    sonvia_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    folders.Reset();

    // The same run with a do-nothing interpreter: sonvia's own share plus the starts.
    env_strings[comspec_slot] = "COMSPEC=" + trivial;
    env[comspec_slot] = env_strings[comspec_slot].data();
    start = Clock::now();
    ok = ok && Run(sonvia, {"-d", ".", "-u"}, env.data(), templ.c_str());
    idle_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    env_strings[comspec_slot] = "COMSPEC=" + interpreter;
    env[comspec_slot] = env_strings[comspec_slot].data();

    start = Clock::now();
    for (int i = 0; i < count && ok; ++i) {
      ok = Run(trivial, {}, environ);
      std::rename((templ + "/" + folders.old_names[i]).c_str(), (templ + "/" + folders.new_names[i]).c_str());
    }
    floor_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    ok = ok && folders.AllRenamed();
    folders.Reset();

    start = Clock::now();
    for (int i = 0; i < count && ok; ++i) {
      ok = Run(trivial, {}, environ);
      std::size_t names = 0;
      if (DIR* d = opendir(templ.c_str())) {
        while (readdir(d) != nullptr) ++names;
        closedir(d);
      }
      ok = ok && names >= static_cast<std::size_t>(count);
      std::rename((templ + "/" + folders.old_names[i]).c_str(), (templ + "/" + folders.new_names[i]).c_str());
    }
    read_floor_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    ok = ok && folders.AllRenamed();
    folders.Reset();

    start = Clock::now();
    for (int i = 0; i < count; ++i)
      std::rename((templ + "/" + folders.old_names[i]).c_str(), (templ + "/" + folders.new_names[i]).c_str());
    peer_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count);
    ok = ok && folders.AllRenamed();
    folders.Reset();
  }

  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  std::error_code ec;
  std::filesystem::remove_all(templ, ec);
  if (!ok) {
    std::fprintf(stderr, "a run failed or left folders unrenamed (interpreter %s)\n", interpreter.c_str());
    return 1;
  }

  const double s = Median(sonvia_us), f = Median(floor_us), r = Median(read_floor_us), p = Median(peer_us),
               i = Median(idle_us);
  std::printf("directory mode, %d folders with blanks, median of %d rounds, microseconds per folder\n", count, rounds);
  std::printf("  interpreter                          %s\n", interpreter.c_str());
  std::printf("  sonvia -d                            %10.1f\n", s);
  std::printf("  sonvia -d, do-nothing interpreter    %10.1f\n", i);
  std::printf("  floor: static start + rename         %10.1f\n", f);
  std::printf("  floor + one read of the folder       %10.1f\n", r);
  std::printf("  peer: rename in one process          %10.2f\n", p);
  std::printf("  sonvia / floor                       %10.2f\n", s / f);
  std::printf("  sonvia / floor with the folder read  %10.2f   (target <= 1.50)\n", s / r);
  return 0;
}
