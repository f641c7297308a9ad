// Properties of both modes over random real files, with the real sonvia and the real
// interpreter (sonvia-cmd on Linux, Wine's cmd.exe under Wine), in rounds that a seed
// fixes. The seed is printed; SONVIA_PROPERTY_SEED=N repeats a run, and
// SONVIA_PROPERTY_ROUNDS=N sets the rounds of each case (a few by default, so that the
// suite stays quick; more for a long hunt).
//
// Playlist mode: random playlists (quotes, %, & | < > ^, * ?, backslashes, ../, UTF-8
// and stray bytes, long lines, every line end, NUL, byte 26, the script's name in any
// letter case, URLs, extensions of four letters, entries whose path is the new name of
// an earlier one) over random files with distinct contents, with random options. After
// a run the contents are the same multiset, every file is in the folder it was in,
// nothing outside the scratch folder changed (a sentinel folder lies beside it), no
// file that no path line names changed, a file that changed its name carries the new
// name of a ren line for it (never renamed twice), and the script is gone, or kept
// exactly when the run says renames were not done (it then ends with 1): every ren
// line whose file is still where and what it was is named, only ren lines of the
// script are, and the kept script run again loses nothing.
//
// Directory mode: random folder trees (blanks, underscores, 255, control bytes, UTF-8,
// dots, case twins, files and folders inside). After a run every file is there with
// its contents, none was merged or lost, each immediate subfolder has its line and
// carries its converted name unless the line says why not (a skip with its cause, a
// refusal of the interpreter's), and a second run changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/utf16.h"
#include "platform/utf8.h"
#include "tests/support/test_support.h"
#include "tool/convert.h"
#include "tool/directory_mode.h"
#include "tool/script_encoding.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildProgram;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScopedTempDir;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// --- The seed and the rounds ----------------------------------------------------------

uint64_t NumberFromEnvironment(const char* name, uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

uint64_t Seed() {
  static const uint64_t seed = NumberFromEnvironment("SONVIA_PROPERTY_SEED", std::random_device{}());
  return seed;
}

// Under Wine every program start is slow and every folder costs a start of cmd.exe:
// fewer rounds of fewer files there.
int Rounds() { return static_cast<int>(NumberFromEnvironment("SONVIA_PROPERTY_ROUNDS", kWindows ? 3 : 25)); }

class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// --- A folder's tree, as the file system holds it ------------------------------------

// A name's bytes: as the system holds them on POSIX, UTF-8 on Windows (whose names
// are UTF-16, whatever the code pages of the programs that made them).
std::string NameBytes(const fs::path& path) {
#ifdef _WIN32
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
#else
  return path.native();
#endif
}

// The path that bytes from NameBytes stand for (testing_support::PathOf as well, which
// refuses bytes that are not UTF-8 on Windows).
fs::path PathOfNameBytes(const std::string& bytes) {
#ifdef _WIN32
  return fs::path(std::u8string(bytes.begin(), bytes.end()));
#else
  return fs::path(bytes);
#endif
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return in ? bytes.str() : "<unreadable>";
}

// Relative path -> contents; a folder ends in "/" and holds "".
using Tree = std::map<std::string, std::string>;

Tree TreeOf(const fs::path& dir) {
  Tree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = NameBytes(entry.path().lexically_relative(dir));
    if (kWindows) std::replace(name.begin(), name.end(), '\\', '/');
    if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else {
      tree[name] = Contents(entry.path());
    }
  }
  return tree;
}

void Make(const fs::path& dir, const Tree& tree) {
  for (const auto& [name, contents] : tree) {
    const fs::path path = dir / PathOfNameBytes(name);
    if (name.back() == '/') {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << contents;
    }
  }
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::multiset<std::string> FileContents(const Tree& tree) {
  std::multiset<std::string> contents;
  for (const auto& [name, bytes] : tree)
    if (name.back() != '/') contents.insert(bytes);
  return contents;
}

// Contents -> the folder its file lies in (contents are distinct).
std::map<std::string, std::string> FolderOfEachContent(const Tree& tree) {
  std::map<std::string, std::string> folders;
  for (const auto& [name, bytes] : tree)
    if (name.back() != '/') folders[bytes] = Folder(name);
  return folders;
}

std::string Shown(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127 && b != '\\') {
      out += c;
    } else {
      static const char* const kHex = "0123456789ABCDEF";
      out += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
    }
  }
  return out;
}

