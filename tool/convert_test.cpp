#include "tool/convert.h"

#include <gtest/gtest.h>

#include "platform/code_pages.h"
#include "platform/utf8.h"
#include "tests/support/test_support.h"

#include <bit>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tool {
namespace {

using toolbox::Str255;

ConvertOptions Options(std::string_view letters) {
  ConvertOptions o;
  for (const char c : letters) {
    if (c == 'f') o.force_rename = true;
    if (c == 'u') o.use_underscores = true;
    if (c == 's') o.swap_artist_title = true;
    if (c == 'v') o.strip_various = false;
    if (c == 'w') o.refuse_wildcards = true;
    if (c == 't') o.refuse_trailing_blank_or_dot = true;
    if (c == 'h') o.refuse_hidden_names = true;
  }
  return o;
}

std::string Ren(std::string_view path, std::string_view name) {
  return "ren \"" + std::string(path) + "\" \"" + std::string(name) + "\"";
}

struct Case {
  const char* name;  // the case, in the test's name
  const char* entry;
  std::string_view path;  // a view, so that it may hold a NUL
  const char* options;        // letters: f s u v; w, t, h for the refusals of wildcards, trailing blanks and dots, hidden names
  std::optional<std::string> new_name;  // nothing: no line
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << ": " << testing::PrintToString(std::string(c.entry)) << " / "
      << testing::PrintToString(std::string(c.path)) << " -" << c.options;
}

// A row's name, for the test's name: every table of this file names its rows.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

class RenameLineTable : public testing::TestWithParam<Case> {};

TEST_P(RenameLineTable, GivesTheLineOrNone) {
  const Case& c = GetParam();
  const std::optional<std::string> line = RenameLine(c.entry, c.path, Options(c.options));
  if (c.new_name) {
    EXPECT_EQ(line, Ren(c.path, *c.new_name));
  } else {
    EXPECT_EQ(line, std::nullopt) << *line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RenameLineTable,
    testing::Values(
        Case{"ArtistAndSong",
             "#EXTINF:215,Artist Name - Song Title", "Track01.mp3", "", "Artist Name - Song Title.mp3"},
        Case{"SwappedWithUnderscores",
             "#EXTINF:215,Artist Name - Song Title", "Track01.mp3", "su", "Song_Title_-_Artist_Name.mp3"},
        Case{"VariousPrefixGoesAndSlashBecomesUnderscore",
             "#EXTINF:180,Various Artists - AC/DC - Thunder?", "C:\\Music\\x.MP3", "", "AC_DC - Thunder.MP3"},
        Case{"VariousPrefixKeptWithV", "#EXTINF:180,Various Artists - AC/DC - Thunder?", "C:\\Music\\x.MP3", "v",
             "Various Artists - AC_DC - Thunder.MP3"},
        Case{"UnderscoresKeepTheVariousPrefix",
             "#EXTINF:180,Various Artists - AC/DC - Thunder?", "C:\\Music\\x.MP3", "u",
             "Various_Artists_-_AC_DC_-_Thunder.MP3"},
        Case{"SmartRenamingKeepsALongerPath", "#EXTINF:100,A - B", "C:\\Music\\Track 01.mp3", "", std::nullopt},
        Case{"ForcedRenamesALongerPath", "#EXTINF:100,A - B", "C:\\Music\\Track 01.mp3", "f", "A - B.mp3"},
        Case{"NoMusicFileEvenForced", "#EXTINF:100,A - B", "song.ogg", "f", std::nullopt},
        Case{"LeadingSeparatorIsTrimmed", "#EXTINF:200, - Artist - Song", "x.mp3", "", "Artist - Song.mp3"},
        Case{"AmpersandBecomesUnderscore",
             "#EXTINF:1,Simon & Garfunkel - Song", "a.mp3", "", "Simon _ Garfunkel - Song.mp3"},
        Case{"ApostropheAndCommaAreDropped",
             "#EXTINF:1,Artist - Don't Stop, Baby", "a.mp3", "", "Artist - Dont Stop Baby.mp3"},
        Case{"BothVariousPrefixesGo", "#EXTINF:1,Various Artists - Various - X", "a.mp3", "", "X.mp3"},
        Case{"AlreadyNamedGetsNoLine", "#EXTINF:1,Artist - Song", "Artist - Song.mp3", "", std::nullopt}),
    RowName<Case>);

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RenameLineTable,
    testing::Values(
        // No comma: the whole entry line is the title.
        Case{"NoCommaTitleIsTheWholeLine", "#EXTINF:Artist - Song", "x.mp3", "", "#EXTINF:Artist - Song.mp3"},
        // Empty title: the extension alone, which is never written (see BareNames).
        Case{"EmptyTitle", "#EXTINF:5,", "x.mp3", "", std::nullopt},
        // The extension is the last four characters, dot or not, or five for a "." and four.
        Case{"FourLetterExtensionKeepsItsDot", "#EXTINF:5,Artist - Song", "a.mpeg", "", "Artist - Song.mpeg"},
        Case{"ShortPathIsItsOwnExtension", "#EXTINF:5,Artist - Song", ".MP", "", "Artist - Song.MP"},
        Case{"ExtensionOfTheLastPart", "#EXTINF:5,Artist - Song", "dir.mp3/a.ogg", "", "Artist - Song.ogg"},
        Case{"TrailingBlanksAreInTheExtension", "#EXTINF:5,Artist - Song", "a.mp3  ", "", "Artist - Songp3  "},
        // Swapping: only the first separator, and only " - " with its blanks.
        Case{"SwapAtTheFirstSeparatorOnly", "#EXTINF:5,A - B - C", "x.mp3", "s", "B - C - A.mp3"},
        Case{"SwapNeedsBlanksAroundTheDash", "#EXTINF:5,Artist-Song", "x.mp3", "s", "Artist-Song.mp3"},
        Case{"SwapWithoutSeparator", "#EXTINF:5,Just A Title", "x.mp3", "s", "Just A Title.mp3"},
        // The Various prefixes: exact letter case, at the very start, forcing the rename.
        Case{"VariousInOtherCaseStays", "#EXTINF:5,various artists - X", "x.mp3", "", "various artists - X.mp3"},
        Case{"VariousPrefixForcesTheRename", "#EXTINF:5,Various Artists - X", "a-very-long-path-line.mp3", "", "X.mp3"},
        Case{"WithUnderscoresTheVariousPrefixForcesNothing",
             "#EXTINF:5,Various Artists - X", "a-very-long-path-line.mp3", "u", std::nullopt},
        // Character pass: control bytes and the drop set go, < > | : stay; a slash
        // becomes an underscore and never a directory.
        Case{"ControlBytesAndDropSetGo", "#EXTINF:5,A\x01\tB\"*?\\\x1F - <x>|y:z", "p.mp3", "", "AB - <x>|y:z.mp3"},
        Case{"SlashBecomesUnderscore", "#EXTINF:5,AC/DC", "p.mp3", "", "AC_DC.mp3"},
        Case{"ControlByteInTheExtension", "#EXTINF:5,Artist - Song", "a.mp\x01", "", "Artist - Song.mp"},
        // The comparison takes the whole path line, directories included.
        Case{"ComparisonTakesTheWholePath",
             "#EXTINF:5,Artist - Song", "C:\\Music\\Longer Folder\\01.mp3", "", std::nullopt}),
    RowName<Case>);

INSTANTIATE_TEST_SUITE_P(
    UnsafePaths, RenameLineTable,
    testing::Values(
        // A double quote cannot be quoted: no line, whatever the options.
        Case{"QuoteInPath", "#EXTINF:5,Artist - Song", "a\"b.mp3", "", std::nullopt},
        Case{"QuoteWithCommandsForced", "#EXTINF:5,Artist - Song", "a\"&echo x&\".mp3", "f", std::nullopt},
        // A NUL names no file, and Wine's cmd.exe hangs on it.
        Case{"NulInPath", "#EXTINF:5,Artist - Song", std::string_view("a\0x.mp3", 7), "f", std::nullopt},
        Case{"NulAtTheEnd",
             "#EXTINF:5,Artist - Song", std::string_view("0123456789abcdefghij.mp3\0", 25), "f", std::nullopt},
        // Wildcards in the path: refused for cmd.exe, literal for sonvia-cmd.
        Case{"StarForCmd", "#EXTINF:5,Artist - Song", "*.mp3", "w", std::nullopt},
        Case{"QuestionMarkForCmd", "#EXTINF:5,Artist - Song", "a?.mp3", "w", std::nullopt},
        Case{"QuestionMarkForSonviaCmd", "#EXTINF:5,Artist - Song", "a?.mp3", "", "Artist - Song.mp3"},
        // Paths longer than sixteen bytes, the marks on either side of that boundary.
        Case{"QuoteAfterSixteenBytes", "#EXTINF:5,A", "0123456789abcdefghi\"j.mp3", "f", std::nullopt},
        Case{"QuoteBeforeSixteenBytes", "#EXTINF:5,A", "0123456789ab\"defghij.mp3", "f", std::nullopt},
        Case{"StarAfterSixteenBytes", "#EXTINF:5,A", "0123456789abcdefghij*.mp3", "fw", std::nullopt},
        Case{"MusicMarkAcrossSixteenBytes", "#EXTINF:5,A", "0123456789abcd.MP3", "f", "A.MP3"},
        Case{"ShortMarkAtTheEnd", "#EXTINF:5,A", "0123456789abcde.mP", "f", "Ae.mP"},
        Case{"NoMarkInALongPath", "#EXTINF:5,A", "0123456789abcde.mXp3", "f", std::nullopt}),
    RowName<Case>);

// A new name that is empty or nothing but the extension would hide the file (".mp3")
// or name none: no line, forced or not.
INSTANTIATE_TEST_SUITE_P(
    BareNames, RenameLineTable,
    testing::Values(
        Case{"EmptyTitleForced", "#EXTINF:5,", "x.mp3", "f", std::nullopt},
        Case{"BlanksDashesAndA0Only", "#EXTINF:5, -\xA0- ", "x.mp3", "f", std::nullopt},
        Case{"DropMembersOnly", "#EXTINF:5,\x01\"*?", "x.mp3", "f", std::nullopt},
        Case{"VariousPrefixAlone", "#EXTINF:5,Various - ", "longer-path.mp3", "", std::nullopt},
        Case{"VariousArtistsPrefixAlone", "#EXTINF:5,Various Artists - ", "x.mp3", "", std::nullopt},
        Case{"FourLetterExtensionAlone", "#EXTINF:5,", "a.mpeg", "f", std::nullopt},  // ".mpeg"
        Case{"ExtensionCutByThePass", "#EXTINF:5,", "a.mp\x01", "f", std::nullopt},  // ".mp" after the pass
        Case{"ExtensionWithUnderscore", "#EXTINF:5,", "a.mp3 ", "fu", std::nullopt},  // "mp3_" with -u
        Case{"EmptyAfterThePass", "#EXTINF:5,", "x.mp3/****", "f", std::nullopt},  // empty after the pass
        // The prefix takes the extension's characters with it and leaves nothing.
        Case{"PrefixTakesTheExtension", "#EXTINF:5,Variou", "a.mps - ", "", std::nullopt},
        Case{"PrefixTakesTheExtensionForced", "#EXTINF:5,Various Artist", "a.mps - ", "f", std::nullopt},
        Case{"PrefixWithControlBytesTakesTheExtension", "#EXTINF:5,Variou\x01\x01", "a.mps - ", "", std::nullopt},
        // One character of the title is enough.
        Case{"OneCharacterTitle", "#EXTINF:5,a", "x.mp3", "f", "a.mp3"},
        Case{"OneCharacterAfterThePrefix", "#EXTINF:5,Various - a", "x.mp3", "", "a.mp3"},
        // The title is the extension alone: not added again, nothing is left.
        Case{"TitleIsTheExtension", "#EXTINF:5,.mp3", "x.mp3", "f", std::nullopt}),
    RowName<Case>);

// A path line that names the script: its ren would rename the running script, and
// the del that follows would find another file of that name.
INSTANTIATE_TEST_SUITE_P(
    ScriptName, RenameLineTable,
    testing::Values(
        Case{"DotDotToTheScript", "#EXTINF:5,Artist - Song", "a.mp3/../Kalvo.Bat", "f", std::nullopt},
        Case{"ScriptInUpperCase", "#EXTINF:5,Artist - Song", "x.mp3\\KALVO.BAT", "f", std::nullopt},
        Case{"ScriptWithTrailingDotAndBlank",
             "#EXTINF:5,Artist - Song", "x.mp3/kalvo.bat. ", "f", std::nullopt},  // Windows drops the tail
        Case{"ScriptAfterADrive", "#EXTINF:5,Artist - Song", "x.mp3/C:kalvo.bat", "f", std::nullopt},
        Case{"OtherNameEndingInBat", "#EXTINF:5,Artist - Song", "x.mp3/MyKalvo.Bat", "f", "Artist - Song.Bat"},
        Case{"ScriptNameBeforeTheExtension", "#EXTINF:5,Artist - Song", "Kalvo.Bat.mp3", "f", "Artist - Song.mp3"}),
    RowName<Case>);

// A path line whose last part is empty or nothing but dots names a folder (cmd.exe
// reads "sub\x.mp3\.." as sub, whether x.mp3 is there or not): its ren would rename
// the folder.
INSTANTIATE_TEST_SUITE_P(
    FolderNames, RenameLineTable,
    testing::Values(
        Case{"DotDotAfterBackslash", "#EXTINF:5,Artist - Song", "sub\\Track.mp3.Bat\\..", "f", std::nullopt},
        Case{"DotDotAfterSlash", "#EXTINF:5,Artist - Song", "sub/x.mp3/..", "f", std::nullopt},
        Case{"DotAfterSlash", "#EXTINF:5,Artist - Song", "sub/x.mp3/.", "f", std::nullopt},
        Case{"DotDotAndBlank", "#EXTINF:5,Artist - Song", "x.mp3\\.. ", "f", std::nullopt},  // Windows drops the tail
        Case{"TrailingSlash", "#EXTINF:5,Artist - Song", "x.mp3/", "f", std::nullopt},
        Case{"DotsAfterADrive", "#EXTINF:5,Artist - Song", "C:x.mp3\\...", "f", std::nullopt},
        // A ".." inside the path is a path like any other.
        Case{"DotDotInsideThePath", "#EXTINF:5,Artist - Song", "../music/x.mp3", "f", "Artist - Song.mp3"}),
    RowName<Case>);

// An entry the rules select but that gets no command is named with its reason and the
// name it would have had; entries the rules pass over carry no reason.
struct LeftOutCase {
  const char* name;
  const char* entry;
  std::string_view path;
  const char* options;
  LeftOut reason;
  std::string_view new_name;
};

void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

class LeftOutTable : public testing::TestWithParam<LeftOutCase> {};

TEST_P(LeftOutTable, GivesTheReasonAndTheName) {
  const LeftOutCase& c = GetParam();
  const RenameDecision decision = DecideRename(c.entry, c.path, Options(c.options));
  EXPECT_EQ(decision.left_out, c.reason);
  if (c.reason != LeftOut::kNone) {
    EXPECT_EQ(decision.line, std::nullopt);
    EXPECT_EQ(decision.new_name, c.new_name);
  }
}

const std::string kLongPath = std::string(252, 'p') + ".mp3";

INSTANTIATE_TEST_SUITE_P(
    Reasons, LeftOutTable,
    testing::Values(
        LeftOutCase{"Quote", "#EXTINF:5,Artist - Song", "a\"b.mp3", "", LeftOut::kHoldsQuote, "Artist - Song.mp3"},
        LeftOutCase{"Nul", "#EXTINF:5,Artist - Song", std::string_view("a\0x.mp3", 7), "f", LeftOut::kHoldsNul,
                    "Artist - Song.mp3"},
        LeftOutCase{"WildcardForCmd", "#EXTINF:5,Artist - Song", "a?.mp3", "w", LeftOut::kHoldsWildcard,
                    "Artist - Song.mp3"},
        LeftOutCase{"Script", "#EXTINF:5,Artist - Song", "x.mp3\\KALVO.BAT", "f", LeftOut::kNamesTheScript,
                    "Artist - Song.BAT"},
        // The new name the script's: the file would stand where the del after the run looks.
        LeftOutCase{"NewNameIsTheScript", "#EXTINF:5,Kalvo", "song.mp3.Bat", "f", LeftOut::kNamesTheScript,
                    "Kalvo.Bat"},
        LeftOutCase{"NewNameIsTheScriptInAnyCaseAndFolder", "#EXTINF:5,kALVO", "sub/long-song.mp3.bAT", "f",
                    LeftOut::kNamesTheScript, "kALVO.bAT"},
        LeftOutCase{"Folder", "#EXTINF:5,Artist - Song", "sub/x.mp3/..", "f", LeftOut::kNamesAFolder,
                    "Artist - Song3_.."},
        LeftOutCase{"EmptyTitle", "#EXTINF:5,", "x.mp3", "f", LeftOut::kEmptyName, ".mp3"},
        LeftOutCase{"VariousLeavesNothing", "#EXTINF:5,Various - ", "longer-path.mp3", "", LeftOut::kEmptyName,
                    ".mp3"},
        LeftOutCase{"PathTooLongForced", "#EXTINF:5,Artist - Song", kLongPath, "f", LeftOut::kPathTooLong,
                    "Artist - Song.mp3"},
        // The rules' own choices are no reasons to report.
        LeftOutCase{"NoMusicFile", "#EXTINF:5,Artist - Song", "a\"b.ogg", "f", LeftOut::kNone, ""},
        LeftOutCase{"SmartRenamingSaysNo", "#EXTINF:5,A", "a\"b.mp3", "", LeftOut::kNone, ""},
        LeftOutCase{"PathTooLongNotForced", "#EXTINF:5,Artist - Song", kLongPath, "", LeftOut::kNone, ""},
        LeftOutCase{"WildcardForSonviaCmd", "#EXTINF:5,Artist - Song", "a?.mp3", "", LeftOut::kNone, ""}),
    RowName<LeftOutCase>);

TEST(NotRenamedLine, QuotesBothNamesWhole) {
  const std::string long_name(300, 'n');
  EXPECT_EQ(NotRenamedLine("holds a NUL", "a.mp3", "A - B.mp3"), "Not renamed (holds a NUL): \"a.mp3\" -> \"A - B.mp3\"");
  EXPECT_EQ(NotRenamedLine("x", "p", long_name), "Not renamed (x): \"p\" -> \"" + long_name + "\"");
}

TEST(RenameLine, PathLongerThan255IsNeverCut) {
  // Cut, the path would name another file, or none.
  const std::string path = std::string(252, 'p') + ".mp3";
  EXPECT_EQ(RenameLine("#EXTINF:5,Artist - Song", path, {.force_rename = true}), std::nullopt);
  EXPECT_EQ(RenameLine("#EXTINF:5,Artist - Song", path.substr(1), {.force_rename = true}),
            Ren(path.substr(1), "Artist - Song.mp3"));
}

TEST(RenameLine, CutsNeverSplitAUtf8Character) {
  struct CutCase {
    const char* label;
    std::string entry, path, name;
  };
  const std::string a244(244, 'a');
  const std::vector<CutCase> cases = {
      // The entry line's cut at 255 falls between the two bytes of U+00E9.
      {"entry line, two bytes", "#EXTINF:1," + a244 + "\xC3\xA9xyz", "s.mp3", a244 + ".mp3"},
      {"entry line, four bytes", "#EXTINF:1," + std::string(243, 'a') + "\xF0\x9F\x8E\xB5", "s.mp3",
       std::string(243, 'a') + ".mp3"},
      // A character that ends at 255 is whole and stays.
      {"entry line, ends at 255", "#EXTINF:1," + std::string(243, 'a') + "\xC3\xA9", "s.mp3",
       std::string(243, 'a') + "\xC3\xA9.mp3"},
      // Not well-formed: the cut stays at 255, and the stray lead byte with it.
      {"entry line, stray lead", "#EXTINF:1," + a244 + "\xC3" "b", "s.mp3", a244 + "\xC3.mp3"},
      // The joining cut at 255 falls inside a character made of the title's last byte
      // and the extension's first.
      {"joining", "#EXTINF:" + std::string(246, 'b') + "\xC3", "x\xA9.MP", "#EXTINF:" + std::string(246, 'b')},
  };
  for (const CutCase& c : cases)
    EXPECT_EQ(RenameLine(c.entry, c.path, {.force_rename = true}), Ren(c.path, c.name)) << c.label;
}

TEST(IsRenameLine, TheFormRenameLineWrites) {
  EXPECT_TRUE(IsRenameLine(*RenameLine("#EXTINF:1,100% Pure - Song", "a b.mp3", {})));
  for (const char* line : {"ren \"a\" \"b\"", "ren \"\" \"\"", "ren \"C:\\x y\\a.mp3\" \"A - B.mp3\""})
    EXPECT_TRUE(IsRenameLine(line)) << line;
  for (const char* line : {"", "ren", "ren a b", "ren \"a\"", "ren \"a\" \"b", "ren \"a\"  \"b\"", "Ren \"a\" \"b\"",
                           "ren \"one name only\"", "ren \"a\"b\" \"c\"",
                           "ren \"a\" \"b\"&del x", "ren \"a\" \"b\" \"c\"", "ren \"a\" \"b\"c\"", "del \"a\" \"b\""})
    EXPECT_FALSE(IsRenameLine(line)) << line;
}

TEST(RenameLine, PercentIsDoubledInBothNames) {
  EXPECT_EQ(RenameLine("#EXTINF:5,100% Pure - %PATH%", "50%off.mp3", {}),
            Ren("50%%off.mp3", "100%% Pure - %%PATH%%.mp3"));
}

TEST(RenameLine, PercentInALongPath) {
  EXPECT_EQ(RenameLine("#EXTINF:5,Artist - Song", "0123456789abcdefg%h.mp3", {.force_rename = true}),
            Ren("0123456789abcdefg%%h.mp3", "Artist - Song.mp3"));
}

TEST(RenameLine, PercentDoesNotCountTwiceInTheComparison) {
  // "a%b.mp3" is 7 characters; the new name "a%bc.mp3" is 8 (9 when written).
  EXPECT_EQ(RenameLine("#EXTINF:5,a%bc", "a%b.mp3", {}), Ren("a%%b.mp3", "a%%bc.mp3"));
  EXPECT_EQ(RenameLine("#EXTINF:5,a%b", "a%bc.mp3", {}), std::nullopt);
}

TEST(RenameLine, LongCommandIsWrittenWhole) {
  const std::string path = std::string(200, 'p') + ".mp3";
  const std::string title = std::string(240, 't');
  const std::optional<std::string> line = RenameLine("#EXTINF:5," + title, path, {});
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, Ren(path, title + ".mp3"));
  EXPECT_GT(line->size(), 255u);
}

