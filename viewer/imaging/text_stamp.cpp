#include "imaging/text_stamp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <vector>

#include "imaging/dib_stamp.h"

namespace kestrix {

TextStamp& TextStampInit(TextStamp& stamp, Dib& target) {
  stamp = TextStamp{};
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return stamp;
  QFont font = QApplication::font("QMenu");
  // Every label pixel is fully on or off, so the mask needs no threshold.
  font.setStyleStrategy(QFont::NoAntialias);
  stamp.font = font;
  stamp.target = &target;
  return stamp;
}

void TextStampDraw(const TextStamp& stamp, const QString& text, int x, int y, uint32_t colour,
                   bool xorMode) {
  if (!stamp.font || stamp.target == nullptr || stamp.target->empty() || text.isEmpty()) return;
  const QFontMetrics metrics(*stamp.font);
  const int width = metrics.horizontalAdvance(text);
  const int height = metrics.height();
  if (width <= 0 || height <= 0) return;

  QImage picture(width, height, QImage::Format_Grayscale8);
  picture.fill(0);
  {
    QPainter painter(&picture);
    painter.setFont(*stamp.font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(0, metrics.ascent()), text);  // plain text: '&' is a character
  }
  // The mask's rows in stored order, bottom row first, like the target's.
  std::vector<uint8_t> mask(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row) {
    const uchar* line = picture.constScanLine(height - 1 - row);
    std::copy(line, line + width, mask.begin() + ptrdiff_t(size_t(row) * size_t(width)));
  }
  DibStampMask(*stamp.target, StampMask{mask.data(), width, height, size_t(width)}, x, y, colour,
               xorMode);
}

}  // namespace kestrix
