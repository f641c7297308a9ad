/*
 * Turns a row of stored byte cells into display cells, each carrying a UTF-8 glyph, an attribute
 * and a width in columns. A run of cells that still forms one whole UTF-8 character becomes that
 * character if the caller's width function gives it a width; any other byte becomes its code page
 * 437 glyph. A width of 0 therefore means "show the bytes instead", not "show nothing". The glyph
 * table also serves the way back, from a code point to its byte, through an index built on first
 * use and only read afterwards.
 */
#include "platform/console/glyphs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/utf8.h"

namespace platform {
namespace {

// Indexed by the byte itself. Byte 0 shows as a space just as 32 does, while 255 is a no-break
// space, a code point of its own.
constexpr const char* kCp437[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0"};

// Both ends are included, so a single character has `first` equal to `last`.
struct Range {
  char32_t first, last;
};

// Characters a terminal must not get as themselves: controls and format characters
// (which move or reorder what follows), combining marks (which join the glyph before
// them) and noncharacters.
constexpr Range kNotShown[] = {
    {0x0080, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7},
    {0x0610, 0x061A}, {0x061C, 0x061C}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED},
    {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1160, 0x11FF}, {0x180B, 0x180F}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFDD0, 0xFDEF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF},
};

// Characters a terminal draws two columns wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

bool InRanges(char32_t code, const Range* begin, const Range* end) {
  return std::any_of(begin, end, [code](const Range& r) { return code >= r.first && code <= r.last; });
}

// An empty glyph with width 0 marks the right half of a character two columns wide. The glyph must
// fit in the cell's `bytes`, as no length is checked here.
ShownCell GlyphCell(std::string_view glyph, uint8_t attr, uint8_t width) {
  ShownCell cell;
  if (!glyph.empty()) std::memcpy(cell.bytes.data(), glyph.data(), glyph.size());
  cell.length = static_cast<uint8_t>(glyph.size());
  cell.attr = attr;
  cell.width = width;
  return cell;
}

}  // namespace

std::string_view Cp437Glyph(uint8_t byte) { return kCp437[byte]; }

int TerminalWidth(char32_t code) {
  if (code < 0x20 || code == 0x7F) return 0;
  if ((code & 0xFFFE) == 0xFFFE) return 0;  // U+xFFFE and U+xFFFF of every plane
  // This has to come before the wide ranges, because the two tables overlap: U+302A is a combining
  // mark inside the wide range 2E80-303E and must give 0, not 2.
  if (InRanges(code, std::begin(kNotShown), std::end(kNotShown))) return 0;
  return InRanges(code, std::begin(kWide), std::end(kWide)) ? 2 : 1;
}

// Gives -1 when no glyph has this code. The match is on what is drawn, not on the byte's control
// meaning: U+25D9 gives 10, but the code 10 gives -1.
int Cp437ByteOf(char32_t code) {
  // Built once from the table: the table is the one rule.
  static const std::vector<std::pair<char32_t, uint8_t>> kByCode = [] {
    std::vector<std::pair<char32_t, uint8_t>> by_code;
    // Byte 0 is left out because its glyph is a space too: the pair (0x20, 0) would sort before
    // (0x20, 32), and a space would come back as 0.
    for (int b = 255; b >= 1; --b) {
      const std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(b));
      const char32_t code = glyph.size() == 1 ? static_cast<uint8_t>(glyph[0]) : Utf8CodePoint(glyph, 0, glyph.size());
      by_code.emplace_back(code, static_cast<uint8_t>(b));
    }
    std::sort(by_code.begin(), by_code.end());
    return by_code;
  }();
  const auto it = std::lower_bound(kByCode.begin(), kByCode.end(), code,
                                   [](const auto& entry, char32_t c) { return entry.first < c; });
  return it != kByCode.end() && it->first == code ? it->second : -1;
}

// Characters beyond U+FFFF, which need two UTF-16 units, get 0 and so fall back to their bytes in
// a row shown with this width.
int ConsoleCellWidth(char32_t code) { return code <= 0xFFFF ? TerminalWidth(code) : 0; }

void ShowRow(const Cell* cells, const uint8_t* characters, int count, std::vector<ShownCell>& shown, ShowsAs shows) {
  shown.resize(static_cast<std::size_t>(count));
  for (int c = 0; c < count;) {
    // A character that would run past the end of the row is not joined; the bound also keeps the
    // reads and writes below inside the row.
    if (characters[c] >= 2 && characters[c] <= 4 && c + characters[c] <= count) {
      char bytes[4];
      const int available = characters[c];
      for (int k = 0; k < available; ++k) bytes[k] = static_cast<char>(cells[c + k].ch);
      // Cells written over since are bytes again.
      const std::size_t n = Utf8SequenceAt(std::string_view(bytes, available), 0) == static_cast<std::size_t>(available)
                                ? static_cast<std::size_t>(available)
                                : 0;
      // A combining mark such as U+0301 has width 0 under TerminalWidth, so its bytes CC 81 show
      // as two glyphs, "╠" and "ü".
      const int width = n != 0 ? shows(Utf8CodePoint(std::string_view(bytes, n), 0, n)) : 0;
      if (width > 0) {
        shown[c] = GlyphCell(std::string_view(bytes, n), cells[c].attr, static_cast<uint8_t>(width));
        // In range because a joined character has at least two bytes, hence two cells.
        if (width == 2) shown[c + 1] = GlyphCell({}, cells[c].attr, 0);
        // Spaces fill the cells the glyph does not cover, so later columns stay in place: "ü" (2
        // bytes, width 1) gets one space, and "日" (3 bytes, width 2) gets its empty right half and
        // then one.
        for (int k = width; k < static_cast<int>(n); ++k) shown[c + k] = GlyphCell(" ", cells[c + k].attr, 1);
        c += static_cast<int>(n);
        continue;
      }
    }
    // Only one cell is consumed, so the next one is examined afresh and may begin a character
    // itself.
    shown[c] = GlyphCell(Cp437Glyph(cells[c].ch), cells[c].attr, 1);
    ++c;
  }
}

}  // namespace platform