std::string Shown(const Tree& tree) {
  std::string out;
  for (const auto& [name, bytes] : tree) out += "  " + Shown(name) + (name.back() == '/' ? "" : " = " + Shown(bytes)) + "\n";
  return out;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

RunResult RunSonvia(const fs::path& cwd, const std::vector<std::string>& args, std::optional<std::string> comspec,
                    bool errors_to_out = false) {
  RunOptions options;
  options.cwd = cwd.string();
  options.errors_to_out = errors_to_out;
#ifdef _WIN32
  // Wine's registry names its cmd.exe; only the preview sets COMSPEC here.
  if (comspec) options.env["COMSPEC"] = *comspec;
#else
  options.env["COMSPEC"] = comspec;  // unset: the sonvia-cmd beside sonvia
#endif
  return testing_support::Run(BuildProgram("sonvia"), args, options);
}

// The scratch folder of a round: the folder the run works in, and beside it a sentinel
// folder and a file that nothing may touch.
struct Scratch {
  ScopedTempDir top;
  fs::path work = fs::path(top.path()) / "work";
  Tree beside = {{"sentinel/", ""},
                 {"sentinel/keep-sentinel.mp3", "sentinel file"},
                 {"sentinel/keep sentinel folder/", ""},
                 {"keep-beside.mp3", "file beside"}};
  Scratch() {
    fs::create_directories(work);
    Make(top.path(), beside);
  }
  // Everything outside `work`, as it was made.
  void ExpectNothingBesideChanged() const {
    Tree now = TreeOf(top.path());
    for (auto it = now.begin(); it != now.end();) it = it->first.rfind("work/", 0) == 0 ? now.erase(it) : std::next(it);
    now.erase("work/");
    EXPECT_EQ(now, beside) << "outside the folder:\n" << Shown(now);
  }
};

// Runs the rounds of one property, each from its own seed (`salt` keeps the two
// properties' apart), up to the first that fails, and says how much they renamed.
void RunRounds(uint64_t salt, const char* what, void (*check)(Random&, const std::string&, int&)) {
  std::cout << "property seed " << Seed() << " (repeat with SONVIA_PROPERTY_SEED=" << Seed() << "), " << Rounds()
            << " rounds\n";
  int renamed = 0;
  for (int i = 0; i < Rounds() && !testing::Test::HasFailure(); ++i) {
    Random r(Seed() * salt + static_cast<uint64_t>(i));
    check(r, "seed " + std::to_string(Seed()) + " round " + std::to_string(i), renamed);
  }
  std::cout << renamed << " " << what << " renamed\n";
}

// --- Playlist mode --------------------------------------------------------------------

// The parts of file names. On Windows names keep to what its file systems hold; the
// script is written in the console's code page there, and a name it lacks is reached
// through its short name or named on the console. Letters with a case twin of
// another script are left out: Windows folds their case where these rules do not.
const std::vector<std::string>& NameParts() {
  static const std::vector<std::string> posix = {
      "Track", "01", "a b", "x", "50%off", "%PATH%", "a&b", "a|b", "<x>", "^", "it's", "q\"q", "!", ",", ";",
      "(1)", "[x]", "~1", "..", "_", " ", "\t", "\x01", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5", "\xFF",
      "\xC3", "\xA0", "\xEF", "b\\c", "*", "?", "Kalvo", "Song"};
  static const std::vector<std::string> windows = {"Track", "01", "a b", "x", "50%off", "%PATH%", "a&b", "^", "it's",
                                                   "!", ",", ";", "(1)", "[x]", "~1", "_", "Kalvo", "Song", "=",
                                                   "%", "a..b", "\xC3\xA9", "B\xC3\xA4nde", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE",
                                                   "\xE6\x97\xA5", "\xF0\x9F\x8E\x89"};
  return kWindows ? windows : posix;
}

std::string RandomStem(Random& r) {
  std::string stem;
  for (std::size_t n = 1 + r.Below(4); n > 0; --n) stem += r.Pick(NameParts());
  return stem;
}

const std::vector<std::string>& Extensions() {
  static const std::vector<std::string> posix = {".mp3", ".mp3", ".MP3", ".mp2", ".mpeg", ".mp3 ", ".mp3.Bat", ".mp",
                                                 ".Mp3", ".MPEG", ".mp3.webm", ".mpeg."};
  static const std::vector<std::string> windows = {".mp3", ".mp3", ".MP3", ".mp2", ".mpeg", ".mp3.Bat", ".Mp3", ".MPEG",
                                                   ".mp3.webm"};
  return kWindows ? windows : posix;
}

// The parts of titles: any bytes but line ends.
const std::vector<std::string>& TitleParts() {
  static const std::vector<std::string> parts = {
      "Artist", "Song", " - ", " - ", "Various Artists - ", "Various - ", "\"", "'", "%", "%PATH%", "%%", "&", "|",
      "<", ">", "^", "*", "?", "\\", "../", "/", ":", ",", " ", "\xA0", "-", "\xC3\xA9", "\xE2\x82\xAC",
      "\xF0\x9F\x8E\xB5", "\xC3", "\xFF", "\xEF", "\x01", "\t", std::string(1, '\0'), "\x1A", "Kalvo", "kalvo",
      ".", "..", "keep", "con", "nul", "!", "=", ";"};
  return parts;
}

struct PlaylistRound {
  Tree files;                        // in `work`, before
  std::set<std::string> named;       // the files some path line may reach
  std::string playlist;
  std::vector<std::string> args;
  enum class Kind { kRun, kPreviewFirst, kUsersScriptFile, kLeftBehindScript } kind = Kind::kRun;
  std::string script_entry;          // the name of the file of the script's name, if any
  std::map<std::string, std::string> target_of_line;  // a path line written for a file -> that file
};

// A path line that reaches the file `path` (relative to `work`), in one of the ways a
// playlist may write it.
std::string PathLineFor(Random& r, const std::string& path) {
  std::string line = path;
  switch (r.Below(8)) {
    case 0: line = "./" + path; break;
    case 1: line = "sub/../" + path; break;
    case 2: line = "../work/" + path; break;
    case 3:
      for (char& c : line)
        if (r.OneIn(2)) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
      break;
    default: break;
  }
  if (kWindows && r.OneIn(2)) std::replace(line.begin(), line.end(), '/', '\\');
  return line;
}

// Path lines that name no file of the round, or more than one, or the script: > and <
// are wildcards to cmd.exe too, and URLs name no file.
std::string StrayPathLine(Random& r, const std::vector<std::string>& targets) {
  static const std::vector<std::string> lines = {
      "*.mp3", "?.mp3", "*", "*.*", "../*.mp3", "../sentinel/*.mp3", "sub/*.MP3", "../keep*.mp3", "missing.mp3",
      "Kalvo.Bat", "KALVO.BAT", "sub/../kalvo.bat", "x.mp3/../Kalvo.Bat", "kalvo.bat. ", "a\"b.mp3", "",
      "nul.mp3", "con", "sub", "sub/", ".mp3", "..", "../", "../work", "sub/..", "<.mp3", ">>>>>>>>>>>>>.mp3",
      "keep-0<.mp3", "../sentinel/<", "sub/>>>>>>>>>.MP3", "x.mp3/../Kalv>.Bat", "K<.Bat", "http://example.invalid/a.mp3",
      "file:///keep-1.mp3", "rtsp://h:554/Track.mp3", "HTTP://x/../keep-0.mpeg", "svn+ssh://h/sub/a.mp3"};
  std::string line = r.Pick(lines);
  if (!targets.empty() && r.OneIn(3)) {
    // A file's name with something added: a NUL, byte 26, blanks, a tail.
    const std::vector<std::string> tails = {std::string(1, '\0'), std::string(1, '\0') + "x.mp3", "\x1A", "  ", "/x",
                                            "/..", "/.", "x"};
    line = r.Pick(targets) + r.Pick(tails);
  }
  if (kWindows) std::replace(line.begin(), line.end(), '/', '\\');
  return line;
}

std::string Title(Random& r, const std::vector<std::string>& stems) {
  std::string title;
  for (std::size_t n = r.Below(7); n > 0; --n) title += r.Pick(TitleParts());
  // Now and then the name of another file: the new name then exists already.
  if (!stems.empty() && r.OneIn(5)) title = r.Pick(stems);
  if (r.OneIn(8)) title += std::string(200 + r.Below(120), 'L');
  return title;
}

std::string LineEnd(Random& r) {
  static const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
  return r.Pick(ends);
}

std::vector<std::pair<std::string, std::string>> RenameLines(const std::string& script);

// The conversion's options as the round's arguments set them, and the platform's
// refusals.
tool::ConvertOptions OptionsOf(const std::vector<std::string>& args) {
  tool::ConvertOptions options;
  for (const std::string& arg : args) {
    if (arg == "-f") options.force_rename = true;
    if (arg == "-s") options.swap_artist_title = true;
    if (arg == "-u") options.use_underscores = true;
    if (arg == "-v") options.strip_various = false;
  }
  options.refuse_wildcards = options.refuse_trailing_blank_or_dot = kWindows;
  options.refuse_hidden_names = !kWindows;
  return options;
}

PlaylistRound MakePlaylistRound(Random& r) {
  PlaylistRound round;
  const std::size_t count = kWindows ? 3 + r.Below(2) : 4 + r.Below(14);
  std::vector<std::string> targets, stems;
  std::set<std::string> taken;  // names in their folder, case-blind on Windows
  const auto add_file = [&](const std::string& path) {
    std::string key = path;
    if (kWindows) std::transform(key.begin(), key.end(), key.begin(), [](char c) { return std::tolower(c); });
    if (!taken.insert(key).second) return false;
    round.files[path] = "contents of " + Shown(path) + " #" + std::to_string(round.files.size()) + " " +
                        std::to_string(r.Below(1000000));
    return true;
  };
  round.files["sub/"] = "";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string folder = r.OneIn(4) ? "sub/" : "";
    std::string stem = RandomStem(r);
    // Case twins where the file system keeps them apart.
    if (!kWindows && !targets.empty() && r.OneIn(6)) {
      stem = targets.back().substr(Folder(targets.back()).size());
      for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (add_file(folder + stem)) targets.push_back(folder + stem);
      continue;
    }
    const std::string path = folder + stem + r.Pick(Extensions());
    if (kWindows && (path.back() == ' ' || path.back() == '.')) continue;
    if (add_file(path)) {
      targets.push_back(path);
      stems.push_back(stem);
    }
  }
  // Files no path line names: their names begin "keep", which no path line holds.
  for (std::size_t i = 0, n = kWindows ? 2 : 2 + r.Below(4); i < n; ++i) {
    const std::string path = (r.OneIn(3) ? "sub/keep-" : "keep-") + std::to_string(i) + " " + RandomStem(r) + ".mp3";
    if (kWindows && path.find_first_of("\\*?\"<>|:\t\x01") != std::string::npos) continue;
    if (add_file(path)) stems.push_back(path.substr(Folder(path).size(), path.size() - Folder(path).size() - 4));
  }
  // A long name that a path line of more than 255 characters begins with: cut, that
  // line would name it.
  std::string long_keep;
  if (!kWindows && r.OneIn(3)) {
    long_keep = "keep-long " + std::string(241, 'k') + ".mp3";
    add_file(long_keep);
  }
  for (const std::string& target : targets) round.named.insert(target);

  static const std::vector<std::string> names = {"list", "list.m3u", "./list.m3u"};
  round.args = {r.Pick(names)};
  for (const char* option : {"-f", "-s", "-u", "-v"})
    if (r.OneIn(2)) round.args.insert(round.args.begin() + static_cast<std::ptrdiff_t>(r.Below(round.args.size() + 1)), option);
  const tool::ConvertOptions options = OptionsOf(round.args);

  std::string& p = round.playlist;
  static const std::vector<std::string> headers = {"#EXTM3U", "", "#EXTINF:1,Header - Line", "junk \x01\xFF"};
  p += r.Pick(headers) + LineEnd(r);
  std::vector<std::string> order = targets;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(r.Below(1u << 30)));
  const auto entry_line = [&] {
    static const std::vector<std::string> heads = {"#EXTINF:1,", "#EXTINF:-1,", "#EXTINF:", "#EXTINF:215,",
                                                   "#EXTINF:0,x,"};
    return r.Pick(heads) + Title(r, stems);
  };
  for (const std::string& target : order) {
    if (r.OneIn(4)) {
      static const std::vector<std::string> others = {"#EXTM3U", "", "# comment", "#extinf:1,lower - case",
                                                      "bare/path.mp3", "http://example.invalid/x.mp3"};
      p += r.Pick(others) + LineEnd(r);
    }
    if (r.OneIn(6)) p += StrayPathLine(r, targets) + LineEnd(r);  // counted as a line, or taken as a path line
    const std::string entry = entry_line(), path_line = PathLineFor(r, target);
    round.target_of_line[path_line] = target;
    p += entry + LineEnd(r) + path_line + LineEnd(r);
    // An entry whose path is the new name this one gives its file, in its folder, in
    // some spelling: that file must not be renamed a second time.
    if (r.OneIn(3)) {
      if (const std::optional<std::string> line = tool::RenameLine(entry, path_line, options)) {
        const auto renamed = RenameLines(*line + "\r\n");
        const std::size_t folder_end = path_line.find_last_of(kWindows ? "/\\" : "/") + 1;  // 0 for none
        std::string chain = path_line.substr(0, folder_end) + (renamed.empty() ? "" : renamed[0].second);
        if (r.OneIn(3)) chain = "./" + chain;
        if (r.OneIn(3))
          for (char& c : chain) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        p += entry_line() + LineEnd(r) + chain + LineEnd(r);
      }
    }
    if (r.OneIn(5)) p += entry_line() + LineEnd(r) + StrayPathLine(r, targets) + LineEnd(r);
    if (!long_keep.empty() && r.OneIn(3)) p += entry_line() + LineEnd(r) + long_keep + "/x" + LineEnd(r);
    // Byte 26 at the start of a line ends the playlist there.
    if (r.OneIn(25)) p += "\x1A" + LineEnd(r);
  }
  if (r.OneIn(2)) p += entry_line();  // an entry with no path line, or the last line without its end

  round.files["list.m3u"] = p;

  switch (r.Below(10)) {
    case 0: round.kind = PlaylistRound::Kind::kPreviewFirst; break;
    case 1: round.kind = PlaylistRound::Kind::kUsersScriptFile; break;
    case 2: round.kind = PlaylistRound::Kind::kLeftBehindScript; break;
    default: break;
  }
  if (round.kind == PlaylistRound::Kind::kUsersScriptFile || round.kind == PlaylistRound::Kind::kLeftBehindScript) {
    static const std::vector<std::string> spellings = {"Kalvo.Bat", "kalvo.bat", "KALVO.BAT", "kALVO.bAT"};
    round.script_entry = r.Pick(spellings);
    round.files[round.script_entry] = round.kind == PlaylistRound::Kind::kUsersScriptFile
                                          ? "@Echo Off\r\necho my own " + std::to_string(r.Below(1000)) + "\r\n"
                                          : "@Echo Off\r\nren \"keep-0.mp3\" \"gone.mp3\"\r\n";
  }
  return round;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return std::tolower(static_cast<unsigned char>(c)); });
  return text;
}

