// Drawing the live picture with a QPainter (user-interface thread), and the picture the
// frame thread prepares for it.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine.h"

using namespace vgrab;

namespace {

// Blocks are counted from the top of the picture, so the reduced picture covers the
// source's top-left (width / reduce * reduce) x (height / reduce * reduce) pixels;
// each sample is the block's mean rounded to nearest, 16-bit means narrowed after.
// The plain form, one block at a time: the reference the vector form is held to.
void ReducePlain(const Frame& in, int32_t reduce, Frame& out) {
  const int bytes = in.bits / 24;  // bytes a sample
  const uint32_t area = uint32_t(reduce) * uint32_t(reduce);
  for (int32_t ty = 0; ty < out.height; ++ty) {
    uint8_t* o = out.rows.data() + size_t(out.height - 1 - ty) * out.stride;
    for (int32_t x = 0; x < out.width; ++x) {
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
}

// The largest factor the vector form takes: a block's sum of 16-bit samples plus the
// rounding stays below 2^30, where the division by the area is an exact multiply.
constexpr int32_t kVectorMaxReduce = 128;
constexpr int kSumBits = 30;

// floor(n / d) for every n < 2^kSumBits as (n * m) >> shift (Granlund and Montgomery:
// m = ceil(2^(kSumBits + l) / d) with 2^l >= d).
struct ExactDivision {
  uint64_t m = 1;
  int shift = 0;
  explicit ExactDivision(uint32_t d) {
    int l = 0;
    while ((uint64_t(1) << l) < d) ++l;
    shift = kSumBits + l;
    m = ((uint64_t(1) << shift) + d - 1) / d;
  }
  uint32_t operator()(uint32_t n) const { return uint32_t((uint64_t(n) * m) >> shift); }
};

// The vector form: the block rows of an output row are summed down the columns (a
// straight run over whole rows the compiler turns into vector adds), then the column
// sums of each block across; the same integer sums and rounding as the plain form.
// Always inlined, so that each form's caller compiles the loops for its own
// instruction set (an out-of-line copy would be the baseline one for both).
#define VGRAB_FORM_BODY inline __attribute__((always_inline))

template <class Sample>
VGRAB_FORM_BODY Sample Load(const uint8_t* row, size_t i) {
  Sample v;
  std::memcpy(&v, row + i * sizeof(Sample), sizeof v);
  return v;
}

template <class Sample, class Accumulate>
VGRAB_FORM_BODY void ReduceRows(const Frame& in, int32_t reduce, Frame& out, uint32_t* column, Accumulate accumulate) {
  const size_t samples = size_t(out.width) * size_t(reduce) * 3;
  const uint32_t area = uint32_t(reduce) * uint32_t(reduce);
  const ExactDivision divide(area);
  for (int32_t ty = 0; ty < out.height; ++ty) {
    for (int32_t dy = 0; dy < reduce; ++dy) {
      const int32_t top_down = ty * reduce + dy;
      const uint8_t* row = in.rows.data() + size_t(in.height - 1 - top_down) * in.stride;
      accumulate(row, column, samples, dy == 0);
    }
    uint8_t* o = out.rows.data() + size_t(out.height - 1 - ty) * out.stride;
    for (int32_t x = 0; x < out.width; ++x) {
      const uint32_t* block = column + size_t(x) * size_t(reduce) * 3;
      uint32_t sum[3] = {area / 2, area / 2, area / 2};
      for (int32_t dx = 0; dx < reduce; ++dx) {
        sum[0] += block[size_t(dx) * 3];
        sum[1] += block[size_t(dx) * 3 + 1];
        sum[2] += block[size_t(dx) * 3 + 2];
      }
      for (int c = 0; c < 3; ++c) {
        const uint32_t mean = divide(sum[c]);
        o[size_t(x) * 3 + size_t(c)] = sizeof(Sample) == 1 ? uint8_t(mean) : Narrow16(mean);
      }
    }
  }
}

// Adds (or, for a block's first row, sets) `n` samples of a row to the column sums.
template <class Sample>
void AccumulatePlain(const uint8_t* row, uint32_t* sums, size_t n, bool first) {
  for (size_t i = 0; i < n; ++i) sums[i] = (first ? 0 : sums[i]) + Load<Sample>(row, i);
}

void ReduceVectorPlainIsa(const Frame& in, int32_t reduce, Frame& out, uint32_t* column) {
  if (in.bits == 24) {
    ReduceRows<uint8_t>(in, reduce, out, column, &AccumulatePlain<uint8_t>);
  } else {
    ReduceRows<uint16_t>(in, reduce, out, column, &AccumulatePlain<uint16_t>);
  }
}

#if defined(__x86_64__)
// Eight samples a step widened to 32 bits; the plain loop finishes the row.
template <class Sample>
__attribute__((target("avx2"))) inline void AccumulateAvx2(const uint8_t* row, uint32_t* sums, size_t n,
                                                           bool first) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = sizeof(Sample) == 1
                          ? _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)))
                          : _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * i)));
    auto* at = reinterpret_cast<__m256i*>(sums + i);
    _mm256_storeu_si256(at, first ? v : _mm256_add_epi32(_mm256_loadu_si256(at), v));
  }
  for (; i < n; ++i) sums[i] = (first ? 0 : sums[i]) + Load<Sample>(row, i);
}

