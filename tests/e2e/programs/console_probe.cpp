// A program for the real-terminal tests of the console (tests/e2e/terminal_test.cpp).
// It sets up the system console and does what its arguments say, writing what it
// found into files of the folder DIR, and "DIR/ready" once it waits for keys:
//   screen DIR          the drawing steps below on the console and on a virtual
//                       console of the same size; DIR/model gets the virtual one's
//                       cursor and cells (character byte, attribute and the length
//                       of a UTF-8 character written whole, in hexadecimal); then
//                       waits for a key
//   keys N DIR          reads N keys, writing each code to DIR/keys as it comes
//   line LIMIT DIR      reads one line, keeping at most LIMIT bytes, into DIR/line
//   raw-then ACTION DIR takes the terminal raw (a key poll), then ends by ACTION:
//                       "end" (return from main), "halt" (Halt 3), "divide" (a
//                       division by zero) or "key" (a key read, then the end);
//                       DIR/ready holds the process id
//   child PROGRAM ARGUMENTS DIR
//                       writes a line, takes the terminal raw, runs PROGRAM with the
//                       argument text, writes a line, then waits for a key
//   tone DIR            a tone of 440 Hz for 10 ms, then "x"
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/termination.h"
#include "platform/console/virtual/console.h"
#include "toolbox/essentials.h"