// A name of a batch file's line as the interpreter takes it: "%%" stands for "%".
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// The (path, new name) pairs of a script's ren lines, as the interpreter takes them.
std::vector<std::pair<std::string, std::string>> RenameLines(const std::string& script) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& line : testing_support::SplitCrLf(script)) {
    if (!line.starts_with("ren \"")) continue;
    const std::size_t end_path = line.find('"', 5);
    if (end_path == std::string::npos || line.compare(end_path, 3, "\" \"") != 0 || !line.ends_with("\"")) continue;
    pairs.emplace_back(Unescaped(line.substr(5, end_path - 5)),
                       Unescaped(line.substr(end_path + 3, line.size() - end_path - 4)));
  }
  return pairs;
}

// A name Windows keeps for a device, with any extension: CON, NUL, PRN, AUX, COM1...
bool IsDeviceName(const std::string& name) {
  const std::string stem = Lower(name.substr(0, name.find('.')));
  return stem == "con" || stem == "nul" || stem == "prn" || stem == "aux" ||
         (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && std::isdigit(static_cast<unsigned char>(stem[3])));
}

// Every file whose own path line got a ren line in the script ends under its new name,
// where nothing else could stand in the way: no other ren line may reach the file or
// its new name (by holding either name, or a wildcard), no entry of its folder nor
// other ren line has that name already (the script itself included, in the folder the
// run is in), and no case twin makes its path ambiguous. On
// Windows the script is read in the interpreter's code page, as cmd.exe reads it, and
// only names Windows can hold are followed (no control character, none of < > : |, no
// device name, no trailing blank or dot, within MAX_PATH).
void ExpectScriptCarriedOut(const PlaylistRound& round, const fs::path& work, const std::string& script_bytes,
                            const Tree& before, const Tree& after, const std::string& output) {
  const std::optional<std::string> script = tool::ScriptTextAsNames(script_bytes);
  ASSERT_TRUE(script) << "the script is no text of the interpreter's code page:\n" << script_bytes;
  const auto renames = RenameLines(*script);
  for (std::size_t i = 0; i < renames.size(); ++i) {
    const auto& [path, new_name] = renames[i];
    const auto target = round.target_of_line.find(path);
    if (target == round.target_of_line.end()) continue;
    const std::string& file = target->second;
    const std::string folder = Folder(file), old_name = Lower(file.substr(folder.size()));
    // The script stands in the way of a new name of its own while it runs.
    bool clear = path.find_first_of("*?") == std::string::npos && new_name.find_first_of("*?/\\") == std::string::npos &&
                 !(folder.empty() && SameIgnoringAsciiCase(new_name, "Kalvo.Bat"));
    if (kWindows)
      clear = clear && !new_name.empty() && new_name.back() != ' ' && new_name.back() != '.' &&
              new_name.find_first_of("<>:|") == std::string::npos && !IsDeviceName(new_name) &&
              std::all_of(new_name.begin(), new_name.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; }) &&
              work.string().size() + 1 + folder.size() + new_name.size() < 260;
    for (std::size_t j = 0; j < renames.size() && clear; ++j) {
      if (j == i) continue;
      const std::string other = Lower(renames[j].first);
      clear = other.find_first_of("*?") == std::string::npos && other.find(old_name) == std::string::npos &&
              other.find(Lower(new_name)) == std::string::npos && !SameIgnoringAsciiCase(renames[j].second, new_name);
    }
    for (const auto& [name, bytes] : before) {
      if (!clear || !name.starts_with(folder) || name == file) continue;
      const std::string in_folder = name.substr(folder.size(), name.find('/', folder.size()) - folder.size());
      clear = !SameIgnoringAsciiCase(in_folder, new_name) && Lower(in_folder) != old_name;
    }
    // While the interpreter runs, the script is an entry of the folder the run is in:
    // its name is taken there.
    if (folder.empty() && SameIgnoringAsciiCase(new_name, "Kalvo.Bat")) clear = false;
    // Wine's cmd.exe leaves a rename in letter case only undone, which the run names
    // (ExpectEveryRenameNotDoneNamed holds it to that).
    if (kWindows && SameIgnoringAsciiCase(new_name, file.substr(folder.size()))) clear = false;
    if (!clear) continue;
    const auto now = after.find(folder + new_name);
    EXPECT_TRUE(now != after.end() && now->second == before.at(file))
        << Shown(file) << " did not become " << Shown(new_name) << " as the script said\n" << *script << output
        << Shown(after);
  }
}

