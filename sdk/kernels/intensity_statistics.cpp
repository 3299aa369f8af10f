/*
 * Measures the brightness of a rectangle of a frame as a value from 0 to 255, or -1 when there is
 * no data or the clipped rectangle is empty. The rectangle is first clipped to the frame, and the
 * clipped pixel count is the divisor, except for the peak averages, which divide by the number of
 * brightest samples taken. Pixel rows are read bottom-up through RowOf, while the Isp functions
 * read colour sums stored behind the frame instead. No state is kept between calls; the peak
 * functions use the caller's histogram as working space.
 */
#include "kernels/intensity_statistics.h"

#include <algorithm>
#include <cstring>

#include "base/log/trace_log.h"

namespace ostrel {
namespace {

constexpr uint8_t kFormatVuyy = 6;
constexpr uint8_t kFormatUyvy = 11;
constexpr uint8_t kFormatRgb888 = 8;
constexpr uint8_t kFormatRaw12Pack = 12;

// These codes share the size of two samples per pixel in IspTrailerOffset; AvgIntensityYuv reads
// luma for 6 and 11 only.
bool IsYuvFormat(uint8_t format) { return format == 5 || format == 6 || format == 7 || format == 11; }

// Half-open: right and bottom are excluded. Check empty() before using the counts, because a
// negative difference would turn into a huge unsigned number.
struct Clip {
  int32_t left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
  uint64_t rows() const { return static_cast<uint64_t>(bottom - top); }
  uint64_t columns() const { return static_cast<uint64_t>(right - left); }
  uint64_t pixels() const { return rows() * columns(); }
};

// A rectangle from -3 to 700 in a frame 640 wide becomes 0 to 640. One that lies outside, or a
// frame without positive size, ends up empty, so a clip that passes the empty() test only
// addresses samples inside the frame.
Clip ClipTo(const IntensityRect& r, int32_t width, int32_t height) {
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

void LogBad(const char* tag, int32_t width, int32_t height, const IntensityRect& r) {
  OSTREL_TRACE("%s: bad, w = %d, h = %d, rc = [%d, %d, %d, %d]", tag, width, height, r.left, r.top,
               r.right, r.bottom);
}

// First sample of rectangle row y in a bottom-up buffer of rows `rowLength` long.
template <class T>
const T* RowOf(const T* data, int32_t height, int32_t y, size_t rowLength) {
  // Row 0 is the last row in memory: with height 4 it starts after three rows. The row length
  // counts elements of T, not pixels.
  return data + static_cast<size_t>(height - 1 - y) * rowLength;
}

template <class T>
uint64_t SumRect(const T* data, int32_t width, int32_t height, const Clip& c) {
  uint64_t sum = 0;
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const T* row = RowOf(data, height, y, static_cast<size_t>(width));
    uint64_t rowSum = 0;  // a row of 16-bit samples cannot overflow 64 bits
    for (int32_t x = c.left; x < c.right; ++x) rowSum += row[x];
    sum += rowSum;
  }
  return sum;
}

int Limit255(uint64_t mean) { return static_cast<int>(std::min<uint64_t>(mean, 255)); }

// Keeps the histogram size, 1 << depth, between 2 and 65536 levels.
int32_t ClampBitDepth(uint8_t bitDepth) { return std::clamp<int32_t>(bitDepth, 1, 16); }

// A 10-bit mean of 1023 becomes 255. Shallower depths are not scaled up, so 63 at 6 bits stays 63.
uint64_t ToEightBits(uint64_t mean, int32_t bitDepth) {
  return bitDepth > 8 ? mean >> (bitDepth - 8) : mean;
}

template <class T>
int PeakAverage(const char* tag, uint8_t percent, int32_t width, int32_t height,
                const IntensityRect& rect, int32_t bitDepth, const T* data,
                std::span<uint32_t> histogram) {
  const Clip c = ClipTo(rect, width, height);
  // A histogram shorter than this is refused like a missing image: 12 bits need 4096 entries.
  const size_t levels = size_t{1} << bitDepth;
  if (data == nullptr || c.empty() || histogram.size() < levels) {
    LogBad(tag, width, height, rect);
    return -1;
  }
  // Entries beyond the levels in use keep what the caller had there.
  std::fill_n(histogram.begin(), levels, 0u);
  // Samples above the nominal depth are counted in the top level, which keeps the index inside the
  // histogram.
  const T top = static_cast<T>(levels - 1);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const T* row = RowOf(data, height, y, static_cast<size_t>(width));
    for (int32_t x = c.left; x < c.right; ++x) ++histogram[std::min(row[x], top)];
  }
  // At least 1, so the division below is always defined.
  const uint64_t e = PeakSampleCount(c.rows(), c.columns(), percent);
  const uint64_t mean = ToEightBits(PeakSampleSum(histogram.first(levels), e) / e, bitDepth);
  OSTREL_TRACE("%s: %u", tag, static_cast<unsigned>(std::min<uint64_t>(mean, 0xFFFFFFFFu)));
  return Limit255(mean);
}

// The pixels are not read. The rectangle supplies only the divisor, so the result is a true mean
// only if the stored sums cover the same clipped rectangle.
template <class T>
int IspAverage(const char* tag, int32_t width, int32_t height, const IntensityRect& rect,
               uint8_t maxBitDepth, const T* data, uint8_t pixelFormat) {
  const Clip c = ClipTo(rect, width, height);
  if (data == nullptr || c.empty()) {
    LogBad(tag, width, height, rect);
    return -1;
  }
  // The buffer must reach 24 bytes past this offset, as its length is not known here.
  const auto* trailer = reinterpret_cast<const uint8_t*>(data) + IspTrailerOffset(width, height, pixelFormat, sizeof(T));
  int64_t rgb[3];
  // Copied because the offset need not be a multiple of eight: a 3 x 3 frame of single bytes puts
  // the sums at byte 9.
  std::memcpy(rgb, trailer, sizeof(rgb));
  const double y = static_cast<double>(rgb[1]) * 0.587 + static_cast<double>(rgb[0]) * 0.299 +
                   static_cast<double>(rgb[2]) * 0.114;
  // Sums come from the device: keep a hostile value inside the integer range.
  const int64_t luma = y >= 9.2e18 ? INT64_MAX : (y <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(y));
  int64_t mean = luma / static_cast<int64_t>(c.pixels());
  // Depths below 8 count as 8 and are not scaled; depth 12 divides the mean by 16.
  const int32_t depth = std::clamp<int32_t>(maxBitDepth, 8, 16);
  if (depth > 8) mean /= int64_t{1} << (depth - 8);
  OSTREL_TRACE("%s: %lld, rgb = %lld, %lld, %lld", "GetAverageIntensityIsp", static_cast<long long>(mean),
               static_cast<long long>(rgb[0]), static_cast<long long>(rgb[1]), static_cast<long long>(rgb[2]));
  return static_cast<int>(std::clamp<int64_t>(mean, 0, 255));
}

}  // namespace