TEST(RenameLine, JoiningCutsTheNameAt255) {
  // Without a comma the whole entry line of 255 characters is the title, so the
  // extension is cut off entirely.
  const std::string entry = "#EXTINF:" + std::string(247, 't');
  EXPECT_EQ(RenameLine(entry, "a.mp3", {}), Ren("a.mp3", entry));
}

TEST(CharacterPass, KeepsWholeUtf8Characters) {
  struct Utf8Case {
    std::string title, name;
  };
  const Utf8Case cases[] = {
      {"Sigur R\xC3\xB3s - \xC3\xA0 bient\xC3\xB4t", "Sigur R\xC3\xB3s - \xC3\xA0 bient\xC3\xB4t"},  // à is C3 A0
      {"\xE2\x80\xA0 Dagger", "\xE2\x80\xA0 Dagger"},                    // U+2020, A0 as its last byte
      {"\xF0\x9F\x8E\xA0 Carousel", "\xF0\x9F\x8E\xA0 Carousel"},        // U+1F3A0
      {"Lone\xA0 byte", "Lone byte"},                                   // 160 outside a character
      {"Cut \xC3", "Cut \xC3"},                                          // a stray lead byte is no drop member
      {"Overlong\xC0\xA0x", "Overlong\xC0x"},                            // C0 A0 is no character: 160 goes
      {"\xC3\x01\xA0", "\xC3"},                                          // removal never forms a character
  };
  for (const Utf8Case& c : cases)
    EXPECT_EQ(JoinedNewName("#EXTINF:1," + c.title, "a.mp3", {}), Str255(c.name + ".mp3")) << c.title;
}

