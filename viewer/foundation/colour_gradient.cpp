/*
 * Builds colour tables as three consecutive planes and paints them as a strip. The 16-bit
 * functions do the work through the library's tables, and the 8-bit ones call them with a maximum
 * of 255 and narrow the result. The widget's paintEvent asks GetColors for one entry per pixel
 * column, and an empty table anywhere on this path means there is nothing to draw.
 */
#include "colour_gradient.h"

#include <QPainter>
#include <span>

#include "kernels/pseudo_colour.h"
#include "kernels/pseudo_colour_maps.h"

namespace {

// Scales each channel from 0..255 to 0..1, so 128 becomes about 0.502.
ostrel::Rgb ToRgb(COLORREF c) {
  return {double(c & 0xFF) / 255.0, double((c >> 8) & 0xFF) / 255.0,
          double((c >> 16) & 0xFF) / 255.0};
}

std::vector<uint8_t> ToBytes(const std::vector<uint16_t>& wide) {
  return std::vector<uint8_t>(wide.begin(), wide.end());  // every entry is at most 255
}

}  // namespace

std::vector<uint16_t> BuildGradientColors16(COLORREF start, COLORREF end, int length,
                                            uint16_t maximum) {
  // Also keeps a negative length from turning into a huge size in the conversion below.
  if (length < 2) return {};
  std::vector<uint16_t> planes(3 * size_t(length));
  if (!ostrel::BuildColorRamp16(ToRgb(start), ToRgb(end), uint32_t(length), maximum, planes))
    return {};
  return planes;
}

std::vector<uint8_t> BuildGradientColors(COLORREF start, COLORREF end, int length) {
  return ToBytes(BuildGradientColors16(start, end, length, 255));
}

std::vector<uint16_t> StretchColorMap16(int map, int length, uint16_t maximum) {
  const ostrel::ColorMapEntry* entry = ostrel::ColorMapFor(map);
  // The entry is null for an index without a map, so this check has to come before any use of it.
  if (entry == nullptr || length < 2) return {};
  std::vector<uint16_t> planes(3 * size_t(length));
  if (!ostrel::BuildColorMapLut16(entry->red, entry->green, entry->blue, entry->n,
                                  uint32_t(length), maximum, planes))
    return {};
  return planes;
}

std::vector<uint8_t> StretchColorMap(int map, int length) {
  return ToBytes(StretchColorMap16(map, length, 255));
}

std::vector<QString> ColorMapNames() {
  std::vector<QString> names;
  for (const ostrel::ColorMapEntry& entry : ostrel::ColorMaps())
    names.push_back(QString::fromLatin1(entry.name));
  return names;
}

CPddllGradient::CPddllGradient(QWidget* parent) : QLabel(parent) {}

std::vector<uint8_t> CPddllGradient::GetColors(int length) const {
  if (colorMap == -1) return BuildGradientColors(startColor, endColor, length);
  return StretchColorMap(colorMap, length);
}

void CPddllGradient::paintEvent(QPaintEvent* event) {
  const int width = this->width();
  const std::vector<uint8_t> colours = width > 3 ? GetColors(width) : std::vector<uint8_t>{};
  if (colours.empty()) {
    // Runs before a painter is created here, because the label opens its own and a widget takes
    // only one at a time.
    QLabel::paintEvent(event);  // a plain static
    return;
  }
  QPainter painter(this);
  const size_t plane = size_t(width);
  for (size_t i = 0; i < plane; ++i) {
    // At width 64, column 17 takes red from entry 17, green from 81 and blue from 145.
    painter.setPen(QColor(colours[i], colours[plane + i], colours[2 * plane + i]));
    painter.drawLine(int(i), 0, int(i), height() - 1);
  }
}
