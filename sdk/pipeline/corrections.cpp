/*
 * Learns the flat-field, dark and fixed-pattern tables from running frames and applies them in
 * place. A run is started by PL_StartCorrectionRun; then each frame passed to RunCorrections is
 * added to the sums, and the frame that reaches the wanted count builds the tables. Each
 * correction has its own mutex for its flags, sums and table pointer. Published tables are
 * replaced and not edited, so they can be applied after the mutex is released.
 */
#include "pipeline/corrections.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "pipeline/colour_tone.h"
#include "pipeline/raw_stage.h"

namespace ostrel {

namespace {

// One correction's state, as references into the pipeline. request is set while a run collects
// frames, acc_count counts them up to avg, ready says that tables exist, and enable says whether
// to apply them. Read and write these under mutex.
struct Slot {
  std::mutex& mutex;
  uint8_t& enable;
  uint8_t& request;
  uint8_t& ready;
  uint32_t& avg;
  uint32_t& acc_count;
  PlCorrectionRun& run;
  const std::function<void()>& callback;
  const char* tag;
};

Slot SlotOf(Pipeline& p, PlCorrection which) {
  switch (which) {
    case PlCorrection::kFlat:
      return {p.FfcMutex, p.FfcEnable, p.FfcRequest, p.FfcReady, p.FfcAvgCount, p.FfcAccCount, p.FfcRun,
              p.Callbacks.FfcCallback, "Ffc"};
    case PlCorrection::kDark:
      return {p.DfcMutex, p.DfcEnable, p.DfcRequest, p.DfcReady, p.DfcAvgCount, p.DfcAccCount, p.DfcRun,
              p.Callbacks.DfcCallback, "Dfc"};
    default:
      return {p.FpncMutex, p.FpncEnable, p.FpncRequest, p.FpncReady, p.FpncAvgCount, p.FpncAccCount, p.FpncRun,
              p.Callbacks.FpncCallback, "Fpnc"};
  }
}

// Every sample a correction touches: entry index (plane x w x h + y x w + x), the
// sample's address and its colour group (0 red, 1 green, 2 blue; grey frames 0).
template <typename S, typename Fn>
void EachEntry(const Pipeline& p, const PlCorrectionFrame& f, S* samples, Fn fn) {
  const size_t n = size_t(f.Width) * size_t(f.Height);
  if (f.Rgb) {
    const bool bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;
    const uint8_t ch = p.OutChannels;
    // RGB input is handled as 8-bit samples even in a 16-bit pipeline, hence the 8-bit row length,
    // which may include padding.
    const size_t row = OutputRowSamples8(f.Width, ch);
    for (int plane = 0; plane < 3; ++plane) {
      // The tables are in red, green, blue order whatever the image has: in a BGR image plane 0,
      // red, is read from position 2.
      const int pos = bgr ? 2 - plane : plane;
      for (int32_t y = 0; y < f.Height; ++y) {
        for (int32_t x = 0; x < f.Width; ++x) {
          const size_t i = size_t(plane) * n + size_t(y) * size_t(f.Width) + size_t(x);
          fn(i, samples[row * size_t(y) + size_t(x) * ch + size_t(pos)], plane);
        }
      }
    }
    return;
  }
  for (int32_t y = 0; y < f.Height; ++y) {
    for (int32_t x = 0; x < f.Width; ++x) {
      // Raw rows have no padding, so the entry index is also the sample index.
      const size_t i = size_t(y) * size_t(f.Width) + size_t(x);
      fn(i, samples[i], f.Mono ? 0 : BayerColourAt(f.Pattern, x, y));
    }
  }
}

// Channel sums and counts of an accumulator.
struct ChannelSums {
  // Doubles, because a channel's sum over a whole frame can pass 32 bits; whole numbers stay exact
  // up to 2^53.
  double sum[3] = {};
  double count[3] = {};
  bool AllPositive() const {
    for (int k = 0; k < 3; ++k) {
      // A group without entries is skipped, so grey frames, which use only group 0, can pass. A
      // group that is entirely black fails, as its mean could not serve as a gain reference.
      if (count[k] > 0 && !(sum[k] > 0)) return false;
    }
    return count[0] + count[1] + count[2] > 0;
  }
};

template <typename Fn>
void EachAccEntry(const PlCorrectionFrame& f, Fn fn) {
  // The colour group of an entry does not depend on the samples: walk a null frame.
  const size_t n = size_t(f.Width) * size_t(f.Height);
  for (int plane = 0; plane < (f.Rgb ? 3 : 1); ++plane) {
    for (int32_t y = 0; y < f.Height; ++y) {
      for (int32_t x = 0; x < f.Width; ++x) {
        // Must give the same index as EachEntry, which filled the sums.
        const size_t i = size_t(plane) * n + size_t(y) * size_t(f.Width) + size_t(x);
        fn(i, f.Rgb ? plane : (f.Mono ? 0 : BayerColourAt(f.Pattern, x, y)));
      }
    }
  }
}

ChannelSums SumsOf(const PlCorrectionFrame& f, const std::vector<uint32_t>& acc) {
  ChannelSums s;
  EachAccEntry(f, [&](size_t i, int k) {
    s.sum[k] += acc[i];
    s.count[k] += 1;
  });
  return s;
}

// Hot pixels of a dark frame: interior pixels whose weighted value (8-bit scale) is
// more than 16 above the weighted frame mean; none when that mean is above 64.
std::vector<std::pair<uint16_t, uint16_t>> FindDarkPixels(const Pipeline& p, const PlCorrectionFrame& f,
                                                          const std::vector<uint16_t>& dark) {
  std::vector<std::pair<uint16_t, uint16_t>> found;
  const int32_t w = f.Width;
  const int32_t h = f.Height;
  // The search leaves out a border of two pixels, so such a small frame has no interior.
  if (h <= 4 || w <= 4) return found;
  static constexpr double kWeight[3] = {0.299, 0.587, 0.114};
  const auto weight = [&](int32_t x, int32_t y) { return f.Mono ? 1.0 : kWeight[BayerColourAt(f.Pattern, x, y)]; };
  // Brings values to the 8-bit scale, so the limits 64 and 16 hold at any depth; at 12 bits the
  // scale is 16.
  const double scale = p.BitDepth > 8 ? double(1u << (p.BitDepth - 8)) : 1.0;
  double mean = 0;
  for (int32_t y = 2; y < h - 2; ++y) {
    for (int32_t x = 2; x < w - 2; ++x) mean += weight(x, y) * dark[size_t(y) * size_t(w) + size_t(x)];
  }
  mean = mean / (double(w) * double(h)) / scale;
  if (mean > 64) return found;
  const double threshold = mean + 16;
  for (int32_t y = 2; y < h - 2; ++y) {
    for (int32_t x = 2; x < w - 2; ++x) {
      // At 12 bits a green value of 800 weighs 800 x 0.587 / 16 = 29.35. With a mean of 5 the
      // threshold is 21, so the pixel is listed.
      if (weight(x, y) * dark[size_t(y) * size_t(w) + size_t(x)] / scale > threshold) {
        found.emplace_back(uint16_t(x), uint16_t(y));
      }
    }
  }
  return found;
}

// The tables at the end of a run; null when the sums leave nothing to build.
std::shared_ptr<PlCorrectionTables> BuildTables(const Pipeline& p, PlCorrection which, const PlCorrectionFrame& f,
                                                const PlCorrectionRun& run, uint32_t avg) {
  // Works on a copy, because frames in progress may still hold the published tables.
  auto t = run.Tables ? std::make_shared<PlCorrectionTables>(*run.Tables) : std::make_shared<PlCorrectionTables>();
  t->Width = f.Width;
  t->Height = f.Height;
  t->Planes = f.Rgb ? 3 : 1;
  const std::vector<uint32_t>& acc = run.Acc;
  const size_t entries = acc.size();
  avg = std::max<uint32_t>(avg, 1);
  if (which == PlCorrection::kDark) {
    t->Dark.resize(entries);
    // The average is cut to a whole number: a sum of 1603 over 16 frames gives 100.
    for (size_t i = 0; i < entries; ++i) t->Dark[i] = uint16_t(std::min<uint32_t>(acc[i] / avg, 0xFFFF));
    // Each run finds its own hot pixels; a list of an earlier run is replaced.
    t->DarkPixels = f.Rgb ? decltype(t->DarkPixels){} : FindDarkPixels(p, f, t->Dark);
    return t;
  }
  const ChannelSums s = SumsOf(f, acc);
  // The caller then keeps the earlier tables, if there are some.
  if (!s.AllPositive()) return nullptr;
  if (which == PlCorrection::kFlat) {
    // The largest gain whose product with a full-scale sample still fits 32 bits: 16777215 at 8
    // bits.
    const double top = double(0xFFFFFFFFu >> p.BitDepth);
    t->Gain.resize(entries);
    EachAccEntry(f, [&](size_t i, int k) {
      // The group's mean divided by the entry, with 4096 as 1.0. Both are sums over the same
      // frames, so the frame count cancels out. A group mean of 1600 and an entry of 800 give
      // 8192, a gain of 2. A zero entry is taken as 1 to avoid dividing by zero.
      const double g = s.sum[k] * 4096.0 / (s.count[k] * double(std::max<uint32_t>(acc[i], 1)));
      t->Gain[i] = g > top ? uint32_t(top) : uint32_t(g);
    });
  } else {
    t->Offset.resize(entries);
    EachAccEntry(f, [&](size_t i, int k) {
      // How far the entry's average lies from its group's mean, cut towards zero: 410 over 4
      // frames is 102.5, and against a mean of 100 the offset is 2. ApplyRaw subtracts it.
      t->Offset[i] = int32_t(std::trunc(double(acc[i]) / avg - s.sum[k] / (double(avg) * s.count[k])));
    });
  }
  return t;
}

template <typename S>
void Accumulate(Pipeline& p, PlCorrection which, const PlCorrectionFrame& f, const S* samples) {
  Slot slot = SlotOf(p, which);
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Without a run in progress the frame is ignored and no callback is made.
    if (slot.request == 0) return;
    PlCorrectionRun& run = slot.run;
    const uint8_t planes = f.Rgb ? 3 : 1;
    const size_t entries = size_t(planes) * size_t(f.Width) * size_t(f.Height);
    // The first frame of a run fixes the size that the later ones must have.
    if (slot.acc_count == 0 || run.Acc.empty()) {
      run.AccWidth = f.Width;
      run.AccHeight = f.Height;
      run.AccPlanes = planes;
      run.Acc.assign(entries, 0);
    } else if (run.AccWidth != f.Width || run.AccHeight != f.Height || run.AccPlanes != planes) {
      // Sums of two frame sizes mean nothing: the run ends without tables.
      OSTREL_TRACE_ERROR("%s: frame size changed during the run (%d x %d, now %d x %d); run aborted", slot.tag,
                         run.AccWidth, run.AccHeight, f.Width, f.Height);
      // Ready and the earlier tables stay as they are, so a correction already in use goes on
      // working. No callback is made.
      slot.request = 0;
      slot.acc_count = 0;
      run.Acc.clear();
      return;
    }
    // A 32-bit sum has room for 65537 full-scale 16-bit frames, as 65535 x 65537 = 2^32 - 1.
    EachEntry(p, f, samples, [&](size_t i, S v, int) { run.Acc[i] += v; });
    ++slot.acc_count;
    if (slot.acc_count >= slot.avg) {
      auto tables = BuildTables(p, which, f, run, slot.avg);
      // The run ends below whether or not tables could be built; ready is only set when they were.
      if (tables) {
        run.Tables = std::move(tables);
        slot.ready = 1;
      }
      slot.request = 0;
    }
  }
  // Made after every frame added, not just the last, and outside the mutex, so the callback may
  // start a new run.
  slot.callback();
}

template <typename S>
void ApplyRaw(Pipeline& p, PlCorrection which, const PlCorrectionFrame& f, const PlCorrectionTables& t, S* v) {
  const size_t n = size_t(f.Width) * size_t(f.Height) * (f.Rgb ? 3 : 1);
  const uint32_t top = f.Rgb ? 255u : (1u << p.BitDepth) - 1;
  switch (which) {
    case PlCorrection::kFlat:
      // A table too short for the frame leaves the samples unchanged, here and in the other two
      // cases.
      if (t.Gain.size() < n) return;
      EachEntry(p, f, v, [&](size_t i, S& s, int) {
        // The product needs 64 bits because an imported gain can be any 32-bit value. Sample 100
        // with gain 8192 gives 819200 >> 12 = 200.
        const uint64_t product = uint64_t(s) * t.Gain[i];
        // RGB input: 255 once the product reaches 2^20.
        s = S(std::min<uint64_t>(product >> 12, top));
      });
      break;
    case PlCorrection::kDark:
      if (t.Dark.size() < n) return;
      // Stops at 0, since the unsigned sample would otherwise wrap to a large value.
      EachEntry(p, f, v, [&](size_t i, S& s, int) { s = S(s > t.Dark[i] ? s - t.Dark[i] : 0); });
      break;
    case PlCorrection::kPattern:
      if (t.Offset.size() < n) return;
      EachEntry(p, f, v, [&](size_t i, S& s, int) {
        // Signed 64-bit, as the offset may have either sign: 3 - 5 becomes 0, and 250 + 10 becomes
        // 255 at 8 bits.
        s = S(std::clamp<int64_t>(int64_t(s) - t.Offset[i], 0, top));
      });
      break;
  }
}

// Hot pixels of the dark frame, replaced by their four neighbours at distance d (RGB:
// each sample from the same sample of the four pixels next to it).
template <typename S>
void FixDarkPixels(Pipeline& p, const PlCorrectionFrame& f, const PlCorrectionTables& t, S* v) {
  if (!g_options.enable_defect || (PL_SettingsSnapshot(p).Flags & kPlFlagDefect) == 0) return;
  // In a Bayer mosaic the nearest samples of the same colour in the row and column are two pixels
  // away.
  const int32_t d = f.Rgb || f.Mono ? 1 : 2;
  const uint8_t step = f.Rgb ? p.OutChannels : 1;
  const size_t row = f.Rgb ? OutputRowSamples8(f.Width, step) : size_t(f.Width);
  for (const auto& [cx, cy] : t.DarkPixels) {
    const int32_t x = cx, y = cy;
    // Pixels without all four neighbours inside the frame are left alone.
    if (x < d || y < d || x + d >= f.Width || y + d >= f.Height) continue;
    for (int c = 0; c < (f.Rgb ? 3 : 1); ++c) {
      const auto at = [&](int32_t px, int32_t py) -> S& { return v[row * size_t(py) + size_t(px) * step + size_t(c)]; };
      // Works in place, so a pixel repaired earlier can feed a later one. Neighbours 10, 11, 12
      // and 14 give 47 >> 2 = 11.
      at(x, y) = S((uint32_t(at(x, y - d)) + at(x, y + d) + at(x - d, y) + at(x + d, y)) >> 2);
    }
  }
}

template <typename S>
void Run(Pipeline& p, const PlCorrectionFrame& f, S* samples, const PlFrameHeader* info) {
  const auto apply = [&](PlCorrection which) {
    // The shared pointer keeps the tables alive while they are applied without the mutex, even if
    // a new set is published meanwhile.
    if (auto t = CorrectionToApply(p, which, f)) {
      ApplyRaw(p, which, f, *t, samples);
      if (which == PlCorrection::kDark) FixDarkPixels(p, f, *t, samples);
    }
  };
  // Each correction learns before it is applied, so it never sums samples it has already
  // corrected. The order matters too: dark sums see the flat-field result, and pattern sums see
  // both, where those are enabled. The frame that completes a run is already corrected with the
  // new tables.
  Accumulate<S>(p, PlCorrection::kFlat, f, samples);
  apply(PlCorrection::kFlat);
  // Cameras that take dark frames themselves mark the ones a dark run may use.
  if (p.IspDarkField == 0 || (info != nullptr && (info->Flag & kPlFrameDarkFieldOk) != 0)) {
    Accumulate<S>(p, PlCorrection::kDark, f, samples);
  }
  apply(PlCorrection::kDark);
  Accumulate<S>(p, PlCorrection::kPattern, f, samples);
  apply(PlCorrection::kPattern);
}

}  // namespace