namespace {

using platform::Console;

// Writes the file whole under another name first: the test that waits for it never
// reads it half written.
void Touch(const std::string& path, const std::string& text = "") {
  const std::string part = path + ".part";
  if (FILE* f = std::fopen(part.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::rename(part.c_str(), path.c_str());
  }
}

void Append(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// Every kind of output the console draws, as steps that run on any console of at
// least 60 x 22 cells.
std::vector<std::function<void(Console&)>> DrawingSteps(int width, int height) {
  return {
      [](Console& c) { c.Write("Hello, world\r\n"); },
      [](Console& c) { c.Write("lf\nkeeps the column\r\n"); },
      [](Console& c) {
        c.SetAttribute(0x1E);
        c.Write("yellow on blue");
        c.SetForeground(12);
        c.Write(" red");
        c.SetAttribute(0x8F);
        c.Write(" blinking white");
        c.SetAttribute(0x70);
        c.Write(" black on grey");
        c.NormalColors();
        c.Write("\r\n");
      },
      // A name holding control bytes: every one but 7, 8, 10 and 13 is a cell.
      [](Console& c) {
        static const char kName[] = "esc\x1b[2J\x1b]0;title\x07|tab\t|nul\0|del\x7f|\x01\x1a\x1f end\r\n";
        c.Write(std::string(kName, sizeof kName - 1));
      },
      [](Console& c) { c.Write("\xDA\xC4\xBF \xB3\xB3 \xC0\xC4\xD9 \xC9\xCD\xBB \x84\x94\x81\xE1 \xFE\r\n"); },
      // UTF-8 text shows as itself in its cells (255 beside it spoils nothing), controls
      // and direction marks in UTF-8 as code page 437 bytes, and so does a text that is
      // not UTF-8 throughout.
      [](Console& c) {
        c.Write("Sigur R\xC3\xB3s\xFF|\xE6\x97\xA5\xE6\x9C\xAC|\xC2\x9B|\xE2\x80\xAE|");
        c.Write("\xC3|end \xC3\xB3\x84\r\n");
      },
      [width](Console& c) { c.MoveCursor(width - 4, 8); c.Write("wraps past the edge"); },
      [](Console& c) { c.Write("ab\b\bX\a"); },
      [width](Console& c) {
        c.MoveCursor(1, 11);
        c.Write(std::string(static_cast<std::size_t>(width), '='));
        c.Write("\r\nafter a full row");
      },
      [width](Console& c) { c.MoveCursor(width + 1, 1); c.MoveCursor(1, 0); },  // outside: ignored
      [](Console& c) {
        c.SetWindow(11, 14, 20, 16);
        c.SetAttribute(0x2F);
        c.Write("0123456789abcdefghijklmnopqrstuvwxyz");
        c.Write("\r\nend\b\b");
        c.MoveCursor(11, 1);
        c.MoveCursor(4, 2);
        c.Write("*");
      },
      [width, height](Console& c) {
        c.NormalColors();
        c.SetWindow(1, 1, width, height);
      },
      // The screen image read, drawn over and written back.
      [](Console& c) {
        const platform::ScreenImage image = c.ReadImage();
        c.MoveCursor(1, 18);
        c.SetAttribute(0x4E);
        c.Write("drawn over, then the image is written back");
        c.NormalColors();
        c.WriteImage(image);
      },
      [](Console& c) {
        platform::ScreenImage image = c.ReadImage();
        for (int i = 0; i < 26; ++i) image[19 * platform::kImageColumns + 40 + i] = {static_cast<uint8_t>('A' + i), 0x3F};
        c.WriteImage(image);
      },
      [width, height](Console& c) {
        c.MoveCursor(width - 10, height);
        c.Write("bottom line\r\nafter the scroll");
        c.MoveCursor(7, 3);
      },
  };
}

void SaveModel(const platform::VirtualConsole& model, int width, int height, const std::string& path) {
  std::string text = std::to_string(width) + " " + std::to_string(height) + " " +
                     std::to_string(model.model().left() + model.model().CursorColumn() - 1) + " " +
                     std::to_string(model.model().top() + model.model().CursorRow() - 1) + "\n";
  char hex[8];
  for (int row = 1; row <= height; ++row) {
    for (int col = 1; col <= width; ++col) {
      const platform::Cell cell = model.model().At(col, row);
      std::snprintf(hex, sizeof hex, "%02X%02X%X", cell.ch, cell.attr, model.model().RowCharacters(row)[col - 1]);
      text += hex;
    }
    text += "\n";
  }
  Touch(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  Console& console = platform::TheConsole();
  const std::string mode = args.empty() ? "" : args[0];
  const std::string dir = args.empty() ? "." : args.back();

  if (mode == "screen") {
    int left, top, right, bottom;
    console.Window(left, top, right, bottom);
    platform::VirtualConsole model(right, bottom);
    for (const auto& step : DrawingSteps(right, bottom)) {
      step(console);
      step(model);
    }
    SaveModel(model, right, bottom, dir + "/model");
    console.Flush();
    Touch(dir + "/ready");
    console.ReadKey();
    return 0;
  }
  if (mode == "keys" && args.size() == 3) {
    console.KeyAvailable();
    Touch(dir + "/keys");
    Touch(dir + "/ready");
    for (int i = std::atoi(args[1].c_str()); i > 0; --i) Append(dir + "/keys", std::to_string(console.ReadKey()) + " ");
    return 0;
  }
  if (mode == "line" && args.size() == 3) {
    console.Write("> ");
    console.KeyAvailable();
    Touch(dir + "/ready");
    std::string line;
    const bool got = console.ReadLine(line, static_cast<std::size_t>(std::atoi(args[1].c_str())));
    Touch(dir + "/line", got ? line : "(end of input)");
    console.Write("after the line");
    return 0;
  }
  if (mode == "child" && args.size() == 4) {
    console.Write("before the child\r\n");
    console.KeyAvailable();
    platform::RunProgram(args[1], args[2]);
    console.Write("after the child\r\n");
    console.Flush();
    Touch(dir + "/ready");
    console.ReadKey();
    return 0;
  }
  if (mode == "tone") {
    console.ToneOn(440);
    console.Wait(10);
    console.ToneOff();
    console.Write("x");
    return 0;
  }
  if (mode == "raw-then" && args.size() == 3) {
    console.KeyAvailable();
    console.Write("before the end\r\n");
    console.Flush();
    Touch(dir + "/ready", std::to_string(getpid()));
    const std::string& action = args[1];
    if (action == "key") console.ReadKey();
    if (action == "halt") toolbox::Halt(3);
    if (action == "divide") {
      // Both volatile: the compiler may neither fold nor drop the division.
      volatile int dividend = 7, zero = 0;
      return dividend / zero;
    }
    return 0;
  }
  console.WriteLine("usage: console_probe screen DIR | keys N DIR | line LIMIT DIR | raw-then ACTION DIR | child PROGRAM ARGUMENTS DIR | tone");
  return 2;
}
