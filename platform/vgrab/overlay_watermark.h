// The watermark: a 32-bit bitmap with its own alpha, or a drawing read from a
// drawing-exchange file, placed at an offset from the picture's top-left and turned
// about its own centre.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "dxf_reader.h"

class QPainter;
class QSizeF;

// The record the program hands to vgrab_set_water: a drawing file (UTF-8 path) or a
// bitmap (a 40-byte bitmap information header followed by 32-bit blue, green, red,
// alpha pixels, alpha premultiplied); both null remove the watermark.
struct VgrabWatermark {
  const char* path = nullptr;
  const void* bitmap = nullptr;
};

namespace vgrab {

// What a watermark shows, made once when set.
struct WatermarkArt {
  QImage bitmap;                      // premultiplied, top row first; null for a drawing
  std::shared_ptr<const DxfDrawing> drawing;
  double units_to_live = 1;           // live pixels per drawing unit
  int32_t live_width = 0;             // the coordinates the offset is in; 0: the picture's
  int32_t live_height = 0;
};

// The art of `record`: E_INVALIDARG for an unreadable drawing, a drawing-file format
// we do not read (.dwg), or a bitmap header that is not an uncompressed 32-bit one.
// `art` is empty when the record removes the watermark.
int32_t MakeWatermarkArt(const VgrabWatermark& record, int32_t live_width, int32_t live_height,
                         double pixels_per_metre, std::optional<WatermarkArt>& art);

// Draws `art` with its top-left at (x, y) live pixels, turned by `rotation`
// thousandths of a degree about its centre; `painter` maps picture pixels.
void DrawWatermark(QPainter& painter, const WatermarkArt& art, int32_t x, int32_t y, int32_t rotation,
                   const QSizeF& picture);

}  // namespace vgrab
