// A program for the real-terminal tests of the toolbox's prompts and screen saving
// (tests/e2e/screen_test.cpp on POSIX, scripts/wine-screen-check.sh in Wine's
// console). It sets up the system console, does what its arguments say and writes
// what it found into files of the folder DIR, each written whole:
//   ask DIR            "Sure? " at column 3, row 4, then AskYesNo; DIR/answer gets
//                      the answer and the cursor (column and row of the window)
//   waitkey DIR        WaitKey; DIR/key gets the key's code and 1 when a key is
//                      still waiting, else 0
//   restore DEPTH DIR  draws a screen (colours, frames, glyphs, a narrowed window
//                      with the cursor in it), then DEPTH times SaveScreen and a
//                      drawing over everything, then DEPTH times RestoreScreen, then
//                      writes a text that wraps at the window's edge. After each step
//                      it writes DIR/<step> (scene, over-1 ... over-DEPTH, restored-
//                      DEPTH ... restored-1, written) holding the cursor as 0-based
//                      column and row of the screen, and waits for a key.
// And the scenes of the stored captures (tests/golden/), each step written and waited
// on the same way:
//   keep DIR           SaveScreen over what the screen showed before the start, a
//                      drawing below it (step drawn), RestoreScreen (step restored)
//   child-keep DIR     a line, then this program as a child writing "CHILD-SAYS-HI",
//                      then the same save, drawing and restore
//   frames DIR         every frame style, in colours and in their edge cases (step
//                      frames)
//   glyphs DIR         the 256 bytes as cells, 16 a row (step glyphs)
//   line DIR           "Name: " and a read line of up to 40 bytes (step asking,
//                      without a key), then the line between brackets (step answered)
//   say TEXT           writes TEXT and a line end to standard output, no console
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "toolbox/essentials.h"
#include "toolbox/screen.h"

