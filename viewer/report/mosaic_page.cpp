/*
 * Draws laid-out pages through a QPainter, with one routine serving both the page images and the
 * printer. The caller computes the layout first and passes it in a composition together with the
 * picture list, page settings and font it was made from; the code here only reads them. A page
 * image is painted on a temporary 32-bit surface and then converted, while printing repeats the
 * same painting with a new sheet between pages.
 */
#include "mosaic_page.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "foundation/bitmap_preview.h"
#include "imaging/screen_capture.h"
#include "view/view_paint.h"

namespace kestrix {

int MosaicTitleHeight(const QFont& font) { return QFontMetrics(font).height(); }

// `page` counts from 1, so PaintMosaicPage passes index + 1.
QString MosaicPageNumber(int page, int pages) {
  return QStringLiteral("Pg.   %1/%2").arg(page).arg(pages);
}

namespace {

// Stretches the whole picture into `target` without smoothing, its colours through
// its header and palette.
void DrawPicture(QPainter& painter, const Dib& picture, const FitRect& fit) {
  const QRect target(fit.x, fit.y, fit.width, fit.height);
  if (!WrapDibRows(picture).isNull()) {
    DrawDibPart(painter, picture, RECT{0, 0, int(picture.width()), int(picture.height())}, target);
    return;
  }
  const QImage expanded = DibToQImage(picture);  // the forms the rows cannot be wrapped in
  // A picture that cannot be expanded leaves its area blank; its name is still drawn by the
  // caller.
  if (expanded.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, expanded);
  painter.restore();
}

// GDI's text alignments on a QPainter: the text's top or bottom at y.
void DrawTextTop(QPainter& painter, int x, int y, const QString& text) {
  // drawText takes the baseline, so adding the ascent puts the text's top at y.
  painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}
void DrawTextBottom(QPainter& painter, int x, int y, const QString& text) {
  painter.drawText(x, y - painter.fontMetrics().descent(), text);
}

}  // namespace

void PaintMosaicPage(QPainter& painter, const MosaicComposition& composition, int index) {
  const PageLayout& layout = composition.layout;
  // A refused layout has an empty page list and ends here too, with nothing painted.
  if (index < 0 || size_t(index) >= layout.page_list.size()) return;
  const MosaicPageSettings& page = composition.page;
  painter.save();
  painter.setFont(composition.font);
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  // Taken after setFont, so the widths belong to the composition's font on the device being
  // painted.
  const QFontMetrics metrics = painter.fontMetrics();
  const auto width_of = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };

  DrawTextTop(painter, page.width / 2 - width_of(page.title) / 2, 0, page.title);
  const MosaicPage& p = layout.page_list[size_t(index)];
  for (size_t k = 0; k < p.cells.size(); ++k) {
    // Cells and images run in parallel, and the picture list must be the one the layout was
    // computed for. The slots are borrowed pointers, so the pictures must stay alive while
    // painting.
    const MosaicImage& image = composition.images[p.images[k]];
    if (image.slot == nullptr || image.slot->empty()) continue;  // the view holds no picture now
    const Dib& picture = *image.slot;
    const RECT& cell = p.cells[k];
    DrawPicture(painter, picture,
                FitImageInCell(cell, composition.font_height, int(picture.width()), int(picture.height())));
    const int cell_width = cell.right - cell.left;
    DrawTextBottom(painter, cell.left + cell_width / 2 - width_of(image.name) / 2, cell.bottom, image.name);
  }
  const QString number = MosaicPageNumber(index + 1, layout.pages);
  DrawTextBottom(painter, page.width - width_of(number), page.height, number);
  DrawTextBottom(painter, page.width / 2 - width_of(page.footer) / 2, page.height, page.footer);
  painter.restore();
}

Dib ComposeMosaicPage(const MosaicComposition& composition, int index) {
  // The surface lives only until its copy is made: a page takes its pixels twice.
  QImage surface(composition.page.width, composition.page.height, QImage::Format_RGB32);
  if (surface.isNull()) return {};
  // A new QImage has undefined pixels and PaintMosaicPage draws no background.
  surface.fill(Qt::white);
  {
    // The inner block destroys the painter, which ends painting before the surface is read.
    QPainter painter(&surface);
    PaintMosaicPage(painter, composition, index);
  }
  return DibFromImage(surface);
}

bool PrintMosaicPages(QPrinter& printer, const MosaicComposition& composition) {
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  for (int p = 0; p < composition.layout.pages; ++p) {
    // begin() has already opened the first sheet, so a new one is needed only from the second page
    // on.
    if (p > 0 && !printer.newPage()) return false;
    PaintMosaicPage(painter, composition, p);
  }
  return painter.end();
}

}  // namespace kestrix
