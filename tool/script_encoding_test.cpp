// The script in the interpreter's code page: how a playlist's encoding is decided, what
// each ren line becomes in a code page and why one is left out, and the property that
// every line written decodes back to exactly the names it was meant to give. The code
// pages of Windows are there under Wine; POSIX knows UTF-8 only.
#include "tool/script_encoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/errors.h"
#include "platform/utf16.h"
#include "platform/virtual/file_faults.h"
#include "tests/support/test_support.h"
#include "tool/convert.h"

namespace tool {
namespace {

constexpr unsigned kUtf8 = platform::kUtf8CodePage;

std::string Ren(std::string_view path, std::string_view name) {
  return "ren \"" + std::string(path) + "\" \"" + std::string(name) + "\"";
}

// --- The playlist's encoding ------------------------------------------------------

struct EncodingCase {
  const char* label;
  const char* name;
  std::string bytes;
  unsigned code_page;  // 1252 stands for the ANSI code page given
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.label; }

class PlaylistEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(PlaylistEncoding, IsDecidedByMarkNameOrContent) {
  const EncodingCase& c = GetParam();
  EncodingSurvey whole;
  whole.Add(c.bytes);
  EXPECT_EQ(PlaylistCodePage(c.name, whole, 1252), c.code_page);
  // However the file comes in pieces, the answer is the same: a character cut between
  // two of them is taken whole.
  for (std::size_t piece = 1; piece <= 4; ++piece) {
    for (std::size_t first = 0; first <= c.bytes.size() && first < 8; ++first) {
      EncodingSurvey pieces;
      pieces.Add(std::string_view(c.bytes).substr(0, first));
      for (std::size_t at = first; at < c.bytes.size(); at += piece) pieces.Add(std::string_view(c.bytes).substr(at, piece));
      ASSERT_EQ(PlaylistCodePage(c.name, pieces, 1252), c.code_page) << "pieces of " << piece << " after " << first;
    }
  }
}

const std::string kHeader = "#EXTM3U\r\n#EXTINF:1,";

INSTANTIATE_TEST_SUITE_P(
    Playlists, PlaylistEncoding,
    testing::Values(
        EncodingCase{"AsciiOnlyIsAnsi", "list.m3u", kHeader + "Artist - Song\r\na.mp3\r\n", 1252},
        EncodingCase{"EmptyIsAnsi", "list.m3u", "", 1252},
        EncodingCase{"WellFormedUtf8", "list.m3u", kHeader + "Bj\xC3\xB6rk - J\xC3\xB3ga\r\na.mp3\r\n", kUtf8},
        EncodingCase{"Utf8OfEveryLength", "list.m3u", kHeader + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\x89\r\n", kUtf8},
        EncodingCase{"ByteOrderMark", "list.m3u", "\xEF\xBB\xBF" + kHeader + "Artist - Song\r\n", kUtf8},
        EncodingCase{"ByteOrderMarkBeforeAnsiBytes", "list.m3u", "\xEF\xBB\xBF" + kHeader + "Bj\xF6rk\r\n", kUtf8},
        EncodingCase{"M3u8NameEvenOfAsciiOnly", "list.m3u8", kHeader + "Artist - Song\r\n", kUtf8},
        EncodingCase{"M3u8NameInAnyCase", "C:\\Music\\LIST.M3U8", kHeader + "Bj\xF6rk\r\n", kUtf8},
        EncodingCase{"M3u8InAFolderNameOnly", "list.m3u8\\x.m3u", kHeader + "Bj\xF6rk\r\n", 1252},
        EncodingCase{"Cp1252Bytes", "list.m3u", kHeader + "Bj\xF6rk - J\xF3ga\r\n", 1252},
        EncodingCase{"Utf8WithOneStrayByteAtTheEnd", "list.m3u", kHeader + "Caf\xC3\xA9\r\n\xE9", 1252},
        EncodingCase{"Utf8CutAtTheEnd", "list.m3u", kHeader + "Caf\xC3\xA9 \xE2\x82", 1252},
        EncodingCase{"SurrogateForm", "list.m3u", kHeader + "\xED\xA0\x80\r\n", 1252},
        EncodingCase{"Byte26DoesNotEndTheSurvey", "list.m3u", kHeader + "A\r\n\x1A" "Bj\xF6rk", 1252}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.label); });

// --- Lines in a code page -----------------------------------------------------------

struct LineCase {
  const char* label;
  unsigned playlist_code_page, script_code_page;
  std::string path, name;          // as the line holds them, in the playlist's code page
  std::string script_line;         // the line written; empty when there is none
  std::string reason;              // when there is none
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class ScriptLineTable : public testing::TestWithParam<LineCase> {};

TEST_P(ScriptLineTable, GivesTheLineInTheCodePageOrTheReason) {
  const LineCase& c = GetParam();
  const ScriptEncoding encoding(c.playlist_code_page, c.script_code_page);
  const ScriptLine line = encoding.Convert(Ren(c.path, c.name));
  EXPECT_EQ(line.reason, c.reason);
  EXPECT_EQ(line.line, c.reason.empty() ? c.script_line : "") << testing::PrintToString(line.line);
}

// Where UTF-8 is the script's code page too, every well-formed name goes through.
INSTANTIATE_TEST_SUITE_P(
    Utf8, ScriptLineTable,
    testing::Values(
        LineCase{"AsciiAsIs", kUtf8, kUtf8, "Track01.mp3", "Artist - Song.mp3", Ren("Track01.mp3", "Artist - Song.mp3"), ""},
        LineCase{"EveryCharacter", kUtf8, kUtf8, "Bände\\t07.mp3", "Кино - Party 🎉.mp3",
                 Ren("Bände\\t07.mp3", "Кино - Party 🎉.mp3"), ""},
        LineCase{"PercentsStayDoubled", kUtf8, kUtf8, "50%%off é.mp3", "100%% Pure.mp3", Ren("50%%off é.mp3", "100%% Pure.mp3"),
                 ""},
        LineCase{"StrayByteInTheName", kUtf8, kUtf8, "a.mp3", "Caf\xE9.mp3", "", "not UTF-8"},
        LineCase{"StrayByteInThePath", kUtf8, kUtf8, "Caf\xE9.mp3", "Cafe.mp3", "", "not UTF-8"},
        LineCase{"LoneSurrogateForm", kUtf8, kUtf8, "a.mp3", "x\xED\xA0\x80.mp3", "", "not UTF-8"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

#ifdef _WIN32
// The code pages of Windows (437 and 850 the OEM ones of the West, 866 Cyrillic, 932
// Japanese, 1252 the ANSI one), as MultiByteToWideChar and WideCharToMultiByte have them.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ScriptLineTable,
    testing::Values(
        LineCase{"AccentsIn437", kUtf8, 437, "t01.mp3", "Café - Déjà vu, Straße, Niño.mp3",
                 Ren("t01.mp3", "Caf\x82 - D\x82j\x85 vu, Stra\xE1" "e, Ni\xA4o.mp3"), ""},
        LineCase{"UmlautsIn437", kUtf8, 437, "Bände\\t02.mp3", "Björk - Jóga.mp3",
                 Ren("B\x84nde\\t02.mp3", "Bj\x94rk - J\xA2ga.mp3"), ""},
        // Best fit would write "Soren O": a look-alike is no character of the name.
        LineCase{"NoLookAlikeForO", kUtf8, 437, "t03.mp3", "Søren Ø.mp3", "", "name not in code page 437"},
        LineCase{"ButIn850", kUtf8, 850, "t03.mp3", "Søren Ø.mp3", Ren("t03.mp3", "S\x9Bren \x9D.mp3"), ""},
        // 437 has µ (the micro sign) but not the Greek letter mu that best fit maps to it.
        LineCase{"NoLookAlikeForMu", kUtf8, 437, "t04.mp3", "\u03BC-Ziq.mp3", "", "name not in code page 437"},
        LineCase{"MicroSignIn437", kUtf8, 437, "t04.mp3", "\u00B5-Ziq.mp3", Ren("t04.mp3", "\xE6-Ziq.mp3"), ""},
        // No "?" for what a code page lacks: ren would take it as a wildcard.
        LineCase{"EuroNotIn437", kUtf8, 437, "t05.mp3", "Preis 5 €.mp3", "", "name not in code page 437"},
        LineCase{"EuroIn1252", kUtf8, 1252, "t05.mp3", "Preis 5 €.mp3", Ren("t05.mp3", "Preis 5 \x80.mp3"), ""},
        LineCase{"CyrillicNotIn437", kUtf8, 437, "t06.mp3", "Кино - Группа крови.mp3", "", "name not in code page 437"},
        LineCase{"CyrillicIn866", kUtf8, 866, "t06.mp3", "Кино.mp3", Ren("t06.mp3", "\x8A\xA8\xAD\xAE.mp3"), ""},
        LineCase{"GreekNotIn437", kUtf8, 437, "t07.mp3", "Ελλάδα - Μουσική.mp3", "", "name not in code page 437"},
        LineCase{"JapaneseIn932", kUtf8, 932, "t08.mp3", "日本.mp3", Ren("t08.mp3", "\x93\xFA\x96\x7B.mp3"), ""},
        LineCase{"EmojiInNoCodePageButUtf8", kUtf8, 932, "t09.mp3", "Party 🎉.mp3", "", "name not in code page 932"},
        // A decomposed é (e and U+0301) is composed into the one character 437 holds.
        LineCase{"DecomposedIsComposed", kUtf8, 437, "t10.mp3", "Cafe\xCC\x81.mp3", Ren("t10.mp3", "Caf\x82.mp3"), ""},
        // The path is the file's name as it stands: never composed.
        LineCase{"DecomposedPathIsNotComposed", kUtf8, 437, "Cafe\xCC\x81-no-such-file.mp3", "Cafe.mp3", "",
                 "path not in code page 437"},
        LineCase{"PathNotIn437AndNoSuchFile", kUtf8, 437, "Кино-no-such-file.mp3", "Kino.mp3", "",
                 "path not in code page 437"},
        LineCase{"PercentsStayDoubled", kUtf8, 437, "50%%off.mp3", "100%% Café.mp3", Ren("50%%off.mp3", "100%% Caf\x82.mp3"),
                 ""},
        // A legacy playlist: the bytes of the ANSI code page, converted by the same rules.
        LineCase{"Cp1252To437", 1252, 437, "Bj\xF6rk.mp3", "Bj\xF6rk - J\xF3ga.mp3", Ren("Bj\x94rk.mp3", "Bj\x94rk - J\xA2ga.mp3"),
                 ""},
        LineCase{"Cp1252EuroNotIn437", 1252, 437, "a.mp3", "5 \x80.mp3", "", "name not in code page 437"},
        LineCase{"Cp1252ToUtf8", 1252, kUtf8, "a.mp3", "Caf\xE9 \x80.mp3", Ren("a.mp3", "Caf\xC3\xA9 \xE2\x82\xAC.mp3"), ""},
        LineCase{"Cp932Invalid", 932, 437, "a.mp3", "\x81.mp3", "", "invalid in code page 932"},
        // Grown in UTF-8, the line would not fit the script's longest line.
        LineCase{"TooLongForTheScript", 1252, kUtf8, std::string(255, '\x80'), std::string(255, '\x80'), "",
                 "too long in code page 65001"},
        LineCase{"StrayByteIn437", kUtf8, 437, "a.mp3", "Caf\xE9.mp3", "", "not UTF-8"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

// The code pages a Windows console may have, with the playlist encodings that meet them.
const std::vector<std::pair<unsigned, unsigned>> kCodePagePairs = {
    {kUtf8, 437}, {kUtf8, 850}, {kUtf8, 866}, {kUtf8, 932}, {kUtf8, 1252}, {kUtf8, kUtf8}, {1252, 437},
    {1252, 850}, {1252, kUtf8}, {932, 932}};

// A line of ASCII only is written as it is; the whole conversion treats each ASCII byte
// the same way, shown with a character beside it that sends the line through it.
TEST(ScriptLineAscii, EveryAsciiByteIsWrittenAsItIsWhereTheWholeConversionRuns) {
  for (const auto& [playlist, script] : kCodePagePairs) {
    const ScriptEncoding encoding(playlist, script);
    // A character both code pages hold.
    std::optional<std::string> in_playlist, in_script;
    for (const std::u16string character : {u"\u00E9", u"\u041A", u"\u65E5"}) {
      in_playlist = platform::EncodeCodePage(playlist, character);
      in_script = platform::EncodeCodePage(script, character);
      if (in_playlist && in_script) break;
    }
    ASSERT_TRUE(in_playlist && in_script) << playlist << "->" << script;
    for (int b = 1; b < 0x80; ++b) {
      if (b == '"') continue;
      const std::string c(1, static_cast<char>(b));
      ASSERT_EQ(encoding.Convert(Ren("a" + c + ".mp3", "b" + c + ".mp3")).line, Ren("a" + c + ".mp3", "b" + c + ".mp3"))
          << playlist << "->" << script << " byte " << b;
      ASSERT_EQ(encoding.Convert(Ren(*in_playlist + c + ".mp3", "b" + c + *in_playlist)).line,
                Ren(*in_script + c + ".mp3", "b" + c + *in_script))
          << playlist << "->" << script << " byte " << b;
    }
  }
}

// A path the code page cannot hold is reached through the file's short name.
TEST(ScriptLineShortNames, APathTheCodePageLacksGetsTheShortNameOfTheSameFile) {
  testing_support::ScopedTempDir dir;
  testing_support::ScopedCurrentDir here(dir.path());
  testing_support::Populate(dir.path(), {{"Кино.mp3", "k"}, {"Bände/", ""}, {"Bände/Ελλάδα 🎉.mp3", "e"}});
  const ScriptEncoding encoding(kUtf8, 437);
  for (const std::string path : {"Кино.mp3", "Bände\\Ελλάδα 🎉.mp3", "Bände/Ελλάδα 🎉.mp3"}) {
    const ScriptLine line = encoding.Convert(Ren(path, "Kino - Film.mp3"));
    if (!platform::ShortPathName(platform::Utf16FromUtf8(path))) GTEST_SKIP() << "this volume keeps no short names";
    ASSERT_EQ(line.reason, "") << path;
    const std::string short_path = line.line.substr(5, line.line.find('"', 5) - 5);
    EXPECT_NE(short_path, path);
    EXPECT_TRUE(std::filesystem::equivalent(testing_support::PathOf(*ScriptTextAsNames(short_path, 437)),
                                            testing_support::PathOf(path)))
        << short_path << " names another file than " << path;
  }
}

// The file a converted line creates is named by the composed name, in the playlist's
// encoding, so that a later path line naming it is known for what it is.
TEST(ScriptLineComposedName, IsTheNameTheLineCreatesInThePlaylistsEncoding) {
  const ScriptEncoding utf8(kUtf8, 437), ansi(1258, 437);
  EXPECT_EQ(utf8.ComposedName("Cafe\xCC\x81 - Song.mp3"), "Caf\xC3\xA9 - Song.mp3");
  EXPECT_EQ(utf8.ComposedName("Caf\xC3\xA9 - Song.mp3"), std::nullopt) << "composed already";
  EXPECT_EQ(utf8.ComposedName("Artist - Song.mp3"), std::nullopt) << "ASCII";
  EXPECT_EQ(utf8.ComposedName("Caf\xE9.mp3"), std::nullopt) << "not UTF-8";
  // Code page 1258 writes the accent apart (e, then 0xEC for U+0301) and holds é whole.
  EXPECT_EQ(ansi.ComposedName("Cafe\xEC - Song.mp3"), "Caf\xE9 - Song.mp3");
}
#endif

// --- The property: what is written is what was meant ------------------------------------

// The two names of a ren line, each % as the interpreter reads it ("%%" is one).
std::optional<std::pair<std::u16string, std::u16string>> NamesOf(const std::optional<std::u16string>& line) {
  if (!line) return std::nullopt;
  const std::u16string head = u"ren \"", middle = u"\" \"";
  if (line->rfind(head, 0) != 0 || line->back() != u'"') return std::nullopt;
  const std::size_t end = line->find(u'"', head.size());
  if (end == std::u16string::npos || line->compare(end, middle.size(), middle) != 0) return std::nullopt;
  const auto unescaped = [](std::u16string text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      out += text[i];
      if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'%') ++i;
    }
    return out;
  };
  return std::make_pair(unescaped(line->substr(head.size(), end - head.size())),
                        unescaped(line->substr(end + middle.size(), line->size() - end - middle.size() - 1)));
}

// Titles and paths from characters that code pages have and lack, look-alikes of one
// another, decomposed ones, %, and what the title rules drop.
const std::vector<std::u16string> kPieces = {
    u"a", u"B", u" ", u" - ", u"%", u"&", u"_", u"1", u".", u"\u00E9", u"e\u0301", u"\u00F6", u"\u00DF", u"\u00F1",
    u"\u00F8", u"\u00D8", u"\u20AC", u"\u041A\u0438\u043D\u043E", u"\u0395\u03BB", u"\u03A9", u"\u2126", u"\u00B5",
    u"\u03BC", u"\u65E5\u672C", u"\U0001F389", u"\u00A0", u"\u2019", u"\uFF1F", u"\uFF0A", u"\u00FF", u"\u00EF",
    u"\u0130", u"\u00AA", u"\u2302", u"\u00C5", u"A\u030A", u"\u212B"};

std::u16string Pieces(std::mt19937& random, std::size_t most) {
  std::u16string text;
  for (std::size_t n = 1 + random() % most; n > 0; --n) text += kPieces[random() % kPieces.size()];
  return text;
}

TEST(ScriptLineProperty, EveryLineWrittenDecodesToExactlyTheNamesMeant) {
#ifdef _WIN32
  const auto pairs = kCodePagePairs;
#else
  const std::vector<std::pair<unsigned, unsigned>> pairs = {{kUtf8, kUtf8}};
#endif
  std::mt19937 random(16);
  int written = 0, left_out = 0;
  for (const auto& [playlist, script] : pairs) {
    const ScriptEncoding encoding(playlist, script);
    for (int round = 0; round < 3000; ++round) {
      // Only what the playlist's code page holds can be in the playlist.
      const std::optional<std::string> title = platform::EncodeCodePage(playlist, Pieces(random, 6));
      const std::optional<std::string> path = platform::EncodeCodePage(playlist, Pieces(random, 3) + u".mp3");
      if (!title || !path) continue;
      ConvertOptions options;
      options.force_rename = true;
      options.refuse_wildcards = true;
      const std::optional<std::string> line = RenameLine("#EXTINF:1," + *title, *path, options);
      if (!line) continue;
      const ScriptLine converted = encoding.Convert(*line);
      const std::string label = std::to_string(playlist) + "->" + std::to_string(script) + ": " + *line;
      const auto meant = NamesOf(platform::DecodeCodePage(playlist, *line));
      if (!meant) {
        // The title rules work on bytes; in a code page of two-byte characters they may
        // leave a byte that begins a character without its second.
        EXPECT_NE(playlist, kUtf8) << label;
        EXPECT_EQ(converted.reason, "invalid in code page " + std::to_string(playlist)) << label;
        continue;
      }
      const std::u16string meant_name = platform::ComposedForm(meant->second);
      if (!converted.reason.empty()) {
        ++left_out;
        // Left out only for a name or path the code page lacks (no file of the path
        // is there to give a short name).
        const auto holds = [&](const std::u16string& text) {
          const std::optional<std::string> bytes = platform::EncodeCodePage(script, text);
          return bytes && platform::DecodeCodePage(script, *bytes) == text;
        };
        const std::string code_page = " in code page " + std::to_string(script);
        if (converted.reason == "name not" + code_page) {
          EXPECT_FALSE(holds(meant_name)) << label;
        } else {
          EXPECT_EQ(converted.reason, "path not" + code_page) << label;
          EXPECT_TRUE(holds(meant_name)) << label;
          EXPECT_FALSE(holds(meant->first)) << label;
        }
        continue;
      }
      ++written;
      EXPECT_EQ(converted.line.find('?'), std::string::npos) << label;
      const auto got = NamesOf(platform::DecodeCodePage(script, converted.line));
      ASSERT_TRUE(got) << label;
      EXPECT_EQ(got->first, meant->first) << label;
      EXPECT_EQ(got->second, meant_name) << label;
      EXPECT_EQ(ScriptTextAsNames(converted.line, script),
                platform::Utf8FromUtf16(*platform::DecodeCodePage(script, converted.line)));
    }
  }
  // Both kinds of outcome were met.
  EXPECT_GT(written, 100);
#ifdef _WIN32
  EXPECT_GT(left_out, 100);
#endif
}

// Once the survey says it is settled, no bytes that follow change the answer: the
// read-through may stop there. Every prefix of each text, with every kind of rest.
TEST(PlaylistEncodingSettled, NoBytesThatFollowChangeASettledAnswer) {
  const std::vector<std::string> texts{
      "\xEF\xBB\xBF#EXTM3U\r\n",       "#EXTM3U\r\nBj\xF6rk\r\n",         "\xFF#EXTM3U",
      "\xEF\xBB\x41 stray mark",          "\xEF\xBB",                          kHeader + "Bj\xC3\xB6rk\r\n",
      kHeader + "cut \xE2\x82",           kHeader + "Artist - Song\r\n",      "\xC3\xA9 then \x80 alone"};
  const std::vector<std::string> rests{"", "ascii\r\n", "\xC3\xA9", "\xEF\xBB\xBF", "\xFF", "\x82\xAC"};
  for (const char* name : {"list.m3u", "list.M3U8"}) {
    for (const std::string& text : texts) {
      for (std::size_t length = 0; length <= text.size(); ++length) {
        EncodingSurvey prefix;
        prefix.Add(std::string_view(text).substr(0, length));
        if (!EncodingSettled(name, prefix)) continue;
        for (const std::string& rest : rests) {
          EncodingSurvey whole = prefix;
          whole.Add(rest);
          EXPECT_EQ(PlaylistCodePage(name, whole, 1252), PlaylistCodePage(name, prefix, 1252))
              << name << ": " << testing::PrintToString(text.substr(0, length)) << " + " << testing::PrintToString(rest);
        }
      }
    }
  }
}

// What settles the answer, and what leaves it open until the end.
TEST(PlaylistEncodingSettled, IsReachedByTheNameTheMarkOrAStrayByte) {
  const auto settled = [](const char* name, std::string_view bytes) {
    EncodingSurvey survey;
    survey.Add(bytes);
    return EncodingSettled(name, survey);
  };
  EXPECT_TRUE(settled("list.m3u8", ""));
  EXPECT_TRUE(settled("list.m3u", "\xEF\xBB\xBF"));
  EXPECT_TRUE(settled("list.m3u", kHeader + "Bj\xF6rk"));
  EXPECT_FALSE(settled("list.m3u", "\xEF\xBB"));  // the mark may still come
  EXPECT_FALSE(settled("list.m3u", kHeader + "Artist - Song\r\n"));
  EXPECT_FALSE(settled("list.m3u", kHeader + "Bj\xC3\xB6rk\r\n"));  // a stray byte may still come
  EXPECT_FALSE(settled("list.m3u", kHeader + "cut \xE2\x82"));
}

// --- The scan's encoding --------------------------------------------------------------

// Installed for the scan where the interpreter reads a code page of its own, decided
// from the whole file: here a character cut by the end of the first piece read.
TEST(ScopedScriptEncoding, IsDecidedFromTheWholeFileForTheScanAlone) {
  testing_support::ScopedTempDir dir;
  const std::string name = dir / "list.m3u";
  testing_support::WriteFile(name, "#EXTM3U\n" + std::string((1 << 16) - 9, 'x') + "\xC3\xA9\n");
  {
    const ScopedScriptEncoding encoding(name);
    EXPECT_TRUE(encoding.ok());
    if (platform::ScriptCodePage() == 0) {
      EXPECT_EQ(ActiveScriptEncoding(), nullptr);
    } else {
      ASSERT_NE(ActiveScriptEncoding(), nullptr);
      EXPECT_EQ(ActiveScriptEncoding()->playlist_code_page(), kUtf8);
      EXPECT_EQ(ActiveScriptEncoding()->script_code_page(), platform::ScriptCodePage());
    }
  }
  EXPECT_EQ(ActiveScriptEncoding(), nullptr);
}

#ifdef _WIN32
// A byte UTF-8 has no place for decides the code page: what follows is not read, so a
// playlist that never ends (a device) is no bar to the scan. Here the second read fails.
TEST(ScopedScriptEncoding, ReadsNoFurtherThanTheAnswerNeeds) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "list.m3u", "#EXTM3U\n\xF6\n" + std::string(1 << 20, 'x'));
  platform::ScopedFileFaults faults;
  faults->Plan(platform::FileOperation::kRead, 2, 100, true);
  {
    const ScopedScriptEncoding encoding(dir / "list.m3u");
    EXPECT_TRUE(encoding.ok());
    ASSERT_NE(ActiveScriptEncoding(), nullptr);
    EXPECT_EQ(ActiveScriptEncoding()->playlist_code_page(), platform::AnsiCodePage());
  }
}

TEST(ScopedScriptEncoding, AReadErrorIsTakenAndSaidSo) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "list.m3u", "#EXTM3U\n");
  {
    platform::ScopedFileFaults faults;
    faults->Plan(platform::FileOperation::kRead, 1, 100);
    const ScopedScriptEncoding encoding(dir / "list.m3u");
    EXPECT_FALSE(encoding.ok());
    EXPECT_FALSE(platform::IoErrorPending());
    EXPECT_EQ(ActiveScriptEncoding(), nullptr);
  }
  const ScopedScriptEncoding missing(dir / "missing.m3u");
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(platform::IoErrorPending());
}
#endif

// --- Reading a script back ----------------------------------------------------------

TEST(ScriptTextAsNames, IsTheBytesWhereTheInterpreterTakesThemAsTheyAre) {
  EXPECT_EQ(ScriptTextAsNames("ren \"a\xFF\" \"b\"", 0), "ren \"a\xFF\" \"b\"");
  EXPECT_EQ(ScriptTextAsNames("Caf\xC3\xA9", kUtf8), "Caf\xC3\xA9");
  EXPECT_EQ(ScriptTextAsNames("Caf\xE9", kUtf8), std::nullopt);
#ifdef _WIN32
  EXPECT_EQ(ScriptTextAsNames("Caf\x82 Bj\x94rk", 437), "Café Björk");
  EXPECT_EQ(ScriptTextAsNames("\x8A\xA8\xAD\xAE", 866), "Кино");
#endif
}

TEST(TextInside, IsUtf8ForTheConsole) {
  EXPECT_EQ(TextInside(nullptr, "Caf\xE9"), "Caf\xE9");  // no encoding: the bytes
  const ScriptEncoding utf8(kUtf8, kUtf8);
  EXPECT_EQ(utf8.TextInside("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(utf8.TextInside("Caf\xE9"), "Caf\xE9");  // not UTF-8: shown as the bytes they are
#ifdef _WIN32
  const ScriptEncoding ansi(1252, 437);
  EXPECT_EQ(ansi.TextInside("Bj\xF6rk \x80"), "Björk €");
#endif
}

}  // namespace
}  // namespace tool
