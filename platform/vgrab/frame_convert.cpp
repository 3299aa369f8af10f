#include "frame_convert.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VGRAB_HAVE_X86 1
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vgrab {
namespace {

constexpr int32_t kConvertMaxSide = 16384;

// YUV to RGB, BT.601 limited range (Y 16..235, U and V 16..240), as V4L2 webcams send
// it, in 8-bit fixed point:
//   C = Y - 16, D = U - 128, E = V - 128
//   R = clip((298 C + 409 E + 128) >> 8)
//   G = clip((298 C - 100 D - 208 E + 128) >> 8)
//   B = clip((298 C + 516 D + 128) >> 8)
// The shift is arithmetic (floor) and the +128 rounds to nearest; both forms compute
// exactly this, so their outputs are equal byte for byte.
constexpr int kCy = 298, kRv = 409, kGu = -100, kGv = -208, kBu = 516;

inline uint8_t Clip8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

inline void YuvPixel(int y, int d, int e, uint8_t* bgr) {
  const int c = kCy * (y - 16) + 128;
  bgr[0] = Clip8((c + kBu * d) >> 8);
  bgr[1] = Clip8((c + kGu * d + kGv * e) >> 8);
  bgr[2] = Clip8((c + kRv * e) >> 8);
}

// Pixels [x, width) of one YUYV row (x and width even).
void YuyvRowPlain(const uint8_t* src, int32_t x, int32_t width, uint8_t* dst) {
  for (; x < width; x += 2) {
    const uint8_t* p = src + size_t(x) * 2;
    const int d = p[1] - 128, e = p[3] - 128;
    YuvPixel(p[0], d, e, dst + size_t(x) * 3);
    YuvPixel(p[2], d, e, dst + size_t(x) * 3 + 3);
  }
}

#if VGRAB_HAVE_X86
#define VGRAB_AVX2 __attribute__((target("avx2")))

// Each pixel's (Y, U) and (Y, V) word pairs go through madd with the coefficient
// pairs, so every product and sum is the plain form's 32-bit arithmetic.
struct YuyvConstants {
  __m256i pick_u, pick_v, bias, k_b, k_gu, k_gv, k_r, round;
};

VGRAB_AVX2 inline __m256i WordPair(int low, int high) {
  return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(high)) << 16 | uint16_t(low)));
}

VGRAB_AVX2 inline YuyvConstants MakeYuyvConstants() {
  // Within each 128-bit lane the words are Y0 U0 Y1 V0 Y2 U1 Y3 V1.
  return {_mm256_setr_epi8(0, 1, 2, 3, 4, 5, 2, 3, 8, 9, 10, 11, 12, 13, 10, 11,  //
                           0, 1, 2, 3, 4, 5, 2, 3, 8, 9, 10, 11, 12, 13, 10, 11),
          _mm256_setr_epi8(0, 1, 6, 7, 4, 5, 6, 7, 8, 9, 14, 15, 12, 13, 14, 15,  //
                           0, 1, 6, 7, 4, 5, 6, 7, 8, 9, 14, 15, 12, 13, 14, 15),
          WordPair(-16, -128),
          WordPair(kCy, kBu),
          WordPair(kCy, kGu),
          WordPair(0, kGv),
          WordPair(kCy, kRv),
          _mm256_set1_epi32(128)};
}

// Eight pixels' words to their B, G and R values as 32-bit lanes.
VGRAB_AVX2 inline void YuyvChannels(const YuyvConstants& k, __m256i words, __m256i& b, __m256i& g, __m256i& r) {
  const __m256i cd = _mm256_add_epi16(_mm256_shuffle_epi8(words, k.pick_u), k.bias);
  const __m256i ce = _mm256_add_epi16(_mm256_shuffle_epi8(words, k.pick_v), k.bias);
  b = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(cd, k.k_b), k.round), 8);
  g = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(cd, k.k_gu), _mm256_madd_epi16(ce, k.k_gv)), k.round), 8);
  r = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(ce, k.k_r), k.round), 8);
}

// Two halves of eight 32-bit values to 16 bytes in pixel order; the saturating packs
// are the clip.
VGRAB_AVX2 inline __m128i YuyvBytes(__m256i lo, __m256i hi) {
  const __m256i w = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

VGRAB_AVX2 inline __m128i Interleave(__m128i b, __m128i g, __m128i r, __m128i mb, __m128i mg, __m128i mr) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, mb), _mm_shuffle_epi8(g, mg)), _mm_shuffle_epi8(r, mr));
}

