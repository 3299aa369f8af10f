// The page painter: the 24-bit page images it hands out, where the pictures land in
// their cells, the page number, pictures of every stored form, and one golden page.
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

#include "foundation/bitmap_preview.h"
#include "foundation/golden_image.h"
#include "imaging/dib_fixtures.h"
#include "mosaic_page.h"

namespace kestrix {
namespace {

using fixtures::Rgb24Filled;

QFont PageFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  return font;
}

// A composition of `pictures` on a page of `width` x `height`, laid out as asked.
MosaicComposition Compose(const std::vector<const Dib*>& pictures, int width, int height, bool automatic,
                          MosaicGrid grid = {}) {
  MosaicComposition c;
  c.font = PageFont();
  c.font_height = 16;
  c.page.width = width;
  c.page.height = height;
  c.page.title = QStringLiteral("Plate 3");
  c.page.footer = QStringLiteral("run 12");
  for (size_t i = 0; i < pictures.size(); ++i)
    c.images.push_back({QStringLiteral("img%1.png").arg(i + 1), pictures[i]});
  LayoutRequest r;
  r.images = pictures.size();
  r.automatic = automatic;
  r.grid = grid;
  r.page = c.page;
  r.title_height = MosaicTitleHeight(c.font);
  r.font_height = c.font_height;
  c.layout = ComputePageLayout(r);
  return c;
}

QRgb At(const QImage& page, int x, int y) { return page.pixel(x, y) & 0xFFFFFFu; }
constexpr QRgb kWhite = 0xFFFFFF;

TEST(MosaicPage, APageIsATwentyFourBitDibWithPaddedBottomUpRows) {
  const Dib red = Rgb24Filled(8, 8, 0, 0, 255);
  const MosaicComposition c = Compose({&red}, 101, 120, true);
  ASSERT_EQ(c.layout.pages, 1);
  const Dib page = ComposeMosaicPage(c, 0);
  ASSERT_TRUE(page);
  const BITMAPINFOHEADER& h = page.header();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 101);
  EXPECT_EQ(h.biHeight, 120);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(DibStride(page), 304u);  // ((101 x 24 + 31) / 32) x 4
  EXPECT_EQ(h.biSizeImage, 304u * 120);
  EXPECT_EQ(page.size(), 40u + 304 * 120);
  // The picture's first pixel row on the page is stored that many rows from the end.
  const FitRect fit = FitImageInCell(c.layout.page_list[0].cells[0], 16, 8, 8);
  const int stored_row = 120 - 1 - (fit.y + fit.height / 2);
  EXPECT_EQ(fixtures::Byte(page, fit.x + fit.width / 2, stored_row, 2), 255);
  EXPECT_EQ(fixtures::Byte(page, fit.x + fit.width / 2, stored_row, 0), 0);
  EXPECT_EQ(fixtures::Byte(page, 100, 119, 0), 255) << "the top right corner, stored last, is white";
}

TEST(MosaicPage, WidePicturesFillTheWidthAndTallOnesTheHeightCentredInTheirCell) {
  const Dib wide = Rgb24Filled(80, 20, 255, 0, 0);
  const Dib tall = Rgb24Filled(10, 60, 0, 255, 0);
  const MosaicComposition c = Compose({&wide, &tall}, 400, 300, false, {1, 2});
  const QImage page = DibToQImage(ComposeMosaicPage(c, 0));
  ASSERT_FALSE(page.isNull());
  const auto& cells = c.layout.page_list[0].cells;
  const int area_height = cells[0].bottom - cells[0].top - 16;
  const int mid_x = (cells[0].left + cells[0].right) / 2;
  // The wide one: blue from edge to edge, white bands of equal height above and below.
  int first = -1, last = -1;
  for (int y = cells[0].top; y < cells[0].top + area_height; ++y)
    if (At(page, mid_x, y) == 0x0000FF) {
      if (first < 0) first = y;
      last = y;
    }
  ASSERT_GE(first, 0);
  EXPECT_NEAR(first - cells[0].top, cells[0].top + area_height - 1 - last, 1);
  EXPECT_GT(first, cells[0].top) << "room above: centred, not at the top";
  EXPECT_EQ(At(page, cells[0].left, (first + last) / 2), 0x0000FFu);
  EXPECT_EQ(At(page, cells[0].right - 1, (first + last) / 2), 0x0000FFu);
  // The tall one: green from top to the caption, white bands of equal width beside.
  const int mid_y = cells[1].top + area_height / 2;
  first = last = -1;
  for (int x = cells[1].left; x < cells[1].right; ++x)
    if (At(page, x, mid_y) == 0x00FF00) {
      if (first < 0) first = x;
      last = x;
    }
  ASSERT_GE(first, 0);
  EXPECT_NEAR(first - cells[1].left, cells[1].right - 1 - last, 1);
  EXPECT_GT(first, cells[1].left);
  EXPECT_EQ(At(page, (first + last) / 2, cells[1].top), 0x00FF00u);
  EXPECT_EQ(At(page, (first + last) / 2, cells[1].top + area_height - 4), 0x00FF00u);  // above the caption's ink
}

