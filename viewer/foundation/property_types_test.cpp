/*
 * Checks the property grid's row types by drawing them into images, by driving their editors with
 * clicks and by reading back values and options. Drawing tests compare a grid cell or list row
 * with the sample function's own picture of the same size and colours, or probe single pixels
 * where the shape matters. Editing tests add rows to a shown grid, open the in-place editor with
 * EditItem before asking for its combo or button, and then look at the value and the grid's change
 * count. A small fake object supplies segment lengths and angles, so the list texts can be stated
 * exactly.
 */
#include <QAbstractItemView>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

#include "color_bar_ex.h"
#include "color_popup_menu_ex.h"
#include "control_metrics.h"
#include "line_samples.h"
#include "owner_draw_combo_box.h"
#include "property_grid_test_util.h"
#include "property_grid_types.h"
#include "qt_test_print.h"
#include "screen_dpi.h"
#include "viewer_globals.h"
#include "xlate_qt.h"

namespace {

// Pure black on pure white lets the pixel probes test for exact equality.
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// A segmented object with fixed values; NaN marks a value it cannot give.
class FakeSegments final : public ISegmentValues {
 public:
  // Filled directly by the tests; the counts follow the sizes of these lists.
  std::vector<double> lengths, angles;
  int GetSegmentCount() const override { return int(lengths.size()); }
  bool GetSegmentLength(int i, double& v) const override { return Get(lengths, i, v); }
  int GetAngleCount() const override { return int(angles.size()); }
  bool GetSegmentAngle(int i, double& v) const override { return Get(angles, i, v); }

 private:
  // An index out of range and a NaN entry are both refused, and v is then left as the caller had
  // it.
  static bool Get(const std::vector<double>& list, int i, double& v) {
    if (i < 0 || i >= int(list.size()) || std::isnan(list[size_t(i)])) return false;
    v = list[size_t(i)];
    return true;
  }
};

QStringList Options(const PropertyGridProperty& p) {
  QStringList list;
  for (int i = 0; i < p.GetOptionCount(); ++i) list << p.GetOption(i);
  return list;
}

// The three export entries expected after the values in a segment list, in this order.
QStringList ExportTexts() {
  return {xlate_qstring("ids_expseglen0"), xlate_qstring("ids_expseglen1"), xlate_qstring("ids_expseglen2")};
}

// ---- The samples ----

TEST(LineSamples, ArrowEndsDrawTheirShapes) {
  // At the tip x (4 before the right edge) and middle y: a point inside the
  // head, one on its upper stroke and one on the end bar.
  const QSize size(60, 21);
  // With these numbers the probes below fall on (40, 6) for the stroke, (44, 9) for the inside and
  // (56, 6) for the bar; (58, 10) lies beyond the tip.
  const int tipX = 60 - 4, midY = 10;
  struct Case {
    int type;
    bool headStroke, headInside, bar;
  };
  // Types 1 and 2 differ only inside the head, which is open in 1 and filled in 2. Type 3 is a bar
  // without a head, and 4 and 5 are types 1 and 2 with the bar added.
  const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
                        {3, false, false, true},  {4, true, false, true},  {5, true, true, true}};
  for (const Case& c : cases) {
    const QImage img = PictureOf(size, [&](QPainter& p, const QRect& r) { DrawLineArrowSample(p, r, kInk, kPaper, c.type); });
    auto ink = [&](int x, int y) { return QColor(img.pixel(x, y)) == QColor(Qt::black); };
    EXPECT_TRUE(ink(2, midY)) << c.type;  // the line itself
    EXPECT_EQ(ink(tipX - 16, midY - 4), c.headStroke) << c.type;
    EXPECT_EQ(ink(tipX - 12, midY - 1), c.headInside) << c.type;
    EXPECT_EQ(ink(tipX, midY - 4), c.bar) << c.type;
    EXPECT_FALSE(ink(tipX + 2, midY)) << c.type;  // the line stops short of the edge
  }
}