// Sixteen pixels (32 bytes of YUYV) a step; answers the pixels done, the plain form
// finishes the row.
VGRAB_AVX2 int32_t YuyvRowAvx2(const uint8_t* src, int32_t width, uint8_t* dst) {
  const YuyvConstants k = MakeYuyvConstants();
  // 16 B, 16 G, 16 R bytes to 48 interleaved BGR bytes.
  const __m128i b0 = _mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
  const __m128i g0 = _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
  const __m128i r0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i b1 = _mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
  const __m128i g1 = _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
  const __m128i r1 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
  const __m128i b2 = _mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
  const __m128i g2 = _mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
  const __m128i r2 = _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);

  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8_t* p = src + size_t(x) * 2;
    const __m256i w0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256i w1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    __m256i bl, gl, rl, bh, gh, rh;
    YuyvChannels(k, w0, bl, gl, rl);
    YuyvChannels(k, w1, bh, gh, rh);
    const __m128i b = YuyvBytes(bl, bh), g = YuyvBytes(gl, gh), r = YuyvBytes(rl, rh);
    __m128i* o = reinterpret_cast<__m128i*>(dst + size_t(x) * 3);
    _mm_storeu_si128(o, Interleave(b, g, r, b0, g0, r0));
    _mm_storeu_si128(o + 1, Interleave(b, g, r, b1, g1, r1));
    _mm_storeu_si128(o + 2, Interleave(b, g, r, b2, g2, r2));
  }
  return x;
}
#endif

// Bytes `rows` rows of `row_bytes` need at `stride`, or 0 when that overflows.
size_t BytesNeeded(size_t stride, int32_t rows, size_t row_bytes) {
  if (rows <= 0) return 0;
  const size_t before_last = size_t(rows - 1);
  if (before_last != 0 && stride > (SIZE_MAX - row_bytes) / before_last) return 0;
  return stride * before_last + row_bytes;
}

// Fills out's geometry and sizes its rows; rows are overwritten in full, so the
// storage is reused without clearing.
void Shape(Frame& out, int32_t width, int32_t height, int bits) {
  out.width = width;
  out.height = height;
  out.bits = bits;
  out.stride = BitmapStride(width, bits);
  out.rows.resize(out.stride * size_t(height));
}

// Destination row pointer and step that turn input row 0 into the bottom row.
uint8_t* BottomRow(Frame& out) { return out.rows.data() + out.stride * size_t(out.height - 1); }

void ZeroPadding(Frame& out, size_t row_bytes) {
  if (row_bytes == out.stride) return;
  for (int32_t y = 0; y < out.height; ++y)
    std::memset(out.rows.data() + out.stride * size_t(y) + row_bytes, 0, out.stride - row_bytes);
}

}  // namespace

bool YuyvVectorAvailable() {
#if VGRAB_HAVE_X86
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void YuyvToBgr24(const uint8_t* src, size_t src_stride, int32_t width, int32_t height, uint8_t* dst,
                 ptrdiff_t dst_stride, YuyvForm form) {
  const bool vector = form == YuyvForm::kVector && YuyvVectorAvailable();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = src + src_stride * size_t(y);
    uint8_t* d = dst + dst_stride * ptrdiff_t(y);
    int32_t x = 0;
#if VGRAB_HAVE_X86
    if (vector) x = YuyvRowAvx2(s, width, d);
#else
    (void)vector;
#endif
    YuyvRowPlain(s, x, width, d);
  }
}

// The MJPEG decoder and the scaler to BGR24, kept between frames.
struct FrameConverter::Decoder {
  static constexpr int64_t kBlockSlack = 128;

  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  SwsContext* sws = nullptr;
  // swscale's vector writers run on past a row's end in whole blocks of pixels: they
  // write into FFmpeg's own padded frame, and the rows are copied from there.
  AVFrame* bgr = nullptr;
  // What `sws` was made for.
  AVPixelFormat sws_format = AV_PIX_FMT_NONE;
  bool sws_full_range = false;
  int32_t sws_width = 0, sws_height = 0;
  std::vector<uint8_t> padded;  // the packet's bytes with libavcodec's zeroed tail

  ~Decoder() {
    sws_freeContext(sws);
    av_frame_free(&bgr);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }

