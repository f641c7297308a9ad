// The case-blind index of a directory against a plain list of the same names.
#include "interpreter/directory_index.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "interpreter/syntax.h"
#include "tests/support/test_support.h"

namespace sonvia_cmd {
namespace {

namespace ts = testing_support;

// Every spelling of `word` in upper and lower case letters.
std::vector<std::string> CaseVariants(const std::string& word) {
  std::vector<std::string> variants{""};
  for (const char c : word) {
    std::vector<std::string> next;
    for (const std::string& v : variants) {
      next.push_back(v + c);
      if (std::isalpha(static_cast<unsigned char>(c))) next.push_back(v + static_cast<char>(c ^ 0x20));
    }
    variants = std::move(next);
  }
  return variants;
}

// What the index must answer, from a scan of the list.
std::string ExpectedFind(const std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  std::vector<std::string> matches;
  for (const std::string& n : names)
    if (EqualsIgnoringCase(n, name)) matches.push_back(n);
  return matches.size() == 1 ? matches[0] : "<none>";
}

// Many adds and removes, so that the table fills, is rebuilt and holds removed slots
// in its probe chains; after each step every answer is that of the scan.
TEST(DirectoryIndex, AnswersAsAScanOfItsNames) {
  std::vector<std::string> pool;
  for (const std::string word : {"a", "ab", "Song.mp3", "x_1", "\xc4z"}) {
    const std::vector<std::string> variants = CaseVariants(word);
    pool.insert(pool.end(), variants.begin(), variants.end());
  }
  for (int i = 0; i < 60; ++i) pool.push_back("t" + std::to_string(i));
  std::mt19937 random(7);
  DirectoryIndex index;
  std::vector<std::string> names;
  for (int step = 0; step < 20000; ++step) {
    const std::string& name = pool[random() % pool.size()];
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) {
      const std::size_t added = index.Add(name, DT_REG);
      EXPECT_EQ(index.Name(added), name);
      names.push_back(name);
    } else if (random() % 2 == 0) {
      index.Remove(index.Find(name));
      names.erase(at);
    }
    ASSERT_EQ(index.size(), names.size());
    const std::string& asked = pool[random() % pool.size()];
    const std::size_t found = index.Find(asked);
    ASSERT_EQ(found == DirectoryIndex::kNone ? "<none>" : std::string(index.Name(found)), ExpectedFind(names, asked))
        << "step " << step;
    int others = 0;
    for (const std::string& n : names)
      if (EqualsIgnoringCase(n, asked) && (found == DirectoryIndex::kNone || n != index.Name(found))) ++others;
    ASSERT_EQ(index.HasOther(asked, found), others > 0) << "step " << step;
  }
}

TEST(DirectoryIndex, ReadsADirectory) {
  ts::ScopedTempDir temp;
  ts::WriteFile(temp / "Song.MP3", "S");
  ts::MakeDir(temp / "Sub");
  DirectoryIndex index;
  ASSERT_TRUE(index.Read(temp.path().c_str()));
  EXPECT_EQ(index.size(), 2u);
  const std::size_t song = index.Find("song.mp3");
  ASSERT_NE(song, DirectoryIndex::kNone);
  EXPECT_EQ(index.Name(song), "Song.MP3");
  EXPECT_EQ(index.Type(index.Find("SUB")), DT_DIR);
  EXPECT_EQ(index.Find("."), DirectoryIndex::kNone);
  EXPECT_EQ(index.Find(".."), DirectoryIndex::kNone);
  EXPECT_FALSE(index.Read((temp / "missing").c_str()));
}

}  // namespace
}  // namespace sonvia_cmd
