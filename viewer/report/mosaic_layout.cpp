/*
 * Works out how images are spread over mosaic pages and where each one is drawn. ComputePageLayout
 * takes a fixed grid or one from AutomaticGrid, derives a common cell size and lists cell
 * rectangles with matching image indices page by page; FitImageInCell then places a picture inside
 * such a cell. Layouts that cannot be made come back with a refusal, which LayoutRefusalText turns
 * into a message.
 */
#include "mosaic_layout.h"

#include <QFileInfo>

#include <cmath>
#include <limits>
#include <new>

#include "xlate_qt.h"

namespace kestrix {

// A path ending in a slash has no file name, so the whole path is used instead.
QString MosaicImageName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return (name.isEmpty() ? path : name).left(kMosaicTextMax);
}

// One instance serves the whole program, and changes made through the reference persist.
MosaicPageSettings& ProgramMosaicSettings() {
  static MosaicPageSettings settings;
  return settings;
}

MosaicGrid AutomaticGrid(size_t images) {
  if (images == 0) return {};
  // The integer square root, exact for every count a list can hold.
  uint64_t root = uint64_t(std::sqrt(double(images)));
  while (root * root > images) --root;
  while ((root + 1) * (root + 1) <= images) ++root;
  // Always one column more than the root, with rows rounded up: 4 images give 3 columns by 2 rows,
  // 9 give 4 by 3. Clamping may leave too few cells, and the rest go to further pages.
  const uint64_t columns = root + 1;
  const uint64_t rows = (images + columns - 1) / columns;
  return {int(std::min<uint64_t>(rows, kMosaicGridMax)), int(std::min<uint64_t>(columns, kMosaicGridMax))};
}

uint64_t PageMemoryBytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t w = uint64_t(width), h = uint64_t(height);
  // Rows of 24-bit pixels are padded to four bytes: 5 pixels take 120 bits and therefore 16 bytes.
  const uint64_t row_bytes = (w * 24 + 31) / 32 * 4;
  return w * h * 4 + 40 + row_bytes * h;
}

namespace {

bool FitsInt(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

PageLayout Refused(LayoutRefusal why) {
  PageLayout layout;
  layout.refusal = why;
  return layout;
}

}  // namespace

PageLayout ComputePageLayout(const LayoutRequest& request) {
  const size_t n = request.images;
  if (n == 0) return Refused(LayoutRefusal::kNoImages);
  const MosaicGrid grid = request.automatic ? AutomaticGrid(n) : request.grid;
  if (grid.rows < kMosaicGridMin || grid.columns < kMosaicGridMin) return Refused(LayoutRefusal::kNoRoom);
  const MosaicPageSettings& page = request.page;
  const int64_t rows = grid.rows, columns = grid.columns;
  const int64_t cs = page.column_spacing, rs = page.row_spacing, t = request.title_height;
  // Spacing surrounds every column: width 1000 with 3 columns and spacing 10 gives (1000 - 40) / 3
  // = 320. Height also gives up the title twice and 10 at top and bottom.
  const int64_t cell_width = (int64_t(page.width) - (columns + 1) * cs) / columns;
  const int64_t cell_height = (int64_t(page.height) - 2 * t - (rows + 1) * rs - 20) / rows;
  // A picture needs a cell of some width and some height above its caption.
  if (page.width <= 0 || page.height <= 0 || cell_width <= 0 || cell_height - request.font_height <= 0)
    return Refused(LayoutRefusal::kNoRoom);
  // A budget of zero means no limit.
  if (request.memory_budget != 0 && PageMemoryBytes(page.width, page.height) > request.memory_budget)
    return Refused(LayoutRefusal::kTooLarge);

  const uint64_t per_page = uint64_t(rows) * uint64_t(columns);
  const uint64_t pages = (uint64_t(n) + per_page - 1) / per_page;
  PageLayout layout;
  layout.grid = grid;
  layout.cell_width = int(cell_width);
  layout.cell_height = int(cell_height);
  try {
    layout.page_list.resize(size_t(pages));
    size_t image = 0;
    for (MosaicPage& p : layout.page_list) {
      // The last page takes what remains: 7 images on a 2 x 3 grid give 6 and 1.
      const size_t on_page = size_t(std::min<uint64_t>(per_page, n - image));
      p.cells.reserve(on_page);
      p.images.reserve(on_page);
      for (size_t j = 0; j < on_page; ++j, ++image) {
        const int64_t c = int64_t(j % size_t(columns)), r = int64_t(j / size_t(columns));
        // With the widths above, column 1 runs from 340 to 660 and column 2 from 670 to 990.
        const int64_t left = cell_width * c + (c + 1) * cs;
        const int64_t right = (c + 1) * (cell_width + cs);
        const int64_t top = (r + 1) * rs + t + cell_height * r + 10;
        const int64_t bottom = t + (r + 1) * (cell_height + rs) + 10;
        // Only spacings far below zero could push a cell out of 32 bits.
        if (!FitsInt(left) || !FitsInt(right) || !FitsInt(top) || !FitsInt(bottom))
          return Refused(LayoutRefusal::kNoRoom);
        p.cells.push_back(RECT{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)});
        p.images.push_back(image);
      }
    }
  } catch (const std::bad_alloc&) {
    return Refused(LayoutRefusal::kTooLarge);
  }
  layout.pages = int(pages);
  layout.refusal = LayoutRefusal::kNone;
  return layout;
}

QString LayoutRefusalText(LayoutRefusal refusal, const MosaicPageSettings& page) {
  switch (refusal) {
    case LayoutRefusal::kNoRoom: return xlate_qstring("ids_mosaicnoroom");
    case LayoutRefusal::kTooLarge: return xlate_qformat("ids_mosaictoolarge", page.width, page.height);
    case LayoutRefusal::kNone:
    case LayoutRefusal::kNoImages: break;
  }
  return {};
}

// The caption strip is taken off the bottom. In an area of 200 x 100, a 400 x 100 image becomes
// 200 x 50, moved down 25; a 100 x 100 image keeps its size, moved right 50. Small images are
// enlarged too.
FitRect FitImageInCell(const RECT& cell, int caption_height, int image_width, int image_height) {
  const int area_width = cell.right - cell.left;
  const int area_height = cell.bottom - cell.top - caption_height;
  if (area_width <= 0 || area_height <= 0 || image_width <= 0 || image_height <= 0) return {};
  const float iw = float(image_width), ih = float(image_height);
  if (iw / float(area_width) > ih / float(area_height)) {
    const int h = int(float(area_width) * ih / iw);
    return {cell.left, cell.top + (area_height - h) / 2, area_width, h};
  }
  const int w = int(float(area_height) * iw / ih);
  return {cell.left + (area_width - w) / 2, cell.top, w, area_height};
}

}  // namespace kestrix
