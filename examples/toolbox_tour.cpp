// toolbox-tour: one screen of what the toolbox draws on an 80 x 25 console: the
// logo and identification line, the four frame styles, the colours, today's date in
// German and a grouped number, a J/N prompt and a tune. The answer is read from the keyboard, or from standard input when that is
// a pipe or a file (`toolbox-tour < /dev/null` answers no at once).
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "toolbox/dates.h"
#include "toolbox/essentials.h"
#include "toolbox/screen.h"
#include "toolbox/sound.h"

namespace {

using toolbox::WriteAt;

constexpr uint8_t kGrey = 0x07, kWhite = 0x0F, kLightBlue = 0x09, kLightCyan = 0x0B, kYellow = 0x0E,
                  kLightGreen = 0x0A, kBlackOnGrey = 0x70;

void Say(uint8_t attr, uint8_t column, uint8_t row, const char* text) {
  platform::TheConsole().SetAttribute(attr);
  WriteAt(column, row, text);
}

void DrawHeader() {
  platform::Console& console = platform::TheConsole();
  console.SetAttribute(kLightBlue);
  toolbox::FrameDoubleHorizontal(1, 1, 80, 9);
  Say(kWhite, 33, 1, " toolbox tour ");
  console.SetAttribute(kLightCyan);
  toolbox::ShowLogo(4, 2);
  Say(kGrey, 32, 3, "screen.h  text at a place, frames, J/N prompts,");
  Say(kGrey, 32, 4, "          keys, the whole screen saved and back");
  Say(kGrey, 32, 5, "sound.h   notes, a melody and four signals");
  Say(kWhite, 4, 8, toolbox::IdentLine().str().c_str());
}

void SingleFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) { toolbox::FrameSingle(x1, y1, x2, y2); }

// The four styles side by side, each 19 columns wide with its name inside.
void DrawFrames() {
  constexpr uint8_t kTop = 11, kBottom = 15;
  const struct {
    void (*draw)(uint8_t, uint8_t, uint8_t, uint8_t);
    uint8_t left, attr, label_attr;
    const char* label[2];
  } samples[] = {
      {SingleFrame, 1, kLightCyan, kGrey, {"FrameSingle", ""}},
      {toolbox::FrameDoubleHorizontal, 21, kYellow, kGrey, {"FrameDouble", "Horizontal"}},
      // A raised panel: light above and left, dark below and right, on a grey ground.
      {toolbox::FrameShaded, 41, kBlackOnGrey, kBlackOnGrey, {"FrameShaded", ""}},
      {toolbox::FrameDoubleVertical, 61, kLightGreen, kGrey, {"FrameDouble", "Vertical"}},
  };
  platform::Console& console = platform::TheConsole();
  for (const auto& sample : samples) {
    console.SetAttribute(sample.attr);
    if (sample.attr == kBlackOnGrey) {
      for (uint8_t row = kTop; row <= kBottom; ++row) {
        WriteAt(sample.left, row, "");
        toolbox::WriteRepeat(' ', 19);
      }
    }
    sample.draw(sample.left, kTop, static_cast<uint8_t>(sample.left + 18), kBottom);
    for (uint8_t line = 0; line < 2; ++line)
      Say(sample.label_attr, static_cast<uint8_t>(sample.left + 3), static_cast<uint8_t>(kTop + 1 + line),
          sample.label[line]);
  }
}

void DrawColours() {
  platform::Console& console = platform::TheConsole();
  Say(kGrey, 2, 17, "Foreground");
  for (int color = 0; color < 16; ++color) {
    // Black shows only on a ground that is not.
    console.SetAttribute(color == 0 ? kBlackOnGrey : static_cast<uint8_t>(color));
    char number[4];
    std::snprintf(number, sizeof number, "%3d", color);
    WriteAt(static_cast<uint8_t>(14 + 4 * color), 17, number);
  }
  Say(kGrey, 2, 18, "Background");
  for (int color = 0; color < 8; ++color) {
    console.SetAttribute(static_cast<uint8_t>(color << 4 | (color == 7 ? 0 : kWhite)));
    char swatch[8];
    std::snprintf(swatch, sizeof swatch, "   %d   ", color);
    WriteAt(static_cast<uint8_t>(14 + 8 * color), 18, swatch);
  }
}

void DrawDatesAndNumbers() {
  Say(kGrey, 2, 20, "Today");
  Say(kWhite, 14, 20, toolbox::LongDateStr().str().c_str());
  Say(kGrey, 46, 20, "Grouped");
  Say(kWhite, 54, 20, toolbox::GroupedLongStr(2147483647).str().c_str());
}

void AskForTheTune() {
  Say(kWhite, 2, 22, "Play a tune (18 seconds)? ");
  platform::TheConsole().SetAttribute(kYellow);
  if (toolbox::AskYesNo() == 'J') {
    Say(kGrey, 2, 23, "Playing the toolbox melody ...");
    toolbox::PlayMelody();
    Say(kGrey, 2, 23, "That was the toolbox melody.  ");
  } else {
    Say(kGrey, 2, 23, "No tune, then.");
  }
}

}  // namespace

int main() {
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  platform::Console& console = platform::TheConsole();
  int left, top, right, bottom;
  console.Window(left, top, right, bottom);
  if (right - left + 1 < 80 || bottom - top + 1 < 25) {
    console.WriteLine("toolbox-tour needs a console of at least 80 x 25.");
    toolbox::Halt(1);
  }
  console.Clear();  // a blank screen to draw on, all of it on a larger one too
  DrawHeader();
  DrawFrames();
  DrawColours();
  DrawDatesAndNumbers();
  AskForTheTune();
  console.NormalColors();
  WriteAt(1, 24, "");
  console.WriteLine("");
  toolbox::Halt(0);
}
