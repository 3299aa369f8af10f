// The scale bar: its sizes from the picture's height, its length and label in the
// current unit, its drawing upright and turned, hit tests, records of every form,
// the values a record cannot be trusted with, its rows and its two dialogs.
#include "scalebar_object.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstring>
#include <limits>

#include "golden_image.h"
#include "message_box_sink.h"
#include "object_record.h"
#include "property_set.h"
#include "scalebar_length.h"
#include "testing/measure_fixture.h"
#include "testing/painted_pixels.h"
#include "testing/point_record_bytes.h"
#include "testing/record_test.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::PointRecordFields;
using measure_test::PutU32;
using measure_test::RecordWithTail;

// Indexes into units.table, where 0 is pixels and 1 metres.
constexpr int kMillimetre = 3, kMicrometre = 4;
// COLORREF keeps blue in its high byte and red in its low one, QRgb the other way round with alpha
// on top, so 0xFF0000 there is 0xFF0000FF here.
constexpr QRgb kBlue = 0xFF0000FF;  // the pen: COLORREF 0xFF0000

// A bar of 0.5 mm at 2000 pixels per millimetre on a picture 1024 high: 1000 pixels.
Scalebar* MakeBar(MeasureFixture& f, QPoint at = {600, 500}) {
  // A height of 1024 makes the percentages easy to follow: 100 percent is a pen of 8 and a font of
  // 16 pixels.
  f.container->imageRect = {0, 0, 1279, 1024};
  f.container->resolution = 2'000'000;
  f.state.units.CurrentUnit = kMillimetre;
  Scalebar* s = f.Add<Scalebar>(at);
  s->length = 0.0005;
  s->pixelLength = -1;
  s->logpen.lopnColor = 0xFF0000;
  s->color = 0x000000;
  // Sets the flags outright, so the tests do not depend on the scale-bar defaults for background,
  // weight, ticks or name.
  s->flags = Scalebar::kTransparent | Scalebar::kNormal;
  return s;
}

// Uses the default mapping, and the tests take image coordinates as pixel positions in the result.
QImage Drawn(Scalebar& s, QSize size = {1280, 1030}) { return measure_test::DrawnOnWhite(s, ViewMapping{}, size); }

TEST(ScalebarSizes, PenAndFontFollowThePicturesHeight) {
  MeasureFixture f;
  Scalebar* s = MakeBar(f);
  s->logpen.lopnWidthX = 100, s->fontsizePercent = 100;
  // 8 * 100 * 1024 / 102400 = 8; the font has 16 in place of 8, and 200 percent doubles it to 32.
  EXPECT_EQ(s->PenPixels(), 8);
  EXPECT_EQ(s->FontPixels(), 16);
  s->fontsizePercent = 200;
  EXPECT_EQ(s->FontPixels(), 32);
}

TEST(ScalebarLength, TheLabelShowsTheCurrentUnit) {
  MeasureFixture f;
  f.state.defaults.DrawSize_Space = 1;
  Scalebar* s = MakeBar(f);
  EXPECT_EQ(s->GetBarPixels(), 1000u);
  QString label;
  ASSERT_TRUE(s->FormatLabel(label));
  EXPECT_EQ(label, "0.5 mm");
  // Only the unit changes, not the stored length: 0.0005 m reads as 0.5 mm and then as 500
  // micrometres, while the bar keeps its 1000 pixels.
  f.state.units.CurrentUnit = kMicrometre;
  ASSERT_TRUE(s->FormatLabel(label));
  EXPECT_EQ(label, QString::fromUtf8("500 \xC2\xB5m"));
  double v = 0;
  ASSERT_TRUE(s->GetLength(&v));
  // GetLength multiplies by the unit's ratio, so the comparison allows for floating-point
  // rounding.
  EXPECT_DOUBLE_EQ(v, 500);
  f.state.defaults.DrawSize_Space = 0;
  f.state.units.CurrentUnit = kMillimetre;
  s->FormatLabel(label);
  EXPECT_EQ(label, "0.5mm");
}

