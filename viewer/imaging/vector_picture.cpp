/*
 * Draws an SVG into an RGB image of the size its root element asks for and turns that into a Dib.
 * Length converts the width and height attributes to pixels, and the renderer's default size fills
 * in for what it cannot convert.
 */
#include "imaging/vector_picture.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

#include "imaging/memory_budget.h"
#include "imaging/screen_capture.h"
#include "screen_dpi.h"

namespace kestrix {
namespace {

constexpr struct {
  const char* unit;
  double mm;
} kPhysicalUnits[] = {{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}, {"pt", 25.4 / 72}, {"pc", 25.4 / 6}};

// One length of the root element in pixels; nothing when it is missing or relative.
std::optional<double> Length(const QStringView text, double dpi) {
  // Signs, percentages and capital units do not match, so "100%" counts as having no size.
  static const QRegularExpression kLength(
      QStringLiteral("^\\s*([0-9]*\\.?[0-9]+(?:[eE][+-]?[0-9]+)?)\\s*([a-z]*)\\s*$"));
  const QRegularExpressionMatch m = kLength.match(text.toString());
  if (!m.hasMatch()) return std::nullopt;
  const double value = m.captured(1).toDouble();
  const QString unit = m.captured(2);
  if (unit.isEmpty() || unit == QLatin1String("px")) return value;
  for (const auto& u : kPhysicalUnits) {
    // 10mm at 96 dpi gives 37.8 + 0.5, cut to 38 pixels.
    if (unit == QLatin1String(u.unit)) return std::trunc(value * u.mm / 25.4 * dpi + 0.5);
  }
  return std::nullopt;
}

}  // namespace

Dib DibFromVectorPicture(const QByteArray& svg, double dpiX, double dpiY) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  std::optional<double> width, height;
  QXmlStreamReader xml(svg);
  for (; !xml.atEnd(); xml.readNext()) {
    // The first start element is the root; the loop stops there, so sizes of inner elements are
    // not seen.
    if (!xml.isStartElement()) continue;
    width = Length(xml.attributes().value(QLatin1String("width")), dpiX);
    height = Length(xml.attributes().value(QLatin1String("height")), dpiY);
    break;
  }
  const QSize viewBox = renderer.defaultSize();
  // Each axis falls back on its own, so a width without a height keeps that width.
  const double w = width.value_or(viewBox.width());
  const double h = height.value_or(viewBox.height());
  // Written as a negation so that NaN is refused too; the byte count is a double and cannot wrap.
  if (!(w >= 1 && h >= 1) || w * h * 3 > double(ImageMemoryBudget())) return {};

  QImage picture(int(w), int(h), QImage::Format_RGB888);
  if (picture.isNull()) return {};
  picture.fill(Qt::white);
  QPainter painter(&picture);
  renderer.render(&painter, QRectF(0, 0, picture.width(), picture.height()));
  painter.end();
  return DibFromImage(picture);
}

Dib DibFromVectorPicture(const QByteArray& svg) {
  CacheScreenDpi();
  return DibFromVectorPicture(svg, ScreenDpiX, ScreenDpiY);
}

}  // namespace kestrix
