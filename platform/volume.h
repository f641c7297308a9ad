// The free and total bytes of the volume that holds the current directory. A test may
// install figures of its own (platform/virtual/volume.h), so the toolbox's kilobyte
// rules can be shown on a tiny disk, a failing query and one of many terabytes.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

struct VolumeFigures {
  int64_t free_bytes = -1;   // all free bytes of the volume, not only what a quota leaves
  int64_t total_bytes = -1;  // its size
};

// The figures of the current directory's volume, -1 each when the query fails; those
// of the installed Volume while a test has put one in place.
VolumeFigures CurrentVolumeFigures();

class Volume {
 public:
  virtual ~Volume() = default;
  virtual VolumeFigures Figures() = 0;
};

// Puts `volume` in place of the system's query (nullptr: the system's again) and gives
// back the one that was there. The platform owns what is installed, as InstallConsole
// does.
std::unique_ptr<Volume> InstallVolume(std::unique_ptr<Volume> volume);

namespace detail {
// The backend's query of the system (volume.cpp of each platform).
VolumeFigures SystemVolumeFigures();
}  // namespace detail

}  // namespace platform
