// The class editor: its stored size and shape within their limits, the automatic
// colour, the trimmed name, what OK and Cancel store, and the shape list's pictures.
#include "manual_count_add_dialog.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>

#include "count_palette.h"
#include "modal_helper.h"
#include "profile_store.h"
#include "view_update_guard.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Each case writes raw profile values and checks what the lists open on: sizes 0 and -4 rise to 1,
// 9 falls to 7, shape 10 falls to 6 and -1 rises to 0. The last case has values within the limits,
// with the shape at its upper end, and they must come through unchanged.
TEST(ManualCountAddDlg, StoredSizeAndShapeOpenWithinTheirLimits) {
  struct Case {
    int size, shape;
    const char* sizeKey;
    int wantShape;
  } const cases[] = {
      {0, 10, "ids_smallest", kMarkDiamond}, {-4, -1, "ids_smallest", kMarkSquare}, {9, 3, "ids_largest", 3},
      {4, 6, "ids_medium", kMarkDiamond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    MemoryProfileStore profile;
    profile.WriteProfileInt("CountManual", "size", c.size);
    profile.WriteProfileInt("CountManual", "shape", c.shape);
    CCountManualAddDlg dialog(0x123456, &profile);
    EXPECT_EQ(dialog.SizeList()->count(), 7);
    EXPECT_EQ(dialog.SizeList()->currentText(), xlate_qstring(c.sizeKey));
    EXPECT_EQ(dialog.ShapeList()->count(), 7);
    EXPECT_EQ(dialog.ShapeList()->currentIndex(), c.wantShape);
  }
  // A null profile is allowed and leaves the defaults of the class in place.
  CCountManualAddDlg fresh(0x123456, nullptr);
  EXPECT_EQ(fresh.SizeList()->currentText(), xlate_qstring("ids_small")) << "size 3 by default";
  EXPECT_EQ(fresh.ShapeList()->currentIndex(), kMarkSquare);
}

// Runs Cancel first and OK second on one profile, so that the missing entries after Cancel prove
// that the later ones come from accept(). The dialogs are never shown; reject() and accept() are
// called directly.
TEST(ManualCountAddDlg, OkTakesTheTrimmedNameTheProposedColourAndStoresSizeAndShape) {
  MemoryProfileStore profile;
  {
    CCountManualAddDlg dialog(kCountPalette[19], &profile);
    dialog.SizeList()->setCurrentIndex(6);
    dialog.ShapeList()->setCurrentIndex(2);
    dialog.reject();
  }
  // The fallback -7 lies outside both ranges, so getting it back means that the key was never
  // written.
  EXPECT_EQ(profile.GetProfileInt("CountManual", "size", -7), -7) << "Cancel stores nothing";
  EXPECT_EQ(profile.GetProfileInt("CountManual", "shape", -7), -7);

  CCountManualAddDlg dialog(kCountPalette[19], &profile);
  EXPECT_EQ(dialog.ColourButton()->Colours(), std::vector<COLORREF>(kCountPalette.begin(), kCountPalette.end()));
  dialog.NameEdit()->setText(QStringLiteral("   "));
  dialog.SizeList()->setCurrentIndex(0);
  dialog.ShapeList()->setCurrentIndex(5);
  dialog.accept();
  const ManualCountClass made = dialog.NewClass();
  EXPECT_TRUE(made.name.isEmpty()) << "blanks give an empty name";
  EXPECT_EQ(made.colour, 0x00C0A8u) << "the automatic entry is the proposed colour";
  EXPECT_EQ(made.size, 1);
  EXPECT_EQ(made.shape, 5);
  EXPECT_TRUE(made.marks.empty());
  EXPECT_EQ(profile.GetProfileInt("CountManual", "size", -7), 1);
  EXPECT_EQ(profile.GetProfileInt("CountManual", "shape", -7), 5);
  CCountManualAddDlg next(0, &profile);
  EXPECT_EQ(next.SizeList()->currentIndex(), 0) << "the next editor opens on the last choice";
  EXPECT_EQ(next.ShapeList()->currentIndex(), 5);
}

// Records the switches in call order, so a missing or doubled re-enable shows up as a different
// list.
struct Flag final : PopupCleanupView {
  std::vector<bool> calls;
  void SetPopupCleanup(bool enabled) override { calls.push_back(enabled); }
};

TEST(ManualCountAddDlg, TheAddCommandsEditorGivesTheClassOnOkOnly) {
  MemoryProfileStore profile;
  Flag flag;
  // The handler has to be registered before the call below, because exec() does not return until
  // the dialog is closed.
  WhenModalOpens([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(AskManualCountClass(nullptr, &flag, &profile, 0x0000FF));
  EXPECT_EQ(flag.calls, (std::vector<bool>{false, true})) << "the view's updates are off while it is open";
  WhenModalOpens([](QDialog* d) {
    auto* dialog = qobject_cast<CCountManualAddDlg*>(d);
    ASSERT_NE(dialog, nullptr);
    dialog->NameEdit()->setText(QStringLiteral("  nuclei "));
    dialog->ColourButton()->SetColor(0x00FF00);
    dialog->accept();
  });
  // Passing no view here also covers the null branch of the updates switch. The profile is still
  // empty after the cancelled run, which is why the size comes out as 3.
  const std::optional<ManualCountClass> made = AskManualCountClass(nullptr, nullptr, &profile, 0x0000FF);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, QStringLiteral("nuclei"));
  EXPECT_EQ(made->colour, 0x00FF00u);
  EXPECT_EQ(made->size, 3);
}

// An item 40 x 18 drawn onto white: the shape's square has side 8, from (2, 5).
QImage Item(int shape, bool selected) {
  QImage image(40, 18, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The colours are fixed here so that the expected pixels do not depend on the desktop theme.
  QPalette palette;
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Highlight, Qt::blue);
  QPainter painter(&image);
  CComboBoxCountManualShape::DrawItem(painter, image.rect(), shape, selected, palette);
  return image;
}

// For each shape, ink lists pixels that must be black and paper lists pixels that must stay white.
// The square ends at (9, 12), so (10, 8) is paper, whereas the polygons reach column 10 and row
// 13. The points chosen for the four triangles differ, so a swapped direction fails.
TEST(ManualCountAddDlg, TheShapeListDrawsEachShapeOnItsSquare) {
  struct Case {
    int shape;
    std::vector<QPoint> ink, paper;
  } const cases[] = {
      {kMarkSquare, {{2, 5}, {9, 12}, {5, 8}}, {{1, 5}, {10, 8}, {5, 13}, {2, 4}}},
      {kMarkCircle, {{6, 9}, {2, 9}, {6, 5}}, {{2, 5}, {9, 12}, {11, 9}}},
      {kMarkTriangleUp, {{6, 5}, {2, 13}, {10, 13}, {6, 10}}, {{2, 5}, {10, 5}}},
      {kMarkTriangleDown, {{6, 13}, {2, 5}, {10, 5}}, {{2, 13}, {10, 13}}},
      {kMarkTriangleRight, {{2, 5}, {2, 13}, {10, 9}}, {{10, 5}, {10, 13}}},
      {kMarkTriangleLeft, {{10, 13}, {10, 5}, {2, 9}}, {{2, 5}, {2, 13}}},
      {kMarkDiamond, {{2, 9}, {6, 5}, {10, 9}, {6, 13}, {6, 9}}, {{2, 5}, {10, 13}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const QImage image = Item(c.shape, false);
    for (QPoint p : c.ink) EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (QPoint p : c.paper) EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    // No shape goes beyond column 10, so anything from column 12 on could only be the item's
    // string.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 12; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << "no text";
  }
  // Shape 9 has no polygon and falls through to the ellipse, so the two pictures must match in
  // every pixel.
  EXPECT_EQ(Item(9, false), Item(kMarkCircle, false)) << "an unknown shape draws round";
  const QImage selected = Item(kMarkSquare, true);
  // (30, 2) lies clear of the figure and shows the background; (5, 8) lies inside the square.
  EXPECT_EQ(selected.pixel(30, 2), qRgb(0, 0, 255)) << "a selected item on the highlight";
  EXPECT_EQ(selected.pixel(5, 8), qRgb(255, 255, 255)) << "in the window colour";
}

}  // namespace
}  // namespace kestrix