namespace {

using platform::Console;

// Written under another name first: the test that waits for the file never reads it
// half written.
void Touch(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  if (FILE* f = std::fopen(part.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::rename(part.c_str(), path.c_str());
  }
}

// Makes the step visible, says where the cursor stands and waits for the key that
// moves on.
void Step(Console& console, const std::string& dir, const std::string& name) {
  int left, top, right, bottom;
  console.Window(left, top, right, bottom);
  const int column = left + console.CursorColumn() - 2, row = top + console.CursorRow() - 2;
  console.Flush();
  Touch(dir + "/" + name, std::to_string(column) + " " + std::to_string(row) + "\n");
  console.ReadKey();
}

// Everything the saved image holds: colours with blink, frames, code page 437 glyphs,
// UTF-8 text, and a narrowed window in colour with the cursor inside it, on a screen
// cleared first. It stays in the top-left 80 x 25 cells and never writes the
// bottom-right one (that would scroll). No control bytes: a terminal showing Wine's
// console gets them raw from Wine.
void DrawScene(Console& console) {
  console.WriteImage(platform::ScreenImage{});  // a blank screen to draw on
  console.SetAttribute(0x1F);
  toolbox::FrameDoubleHorizontal(1, 1, 80, 3);
  toolbox::WriteAt(33, 2, " the saved screen ");
  console.NormalColors();
  toolbox::WriteAt(3, 5, "Sigur R\xC3\xB3s \xFF|");
  console.Write(" \x84\x94\x81\xE1 \xFE |");
  console.SetAttribute(0x70);
  toolbox::FrameShaded(2, 14, 30, 20);
  console.SetAttribute(0x0E);
  toolbox::FrameSingle(40, 14, 79, 24);
  console.SetAttribute(0x8C);
  toolbox::WriteAt(42, 16, "blinking light red");
  for (int attr = 0; attr < 16; ++attr) {
    console.SetAttribute(static_cast<uint8_t>(attr << 4 | (15 - attr)));
    toolbox::WriteAt(static_cast<uint8_t>(3 + 2 * attr), 22, "\xDB\xB2");
  }
  console.SetWindow(21, 6, 50, 12);
  console.SetAttribute(0x2F);
  console.Write("inside the window, wrapping at its right edge");
}

// Covers every cell of the 80 x 25 image but the last, in the whole screen, then
// leaves a window, an attribute and a cursor unlike the saved ones.
void DrawOver(Console& console, int depth) {
  const char fill = depth % 2 != 0 ? '\xB1' : '\xB0';
  console.SetWindow(1, 1, 80, 25);
  console.SetAttribute(depth % 2 != 0 ? 0x4F : 0x17);
  for (uint8_t row = 1; row <= 25; ++row) {
    toolbox::WriteAt(1, row, "");
    toolbox::WriteRepeat(fill, row < 25 ? 80 : 79);
  }
  toolbox::FrameDoubleVertical(10, 5, 70, 20);
  toolbox::WriteAt(20, 10, depth % 2 != 0 ? "drawn over" : "drawn over again, caf\xC3\xA9");
  console.SetWindow(3, 3, 40, 20);
  console.SetAttribute(0x5A);
  console.MoveCursor(8 + 2 * depth, 8 + depth);  // each step its own cursor
}

// Draws over rows 9 to 20, leaving a window, an attribute and a cursor of its own.
void DrawBelow(Console& console) {
  console.SetAttribute(0x1F);
  toolbox::FrameDoubleVertical(10, 9, 70, 20);
  toolbox::WriteAt(30, 14, " drawn over ");
  console.SetWindow(12, 10, 68, 19);
  console.SetAttribute(0x4E);
  console.MoveCursor(5, 5);
}

// The save, the drawing and the restore of the scenes keep and child-keep.
void KeepAndRestore(Console& console, const std::string& dir) {
  toolbox::ScreenState saved{};
  toolbox::SaveScreen(saved);
  DrawBelow(console);
  Step(console, dir, "drawn");
  toolbox::RestoreScreen(saved);
  Step(console, dir, "restored");
}

void DrawFrames(Console& console) {
  console.Clear();
  toolbox::WriteAt(2, 1, "The four styles, and their edge cases");
  console.SetAttribute(0x0B);
  toolbox::FrameSingle(2, 2, 20, 6);
  console.SetAttribute(0x0E);
  toolbox::FrameDoubleHorizontal(22, 2, 40, 6);
  console.SetAttribute(0x70);
  for (uint8_t row = 2; row <= 6; ++row) {
    toolbox::WriteAt(42, row, "");
    toolbox::WriteRepeat(' ', 19);
  }
  toolbox::FrameShaded(42, 2, 60, 6);
  console.SetAttribute(0x0A);
  toolbox::FrameDoubleVertical(62, 2, 79, 6);
  console.SetAttribute(0x07);
  toolbox::FrameSingle(2, 8, 3, 10);             // no edge
  toolbox::FrameSingle(5, 8, 5, 10);             // one column: the right-hand glyphs
  toolbox::FrameDoubleHorizontal(7, 8, 12, 9);   // no side rows
  toolbox::FrameDoubleVertical(14, 8, 14, 10);
  console.SetAttribute(0x17);
  toolbox::FrameShaded(16, 8, 17, 10);
  console.SetAttribute(0x07);
  toolbox::FrameSingle(20, 8, 25, 8);            // one row: nothing
  toolbox::FrameSingle(30, 8, -1, 10);           // signed: nothing
  console.SetWindow(40, 8, 79, 20);              // inside a window
  console.SetAttribute(0x1F);
  toolbox::FrameSingle(1, 1, 40, 12);  // not the window's last cell: that would scroll it
  toolbox::WriteAt(3, 2, "inside a window");
  console.SetAttribute(0x9C);
  toolbox::FrameDoubleHorizontal(3, 4, 20, 8);
  console.SetWindow(1, 1, 80, 25);
  console.NormalColors();
  console.MoveCursor(1, 23);
}

// Every byte as a cell, with the column's low and the row's high hexadecimal digit.
void DrawGlyphs(Console& console) {
  console.Clear();
  toolbox::WriteAt(2, 1, "The 256 bytes as cells: high digit down, low digit across");
  toolbox::WriteAt(5, 3, "0 1 2 3 4 5 6 7 8 9 A B C D E F");
  for (int high = 0; high < 16; ++high) toolbox::WriteAt(2, static_cast<uint8_t>(4 + high), std::string(1, "0123456789ABCDEF"[high]));
  platform::ScreenImage image = console.ReadImage();
  for (int b = 0; b < 256; ++b)
    image[static_cast<std::size_t>((3 + b / 16) * platform::kImageColumns + 4 + 2 * (b % 16))] = {static_cast<uint8_t>(b), 0x07};
  console.WriteImage(image);
  console.MoveCursor(1, 21);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "say") {
    // As a child such as cmd.exe writes: straight to standard output.
    const std::string line = args[1] + "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  Console& console = platform::TheConsole();
  const std::string mode = args.empty() ? "" : args[0];
  const std::string dir = args.empty() ? "." : args.back();

  if (mode == "ask" && args.size() == 2) {
    toolbox::WriteAt(3, 4, "Sure? ");
    const char answer = toolbox::AskYesNo();
    Touch(dir + "/answer", std::string(1, answer) + " " + std::to_string(console.CursorColumn()) + " " +
                               std::to_string(console.CursorRow()) + "\n");
    return 0;
  }
  if (mode == "waitkey" && args.size() == 2) {
    const auto key = static_cast<uint8_t>(toolbox::WaitKey());
    const bool left = console.KeyAvailable();
    Touch(dir + "/key", std::to_string(key) + " " + (left ? "1" : "0") + "\n");
    return 0;
  }
  if (mode == "restore" && args.size() == 3) {
    const int depth = std::atoi(args[1].c_str());
    DrawScene(console);
    Step(console, dir, "scene");
    std::vector<toolbox::ScreenState> saved(static_cast<std::size_t>(depth > 0 ? depth : 0));
    for (int d = 1; d <= depth; ++d) {
      toolbox::SaveScreen(saved[d - 1]);
      DrawOver(console, d);
      Step(console, dir, "over-" + std::to_string(d));
    }
    for (int d = depth; d >= 1; --d) {
      toolbox::RestoreScreen(saved[d - 1]);
      Step(console, dir, "restored-" + std::to_string(d));
    }
    console.Write("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Step(console, dir, "written");
    return 0;
  }
  if (mode == "keep" && args.size() == 2) {
    KeepAndRestore(console, dir);
    return 0;
  }
  if (mode == "child-keep" && args.size() == 2) {
    console.WriteLine("before the child");
    platform::RunProgram(platform::ProgramFilePath(), "say CHILD-SAYS-HI");
    KeepAndRestore(console, dir);
    return 0;
  }
  if (mode == "frames" && args.size() == 2) {
    DrawFrames(console);
    Step(console, dir, "frames");
    return 0;
  }
  if (mode == "glyphs" && args.size() == 2) {
    DrawGlyphs(console);
    Step(console, dir, "glyphs");
    return 0;
  }
  if (mode == "line" && args.size() == 2) {
    console.Write("Name: ");
    console.KeyAvailable();  // the keyboard taken before the test types
    int left, top, right, bottom;
    console.Window(left, top, right, bottom);
    console.Flush();
    Touch(dir + "/asking", std::to_string(left + console.CursorColumn() - 2) + " " +
                               std::to_string(top + console.CursorRow() - 2) + "\n");
    std::string line;
    console.ReadLine(line, 40);
    console.WriteLine("[" + line + "]");
    Step(console, dir, "answered");
    return 0;
  }
  console.WriteLine("usage: screen_probe ask DIR | waitkey DIR | restore DEPTH DIR | keep DIR | child-keep DIR | "
                    "frames DIR | glyphs DIR | line DIR | say TEXT");
  return 2;
}