TEST(ScalebarLength, PixelModeCountsPixelsWhileUncalibrated) {
  MeasureFixture f;
  f.state.defaults.DrawSize_Space = 1;
  Scalebar* s = MakeBar(f);
  f.container->resolution = 0;
  f.state.units.CurrentUnit = 0;
  // With the length at 0, any text or value can come only from pixelLength.
  s->length = 0, s->pixelLength = 250;
  QString label;
  ASSERT_TRUE(s->FormatLabel(label));
  EXPECT_EQ(label, "250 px");
  double v = 0;
  ASSERT_TRUE(s->GetLength(&v));
  EXPECT_EQ(v, 250);
  // Calibrating afterwards separates the two answers: GetLength refuses a pixel count among real
  // lengths, while the label goes on showing pixels.
  f.container->resolution = 2'000'000;
  f.state.units.CurrentUnit = kMillimetre;
  EXPECT_FALSE(s->GetLength(&v));
  ASSERT_TRUE(s->FormatLabel(label));
  EXPECT_EQ(label, "250 px");
}

TEST(ScalebarLength, FormatLengthValue) {
  MeasureFixture f;
  // The setting is a lower bound for small values: 0.0123 keeps four decimals with a setting of 2,
  // while 0.9999 rounds up to 1 and loses its zeros.
  f.state.defaults.Decimal = 2;
  struct Case {
    double metres;
    const char* text;
  };
  for (const Case& c : {Case{12.50, "12.5"}, Case{10.00, "10"}, Case{0.05, "0.05"}, Case{0.0123, "0.0123"},
                        Case{0.9999, "1"}, Case{0, ""}}) {
    EXPECT_EQ(FormatLengthValue(c.metres, 1, f.state), c.text) << c.metres;  // unit 1: metres
  }
  // The separator comes from the state, so the same number now has a comma.
  f.state.decimal_separator = QLatin1Char(',');
  EXPECT_EQ(FormatLengthValue(0.05, 1, f.state), "0,05");
  f.state.defaults.Decimal = 4;
  // With a setting of 4, the six decimals of 0.012345 all survive.
  EXPECT_EQ(FormatLengthValue(0.012345, 1, f.state), "0,012345");
}

// ---- Drawing.

TEST(ScalebarDrawing, TicksAboveOnlyInEveryVariant) {
  // Runs all four combinations of background and label, since neither may change where the ticks
  // stand.
  MeasureFixture f;
  for (bool transparent : {true, false}) {
    for (bool label : {true, false}) {
      Scalebar* s = MakeBar(f);
      s->flags = (transparent ? Scalebar::kTransparent : 0) | Scalebar::kTicksAbove;
      // Without a unit of length there is a bar but no label.
      f.state.units.CurrentUnit = label ? kMillimetre : 0;
      const QImage image = Drawn(*s);
      // Bar from x 100 to 1100 at y 500, pen 8: ticks at 104 and 1096.
      EXPECT_EQ(image.pixel(104, 494), kBlue) << transparent << label;
      // The pen covers about y 496 to 504, so a blue pixel at 494 can only belong to a tick, and
      // one at 506 only to a tick that goes below the bar.
      EXPECT_EQ(image.pixel(1096, 494), kBlue);
      EXPECT_NE(image.pixel(104, 506), kBlue) << "nothing below the bar";
      EXPECT_NE(image.pixel(1096, 506), kBlue);
      EXPECT_EQ(image.pixel(600, 500), kBlue) << "the bar";
      // The extent is filled in by the drawing above; an empty one shows that the label was left
      // out and not merely painted elsewhere.
      EXPECT_EQ(s->labelExtent.isEmpty(), !label);
      // With neither tick bit set the ticks reach from 492 to 508, so 506 is now painted.
      s->flags &= ~Scalebar::kTicksAbove;
      EXPECT_EQ(Drawn(*s).pixel(104, 506), kBlue) << "ticks on both sides";
      // Each variant starts with a new bar, so this one is taken off the layer first and not used
      // again.
      f.layer->RemoveObject(s);
    }
  }
}

