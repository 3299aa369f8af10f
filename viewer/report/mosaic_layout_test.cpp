// The page layout: the automatic grid, the pages and cells of a grid set by hand,
// the fit of a picture into its cell, and the layouts refused before drawing.
#include <gtest/gtest.h>

#include <vector>

#include "mosaic_layout.h"

namespace kestrix {
namespace {

// The fields of MosaicGrid are rows first, then columns, so {3, 4} is 3 rows of 4. Columns step up
// at each square number: 8 images give root 2 plus 1 = 3 columns and 8 / 3 rounded up = 3 rows,
// while 9 give root 3 plus 1 = 4 columns and 9 / 4 rounded up = 3 rows.
TEST(MosaicGrid, AutomaticGridIsTheRootPlusOneColumnsAndTheRowsThatHoldTheImages) {
  const struct {
    size_t images;
    MosaicGrid grid;
  } cases[] = {
      {1, {1, 2}}, {2, {1, 2}}, {3, {2, 2}}, {4, {2, 3}}, {8, {3, 3}}, {9, {3, 4}}, {15, {4, 4}}, {16, {4, 5}},
      {0, {1, 1}},  // nothing left after Remove: the grid Clear leaves
  };
  for (const auto& c : cases) EXPECT_EQ(AutomaticGrid(c.images), c.grid) << c.images << " images";
}

// Builds a layout request without a font: the title's text height and the caption height go in as
// plain numbers, so the expected cells don't depend on installed fonts. The grid is ignored when
// `automatic` is true, and memory_budget stays 0, which means no limit.
LayoutRequest Request(size_t images, bool automatic, MosaicGrid grid, int width, int height, int cs, int rs,
                      int title, int font = 16) {
  LayoutRequest r;
  r.images = images;
  r.automatic = automatic;
  r.grid = grid;
  r.page.width = width;
  r.page.height = height;
  r.page.column_spacing = cs;
  r.page.row_spacing = rs;
  r.title_height = title;
  r.font_height = font;
  return r;
}

// 3 images give a 2 x 2 grid with room for 4. Cells are listed for pictures, not for grid places,
// which lets the painter walk cells and images with one index.
TEST(MosaicLayout, ThreeAutomaticImagesShareOnePageWithTheLastCellEmpty) {
  const PageLayout layout = ComputePageLayout(Request(3, true, {}, 1024, 1280, 10, 10, 19));
  ASSERT_EQ(layout.pages, 1);
  EXPECT_EQ(layout.grid, (MosaicGrid{2, 2}));
  ASSERT_EQ(layout.page_list.size(), 1u);
  EXPECT_EQ(layout.page_list[0].images, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(layout.page_list[0].cells.size(), 3u) << "the fourth cell holds nothing";
}

// 4 cells a page split 7 images into 4 and 3. The image indices run on across the pages (page 2
// starts at 4), while the cell positions start over.
TEST(MosaicLayout, SevenImagesOnATwoByTwoGridContinueOnASecondPage) {
  const PageLayout layout = ComputePageLayout(Request(7, false, {2, 2}, 1024, 1280, 10, 10, 19));
  ASSERT_EQ(layout.pages, 2);
  EXPECT_EQ(layout.page_list[0].images, (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(layout.page_list[1].images, (std::vector<size_t>{4, 5, 6}));
  // Page 2 starts again in the top-left cell.
  EXPECT_EQ(layout.page_list[1].cells[0].left, layout.page_list[0].cells[0].left);
  EXPECT_EQ(layout.page_list[1].cells[0].top, layout.page_list[0].cells[0].top);
}

// The expected cells follow one scheme. Width loses columns + 1 spacings; height loses twice the
// title height, rows + 1 spacings and a fixed 20, of which 10 lie above the first row: top = title
// + row spacing + 10, or 19 + 10 + 10 = 39 on the default page. Cells count along the rows, so
// index 5 of 2 x 3 is row 1, column 2, with left = 10 + 2 x (328 + 10) = 686 and top = 39 + 596 +
// 10 = 645.
TEST(MosaicLayout, CellsFollowTheSpacingsTheTitleAndTruncatingDivision) {
  struct Cell {
    size_t index;
    RECT rect;
  };
  const struct Case {
    const char* what;
    int width, height, cs, rs, title;
    MosaicGrid grid;
    int cell_width, cell_height;
    std::vector<Cell> cells;
  } cases[] = {
      // (1024 - 4 x 10) / 3 = 328; (1280 - 38 - 30 - 20) / 2 = 596.
      {"default page, 2 x 3", 1024, 1280, 10, 10, 19, {2, 3}, 328, 596,
       {{0, {10, 39, 338, 635}}, {2, {686, 39, 1014, 635}}, {5, {686, 645, 1014, 1241}}}},
      // (101 - 15) / 4 = 21 (of 21.5); (77 - 14 - 6 - 20) / 2 = 18 (of 18.5).
      {"odd sizes, 2 x 4", 101, 77, 3, 2, 7, {2, 4}, 21, 18,
       {{0, {3, 19, 24, 37}}, {5, {27, 39, 48, 57}}, {7, {75, 39, 96, 57}}}},
      {"no spacing, no title, 1 x 1", 500, 400, 0, 5, 0, {1, 1}, 500, 370, {{0, {0, 15, 500, 385}}}},
  };
  for (const Case& c : cases) {
    const MosaicGrid g = c.grid;
    // As many images as grid places fill one page, so the last index (7 in 2 x 4) has a cell to
    // check. Font height 0 keeps the caption out of the sums.
    const PageLayout layout =
        ComputePageLayout(Request(size_t(g.rows * g.columns), false, g, c.width, c.height, c.cs, c.rs, c.title, 0));
    ASSERT_EQ(layout.pages, 1) << c.what;
    EXPECT_EQ(layout.cell_width, c.cell_width) << c.what;
    EXPECT_EQ(layout.cell_height, c.cell_height) << c.what;
    for (const Cell& cell : c.cells) {
      const RECT& r = layout.page_list[0].cells[cell.index];
      EXPECT_EQ(r.left, cell.rect.left) << c.what << " cell " << cell.index;
      EXPECT_EQ(r.top, cell.rect.top) << c.what << " cell " << cell.index;
      EXPECT_EQ(r.right, cell.rect.right) << c.what << " cell " << cell.index;
      EXPECT_EQ(r.bottom, cell.rect.bottom) << c.what << " cell " << cell.index;
    }
  }
}

// The spacings alone can use up the page: 200 columns need 201 x 10 = 2010 pixels of a 1024 pixel
// page. The grid with no rows has to be refused before the cell height is divided by the row
// count.
TEST(MosaicLayout, LayoutsWithoutRoomForAPictureAreRefusedBeforeDrawing) {
  const struct {
    const char* what;
    LayoutRequest request;
    LayoutRefusal refusal;
  } cases[] = {
      {"nothing selected", Request(0, true, {}, 1024, 1280, 10, 10, 19), LayoutRefusal::kNoImages},
      {"the largest grid on the default page", Request(3, false, {100000, 100000}, 1024, 1280, 10, 10, 19),
       LayoutRefusal::kNoRoom},
      {"more columns than the spacings leave room for", Request(3, false, {1, 200}, 1024, 1280, 10, 10, 19),
       LayoutRefusal::kNoRoom},
      // 200 - 38 - 20 - 20 = 122, one row of 122 less a caption of 122: no picture.
      {"a cell only as high as its caption", Request(1, false, {1, 1}, 300, 200, 10, 10, 19, 122),
       LayoutRefusal::kNoRoom},
      {"a zero page width", Request(1, true, {}, 0, 1280, 0, 10, 19), LayoutRefusal::kNoRoom},
      {"a negative page height", Request(1, true, {}, 1024, -5, 10, 10, 19), LayoutRefusal::kNoRoom},
      {"no rows", Request(1, false, {0, 1}, 1024, 1280, 10, 10, 19), LayoutRefusal::kNoRoom},
  };
  for (const auto& c : cases) {
    const PageLayout layout = ComputePageLayout(c.request);
    // With pages at -1 and no page list, the page loop of PrintMosaicPages makes no pass and
    // PaintMosaicPage returns at its index check.
    EXPECT_EQ(layout.pages, -1) << c.what;
    EXPECT_EQ(layout.refusal, c.refusal) << c.what;
    EXPECT_TRUE(layout.page_list.empty()) << c.what;
  }
  // One row more than the caption needs is enough.
  EXPECT_EQ(ComputePageLayout(Request(1, false, {1, 1}, 300, 200, 10, 10, 19, 121)).pages, 1);
}

TEST(MosaicLayout, GridProductsPastThirtyTwoBitsStillGiveOnePage) {
  // 100000 x 100000 cells are 10^10: one page holds every image.
  LayoutRequest r = Request(3, false, {100000, 100000}, 2147483647, 2147483647, 10, 10, 19);
  // The budget is 0 here, so this huge page is judged by its room alone.
  const PageLayout layout = ComputePageLayout(r);
  ASSERT_EQ(layout.pages, 1);
  EXPECT_EQ(layout.cell_width, 21464);  // (2147483647 - 100001 x 10) / 100000
  ASSERT_EQ(layout.page_list[0].cells.size(), 3u);
  // The third image is in column 2 of the first row, after two cells and three spacings: 42928 +
  // 30 = 42958.
  EXPECT_EQ(layout.page_list[0].cells[2].left, 2 * 21464 + 30);
}

TEST(MosaicLayout, APageAndItsImageCopyMustFitTheImageMemoryBudget) {
  // 1024 x 1280 x 4 for the surface, 40 + 3072 x 1280 for the 24-bit copy.
  EXPECT_EQ(PageMemoryBytes(1024, 1280), 9175080u);
  // 101 pixels: rows of 304 bytes.
  EXPECT_EQ(PageMemoryBytes(101, 10), 101u * 10 * 4 + 40 + 304 * 10);
  // The budget is inclusive: a page of exactly 9175080 bytes is laid out, and one byte less
  // refuses it.
  LayoutRequest r = Request(2, true, {}, 1024, 1280, 10, 10, 19);
  r.memory_budget = 9175080;
  EXPECT_EQ(ComputePageLayout(r).pages, 1);
  r.memory_budget = 9175079;
  const PageLayout refused = ComputePageLayout(r);
  EXPECT_EQ(refused.pages, -1);
  EXPECT_EQ(refused.refusal, LayoutRefusal::kTooLarge);
}

// The area is 100 x 84, a ratio of about 1.19. A 200 x 50 picture is wider than that: width 100,
// height 100 x 50 / 200 = 25, y = 20 + 59 / 2 = 49 after truncation. A 30 x 300 one takes height
// 84 and width 8 (of 8.4), and is centred by the truncated width: x = 10 + 92 / 2 = 56.
TEST(MosaicFit, PicturesKeepTheirAspectCentredInTheAreaAboveTheCaption) {
  const RECT cell{10, 20, 110, 120};  // 100 x 100, 84 above a caption of 16
  const struct {
    const char* what;
    int width, height;
    FitRect fit;
  } cases[] = {
      {"wide: the full width, centred vertically", 200, 50, {10, 49, 100, 25}},
      {"tall: the full height, centred horizontally", 30, 300, {56, 20, 8, 84}},
      {"the area's own shape fills it", 100, 84, {10, 20, 100, 84}},
      {"a small picture grows to the area", 10, 10, {18, 20, 84, 84}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitImageInCell(cell, 16, c.width, c.height), c.fit) << c.what;
}

TEST(MosaicNames, EntriesShowTheFileNameOfTheirPathCutTo259Characters) {
  EXPECT_EQ(MosaicImageName(QStringLiteral("/data/run 4/cells.png")), QStringLiteral("cells.png"));
  EXPECT_EQ(MosaicImageName(QStringLiteral("0007")), QStringLiteral("0007"));
  // The limit applies to the name after the folders are removed; cutting the whole path to 259
  // first would leave 256 characters here.
  EXPECT_EQ(MosaicImageName(QStringLiteral("/x/") + QString(300, QLatin1Char('a'))).size(), 259);
}

}  // namespace
}  // namespace kestrix