__attribute__((target("avx2"))) void ReduceVectorAvx2(const Frame& in, int32_t reduce, Frame& out,
                                                      uint32_t* column) {
  if (in.bits == 24) {
    ReduceRows<uint8_t>(in, reduce, out, column, [](const uint8_t* row, uint32_t* sums, size_t n, bool first) {
      AccumulateAvx2<uint8_t>(row, sums, n, first);
    });
  } else {
    ReduceRows<uint16_t>(in, reduce, out, column, [](const uint8_t* row, uint32_t* sums, size_t n, bool first) {
      AccumulateAvx2<uint16_t>(row, sums, n, first);
    });
  }
}
#endif

void ExpandRgb32Plain(const uint8_t* in, uint8_t* out, int32_t width) {
  for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
    const uint32_t pixel = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
    std::memcpy(out, &pixel, 4);
  }
}

#if defined(__x86_64__)
// Four pixels a step, each read 16 bytes for their 12: the steps stop while a whole
// read still lies in the row, and the plain form does the rest.
__attribute__((target("ssse3"))) void ExpandRgb32Ssse3(const uint8_t* in, uint8_t* out, int32_t width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
  int32_t x = 0;
  for (; x + 6 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * size_t(x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * size_t(x)), _mm_or_si128(_mm_shuffle_epi8(v, spread), alpha));
  }
  ExpandRgb32Plain(in + 3 * size_t(x), out + 4 * size_t(x), width - x);
}
#endif

}  // namespace

void vgrab::ExpandToRgb32(const uint8_t* in, uint8_t* out, int32_t width, Rgb32Form form) {
#if defined(__x86_64__)
  if (form == Rgb32Form::kVector && __builtin_cpu_supports("ssse3")) {
    ExpandRgb32Ssse3(in, out, width);
    return;
  }
#endif
  (void)form;
  ExpandRgb32Plain(in, out, width);
}

bool vgrab::BoxVectorAvailable() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void vgrab::ReduceBox(const Frame& in, int32_t reduce, Frame& out, BoxForm form) {
  out.width = in.width / reduce;
  out.height = in.height / reduce;
  out.bits = 24;
  out.stride = BitmapStride(out.width, 24);
  out.rows.resize(out.stride * size_t(out.height));
  if (form == BoxForm::kPlain || reduce > kVectorMaxReduce || out.width == 0 || out.height == 0) {
    ReducePlain(in, reduce, out);
    return;
  }
  std::vector<uint32_t> column(size_t(out.width) * size_t(reduce) * 3);
#if defined(__x86_64__)
  if (BoxVectorAvailable()) {
    ReduceVectorAvx2(in, reduce, out, column.data());
    return;
  }
#endif
  ReduceVectorPlainIsa(in, reduce, out, column.data());
}

FramePtr vgrab::PictureForDrawing(const FramePtr& frame, int32_t reduce) {
  if (frame == nullptr) return nullptr;
  reduce = std::clamp(reduce, 1, std::min(frame->width, frame->height));
  if (frame->bits == 24 && reduce == 1) return frame;
  const Frame& in = *frame;
  auto out = std::make_shared<Frame>();
  out->info = in.info;
  out->number = in.number;
  ReduceBox(in, reduce, *out, BoxForm::kVector);
  return out;
}

const uint8_t* Published::DrawingRows() const {
  std::call_once(drawing_once, [this] {
    const Frame& p = *picture;
    drawing_rows = std::make_unique_for_overwrite<uint8_t[]>(size_t(p.width) * 4 * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y) {
      ExpandToRgb32(p.rows.data() + size_t(y) * p.stride, drawing_rows.get() + size_t(y) * 4 * size_t(p.width),
                    p.width, Rgb32Form::kVector);
    }
  });
  return drawing_rows.get();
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
  // The shown picture's 32-bit rows where it is drawn whole (the view fits it or shows
  // it smaller); a part of a large frame is left to the painter, which converts only
  // what it draws.
  const bool own = picture == shown->picture && source.width() >= frame.width && source.height() >= frame.height;
  const QImage image = own ? QImage(shown->DrawingRows(), picture->width, picture->height,
                                    qsizetype(picture->width) * 4, QImage::Format_RGB32)
                           : QImage(picture->rows.data(), picture->width, picture->height,
                                    qsizetype(picture->stride), QImage::Format_BGR888);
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