uint64_t PeakSampleCount(uint64_t rows, uint64_t columns, uint8_t percent) {
  // For 250 samples and 10 percent the split gives 2 x 10 + 50 x 10 / 100 = 25.
  const uint64_t all = rows * columns;
  // all x percent / 100 without forming the product, which may exceed 64 bits.
  const uint64_t e = all / 100 * percent + all % 100 * percent / 100;
  // Zero percent still takes one sample, and more than 100 percent takes them all. The inner max
  // keeps the upper bound from falling below the lower one when there are no samples.
  return std::clamp<uint64_t>(e, 1, std::max<uint64_t>(all, 1));
}

uint64_t PeakSampleSum(std::span<const uint32_t> histogram, uint64_t count) {
  uint64_t taken = 0, sum = 0;
  // Walks from the brightest level down; the index is tested before it is decremented, so level 0
  // is included without wrapping.
  for (size_t v = histogram.size(); v-- > 0;) {
    const uint64_t c = histogram[v];
    // The last level gives only what is still needed. With two samples at level 3 and five at
    // level 2, a count of 4 yields 6 + 2 x 2 = 10.
    if (taken + c >= count) return sum + v * (count - taken);
    sum += v * c;
    taken += c;
  }
  // Reached when the histogram holds fewer samples than asked for; the sum then covers all of
  // them.
  return sum;
}

// Negative sizes count as 0, and formats not singled out take one sample per pixel.
uint64_t IspTrailerOffset(int32_t width, int32_t height, uint8_t pixelFormat, uint32_t sampleBytes) {
  const uint64_t pixels = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
  // Three bytes per two pixels, rounded up to a multiple of 16: 10 pixels take 15 bytes, so the
  // offset is 16. The sample size plays no part here.
  if (pixelFormat == kFormatRaw12Pack) return (pixels * 3 / 2 + 15) & ~uint64_t{15};
  if (pixelFormat == kFormatRgb888) return pixels * 3 * sampleBytes;
  if (IsYuvFormat(pixelFormat)) return pixels * 2 * sampleBytes;
  return pixels * sampleBytes;
}

int AvgIntensityByte(int32_t width, int32_t height, const IntensityRect& rect, const uint8_t* data) {
  const Clip c = ClipTo(rect, width, height);
  if (data == nullptr || c.empty()) {
    LogBad("AvgIntensityByte", width, height, rect);
    return -1;
  }
  const uint64_t mean = SumRect(data, width, height, c) / c.pixels();
  OSTREL_TRACE("%s: %u", "AvgIntensityByte", static_cast<unsigned>(mean));
  return Limit255(mean);
}

