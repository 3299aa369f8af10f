/*
 * Checks the shared drawing objects and small conversions of the viewer: slider positions, colour
 * byte order, pens and brushes, event numbers, axis glyphs and the view update guard. Most tests
 * read the one object that Globals() answers and compare it with fixed values. The guard test
 * works through a fake view that just remembers the last flag it was given.
 */
#include "viewer_globals.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "view_update_guard.h"

namespace {

TEST(AlignSliderTenths, MapsPositionsOnBothBranches) {
  // The mapping is not one to one: 101 and 102 both answer 10, and the last position checked, 200,
  // answers 99 rather than 100.
  const std::pair<int, int> cases[] = {{1, 1}, {0, 0}, {101, 10}, {102, 10}, {150, 54}, {200, 99}};
  for (auto [position, tenths] : cases) EXPECT_EQ(AlignSliderTenths(position), tenths) << position;
}

TEST(ColorRef, ConvertsBytesInBgrOrder) {
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is red, not blue.
  EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(ToQColor(0x00FF00), QColor(0, 255, 0));
  // Red 0x12 goes to the low byte, green 0x34 to the middle and blue 0x56 to the top, giving
  // 0x563412.
  EXPECT_EQ(ToColorRef(QColor(0x12, 0x34, 0x56)), 0x563412u);
  EXPECT_EQ(ToColorRef(ToQColor(0x808080)), 0x808080u);
}

TEST(ViewerGlobals, PensAndBrushesHoldTheirColours) {
  const ViewerGlobals& g = Globals();
  EXPECT_EQ(g.RedBrush.color(), QColor(255, 0, 0));
  EXPECT_EQ(g.BlueBrush.color(), QColor(0, 0, 255));
  EXPECT_EQ(g.WhiteBrush.color(), QColor(255, 255, 255));
  EXPECT_EQ(g.GreyPen.color(), QColor(128, 128, 128));
  EXPECT_EQ(g.BlackPen.color(), QColor(0, 0, 0));
  for (const QPen* pen : {&g.BlackPen, &g.RedPen, &g.GreenPen, &g.BluePen, &g.GreyPen}) {
    // A cosmetic pen keeps its width on screen whatever scale the painter uses.
    EXPECT_TRUE(pen->isCosmetic());
    EXPECT_EQ(pen->style(), Qt::SolidLine);
  }
}

TEST(ViewerGlobals, RegisteredEventTypesAreDistinctAndStable) {
  const ViewerGlobals& g = Globals();
  EXPECT_NE(g.MsgPropertyEditDlg, g.MsgPropertyEditName);
  // Asking again by the same name must answer the number already given, otherwise sender and
  // receiver would use different events.
  EXPECT_EQ(RegisteredEventType("MSG_PROPERTY_EDITDLG"), g.MsgPropertyEditDlg);
  EXPECT_EQ(RegisteredEventType("MSG_PROPERTY_EDITNAME"), g.MsgPropertyEditName);
  for (QEvent::Type t : {g.MsgPropertyEditDlg, g.MsgPropertyEditName}) {
    EXPECT_GE(int(t), int(QEvent::User));
    EXPECT_LE(int(t), int(QEvent::MaxUser));
    // The fixed private types cannot be among them.
    EXPECT_NE(int(t), 1174);
    EXPECT_NE(int(t), 1824);
    EXPECT_NE(int(t), 1929);
  }
}

TEST(ViewerGlobals, AxisGlyphsHoldTheThirteenCharacters) {
  const auto& glyphs = Globals().AxisGlyphs;
  ASSERT_EQ(glyphs.size(), 13u);
  const AxisGlyph one = glyphs.at('1');
  EXPECT_EQ(one.texture, 2);
  EXPECT_EQ(one.width, 5);
  EXPECT_EQ(one.bearingX, 6);
  const AxisGlyph y = glyphs.at('Y');
  EXPECT_EQ(y.texture, 12);
  EXPECT_EQ(y.advance, 960);
  // Textures follow the character order 0-9, X, Y, Z.
  for (const auto& [c, glyph] : glyphs) {
    // For example '1' has texture 1 + 1 = 2, as checked above.
    if (c >= '0' && c <= '9') {
      EXPECT_EQ(glyph.texture, c - '0' + 1) << c;
    }
  }
  EXPECT_EQ(glyphs.count('a'), 0u);
}

struct FakeView final : PopupCleanupView {
  void SetPopupCleanup(bool enabled) override { flag = enabled; }
  bool flag = false;
};

TEST(ReenableViewUpdates, GuardSetsTheFlagOnNormalExitAndOnException) {
  FakeView view;
  // The guard takes the address of the pointer, which lets the null case below be expressed too.
  PopupCleanupView* pointer = &view;
  { ReenableViewUpdatesGuard guard(&pointer); }
  EXPECT_TRUE(view.flag);

  // Cleared so that a true flag afterwards can come only from the guard's destructor during
  // unwinding.
  view.flag = false;
  EXPECT_THROW(
      {
        ReenableViewUpdatesGuard guard(&pointer);
        throw std::runtime_error("modal dialog failed");
      },
      std::runtime_error);
  EXPECT_TRUE(view.flag);

  PopupCleanupView* none = nullptr;
  { ReenableViewUpdatesGuard guard(&none); }  // a null view is left alone
  ReenableViewUpdates(nullptr);
}

}  // namespace