// The pass as first written, one position at a time with removal in place: the fast
// pass must give the same names.
std::string ReferencePass(std::string name, bool use_underscores) {
  std::size_t pos = 0;
  while (pos < name.size()) {
    if (const std::size_t n = platform::Utf8SequenceAt(name, pos)) {
      pos += n;
      continue;
    }
    char& c = name[pos];
    if (c == '&' || c == '/') c = '_';
    if (use_underscores && c == ' ') c = '_';
    if (NameDropSet.Contains(static_cast<uint8_t>(c))) {
      name.erase(pos, 1);
    } else {
      ++pos;
    }
  }
  return name;
}

TEST(CharacterPass, MatchesThePositionByPositionPass) {
  const std::string alphabet = std::string("aZ0 -&/%\"'*,?\\\x01\x1F\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\xC0\xFF", 26);
  std::mt19937 random(4);
  for (int round = 0; round < 3000; ++round) {
    std::string title = "T";
    const std::size_t length = random() % 245;
    for (std::size_t i = 0; i < length; ++i) title += alphabet[random() % alphabet.size()];
    for (const bool underscores : {false, true}) {
      ConvertOptions options;
      options.use_underscores = underscores;
      ASSERT_EQ(JoinedNewName("#EXTINF:1," + title, "x", options).str(), ReferencePass(title + "x", underscores))
          << testing::PrintToString(title) << (underscores ? " -u" : "");
    }
  }
}

