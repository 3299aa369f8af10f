/*
 * Draws the simulated sensor's pictures pixel by pixel and packs finished rows as JPEG. A frame
 * starts from scene values cached for its size, passes through a brightness table built from
 * exposure and gain, then gets a repeating table of small offsets added, with grey and negative
 * applied last. Rendering and subtraction read the same offset table at the same top-down
 * coordinates, which is what lets one undo the other. Stored rows are bottom-up, so the JPEG
 * encoder turns them over and swaps blue with red.
 */
#include "sim_pattern.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <memory>
#include <mutex>

#include "camsim/test_chart.h"

namespace varnix {
namespace {

// Scene values stay below half of the clip level, so doubling the exposure doubles
// them exactly (within rounding), and the clip leaves room for the offsets.
constexpr int kClip = 248;
// Scene value of the moving bar in all channels; doubled it is 220, still under the clip.
constexpr int kBar = 110;
constexpr int kOffsetPeriod = 64;

// Filled at compile time, so the table needs no lock and has no initialisation order to respect.
struct OffsetTable {
  std::array<uint8_t, kOffsetPeriod * kOffsetPeriod * 3> v{};
  constexpr OffsetTable() {
    for (uint32_t y = 0; y < kOffsetPeriod; ++y)
      for (uint32_t x = 0; x < kOffsetPeriod; ++x)
        for (uint32_t c = 0; c < 3; ++c) {
          uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ (c + 1) * 0xC2B2AE3Du;
          h ^= h >> 15;
          h *= 0x2C1B3C6Du;
          h ^= h >> 12;
          // Three bits give 0..7, so the brightest sum is 248 + 7 = 255 and still fits a byte.
          v[(y * kOffsetPeriod + x) * 3 + c] = uint8_t(h & 7);
        }
  }
};
constexpr OffsetTable kOffsets;

// Coordinates must not be negative, because % would keep the sign. The pattern repeats after 64
// pixels: (70, 1) reads cell (6, 1), which starts at byte (1 * 64 + 6) * 3 = 210.
const uint8_t* OffsetsAt(int x, int y) {
  return &kOffsets.v[(size_t(y % kOffsetPeriod) * kOffsetPeriod + size_t(x % kOffsetPeriod)) * 3];
}

// Scene value -> exposed value, for this frame's exposure and gain.
std::array<uint8_t, 256> ExposureTable(int32_t exposure_us, int32_t gain_percent) {
  std::array<uint8_t, 256> lut{};
  // 10000 us at 100 percent gives 1000000, which leaves values unchanged; 20000 us turns 110 into
  // 220. At 1 us even 120 rounds to 0, so such a frame holds nothing but offsets. Long exposures
  // would overflow 32 bits.
  const int64_t scale = int64_t(exposure_us) * gain_percent;
  for (int i = 0; i < 256; ++i) {
    const int64_t v = (i * scale + 500000) / 1000000;
    lut[i] = uint8_t(v > kClip ? kClip : v);
  }
  return lut;
}

// The chart's scene values (blue, green, red and luma, 0..kSceneFull) at one size,
// top row first: drawn once a size, then exposed every frame.
constexpr float kSceneFull = 120.0f;
struct Scene {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 4>> values;
};

// Keeps one size, so alternating between two sizes redraws the chart at each switch. The shared
// pointer keeps a scene alive for a caller that is still rendering from it when another size
// replaces it.
std::shared_ptr<const Scene> SceneOf(int w, int h) {
  static std::mutex mu;
  static std::shared_ptr<const Scene> last;
  std::lock_guard lock(mu);
  if (last != nullptr && last->width == w && last->height == h) return last;
  auto scene = std::make_shared<Scene>();
  scene->width = w;
  scene->height = h;
  scene->values.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const camsim::ChartRgb c = camsim::ChartColour(uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
      const float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
      const auto v = [](float f) { return uint8_t(f * kSceneFull + 0.5f); };
      scene->values[size_t(y) * size_t(w) + size_t(x)] = {v(c.b), v(c.g), v(c.r), v(luma)};
    }
  }
  last = scene;
  return last;
}

}  // namespace

// Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16 bytes.
size_t RowStride(int width, int bits) { return ((size_t(width) * size_t(bits) + 31) / 32) * 4; }

VarnixBitmapHeader MakeHeader(int width, int height, int bits) {
  VarnixBitmapHeader h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(bits);
  h.biCompression = 0;
  h.biSizeImage = uint32_t(RowStride(width, bits) * size_t(height));
  h.biClrUsed = bits == 8 ? 256 : 0;
  return h;
}

uint8_t FixedOffset(int x, int y, int c) { return OffsetsAt(x, y)[c]; }