TEST(ScalebarDrawing, ATurnedBarIsTheUprightOneTurnedAboutItsAnchor) {
  MeasureFixture f;
  f.container->calibrationName = "10x";
  // The first variant is transparent, the second has its background filled, and both show the
  // calibration name, so all parts of the drawing take part in the turn.
  for (uint32_t variant : {Scalebar::kTransparent | Scalebar::kShowName, uint32_t(Scalebar::kShowName)}) {
    Scalebar* s = MakeBar(f, QPoint(640, 640));
    // 0.0002 * 2,000,000 = 400 pixels, from 440 to 840, which stays inside the 1280 square in
    // every rotation.
    s->length = 0.0002;  // 400 pixels
    s->flags = variant;
    const QImage upright = Drawn(*s, {1280, 1280});
    for (int turns = 1; turns <= 3; ++turns) {
      s->rotate = turns;
      const QImage turned = Drawn(*s, {1280, 1280});
      int differ = 0, painted = 0;
      for (int y = 0; y < 1280; ++y) {
        for (int x = 0; x < 1280; ++x) {
          const QRgb v = upright.pixel(x, y);
          // White counts as unpainted, so the comparison covers just the pixels that differ from
          // the paper.
          if (v == measure_test::kWhite) continue;
          ++painted;
          // Pixel (x, y) turned clockwise about the corner point (640, 640).
          const int dx = x - 640, dy = y - 640;
          // A pixel covers the square from its index to the next, so an axis that is mirrored
          // loses 1: pixel (640, 640) goes to (639, 640) after one turn.
          const QPoint to = turns == 1 ? QPoint(640 - 1 - dy, 640 + dx)
                            : turns == 2 ? QPoint(640 - 1 - dx, 640 - 1 - dy)
                                         : QPoint(640 + dy, 640 - 1 - dx);
          differ += turned.pixel(to) != v ? 1 : 0;
        }
      }
      // Guards against passing on an empty picture, where no pixel could differ.
      EXPECT_GT(painted, 3000);
      EXPECT_EQ(differ, 0) << "turns " << turns << " variant " << variant;
      // The loop shows that each painted pixel arrived; equal totals show that nothing else was
      // painted.
      EXPECT_EQ(measure_test::Painted(turned, turned.rect()), painted);
    }
    f.layer->RemoveObject(s);
  }
}

TEST(ScalebarDrawing, FourRotationsAsTheGoldensShowThem) {
  MeasureFixture f;
  // On a height of 256 the percentages below give a pen of 8 * 200 * 256 / 102400 = 4 and a font
  // of 16 * 300 * 256 / 102400 = 12 pixels.
  f.container->imageRect = {0, 0, 159, 256};
  f.container->calibrationName = "10x";
  Scalebar* s = f.Add<Scalebar>(QPoint(80, 80));
  // 100 pixels about x 80 reach from 30 to 130, so the bar fits the 160 square upright and turned.
  s->pixelLength = 100;  // pixel mode: "100 px"
  s->logpen = LOGPEN{0, 200, 0, 0x0000FF};
  s->fontsizePercent = 300;
  s->color = 0x000000;
  s->bkcolor = 0xC0FFFF;
  s->flags = Scalebar::kBold | Scalebar::kShowName;
  for (int turns = 0; turns < 4; ++turns) {
    s->rotate = turns;
    const std::string name = "scalebar_rotation" + std::to_string(turns);
    EXPECT_TRUE(MatchesGolden(measure_test::DrawnOnWhite(*s, ViewMapping{}, QSize(160, 160)), name.c_str()));
  }
}

TEST(ScalebarDrawing, TheCalibrationNameShowsWithItsSwitch) {
  MeasureFixture f;
  f.container->calibrationName = "Objective 10x";
  Scalebar* s = MakeBar(f);
  Drawn(*s);
  // The container has a name, but without the flag it is neither measured nor drawn.
  EXPECT_TRUE(s->nameExtent.isEmpty());
  s->flags |= Scalebar::kShowName;
  const QImage image = Drawn(*s);
  EXPECT_FALSE(s->nameExtent.isEmpty());
  // The name's box starts at 500 + 8 = 508, below the bar, and the ticks near x 104 and 1096 lie
  // outside the sampled strip, so what is painted there is the name.
  EXPECT_GT(measure_test::Painted(image, QRect(500, 509, 200, s->nameExtent.height())), 20) << "below the bar";
}

