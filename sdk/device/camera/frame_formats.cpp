#include "device/camera/frame_formats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "base/log/trace_log.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/binning.h"
#include "kernels/vector_routines.h"

namespace ostrel {
namespace {

constexpr std::array<RawFormat, kPixelFormatCount + 1> kRawFormats = {{
    {"RAW8", 1, 8, 8, true, false},
    {"RAW10", 2, 10, 10, true, true},
    {"RAW12", 2, 12, 12, true, true},
    {"RAW14", 2, 14, 14, true, true},
    {"RAW16", 2, 16, 16, true, true},
    {"YUV411", 2, 12, 8, false, false},
    {"VUYY", 2, 16, 8, false, false},
    {"YUV444", 3, 24, 8, false, false},
    {"RGB888", 3, 24, 8, false, false},
    {"GMCY8", 1, 8, 8, false, false},
    {"GMCY12", 2, 12, 12, false, false},
    {"UYVY", 2, 12, 8, false, false},
    {"RAW12PACK", 2, 12, 12, true, true},
    {"RAW11", 2, 11, 11, true, true},
    {"HDR8HL", 2, 16, 16, true, false},
    {"HDR10HL", 2, 16, 16, true, false},
    {"HDR11HL", 2, 16, 16, true, false},
    {"HDR12HL", 2, 16, 16, true, false},
    {"HDR14HL", 2, 16, 16, true, false},
    {"na", 1, 8, 8, false, false},
}};

struct OutputShape {
  uint32_t bits;
  uint32_t sample_bytes;
  uint32_t channels;
};
constexpr std::array<OutputShape, kOutputFormatCount> kOutputs = {{
    {24, 1, 3}, {48, 2, 3}, {32, 1, 4}, {8, 1, 1}, {16, 2, 1}, {64, 2, 4},
}};

// Row bytes of the caller's buffer for a pitch argument: 0 padded to 4 bytes, -1
// unpadded; the 32- and 64-bit forms never pad.
size_t CallerRow(uint32_t width, uint32_t bits, int32_t row_pitch) {
  if (row_pitch > 0) return size_t(row_pitch);
  if (row_pitch == 0) return RowBytes(width, bits);
  return size_t(width) * bits / 8;
}

HRESULT RefusePitch(int32_t row_pitch) {
  OSTREL_TRACE_ERROR("%s: E_OUTOFMEMORY, rowpitch = %d", "pullbuffer", row_pitch);
  return E_OUTOFMEMORY;
}

template <typename Sample>
void ConvertRow(const Sample* src, Sample* dst, uint32_t width, uint32_t from, uint32_t to, bool zero_fourth) {
  for (uint32_t x = 0; x < width; ++x, src += from, dst += to) {
    if (to == 1) {
      dst[0] = src[0];
      continue;
    }
    for (uint32_t c = 0; c < 3; ++c) dst[c] = from == 1 ? src[0] : src[c];
    if (to == 4 && from == 3 && zero_fourth) dst[3] = 0;
  }
}

// The 2 x 2 plain sum of 8-bit samples: each output byte is the sum of the four
// same-colour samples, truncated to 8 bits (the kernels hold sums at 255 instead).
void PlainSum2x2Wrapping(uint8_t* data, uint32_t width, uint32_t height, bool colour) {
  const uint32_t out_w = BinnedExtent(width, 2), out_h = BinnedExtent(height, 2);
  for (uint32_t y = 0; y < out_h; ++y) {
    for (uint32_t x = 0; x < out_w; ++x) {
      // Output (x, y) of one phase reads the 2 x 2 block of its colour.
      uint32_t sx = x, sy = y;
      if (colour) {
        sx = (x & ~1u) * 2 + (x & 1u);
        sy = (y & ~1u) * 2 + (y & 1u);
      } else {
        sx = x * 2;
        sy = y * 2;
      }
      const uint32_t step = colour ? 2 : 1;
      const uint32_t sum = uint32_t(data[size_t(sy) * width + sx]) + data[size_t(sy) * width + sx + step] +
                           data[size_t(sy + step) * width + sx] + data[size_t(sy + step) * width + sx + step];
      data[size_t(y) * out_w + x] = uint8_t(sum);
    }
  }
}

}  // namespace

const RawFormat& RawFormatOf(uint8_t pixel_format) {
  return kRawFormats[std::min<size_t>(pixel_format, kPixelFormatCount)];
}

uint32_t OutputBits(uint8_t output_format) {
  return output_format < kOutputFormatCount ? kOutputs[output_format].bits : 0;
}

HRESULT CheckBits(int32_t& bits, uint8_t output_format) {
  if (output_format >= kOutputFormatCount) {
    OSTREL_TRACE_ERROR("%s: invalidarg, e = %u", "CheckBits", unsigned(output_format));
    return E_INVALIDARG;
  }
  const OutputShape& shape = kOutputs[output_format];
  if (bits == 0) {
    bits = int32_t(shape.bits);
    return S_OK;
  }
  uint32_t wanted_sample = 0;
  if (bits == 8 || bits == 24 || bits == 32) wanted_sample = 1;
  if (bits == 16 || bits == 48 || bits == 64) wanted_sample = 2;
  if (wanted_sample == 0) {
    OSTREL_TRACE_ERROR("%s: invalidarg, bits = %d", "CheckBits", bits);
    return E_INVALIDARG;
  }
  if (wanted_sample != shape.sample_bytes) {
    OSTREL_TRACE_ERROR("%s: invalidarg, e = %u, bits = %d", "CheckBits", unsigned(output_format), bits);
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT CopyProcessedImage(const uint8_t* source, uint32_t width, uint32_t height, uint8_t output_format,
                           void* destination, int32_t bits, int32_t row_pitch) {
  if (output_format >= kOutputFormatCount || bits <= 0) return S_OK;
  const OutputShape& from = kOutputs[output_format];
  const uint32_t to_channels = uint32_t(bits) / (8 * from.sample_bytes);
  if (uint32_t(bits) % (8 * from.sample_bytes) != 0 || (to_channels != 1 && to_channels != 3 && to_channels != 4))
    return S_OK;
  const size_t want_row = size_t(width) * uint32_t(bits) / 8;
  const size_t row = CallerRow(width, uint32_t(bits), row_pitch);
  if (row < want_row) return RefusePitch(row_pitch);
  const size_t source_row = RowBytes(width, from.bits);
  auto* dst = static_cast<uint8_t*>(destination);
  if (to_channels == from.channels) {
    if (row == source_row) {
      std::memcpy(dst, source, source_row * height);
    } else {
      for (uint32_t y = 0; y < height; ++y) std::memcpy(dst + y * row, source + y * source_row, want_row);
    }
    return S_OK;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* s = source + y * source_row;
    uint8_t* d = dst + y * row;
    if (from.sample_bytes == 1) {
      ConvertRow(s, d, width, from.channels, to_channels, true);
    } else {
      // 16-bit rows may sit at any byte offset of a caller's buffer: work on copies.
      std::vector<uint16_t> in(size_t(width) * from.channels), out(size_t(width) * to_channels);
      std::memcpy(in.data(), s, in.size() * 2);
      std::memcpy(out.data(), d, out.size() * 2);
      ConvertRow(in.data(), out.data(), width, from.channels, to_channels, false);
      std::memcpy(d, out.data(), out.size() * 2);
    }
  }
  return S_OK;
}

HRESULT CopyRawImage(const uint8_t* source, uint32_t width, uint32_t height, uint32_t bytes_per_pixel,
                     void* destination, int32_t row_pitch) {
  const size_t row = size_t(width) * bytes_per_pixel;
  const size_t pitch = row_pitch <= 0 ? row : size_t(row_pitch);
  if (row_pitch > 0 && pitch < row) return RefusePitch(row_pitch);
  auto* dst = static_cast<uint8_t*>(destination);
  if (pitch == row) {
    std::memcpy(dst, source, row * height);
  } else {
    for (uint32_t y = 0; y < height; ++y) std::memcpy(dst + y * pitch, source + y * row, row);
  }
  return S_OK;
}

OstrelBitmapHeader ImageHeader(uint32_t width, uint32_t height, bool raw, uint8_t pixel_format,
                               uint8_t output_format, uint32_t fourcc) {
  OstrelBitmapHeader header{};
  header.biSize = 40;
  header.biPlanes = 1;
  header.biWidth = int32_t(width);
  header.biHeight = int32_t(height);
  if (raw) {
    const RawFormat& f = RawFormatOf(pixel_format);
    header.biBitCount = f.header_bits;
    header.biCompression = fourcc;
    header.biSizeImage = width * height * f.bytes_per_pixel;
  } else {
    const uint32_t bits = OutputBits(output_format);
    header.biBitCount = uint16_t(bits);
    header.biSizeImage = uint32_t(RowBytes(width, bits) * height);
  }
  return header;
}

uint32_t RawFourcc(uint8_t pixel_format, bool monochrome, uint8_t bayer, int32_t x0, int32_t y0) {
  auto code = [](const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
  };
  if (monochrome) return code("YYYY");
  switch (pixel_format) {
    case 5: return 0x31313459u;
    case 6: return code("VUYY");
    case 7: return 0x34343459u;
    case 8: return code("RGB8");
    case 9:
    case 10: return code("RGGB");
    case 11: return code("UYVY");
    default: break;
  }
  if (!RawFormatOf(pixel_format).mosaic || bayer > 3 || pixel_format >= kPixelFormatCount) return 0;
  return ShiftedFourcc(kBayerFourcc[bayer], x0, y0);
}

void PrepareFrame(uint8_t* data, uint32_t width, uint32_t height, uint8_t pixel_format,
                  const PrepareSettings& settings) {
  const RawFormat& format = RawFormatOf(pixel_format);
  if (settings.zero_offset != 0 && settings.software_zero_offset && format.zero_offset) {
    if (format.depth <= 8) {
      SubtractOffset8(data, int32_t(width), int32_t(height), settings.zero_offset);
    } else {
      SubtractOffset16(reinterpret_cast<uint16_t*>(data), int32_t(width), int32_t(height), settings.zero_offset);
    }
  }
  if (settings.bin_factor > 1) {
    if (format.mosaic && format.depth <= 8 && settings.bin_factor == 2 && settings.bin_method == 0x40) {
      PlainSum2x2Wrapping(data, width, height, settings.colour);
    } else if (format.mosaic) {
      BinRawFrame(data, width, height, format.depth, settings.bin_factor, settings.bin_method, settings.colour);
    } else if (pixel_format == 8) {
      if (Rgb888BinKernel kernel = SelectBinRgb888(settings.bin_factor, settings.bin_method)) kernel(data, width, height);
    }
    width = BinnedExtent(width, settings.bin_factor);
    height = BinnedExtent(height, settings.bin_factor);
  }
  if (settings.zero_padding && format.depth > 8 && format.depth < 16) {
    ShiftSamples16(reinterpret_cast<uint16_t*>(data), int32_t(width), int32_t(height), int16_t(16 - format.depth));
  }
}

}  // namespace ostrel
