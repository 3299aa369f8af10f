/*
 * Loads an SVG resource and paints it, stretched to the requested size, into a new image; a failed
 * check on the way returns a null image.
 */
#include "svg_bitmap.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QImage LoadSvgBitmap(const QString& id, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  QFile file(QStringLiteral(":/svg/%1.svg").arg(id));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  if (data.isEmpty()) return {};
  QSvgRenderer renderer(data);
  if (!renderer.isValid()) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  // A new QImage has uninitialised pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}