// Every byte value in every place the pass may treat it apart: each offset within and
// across sixteen-byte steps, the end of the name, and after each kind of UTF-8 lead
// byte; plain and with -u. The pass must give what the position-by-position pass gives,
// so a fast path that leaves out a member of NameDropSet cannot pass.
TEST(CharacterPass, EveryByteValueMatchesThePositionByPositionPass) {
  for (unsigned b = 0; b < 256; ++b) {
    const std::vector<std::string> titles = testing_support::ByteInEveryPlace(static_cast<char>(b));
    for (const bool underscores : {false, true}) {
      ConvertOptions options;
      options.use_underscores = underscores;
      for (const std::string& title : titles)
        ASSERT_EQ(JoinedNewName("#EXTINF:1," + title, "", options).str(), ReferencePass(title, underscores))
            << "byte " << b << " in " << testing::PrintToString(title) << (underscores ? " -u" : "");
    }
  }
}

TEST(NameDropSet, HoldsExactlyTheFortyBytes) {
  EXPECT_EQ(NameDropSet.Count(), 40u);
  for (unsigned b = 0; b < 32; ++b) EXPECT_TRUE(NameDropSet.Contains(static_cast<uint8_t>(b))) << b;
  for (const uint8_t b : {34, 39, 42, 44, 47, 63, 92, 160}) EXPECT_TRUE(NameDropSet.Contains(b)) << int(b);
  for (const uint8_t b : {32, 38, 58, 60, 62, 124, 255}) EXPECT_FALSE(NameDropSet.Contains(b)) << int(b);
}

