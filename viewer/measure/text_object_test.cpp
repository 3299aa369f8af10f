// The text annotation: records of the old ANSI form and of the current one written by
// hand here, its box and text area, the text dialog, and its property rows.
#include "text_object.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include "log_font_qt.h"
#include "name_dlg.h"
#include "object_record.h"
#include "property_set.h"
#include "testing/measure_fixture.h"
#include "testing/painted_pixels.h"
#include "testing/point_record_bytes.h"
#include "testing/record_test.h"

namespace kestrix {
namespace {

using measure_test::AsSpan;
using measure_test::MeasureFixture;
using measure_test::PointRecordFields;
using measure_test::PutU32;
using measure_test::RecordWithTail;


// The tail of a text record, as values a test can change. Versions below 3 take ansiFace and
// ansiText, later ones face and text; the other pair is ignored. A count of 0 or more is written
// as it stands, even when it disagrees with the text.
struct TextFields {
  int32_t height = -20, weight = 700;
  uint8_t italic = 1;
  std::string ansiFace = "Arial";  // old records
  std::u16string face = u"DejaVu Sans";
  uint32_t colour = 0x00112233;
  int32_t align = 2;
  std::string ansiText;  // old records, CP1252
  std::u16string text;   // the rest
  int64_t count = -1;    // -1: the text's length plus 1
};

// The font's 28 bytes of numbers.
std::string FontNumbers(const TextFields& t) {
  // Five 32-bit numbers (20 bytes), the italic byte and seven zero bytes make up the 28, in the
  // order of LOGFONT: height, width, escapement, orientation, weight, then the byte fields.
  std::string s;
  for (int32_t v : {t.height, 0, 0, 0, t.weight}) PutU32(s, uint32_t(v));
  s.push_back(char(t.italic));
  s += std::string(7, '\0');
  return s;
}

// Builds the tail in record order: font numbers, face, colour, alignment, count, text, terminator.
// Below version 3 a character is one byte and the face takes 32, so the text starts at byte 28 +
// 32 + 12 = 72. From version 3 on a unit is two bytes and the face takes 64, so the text starts at
// 104.
std::string TextTail(int version, const TextFields& t) {
  std::string s = FontNumbers(t);
  if (version < 3) {
    std::string face = t.ansiFace;
    face.resize(32, '\0');
    s += face;
  } else {
    // All 32 units are written whatever the face's length, with zeros after its end, because the
    // fields behind it have fixed places. The low byte goes first.
    for (size_t i = 0; i < 32; ++i) {
      const char16_t u = i < t.face.size() ? t.face[i] : u'\0';
      s.push_back(char(uint8_t(u)));
      s.push_back(char(uint8_t(u >> 8)));
    }
  }
  PutU32(s, t.colour);
  PutU32(s, uint32_t(t.align));
  const size_t length = version < 3 ? t.ansiText.size() : t.text.size();
  // The count includes the terminator: "abc" gives 4 unless the test sets its own count.
  PutU32(s, uint32_t(t.count >= 0 ? t.count : int64_t(length) + 1));
  if (version < 3) {
    s += t.ansiText;
    s.push_back('\0');
  } else {
    for (char16_t u : t.text) {
      s.push_back(char(uint8_t(u)));
      s.push_back(char(uint8_t(u >> 8)));
    }
    s += std::string(2, '\0');
  }
  return s;
}

// The base fields shared by these records. Kind 7 is the one that reads back as a Text.
PointRecordFields TextBase() {
  PointRecordFields f;
  f.kind = 7;
  f.left = 10, f.top = 20, f.right = 110, f.bottom = 70;
  f.labelMix = 0;
  f.legacyItem = 0;
  return f;
}

using TextRecords = measure_test::RecordTest;

TEST_F(TextRecords, TheOldFormHoldsAnsiTexts) {
  TextFields t;
  t.ansiText = "12 \xB5m\r\nline";  // CP1252: the micro sign is one byte
  const std::unique_ptr<Mobj> o = Read(RecordWithTail(2, TextBase(), TextTail(2, t)), 2);
  ASSERT_NE(o, nullptr);
  // The cast is checked here, so a record that reads as another class fails the test.
  const auto* text = dynamic_cast<const Text*>(o.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, QString::fromUtf8("12 \xC2\xB5m\r\nline"));
  EXPECT_EQ(LogFontFaceName(text->font), "Arial");
  EXPECT_EQ(text->font.lfHeight, -20);
  EXPECT_EQ(text->font.lfWeight, 700);
  EXPECT_EQ(text->font.lfItalic, 1);
  EXPECT_EQ(text->color, 0x00112233u);
  EXPECT_EQ(text->format, 2);
}

TEST_F(TextRecords, TheCurrentFormReadsAndWritesTheSameBytes) {
  // Both versions share the tail's layout. The last character, U+4E2D, fills both bytes of its
  // unit, so a lost or swapped high byte would show.
  for (int version : {3, 22}) {
    TextFields t;
    t.text = u"Scale 1:10\r\n\u00B5m \u4E2D";
    const std::string golden = RecordWithTail(version, TextBase(), TextTail(version, t));
    const std::unique_ptr<Mobj> o = Read(golden, version);
    ASSERT_NE(o, nullptr) << version;
    const auto* text = static_cast<const Text*>(o.get());
    EXPECT_EQ(text->text, QString::fromStdU16String(t.text));
    EXPECT_EQ(LogFontFaceName(text->font), "DejaVu Sans");
    // Writing gives the current form, so only the version 22 bytes can be compared with what was
    // read.
    if (version == 22) {
      EXPECT_EQ(measure_test::WrittenRecord(*o), golden);
      EXPECT_EQ(o->GetRecordSize(), golden.size());
    }
  }
}

TEST_F(TextRecords, CountsOutOfRangeOrBeyondTheRecordAreRefused) {
  TextFields t;
  t.text = u"abc";
  // A count of 0 has no room even for the terminator. 8193 is one above the largest count,
  // kMaxTextUnits plus the terminator. 100 is in range, but only four units are stored.
  for (int64_t count : {0, 8193, 100}) {
    t.count = count;  // 100 units would run past the record
    EXPECT_EQ(Read(RecordWithTail(22, TextBase(), TextTail(22, t)), 22), nullptr) << count;
  }
  // The two units read are a and b. Neither is a terminator, so both belong to the text.
  t.count = 2;  // fewer than stored: the text ends there
  const std::unique_ptr<Mobj> o = Read(RecordWithTail(22, TextBase(), TextTail(22, t)), 22);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(static_cast<const Text*>(o.get())->text, "ab");
}

// ---- Drawing.

Text* MakeText(MeasureFixture& f, QRect box, const QString& text) {
  // The first click only places the object; the box, colours, pen and font are then set here, so
  // the drawing tests don't depend on the text defaults. bPen and bBrush stay as the constructor
  // left them, and a test that needs the border or the fill turns it on.
  Text* t = f.Add<Text>(box.topLeft());
  t->bounds = {box.left(), box.top(), box.right(), box.bottom()};
  t->text = text;
  // Colours hold red in the lowest byte, so this is pure red, which TextColumns looks for, and the
  // brush's 0x00FF00 is green.
  t->color = 0x0000FF;
  t->logpen = LOGPEN{0, 1, 0, 0x000000};
  t->logbrush.lbColor = 0x00FF00;
  t->font = LogFontW{};
  t->font.lfHeight = -16;
  SetLogFontFaceName(t->font, QStringLiteral("DejaVu Sans"));
  return t;
}

// The default mapping is one to one, so the pixels of the picture can be compared with the bounds
// directly.
QImage DrawnText(Text& t) { return measure_test::DrawnOnWhite(t, ViewMapping{}, QSize(240, 160)); }

// The leftmost and rightmost columns holding the text colour.
std::pair<int, int> TextColumns(const QImage& image) {
  // With no matching pixel the result is {width, -1}, a right end below the left one, which
  // callers can test for.
  int lo = image.width(), hi = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Pale edge pixels are left out: red mixed half and half with white has green and blue near
      // 128, above the limit of 100.
      if (c.red() > 128 && c.green() < 100 && c.blue() < 100) lo = std::min(lo, x), hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

TEST(TextDrawing, ABoxDrawnBackwardsIsTheSameBox) {
  MeasureFixture f;
  Text* forwards = MakeText(f, QRect(QPoint(20, 30), QPoint(120, 90)), "Hi");
  Text* backwards = MakeText(f, QRect(QPoint(20, 30), QPoint(120, 90)), "Hi");
  // The same two corners in the other order, as a drag up and to the left would leave them.
  backwards->bounds = {120, 90, 20, 30};
  for (Text* t : {forwards, backwards}) t->bBrush = 1, t->bPen = 1;
  EXPECT_EQ(DrawnText(*forwards), DrawnText(*backwards));
  // A point near the bottom of the box, below the short text, so it shows the brush and not a
  // glyph.
  EXPECT_EQ(DrawnText(*forwards).pixel(60, 85), 0xFF00FF00u) << "filled";
}

TEST(TextDrawing, TheTextAreaKeepsClearOfThePen) {
  MeasureFixture f;
  Text* t = MakeText(f, QRect(QPoint(10, 10), QPoint(110, 60)), "x");
  t->logpen.lopnWidthX = 0;
  // Even a pen of width 0 leaves 2 pixels free on each side: 10 becomes 12 and 110 becomes 108.
  EXPECT_EQ(t->TextArea(ViewMapping{}), QRect(QPoint(12, 12), QPoint(108, 58)));
  t->logpen.lopnWidthX = 3;
  // The margin grows with the zoom. At factor 4 the box runs from 40 to 440 and from 40 to 240,
  // and a pen of 3 keeps 3 * 4 = 12 pixels clear on each side.
  EXPECT_EQ(t->TextArea(ViewMapping{4, 1, {}}), QRect(QPoint(52, 52), QPoint(428, 228)));
}

TEST(TextDrawing, AnEmptyTextDrawsOnlyItsBox) {
  MeasureFixture f;
  Text* t = MakeText(f, QRect(QPoint(20, 20), QPoint(120, 80)), "");
  t->bPen = 1;
  const QImage image = DrawnText(*t);
  // The rectangle covers columns 22 to 118 and rows 22 to 78, just inside the border.
  EXPECT_EQ(measure_test::Painted(image, QRect(22, 22, 97, 57)), 0);
  // The outline alone is about 2 * (100 + 60) = 320 pixels.
  EXPECT_GT(measure_test::Painted(image, image.rect()), 300);
  t->text = "W";
  // Ink in the same rectangle once there is a text shows that the zero above was not a matter of
  // looking in the wrong place.
  EXPECT_GT(measure_test::Painted(DrawnText(*t), QRect(22, 22, 97, 57)), 0);
}

TEST(TextDrawing, TheAlignmentPlacesTheTextInTheArea) {
  MeasureFixture f;
  // The text area runs from column 22 to 218, with its middle at 120. The checks allow 3 pixels
  // for the blank margin beside the glyphs.
  Text* t = MakeText(f, QRect(QPoint(20, 20), QPoint(220, 80)), "mm");
  t->format = 0;
  const auto [l0, r0] = TextColumns(DrawnText(*t));
  t->format = 1;
  const auto [l1, r1] = TextColumns(DrawnText(*t));
  t->format = 2;
  const auto [l2, r2] = TextColumns(DrawnText(*t));
  // Fails here if no text was drawn at all, before the positions are compared.
  ASSERT_GE(r0, l0);
  EXPECT_LE(std::abs(l0 - 22), 3) << "left at the area's left";
  EXPECT_LE(std::abs((l1 + r1) / 2 - 120), 3) << "centred";
  EXPECT_LE(std::abs(218 - r2), 3) << "right at the area's right";
  EXPECT_EQ(r0 - l0, r2 - l2);
}

// ---- The dialog and the rows.

TEST(TextEditing, TheDialogTellsOkAndRedrawsOnlyForANewText) {
  MeasureFixture f;
  Text* t = MakeText(f, QRect(QPoint(20, 20), QPoint(120, 80)), "old");
  int redraws = 0;
  f.container->changeCallback = [&](QWidget*) { ++redraws; };
  QString answer = "new";
  int result = IDOK;
  // The runner is shared by the whole process, and this one holds references to the test's locals.
  // It must be put back before the test ends, or a later dialog would call into dead variables.
  CTextDlg::Runner() = [&](CTextDlg& d) {
    // No modal loop runs here, so the initialisation is called by hand before the edit is used.
    d.OnInitDialog();
    EXPECT_EQ(d.Edit()->toPlainText(), t->text);
    d.Edit()->setPlainText(answer);
    if (result == IDOK) d.accept();
    return result;
  };
  EXPECT_TRUE(t->EditInDialog());
  EXPECT_EQ(t->text, "new");
  EXPECT_EQ(redraws, 1);
  // The answer is still "new": OK returns true, but the redraw count stays at 1.
  EXPECT_TRUE(t->EditInDialog()) << "OK with the same text";
  EXPECT_EQ(redraws, 1);
  result = IDCANCEL;
  answer = "other";
  EXPECT_FALSE(t->EditInDialog());
  EXPECT_EQ(t->text, "new");
  CTextDlg::Runner() = [](CTextDlg& d) { return d.DoModal(); };
}

TEST(TextEditing, RowsAndEdits) {
  MeasureFixture f;
  f.RecordNotifications();
  Text* t = MakeText(f, QRect(QPoint(20, 20), QPoint(120, 80)), "Hello");
  CPropertySet set;
  set.mode = CPropertySet::kAppearance | CPropertySet::kResults | CPropertySet::kCoordinates;
  t->BuildProperties(set, false);
  std::vector<int> kinds;
  for (const CPropertyRow& r : set.rows) kinds.push_back(r.kind);
  EXPECT_EQ(kinds, (std::vector<int>{11, 1, 2, 3, 4, 5, 8, 9, 10, 16}));
  EXPECT_EQ(set.rows.back().text, "H...");
  EXPECT_EQ(set.valueRows.size(), 2u);
  ASSERT_EQ(set.coordinateRows.size(), 2u);
  EXPECT_EQ(set.coordinateRows[1].point, QPoint(120, 80));
  // The preview keeps the first character of "Hello" and adds dots, leaves "ab" whole and shows an
  // empty text as dots alone.
  for (const auto& [text, preview] : std::vector<std::pair<QString, QString>>{{"ab", "ab"}, {"", "..."}}) {
    t->text = text;
    CPropertySet s;
    s.mode = CPropertySet::kAppearance;
    t->BuildProperties(s, false);
    EXPECT_EQ(s.rows.back().text, preview);
  }
  // Counts from the start of the recording, so the numbers expected below add up over the edits.
  const auto styleEvents = [&] {
    return std::count_if(f.hooked.begin(), f.hooked.end(), [](const auto& e) { return e.event == kStyleChangedEvent; });
  };
  CPropertyRow font;
  font.kind = 8;
  font.font = t->font;
  // True means that the row's kind is handled, not that something changed: the same font (28 bytes
  // of numbers and 64 of face) raises no event.
  EXPECT_TRUE(t->ApplyPropertyEdit(font));
  EXPECT_EQ(styleEvents(), 0) << "the same 92 bytes";
  font.font.lfItalic = 1;
  EXPECT_TRUE(t->ApplyPropertyEdit(font));
  EXPECT_EQ(styleEvents(), 1);
  EXPECT_EQ(t->font.lfItalic, 1);
  CPropertyRow pen;
  pen.kind = 11;
  // The flag is stored as 1 and not as the 5 given.
  pen.value = 5;
  EXPECT_TRUE(t->ApplyPropertyEdit(pen));
  EXPECT_EQ(t->bPen, 1);
  CPropertyRow other;
  other.kind = 30;
  EXPECT_FALSE(t->ApplyPropertyEdit(other));
  CoordinateEntry corner;
  corner.point = QPoint(5, 6);
  EXPECT_TRUE(t->ApplyPointEdit(0, corner));
  EXPECT_EQ(t->bounds.left, 5);
  // Only points 0 and 1, the two corners, can be edited.
  EXPECT_FALSE(t->ApplyPointEdit(2, corner));
}

TEST(TextEditing, ANewTextTakesTheTextDefaults) {
  MeasureFixture f;
  TypeDefaults& d = f.state.defaults[TypeKey::TEXT];
  // Pen, brush and text get different colours, so a default copied to the wrong member would show.
  d.bPen = 1, d.penColor = 0x123456, d.bBrush = 1, d.brushColor = 0x654321, d.color = 0x00FF00, d.format = 2;
  d.logfont.lfHeight = -30;
  Text* t = f.Add<Text>(QPoint(7, 8));
  EXPECT_EQ(t->bPen, 1);
  EXPECT_EQ(t->logpen.lopnColor, 0x123456u);
  EXPECT_EQ(t->bBrush, 1);
  EXPECT_EQ(t->logbrush.lbColor, 0x654321u);
  EXPECT_EQ(t->color, 0x00FF00u);
  EXPECT_EQ(t->format, 2);
  EXPECT_EQ(t->font, d.logfont);
  EXPECT_EQ(t->GetMeasureType(), 9);
  EXPECT_EQ(t->GetKind(), 7);
  // Both corners start at the first click, so the box has no width until the second corner is
  // moved.
  EXPECT_EQ(t->bounds.right, 7);
}

}  // namespace
}  // namespace kestrix