TEST(LineSamples, PenStylesDifferAndUnknownStylesDrawNothing) {
  const QSize size(80, 15);
  std::vector<QImage> images;
  for (int style = 0; style <= 4; ++style)
    images.push_back(PictureOf(size, [&](QPainter& p, const QRect& r) { DrawLineStyleSample(p, r, kInk, kPaper, style); }));
  // Each pair is compared once, ten in all for five styles, so two styles that draw alike are
  // named in the failure.
  for (size_t a = 0; a < images.size(); ++a)
    for (size_t b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a], images[b]) << a << " vs " << b;
  // A solid line is unbroken from the left edge to 4 pixels before the right.
  for (int x = 0; x < 76; ++x) EXPECT_EQ(QColor(images[0].pixel(x, 7)), QColor(Qt::black)) << x;
  // One past the last style and one before the first; the picture must equal that of a painter
  // that draws nothing.
  for (int style : {5, -1}) {
    const QImage untouched = PictureOf(size, [&](QPainter& p, const QRect& r) { DrawLineStyleSample(p, r, kInk, kPaper, style); });
    EXPECT_EQ(untouched, PictureOf(size, [](QPainter&, const QRect&) {})) << style;
  }
}

// ---- Rows in the grid ----

// The value cell of `p` as the grid draws it.
QImage CellPicture(ShownGrid& g, PropertyGridProperty* p) {
  // The value rectangle is used as a crop of the whole grid picture, so the cell shows what the
  // grid painted there, and its size is the size the expected sample must be drawn at.
  return GridPicture(g.grid).copy(p->GetValueRect());
}

TEST(PropertyGridTypes, GridDrawsEachKindAsItsSample) {
  ShownGrid g;
  // Colours other than black and white make a row that ignores the grid's own colours fail the
  // picture comparison.
  g.grid.SetCustomColors(QColor(250, 250, 240), QColor(20, 30, 40));
  auto* style = g.Add(new CMFCPropertyGridPropertyLineStyle(QStringLiteral("Style"), 2, 1));
  struct ArrowCase {
    int mode, value, endType;
  };
  // How a row value becomes an end type depends on the mode. In mode 0 the value is the type
  // itself; in mode 1 it is one less, so value 0 draws type 1 and value 1 draws type 2; in mode 2
  // value 2 draws type 2.
  const ArrowCase arrows[] = {{0, 0, 0}, {0, 4, 4}, {1, 0, 1}, {1, 1, 2}, {2, 2, 2}};
  std::vector<PropertyGridProperty*> arrowRows;
  for (const ArrowCase& a : arrows)
    arrowRows.push_back(g.Add(new CMFCPropertyGridPropertyLineArrow(a.mode, QStringLiteral("End"), a.value, 2)));
  auto* colour = g.Add(new CMFCPropertyGridColorProperty2(QStringLiteral("Colour"), RGB(200, 10, 10), 3));
  auto* combo = static_cast<CMFCPropertyGridPropertyCombo*>(g.Add(new CMFCPropertyGridPropertyCombo(QStringLiteral("Align"), 4)));
  combo->AddOption(QStringLiteral("Left"));
  // The integer picks the option by index, so the option has to be added before this call.
  combo->SetValue(QVariant(0));
  auto* label = static_cast<CMFCPropertyGridPropertyLabel*>(g.Add(new CMFCPropertyGridPropertyLabel(QStringLiteral("Label"), 5)));
  label->AddItem(QStringLiteral("Name"), true, "name");
  auto* text = g.Add(new CMFCPropertyGridPropertyEditDlg(QStringLiteral("Text"), QVariant(QStringLiteral("abc")), 6));
  auto* spin = g.Add(new CMFCPropertyGridProperty2(QStringLiteral("Width"), QVariant(3), 7));
  spin->EnableSpinControl(true, 1, 10);
  auto* flag = g.Add(new CMFCPropertyGridProperty2(QStringLiteral("Shown"), QVariant(true), 8));
  g.grid.viewport()->update();

  const COLORREF ink = RGB(20, 30, 40), paper = RGB(250, 250, 240);
  const QImage cell = CellPicture(g, style);
  EXPECT_EQ(cell, PictureOf(cell.size(), [&](QPainter& p, const QRect& r) { DrawLineStyleSample(p, r, ink, paper, 2); }));
  for (size_t i = 0; i < arrowRows.size(); ++i) {
    const QImage arrowCell = CellPicture(g, arrowRows[i]);
    EXPECT_EQ(arrowCell, PictureOf(arrowCell.size(), [&](QPainter& p, const QRect& r) {
                DrawLineArrowSample(p, r, ink, paper, arrows[i].endType);
              }))
        << "mode " << arrows[i].mode << " value " << arrows[i].value;
  }
  const QImage colourCell = CellPicture(g, colour);
  // One pixel in the middle of the swatch is enough, since the frame and text around it are not
  // under test.
  EXPECT_EQ(QColor(colourCell.pixel(PropertyGridColorProperty::SwatchRect(colourCell.rect()).center())), QColor(200, 10, 10));
  // The text rows show their texts in the grid's text colour on its background
  // (antialiased: some pixel nearer the ink than the paper, and every pixel a mix of
  // the two, none of another hue).
  const QColor inkColour = ToQColor(ink), paperColour = ToQColor(paper);
  for (PropertyGridProperty* row : std::vector<PropertyGridProperty*>{combo, label, text, spin, flag}) {
    const QImage textCell = CellPicture(g, row);
    bool inked = false;
    for (int y = 0; y < textCell.height(); ++y)
      for (int x = 0; x < textCell.width(); ++x) {
        const QColor c(textCell.pixel(x, y));
        // Halfway between the ink's red of 20 and the paper's 250 is 135, so a lower value is
        // nearer the ink.
        inked = inked || c.red() < 135;
        // The red channel gives the share of ink, and the other two channels must agree with it. A
        // red of 135 gives t = 115 / 230 = 0.5, so green and blue are both expected near 140; the
        // tolerance of 12 absorbs rounding in the blending.
        const double t = double(paperColour.red() - c.red()) / (paperColour.red() - inkColour.red());
        const auto mix = [t](int from, int to) { return from + t * (to - from); };
        EXPECT_NEAR(c.green(), mix(paperColour.green(), inkColour.green()), 12) << row->GetName().toStdString() << " " << x << "," << y;
        EXPECT_NEAR(c.blue(), mix(paperColour.blue(), inkColour.blue()), 12) << row->GetName().toStdString() << " " << x << "," << y;
      }
    // An empty cell would pass the mix check with plain paper, so some ink is demanded separately.
    EXPECT_TRUE(inked) << row->GetName().toStdString() << " " << row->FormatProperty().toStdString();
  }
  EXPECT_EQ(label->FormatProperty(), QStringLiteral("Name"));
  EXPECT_EQ(flag->FormatProperty(), g.grid.TrueText());
}

