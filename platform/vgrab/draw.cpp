// Drawing the live picture with a QPainter (user-interface thread), and the picture the
// frame thread prepares for it.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine.h"

using namespace vgrab;

FramePtr vgrab::PictureForDrawing(const FramePtr& frame, int32_t reduce) {
  if (frame == nullptr) return nullptr;
  reduce = std::clamp(reduce, 1, std::min(frame->width, frame->height));
  if (frame->bits == 24 && reduce == 1) return frame;
  const Frame& in = *frame;
  auto out = std::make_shared<Frame>();
  out->width = in.width / reduce;
  out->height = in.height / reduce;
  out->bits = 24;
  out->stride = BitmapStride(out->width, 24);
  out->rows.resize(out->stride * size_t(out->height));
  out->info = in.info;
  out->number = in.number;
  const int bytes = in.bits / 24;  // bytes a sample
  const uint32_t area = uint32_t(reduce) * uint32_t(reduce);
  // Blocks are counted from the top of the picture, so the reduced picture covers the
  // source's top-left (width / reduce * reduce) x (height / reduce * reduce) pixels.
  for (int32_t ty = 0; ty < out->height; ++ty) {
    uint8_t* o = out->rows.data() + size_t(out->height - 1 - ty) * out->stride;
    for (int32_t x = 0; x < out->width; ++x) {
      for (int c = 0; c < 3; ++c) {
        uint64_t sum = 0;
        for (int32_t dy = 0; dy < reduce; ++dy) {
          const int32_t top_down = ty * reduce + dy;
          const uint8_t* row = in.rows.data() + size_t(in.height - 1 - top_down) * in.stride;
          for (int32_t dx = 0; dx < reduce; ++dx) {
            const uint8_t* s = row + (size_t(x * reduce + dx) * 3 + size_t(c)) * size_t(bytes);
            sum += bytes == 1 ? s[0] : uint32_t(s[0] | s[1] << 8);
          }
        }
        const uint64_t mean = (sum + area / 2) / area;
        o[size_t(x) * 3 + size_t(c)] = bytes == 1 ? uint8_t(mean) : Narrow16(uint32_t(mean));
      }
    }
  }
  return out;
}

