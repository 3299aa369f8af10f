/*
 * Checks the 92-byte font record, its conversion to and from QFont, and the property grid row that
 * edits it. The byte layout is pinned down first; the later tests build records with Describe and
 * follow a font through conversion, display and the font dialog.
 */
#include <QFontDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>

#include "log_font_qt.h"
#include "modal_helper.h"
#include "property_grid_font_property.h"
#include "property_grid_test_util.h"
#include "qt_test_print.h"
#include "screen_dpi.h"

namespace {

LogFontW Describe(const char16_t* face, int32_t height, int32_t weight, bool italic = false) {
  LogFontW f;
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfItalic = italic ? 1 : 0;
  f.lfCharSet = kDefaultCharSet;
  // Copies two bytes per UTF-16 unit and no terminator, so face must stay under the 32 units of
  // the field and the rest must already be zero.
  std::memcpy(f.lfFaceName, face, std::char_traits<char16_t>::length(face) * 2);
  return f;
}

TEST(LogFontW, TheStoredBytesAreLittleEndianUtf16AfterTheNumbers) {
  const LogFontW f = Describe(u"Ab", -16, 700, true);
  // Five 32-bit numbers take bytes 0 to 19, eight single bytes follow up to 27, and the 32 units
  // of the name fill the remaining 64: 28 + 64 = 92.
  uint8_t bytes[92];
  std::memcpy(bytes, &f, sizeof bytes);
  // -16 is 0xFFFFFFF0 and 700 is 0x02BC, each stored lowest byte first.
  EXPECT_EQ(bytes[0], 0xF0);  // -16
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bytes[16], 0xBC);  // 700
  EXPECT_EQ(bytes[17], 0x02);
  EXPECT_EQ(bytes[20], 1);  // italic
  EXPECT_EQ(bytes[28], 'A');
  EXPECT_EQ(bytes[29], 0);
  EXPECT_EQ(bytes[30], 'b');
  EXPECT_EQ(bytes[32], 0);
}

TEST(LogFontW, FaceNamesAreCutToThirtyOneUnitsWithoutSplittingACharacter) {
  struct Case {
    QString face;
    QString stored;
  };
  const QString thirty = QString(30, QLatin1Char('x'));
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one character, two UTF-16 units
  const Case cases[] = {
      {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans")},
      {QString(40, QLatin1Char('y')), QString(31, QLatin1Char('y'))},
      {thirty + clef, thirty},  // the pair would need units 31 and 32
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    // Starting from a filled name brings leftovers to light: the empty face must read back empty,
    // not as the old name.
    LogFontW f = Describe(u"previous name", -12, 400);
    SetLogFontFaceName(f, c.face);
    EXPECT_EQ(LogFontFaceName(f), c.stored);
    EXPECT_EQ(f.lfFaceName[31], 0);
  }
}

TEST(LogFontW, ConvertsToAndFromQFont) {
  LogFontW base = Describe(u"DejaVu Serif", -20, 700, true);
  base.lfUnderline = 1;
  // QFont has no field for the escapement, so it survives the round trip only because base is
  // passed back in as the third argument.
  base.lfEscapement = 900;
  base.lfQuality = 5;
  const QFont font = FontFromLogFont(base);
  EXPECT_EQ(font.family(), "DejaVu Serif");
  EXPECT_EQ(font.pixelSize(), 20);
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_FALSE(font.strikeOut());
  EXPECT_EQ(LogFontFromFont(font, 96, base), base) << "every byte survives the round trip";

  QFont points(QStringLiteral("DejaVu Sans"));
  points.setPointSize(9);
  const LogFontW at144 = LogFontFromFont(points, 144);
  // 9 points at 144 dpi are 9 * 144 / 72 = 18 pixels, stored as a negative height; the way back is
  // 18 * 72 / 144 = 9.
  EXPECT_EQ(at144.lfHeight, -18);
  EXPECT_EQ(at144.lfWeight, 400);
  EXPECT_EQ(LogFontPointSize(at144, 144), 9);
  EXPECT_EQ(FontFromLogFont(Describe(u"DejaVu Sans", 0, 0)).weight(), QFont::Normal) << "default weight";
}

TEST(PropertyGridFontProperty, ShowsFaceAndSizeAndTakesAChosenFont) {
  ShownGrid g;
  // At 96 dpi, 10 points are 13.33 pixels, so the height becomes -13; that reads back as 9.75
  // points and is shown as 10.
  const int px = -int(std::lround(10 * ScreenDpiY / 72.0));
  LogFontW start = Describe(u"DejaVu Sans", px, 400);
  start.lfOrientation = 7;  // not the dialog's to change
  auto* p = static_cast<PropertyGridFontProperty*>(g.Add(new PropertyGridFontProperty("Font", start)));
  EXPECT_EQ(p->FormatProperty(), "DejaVu Sans, 10");
  EXPECT_TRUE(p->HasButton());
  // The in-place edit is fetched while the item is being edited, and its text must follow the
  // later font change.
  ASSERT_TRUE(g.grid.EditItem(p));
  auto* shown = qobject_cast<QLineEdit*>(p->InPlaceEdit());
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isReadOnly());

  QFont chosen(QStringLiteral("DejaVu Serif"));
  // The pixel size is the same as before, so the shown size stays 10.
  chosen.setPixelSize(-px);
  chosen.setBold(true);
  p->TakeChosenFont(chosen);
  p->TakeChosenFont(chosen);  // the same font again changes nothing
  EXPECT_EQ(g.Changes(), 1);
  EXPECT_EQ(LogFontFaceName(p->GetLogFont()), "DejaVu Serif");
  EXPECT_EQ(p->GetLogFont().lfWeight, 700);
  EXPECT_EQ(p->GetLogFont().lfOrientation, 7);
  EXPECT_EQ(shown->text(), "DejaVu Serif, 10");
  EXPECT_EQ(p->GetValue().value<QFont>().family(), "DejaVu Serif");

  p->SetValue(QVariant(42));
  EXPECT_EQ(p->GetValue().value<QFont>().family(), "DejaVu Serif") << "another type is ignored";
}

TEST(PropertyGridFontProperty, TheButtonRunsTheScalableFontDialog) {
  ShownGrid g;
  auto* p = static_cast<PropertyGridFontProperty*>(
      g.Add(new PropertyGridFontProperty("Font", Describe(u"DejaVu Sans", -12, 400))));
  bool scalableOnly = false;
  // Set up first, since OnClickButton blocks in the modal dialog.
  WhenModalOpens([&](QDialog* open) {
    auto* dialog = qobject_cast<QFontDialog*>(open);
    ASSERT_NE(dialog, nullptr);
    scalableOnly = dialog->testOption(QFontDialog::ScalableFonts);
    EXPECT_EQ(dialog->currentFont().family(), "DejaVu Sans");
    QFont pick(QStringLiteral("DejaVu Sans"));
    // Face and size equal the starting font, so italic is the one difference that can count as a
    // change.
    pick.setPixelSize(12);
    pick.setItalic(true);
    dialog->setCurrentFont(pick);
    dialog->accept();
  });
  p->OnClickButton({});
  EXPECT_TRUE(scalableOnly);
  EXPECT_EQ(p->GetLogFont().lfItalic, 1);
  EXPECT_EQ(g.Changes(), 1);

  WhenModalOpens([](QDialog* open) { open->reject(); });
  p->OnClickButton({});
  EXPECT_EQ(g.Changes(), 1) << "cancelled";
}

}  // namespace