TEST(PropertyGridTypes, Property2SetValueWhileEditingReopensWithTheNewValue) {
  ShownGrid g;
  auto* p = g.Add(new CMFCPropertyGridProperty2(QStringLiteral("Name"), QVariant(QStringLiteral("a"))));
  // The editor must be open before SetValue, as the test is about a value that arrives during
  // editing.
  ASSERT_TRUE(g.grid.EditItem(p));
  p->SetValue(QVariant(QStringLiteral("b")));
  EXPECT_TRUE(p->IsInPlaceEditing());
  EXPECT_EQ(p->InPlaceText(), QStringLiteral("b"));
  p->SetValue(QVariant(5));  // another type: ignored, editing untouched
  EXPECT_EQ(p->GetValue(), QVariant(QStringLiteral("b")));
  // A value set from code is not reported as a change; the count rises for edits made through the
  // row's editor.
  EXPECT_EQ(g.Changes(), 0);
}

TEST(PropertyGridTypes, ComboTakesAnIntegerAsOptionIndex) {
  CMFCPropertyGridPropertyCombo align(xlate_qstring("ids_textalign"), 10);
  for (const char* key : {"ids_textleft", "ids_toolbarcenter", "ids_textright"}) align.AddOption(xlate_qstring(key));
  // Adding options selects none of them: the value stays an empty string and the index is -1 until
  // a value is set.
  EXPECT_EQ(align.GetValue(), QVariant(QString()));
  EXPECT_EQ(align.FindPropertyOptionIndex(), -1);
  // The index is turned into the option's text at once, so the stored value is a string and not
  // the number 2.
  align.SetValue(QVariant(2));
  EXPECT_EQ(align.GetValue().toString(), xlate_qstring("ids_textright"));
  // Checked against the literal as well as the key, which ties this test to the English texts.
  EXPECT_EQ(align.GetValue().toString(), QStringLiteral("Right"));
  EXPECT_EQ(align.FindPropertyOptionIndex(), 2);
  // Three options have the indexes 0 to 2, so both numbers miss, and the earlier choice has to
  // stay.
  for (int missing : {3, -1}) {
    align.SetValue(QVariant(missing));
    EXPECT_EQ(align.FindPropertyOptionIndex(), 2) << missing;
  }
  align.SetValue(QVariant(QStringLiteral("Left")));
  EXPECT_EQ(align.FindPropertyOptionIndex(), 0);
}