// The parts of a path between its separators ("/" and "\"), empty ones left out.
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path + "/") {
    if (c != '/' && c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// The file a relative path line reaches, relative to `work`, as an interpreter reads
// it: "\" as "/", "." and ".." folded against `work`; nothing when it leads out.
std::optional<std::string> PathInWork(const fs::path& work, const std::string& line) {
  const std::vector<std::string> base = PartsOf(NameBytes(work));
  std::vector<std::string> parts = base;
  for (const std::string& part : PartsOf(line)) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
  }
  if (parts.size() <= base.size() || !std::equal(base.begin(), base.end(), parts.begin(), SameIgnoringAsciiCase))
    return std::nullopt;
  std::string joined;
  for (std::size_t i = base.size(); i < parts.size(); ++i) joined += (joined.empty() ? "" : "/") + parts[i];
  return joined;
}

// On Windows a path the script's code page lacks is written as its file's short name:
// the short form of each line of the playlist that names a file, as the run finds it
// in `work`, and the line. Empty elsewhere.
std::map<std::string, std::string> LinesOfShortPaths(const PlaylistRound& round, const fs::path& work) {
  std::map<std::string, std::string> lines;
  if (!kWindows) return lines;
  const testing_support::ScopedCurrentDir here(NameBytes(work));
  std::string line;
  for (const char c : round.playlist + "\n") {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && platform::IsWellFormedUtf8(line))
      if (const std::optional<std::u16string> short_path = platform::ShortPathName(platform::Utf16FromUtf8(line)))
        lines.emplace(platform::Utf8FromUtf16(*short_path), line);
    line.clear();
  }
  return lines;
}

