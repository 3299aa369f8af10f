// The region-of-interest group's arithmetic and its entry dialog: the selection's size
// at a binning, the typed region's way back into the selection, and CRoiDlg's checks
// in their order, and the size button's own drawing.
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "camera_roi_dialog.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// The later rows are edge cases. An empty selection at 3 still spans 2..4 and so measures 2; edges
// of -5 count as 0; crossed edges (30 before 10) keep their position but get size 0.
TEST(RoiSelectionSize, EdgesAreBinnedTruncatedAndMadeEven) {
  struct Case {
    RoiSelection selection;
    int32_t binning;
    RoiPictureRect want;
  };
  const Case cases[] = {
      // 50.5 and 150.5 truncate to 50 and 150, both even.
      {{101.0f, 0, 301.0f, 40}, 2, {50, 0, 100, 20}},
      // 103 down to 102, 305 up to 306.
      {{103.0f, 7, 305.0f, 9}, 1, {102, 6, 204, 4}},
      {{0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}},
      {{3, 3, 3, 3}, 1, {2, 2, 2, 2}},
      {{-5, -5, 10, 10}, 1, {0, 0, 10, 10}},
      {{30, 30, 10, 10}, 1, {30, 30, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionInPicturePixels(c.selection, c.binning), c.want)
        << c.selection.left << ".." << c.selection.right << " /" << c.binning;
  }
  // The separator comes from the translation table, so the expected text is built with it and
  // holds in whatever language is loaded.
  EXPECT_EQ(RoiSizeText(100, 20), QStringLiteral("100 %1 20").arg(xlate_qstring("ids_mul")));
}

// A region past an edge is moved and keeps its size: 1800 + 200 passes 1920 by 80, so it starts at
// 1720. Only one larger than the picture is cut.
TEST(RoiSelectionSize, TheTypedRegionIsScaledAndKeptInsideThePicture) {
  struct Case {
    const char* what;
    RoiPictureRect typed;
    int32_t binning;
    RoiPictureBound bound;
    RoiSelection want;
  };
  const Case cases[] = {
      {"inside", {10, 20, 100, 50}, 2, {1920, 1080}, {20, 40, 220, 140}},
      {"past the right edge", {1800, 0, 200, 100}, 1, {1920, 1080}, {1720, 0, 1920, 100}},
      {"past the bottom", {0, 1000, 100, 200}, 1, {1920, 1080}, {0, 880, 100, 1080}},
      {"wider than the picture", {0, 0, 3000, 100}, 1, {1920, 1080}, {0, 0, 1920, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectionAfterEntry(c.typed, c.binning, c.bound), c.want) << c.what;
  // The bound: the region while one is on, turned with the view.
  const RoiPictureBound off = PictureBound(false, 640, 480, 1920, 1080, 0);
  // The region's 640 x 480 is passed in but must not count while the region is off.
  EXPECT_EQ(off.width, 1920);
  EXPECT_EQ(off.height, 1080);
  const RoiPictureBound on = PictureBound(true, 640, 480, 1920, 1080, 90);
  EXPECT_EQ(on.width, 480);
  EXPECT_EQ(on.height, 640);
  const RoiPictureBound turned = PictureBound(false, 0, 0, 1920, 1080, 270);
  // The turned picture is 1080 wide and 1920 high, so 1000..1200 fits downwards and stays. Across,
  // 1000..1100 passes 1080 and moves to 980..1080.
  EXPECT_EQ(SelectionAfterEntry({0, 1000, 100, 200}, 1, turned), (RoiSelection{0, 1000, 100, 1200}));
  EXPECT_EQ(SelectionAfterEntry({1000, 0, 100, 10}, 1, turned), (RoiSelection{980, 0, 1080, 10}));
}

class RoiEntry : public ::testing::Test {
 protected:
  // Text goes into the edits directly, without the spins, so sizes below the spins' start of 32
  // can be entered.
  void Type(CRoiDlg& dlg, const char* x, const char* y, const char* w, const char* h) {
    dlg.Edit(1039)->setText(QString::fromLatin1(x));
    dlg.Edit(1041)->setText(QString::fromLatin1(y));
    dlg.Edit(1050)->setText(QString::fromLatin1(w));
    dlg.Edit(1057)->setText(QString::fromLatin1(h));
  }
  // Collects the message texts, so a refusal can be checked without anyone closing a box.
  RecordingMessageSink messages_;
};

TEST_F(RoiEntry, StartsWithTheSelectionAndTakesSmallSizesTypedByHand) {
  CRoiDlg dlg(1920, 1080, {10, 20, 300, 200});
  EXPECT_EQ(dlg.Edit(1039)->text(), "10");
  EXPECT_EQ(dlg.Edit(1057)->text(), "200");
  EXPECT_EQ(dlg.Edit(1050)->maxLength(), 4);
  // 8 is the smallest size accept() takes.
  Type(dlg, "0", "0", "8", "8");
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(messages_.texts.isEmpty());
  EXPECT_EQ(dlg.width, 8u);
  EXPECT_EQ(dlg.height, 8u);
}

// In each row only one check is meant to fail. Text that is not a number shares the message for
// odd ones; 7 is both odd and too small and shows that evenness is tested first, while 6 reaches
// the range check. The limits are passed with even numbers, 1922 and 1082, for the same reason.
TEST_F(RoiEntry, RefusalsNameTheFirstValueThatFails) {
  const QString sumX = QStringLiteral("%1\r\n%2 + %3 = 2000 > 1920")
                           .arg(xlate_qstring("ids_outofrange"), xlate_qstring("ids_xoff"), xlate_qstring("ids_width"));
  const QString sumY = QStringLiteral("%1\r\n%2 + %3 = 1100 > 1080")
                           .arg(xlate_qstring("ids_outofrange"), xlate_qstring("ids_yoff"), xlate_qstring("ids_height"));
  struct Case {
    const char *x, *y, *w, *h;
    QString message;
  };
  const Case cases[] = {
      {"101", "0", "100", "100", xlate_qstring("ids_even")},
      {"12a", "0", "100", "100", xlate_qstring("ids_even")},
      {"", "0", "100", "100", xlate_qstring("ids_even")},
      {"0", "0", "7", "100", xlate_qstring("ids_even")},
      {"0", "0", "6", "100", xlate_qstring("ids_outofrange")},
      {"1922", "0", "100", "100", xlate_qstring("ids_outofrange")},
      {"0", "0", "100", "1082", xlate_qstring("ids_outofrange")},
      {"100", "0", "1900", "100", sumX},
      {"0", "100", "100", "1000", sumY},
  };
  for (const Case& c : cases) {
    CRoiDlg dlg(1920, 1080, {});
    Type(dlg, c.x, c.y, c.w, c.h);
    // One sink serves all rows, so it is emptied before each accept() and the count of 1 refers to
    // this row.
    messages_.texts.clear();
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted) << c.x << " " << c.w;
    ASSERT_EQ(messages_.texts.size(), 1) << c.x << " " << c.w;
    EXPECT_EQ(messages_.texts[0], c.message) << c.x << " " << c.w;
    // The row with x 100 and width 1900 passes every single check and fails only on the sum; its
    // offset must still be the 0 it started with.
    EXPECT_EQ(dlg.xOffset, 0u);
  }
}

// The size button on a dialog whose background is not the button face.
class RoiButtonDrawing : public ::testing::Test {
 protected:
  // The green button colour differs from the dialog's background, so a face drawn by the button
  // would show up as ink. The palette is set on the dialog because the button paints with its
  // parent's colours.
  RoiButtonDrawing() {
    QPalette palette = dialog_.palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Button, QColor(0, 200, 0));
    dialog_.setPalette(palette);
    dialog_.resize(300, 40);
    button_.setGeometry(0, 0, 300, 40);
  }
  QImage Draw(const QString& text) {
    button_.setText(text);
    QImage image(button_.size(), QImage::Format_ARGB32);
    // White is not the background colour either, so a pixel the button leaves unpainted counts as
    // ink.
    image.fill(Qt::white);
    button_.render(&image);
    return image;
  }
  // The box of the pixels that are not the background.
  static QRect Ink(const QImage& image) {
    // Starts null and grows by one pixel at a time; it stays null when the whole image is
    // background.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != kBackground) box |= QRect(x, y, 1, 1);
    return box;
  }

  static inline const QColor kBackground{200, 180, 40};
  QWidget dialog_;
  // Declared after dialog_ and so destroyed before it. In the other order the dialog would delete
  // its child, which is a member and not on the heap.
  CRoiButton button_{&dialog_};
};

TEST_F(RoiButtonDrawing, FillsTheDialogBackgroundAndCentresItsText) {
  EXPECT_TRUE(Ink(Draw(QString())).isNull()) << "no face, no frame: the dialog's background only";
  const QRect ink = Ink(Draw(QStringLiteral("1920 x 1080")));
  ASSERT_FALSE(ink.isNull());
  // The middle of the 300 x 40 button is (150, 20). The ink of the glyphs is not quite
  // symmetrical, so a few pixels are allowed.
  EXPECT_LE(std::abs(ink.center().x() - 150), 2);
  EXPECT_LE(std::abs(ink.center().y() - 20), 3);
  EXPECT_LT(ink.height(), 30) << "one line";
}

TEST_F(RoiButtonDrawing, DrawsAtMostFifteenCharactersAndAmpersandsAsTheyStand) {
  const QString fifteen = QStringLiteral("123456789012345");
  // The 19 characters must draw exactly like their first 15, and the next check shows that the
  // fifteenth is really drawn.
  EXPECT_EQ(Draw(fifteen + QStringLiteral("6789")), Draw(fifteen));
  EXPECT_NE(Draw(fifteen), Draw(fifteen.left(14)));
  // Without prefix processing "&&" stays two ampersands and "&1" no underlined 1.
  EXPECT_NE(Draw(QStringLiteral("1&&2")), Draw(QStringLiteral("1&2")));
  EXPECT_NE(Draw(QStringLiteral("&12")), Draw(QStringLiteral("12")));
}

}  // namespace
}  // namespace kestrix::camera
