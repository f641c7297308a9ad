// The volume figures of every platform: the installed Volume's when a test put one in
// place, else the backend's query.
#include "platform/volume.h"

#include <utility>

namespace platform {
namespace {
std::unique_ptr<Volume> installed;
}  // namespace

VolumeFigures CurrentVolumeFigures() {
  return installed != nullptr ? installed->Figures() : detail::SystemVolumeFigures();
}

std::unique_ptr<Volume> InstallVolume(std::unique_ptr<Volume> volume) {
  return std::exchange(installed, std::move(volume));
}

}  // namespace platform