void RenderPattern(const PatternLayout& layout, std::vector<uint8_t>& out, std::vector<uint8_t>& header_block) {
  const int w = layout.width, h = layout.height;
  const int bits = layout.mono ? 8 : 24;
  const size_t stride = RowStride(w, bits);
  out.resize(stride * size_t(h));
  const VarnixBitmapHeader header = MakeHeader(w, h, bits);
  header_block.resize(sizeof header + (layout.mono ? 1024 : 0));
  std::memcpy(header_block.data(), &header, sizeof header);
  for (int i = 0; layout.mono && i < 256; ++i) {
    uint8_t* q = header_block.data() + sizeof header + 4 * i;
    q[0] = q[1] = q[2] = uint8_t(i);
    q[3] = 0;
  }

  const auto lut = ExposureTable(layout.exposure_us, layout.gain_percent);
  const std::shared_ptr<const Scene> scene = SceneOf(w, h);
  const int bar_width = w / 16 > 0 ? w / 16 : 1;
  // At 1920 pixels the bar moves 30 a frame and is back at the left edge after 64 frames. The
  // minimum of 1 keeps it moving on very narrow pictures.
  const int step = w / 64 > 0 ? w / 64 : 1;
  const int bar_x = int((layout.frame * step) % w);
  for (int r = 0; r < h; ++r) {
    uint8_t* row = out.data() + size_t(r) * stride;
    // The buffer is reused between frames and resize keeps old bytes, so the padding is cleared
    // explicitly.
    std::memset(row + size_t(w) * (bits / 8), 0, stride - size_t(w) * (bits / 8));
    const int shown_y = h - 1 - r;  // rows are stored bottom-up
    const int y = layout.vflip ? h - 1 - shown_y : shown_y;
    for (int shown_x = 0; shown_x < w; ++shown_x) {
      const int x = layout.hflip ? w - 1 - shown_x : shown_x;
      const bool in_bar = x >= bar_x && x < bar_x + bar_width;
      // Looked up at the sensor position, after undoing the flips, so the offsets move together
      // with the picture.
      const uint8_t* off = OffsetsAt(x, y);
      const std::array<uint8_t, 4>& at = scene->values[size_t(y) * size_t(w) + size_t(x)];
      if (layout.mono) {
        const int base = in_bar ? kBar : at[3];
        const int v = lut[base] + off[0];
        row[shown_x] = uint8_t(layout.negative ? 255 - v : v);
        continue;
      }
      int b = in_bar ? kBar : at[0];
      int g = in_bar ? kBar : at[1];
      int rr = in_bar ? kBar : at[2];
      b = lut[b] + off[0];
      g = lut[g] + off[1];
      rr = lut[rr] + off[2];
      // The weights add up to 256, so equal channels keep their value. This runs before the
      // inversion, which then acts on the grey value.
      if (layout.grey) b = g = rr = (b * 29 + g * 150 + rr * 77 + 128) >> 8;
      if (layout.negative) {
        b = 255 - b;
        g = 255 - g;
        rr = 255 - rr;
      }
      uint8_t* p = row + size_t(shown_x) * 3;
      p[0] = uint8_t(b);
      p[1] = uint8_t(g);
      p[2] = uint8_t(rr);
    }
  }
}

void SubtractFixedPattern(uint8_t* rows, int width, int height) {
  const size_t stride = RowStride(width, 24);
  for (int r = 0; r < height; ++r) {
    uint8_t* p = rows + size_t(r) * stride;
    const int y = height - 1 - r;
    for (int x = 0; x < width; ++x, p += 3) {
      const uint8_t* off = OffsetsAt(x, y);
      // Stops at 0, since a pixel darker than its offset would otherwise wrap round to a bright
      // value.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] > off[c] ? p[c] - off[c] : 0);
    }
  }
}

namespace {

// The libjpeg manager must stay the first member: OnJpegError casts its address back to the whole
// struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg requires that this handler never returns, and its default one ends the process.
void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const uint8_t* rows, int width, int height, int quality) {
  // Plain data only between setjmp and a longjmp: nothing with a destructor is
  // skipped. The encoder writes into a buffer it allocates itself.
  jpeg_compress_struct cinfo{};
  JpegError err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> line(size_t(width) * 3);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  // Set before the compressor is created, so that an error during creation already has a place to
  // land.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = RowStride(width, 24);
  while (cinfo.next_scanline < cinfo.image_height) {
    // JPEG wants the top row first, which is the last one stored.
    const uint8_t* src = rows + size_t(height - 1 - int(cinfo.next_scanline)) * stride;
    for (int x = 0; x < width; ++x) {
      line[size_t(x) * 3] = src[x * 3 + 2];
      line[size_t(x) * 3 + 1] = src[x * 3 + 1];
      line[size_t(x) * 3 + 2] = src[x * 3];
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace varnix