TEST(IsEntryLine, OnlyTheExactTag) {
  EXPECT_TRUE(IsEntryLine("#EXTINF:1,A"));
  EXPECT_TRUE(IsEntryLine("#EXTINF:"));
  EXPECT_FALSE(IsEntryLine("#extinf:1,A"));
  EXPECT_FALSE(IsEntryLine(" #EXTINF:1,A"));
  EXPECT_FALSE(IsEntryLine("#EXTINF"));
}

// --- What real playlists brought ----------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    RealPlaylists, RenameLineTable,
    testing::Values(
        // cmd.exe's file search reads > as any one character and < as any run.
        Case{"GreaterThanForCmd", "#EXTINF:5,Artist - Song", "song>.mp3", "w", std::nullopt},
        Case{"OnlyGreaterThansForCmd", "#EXTINF:5,Artist - Song", ">>>>>>.mp3", "w", std::nullopt},
        Case{"LessThanForCmd", "#EXTINF:5,Artist - Song", "a<b.mp3", "w", std::nullopt},
        Case{"GreaterThanForSonviaCmd",
             "#EXTINF:5,Artist - Song", "song>.mp3", "", "Artist - Song.mp3"},  // a name like any other to sonvia-cmd
        // A four-letter extension keeps its dot.
        Case{"MpegKeepsItsDot", "#EXTINF:5,Artist - Video Title", "clip.mpeg", "", "Artist - Video Title.mpeg"},
        Case{"MpegInUpperCaseForced",
             "#EXTINF:5,Artist - Video Title", "C:\\Clips\\CLIP.MPEG", "f", "Artist - Video Title.MPEG"},
        Case{"WebmAfterMp3", "#EXTINF:5,Artist - Song", "x.mp3.webm", "", "Artist - Song.webm"},
        Case{"MpegAlone", "#EXTINF:5,Artist - Song", ".mpeg", "", "Artist - Song.mpeg"},
        Case{"DotInTheLastFour",
             "#EXTINF:5,Artist - Song", "a..mpg", "", "Artist - Song.mpg"},   // the last four hold the dot
        Case{"TrailingBlankInTheLastFour",
             "#EXTINF:5,Artist - Song", "a.mpeg ", "", "Artist - Songpeg "},  // the fifth from the end is no dot
        Case{"DotInsideTheLastFour",
             "#EXTINF:5,Artist - Song", "a.mp.eg", "", "Artist - Songp.eg"},  // the last four hold a dot
        // A title that already ends with the extension, in any letter case, does not
        // get it again; the new name of a file named by its title is then its own.
        Case{"TitleEndsWithItsExtension", "#EXTINF:5,01 Intro.mp3", "01 Intro.mp3", "", std::nullopt},
        Case{"TitleEndsWithItsExtensionForced", "#EXTINF:5,01 Intro.mp3", "01 Intro.mp3", "f", "01 Intro.mp3"},
        Case{"TitleEndsWithTheExtensionInOtherCase", "#EXTINF:5,Artist - Song.MP3", "t1.mp3", "", "Artist - Song.MP3"},
        Case{"TitleEndsWithMpeg", "#EXTINF:5,Artist - Clip.mpeg", "t1.mpeg", "", "Artist - Clip.mpeg"},
        Case{"TitleEndsWithAnotherExtension", "#EXTINF:5,Artist - Song.mp3", "t1.mpeg", "", "Artist - Song.mp3.mpeg"},
        Case{"TitleEndsWithoutTheDot", "#EXTINF:5,Artist - Song mp3", "t1.mp3", "", "Artist - Song mp3.mp3"},
        Case{"SwappedTitleEndsWithTheExtension",
             "#EXTINF:5,Song.mp3 - Artist", "t1.mp3", "s", "Artist - Song.mp3"},  // as swapped
        // Where the file system drops a path's trailing blanks and dots, the path names
        // another file than its extension says.
        Case{"TrailingBlankWhereDropped", "#EXTINF:5,A - B", "victim.mp3 ", "ft", std::nullopt},
        Case{"TrailingDotsWhereDropped", "#EXTINF:5,A - B", "victim.mp3...", "ft", std::nullopt},
        Case{"TrailingBlankWhereKept",
             "#EXTINF:5,A - B", "victim.mp3 ", "f", "A - B.mp3 "},  // a name like any other on POSIX
        Case{"NoTrailingBlankWhereDropped", "#EXTINF:5,A - B", "victim.mp3", "ft", "A - B.mp3"},
        // A new name beginning with "." hides the file where such names are hidden.
        Case{"LeadingDotsWhereTheyHide",
             "#EXTINF:5,Britney Spears - ...Baby One More Time", "x.mp3", "sh", std::nullopt},
        Case{"LeadingDotsWhereTheyHideNothing", "#EXTINF:5,Britney Spears - ...Baby One More Time", "x.mp3", "s",
             "...Baby One More Time - Britney Spears.mp3"},
        Case{"LeadingDotAfterThePrefix",
             "#EXTINF:5,Various - .hidden", "x.mp3", "h", std::nullopt},  // once the prefix is gone
        Case{"DotInsideTheNameHidesNothing", "#EXTINF:5,Artist - .Song", "x.mp3", "h", "Artist - .Song.mp3"},
        // A URL names no file here.
        Case{"Url", "#EXTINF:-1 group-title=\"german\" radio=\"true\",FFH Soundtrack",
             "http://mp3.ffh.de/ffhchannels/hqsoundtrack.mp3", "f", std::nullopt},
        // A single letter before "://" is a drive.
        Case{"DriveBeforeTwoSlashes", "#EXTINF:5,Artist - Song", "C://Music/x.mp3", "f", "Artist - Song.mp3"}),
    RowName<Case>);

