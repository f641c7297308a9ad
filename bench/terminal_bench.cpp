// What drawing the terminal from the cell model costs: lines written through the
// model and drawn as the POSIX terminal console draws them (each row that scrolls off
// drawn first, the scroll the terminal's own), and whole screens changed and drawn.
// Prints figures; the terminal itself is left out (the bytes go nowhere).
//   terminal_bench [LINES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/cell_model.h"
#include "platform/console/posix/terminal_screen.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 200000;
  {
    platform::CellModel model(80, 25, 0x07);
    platform::TerminalScreen screen(80, 25);
    std::string out;
    std::size_t sent = 0;
    model.set_before_scroll([&] {
      screen.Draw(model, out);
      screen.ScrollUp(out);
      sent += out.size();
      out.clear();
    });
    // A directory-mode line: a name with UTF-8 and byte 255 in it.
    const std::string line = "Sigur R\xC3\xB3s\xFF\xC3\x81g\xC3\xA6tis Byrjun -> Sigur_R\xC3\xB3s_\xC3\x81g\xC3\xA6tis\r\n";
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < lines; ++i) model.Write(line);
    screen.Draw(model, out);
    sent += out.size();
    const double s = Seconds(start);
    std::printf("lines through the terminal screen: %ld in %.3f s, %.0f lines/s, %.1f bytes sent a line\n", lines, s,
                lines / s, static_cast<double>(sent) / lines);
  }
  {
    platform::CellModel model(80, 25, 0x07);
    platform::TerminalScreen screen(80, 25);
    platform::ScreenImage a, b;
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = {static_cast<uint8_t>(0xB0 + i % 48), static_cast<uint8_t>(i % 128)};
      b[i] = {static_cast<uint8_t>('A' + i % 26), 0x1F};
    }
    std::string out;
    std::size_t sent = 0;
    const long screens = lines / 25;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < screens; ++i) {
      model.SetImage(i % 2 ? a : b);
      screen.Draw(model, out);
      sent += out.size();
      out.clear();
    }
    const double s = Seconds(start);
    std::printf("whole screens changed and drawn: %ld in %.3f s, %.0f screens/s, %.0f bytes sent a screen\n", screens, s,
                screens / s, static_cast<double>(sent) / screens);
  }
  return 0;
}