  bool Open() {
    const AVCodec* mjpeg = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (mjpeg == nullptr) return false;
    codec = avcodec_alloc_context3(mjpeg);
    packet = av_packet_alloc();
    picture = av_frame_alloc();
    if (codec == nullptr || packet == nullptr || picture == nullptr) return false;
    codec->thread_count = 1;
    return avcodec_open2(codec, mjpeg, nullptr) == 0;
  }

  bool Decode(const SourceFrame& in, Frame& out) {
    // A lying JPEG header must not make the decoder allocate beyond the announced size.
    // The decoder checks its buffer size, which it rounds up to whole blocks per side.
    codec->max_pixels = (int64_t(in.width) + kBlockSlack) * (int64_t(in.height) + kBlockSlack);
    padded.resize(in.data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(padded.data(), in.data.data(), in.data.size());
    std::memset(padded.data() + in.data.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet->data = padded.data();
    packet->size = int(in.data.size());
    const int sent = avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    if (sent < 0 || avcodec_receive_frame(codec, picture) < 0) return false;
    const bool ok = Scale(in, out);
    av_frame_unref(picture);
    return ok;
  }

  bool Scale(const SourceFrame& in, Frame& out) {
    if (picture->width != in.width || picture->height != in.height || picture->format < 0) return false;
    // JPEG pictures are full range; swscale takes the range as a detail of the plain
    // YUV formats rather than as the deprecated "J" formats.
    AVPixelFormat format = AVPixelFormat(picture->format);
    bool full_range = picture->color_range == AVCOL_RANGE_JPEG;
    switch (format) {
      case AV_PIX_FMT_YUVJ420P: format = AV_PIX_FMT_YUV420P, full_range = true; break;
      case AV_PIX_FMT_YUVJ422P: format = AV_PIX_FMT_YUV422P, full_range = true; break;
      case AV_PIX_FMT_YUVJ444P: format = AV_PIX_FMT_YUV444P, full_range = true; break;
      case AV_PIX_FMT_YUVJ440P: format = AV_PIX_FMT_YUV440P, full_range = true; break;
      default: break;
    }
    if (sws == nullptr || format != sws_format || full_range != sws_full_range || in.width != sws_width ||
        in.height != sws_height) {
      sws_freeContext(sws);
      sws = sws_getContext(in.width, in.height, format, in.width, in.height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr,
                           nullptr, nullptr);
      if (sws == nullptr) return false;
      const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
      sws_setColorspaceDetails(sws, coefficients, full_range ? 1 : 0, coefficients, 0, 0, 1 << 16, 1 << 16);
      sws_format = format, sws_full_range = full_range, sws_width = in.width, sws_height = in.height;
    }
    if (bgr == nullptr || bgr->width != in.width || bgr->height != in.height) {
      av_frame_free(&bgr);
      bgr = av_frame_alloc();
      if (bgr == nullptr) return false;
      bgr->width = in.width;
      bgr->height = in.height;
      bgr->format = AV_PIX_FMT_BGR24;
      if (av_frame_get_buffer(bgr, 64) < 0) {
        av_frame_free(&bgr);
        return false;
      }
    }
    if (sws_scale(sws, picture->data, picture->linesize, 0, picture->height, bgr->data, bgr->linesize) != picture->height)
      return false;
    Shape(out, in.width, in.height, 24);
    // Copied from the bottom row up: the decoder's top-down picture lands bottom-up.
    av_image_copy_plane(BottomRow(out), -int(out.stride), bgr->data[0], bgr->linesize[0], in.width * 3, in.height);
    ZeroPadding(out, size_t(in.width) * 3);
    return true;
  }
};

FrameConverter::FrameConverter() = default;
FrameConverter::~FrameConverter() = default;

size_t FrameConverter::OutputBytes(const SourceFrame& in) {
  if (in.width <= 0 || in.height <= 0 || in.width > kConvertMaxSide || in.height > kConvertMaxSide) return 0;
  return BitmapStride(in.width, in.form == PixelForm::kBgr48 ? 48 : 24) * size_t(in.height);
}

bool FrameConverter::Adoptable(const SourceFrame& in) {
  const bool bitmap = in.form == PixelForm::kBgr24 || in.form == PixelForm::kBgr48;
  const int bits = in.form == PixelForm::kBgr48 ? 48 : 24;
  const size_t bytes = OutputBytes(in);
  return bitmap && in.bottom_up && bytes != 0 && in.stride == BitmapStride(in.width, bits) && in.data.size() >= bytes;
}

bool FrameConverter::ConvertTaking(SourceFrame& in, Frame& out) {
  if (!Adoptable(in)) return Convert(in, out);
  const int bits = in.form == PixelForm::kBgr48 ? 48 : 24;
  out.width = in.width;
  out.height = in.height;
  out.bits = bits;
  out.stride = in.stride;
  out.rows.swap(in.data);
  out.rows.resize(OutputBytes(in));
  ZeroPadding(out, size_t(in.width) * size_t(bits / 8));
  return true;
}

bool FrameConverter::Convert(const SourceFrame& in, Frame& out) {
  if (in.width <= 0 || in.height <= 0 || in.width > kConvertMaxSide || in.height > kConvertMaxSide) return false;
  const int32_t w = in.width, h = in.height;
  const size_t have = in.data.size();

  switch (in.form) {
    case PixelForm::kBgr24:
    case PixelForm::kBgr48: {
      const int bits = in.form == PixelForm::kBgr24 ? 24 : 48;
      const size_t row = size_t(w) * size_t(bits / 8);
      const size_t stride = in.stride == 0 ? row : in.stride;
      const size_t need = BytesNeeded(stride, h, row);
      if (stride < row || need == 0 || need > have) return false;
      Shape(out, w, h, bits);
      for (int32_t y = 0; y < h; ++y) {
        // Output row 0 is the bottom one.
        const int32_t from = in.bottom_up ? y : h - 1 - y;
        std::memcpy(out.rows.data() + out.stride * size_t(y), in.data.data() + stride * size_t(from), row);
      }
      ZeroPadding(out, row);
      return true;
    }
    case PixelForm::kYuyv: {
      if (w % 2 != 0) return false;
      const size_t row = size_t(w) * 2;
      const size_t stride = in.stride == 0 ? row : in.stride;
      const size_t need = BytesNeeded(stride, h, row);
      if (stride < row || need == 0 || need > have) return false;
      Shape(out, w, h, 24);
      YuyvToBgr24(in.data.data(), stride, w, h, BottomRow(out), -ptrdiff_t(out.stride), YuyvForm::kVector);
      ZeroPadding(out, size_t(w) * 3);
      return true;
    }
    case PixelForm::kNv12: {
      if (w % 2 != 0 || h % 2 != 0) return false;
      const size_t row = size_t(w);
      const size_t stride = in.stride == 0 ? row : in.stride;
      // The chroma plane starts right after `h` luma rows of the same stride.
      const size_t luma = BytesNeeded(stride, h, stride);
      const size_t chroma = BytesNeeded(stride, h / 2, row);
      if (stride < row || luma == 0 || chroma == 0 || chroma > have || luma > have - chroma) return false;
      Shape(out, w, h, 24);
      const uint8_t* uv_plane = in.data.data() + luma;
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* ys = in.data.data() + stride * size_t(y);
        const uint8_t* uv = uv_plane + stride * size_t(y / 2);
        uint8_t* d = out.rows.data() + out.stride * size_t(h - 1 - y);
        for (int32_t x = 0; x < w; x += 2) {
          const int du = uv[x] - 128, ev = uv[x + 1] - 128;
          YuvPixel(ys[x], du, ev, d + size_t(x) * 3);
          YuvPixel(ys[x + 1], du, ev, d + size_t(x) * 3 + 3);
        }
      }
      ZeroPadding(out, size_t(w) * 3);
      return true;
    }
    case PixelForm::kGrey: {
      const size_t row = size_t(w);
      const size_t stride = in.stride == 0 ? row : in.stride;
      const size_t need = BytesNeeded(stride, h, row);
      if (stride < row || need == 0 || need > have) return false;
      Shape(out, w, h, 24);
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = in.data.data() + stride * size_t(y);
        uint8_t* d = out.rows.data() + out.stride * size_t(h - 1 - y);
        for (int32_t x = 0; x < w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
      }
      ZeroPadding(out, size_t(w) * 3);
      return true;
    }
    case PixelForm::kMjpeg: {
      if (have == 0 || have > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return false;
      if (!decoder_) {
        auto made = std::make_unique<Decoder>();
        if (!made->Open()) return false;
        decoder_ = std::move(made);
      }
      // A refused picture can leave the decoder's state half set up: start afresh.
      if (!decoder_->Decode(in, out)) {
        decoder_.reset();
        return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace vgrab