TEST(ScalebarDrawing, NoLengthDrawsNothingAndIsNotHit) {
  MeasureFixture f;
  Scalebar* s = MakeBar(f);
  // The values fail at different steps: 0 and NaN are not above the epsilon, infinity is not
  // finite, and 1e300 gives a finite pixel count that is too large.
  for (double bad : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    s->length = bad;
    EXPECT_EQ(s->GetBarPixels(), 0u) << bad;
    EXPECT_EQ(measure_test::Painted(Drawn(*s), QRect(0, 0, 1280, 1030)), 0);
    // The point is the anchor, which would lie on any bar that had a length.
    EXPECT_FALSE(s->HitTest(QPoint(600, 500)));
    double v = 0;
    EXPECT_FALSE(s->GetLength(&v));
    QString label;
    EXPECT_FALSE(s->FormatLabel(label));
  }
}

TEST(ScalebarHits, TheBarTheLabelAndTheNameInEachRotation) {
  MeasureFixture f;
  f.container->calibrationName = "Objective 10x";
  Scalebar* s = MakeBar(f, QPoint(640, 512));
  s->flags |= Scalebar::kShowName;
  // The bar is hit within half its pen's percentage, counted as pixels: a narrow one
  // keeps the outer parts of the texts apart from it.
  s->logpen.lopnWidthX = 25;
  for (int turns = 0; turns < 4; ++turns) {
    s->rotate = turns;
    // The hit tests use the text sizes left by the last drawing, so the bar is drawn before the
    // points are tried.
    Drawn(*s);
    ASSERT_FALSE(s->labelExtent.isEmpty());
    // 25 percent on a height of 1024 gives a pen of 2 pixels.
    const int p = s->PenPixels(), h = s->labelExtent.height(), nh = s->nameExtent.height();
    // Label above the upright bar, name below; turned with it.
    const QPoint upLabel(0, -(p + h - 2)), upName(0, p + nh - 2);
    // The zone comes to 12 + 1 + 4 = 17 pixels, so the text must be at least 20 high for a hit
    // near its outer edge to prove anything about the text.
    ASSERT_GT(h - 2, 25 / 2 + s->PenPixels() / 2 + 4) << "the texts reach beyond the bar's hit zone";
    const auto turn = [&](QPoint d) {
      // With y pointing down, (x, y) to (-y, x) is one clockwise turn: a point 30 above the anchor
      // comes to lie 30 to its right.
      for (int i = 0; i < turns; ++i) d = QPoint(-d.y(), d.x());
      return QPoint(640, 512) + d;
    };
    EXPECT_TRUE(s->HitTest(turn(upLabel))) << turns;
    EXPECT_TRUE(s->HitTest(turn(upName))) << turns;
    EXPECT_TRUE(s->HitTest(turn(QPoint(300, 0)))) << "on the bar";
    EXPECT_FALSE(s->HitTest(turn(QPoint(0, -(p + h + 20))))) << "beyond the label";
    EXPECT_FALSE(s->HitTest(turn(QPoint(0, p + nh + 20)))) << "beyond the name";
    // The same point misses once the name is off, so the earlier hit came from the name and not
    // from the bar. The flag is put back for the next rotation.
    s->flags &= ~Scalebar::kShowName;
    Drawn(*s);
    EXPECT_FALSE(s->HitTest(turn(upName))) << "no name shown " << turns;
    s->flags |= Scalebar::kShowName;
  }
}

// ---- Records.

struct BarFields {
  // The colours have distinct bytes, so a swapped byte or field would show. The flags 0x25 are
  // transparent, bold and ticks above.
  int32_t font = 150;
  uint32_t colour = 0x00112233, background = 0x00445566;
  double length = 0.0005;
  int32_t pixels = -1;
  uint32_t flags = 0x25;
  int32_t rotation = 2;
};

// Builds the tail by hand in the order of WriteRecord, independently of it. It has 32 bytes from
// version 7 on and 28 before, without the rotation.
std::string BarTail(int version, const BarFields& b) {
  std::string t;
  PutU32(t, uint32_t(b.font));
  PutU32(t, b.colour);
  PutU32(t, b.background);
  uint64_t bits = 0;
  std::memcpy(&bits, &b.length, sizeof bits);
  // The double goes out as two halves, low one first, which must agree with the 64-bit field the
  // record holds.
  PutU32(t, uint32_t(bits));
  PutU32(t, uint32_t(bits >> 32));
  PutU32(t, uint32_t(b.pixels));
  PutU32(t, b.flags);
  if (version >= 7) PutU32(t, uint32_t(b.rotation));
  return t;
}