// A file that changed its name carries the new name of a ren line whose path names it,
// its own path line, its short form, or another spelling of it: a file renamed a second
// time (by an entry whose path is the new name of an earlier one) carries a name that
// no line for it gave it.
void ExpectNoFileRenamedTwice(const PlaylistRound& round, const std::map<std::string, std::string>& short_paths,
                              const fs::path& work, const std::string& script_bytes, const Tree& before,
                              const Tree& after, const std::string& output) {
  const std::optional<std::string> script = tool::ScriptTextAsNames(script_bytes);
  ASSERT_TRUE(script) << "the script is no text of the interpreter's code page:\n" << script_bytes;
  const auto renames = RenameLines(*script);
  std::map<std::string, std::string> now_named;  // contents -> where they are now
  for (const auto& [name, bytes] : after)
    if (name.back() != '/') now_named[bytes] = name;
  for (const auto& [file, bytes] : before) {
    const auto now = now_named.find(bytes);
    if (file.back() == '/' || now == now_named.end() || now->second == file) continue;
    const std::string new_name = now->second.substr(Folder(now->second).size());
    const bool given = std::any_of(renames.begin(), renames.end(), [&](const auto& rename) {
      const auto& [written, name] = rename;
      const auto long_form = short_paths.find(written);
      const std::string& path = long_form != short_paths.end() ? long_form->second : written;
      const auto target = round.target_of_line.find(path);
      const std::optional<std::string> reached = PathInWork(work, path);
      // Where names may hold "\\", the interpreter may have read it either way.
      std::string file_parts = file;
      std::replace(file_parts.begin(), file_parts.end(), '\\', '/');
      if (!(target != round.target_of_line.end() && target->second == file) &&
          !(reached && SameIgnoringAsciiCase(*reached, file_parts)))
        return false;
      if (!kWindows) return name == new_name;
      // cmd.exe reads the script in its own code page: a name beyond ASCII cannot be
      // followed.
      if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; }))
        return true;
      // cmd.exe drops a new name's trailing blanks and dots.
      std::string made = name;
      while (!made.empty() && (made.back() == ' ' || made.back() == '.')) made.pop_back();
      return SameIgnoringAsciiCase(made, new_name);
    });
    EXPECT_TRUE(given) << Shown(file) << " became " << Shown(now->second)
                       << ", a name no ren line for it gave it\n" << *script << output << Shown(after);
  }
}

// The name of the script in `tree`, in any letter case, if one is there.
std::optional<std::string> ScriptNameIn(const Tree& tree) {
  for (const auto& [name, bytes] : tree)
    if (SameIgnoringAsciiCase(name, "Kalvo.Bat")) return name;
  return std::nullopt;
}

Tree WithoutScripts(Tree tree) {
  for (auto it = tree.begin(); it != tree.end();)
    it = SameIgnoringAsciiCase(it->first, "Kalvo.Bat") ? tree.erase(it) : std::next(it);
  return tree;
}

// The (path, new name) pairs the run named as renames not done: the lines after the
// count line (those before it are entries left out by the scan).
std::set<std::pair<std::string, std::string>> NamedAsNotDone(const std::string& out) {
  std::set<std::pair<std::string, std::string>> named;
  const std::size_t count_line = out.find(" entries convertable!\r\n");
  if (count_line == std::string::npos) return named;
  for (const std::string& line : testing_support::SplitCrLf(out.substr(count_line))) {
    if (!line.starts_with("Not renamed (")) continue;
    const std::size_t path = line.find("): \"");
    const std::size_t arrow = line.rfind("\" -> \"");
    if (path == std::string::npos || arrow == std::string::npos || arrow < path) continue;
    named.emplace(line.substr(path + 4, arrow - path - 4), line.substr(arrow + 6, line.size() - arrow - 7));
  }
  return named;
}

// A script's names as the console writes them (ConsoleText: on Windows, redirected, in
// the interpreter's code page).
std::pair<std::string, std::string> AsConsoleWrites(const std::pair<std::string, std::string>& names) {
  return {testing_support::ConsoleText(names.first), testing_support::ConsoleText(names.second)};
}

