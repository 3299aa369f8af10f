// The drag data of pictures read back as the program's own drops and pastes read
// them, and the check-box glyph where owner-drawn lists draw it.
#include "browse/drag_data.h"

#include <QDrag>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "control_metrics.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_mime.h"
#include "screen_dpi_testing.h"
#include "visual_style.h"

namespace kestrix {
namespace {

const QString kBmp = QStringLiteral("image/bmp");

// The dropped block read twice gives the picture each time; each read is a block of
// its own, so changing one leaves the next read and the stored bytes as they were.
TEST(DragData, APictureReadsBackTwiceAsIndependentCopies) {
  Dib picture = fixtures::Rgb24Filled(7, 5, 10, 20, 30);
  fixtures::Noise(picture, 11);
  const std::unique_ptr<CIDataObject> data(PictureDragData(picture));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(kBmp));
  EXPECT_TRUE(data->hasImage());
  EXPECT_TRUE(data->formats().contains(kBmp));

  QByteArray first = ClipboardPackedDib(data.get());
  const QByteArray second = ClipboardPackedDib(data.get());
  ASSERT_FALSE(first.isEmpty());
  EXPECT_NE(first.constData(), second.constData()) << "each read has its own block";
  for (const QByteArray& packed : {first, second}) {
    const Dib back = DibFromClipboardBlock(packed);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(fixtures::Pixels(back), fixtures::Pixels(picture));
  }
  first.fill('\0');
  EXPECT_EQ(fixtures::Pixels(DibFromClipboardBlock(ClipboardPackedDib(data.get()))), fixtures::Pixels(picture));

  // The image other programs read is a copy too.
  QImage image = qvariant_cast<QImage>(data->imageData());
  ASSERT_EQ(image.size(), QSize(7, 5));
  image.fill(Qt::black);
  EXPECT_NE(qvariant_cast<QImage>(data->imageData()), image);
}

TEST(DragData, FormatsAreKeptByTypeAndReplacedInPlace) {
  CIDataObject data;
  EXPECT_FALSE(data.hasFormat(kBmp));
  EXPECT_TRUE(data.data(kBmp).isEmpty());
  data.SetFormat(QStringLiteral("text/uri-list"), "file:///a\r\n");
  data.SetFormat(kBmp, "one");
  data.SetFormat(QStringLiteral("text/uri-list"), "file:///b\r\n");
  EXPECT_EQ(data.formats(), (QStringList{QStringLiteral("text/uri-list"), kBmp}));
  EXPECT_EQ(data.data(QStringLiteral("text/uri-list")), QByteArray("file:///b\r\n"));
  EXPECT_FALSE(data.hasImage());
  EXPECT_EQ(PictureDragData(Dib()), nullptr);
}

// The drag allows copying only and shows the picture, reduced to the drag box.
TEST(DragData, ADragCopiesOnlyAndShowsThePictureReduced) {
  QWidget source;
  const Dib large = fixtures::Rgb24Filled(400, 200, 1, 2, 3);
  int runs = 0;
  RunCopyDrag(&source, PictureDragData(large), PictureDragPixmap(large), [&](QDrag& drag, Qt::DropActions allowed) {
    ++runs;
    EXPECT_EQ(allowed, Qt::CopyAction);
    EXPECT_EQ(drag.pixmap().size(), QSize(kDragPixmapBox, kDragPixmapBox / 2));
    EXPECT_EQ(drag.source(), &source);
    EXPECT_TRUE(drag.mimeData()->hasFormat(kBmp));
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(PictureDragPixmap(fixtures::Rgb24Filled(30, 20, 1, 2, 3)).size(), QSize(30, 20)) << "never enlarged";
  RunCopyDrag(&source, nullptr, {}, [&](QDrag&, Qt::DropActions) { ++runs; });
  EXPECT_EQ(runs, 1) << "nothing to drag, no drag";
}

// Outside the system looks the glyph is 13 x 13 design pixels, scaled with rounding
// (19.5 -> 20 at 144 DPI), and sits 4 design pixels into a wide cell, centred down it.
TEST(CheckBoxGlyph, TheDrawnLooksPlaceAScaledGlyphInTheCell) {
  struct Case {
    int dpi;
    QSize glyph;
    QRect placed;
  };
  const Case cases[] = {
      {96, QSize(13, 13), QRect(14, 24, 13, 13)},
      {144, QSize(20, 20), QRect(16, 20, 20, 20)},
  };
  const int style = CurrentUIStyle();
  SelectUIStyle(2);
  for (const Case& c : cases) {
    const FixedScreenDpi screen(c.dpi);
    QWidget list;
    const QSize glyph = GetCheckBoxGlyphSize(&list);
    EXPECT_EQ(glyph, c.glyph) << c.dpi;
    QRect cell(10, 20, 80, 21);
    PlaceCheckBoxRect(cell, glyph);
    EXPECT_EQ(cell, c.placed) << c.dpi;
  }
  SelectUIStyle(style);
}

}  // namespace
}  // namespace kestrix