TEST(PropertyGridTypes, SegmentListFill) {
  struct Case {
    const char* what;
    std::vector<double> lengths, angles;
    int kind, decimals, unit;
    QStringList values;  // before the export entries
  };
  const double nan = std::nan("");
  // At most ten values are listed, and an eleventh turns into one "..." entry, so twelve lengths
  // give eleven entries and ten give no dots. A value that cannot be read keeps its place as an
  // empty text. Angles come in radians: with unit 1, 0.5 becomes 0.5 * 180 / pi = 28.65, and with
  // unit 2 pi becomes 1.00.
  const Case cases[] = {
      {"twelve lengths", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, kResultSegmentLengths, 0, 0,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "..."}},
      {"equal lengths stay two entries", {2.5, 2.5}, {}, kResultSegmentLengths, 1, 0, {"2.5", "2.5"}},
      {"a value the object cannot give", {1.0, nan, 3.0}, {}, kResultSegmentLengths, 2, 0, {"1.00", "", "3.00"}},
      {"angle in degrees", {}, {0.5}, kResultSegmentAngles, 2, 1, {"28.65"}},
      {"angle in radians", {}, {0.5}, kResultSegmentAngles, 3, 0, {"0.500"}},
      {"angle in half-turns", {}, {3.141592653589793}, kResultSegmentAngles, 2, 2, {"1.00"}},
      {"ten lengths, no ellipsis", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}, kResultSegmentLengths, 0, 0,
       {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}},
      {"no segments", {}, {}, kResultSegmentLengths, 0, 0, {}},
  };
  for (const Case& c : cases) {
    FakeSegments object;
    object.lengths = c.lengths;
    object.angles = c.angles;
    CMFCPropertyGridPropertySegment row(QStringLiteral("Segments"), 0x40000000);
    row.Fill(c.kind, &object, c.decimals, c.unit);
    EXPECT_EQ(Options(row), c.values + ExportTexts()) << c.what;
    // The export entries start right behind the values, at 11 for the twelve lengths and at 0 when
    // there are no segments.
    EXPECT_EQ(row.FirstExportOption(), int(c.values.size())) << c.what;
    EXPECT_FALSE(row.IsAllowEdit()) << c.what;
    // The first entry is selected in each case; without segments that is the first export entry.
    EXPECT_EQ(row.FindPropertyOptionIndex(), 0) << c.what;
  }
}

TEST(PropertyGridTypes, LabelCheckListTexts) {
  CMFCPropertyGridPropertyLabel label(QStringLiteral("Label"), 0);
  // A list without items reads the same as one with nothing checked.
  EXPECT_EQ(label.FormatProperty(), xlate_qstring("ids_none"));
  ASSERT_TRUE(label.AddItem(QStringLiteral("Name"), false, "name"));
  ASSERT_TRUE(label.AddItem(QStringLiteral("Area"), false));
  ASSERT_TRUE(label.AddItem(QStringLiteral("Perimeter"), false, "perim"));
  EXPECT_FALSE(label.AddItem(QStringLiteral("Area"), true, "dup"));  // the option exists already
  EXPECT_EQ(label.FormatProperty(), QStringLiteral("None"));
  // Checked in the reverse of the order they were added, to show that the text follows the item
  // order.
  label.SetItemCheck("perim", true);
  label.SetItemCheck("name", true);
  EXPECT_EQ(label.FormatProperty(), QStringLiteral("Name; Perimeter"));
  EXPECT_EQ(label.GetItemCheck("name"), 1);
  EXPECT_EQ(label.GetItemCheck(""), 0);  // the unkeyed item
  // The refused duplicate left no key behind, and an unknown key gives -1, distinct from the 0 of
  // an unchecked item.
  EXPECT_EQ(label.GetItemCheck("dup"), -1);
  EXPECT_FALSE(label.HasItem("dup"));
  EXPECT_TRUE(label.HasItem("perim"));
  EXPECT_EQ(label.Items()[2].optionIndex, 2);
}