const std::string kLongUrl = "udp://@239.1.1.1:1234/" + std::string(250, 'u') + ".mpg";

INSTANTIATE_TEST_SUITE_P(
    RealPlaylists, LeftOutTable,
    testing::Values(
        LeftOutCase{"AngleBracketForCmd", "#EXTINF:5,Artist - Song", "song>.mp3", "w", LeftOut::kHoldsWildcard,
                    "Artist - Song.mp3"},
        LeftOutCase{"ScriptAsAPatternForCmd", "#EXTINF:5,Artist - Song", "x.mp3\\..\\Kalv>.Bat", "fw",
                    LeftOut::kNamesTheScript, "Artist - Song.Bat"},
        LeftOutCase{"ScriptAsARunPatternForCmd", "#EXTINF:5,Artist - Song", "a.mp3/K<t", "fw",
                    LeftOut::kNamesTheScript, "Artist - Song_K<t"},
        LeftOutCase{"OtherPatternForCmd", "#EXTINF:5,Artist - Song", "x.mp3\\..\\Kalv>.Cmd", "fw",
                    LeftOut::kHoldsWildcard, "Artist - Song.Cmd"},
        LeftOutCase{"ScriptPatternIsANameForSonviaCmd", "#EXTINF:5,Artist - Song", "x.mp3\\..\\Kalv>.Bat", "f",
                    LeftOut::kNone, ""},
        LeftOutCase{"EndsInABlank", "#EXTINF:5,A - B", "victim.mp3 ", "ft", LeftOut::kEndsInBlankOrDot, "A - B.mp3 "},
        LeftOutCase{"EndsInDots", "#EXTINF:5,A - B", "victim.mp3...", "ft", LeftOut::kEndsInBlankOrDot, "A - B3..."},
        LeftOutCase{"AFolderBeforeItsDots", "#EXTINF:5,A - B", "x.mp3\\..", "ft", LeftOut::kNamesAFolder, "A - B3.."},
        LeftOutCase{"HidesTheFile", "#EXTINF:5,Britney Spears - ...Baby One More Time", "x.mp3", "sh",
                    LeftOut::kHidesTheFile, "...Baby One More Time - Britney Spears.mp3"},
        LeftOutCase{"Url", "#EXTINF:-1 group-title=\"german\",FFH Soundtrack", "http://mp3.ffh.de/hq.mp3", "f",
                    LeftOut::kUrl, "FFH Soundtrack.mp3"},
        LeftOutCase{"UrlOfAnyLength", "#EXTINF:5,Artist - Song", kLongUrl, "f", LeftOut::kUrl, "Artist - Song.mpg"},
        // A URL that the rules do not select is passed over like any path.
        LeftOutCase{"UrlSmartRenamingSaysNo", "#EXTINF:5,A", "http://x.example/a.mp3", "", LeftOut::kNone, ""}),
    RowName<LeftOutCase>);

TEST(ExtensionOf, LastFourOrADotAndFour) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a.mp3", ".mp3"}, {"clip.mpeg", ".mpeg"}, {"CLIP.MPEG", ".MPEG"}, {".mpeg", ".mpeg"}, {"mpeg", "mpeg"},
      {"a.mp", "a.mp"},  {".MP", ".MP"},         {"", ""},               {"a..mpg", ".mpg"}, {"a.mpeg ", "peg "},
      {"a.mp.eg", "p.eg"}, {"x.mp3.webm", ".webm"}, {"x/.mpeg", ".mpeg"}, {"xx.mpeg.", "peg."}};
  for (const auto& [path, extension] : cases) EXPECT_EQ(ExtensionOf(path), extension) << path;
}

TEST(IsUrl, ASchemeOfTwoOrMoreCharactersAndThenTwoSlashes) {
  for (const char* url : {"http://x/a.mp3", "HTTPS://x/a.mp3", "rtsp://h:554/s.mp3", "udp://@239.0.0.1:1234",
                          "mms://x", "file:///C:/Music/a.mp3", "svn+ssh://h/x.mp3", "x-y.z1://q", "ab://"})
    EXPECT_TRUE(IsUrl(url)) << url;
  for (const char* path : {"C://Music/a.mp3", "C:\\Music\\a.mp3", "c:/a.mp3", "Music/http://x.mp3", "1http://x",
                           "ht!tp://x", "http:/x.mp3", "http:\\\\x\\a.mp3", " http://x", "http", "", "://x",
                           "-a://x", "a_b://x"})
    EXPECT_FALSE(IsUrl(path)) << path;
}

