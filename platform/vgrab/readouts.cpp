// Read-outs of the live picture: pixels along a line, grey statistics, frame counts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine.h"
#include "rastio/dib_layout.h"

using namespace vgrab;

// Answers questions about the live picture without changing it, apart from the switch that turns
// grey on or off. The functions that read pixels take the newest published frame once and hold it
// for the whole call, so their numbers belong to one picture. Rows lie bottom-up in memory, so
// line y is found at height - 1 - y. The grey statistics of a handle are worked out by the
// function that takes plain rows. Bad arguments give kEInvalidArg, and having no frame yet gives
// kEFail.
int32_t vgrab_get_pixel(HVgrab h, const VgrabPoint* points, int32_t count, uint16_t* samples, int32_t* maximum,
                        int64_t* context) {
  if (h == nullptr || count < 0 || (count > 0 && (points == nullptr || samples == nullptr))) return kEInvalidArg;
  const PublishedPtr newest = h->Newest();
  if (newest == nullptr) return kEFail;
  const Frame& f = *newest->frame;
  int32_t written = 0;
  for (int32_t i = 0; i < count; ++i) {
    const VgrabPoint p = points[i];
    // Points outside the picture are skipped and leave no gap: with the second of three outside,
    // samples holds two triples and the result is 2.
    if (p.x < 0 || p.y < 0 || p.x >= f.width || p.y >= f.height) continue;
    const uint8_t* px = f.rows.data() + size_t(f.height - 1 - p.y) * f.stride + size_t(p.x) * size_t(f.bits / 8);
    uint16_t* s = samples + size_t(written) * 3;
    for (int c = 0; c < 3; ++c) {  // red, green, blue from blue-green-red
      const uint8_t* v = f.bits == 48 ? px + (2 - c) * 2 : px + (2 - c);
      s[c] = f.bits == 48 ? uint16_t(v[0] | v[1] << 8) : v[0];
    }
    ++written;
  }
  // Also filled in when count is 0, so a caller can ask for just the maximum and the frame number.
  if (maximum != nullptr) *maximum = f.bits == 48 ? 65535 : 255;
  if (context != nullptr) *context = int64_t(f.number);
  return written;
}

int32_t vgrab_greycalibration(VgrabGreyResult* out, const void* rows, int32_t bits, int32_t width, int32_t height,
                              const VgrabRect* area, const uint8_t* palette) {
  if (out == nullptr || rows == nullptr || area == nullptr) return kEInvalidArg;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return kEInvalidArg;
  if (!(bits == 8 || bits == 24 || bits == 32 || dib_layout::IsDeepBitCount(uint32_t(bits)))) return kEInvalidArg;
  if (bits == 8 && palette == nullptr) return kEInvalidArg;
  const int32_t left = std::max(0, area->left), top = std::max(0, area->top);
  const int32_t right = std::min(width, area->right), bottom = std::min(height, area->bottom);
  // An area that misses the picture entirely is an error, so n is at least 1 below.
  if (left >= right || top >= bottom) return kEFail;

  const bool deep = dib_layout::IsDeepBitCount(uint32_t(bits));
  const size_t stride = size_t(dib_layout::Stride(width, uint32_t(bits)));
  // Deep samples to the 8-bit scale, so every form of one picture gives one answer.
  const double scale = deep ? 255.0 / double(dib_layout::DeepSampleMax(uint32_t(bits))) : 1.0;
  const auto* base = static_cast<const uint8_t*>(rows);
  double mean = 0, m2 = 0, total = 0;
  uint64_t n = 0;
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = base + size_t(height - 1 - y) * stride;
    for (int32_t x = left; x < right; ++x) {
      double b, g, r;
      if (deep) {
        const uint8_t* p = row + size_t(x) * 6;
        b = (p[0] | p[1] << 8) * scale;
        g = (p[2] | p[3] << 8) * scale;
        r = (p[4] | p[5] << 8) * scale;
      } else {
        const uint8_t* p = bits == 8 ? palette + size_t(row[x]) * 4 : row + size_t(x) * size_t(bits / 8);
        b = p[0], g = p[1], r = p[2];
      }
      // The weights add up to 1, so grey stays on the 0 to 255 scale.
      const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
      total += grey;
      ++n;
      const double delta = grey - mean;  // Welford: steady over many pixels
      mean += delta / double(n);
      // Uses the mean before and after the update. Greys 10 and 20 give delta 10, mean 15 and m2 =
      // 10 * 5 = 50, a deviation of about 7.07.
      m2 += delta * (grey - mean);
    }
  }
  out->mean = mean;
  out->sum = uint64_t(std::llround(total));
  // Divides by n - 1, so a single pixel needs its own answer of 0.
  out->deviation = n > 1 ? std::sqrt(m2 / double(n - 1)) : 0.0;
  return kSOk;
}

int32_t vgrab_get_greycalibration(HVgrab h, VgrabGreyResult* out, const VgrabRect* area) {
  if (h == nullptr) return kEInvalidArg;
  const PublishedPtr newest = h->Newest();
  if (newest == nullptr) return kEFail;
  const Frame& f = *newest->frame;
  return vgrab_greycalibration(out, f.rows.data(), f.bits, f.width, f.height, area, nullptr);
}

int32_t vgrab_get_property(HVgrab h, char* frames, char* rate) {
  if (h == nullptr || frames == nullptr || rate == nullptr) return kEInvalidArg;
  // Both buffers must hold at least 64 characters. The count is cut to 32 bits and starts again
  // from 0 after 4294967295.
  std::snprintf(frames, 64, "%u", uint32_t(h->Received()));
  // The rate of the frames the count counts, dropped ones too.
  std::snprintf(rate, 64, "%.1f", h->ReceivedRate());
  return kSOk;
}

int32_t vgrab_put_chrome(HVgrab h, int32_t grey) {
  if (h == nullptr) return kEInvalidArg;
  h->set_grey(grey != 0);
  return kSOk;
}

// A source without colour counts as grey even when the switch is off; a null handle gives 0.
int vgrab_get_chrome(HVgrab h) { return h != nullptr && (h->grey() || !h->Colour()) ? 1 : 0; }
