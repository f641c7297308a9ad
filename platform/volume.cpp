// The volume figures of every platform: the faked ones when a test set them, else the
// backend's query.
#include "platform/volume.h"

namespace platform {
namespace {
std::optional<VolumeFigures> faked;
}  // namespace

VolumeFigures CurrentVolumeFigures() { return faked ? *faked : detail::SystemVolumeFigures(); }

void FakeVolumeFigures(std::optional<VolumeFigures> figures) { faked = figures; }

}  // namespace platform