// The last part as the conversion finds it, in its one pass over the line, against the
// rule as it reads: after the last byte of kPathSeparators, trailing blanks and dots
// dropped. Every byte value in every place the pass treats apart, alone and after a
// separator.
std::string_view ReferenceLastPart(std::string_view path) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (kPathSeparators.Contains(static_cast<uint8_t>(path[i]))) begin = i + 1;
  std::string_view last = path.substr(begin);
  while (!last.empty() && (last.back() == ' ' || last.back() == '.')) last.remove_suffix(1);
  return last;
}

TEST(LastPathPart, EveryByteValueInEveryPlaceMatchesTheRule) {
  for (unsigned b = 0; b < 256; ++b) {
    for (const std::string& text : testing_support::ByteInEveryPlace(static_cast<char>(b))) {
      for (const std::string& path : {text, "d/" + text, text + "/", text + ". .", "C:" + text + "\\x.mp3"}) {
        const std::string_view got = LastPathPart(path);
        ASSERT_EQ(got, ReferenceLastPart(path)) << "byte " << b << " in " << testing::PrintToString(path);
        // A view of the path itself, as the checks use it.
        ASSERT_TRUE(got.empty() || (got.data() >= path.data() && got.data() + got.size() <= path.data() + path.size()));
      }
    }
  }
  EXPECT_EQ(kPathSeparators.Count(), 3u);
  EXPECT_EQ(kFolderSeparators.Count(), 2u);
}

// --- The names a run creates ------------------------------------------------------------

char FoldedAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Two names are one exactly when they are equal ignoring ASCII letter case: every pair
// of byte values, in each place the hash reads a name in its own way (the words of
// names of 1-3, 4-8, 9-16 and more bytes, their first, middle and last byte).
TEST(CreatedNames, NamesAreOneExactlyWhenEqualIgnoringAsciiCase) {
  for (const std::size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 33}) {
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      for (unsigned b = 0; b < 256; ++b) {
        CreatedNames created("/music", true);
        const uint64_t folder = created.FolderKey("");
        std::string added(length, 'Q');
        added[at] = static_cast<char>(b);
        created.Add(folder, added);
        for (unsigned a = 0; a < 256; ++a) {
          std::string name = added;
          name[at] = static_cast<char>(a);
          ASSERT_EQ(created.Holds(folder, name), FoldedAscii(static_cast<char>(a)) == FoldedAscii(static_cast<char>(b)))
              << "byte " << a << " against " << b << " at " << at << " of " << length;
          ASSERT_EQ(created.Holds(folder, "q" + name), false) << length;
        }
      }
    }
  }
}

// Spellings of one folder give one key, the folder made absolute against the current
// directory with "." and ".." folded, "/" and "\" alike, ASCII letter case ignored.
TEST(CreatedNames, SpellingsOfOneFolderAreOneFolder) {
  struct Spellings {
    const char* current_directory;
    std::vector<std::string> same, other;
  };
  const Spellings cases[] = {
      {"/home/u/music",
       {"", "./", "sub/../", "/home/u/music/", "../music/", "//home//u/music/", "\\home\\u\\music\\",
        "/HOME/U/Music/", "/../home/u/music/", "./././", "a/b/../../"},
       {"sub/", "/home/u/", "../", "/", "../other/", ".hidden/", "music/", "...//"}},
      {"C:\\Users\\u",
       {"", "C:\\Users\\u\\", "\\Users\\u\\", "c:/users/U/", "..\\u\\", "C:\\..\\Users\\u\\", ".\\"},
       {"D:\\Users\\u\\", "\\", "C:\\", "..\\", "C:"}},
      {"/", {"", "/", "..//", "./"}, {"x/"}},
  };
  for (const Spellings& c : cases) {
    CreatedNames created(c.current_directory, c.current_directory[0] == '/');
    const uint64_t here = created.FolderKey("");
    for (const std::string& folder : c.same) EXPECT_EQ(created.FolderKey(folder), here) << c.current_directory << " " << folder;
    for (const std::string& folder : c.other) EXPECT_NE(created.FolderKey(folder), here) << c.current_directory << " " << folder;
  }
}

// Letters beyond ASCII are one in two letter cases where the file system finds names
// so (Windows), in the playlist's code page, and in the current directory's UTF-8.
TEST(CreatedNames, LettersBeyondAsciiAreFoundAsTheSystemFindsThem) {
#ifdef _WIN32
  constexpr bool kFolds = true;
#else
  constexpr bool kFolds = false;  // names are bytes
#endif
  constexpr unsigned kUtf8 = platform::kUtf8CodePage;
  struct Case {
    const char* label;
    unsigned code_page;
    const char* current_directory;
    const char *added_folder, *added_name, *folder, *name;
    bool one;  // where the system folds them
  };
  const Case cases[] = {
      {"Utf8Name", kUtf8, "C:\\Musik", "", "\u00C9lan - Vital.mp3", "", "\u00E9lan - VITAL.mp3", true},
      {"Utf8Folder", kUtf8, "C:\\Musik", "B\u00E4nde\\", "x.mp3", "B\u00C4NDE\\", "X.MP3", true},
      {"GreekAndCyrillic", kUtf8, "C:\\", "", "\u03A9\u0416.mp3", "", "\u03C9\u0436.mp3", true},
      {"Cp1252Name", 1252, "C:\\Musik", "", "\xC9lan.mp3", "", "\xE9lan.mp3", true},
      {"Cp1252FolderInAUtf8Directory", 1252, "C:\\B\u00E4nde", "", "a.mp3", "C:\\B\xC4NDE\\", "A.mp3", true},
      {"OtherLetters", kUtf8, "C:\\", "", "\u00C9lan.mp3", "", "Elan.mp3", false},
      {"SharpSIsNoSs", kUtf8, "C:\\", "", "Stra\u00DFe.mp3", "", "STRASSE.mp3", false},
      {"BytesWithoutACodePage", 0, "C:\\", "", "\u00C9lan.mp3", "", "\u00E9lan.mp3", false},
      {"NoTextOfTheCodePage", kUtf8, "C:\\", "", "\xC9lan.mp3", "", "\xE9lan.mp3", false},
  };
  for (const Case& c : cases) {
    CreatedNames created(c.current_directory, false, c.code_page);
    created.Add(created.FolderKey(c.added_folder), c.added_name);
    EXPECT_EQ(created.Holds(created.FolderKey(c.folder), c.name), c.one && kFolds) << c.label;
    EXPECT_TRUE(created.Holds(created.FolderKey(c.added_folder), c.added_name)) << c.label;
  }
}