TEST(PropertyGridTypes, CheckListClickTogglesOnlyThatRowAndStaysOpen) {
  ShownGrid g;
  auto* label = static_cast<CMFCPropertyGridPropertyLabel*>(g.Add(new CMFCPropertyGridPropertyLabel(QStringLiteral("Label"), 0)));
  label->AddItem(QStringLiteral("Name"), true, "name");
  label->AddItem(QStringLiteral("Area"), false, "area");
  label->AddItem(QStringLiteral("Radius"), false, "radius");
  // Opening the row creates the check list that InPlaceCombo returns below.
  ASSERT_TRUE(g.grid.EditItem(label));
  auto* list = qobject_cast<CCheckComboBox*>(label->InPlaceCombo());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->GetCheck(0));
  EXPECT_EQ(list->DisplayText(), QStringLiteral("Name"));
  list->showPopup();
  QAbstractItemView* view = list->view();
  ASSERT_TRUE(view->isVisible());
  // The rectangle is in viewport coordinates, which is why the clicks go to the view's viewport
  // and not to the view. It can be asked for only while the list is laid out and visible.
  const QRect row2 = view->visualRect(list->model()->index(2, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row2.center());
  // An ordinary combo box closes its list on a click; this one stays open so that several items
  // can be toggled.
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ((std::vector<bool>{list->GetCheck(0), list->GetCheck(1), list->GetCheck(2)}),
            (std::vector<bool>{true, false, true}));
  // The toggle reaches the row at once, without waiting for the editor to close.
  EXPECT_EQ(label->GetItemCheck("radius"), 1);
  EXPECT_EQ(list->DisplayText(), QStringLiteral("Name; Radius"));
  EXPECT_EQ(g.Changes(), 1);
  // Below the last row: nothing changes.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(row2.center().x(), row2.bottom() + 3));
  EXPECT_EQ((std::vector<bool>{list->GetCheck(0), list->GetCheck(1), list->GetCheck(2)}),
            (std::vector<bool>{true, false, true}));
  EXPECT_EQ(g.Changes(), 1);
  // Clearing the last check shows the "none" text.
  for (int row : {0, 2})
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list->model()->index(row, 0)).center());
  EXPECT_EQ(list->DisplayText(), xlate_qstring("ids_none"));
  list->hidePopup();
  g.grid.EndEditItem(true);
  // One change for each toggle: the first click on row 2 and the two that cleared rows 0 and 2.
  // The click below the rows and the closing of the editor add none.
  EXPECT_EQ(g.Changes(), 3);
  EXPECT_EQ(label->GetValue().toString(), xlate_qstring("ids_none"));
}

TEST(PropertyGridTypes, DropDownListsAreFourHundredLogicalPixelsHighWithOwnerDrawRows) {
  ShownGrid g;
  auto* style = g.Add(new CMFCPropertyGridPropertyLineStyle(QStringLiteral("Style"), 0, 1));
  auto* segments = static_cast<CMFCPropertyGridPropertySegment*>(g.Add(new CMFCPropertyGridPropertySegment(QStringLiteral("S"), 2)));
  FakeSegments object;
  // Forty lengths still give just 14 options: ten values, the dots and three export entries.
  object.lengths.assign(40, 1.0);
  segments->Fill(kResultSegmentLengths, &object, 0, 0);
  // The cast gives both list elements the same pointer type, which the vector-less braces need to
  // deduce one.
  for (PropertyGridProperty* p : {style, static_cast<PropertyGridProperty*>(segments)}) {
    ASSERT_TRUE(g.grid.EditItem(p));
    QComboBox* combo = p->InPlaceCombo();
    ASSERT_NE(combo, nullptr);
    const int row = GetOwnerDrawItemHeight(combo);
    // The constant is a height at 96 dpi and is scaled to the screen. The two checks below
    // together demand the largest number of whole rows that fits: in 400 pixels, rows of 17 give
    // 23, as 23 * 17 = 391 and 24 * 17 = 408.
    const int height = MulDiv(kDropDownHeight96, ScreenDpiY, 96);
    EXPECT_LE(combo->maxVisibleItems() * row, height);
    EXPECT_GT((combo->maxVisibleItems() + 1) * row, height);
    // Closes this row's editor before the loop opens the next one.
    g.grid.EndEditItem(false);
  }
  ASSERT_TRUE(g.grid.EditItem(style));
  QComboBox* combo = style->InPlaceCombo();
  EXPECT_EQ(combo->count(), 5);
  combo->showPopup();
  // Measured while the list is open, when its rows have been laid out.
  EXPECT_EQ(combo->view()->visualRect(combo->model()->index(0, 0)).height(), GetOwnerDrawItemHeight(combo));
  combo->hidePopup();
}

