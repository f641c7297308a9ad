// What every console shares: the line helper, the line editor, the reading of a plain
// input line, and the slot of the console in use.
#include <cstdio>
#include <utility>

#include "platform/cell_model.h"
#include "platform/console.h"

namespace platform {

void Console::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

bool Console::EditLine(std::string& line, std::size_t limit, const std::function<int()>& next_key) {
  line.clear();
  int left, top, right, bottom;
  Window(left, top, right, bottom);
  const int width = right - left + 1, height = bottom - top + 1;
  // Where the echo began, relative to the window; a scroll of the echo moves it up.
  const int start_column = CursorColumn();
  int start_row = CursorRow();
  // Puts the cursor on the cell of character `i`; false when it has left the window.
  const auto place = [&](std::size_t i) {
    const long cell = static_cast<long>(start_column - 1) + static_cast<long>(i);
    const int column = static_cast<int>(cell % width) + 1, row = start_row + static_cast<int>(cell / width);
    if (row < 1) return false;
    MoveCursor(column, row);
    return true;
  };
  // Blanks the echo of characters `from` to the end and puts the cursor at `from`.
  const auto erase_from = [&](std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
      if (place(i)) Write(" ");
    if (!place(from)) MoveCursor(1, 1);
    line.resize(from);
  };
  bool any = false;
  for (;;) {
    const int key = next_key();
    if (key < 0) {
      if (!any) return false;
      break;  // the end of input ends the line too
    }
    any = true;
    if (key == 13 || key == 10) break;
    if (key == 0) {
      next_key();  // a special key: its code goes with it
    } else if (key == 8) {
      if (!line.empty()) erase_from(line.size() - 1);
    } else if (key == 27) {
      erase_from(0);
    } else if (key != 7 && line.size() < limit) {
      // At the window's last cell the echo wraps and scrolls the window up.
      if (CursorColumn() == width && CursorRow() == height) --start_row;
      line += static_cast<char>(key);
      Write(std::string_view(&line.back(), 1));
    }
  }
  Write("\r\n");
  return true;
}

bool Console::ReadPlainLine(std::string& line, std::size_t limit, const std::function<int()>& next_byte) {
  line.clear();
  bool any = false;
  for (int c; (c = next_byte()) >= 0;) {
    any = true;
    if (c == '\n') break;
    if (c != '\r' && line.size() < limit) line += static_cast<char>(c);
  }
  return any;
}

namespace {

// Until the system console is set up: plain bytes to standard output.
class StdoutConsole : public ModelConsole {
 public:
  StdoutConsole() : ModelConsole(80, 25, 0x07) { UseBinaryStandardOutput(); }
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    model_.Write(bytes);
  }
  bool Flush() override { return std::fflush(stdout) == 0; }
  bool KeyAvailable() override { return false; }
  uint8_t ReadKey() override {
    const int c = std::getchar();
    return c == EOF ? 26 : static_cast<uint8_t>(c);
  }
  bool ReadLine(std::string& line, std::size_t limit) override {
    return ReadPlainLine(line, limit, [] {
      const int c = std::getchar();
      return c == EOF ? -1 : c;
    });
  }
  void TextMode(int) override {}
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned) override {}
};

std::unique_ptr<Console>& Slot() {
  static std::unique_ptr<Console> console = std::make_unique<StdoutConsole>();
  return console;
}

}  // namespace

Console& TheConsole() { return *Slot(); }

std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console) {
  return std::exchange(Slot(), std::move(console));
}

}  // namespace platform