TEST(CreatedNames, HoldsAHashPerName) {
  CreatedNames created("/music", true);
  const uint64_t folder = created.FolderKey("sub/");
  const std::size_t kNames = 100000;
  for (std::size_t i = 0; i < kNames; ++i) created.Add(folder, "Artist " + std::to_string(i) + " - Song.mp3");
  EXPECT_EQ(created.size(), kNames);
  // Until a search gets past the gate: eight bytes a name, in blocks of 32 KiB, and the gate.
  EXPECT_LE(created.MemoryBytes(), kNames * 8 + 32768 + 8192);
  EXPECT_TRUE(created.Holds(folder, "artist 99999 - song.MP3"));
  EXPECT_FALSE(created.Holds(folder, "Artist 100000 - Song.mp3"));
  EXPECT_FALSE(created.Holds(created.FolderKey(""), "Artist 5 - Song.mp3"));
  // The table then holds them: at most three quarters full, twice the slots at most.
  EXPECT_LE(created.MemoryBytes(), std::bit_ceil(kNames * 4 / 3 + 1) * 8 + 8192);
  for (std::size_t i = 0; i < kNames; i += 997)
    EXPECT_TRUE(created.Holds(folder, "Artist " + std::to_string(i) + " - Song.mp3")) << i;
  created.Add(folder, "Late - Name.mp3");
  EXPECT_TRUE(created.Holds(folder, "LATE - NAME.mp3"));
}

// The entries of one run, in order: an entry whose path names a file that an earlier
// command of the run creates gets no command.
struct RunEntry {
  const char* entry;
  const char* path;
  bool line;       // it gets a ren line
  LeftOut reason;  // and when not, why
};

RunEntry Written(const char* entry, const char* path) { return {entry, path, true, LeftOut::kNone}; }
RunEntry PassedOver(const char* entry, const char* path) { return {entry, path, false, LeftOut::kNone}; }
RunEntry LeftOutFor(const char* entry, const char* path, LeftOut reason) { return {entry, path, false, reason}; }
RunEntry Created(const char* entry, const char* path) {
  return LeftOutFor(entry, path, LeftOut::kNamesACreatedFile);
}

struct RunCase {
  const char* name;
  const char* options;
  std::vector<RunEntry> entries;
  bool backslash_in_names = true;  // as on POSIX
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunTable : public testing::TestWithParam<RunCase> {};

TEST_P(RunTable, AFileTheRunCreatesIsNotRenamedAgain) {
  const RunCase& c = GetParam();
  CreatedNames created("/music", c.backslash_in_names);
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    const RunEntry& e = c.entries[i];
    const RenameDecision decision = DecideRename(e.entry, e.path, Options(c.options), &created);
    EXPECT_EQ(decision.left_out, e.reason) << "entry " << i << ": " << e.path;
    EXPECT_EQ(decision.line.has_value(), e.line) << "entry " << i << ": " << e.path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RunTable,
    testing::Values(
        RunCase{"TheSecondEntryNamesTheFirstsNewName", "",
                {Written("#EXTINF:1,Band - Intro", "01.mp3"),
                 Created("#EXTINF:1,Band - The Real Second Song", "Band - Intro.mp3")}},
        RunCase{"InAnyLetterCase", "",
                {Written("#EXTINF:1,Band - Intro", "01.mp3"), Created("#EXTINF:1,X - Longer Title", "BAND - intro.MP3")}},
        RunCase{"ThroughOtherSpellingsOfItsFolder", "f",
                {Written("#EXTINF:1,Band - Intro", "sub/01.mp3"), Created("#EXTINF:1,A - B", "./sub/Band - Intro.mp3"),
                 Created("#EXTINF:1,A - B", "sub\\Band - Intro.mp3"),
                 Created("#EXTINF:1,A - B", "sub/x/../Band - Intro.mp3"),
                 Created("#EXTINF:1,A - B", "/music/sub/Band - Intro.mp3"),
                 Created("#EXTINF:1,A - B", "../music//sub/Band - Intro.mp3"),
                 // Another folder, another file.
                 Written("#EXTINF:1,A - B", "Band - Intro.mp3"), Written("#EXTINF:1,C - D", "sub/other/Band - Intro.mp3")}},
        RunCase{"AChainOfThree", "",
                {Written("#EXTINF:1,Second - Name", "first.mp3"), Created("#EXTINF:1,Third - Name Here", "Second - Name.mp3"),
                 Written("#EXTINF:1,Fourth - Name Here", "Third - Name Here.mp3")}},
        RunCase{"AnEntryWithoutACommandCreatesNothing", "",
                {LeftOutFor("#EXTINF:1,Band - Intro", "a\"b.mp3", LeftOut::kHoldsQuote),
                 Written("#EXTINF:1,Quite A Bit Longer - Name", "Band - Intro.mp3"),
                 PassedOver("#EXTINF:1,A", "Band.mp3"),  // smart renaming says no...
                 Written("#EXTINF:1,Longer Band - Name", "A.mp3")}},  // ...so A.mp3 is not created
        RunCase{"ANewNameAfterTheVariousPrefix", "",
                {Written("#EXTINF:1,Various Artists - Band - Intro", "1.mp3"),
                 Created("#EXTINF:1,A - Longer Title", "Band - Intro.mp3")}},
        // "B\\C.mp3" is a file of that name where names may hold "\\" and exists, and
        // C.mp3 in B otherwise: its new name is taken in both folders.
        RunCase{"ABackslashIsReadBothWaysWhereNamesMayHoldIt", "",
                {Written("#EXTINF:1,Band - Intro", "B\\C.mp3"), Created("#EXTINF:1,X - Longer Title", "Band - Intro.mp3"),
                 Created("#EXTINF:1,X - Longer Title", "B/Band - Intro.mp3"),
                 Created("#EXTINF:1,X - Longer Title", "b\\band - intro.mp3")}},
        RunCase{"ABackslashSeparatesWhereNamesCannotHoldIt", "",
                {Written("#EXTINF:1,Band - Intro", "B\\C.mp3"), Written("#EXTINF:1,X - Longer Title", "Band - Intro.mp3"),
                 Created("#EXTINF:1,X - Longer Title", "B/Band - Intro.mp3")},
                false},
        RunCase{"TheSameFileTwice", "f",
                {Written("#EXTINF:1,Band - Intro", "01.mp3"), Written("#EXTINF:1,Other - Title", "01.mp3")}}),
    RowName<RunCase>);

}  // namespace
}  // namespace tool
