// The two marker overlays: the geometric marker (cross, rectangle, circle and their
// combinations) and the text block (scale bar, calibration name, date and time,
// clarity factor), with the records the program exchanges with the engine.
//
// Both records are laid out field by field as the program's buffers (40 and 48
// bytes of 32-bit fields); the asserts keep every offset where the program reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class QPainter;
class QSizeF;

#pragma pack(push, 1)
struct VgrabMarkerGeo {
  int32_t type = 0;  // 0 none, 1 cross, 2 rectangle, 3 circle, 4 cross + rectangle, 5 cross + circle
  uint32_t colour = 0;  // 0x00BBGGRR
  int32_t flags = 0;    // bit 0: graduated scale along the cross arms
  int32_t value1 = 0;   // cross width (1, 4, 5), rectangle width (2), radius (3)
  int32_t value2 = 0;   // cross height (1, 4, 5), rectangle height (2)
  int32_t value3 = 0;   // rectangle width (4), radius (5)
  int32_t value4 = 0;   // rectangle height (4)
  int32_t x = 0;        // offset from the picture centre, picture pixels
  int32_t y = 0;
  int32_t rotation = 0;  // thousandths of a degree, clockwise
};
struct VgrabMarkerTxt {
  int32_t position = 1;  // 1 left top, 2 right top, 3 left bottom, 4 right bottom
  int32_t font_size = 0;  // 0..6
  int32_t font_weight = 0;  // 0 normal, 1 bold, 2 heavy
  int32_t background = 0;   // 0 transparent, 1 black, 2 white
  int32_t scale_size = 0;   // 0..6
  int32_t show_scale = 0;
  int32_t show_magnification = 0;  // the calibration name under the bar
  uint32_t scale_colour = 0;
  int32_t date_type = 0;  // 0 none, 1 short, 2 long, 3 ISO date and time, 4 short, 5 long date
  uint32_t date_colour = 0;
  int32_t show_clarity = 0;
  uint32_t clarity_colour = 0;
};
#pragma pack(pop)

static_assert(sizeof(VgrabMarkerGeo) == 40);
static_assert(offsetof(VgrabMarkerGeo, type) == 0);
static_assert(offsetof(VgrabMarkerGeo, colour) == 4);
static_assert(offsetof(VgrabMarkerGeo, flags) == 8);
static_assert(offsetof(VgrabMarkerGeo, value1) == 12);
static_assert(offsetof(VgrabMarkerGeo, value2) == 16);
static_assert(offsetof(VgrabMarkerGeo, value3) == 20);
static_assert(offsetof(VgrabMarkerGeo, value4) == 24);
static_assert(offsetof(VgrabMarkerGeo, x) == 28);
static_assert(offsetof(VgrabMarkerGeo, y) == 32);
static_assert(offsetof(VgrabMarkerGeo, rotation) == 36);

static_assert(sizeof(VgrabMarkerTxt) == 48);
static_assert(offsetof(VgrabMarkerTxt, position) == 0);
static_assert(offsetof(VgrabMarkerTxt, font_size) == 4);
static_assert(offsetof(VgrabMarkerTxt, font_weight) == 8);
static_assert(offsetof(VgrabMarkerTxt, background) == 12);
static_assert(offsetof(VgrabMarkerTxt, scale_size) == 16);
static_assert(offsetof(VgrabMarkerTxt, show_scale) == 20);
static_assert(offsetof(VgrabMarkerTxt, show_magnification) == 24);
static_assert(offsetof(VgrabMarkerTxt, scale_colour) == 28);
static_assert(offsetof(VgrabMarkerTxt, date_type) == 32);
static_assert(offsetof(VgrabMarkerTxt, date_colour) == 36);
static_assert(offsetof(VgrabMarkerTxt, show_clarity) == 40);
static_assert(offsetof(VgrabMarkerTxt, clarity_colour) == 44);

namespace vgrab {

// Every field of a record brought into its range (records come from the settings
// file and from the program).
VgrabMarkerGeo ClampedGeo(const VgrabMarkerGeo& in);
VgrabMarkerTxt ClampedTxt(const VgrabMarkerTxt& in);

// Draws the geometric marker; `painter` maps picture pixels, y down.
void DrawGeoMarker(QPainter& painter, const VgrabMarkerGeo& marker, const QSizeF& picture);

// What the text block shows besides the record's choices.
struct TextMarkerContent {
  double bar_length = 0;  // picture pixels; 0: no bar
  std::string bar_label;
  std::string calibration;
  double tick = 0;        // spacing of the bar's ticks, picture pixels; 0: none
  std::string date;       // formatted already; empty: none
  std::string clarity;    // empty: none
};

// Whether the text block has anything to show.
bool TextMarkerShown(const VgrabMarkerTxt& marker, const TextMarkerContent& content);
// Draws the text block in the record's corner of the picture.
void DrawTextMarker(QPainter& painter, const VgrabMarkerTxt& marker, const TextMarkerContent& content,
                    const QSizeF& picture);

// The font sizes of the records' size index, points at 96 DPI.
inline constexpr int kMarkerPoints[7] = {8, 10, 12, 14, 18, 24, 32};

}  // namespace vgrab