TEST(MosaicPage, TheSecondOfTwoPagesHoldsTheLastThreePicturesAndItsNumber) {
  std::vector<Dib> owned;
  for (int i = 0; i < 7; ++i) owned.push_back(Rgb24Filled(16, 16, uint8_t(30 * i), uint8_t(200 - 20 * i), 90));
  std::vector<const Dib*> pictures;
  for (const Dib& d : owned) pictures.push_back(&d);
  const MosaicComposition c = Compose(pictures, 300, 300, false, {2, 2});
  ASSERT_EQ(c.layout.pages, 2);
  EXPECT_EQ(MosaicPageNumber(2, c.layout.pages), QStringLiteral("Pg.   2/2"));
  const QImage page = DibToQImage(ComposeMosaicPage(c, 1));
  const auto& cells = c.layout.page_list[1].cells;
  ASSERT_EQ(cells.size(), 3u);
  for (size_t k = 0; k < cells.size(); ++k) {
    const FitRect fit = FitImageInCell(cells[k], 16, 16, 16);
    const int i = int(4 + k);
    EXPECT_EQ(At(page, fit.x + fit.width / 2, fit.y + fit.height / 2), qRgb(90, 200 - 20 * i, 30 * i) & 0xFFFFFFu)
        << "cell " << k << " shows picture " << i + 1;
  }
  // The fourth cell of the grid stays white.
  const RECT empty{cells[1].left, cells[2].top, cells[1].right, cells[2].bottom};
  for (int y = empty.top; y < empty.bottom - 16; y += 7)
    for (int x = empty.left; x < empty.right; x += 7) ASSERT_EQ(At(page, x, y), kWhite) << x << "," << y;
  // Ink at the bottom right where the page number ends, none just left of where it starts.
  const QFontMetrics metrics(PageFont());
  const int number_left = 300 - metrics.horizontalAdvance(MosaicPageNumber(2, 2));
  bool ink = false;
  for (int y = 300 - metrics.height(); y < 300; ++y)
    for (int x = 300 - metrics.horizontalAdvance(QStringLiteral("2")); x < 300; ++x) ink |= At(page, x, y) != kWhite;
  EXPECT_TRUE(ink);
  for (int y = 300 - metrics.height(); y < 300; ++y)
    EXPECT_EQ(At(page, number_left - 2, y), kWhite) << y;
}

TEST(MosaicPage, PalettePicturesShowTheirColoursAndEmptySlotsAreSkipped) {
  Dib four = fixtures::Blank(6, 6, 4);
  fixtures::SetColour(four, 3, 0, 128, 255);  // orange
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) fixtures::SetIndex(four, x, y, 3);
  Dib eight = fixtures::Grey8Filled(6, 6, 77);
  const Dib gone;  // a view that holds no picture by now
  const MosaicComposition c = Compose({&four, &gone, &eight}, 300, 200, false, {1, 3});
  const QImage page = DibToQImage(ComposeMosaicPage(c, 0));
  const auto& cells = c.layout.page_list[0].cells;
  const auto centre = [&](size_t k) {
    const FitRect fit = FitImageInCell(cells[k], 16, 6, 6);
    return At(page, fit.x + fit.width / 2, fit.y + fit.height / 2);
  };
  EXPECT_EQ(centre(0), 0xFF8000u);
  EXPECT_EQ(centre(1), kWhite);
  EXPECT_EQ(centre(2), 0x4D4D4Du);
  bool caption = false;  // nor is the name of the missing one written
  for (int y = cells[1].bottom - 16; y < cells[1].bottom; ++y)
    for (int x = cells[1].left; x < cells[1].right; ++x) caption |= At(page, x, y) != kWhite;
  EXPECT_FALSE(caption);
}

TEST(MosaicPage, GoldenPageOfThreePicturesWithTitleCaptionsNumberAndFooter) {
  Dib a = Rgb24Filled(40, 30, 40, 160, 40);
  Dib b = Rgb24Filled(20, 50, 200, 90, 30);
  Dib c3 = fixtures::Grey8Filled(32, 32, 0);
  fixtures::GreyRamp(c3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) fixtures::SetIndex(c3, x, y, unsigned(8 * x));
  const MosaicComposition c = Compose({&a, &b, &c3}, 320, 260, true);
  EXPECT_TRUE(MatchesGolden(DibToQImage(ComposeMosaicPage(c, 0)), "mosaic_page_three_pictures"));
}

}  // namespace
}  // namespace kestrix
