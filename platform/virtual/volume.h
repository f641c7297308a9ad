// The tests' volume: figures the test sets, in place of the system's query, so a tiny
// disk, a failed query and one of many terabytes can be shown (header only).
#pragma once

#include "platform/virtual/scoped_install.h"
#include "platform/volume.h"

namespace platform {

class FixedVolume : public Volume {
 public:
  // The figures of a failed query unless others are given.
  explicit FixedVolume(VolumeFigures figures = {}) : figures_(figures) {}
  VolumeFigures Figures() override { return figures_; }
  void Set(VolumeFigures figures) { figures_ = figures; }

 private:
  VolumeFigures figures_;
};

// A fixed volume in place of the system's query for the object's life.
using ScopedFixedVolume = ScopedInstall<FixedVolume, &InstallVolume>;

}  // namespace platform