PointRecordFields BarBase(int32_t penWidth) {
  PointRecordFields f;
  f.kind = 15;
  // Both corners are the same point, as in a newly made bar.
  f.left = f.right = 300, f.top = f.bottom = 400;
  f.penWidthX = penWidth;
  f.labelMix = 0;
  f.legacyItem = 0;
  return f;
}

class ScalebarRecords : public measure_test::RecordTest {
 protected:
  // The fixture owns the object: the next call replaces it, so an earlier pointer must not be used
  // after that. Null means the read failed.
  const Scalebar* ReadBar(int version, const BarFields& b, int32_t penWidth) {
    object_ = Read(RecordWithTail(version, BarBase(penWidth), BarTail(version, b)), version);
    return dynamic_cast<const Scalebar*>(object_.get());
  }
  std::unique_ptr<Mobj> object_;
};

TEST_F(ScalebarRecords, EachVersionReadsItsFields) {
  f_.container->imageRect = {0, 0, 999, 1024};
  // Differs from the stored rotation of 2, so the version 6 result of 3 can only come from the
  // default.
  f_.state.defaults[TypeKey::SCALEBAR].rotate = 3;
  const BarFields b;
  // Version 6: no rotation stored, the default stays; pixel sizes become percentages.
  const Scalebar* v6 = ReadBar(6, BarFields{.font = 32}, 16);
  ASSERT_NE(v6, nullptr);
  EXPECT_EQ(v6->rotate, 3);
  EXPECT_EQ(v6->fontsizePercent, 200) << "32 pixels of 1024";
  EXPECT_EQ(v6->logpen.lopnWidthX, 200) << "16 pixels of 1024";
  const Scalebar* v7 = ReadBar(7, BarFields{.font = 4}, 8);
  ASSERT_NE(v7, nullptr);
  EXPECT_EQ(v7->rotate, 2);
  // 4 * 102400 / (16 * 1024) = 25, the lowest percentage accepted, so it is kept and not replaced
  // by 100.
  EXPECT_EQ(v7->fontsizePercent, 25);
  EXPECT_EQ(v7->logpen.lopnWidthX, 100);
  const Scalebar* v22 = ReadBar(22, b, 250);
  ASSERT_NE(v22, nullptr);
  // From version 8 on the numbers are percentages already and are taken as they are.
  EXPECT_EQ(v22->fontsizePercent, 150);
  EXPECT_EQ(v22->logpen.lopnWidthX, 250);
  EXPECT_EQ(v22->color, 0x00112233u);
  EXPECT_EQ(v22->bkcolor, 0x00445566u);
  EXPECT_EQ(v22->length, 0.0005);
  EXPECT_EQ(v22->flags, 0x25u);
  EXPECT_EQ(v22->Anchor(), QPoint(300, 400));
  const std::string golden = RecordWithTail(22, BarBase(250), BarTail(22, b));
  // Reading and writing again must give the same bytes, which ties the order, widths and size of
  // both directions together.
  EXPECT_EQ(measure_test::WrittenRecord(*v22), golden);
  EXPECT_EQ(v22->GetRecordSize(), golden.size());
  // Without a picture height the old sizes cannot be converted.
  f_.container->imageRect = {0, 0, 0, 0};
  const Scalebar* flat = ReadBar(5, BarFields{.font = 32}, 16);
  ASSERT_NE(flat, nullptr);
  // A height of 0 gives 100 percent without a division by it.
  EXPECT_EQ(flat->fontsizePercent, 100);
  EXPECT_EQ(flat->logpen.lopnWidthX, 100);
}