HRESULT PL_StartCorrectionRun(Pipeline* p, PlCorrection which) {
  if (p == nullptr) return E_UNEXPECTED;
  Slot slot = SlotOf(*p, which);
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (slot.avg == 0) slot.avg = 1;
  // Starting again during a run drops its sums. Ready and the published tables are left, so they
  // stay in use until the new ones replace them.
  slot.acc_count = 0;
  std::fill(slot.run.Acc.begin(), slot.run.Acc.end(), 0u);
  slot.request = 1;
  return S_OK;
}

void AccumulateCorrection(Pipeline& p, PlCorrection which, const PlCorrectionFrame& f, const void* samples) {
  if (f.Width <= 0 || f.Height <= 0 || samples == nullptr) return;
  // The sample type depends on the input as well as on the pipeline: RGB input stays 8-bit in a
  // 16-bit pipeline.
  if (p.Form16 && !f.Rgb) Accumulate(p, which, f, static_cast<const uint16_t*>(samples));
  else Accumulate(p, which, f, static_cast<const uint8_t*>(samples));
}

std::shared_ptr<const PlCorrectionTables> CorrectionToApply(Pipeline& p, PlCorrection which,
                                                            const PlCorrectionFrame& f) {
  Slot slot = SlotOf(p, which);
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (slot.enable == 0 || slot.ready == 0 || !slot.run.Tables) return nullptr;
  const PlCorrectionTables& t = *slot.run.Tables;
  // A table learnt at another frame size does not fit this frame.
  if (t.Width != f.Width || t.Height != f.Height || t.Planes != (f.Rgb ? 3 : 1)) return nullptr;
  // Hands out shared ownership, as the reference t is only good while the mutex is held.
  return slot.run.Tables;
}

void RunCorrections(Pipeline& p, const PlCorrectionFrame& f, void* samples, const PlFrameHeader* info) {
  if (f.Width <= 0 || f.Height <= 0 || samples == nullptr) return;
  if (p.Form16 && !f.Rgb) Run(p, f, static_cast<uint16_t*>(samples), info);
  else Run(p, f, static_cast<uint8_t*>(samples), info);
}

}  // namespace ostrel
