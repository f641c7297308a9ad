/*
 * Checks that the volume figures come from the system, follow a fixed volume while its scope
 * lasts, and come from the system again afterwards.
 */
#include "platform/volume.h"

#include <gtest/gtest.h>

#include "platform/virtual/volume.h"

namespace platform {
namespace {

TEST(VolumeTest, TheSystemAnswersForTheCurrentDirectoryUnlessAnotherIsInstalled) {
  const VolumeFigures real = CurrentVolumeFigures();
  EXPECT_GT(real.total_bytes, 0);
  EXPECT_GE(real.free_bytes, 0);
  EXPECT_LE(real.free_bytes, real.total_bytes);

  {
    ScopedFixedVolume volume(VolumeFigures{1025, 5LL << 40});
    EXPECT_EQ(CurrentVolumeFigures().free_bytes, 1025);
    EXPECT_EQ(CurrentVolumeFigures().total_bytes, 5LL << 40);
    volume->Set(VolumeFigures{});  // a failed query
    EXPECT_EQ(CurrentVolumeFigures().free_bytes, -1);
  }
  // Only the total is compared, because free space can change between two queries.
  EXPECT_EQ(CurrentVolumeFigures().total_bytes, real.total_bytes);
}

}  // namespace
}  // namespace platform
