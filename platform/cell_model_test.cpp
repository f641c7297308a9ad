/*
 * Drives a CellModel through Write, SetWindow and MoveCursor and checks the resulting cells and
 * cursor.
 */
#include <gtest/gtest.h>

#include "platform/cell_model.h"
#include "platform/console.h"

namespace platform {
namespace {

TEST(CellModel, WrapsAtTheRightEdgeAndScrollsBelowTheBottom) {
  CellModel m(4, 2, 0x07);
  m.Write("abcdefgh");
  // "abcd" was scrolled away by the wrap after "h".
  EXPECT_EQ(m.RowText(1), "efgh");
  EXPECT_EQ(m.RowText(2), "");
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(m.CursorRow(), 2);
}

TEST(CellModel, ControlBytesMoveTheCursorWithoutWriting) {
  CellModel m(10, 3, 0x07);
  // The literal is split because \x07c would be read as one escape. Two backspaces from column 4
  // reach column 2, where X replaces b.
  m.Write("ab\x07" "c\x08\x08X\r\nY");
  EXPECT_EQ(m.RowText(1), "aXc");
  EXPECT_EQ(m.RowText(2), "Y");
  m.Write("\r\x08\x08");  // backspace stops at the left edge
  EXPECT_EQ(m.CursorColumn(), 1);
}

TEST(CellModel, MoveOutsideTheWindowIsIgnored) {
  CellModel m(80, 25, 0x07);
  m.SetWindow(11, 6, 20, 10);
  m.MoveCursor(3, 2);
  EXPECT_EQ(m.CursorColumn(), 3);
  EXPECT_EQ(m.CursorRow(), 2);
  // The window is 10 columns by 5 rows, so column 11 and row 6 are each one too far.
  m.MoveCursor(11, 1);
  m.MoveCursor(1, 6);
  EXPECT_EQ(m.CursorColumn(), 3);
  EXPECT_EQ(m.CursorRow(), 2);
  m.Write("Z");
  // Window position (3, 2) is screen cell (11 + 3 - 1, 6 + 2 - 1).
  EXPECT_EQ(m.At(13, 7).ch, 'Z');
}

TEST(CellModel, WritesCarryTheCurrentAttribute) {
  CellModel m(80, 25, 0x07);
  m.set_attr(0x1E);
  m.Write("x");
  EXPECT_EQ(m.At(1, 1), (Cell{'x', 0x1E}));
}

}  // namespace
}  // namespace platform