// Every ren line of the kept script whose file is still where and what it was is
// named as not done, and every line named is one of the script's. The script is read
// as names, as cmd.exe reads it.
void ExpectEveryRenameNotDoneNamed(const PlaylistRound& round, const std::string& script_bytes, const Tree& before,
                                   const Tree& after, const std::string& out) {
  const std::optional<std::string> script = tool::ScriptTextAsNames(script_bytes);
  ASSERT_TRUE(script) << "the script is no text of the interpreter's code page:\n" << script_bytes;
  const auto named = NamedAsNotDone(out);
  const auto renames = RenameLines(*script);
  std::set<std::pair<std::string, std::string>> lines;
  for (const auto& pair : renames) lines.insert(AsConsoleWrites(pair));
  for (const auto& pair : named) EXPECT_TRUE(lines.count(pair)) << "named, but no line of the script: " << Shown(pair.first);
  for (const auto& [path, new_name] : renames) {
    const auto target = round.target_of_line.find(path);
    if (target == round.target_of_line.end()) continue;
    const std::string& file = target->second;
    if (file.substr(Folder(file).size()) == new_name) continue;  // renamed to its own name
    const auto now = after.find(file);
    if (now == after.end() || now->second != before.at(file)) continue;
    EXPECT_TRUE(named.count(AsConsoleWrites({path, new_name}))) << Shown(file) << " was not renamed to " << Shown(new_name)
                                               << ", and the run did not say so\n" << out << Shown(after);
  }
}

// Adds to `renamed` the files whose names the run changed.
void CheckPlaylistRound(Random& r, const std::string& label, int& renamed) {
  const PlaylistRound round = MakePlaylistRound(r);
  Scratch scratch;
  Make(scratch.work, round.files);
  const Tree before = TreeOf(scratch.work);
  ASSERT_EQ(before, round.files) << label << ": the files could not be made:\n" << Shown(before);
  const std::map<std::string, std::string> short_paths = LinesOfShortPaths(round, scratch.work);
  SCOPED_TRACE(label + ", arguments " + testing::PrintToString(round.args) + ", playlist " +
               testing::PrintToString(round.playlist));

  // A preview shows the script the run will carry out; in a plain round it is then
  // taken away again.
  std::string script;
  if (round.kind == PlaylistRound::Kind::kPreviewFirst || round.kind == PlaylistRound::Kind::kRun) {
    const RunResult preview = RunSonvia(scratch.work, round.args, "");
    EXPECT_EQ(preview.exit_code, 0) << preview.out << preview.err;
    Tree with_script = TreeOf(scratch.work);
    EXPECT_TRUE(with_script.count("Kalvo.Bat")) << "the preview's script is missing";
    script = with_script["Kalvo.Bat"];
    // A "?" would be a wildcard to cmd.exe's ren: none stands in for a character.
    if (kWindows) {
      EXPECT_EQ(script.find('?'), std::string::npos) << script;
    }
    with_script.erase("Kalvo.Bat");
    EXPECT_EQ(with_script, before) << "a preview changed files:\n" << Shown(with_script);
    if (round.kind == PlaylistRound::Kind::kRun) fs::remove(scratch.work / "Kalvo.Bat");
  }
  const RunResult run = RunSonvia(scratch.work, round.args, std::nullopt);
  const std::string output = run.out + run.err;
  scratch.ExpectNothingBesideChanged();
  const Tree after = TreeOf(scratch.work);

  if (round.kind == PlaylistRound::Kind::kUsersScriptFile) {
    // Anything of the script's name that no preview left ends the run untouched.
    EXPECT_EQ(run.exit_code, 1) << output;
    EXPECT_EQ(after, before) << output << Shown(after);
    return;
  }
  // A rename not done keeps the script and ends the run with 1.
  const bool not_done = run.out.find(" renames not done - ") != std::string::npos;
  EXPECT_EQ(run.exit_code, not_done ? 1 : 0) << output;
  const std::optional<std::string> kept_name = ScriptNameIn(after);
  EXPECT_EQ(kept_name.has_value(), not_done) << "the script is " << (not_done ? "gone" : "still there") << "\n"
                                              << output << Shown(after);

  Tree expected_before = before;
  if (round.kind == PlaylistRound::Kind::kLeftBehindScript) expected_before.erase(round.script_entry);
  const Tree after_files = WithoutScripts(after);
  EXPECT_EQ(FileContents(after_files), FileContents(expected_before)) << "contents lost or added\n" << output << Shown(after);
  EXPECT_EQ(FolderOfEachContent(after_files), FolderOfEachContent(expected_before))
      << "a file left its folder\n" << output << Shown(after);
  if (output.find("Command interpreter not started") == std::string::npos)
    ExpectScriptCarriedOut(round, scratch.work, script, expected_before, after_files, output);
  if (!script.empty())
    ExpectNoFileRenamedTwice(round, short_paths, scratch.work, script, expected_before, after_files, output);
  if (kept_name) ExpectEveryRenameNotDoneNamed(round, after.at(*kept_name), expected_before, after_files, run.out);
  for (const auto& [name, bytes] : expected_before) {
    if (name.back() != '/' && after_files.count(name) == 0) ++renamed;
    if (round.named.count(name) != 0) continue;
    const auto now = after_files.find(name);
    EXPECT_TRUE(now != after_files.end() && now->second == bytes)
        << "a file no path line names changed: " << Shown(name) << "\n" << output << Shown(after);
  }
  if (!kept_name) return;

  // The kept script, run again, does what it still can: nothing is lost or doubled.
  RunOptions options;
  options.cwd = scratch.work.string();
  const RunResult again = testing_support::Run(*testing_support::DefaultInterpreter(), {"/c", *kept_name}, options);
  const Tree rerun = WithoutScripts(TreeOf(scratch.work));
  scratch.ExpectNothingBesideChanged();
  EXPECT_EQ(FileContents(rerun), FileContents(expected_before)) << "the kept script lost or added contents\n"
                                                                 << again.out << again.err << Shown(rerun);
  EXPECT_EQ(FolderOfEachContent(rerun), FolderOfEachContent(expected_before))
      << "the kept script moved a file out of its folder\n" << Shown(rerun);
}

TEST(PlaylistProperty, RandomPlaylistsLoseNothingAndRenameOnlyWhatTheyName) {
  if (!testing_support::DefaultInterpreter()) GTEST_SKIP() << "no interpreter in this build (sonvia-cmd)";
  RunRounds(1000003, "files", CheckPlaylistRound);
}

