// The free and total bytes of the volume that holds the current directory, with a
// test hook that fakes them (so the toolbox's kilobyte rules can be shown on a tiny
// disk, a failing query and one of many terabytes).
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct VolumeFigures {
  int64_t free_bytes = -1;   // all free bytes of the volume, not only what a quota leaves
  int64_t total_bytes = -1;  // its size
};

// The figures of the current directory's volume, -1 each when the query fails; the
// faked ones while a test has set them.
VolumeFigures CurrentVolumeFigures();

// Test hook: CurrentVolumeFigures gives `figures` from now on; nullopt gives back
// the system's.
void FakeVolumeFigures(std::optional<VolumeFigures> figures);

namespace detail {
// The backend's query of the system (volume.cpp of each platform).
VolumeFigures SystemVolumeFigures();
}  // namespace detail

}  // namespace platform
