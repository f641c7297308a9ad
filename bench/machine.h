// The machine a bench runs on, printed above its figures: on a shared machine the
// ratios are what counts, and they are read with the processor and the load beside.
#pragma once

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// "machine: 15 cores (nproc), AMD EPYC, load average 1.20 0.90 0.80".
inline std::string MachineLine() {
  std::string model = "processor unknown";
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) model = line.substr(line.find_first_not_of(' ', colon + 1));
    break;
  }
  cpu_set_t cpus;
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  double load[3] = {0, 0, 0};
  char loads[64] = "unknown";
  if (getloadavg(load, 3) == 3) std::snprintf(loads, sizeof loads, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return "machine: " + std::to_string(cores) + " cores (nproc), " + model + ", load average " + loads;
}

}  // namespace bench