// --- Directory mode -------------------------------------------------------------------

const std::vector<std::string>& FolderNameParts() {
  static const std::vector<std::string> posix = {
      "My", " ", " ", "_", "Music", "a", "\xFF", "\t", "\x01", "\x1F", ".", "..", "\xC3\xA9", "\xEF\xBB\xBF",
      "\xEF", "\xE2\x82\xAC", "\xC3", "\xA0", "\"", "%", "%PATH%", "\\", "&", "*", "?", "x", "Old", "-", "'"};
  // On Windows ÿ stands for the rule's byte 255; every other character is kept, those
  // no code page holds (the snowman, the emoji) and ï, byte 239 of code page 1252, too.
  static const std::vector<std::string> windows = {
      "My", " ", " ", "_", "Music", "a", "\xC3\xBF", ".", "%", "&", "x", "Old", "-", "'", "\xE2\x98\x83", "\xC3\xA9",
      "\xC3\xAF", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "\xCE\x95\xCE\xBB", "\xE6\x97\xA5", "\xF0\x9F\x8E\x89", "\xC3\x98"};
  return kWindows ? windows : posix;
}

std::string FolderName(Random& r) {
  std::string name;
  for (std::size_t n = 1 + r.Below(5); n > 0; --n) name += r.Pick(FolderNameParts());
  if (!kWindows && r.OneIn(12)) name += std::string(200, 'n') + " end";
  return name;
}

bool Blank(unsigned char c) { return c <= 32 || c == '/' || c == '_' || c == 239 || c == 255; }

// The rule's byte 255 as names hold it: on Windows, whose names are characters, ÿ.
const std::string k255 = kWindows ? "\xC3\xBF" : "\xFF";

// A name's characters: a well-formed UTF-8 character is one, and so is any other byte.
std::vector<std::string> Characters(const std::string& name) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = std::max<std::size_t>(1, platform::Utf8SequenceAt(name, i));
    characters.push_back(name.substr(i, length));
    i += length;
  }
  return characters;
}

// Only characters of the blank set changed (its bytes outside UTF-8 characters, and
// ÿ where it stands for 255), each to the replacement, and every ASCII one did.
bool ConvertedByTheRule(const std::string& old_name, const std::string& new_name, const std::string& replacement) {
  const std::vector<std::string> before = Characters(old_name), after = Characters(new_name);
  if (before.size() != after.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto c = static_cast<unsigned char>(before[i][0]);
    const bool blank = before[i] == k255 || (before[i].size() == 1 && Blank(c));
    if (before[i] != after[i] && !(blank && after[i] == replacement)) return false;
    if (blank && c < 128 && after[i] != replacement) return false;
  }
  return true;
}

// A folder's name as sonvia sees it (its bytes; on Windows UTF-8), or nothing where
// the test support cannot give a path for it.
std::optional<std::string> ToolName(const std::string& name) {
  const fs::path path = PathOfNameBytes(name);
  std::string bytes = testing_support::NameOf(path);
  if (testing_support::PathOf(bytes) != path) return std::nullopt;
  return bytes;
}

// Whether a folder's " - SKIPPED (...)" had its cause: `names` are the entries beside
// it, before the run and after, as sonvia sees them.
bool SkipIsDue(const std::string& reason, const std::string& old_name, const std::string& new_name,
               const std::set<std::string>& names) {
  if (reason == "unchanged") return new_name == old_name;
  if (reason == "name holds a double quote") return old_name.find('"') != std::string::npos;
  if (reason == "name holds a percent sign") return kWindows && old_name.find('%') != std::string::npos;
  if (reason == "name exists")
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return kWindows ? SameIgnoringAsciiCase(name, new_name) : name == new_name;
    });
  return false;
}

// The names of the entries directly in a tree, as sonvia sees them.
void AddTopNames(const Tree& tree, std::set<std::string>& names) {
  for (const auto& [path, bytes] : tree)
    if (const std::optional<std::string> name = ToolName(path.substr(0, path.find('/')))) names.insert(*name);
}

// The immediate subfolders of a tree, each with what it holds (relative to itself).
std::map<std::string, Tree> Subfolders(const Tree& tree) {
  std::map<std::string, Tree> folders;
  for (const auto& [name, bytes] : tree) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos) continue;
    Tree& inside = folders[name.substr(0, slash)];
    if (slash + 1 < name.size()) inside[name.substr(slash + 1)] = bytes;
  }
  return folders;
}

