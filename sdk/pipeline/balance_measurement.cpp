/*
 * Averages a rectangle of the current frame and turns the result into white balance gains or black
 * levels. Each WBInit or BBInit entry picks a sample type, a rectangle and a trailer offset, then
 * calls Measure, which clips the rectangle through FrameRect and either takes the camera's sums or
 * adds up samples. The resulting Sums go to a finishing step only when something was measured, so
 * a refused rectangle leaves the current settings alone. AwbDue is separate: it consumes
 * AwbRequest and keeps its timing state in AwbTick.
 */
#include "pipeline/balance_measurement.h"

#include <algorithm>
#include <cstring>

#include "base/log/trace_log.h"
#include "pipeline/colour_tone.h"
#include "pipeline/frame_trailer.h"
#include "pipeline/white_balance.h"
#include "win/clock.h"

namespace ostrel {

namespace {

enum class Kind { kRaw, kRgb, kMono };

struct Sums {
  double sum[3] = {};
  uint32_t count[3] = {};
  bool measured = false;
};

struct Rect {
  int32_t l, t, r, b;
};

// Steps 1 and 2: the rectangle in frame coordinates, clipped; false when there is
// nothing to measure.
bool FrameRect(const Pipeline& p, const int32_t* px, const PlBalanceFrame& f, const char* tag, Rect& out, int32_t& w,
               int32_t& h) {
  Rect rc{px[0], px[1], px[2], px[3]};
  w = p.Width;
  h = p.Height;
  if (const int32_t* roi = f.Roi) {
    // A rectangle reaching outside the region is refused, not clipped; only without a region does
    // the clip below shorten it, as 600..900 becomes 600..700 in a frame 700 wide.
    if (rc.l < roi[0] || rc.r > roi[2] || rc.t < roi[1] || rc.b > roi[3]) {
      OSTREL_TRACE("%s: bad rc, ae = [%d, %d, %d, %d], roi = [%d, %d, %d, %d]", tag, rc.l, rc.t, rc.r, rc.b, roi[0],
                   roi[1], roi[2], roi[3]);
      return false;
    }
    rc = {rc.l - roi[0], rc.t - roi[1], rc.r - roi[0], rc.b - roi[1]};
    w = roi[2] - roi[0];
    h = roi[3] - roi[1];
  }
  out = {std::max(rc.l, 0), std::max(rc.t, 0), std::min(rc.r, w), std::min(rc.b, h)};
  return out.l < out.r && out.t < out.b;
}

int64_t TrailerSum(const uint8_t* trailer, size_t offset, int k) {
  int64_t v = 0;
  // Copied bytewise because the trailer follows image bytes and need not be aligned for a 64-bit
  // read.
  std::memcpy(&v, trailer + offset + 8 * size_t(k), sizeof v);
  return v;
}

template <typename S>
Sums Measure(const Pipeline& p, const PlBalanceFrame& f, const int32_t* rect_px, Kind kind, bool camera_sums,
             size_t trailer_offset, const char* tag) {
  Sums s;
  Rect rc{};
  int32_t w = 0, h = 0;
  if (f.Samples == nullptr || !FrameRect(p, rect_px, f, tag, rc, w, h)) return s;
  s.measured = true;
  if (camera_sums && f.Trailer != nullptr) {
    // Each camera sum is divided by the whole rectangle's area, taken before any skip and even for
    // Bayer frames: a sum of 80 over 4 x 4 pixels gives 5.
    const uint32_t area = uint32_t(int64_t(rc.b - rc.t) * (rc.r - rc.l));
    const int n = kind == Kind::kMono ? 1 : 3;
    for (int k = 0; k < n; ++k) {
      s.sum[k] = double(TrailerSum(f.Trailer, trailer_offset, k));
      s.count[k] = area;
    }
    if (kind == Kind::kMono) OSTREL_TRACE("%s: isp, %.1f", tag, s.sum[0]);
    else OSTREL_TRACE("%s: isp, %.1f, %.1f, %.1f", tag, s.sum[0], s.sum[1], s.sum[2]);
    return s;
  }
  if (f.Factor > 1) {
    // Clearing the low bit keeps the edges on whole Bayer cells: with factor 2, 101 becomes 50 and
    // 203 becomes 101, then 100, so columns 50 to 99 are measured.
    const auto skip = [&](int32_t v) { return (v / f.Factor) & ~1; };
    w = skip(w);
    h = skip(h);
    rc = {skip(rc.l), skip(rc.t), skip(rc.r), skip(rc.b)};
    rc.r = std::min(rc.r, w);
    rc.b = std::min(rc.b, h);
  }
  const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;
  const auto* samples = static_cast<const S*>(f.Samples);
  // Only RGB rows carry padding; raw and grey rows are exactly w samples apart.
  const size_t row = kind == Kind::kRgb ? OutputRowSamples8(w, p.OutChannels) : size_t(w);
  const uint8_t step = kind == Kind::kRgb ? p.OutChannels : 1;
  for (int32_t y = rc.t; y < rc.b; ++y) {
    // Rows are stored bottom-up, so image row 0 is the last one in memory.
    const int32_t stored = h - 1 - y;
    const S* line = samples + row * size_t(stored);
    for (int32_t x = rc.l; x < rc.r; ++x) {
      const S* px = line + size_t(x) * step;
      if (kind == Kind::kRgb) {
        // Sums are kept red, green, blue whatever the byte order.
        for (int c = 0; c < 3; ++c) s.sum[c] += px[bgr ? 2 - c : c];
        ++s.count[0];
      } else if (kind == Kind::kMono) {
        s.sum[0] += px[0];
        ++s.count[0];
      } else {
        // The table is indexed by pattern, column parity and the parity of the stored row, not of
        // y: pattern 1, x = 3, stored row 2 reads entry 4 + 2 + 0 = 6.
        const uint8_t channel = p.BayerChannel[4 * (f.Pattern & 3) + 2 * (x & 1) + (stored & 1)].load();
        // The table's channel follows the output byte order, so BGR swaps 0 and 2 to keep red in
        // sum[0].
        const int colour = bgr ? 2 - channel : channel;
        s.sum[colour] += px[0];
        ++s.count[colour];
      }
    }
  }
  if (kind == Kind::kRgb) s.count[1] = s.count[2] = s.count[0];
  if (kind == Kind::kMono) OSTREL_TRACE("%s: software, %.1f", tag, s.sum[0]);
  else OSTREL_TRACE("%s: software, %.1f, %.1f, %.1f", tag, s.sum[0], s.sum[1], s.sum[2]);
  return s;
}

// trunc(sum / count), its low 16 bits as the level; camera sums may be anything, so the
// mean is kept inside 32 bits first.
int16_t Level(double sum, uint32_t count) {
  if (count == 0) return 0;
  // Converting a double outside the int32_t range is undefined, hence the clamp; the cast below
  // then keeps the low 16 bits, so a mean of 40000 is stored as -25536.
  const double mean = std::clamp(sum / count, -2147483648.0, 2147483647.0);
  return int16_t(uint16_t(uint32_t(int32_t(mean))));
}

bool IspWhiteBalance(const Pipeline& p) { return PlHasIsp(p); }

template <typename S>
Sums MeasureRaw(Pipeline& p, const PlBalanceFrame& f, const int32_t* rect, bool camera, size_t offset, const char* tag) {
  return Measure<S>(p, f, rect, Kind::kRaw, camera, offset, tag);
}

}  // namespace

bool AwbDue(Pipeline& p) {
  // Reading and clearing in one atomic step keeps a request that arrives meanwhile for the next
  // call.
  if (p.AwbRequest.exchange(0) != 0) {
    p.AwbTick = 0;
    return true;
  }
  const int32_t v = PL_SettingsSnapshot(p).AwbContinuous;
  if (v == 0) return false;
  if (v > 0) {
    const uint32_t now = win::TickCount();
    // Unsigned subtraction stays correct when the tick count wraps; an elapsed time exactly equal
    // to the interval is not yet due.
    if (now - p.AwbTick > uint32_t(v)) {
      p.AwbTick = now;
      return true;
    }
    return false;
  }
  ++p.AwbTick;
  // A negative setting skips every |v|-th call: -3 gives run, run, skip, and -1 never runs.
  // Widening before the negation keeps the lowest int32_t value from overflowing.
  return p.AwbTick % uint32_t(-int64_t(v)) != 0;
}

void FinishAbbOnce(Pipeline& p, double sr, double sg, double sb, uint32_t nr, uint32_t ng, uint32_t nb) {
  const int16_t levels[3] = {Level(sr, nr), Level(sg, ng), Level(sb, nb)};
  PL_StoreBlackLevels(p, levels);
  if (p.IspBlackBalance != 0) p.Callbacks.BbLevelNotify(levels);
}

void WBInitRaw(Pipeline& p, const PlBalanceFrame& f) {
  const Sums s = p.Form16 ? MeasureRaw<uint16_t>(p, f, p.AwbRectPx, IspWhiteBalance(p), kTrailerWbSums, "WBInitRaw")
                          : MeasureRaw<uint8_t>(p, f, p.AwbRectPx, IspWhiteBalance(p), kTrailerWbSums, "WBInitRaw");
  if (!s.measured) return;
  (p.Form16 ? &FinishAwbOnce16 : &FinishAwbOnce)(p, s.sum[0], s.sum[1], s.sum[2], s.count[0], s.count[1], s.count[2]);
}

void BBInitRaw(Pipeline& p, const PlBalanceFrame& f) {
  const bool camera = p.IspBlackBalance != 0;
  const Sums s = p.Form16 ? MeasureRaw<uint16_t>(p, f, p.AbbRectPx, camera, kTrailerBbSums, "BBInitRaw")
                          : MeasureRaw<uint8_t>(p, f, p.AbbRectPx, camera, kTrailerBbSums, "BBInitRaw");
  if (s.measured) FinishAbbOnce(p, s.sum[0], s.sum[1], s.sum[2], s.count[0], s.count[1], s.count[2]);
}

void WBInitBmp(Pipeline& p, const PlBalanceFrame& f) {
  // The converted image is 8-bit even when the pipeline's form is 16-bit, so Form16 is not
  // consulted here.
  const Sums s = Measure<uint8_t>(p, f, p.AwbRectPx, Kind::kRgb, IspWhiteBalance(p), kTrailerWbSums, "WBInitBmp");
  if (s.measured) FinishAwbOnce(p, s.sum[0], s.sum[1], s.sum[2], s.count[0], s.count[1], s.count[2]);
}

void BBInitBmp(Pipeline& p, const PlBalanceFrame& f) {
  const Sums s =
      Measure<uint8_t>(p, f, p.AbbRectPx, Kind::kRgb, p.IspBlackBalance != 0, kTrailerBbSums, "BBInitBmp");
  if (s.measured) FinishAbbOnce(p, s.sum[0], s.sum[1], s.sum[2], s.count[0], s.count[1], s.count[2]);
}

void BBInitMono(Pipeline& p, const PlBalanceFrame& f) {
  const bool camera = p.IspBlackBalance != 0;
  const Sums s = p.Form16 ? Measure<uint16_t>(p, f, p.AbbRectPx, Kind::kMono, camera, kTrailerMonoBbSum, "BBInitMono")
                          : Measure<uint8_t>(p, f, p.AbbRectPx, Kind::kMono, camera, kTrailerMonoBbSum, "BBInitMono");
  if (!s.measured) return;
  const int16_t level = Level(s.sum[0], s.count[0]);
  const int16_t levels[3] = {level, level, level};
  PL_StoreBlackLevels(p, levels);
  if (camera) p.Callbacks.BbLevelNotify(levels);
}

}  // namespace ostrel
