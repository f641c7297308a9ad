// What every console shares: the line helper and the slot of the console in use.
#include <cstdio>
#include <utility>

#include "platform/cell_model.h"
#include "platform/console.h"

namespace platform {

void Console::WriteLine(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

namespace {

// Until the system console is set up: plain bytes to standard output.
class StdoutConsole : public Console {
 public:
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    model_.Write(bytes);
  }
  bool Flush() override { return std::fflush(stdout) == 0; }
  int CursorColumn() override { return model_.CursorColumn(); }
  int CursorRow() override { return model_.CursorRow(); }
  void MoveCursor(int column, int row) override { model_.MoveCursor(column, row); }
  void Window(int& l, int& t, int& r, int& b) override { l = model_.left(); t = model_.top(); r = model_.right(); b = model_.bottom(); }
  void SetWindow(int l, int t, int r, int b) override { model_.SetWindow(l, t, r, b); }
  int Width() override { return model_.columns(); }
  uint8_t Attribute() override { return model_.attr(); }
  void SetAttribute(uint8_t attr) override { model_.set_attr(attr); }
  bool KeyAvailable() override { return false; }
  uint8_t ReadKey() override {
    const int c = std::getchar();
    return c == EOF ? 26 : static_cast<uint8_t>(c);
  }
  bool ReadLine(std::string& line, std::size_t limit) override {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF && c != '\n') {
      any = true;
      if (c != '\r' && line.size() < limit) line += static_cast<char>(c);
    }
    return any || c == '\n';
  }
  void TextMode(int) override {}
  ScreenImage ReadImage() override { return model_.Image(); }
  void WriteImage(const ScreenImage& image) override { model_.SetImage(image); }
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned) override {}

 private:
  CellModel model_{80, 25, 0x07};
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
