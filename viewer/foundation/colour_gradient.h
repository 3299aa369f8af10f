#pragma once
// The colour strip of the pseudo-colour dialogs, and the colour tables it shows:
// the two-colour ramp (index -1) or one of the 26 built-in maps (1..26) stretched
// to a length. The maps and the ramp are libostrel's own tables
// (`ostrel_colour_tables`), so the strip and the camera colour a picture alike.
#include <QLabel>
#include <QString>
#include <cstdint>
#include <vector>

#include "colorref.h"

// Three planes of `length` entries (all red, then all green, then all blue); empty
// when the index or the length gives no colours (lengths below 2 give none).
std::vector<uint8_t> BuildGradientColors(COLORREF start, COLORREF end, int length);
std::vector<uint16_t> BuildGradientColors16(COLORREF start, COLORREF end, int length,
                                            uint16_t maximum);
// `map` 1..26.
std::vector<uint8_t> StretchColorMap(int map, int length);
std::vector<uint16_t> StretchColorMap16(int map, int length, uint16_t maximum);

// The 26 map names in table order, "Spot" to "Blue" (index i names map i + 1).
std::vector<QString> ColorMapNames();

class CPddllGradient : public QLabel {
 public:
  explicit CPddllGradient(QWidget* parent = nullptr);

  // -1 the ramp from startColor to endColor, 1..26 a map, any other value none.
  // The owner sets them and repaints the strip.
  int32_t colorMap = 0;
  COLORREF endColor = RGB(255, 128, 64);
  COLORREF startColor = RGB(255, 0, 0);

  std::vector<uint8_t> GetColors(int length) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