// Adds to `renamed` the folders whose names the run changed.
void CheckDirectoryRound(Random& r, const std::string& label, int& renamed) {
  Scratch scratch;
  Tree files = {{"a file with blanks.txt", "top file 1"}, {"keep_me_file", "top file 2"}};
  std::set<std::string> taken;
  const std::size_t count = kWindows ? 2 + r.Below(3) : 3 + r.Below(8);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = FolderName(r);
    // A twin in letter case, or a name that another one turns into.
    if (!kWindows && !taken.empty() && r.OneIn(5)) {
      name = *std::next(taken.begin(), static_cast<std::ptrdiff_t>(r.Below(taken.size())));
      for (char& c : name) c = r.OneIn(2) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c == ' ' ? '\xFF' : c;
    }
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
      continue;
    if (kWindows && (name.back() == ' ' || name.back() == '.' || name.front() == ' ')) continue;
    std::string key = name;
    if (kWindows) std::transform(key.begin(), key.end(), key.begin(), [](char c) { return std::tolower(c); });
    if (!taken.insert(key).second) continue;
    files[name + "/"] = "";
    // Every folder holds a file of its own, so that it is known again after a rename.
    files[name + "/song " + std::to_string(i) + ".mp3"] = "folder file " + std::to_string(i) + " " + Shown(name);
    if (r.OneIn(2)) {
      files[name + "/inner folder_" + std::to_string(i) + "/"] = "";
      files[name + "/inner folder_" + std::to_string(i) + "/deep file"] = "deep file " + std::to_string(i);
    }
  }
  Make(scratch.work, files);
  const Tree before = TreeOf(scratch.work);
  // A name this file system cannot hold passes the round over.
  if (before != files) {
    std::cout << label << ": passed over, the file system cannot hold these names:\n" << Shown(files);
    return;
  }

  const bool underscores = r.OneIn(2);
  std::vector<std::string> args = {"-d"};
  fs::path cwd = scratch.work;
  switch (r.Below(4)) {
    case 0: break;
    case 1: args.push_back("."); break;
    case 2:
      args.push_back("work");
      cwd = scratch.top.path();
      break;
    default: args.push_back(scratch.work.string()); break;
  }
  if (underscores) args.insert(args.begin() + static_cast<std::ptrdiff_t>(r.Below(args.size() + 1)), "-u");
  SCOPED_TRACE(label + ", arguments " + testing::PrintToString(args) + ", folders:\n" + Shown(before));

  // The interpreter's messages, on the line of their folder.
  const RunResult run = RunSonvia(cwd, args, std::nullopt, true);
  const std::string output = run.out + run.err;
  // A folder not renamed is marked on its line, and the run then ends with 1.
  const std::string kNotRenamed = " - NOT RENAMED\r\n";
  EXPECT_EQ(run.exit_code, run.out.find(kNotRenamed) != std::string::npos ? 1 : 0) << output;
  scratch.ExpectNothingBesideChanged();
  const Tree after = TreeOf(scratch.work);
  EXPECT_EQ(FileContents(after), FileContents(before)) << "contents lost or added\n" << output << Shown(after);

  // Files beside the folders keep their names; each folder is found again by what it
  // holds, which is the same, under its own name or its converted one.
  for (const auto& [name, bytes] : before)
    if (name.find('/') == std::string::npos) {
      EXPECT_EQ(after.count(name), 1u) << Shown(name) << "\n" << output;
    }
  const std::map<std::string, Tree> old_folders = Subfolders(before), new_folders = Subfolders(after);
  EXPECT_EQ(new_folders.size(), old_folders.size()) << "a folder was merged or lost\n" << output << Shown(after);
  const char replacement = underscores ? '_' : '\xFF';
  std::set<std::string> names_beside;
  AddTopNames(before, names_beside);
  AddTopNames(after, names_beside);
  for (const auto& [old_name, inside] : old_folders) {
    const auto match = std::find_if(new_folders.begin(), new_folders.end(), [&](const auto& f) { return f.second == inside; });
    if (match == new_folders.end()) {
      ADD_FAILURE() << "the folder " << Shown(old_name) << " and what it held are gone\n" << output << Shown(after);
      continue;
    }
    const std::string& new_name = match->first;
    if (new_name != old_name) ++renamed;
    if (old_name[0] == '.') {
      EXPECT_EQ(new_name, old_name) << "a dot folder was renamed\n" << output;
      continue;
    }
    // Each folder has its line, "old -> converted  Res=", and ends under the converted
    // name unless the line says why not: skipped, or marked as not renamed (after the
    // interpreter's message about the move it refused).
    const std::optional<std::string> old_seen = ToolName(old_name), new_seen = ToolName(new_name);
    if (!old_seen || !new_seen) continue;
    const std::string converted = tool::ConvertDirectoryName(*old_seen, static_cast<uint8_t>(replacement));
    EXPECT_TRUE(ConvertedByTheRule(*old_seen, converted, underscores ? "_" : k255))
        << Shown(*old_seen) << " converts to " << Shown(converted);
    // As the console writes it: on Windows, redirected, in the interpreter's code page.
    const std::string head = "\r\n" + testing_support::ConsoleText(*old_seen + " -> " + converted + "  Res=");
    const std::size_t at = run.out.find(head);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no line " << Shown(head) << "\n" << output;
      continue;
    }
    // What follows "Res=": the rest of the line, or through the figures, which may come
    // after lines of the interpreter's.
    const std::size_t from = at + head.size();
    const std::size_t end = run.out.find(run.out.compare(from, 3, " - ") == 0 ? "\r\n" : " (dos)", from);
    const std::string rest = run.out.substr(from, end == std::string::npos ? end : run.out.find("\r\n", end) - from);
    const std::string line = Shown(head.substr(2) + rest);
    const std::string skipped = " - SKIPPED (";
    if (rest.starts_with(skipped) && rest.ends_with(")")) {
      const std::string reason = rest.substr(skipped.size(), rest.size() - skipped.size() - 1);
      EXPECT_EQ(new_name, old_name) << "a folder was renamed although skipped: " << line << "\n" << output;
      EXPECT_TRUE(SkipIsDue(reason, *old_seen, converted, names_beside))
          << "skipped without cause: " << line << "\n" << output << Shown(after);
    } else if (const std::string figures = "0 (io)/0 (dos)"; rest == figures) {
      EXPECT_EQ(Shown(*new_seen), Shown(converted)) << "not renamed as its line says: " << line << "\n"
                                                    << output << Shown(after);
    } else if (const std::string marked = figures + " - NOT RENAMED";
               rest.ends_with(marked) &&
               (rest.size() == marked.size() || !std::isdigit(static_cast<unsigned char>(rest[rest.size() - marked.size() - 1])))) {
      EXPECT_EQ(new_name, old_name) << "renamed although marked: " << line << "\n" << output;
    } else {
      ADD_FAILURE() << "figures other than 0 though the interpreter is there: " << line << "\n" << output;
    }
  }

  const RunResult again = RunSonvia(cwd, args, std::nullopt);
  EXPECT_EQ(again.exit_code, again.out.find(kNotRenamed) != std::string::npos ? 1 : 0) << again.out << again.err;
  EXPECT_EQ(TreeOf(scratch.work), after) << "a second run changed something\n" << again.out << again.err;
}

TEST(DirectoryProperty, RandomTreesLoseNothingAndASecondRunChangesNothing) {
  if (!testing_support::DefaultInterpreter()) GTEST_SKIP() << "no interpreter in this build (sonvia-cmd)";
  RunRounds(1000033, "folders", CheckDirectoryRound);
}

}  // namespace