TEST(PropertyGridTypes, LineArrowModesOfferTheirEnds) {
  ShownGrid g;
  struct Case {
    int mode, options;
  };
  // Mode 0 offers all six end types, while modes 1 and 2 offer two and three of them.
  for (const Case& c : {Case{0, 6}, Case{1, 2}, Case{2, 3}}) {
    auto* p = static_cast<CMFCPropertyGridPropertyLineArrow*>(
        g.Add(new CMFCPropertyGridPropertyLineArrow(c.mode, QStringLiteral("End"), 0, 0)));
    EXPECT_EQ(p->GetOptionCount(), c.options) << c.mode;
    ASSERT_TRUE(g.grid.EditItem(p));
    auto* combo = qobject_cast<CComboBoxLineArrow*>(p->InPlaceCombo());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Mode(), c.mode);
    // Row 0 of mode 1 is the open arrow; elsewhere it is the plain line.
    const QSize size(60, 17);
    const QImage row0 = PictureOf(size, [&](QPainter& painter, const QRect& r) { combo->DrawItem(painter, r, 0, false); });
    const QImage expected = PictureOf(size, [&](QPainter& painter, const QRect& r) {
      // The expected colours are read from the grid, so the list rows must use the same pair as
      // the cells.
      DrawLineArrowSample(painter, r, ToColorRef(g.grid.TextColor()), ToColorRef(g.grid.BackgroundColor()), c.mode == 1 ? 1 : 0);
    });
    EXPECT_EQ(row0, expected) << c.mode;
    // Choosing row 1 takes the value 1.
    combo->setCurrentIndex(1);
    // Qt emits activated only when the user picks an item, not for setCurrentIndex, so the signal
    // is raised by hand to make the row take the value.
    emit combo->activated(1);
    EXPECT_EQ(p->GetValue(), QVariant(1)) << c.mode;
  }
}

TEST(CCheckComboBox, GlyphAndTextKeepTheirGapFromTheLeft) {
  QWidget host;
  CCheckComboBox combo(&host);
  combo.addItem(QStringLiteral("Name"));
  const QColor base = QApplication::palette().color(QPalette::Base);
  const QSize size(160, GetOwnerDrawItemHeight(&combo));
  // Four pixels at 96 dpi, scaled to the screen: at 120 dpi the gap is 5.
  const int gap = MulDiv(4, ScreenDpiX, 96);
  std::vector<QImage> pictures;
  for (bool checked : {false, true}) {
    combo.SetCheck(0, checked);
    const QImage img = PictureOf(size, [&](QPainter& p, const QRect& r) { combo.DrawItem(p, r, 0, false, false); });
    const QSize glyph = combo.GlyphSize();
    ASSERT_FALSE(glyph.isEmpty());
    // A column counts as inked when one of its pixels differs from the base colour, so scanning to
    // the right finds the left edge of whatever is drawn.
    auto columnInked = [&](int x) {
      for (int y = 0; y < img.height(); ++y)
        if (QColor(img.pixel(x, y)) != base) return true;
      return false;
    };
    int first = 0;
    while (first < size.width() && !columnInked(first)) ++first;
    EXPECT_EQ(first, gap) << checked;
    // Starts behind the glyph so that its own pixels are not taken for text. With a gap of 4 and a
    // glyph 13 wide, the scan begins at 17 and the text must start between 21 and 23.
    int textStart = gap + glyph.width();
    while (textStart < size.width() && !columnInked(textStart)) ++textStart;
    // The text begins the same gap after the glyph (plus the letter's own bearing).
    EXPECT_GE(textStart, gap + glyph.width() + gap) << checked;
    EXPECT_LE(textStart, gap + glyph.width() + gap + 2) << checked;
    // Cuts out the glyph alone, so the comparison after the loop cannot be decided by the text.
    // The unchecked picture comes first.
    pictures.push_back(img.copy(gap, 0, glyph.width(), size.height()));
  }
  EXPECT_NE(pictures[0], pictures[1]);  // the check shows
}