int32_t vgrab_draw_gdi(HVgrab h, QPainter* painter, const VgrabDrawRecord* record, const void* autofocus) {
  (void)autofocus;  // the view draws autofocus feedback itself
  if (h == nullptr || painter == nullptr || record == nullptr) return kEInvalidArg;
  const VgrabRect* dst = record->destination != nullptr ? record->destination : record->area;
  if (dst == nullptr) return kEInvalidArg;
  const PublishedPtr shown = h->Shown();
  if (shown == nullptr) return 1;
  const Frame& frame = *shown->frame;

  const QRectF target(dst->left, dst->top, double(dst->right) - dst->left, double(dst->bottom) - dst->top);
  // The source rectangle is in live coordinates; the frame held may be of another size
  // (a size switch not yet delivered), so live coordinates are mapped onto it.
  const bool record_size = record->live_width > 0 && record->live_height > 0;
  const bool put_size = h->live_width() > 0 && h->live_height() > 0;
  const int32_t live_w = record_size ? record->live_width : put_size ? h->live_width() : frame.width;
  const int32_t live_h = record_size ? record->live_height : put_size ? h->live_height() : frame.height;
  const VgrabRect src = record->source != nullptr ? *record->source : VgrabRect{0, 0, live_w, live_h};
  const double fx = double(frame.width) / live_w, fy = double(frame.height) / live_h;
  const QRectF source(src.left * fx, src.top * fy, (double(src.right) - src.left) * fx,
                      (double(src.bottom) - src.top) * fy);
  if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0) return 0;

  const double scale = std::min(target.width() / source.width(), target.height() / source.height());
  const int32_t interpolation = h->interpolation();
  const bool smooth = interpolation == -1 ? scale < 1.0 : interpolation != 0;
  // Later frames come reduced by whole factors so this thread scales the rest only.
  h->set_draw_reduce(smooth && scale <= 0.5 ? int32_t(std::floor(1.0 / scale)) : 1);

  FramePtr picture = shown->picture;
  int32_t reduce = shown->reduce;
  if (reduce > 1 && !smooth) {  // nearest drawing needs every pixel
    picture = PictureForDrawing(shown->frame, 1);
    reduce = 1;
  }
  const QImage image(picture->rows.data(), picture->width, picture->height, qsizetype(picture->stride),
                     QImage::Format_BGR888);
  // The image reads the bottom-up rows top-down, so it is upside down: take the
  // mirrored source rectangle and draw through a vertical flip.
  const QRectF mirrored(source.left() / reduce, picture->height - source.bottom() / reduce, source.width() / reduce,
                        source.height() / reduce);
  painter->save();
  if (record->area != nullptr) {
    const VgrabRect& a = *record->area;
    painter->setClipRect(QRectF(a.left, a.top, double(a.right) - a.left, double(a.bottom) - a.top), Qt::IntersectClip);
  }
  // Drawn pixel for pixel (a prepared reduced copy usually is): filtering would only
  // blend the edges.
  const bool one_to_one = target.width() == mirrored.width() && target.height() == mirrored.height();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth && !one_to_one);
  painter->translate(0, target.top() + target.bottom());
  painter->scale(1, -1);
  painter->drawImage(target, image, mirrored);
  painter->restore();

  if (const std::shared_ptr<OverlayPainter> overlays = h->Overlays(); overlays != nullptr && overlays->Any()) {
    // Overlays live in picture coordinates: place the whole picture where the shown
    // part of it lands, and clip to what is shown.
    const double sx = target.width() / source.width(), sy = target.height() / source.height();
    const QRectF whole(target.left() - source.left() * sx, target.top() - source.top() * sy, frame.width * sx,
                       frame.height * sy);
    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    overlays->DrawOver(*painter, whole, frame);
    painter->restore();
  }
  return 0;
}

namespace vgrab {

void OverlayPainter::DrawOver(QPainter& painter, const QRectF& target, const Frame& frame) const {
  Draw(painter, target, QSize(frame.width, frame.height));
}

FramePtr WithOverlays(const FramePtr& frame, const OverlayPainter* overlays) {
  if (frame == nullptr || overlays == nullptr || !overlays->Any()) return frame;
  // Painted on the 24-bit picture (a deep frame is narrowed: overlays are 8-bit art).
  const FramePtr picture = PictureForDrawing(frame, 1);
  auto out = std::make_shared<Frame>();
  out->width = picture->width;
  out->height = picture->height;
  out->bits = 24;
  out->stride = picture->stride;
  out->rows.resize(picture->rows.size());
  // Painted on a top-down copy: through a flipping transform, aliased lines and fills
  // round to different rows than on the view. The copy is the calling thread's own and
  // kept between frames (a recording or the broadcast burns every frame of a stream).
  thread_local QImage image;
  if (image.width() != out->width || image.height() != out->height)
    image = QImage(out->width, out->height, QImage::Format_BGR888);
  if (image.isNull()) return frame;  // no memory: the frame goes out as it came
  const size_t row = size_t(out->width) * 3;
  uint8_t* top = image.bits();
  const auto line = size_t(image.bytesPerLine());
  for (int32_t y = 0; y < out->height; ++y)
    std::memcpy(top + size_t(y) * line, picture->rows.data() + size_t(out->height - 1 - y) * picture->stride, row);
  {
    QPainter painter(&image);
    overlays->DrawOver(painter, QRectF(0, 0, out->width, out->height), *frame);
  }
  for (int32_t y = 0; y < out->height; ++y)
    std::memcpy(out->rows.data() + size_t(out->height - 1 - y) * out->stride, top + size_t(y) * line, row);
  out->info = frame->info;
  out->number = frame->number;
  return out;
}

}  // namespace vgrab
