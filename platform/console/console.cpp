// The console's operations, written once over the cell model and a backend's three
// parts; the line editor; the console in use, and the plain one before the system
// console is set up.
#include "platform/console/console.h"

#include <cstdio>
#include <algorithm>
#include <limits>
#include <vector>
#include <utility>

#include "platform/console/backend.h"
#include "platform/console/plain.h"
#include "platform/utf8.h"

namespace platform {

Console::Console(CellModel model, std::unique_ptr<Presenter> presenter, std::unique_ptr<KeySource> keys,
                 std::unique_ptr<ToneSink> tones)
    : model_(std::move(model)), presenter_(std::move(presenter)), keys_(std::move(keys)), tones_(std::move(tones)) {
  model_.set_before_scroll([this] { presenter_->BeforeScroll(model_); });
  presenter_->Start(model_);
}

Console::~Console() { Release(); }

void Console::Write(std::string_view bytes) {
  model_.Write(bytes);
  presenter_->Wrote(bytes);
}

void Console::WriteGlyphs(std::string_view bytes) {
  model_.WriteGlyphs(bytes);
  presenter_->Wrote(bytes);
}

void Console::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

bool Console::Flush() { return presenter_->Present(model_); }

void Console::Window(int& left, int& top, int& right, int& bottom) const {
  left = model_.left();
  top = model_.top();
  right = model_.right();
  bottom = model_.bottom();
}

void Console::SetAttribute(uint8_t attr) {
  model_.set_attr(attr);
  presenter_->AttributeSet(attr);
}

bool Console::KeyAvailable() {
  Flush();
  return keys_->KeyAvailable();
}

int Console::NextKey() {
  const int key = keys_->ReadKey();
  input_ended_ = key < 0;
  return key;
}

uint8_t Console::ReadKey() {
  Flush();
  const int key = NextKey();
  return key < 0 ? 26 : static_cast<uint8_t>(key);
}

bool Console::ReadLine(std::string& line, std::size_t limit) {
  Flush();
  return keys_->EditsLines() ? EditLine(line, limit) : ReadPlainLine(line, limit);
}

namespace {

// How many bytes the UTF-8 character that `lead` begins has; 1 for a byte that begins
// none.
std::size_t Utf8Length(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

bool Console::EditLine(std::string& line, std::size_t limit) {
  line.clear();
  const int width = model_.right() - model_.left() + 1, height = model_.bottom() - model_.top() + 1;
  // Where the echo began, relative to the window; a scroll of the echo moves it up.
  const int start_column = CursorColumn();
  int start_row = CursorRow();
  // Where each character of the line begins: a UTF-8 character typed whole is one.
  std::vector<std::size_t> starts;
  // Puts the cursor on the cell of byte `i`; false when it has left the window.
  const auto place = [&](std::size_t i) {
    const long cell = static_cast<long>(start_column - 1) + static_cast<long>(i);
    const int column = static_cast<int>(cell % width) + 1, row = start_row + static_cast<int>(cell / width);
    if (row < 1) return false;
    MoveCursor(column, row);
    return true;
  };
  // Blanks the echo of the bytes from `from` to the end and puts the cursor at `from`.
  const auto erase_from = [&](std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
      if (place(i)) Write(" ");
    if (!place(from)) MoveCursor(1, 1);
    line.resize(from);
    while (!starts.empty() && starts.back() >= from) starts.pop_back();
  };
  // Echoes `character` at the cursor; its last cells may wrap and scroll the window.
  const auto echo = [&](const std::string& character) {
    int column = CursorColumn(), row = CursorRow();
    for (std::size_t k = 0; k < character.size(); ++k) {
      if (column == width && row == height) --start_row;
      if (column == width) {
        column = 1;
        row = std::min(row + 1, height);
      } else {
        ++column;
      }
    }
    starts.push_back(line.size());
    line += character;
    Write(character);
  };
  // A key read ahead while a UTF-8 character was being gathered; kNoKey: none.
  constexpr int kNoKey = std::numeric_limits<int>::min();
  int ahead = kNoKey;
  const auto next = [&] {
    if (ahead != kNoKey) return std::exchange(ahead, kNoKey);
    Flush();  // the echo so far shows while the next key is awaited
    return NextKey();
  };
  bool any = false;
  for (;;) {
    const int key = next();
    if (key < 0) {
      if (!any) return false;
      break;  // the end of input ends the line too
    }
    any = true;
    if (key == 13 || key == 10) break;
    if (key == 0) {
      if (next() < 0) break;  // a special key: its code goes with it
    } else if (key == 8) {
      if (!starts.empty()) erase_from(starts.back());
    } else if (key == 27) {
      erase_from(0);
    } else if (key != 7) {
      // A UTF-8 character arrives as its bytes one after the other; when what follows
      // does not make one, each byte is a character of its own.
      std::string character(1, static_cast<char>(key));
      const std::size_t length = Utf8Length(key);
      while (character.size() < length) {
        const int more = next();
        if (more < 0 || (more & 0xC0) != 0x80) {
          ahead = more;
          break;
        }
        character += static_cast<char>(more);
      }
      const bool whole = character.size() == length && IsWellFormedUtf8(character);
      for (std::size_t k = 0; k < character.size(); k += whole ? character.size() : 1) {
        const std::string part = whole ? character : character.substr(k, 1);
        if (line.size() + part.size() <= limit) echo(part);
      }
    }
  }
  Write("\r\n");
  return true;
}

bool Console::ReadPlainLine(std::string& line, std::size_t limit) {
  line.clear();
  bool any = false;
  int c;
  while ((c = keys_->ReadLineByte()) >= 0) {
    any = true;
    if (c == '\n') break;
    if (c != '\r' && line.size() < limit) line += static_cast<char>(c);
  }
  input_ended_ = c < 0;
  return any;
}

void Console::TextMode(int mode) { presenter_->TextModeAsked(mode); }

void Console::ToneOn(unsigned hertz) {
  Flush();  // a tone follows what was written before it
  tones_->ToneOn(hertz);
}

void Console::ToneOff() { tones_->ToneOff(); }

void Console::Wait(unsigned milliseconds) {
  Flush();
  tones_->Wait(milliseconds);
}

bool Console::Release() {
  const bool shown = presenter_->Release(model_);
  keys_->Release();
  return shown;
}

void Console::Reclaim() { presenter_->Reclaim(model_); }

namespace {

std::unique_ptr<Console> MakeDefaultConsole() {
  UseBinaryStandardOutput();
  return std::make_unique<Console>(CellModel(80, 25, 0x07), std::make_unique<StdioPresenter>(stdout),
                                   std::make_unique<StdioKeys>(), std::make_unique<SilentTones>());
}

std::unique_ptr<Console>& Slot() {
  static std::unique_ptr<Console> console = MakeDefaultConsole();
  return console;
}

}  // namespace

Console& TheConsole() { return *Slot(); }

std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console) {
  return std::exchange(Slot(), std::move(console));
}

}  // namespace platform