TEST_F(ScalebarRecords, UntrustedValuesReadAsHarmlessOnes) {
  f_.container->imageRect = {0, 0, 999, 1024};
  // Below, far above and negative: each falls outside 25 to 400 and becomes 100, for the font and
  // the pen alike.
  for (int32_t percent : {0, 2'000'000'000, -5}) {
    const Scalebar* s = ReadBar(22, BarFields{.font = percent}, percent);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fontsizePercent, 100) << percent;
    EXPECT_EQ(s->logpen.lopnWidthX, 100) << percent;
    EXPECT_EQ(s->PenPixels(), 8);
  }
  const Scalebar* turned = ReadBar(22, BarFields{.rotation = 9}, 100);
  ASSERT_NE(turned, nullptr);
  // A stored rotation out of range becomes 0, whereas the property row caps it at 3.
  EXPECT_EQ(turned->rotate, 0);
  RectI bar;
  f_.container->resolution = 2'000'000;
  EXPECT_TRUE(turned->GetBarRect(bar));
  // Half of the 1000 pixels and half of the pen lie left of the anchor, so the edge is -204: a bar
  // may reach outside the picture.
  EXPECT_EQ(bar.left, 300 - 500 - 4);
  // ReadRecord keeps the NaN as stored; it is GetBarPixels that treats it as no length.
  const Scalebar* nan = ReadBar(22, BarFields{.length = std::numeric_limits<double>::quiet_NaN()}, 100);
  ASSERT_NE(nan, nullptr);
  EXPECT_EQ(nan->GetBarPixels(), 0u);
  EXPECT_FALSE(nan->GetBarRect(bar));
}

// ---- Rows and dialogs.

TEST(ScalebarEditing, RowsAndEdits) {
  MeasureFixture f;
  Scalebar* s = MakeBar(f);
  CPropertySet set;
  set.mode = CPropertySet::kAppearance | CPropertySet::kCoordinates | CPropertySet::kResults;
  s->BuildProperties(set, false);
  std::vector<int> kinds;
  for (const CPropertyRow& r : set.rows) kinds.push_back(r.kind);
  // Fixes the order in which the rows appear as well as their kinds.
  EXPECT_EQ(kinds, (std::vector<int>{27, 2, 18, 22, 9, 21, 20, 39, 26, 32, 19}));
  EXPECT_EQ(set.rows.back().text, "0.5mm");
  // Results are asked for in the mode, but a scale bar adds no value rows.
  EXPECT_TRUE(set.valueRows.empty());
  ASSERT_EQ(set.coordinateRows.size(), 1u);
  const auto apply = [&](int kind, int value) {
    CPropertyRow row;
    row.kind = kind;
    row.value = value;
    return s->ApplyPropertyEdit(row);
  };
  EXPECT_TRUE(apply(22, 2));
  // 0xE masks the three weight bits, so equality also proves that the former normal bit is gone.
  EXPECT_EQ(s->flags & 0xE, Scalebar::kHeavy);
  EXPECT_TRUE(apply(32, 0));
  EXPECT_EQ(s->flags & 0x30, Scalebar::kNoTicks);
  EXPECT_TRUE(apply(32, 2));
  EXPECT_EQ(s->flags & 0x30, Scalebar::kTicksAbove);
  EXPECT_TRUE(apply(26, 7));
  // The rotation is clamped to its limit, 7 to 3, while the width below falls back to 100 for a
  // value out of range.
  EXPECT_EQ(s->rotate, 3);
  EXPECT_TRUE(apply(27, 5000));
  EXPECT_EQ(s->logpen.lopnWidthX, 100);
  EXPECT_TRUE(apply(21, 0));
  EXPECT_EQ(s->flags & Scalebar::kTransparent, 0u);
  // Kind 40 has no case in the scale bar and ends in ApplyStyleEdit, which declines it.
  EXPECT_FALSE(apply(40, 1));
}

// Collects the messages in place of showing them, so that the tests can count and read them and no
// box waits for a click.
class CapturedBoxes final : public MessageBoxSink {
 public:
  void Show(QWidget*, const QString& text, MessageIcon) override { shown.push_back(text); }
  std::vector<QString> shown;
};

