#pragma once
// The page layout of open images: which pictures go on which page and into which
// cell of the page's grid. Plain integer arithmetic with truncating division, so the
// cells are the same on the screen, in the page images and on a printer. Products of
// the grid are formed in 64 bits (rows and columns reach 100000 each), and a layout
// whose cells would have no room for a picture, or whose page would not fit the
// image memory budget, is refused before anything is drawn.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/dib.h"

namespace kestrix {

// One entry of the image lists: the name shown under the picture and the view's
// picture, read when the page is drawn (an empty picture is skipped then).
struct MosaicImage {
  QString name;
  const Dib* slot = nullptr;
};

// The name of a list entry: the file-name part of a view's path, at most 259
// characters.
QString MosaicImageName(const QString& path);

// The page settings the drawing uses. The program keeps one set until it ends (not
// in the profile); the page-set page copies its edits into it.
struct MosaicPageSettings {
  int width = 1024;  // pixels of the page image
  int height = 1280;
  int column_spacing = 10;
  int row_spacing = 10;
  QString title = QStringLiteral("Title");
  QString footer;
};
inline constexpr int kMosaicTextMax = 259;
inline constexpr int kDefaultPageWidth = 1024, kDefaultPageHeight = 1280;
MosaicPageSettings& ProgramMosaicSettings();

inline constexpr int kMosaicGridMin = 1, kMosaicGridMax = 100000;
struct MosaicGrid {
  int rows = 1;
  int columns = 1;
  friend bool operator==(const MosaicGrid&, const MosaicGrid&) = default;
};
// Columns: the integer part of the square root of n, plus one; rows: n / columns
// rounded up. No images give the 1 x 1 grid that "Clear" leaves.
MosaicGrid AutomaticGrid(size_t images);

// The cells of one page (left, top, right, bottom) and the pictures in them, as
// indices into the selected list, in list order.
struct MosaicPage {
  std::vector<RECT> cells;
  std::vector<size_t> images;
};

enum class LayoutRefusal {
  kNone,
  kNoImages,  // nothing selected: nothing to draw
  kNoRoom,    // a cell or its picture area would be empty or negative
  kTooLarge,  // the page and its image copy would pass the image memory budget
};

struct LayoutRequest {
  size_t images = 0;
  bool automatic = true;
  MosaicGrid grid;  // used when not automatic
  MosaicPageSettings page;
  int title_height = 0;  // the title's text height in the page's font
  int font_height = 0;   // the absolute font height: the room for a caption
  uint64_t memory_budget = 0;  // bytes; 0: no limit
};

struct PageLayout {
  int pages = -1;  // -1: refused
  LayoutRefusal refusal = LayoutRefusal::kNoImages;
  MosaicGrid grid;  // the grid laid out (the automatic one when asked)
  int cell_width = 0, cell_height = 0;
  std::vector<MosaicPage> page_list;
};

PageLayout ComputePageLayout(const LayoutRequest& request);

// Bytes a page takes while it is made: the drawing surface (4 bytes a pixel) and
// its 24-bit copy (header and rows padded to 4 bytes).
uint64_t PageMemoryBytes(int width, int height);

// What a refused layout tells the user (empty for kNone and kNoImages).
QString LayoutRefusalText(LayoutRefusal refusal, const MosaicPageSettings& page);

// The picture's rectangle in its cell (x, y, width, height): the cell less the
// caption's room at the bottom, filled across when the picture is relatively wider
// than that area and centred vertically, else filled downwards and centred
// horizontally; single precision, truncated.
struct FitRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const FitRect&, const FitRect&) = default;
};
FitRect FitImageInCell(const RECT& cell, int caption_height, int image_width, int image_height);

}  // namespace kestrix
