#pragma once
// The page painter of the image layout: one road onto any QPainter. A page image is
// painted into a white surface and copied into a new 24-bit Dib; a printer is
// painted the same pages, one sheet each, in its own device pixels.
#include <QFont>
#include <QString>

#include <vector>

#include "imaging/dib.h"
#include "mosaic_layout.h"

class QPainter;
class QPrinter;

namespace kestrix {

// Everything the drawing of a laid-out set of pages reads.
struct MosaicComposition {
  PageLayout layout;
  std::vector<MosaicImage> images;  // the selected list the layout indexes
  MosaicPageSettings page;
  QFont font;
  int font_height = 16;  // absolute: the room left under each picture for its name
};

// The title's text height in `font` on the screen, which the layout leaves above
// the cells.
int MosaicTitleHeight(const QFont& font);

// "Pg.   " (three spaces), the page number, "/" and the page count.
QString MosaicPageNumber(int page, int pages);

// Paints page `index` (0-based) at the painter's origin, `page.width` x
// `page.height` device pixels: the title centred at the top, each picture fitted
// into its cell with its name centred under it, the page number at the bottom right
// and the footer centred at the bottom. The background is the caller's.
void PaintMosaicPage(QPainter& painter, const MosaicComposition& composition, int index);

// Page `index` as a new 24-bit Dib (bottom-up rows padded to 4 bytes); empty when
// the surface or the image memory cannot be had.
Dib ComposeMosaicPage(const MosaicComposition& composition, int index);

// Every page onto the printer, one sheet each, from the paper's corner in the
// printer's device pixels; false when the printer cannot be painted on.
bool PrintMosaicPages(QPrinter& printer, const MosaicComposition& composition);

}  // namespace kestrix
