#include "kernels/debayer_raw.h"

#include <cstring>
#include <memory>
#include <new>

#include "ostrel.h"
#include "base/log/trace_log.h"
#include "kernels/frame_helpers.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/bayer_border.h"
#include "kernels/demosaic_bilinear.h"
#include "kernels/vector_routines.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

inline constexpr uint32_t kFourccYuy2 = 0x32595559;  // "YUY2"
inline constexpr uint32_t kFourccYuyv = 0x56595559;  // "YUYV"
inline constexpr uint32_t kFourccMono = 0x4F4E4F4D;  // "MONO"
inline constexpr uint32_t kFourccGrey = 0x59595959;  // "YYYY"

template <typename T>
DemosaicArgs<T> RawArgs(uint32_t fourcc, int32_t width, int32_t height, const T* src, T* dst,
                        size_t out_stride, uint8_t bits, uint8_t channels) {
  DemosaicArgs<T> a;
  a.raw = src;
  a.raw_stride = size_t(width);
  a.out = dst;
  a.out_stride = out_stride;
  a.width = width;
  a.height = height;
  a.bayer_index = ArrangementFromFourcc(fourcc);
  // The export's fixed table: "RGGB" puts position 2 at the top-left cell, so pixels
  // come out blue first.
  a.arrangement = kArrangementBgr.data();
  a.bit_depth = bits;
  a.out_channels = channels;
  a.upside_down = true;  // row y of the image is output row y
  return a;
}

// Grey rows copied into the three colour samples (shifted right by `shift`); a fourth
// sample is 0. Rows top to bottom, `stride` samples apart in the output.
template <typename Src, typename Dst>
void CopyGrey(const void* input, void* output, size_t width, int32_t height, size_t channels,
              size_t stride, int shift) {
  const Src* src = static_cast<const Src*>(input);
  Dst* dst = static_cast<Dst*>(output);
  for (int32_t y = 0; y < height; ++y) {
    Dst* d = dst + size_t(y) * stride;
    const Src* s = src + size_t(y) * width;
    for (size_t x = 0; x < width; ++x, d += channels) {
      d[0] = d[1] = d[2] = Dst(s[x] >> shift);
      if (channels == 4) d[3] = 0;
    }
  }
}

// Grey frames: byte samples up to 8 bits, else 16-bit samples. 24 and 32 output bits
// take bytes (rows of 24 bits padded to 4 bytes), 48 and 64 words (48 padded to 4 bytes);
// 32- and 64-bit rows are unpadded anyway.
HRESULT ConvertGrey(int32_t width, int32_t height, const void* input, void* output, uint8_t bits,
                    uint8_t out_bits) {
  const size_t w = size_t(width);
  if (out_bits == 24 || out_bits == 32) {
    const size_t ch = out_bits / 8;
    const size_t stride = DemosaicOutStride8(w, ch);
    if (bits <= 8)
      CopyGrey<uint8_t, uint8_t>(input, output, w, height, ch, stride, 0);
    else
      CopyGrey<uint16_t, uint8_t>(input, output, w, height, ch, stride, bits - 8);
    return S_OK;
  }
  if ((out_bits == 48 || out_bits == 64) && bits > 8) {
    const size_t ch = out_bits / 16;
    CopyGrey<uint16_t, uint16_t>(input, output, w, height, ch, DemosaicOutStride16(w, ch), 0);
    return S_OK;
  }
  return E_INVALIDARG;
}

}  // namespace

int32_t DeBayerV2Raw(uint32_t fourcc, int32_t width, int32_t height, const void* src, void* dst,
                     uint8_t bits, uint8_t out_bits) {
  if (bits < 8 || bits > 16) return E_INVALIDARG;
  if (bits == 8 && out_bits != 24 && out_bits != 32) return E_INVALIDARG;
  if (bits > 8 && out_bits != 24 && out_bits != 32 && out_bits != 48 && out_bits != 64)
    return E_INVALIDARG;
  if (width < 4 || height < 4) return S_OK;  // border fill and kernel both stop
  const size_t w = size_t(width);
  if (bits == 8) {
    const uint8_t ch = out_bits / 8;
    DemosaicBilinear(RawArgs(fourcc, width, height, static_cast<const uint8_t*>(src),
                             static_cast<uint8_t*>(dst), DemosaicOutStride8(w, ch), bits, ch));
    return S_OK;
  }
  const uint16_t* src16 = static_cast<const uint16_t*>(src);
  if (out_bits >= 48) {
    const uint8_t ch = out_bits / 16;
    DemosaicBilinear16(RawArgs(fourcc, width, height, src16, static_cast<uint16_t*>(dst),
                               DemosaicOutStride16(w, ch), bits, ch));
    return S_OK;
  }
  const uint8_t ch = out_bits / 8;
  const size_t mid_stride = DemosaicOutStride16(w, ch);
  // Zeroed, so the fourth sample that the narrowing copies is 0 rather than stale memory.
  auto mid = std::make_unique<uint16_t[]>(mid_stride * size_t(height));
  DemosaicBilinear16(RawArgs(fourcc, width, height, src16, mid.get(), mid_stride, bits, ch));
  Narrow16To8(mid.get(), static_cast<uint8_t*>(dst), width, height, ch, bits,
              (PrivateFlag() & kFlagUseSimd) != 0);
  return S_OK;
}

}  // namespace ostrel

extern "C" OSTREL_API HRESULT Ostrel_deBayerV2(uint32_t fourcc, int32_t width, int32_t height,
                                               const void* input, void* output, uint8_t bits,
                                               uint8_t out_bits) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  if (width == 0 || height == 0) return S_OK;
  if (input == nullptr || output == nullptr) return E_POINTER;
  try {
    switch (fourcc) {
      case ostrel::kFourccYuy2:
      case ostrel::kFourccYuyv:
        // Pixel pairs of six bytes, rows unpadded; depth and output bits do not apply.
        // Blue first, as the Bayer conversions and the DIBs callers fill.
        ostrel::ConvertYuyv(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output),
                            uint32_t(width), uint32_t(height), ostrel::ColourOrder::kBlueFirst);
        return S_OK;
      case ostrel::kFourccMono:
      case ostrel::kFourccGrey:
        if (bits > 16) return E_INVALIDARG;
        return ostrel::ConvertGrey(width, height, input, output, bits, out_bits);
      default:
        return ostrel::DeBayerV2Raw(fourcc, width, height, input, output, bits, out_bits);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

extern "C" OSTREL_API HRESULT Ostrel_deBayer(uint32_t fourcc, int32_t width, int32_t height,
                                             const void* input, void* output, uint8_t bits) {
  return Ostrel_deBayerV2(fourcc, width, height, input, output, bits, 24);
}