TEST(PropertyGridTypes, EditDialogButtonPostsItsMessageWithTheRow) {
  ShownGrid g;
  const QEvent::Type message = Globals().MsgPropertyEditDlg;
  auto* p = static_cast<CMFCPropertyGridPropertyEditDlg*>(
      g.Add(new CMFCPropertyGridPropertyEditDlg(QStringLiteral("Text"), QVariant(QStringLiteral("abc")), 1)));
  p->SetMessage(message);
  // Makes the text field read-only, while the button beside it must still work.
  p->AllowEdit(false);
  struct Catcher : QObject {
    QEvent::Type type;
    std::vector<PropertyGridProperty*> got;
    // The type is compared before the cast, because the filter sees all events of the grid and
    // only this type carries a property. Returning false lets each event go on to the grid.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == type) got.push_back(static_cast<PropertyGridEvent*>(e)->Property());
      return false;
    }
  } catcher;
  catcher.type = message;
  // The filter sits on the grid, the object the message is posted to, and has to be in place
  // before the click.
  g.grid.installEventFilter(&catcher);
  ASSERT_TRUE(g.grid.EditItem(p));
  ASSERT_NE(p->InPlaceButton(), nullptr);
  EXPECT_TRUE(qobject_cast<QLineEdit*>(p->InPlaceEdit())->isReadOnly());
  QTest::mouseClick(p->InPlaceButton(), Qt::LeftButton);
  EXPECT_TRUE(catcher.got.empty());  // posted, not sent
  // Runs the queued events; the message arrives here with the row that was clicked.
  QApplication::processEvents();
  EXPECT_EQ(catcher.got, std::vector<PropertyGridProperty*>{p});
}

TEST(PropertyGridTypes, ColourRowOpensTheProgramsPopupBelowItself) {
  ShownGrid g;
  auto* p = static_cast<CMFCPropertyGridColorProperty2*>(
      g.Add(new CMFCPropertyGridColorProperty2(QStringLiteral("Colour"), RGB(0, 0, 0), 1)));
  // Three colours in three columns make one line of cells, so cell 1 is the green one clicked
  // below.
  p->SetColors({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, 3);
  ASSERT_TRUE(g.grid.EditItem(p));
  QTest::mouseClick(p->InPlaceButton(), Qt::LeftButton);
  ASSERT_NE(p->Popup(), nullptr);
  // One pixel right of the name column and one below the row, turned from viewport into screen
  // coordinates.
  const QPoint expected =
      g.grid.viewport()->mapToGlobal(QPoint(g.grid.NameColumnWidth() + 1, p->GetRect().bottom() + 1));
  // The offscreen platform puts a window's client area inside the frame
  // margins it gives every top-level window, pop-ups included.
  const QPoint margins = g.grid.geometry().topLeft() - g.grid.pos();
  EXPECT_EQ(p->Popup()->geometry().topLeft(), expected + margins);
  CMFCColorBarEx* bar = p->Popup()->GetMenuBar();
  EXPECT_EQ(bar->Columns(), 3);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->CellRect(1).center());
  // The popup is destroyed by a deferred delete, which an ordinary processEvents call at this
  // level would leave pending; sending it explicitly lets the last check find the pointer cleared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(p->GetColor(), RGB(0, 255, 0));
  EXPECT_EQ(g.Changes(), 1);
  EXPECT_EQ(p->Popup(), nullptr);
}

}  // namespace