int AvgIntensityUshort(int32_t width, int32_t height, const IntensityRect& rect, uint8_t bitDepth,
                       const uint16_t* data) {
  const Clip c = ClipTo(rect, width, height);
  if (data == nullptr || c.empty()) {
    LogBad("AvgIntensityUshort", width, height, rect);
    return -1;
  }
  // Samples are not masked to the depth, so a 10-bit mean of 2000 scales to 500 and is then
  // limited to 255.
  const uint64_t mean = ToEightBits(SumRect(data, width, height, c) / c.pixels(), ClampBitDepth(bitDepth));
  OSTREL_TRACE("%s: %lld", "AvgIntensityUshort", static_cast<long long>(mean));
  return Limit255(mean);
}

int PeakAverageIntensityByte(uint8_t percent, int32_t width, int32_t height, const IntensityRect& rect,
                             const uint8_t* data, std::span<uint32_t> histogram) {
  // The fixed depth of 8 means the histogram needs at least 256 entries.
  return PeakAverage("PeakAverageIntensityByte", percent, width, height, rect, 8, data, histogram);
}

int PeakAverageIntensityUshort(uint8_t percent, int32_t width, int32_t height, const IntensityRect& rect,
                               uint8_t bitDepth, const uint16_t* data, std::span<uint32_t> histogram) {
  return PeakAverage("PeakAverageIntensityUshort", percent, width, height, rect, ClampBitDepth(bitDepth),
                     data, histogram);
}

// Table entries may be negative. A format other than the two handled leaves the sum at 0, so the
// answer is 0 and not -1.
int AvgIntensityYuv(int32_t width, int32_t height, const IntensityRect& rect, const uint8_t* data,
                    std::span<const int32_t, 256> lumaTable, uint8_t pixelFormat) {
  const Clip c = ClipTo(rect, width, height);
  if (data == nullptr || c.empty()) return -1;
  const size_t rowBytes = static_cast<size_t>(width) * 2;
  int64_t sum = 0;
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const uint8_t* row = RowOf(data, height, y, rowBytes);
    if (pixelFormat == kFormatVuyy) {
      // Groups of V, U, Y, Y per pixel pair: start at the pair holding `left` so only
      // luma bytes are read, and never step past the row.
      const size_t first = static_cast<size_t>(c.left & ~1) * 2 + 2;
      // For columns 2 to 5 (left 2, right 6) the start is byte 6 and there are two steps, reading
      // bytes 6, 7, 10 and 11.
      const size_t steps = static_cast<size_t>((c.right - (c.left & ~1) - 1) / 2) + 1;
      for (size_t s = 0, p = first; s < steps && p < rowBytes; ++s, p += 4) {
        sum += lumaTable[row[p]];
        if (p + 1 < rowBytes) sum += lumaTable[row[p + 1]];
      }
    } else if (pixelFormat == kFormatUyvy) {
      // Luma sits at the odd bytes: pixel 3 is byte 7.
      for (int32_t x = c.left; x < c.right; ++x) sum += lumaTable[row[static_cast<size_t>(x) * 2 + 1]];
    }
  }
  // The divisor is cast to signed because an unsigned one would turn a negative sum into a huge
  // positive value.
  const int64_t mean = sum / static_cast<int64_t>(c.pixels());
  OSTREL_TRACE("%s = %llu", "AvgIntensityYuv", static_cast<unsigned long long>(mean));
  return static_cast<int>(std::clamp<int64_t>(mean, 0, 255));
}

int AvgIntensityGmcy(int32_t width, int32_t height, const IntensityRect& rect, const uint8_t* data) {
  const Clip c = ClipTo(rect, width, height);
  if (data == nullptr || c.empty()) return -1;
  // Scales by 1.5 before dividing to keep the fraction: a sum of 7 over 2 pixels gives 10 / 2 = 5,
  // where dividing first would give 4. A mean of 170 already reaches 255.
  const uint64_t value = (SumRect(data, width, height, c) * 3 >> 1) / c.pixels();
  OSTREL_TRACE("%s = %u", "AvgIntensityGmcy", static_cast<unsigned>(std::min<uint64_t>(value, 0xFFFFFFFFu)));
  return Limit255(value);
}

int GetAverageIntensityIsp(int32_t width, int32_t height, const IntensityRect& rect, uint8_t maxBitDepth,
                           const uint8_t* data, uint8_t pixelFormat) {
  return IspAverage("GetAverageIntensityIsp", width, height, rect, maxBitDepth, data, pixelFormat);
}

int GetAverageIntensityIsp16(int32_t width, int32_t height, const IntensityRect& rect, uint8_t maxBitDepth,
                             const uint16_t* data, uint8_t pixelFormat) {
  // Shares the trace tag of the 8-bit form, but two-byte samples double the trailer offset for
  // every format except the packed 12-bit one.
  return IspAverage("GetAverageIntensityIsp", width, height, rect, maxBitDepth, data, pixelFormat);
}

}  // namespace ostrel