TEST(ScalebarDialogs, TheLengthDialog) {
  MeasureFixture f;
  CapturedBoxes boxes;
  SetMessageBoxSink(&boxes);
  f.state.units.table[12].inUse = 1;  // after a gap: not offered
  f.state.units.CurrentUnit = 0;
  CScalebarlenDlg d(f.state, 0.0005, nullptr);
  d.OnInitDialog();
  // Units 1 to 9 are offered. Pixels are left out, and entry 12 does not appear because the list
  // stops at the first unit not in use.
  ASSERT_EQ(d.Units()->count(), 9);
  EXPECT_EQ(d.Units()->itemText(3), QStringLiteral("%1 (%2)").arg(f.state.units.table[4].name, f.state.units.table[4].abbreviation));
  // The item's data is the table index, not its position: 0.0005 m is 0.5 in millimetres, below 1,
  // and 500 in micrometres.
  EXPECT_EQ(d.Units()->currentData().toInt(), kMicrometre) << "the first unit in which the length is 1 or more";
  EXPECT_EQ(d.Edit()->text(), "500");
  d.Edit()->setText("abc");
  d.accept();
  // A rejected text leaves the dialog open with its result unset, so the same dialog can accept
  // the next input.
  EXPECT_EQ(d.result(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], xlate_qstring("ids_inputv"));
  d.Edit()->setText("250");
  d.accept();
  EXPECT_EQ(d.result(), int(QDialog::Accepted));
  // 250 micrometres in metres: the dialog hands back metres whatever unit was chosen.
  EXPECT_DOUBLE_EQ(d.length, 0.00025);
  // Without a length and in pixels, nothing is chosen and OK waits.
  CScalebarlenDlg empty(f.state, 0, nullptr);
  empty.OnInitDialog();
  EXPECT_EQ(empty.Units()->currentIndex(), -1);
  EXPECT_FALSE(empty.OkButton()->isEnabled());
  // The sink is a local object, so it is unregistered before it goes out of scope.
  SetMessageBoxSink(nullptr);
}

TEST(ScalebarDialogs, ThePixelDialogTakesTenToTenThousand) {
  CapturedBoxes boxes;
  SetMessageBoxSink(&boxes);
  // Both limits are allowed and their neighbours are not. The three rejected texts account for the
  // three messages counted at the end.
  for (const auto& [text, accepted] : std::vector<std::pair<QString, bool>>{
           {"10", true}, {"10000", true}, {"9", false}, {"10001", false}, {"-20", false}}) {
    CScalebarpxdlg d(100, nullptr);
    d.OnInitDialog();
    EXPECT_EQ(d.Edit()->text(), "100");
    d.Edit()->setText(text);
    d.accept();
    EXPECT_EQ(d.result() == QDialog::Accepted, accepted) << text.toStdString();
    if (accepted) {
      EXPECT_EQ(d.pixelLength, text.toInt());
    }
  }
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_TRUE(boxes.shown[0].contains("10000"));
  SetMessageBoxSink(nullptr);
}

TEST(ScalebarDialogs, EditInDialogStoresANewLength) {
  MeasureFixture f;
  Scalebar* s = MakeBar(f);
  // The runner stands in for showing the dialog: it writes the result and returns a button, so no
  // window opens.
  CScalebarlenDlg::Runner() = [](CScalebarlenDlg& d) {
    d.length = 0.001;
    return IDOK;
  };
  EXPECT_TRUE(s->EditInDialog());
  EXPECT_EQ(s->length, 0.001);
  CScalebarlenDlg::Runner() = [](CScalebarlenDlg&) { return IDCANCEL; };
  EXPECT_FALSE(s->EditInDialog());
  // The runner is static and outlives the test, so the one that really shows the dialog is put
  // back.
  CScalebarlenDlg::Runner() = [](CScalebarlenDlg& d) { return d.DoModal(); };
  // A pixel length of 1 or more puts the bar into pixel mode, so the next edit must go through the
  // other dialog.
  s->pixelLength = 120;
  CScalebarpxdlg::Runner() = [](CScalebarpxdlg& d) {
    d.pixelLength = 300;
    return IDOK;
  };
  EXPECT_TRUE(s->EditInDialog());
  EXPECT_EQ(s->pixelLength, 300);
  CScalebarpxdlg::Runner() = [](CScalebarpxdlg& d) { return d.DoModal(); };
}

}  // namespace
}  // namespace kestrix
