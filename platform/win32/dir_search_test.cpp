// Directory search on Win32: the attributes come from the file system itself, and the
// mask admits hidden and system entries only when it holds their bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

TEST(Win32DirSearchTest, HiddenAndSystemEntriesNeedTheirBitsInTheMask) {
  testing_support::ScopedTempDir dir;
  for (const char* name : {"plain.mp3", "hidden.mp3", "system.mp3", "readonly.mp3"})
    testing_support::WriteFile(dir / name, "x");
  ASSERT_TRUE(SetFileAttributesA((dir / "hidden.mp3").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA((dir / "system.mp3").c_str(), FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesA((dir / "readonly.mp3").c_str(), FILE_ATTRIBUTE_READONLY));
  const auto found = [&](uint8_t mask) {
    std::vector<std::string> names;
    DirSearch s;
    for (bool ok = s.First(dir / "*.MP3", mask); ok; ok = s.Next()) names.push_back(s.entry().name);
    std::sort(names.begin(), names.end());
    return names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(found(0), (Names{"plain.mp3", "readonly.mp3"}));  // letter case of the pattern does not matter
  EXPECT_EQ(found(kAttrHidden), (Names{"hidden.mp3", "plain.mp3", "readonly.mp3"}));
  EXPECT_EQ(found(kAttrAnyFile), (Names{"hidden.mp3", "plain.mp3", "readonly.mp3", "system.mp3"}));

  DirSearch s;
  ASSERT_TRUE(s.First(dir / "readonly.mp3", kAttrAnyFile));
  EXPECT_TRUE(s.entry().attr & kAttrReadOnly);
  ASSERT_TRUE(s.First(dir / "hidden.mp3", kAttrAnyFile));
  EXPECT_TRUE(s.entry().attr & kAttrHidden);
  EXPECT_FALSE(s.First(dir / "hidden.mp3", 0));
  EXPECT_EQ(DosError(), 2);
  SetFileAttributesA((dir / "readonly.mp3").c_str(), FILE_ATTRIBUTE_NORMAL);  // so the directory can go
}

}  // namespace
}  // namespace platform
