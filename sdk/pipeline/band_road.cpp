#include "pipeline/band_road.h"

#include <algorithm>
#include <cstring>

#include "base/log/global_options.h"
#include "catalogue/model_record.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/bayer_border.h"
#include "kernels/colour_matrix_rows.h"
#include "kernels/demosaic_bilinear.h"
#include "kernels/vector_routines.h"
#include "pipeline/colour_tone.h"
#include "pipeline/output_domain.h"
#include "pipeline/raw_stage.h"
#include "pipeline/wb_factor_rows.h"

namespace ostrel {

namespace {

// Grows the buffers a frame of this width needs; a size once reached stays.
void SizeBuffers(PlRoadBuffers& b, size_t band_samples, size_t edge_samples) {
  if (b.Bands.size() < band_samples) {
    b.Bands.assign(band_samples, 0);
    ++b.Sizings;
  }
  if (b.Edges.size() < edge_samples) {
    b.Edges.assign(edge_samples, 0);
    ++b.Sizings;
  }
}

// Raw row y balanced: white balance by site, then the sensor table, src to dst.
template <typename S>
void BalanceRow(const PlRoad& r, int32_t y, const S* src, S* dst) {
  const S* wb[3] = {static_cast<const S*>(r.Wb[0]), static_cast<const S*>(r.Wb[1]),
                    static_cast<const S*>(r.Wb[2])};
  if (r.WbByMultiplier) {
    WbFactorRow<S> row;
    row.src = src;
    row.dst = dst;
    row.width = r.Width;
    row.even = r.WbMultiplier[BayerColourAt(r.Pattern, 0, y)];
    row.odd = r.WbMultiplier[BayerColourAt(r.Pattern, 1, y)];
    row.shift = r.WbShift;
    row.top = r.WbTop;
    ApplyWbFactorRow(row, r.WbLevel);
    src = dst;
  } else if (wb[0] != nullptr) {
    if constexpr (sizeof(S) == 1) ApplyWbLutRow(r.Pattern, wb, r.Width, y, src, dst);
    else ApplyWbLutRow16(r.Pattern, wb, r.Width, y, src, dst);
    src = dst;
  }
  if (const S* lut = static_cast<const S*>(r.Sensor); lut != nullptr) {
    for (int32_t x = 0; x < r.Width; ++x) dst[x] = lut[src[x]];
  } else if (src != dst) {
    std::memcpy(dst, src, size_t(r.Width) * sizeof(S));
  }
}

bool Balancing(const PlRoad& r) { return r.Wb[0] != nullptr || r.Sensor != nullptr; }

template <typename S>
DemosaicArgs<S> ArgsOf(const PlRoad& r) {
  DemosaicArgs<S> a;
  a.raw = static_cast<const S*>(r.Raw);
  a.raw_stride = size_t(r.Width);
  a.width = r.Width;
  a.height = r.Height;
  a.bayer_index = r.Pattern;
  a.arrangement = r.Arrangement;
  a.bit_depth = r.BitDepth;
  a.out_channels = r.Channels;
  a.upside_down = r.UpsideDown;
  a.out_stride = OutputRowSamples<S>(r.Width, r.Channels);
  return a;
}

template <typename S>
void SplitRoadOf(Pipeline& p, PlRoad& r, uint32_t parts) {
  parts = std::clamp<uint32_t>(parts, 1, kRoadParts);
  r.Parts = parts;
  const int32_t u = r.Height / int32_t(parts);
  for (uint32_t i = 0; i < parts; ++i) {
    r.Begin[i] = int32_t(i) * u;
    r.End[i] = i + 1 == parts ? r.Height : int32_t(i + 1) * u;
  }
  S* raw = static_cast<S*>(r.Raw);
  const auto row = [&](int32_t y) { return raw + size_t(y) * size_t(r.Width); };
  const bool copy = Balancing(r);
  S* edges = reinterpret_cast<S*>(p.RoadWork.Edges.data());
  for (uint32_t i = 0; i < parts; ++i) {
    const int32_t above = r.Begin[i] - 1;
    const int32_t below = r.End[i];
    r.Above[i] = r.Below[i] = nullptr;
    if (above >= 0) {
      S* e = edges + size_t(2 * i) * size_t(r.Width);
      if (copy) BalanceRow<S>(r, above, row(above), e);
      r.Above[i] = copy ? static_cast<const S*>(e) : row(above);
    }
    if (below < r.Height) {
      S* e = edges + size_t(2 * i + 1) * size_t(r.Width);
      if (copy) BalanceRow<S>(r, below, row(below), e);
      r.Below[i] = copy ? static_cast<const S*>(e) : row(below);
    }
  }
}

// The fused colour step on `pixels` pixels: matrix and composed table, or the table alone.
template <typename S>
void FusedRun(const PlRoad& r, const S* in, uint8_t* out, int32_t pixels) {
  if (r.Matrix) {
    MatrixLutRun(MatrixRun<S, uint8_t>{in, out, pixels, r.Channels, r.Bgr, r.Q, r.Top, r.Table});
    return;
  }
  for (int32_t x = 0; x < pixels; ++x) {
    const size_t at = size_t(x) * r.Channels;
    out[at] = r.Table[in[at]];
    out[at + 1] = r.Table[in[at + 1]];
    out[at + 2] = r.Table[in[at + 2]];
  }
}

// The fused colour step on one band, from the band's samples into the 8-bit rows (in
// place for the 8-bit form). A fourth sample is narrowed as the narrowing step does; in
// place it is left alone.
template <typename S>
void FusedBand(const PlRoad& r, const S* band, uint8_t* out, int32_t rows) {
  const size_t in_row = OutputRowSamples<S>(r.Width, r.Channels);
  const size_t out_row = OutputRowSamples8(r.Width, r.Channels);
  const size_t samples = size_t(r.Width) * r.Channels;
  if (in_row == samples && out_row == samples) {
    FusedRun<S>(r, band, out, r.Width * rows);  // no row padding: the band is one run
  } else {
    for (int32_t y = 0; y < rows; ++y) FusedRun<S>(r, band + size_t(y) * in_row, out + size_t(y) * out_row, r.Width);
  }
  if constexpr (sizeof(S) == 2) {
    if (r.Channels != 4) return;
    const int32_t shift = std::clamp<int32_t>(r.BitDepth, 8, 16) - 8;
    for (int32_t y = 0; y < rows; ++y) {
      const S* in = band + size_t(y) * in_row;
      uint8_t* o = out + size_t(y) * out_row;
      for (int32_t x = 0; x < r.Width; ++x) o[size_t(x) * 4 + 3] = uint8_t(in[size_t(x) * 4 + 3] >> shift);
    }
  }
}

// A 16-bit row of the fused road with the matrix: its border pixels demosaiced into
// `border` (the row's 16-bit pixels, only the border written) and through the colour
// step, its inner pixels from the raw rows through the matrix and the table straight
// into the 8-bit row, without 16-bit pixels in between (the same bytes).
void MatrixRow(const PlRoad& r, const DemosaicArgs<uint16_t>& a, int32_t y, const uint16_t* const* rows,
               uint16_t* border, uint8_t* out) {
  const int32_t w = r.Width;
  FillBayerBorderRow16(a, y, rows, border);
  // The demosaic's inner block area (demosaic_bilinear.cpp): its last block column
  // overwrites the border's column width - 2 when the width is odd.
  const int32_t x_end = 2 + 2 * (((w - 5) >> 1) + 1);
  FusedRun<uint16_t>(r, border, out, 2);
  FusedRun<uint16_t>(r, border + size_t(x_end) * 3, out + size_t(x_end) * 3, w - x_end);
  const uint8_t even = a.Colour(2, y), odd = a.Colour(3, y);
  BilinearMatrixRow row;
  row.up = rows[0];
  row.mid = rows[1];
  row.down = rows[2];
  row.dst = out;
  row.x_begin = 2;
  row.x_end = x_end;
  row.first_green = even == 1;
  row.own = even == 1 ? odd : even;
  row.bgr = r.Bgr;
  row.q = r.Q;
  row.top = r.Top;
  row.table = r.Table;
  // Rows balanced by multiplying hold no sample above the balance's top.
  if (r.WbByMultiplier && r.Sensor == nullptr) row.sample_top = r.WbTop;
  BilinearMatrixLutRow(row);
}

template <typename S>
void RunPart(Pipeline& p, const PlBandJob& job, uint32_t part, int32_t (*counts)[256]) {
  const PlRoad& r = *job.Road;
  const int32_t begin = r.Begin[part], end = r.End[part];
  const int32_t w = r.Width, h = r.Height;
  const DemosaicArgs<S> a = ArgsOf<S>(r);
  const size_t row = a.out_stride;
  S* raw = static_cast<S*>(r.Raw);
  const auto raw_row = [&](int32_t y) -> const S* {
    if (y < begin) return static_cast<const S*>(r.Above[part]);
    if (y >= end) return static_cast<const S*>(r.Below[part]);
    return raw + size_t(y) * size_t(w);
  };
  S* band = sizeof(S) == 2 && r.Dest == nullptr
                ? reinterpret_cast<S*>(p.RoadWork.Bands.data()) + size_t(part) * size_t(kRoadBandRows) * row
                : nullptr;
  const bool balance = Balancing(r);
  int32_t balanced = begin;  // next own raw row to balance in place
  if (job.Histogram) {
    for (int k = 0; k < 4; ++k) std::memset(counts[k], 0, sizeof(counts[k]));
  }
  // 16-bit rows inside the demosaic's block area go through the matrix row by row
  // where the colour step is the matrix and the table alone.
  const bool matrix_rows = sizeof(S) == 2 && r.Fused && r.Matrix && r.Channels == 3 && !job.Vignette &&
                           band != nullptr && w > 4 && h > 4;
  const int32_t inner_end = 2 + 2 * (((h - 5) >> 1) + 1);
  const size_t out8_row = OutputRowSamples8(w, r.Channels);
  for (int32_t b = begin; b < end; b += kRoadBandRows) {
    const int32_t e = std::min(end, b + kRoadBandRows);
    const int32_t n = e - b;
    // Buffer rows of image rows [b, e): bottom-up unless upside down.
    const int32_t first = r.UpsideDown ? b : h - e;
    S* start = band != nullptr ? band : static_cast<S*>(r.Dest) + size_t(first) * row;
    for (int32_t y = b; y < e; ++y) {
      if (balance) {
        for (; balanced < end && balanced <= y + 1; ++balanced) {
          S* own = raw + size_t(balanced) * size_t(w);
          BalanceRow<S>(r, balanced, own, own);
        }
      }
      const S* rows[3] = {y > 0 ? raw_row(y - 1) : nullptr, raw_row(y), y + 1 < h ? raw_row(y + 1) : nullptr};
      const int32_t at = r.UpsideDown ? y : h - 1 - y;
      S* out = start + size_t(at - first) * row;
      if constexpr (sizeof(S) == 1) {
        DemosaicBilinearRow(a, y, rows, out);
      } else if (matrix_rows && y >= 2 && y < inner_end) {
        // The next output row's first lines, which its border pixels write first: the
        // processor's own prefetch does not reach into that row's pages in time (a
        // 3840 x 2160 frame took half a millisecond longer without it).
        const int32_t next = r.UpsideDown ? at + 1 : at - 1;
        if (next >= 0 && next < h) {
          const uint8_t* line = r.Out8 + size_t(next) * out8_row;
          for (int k = 0; k < 4; ++k) __builtin_prefetch(line + 64 * k, 1);
        }
        MatrixRow(r, a, y, rows, out, r.Out8 + size_t(at) * out8_row);
      } else {
        DemosaicBilinearRow16(a, y, rows, out);
        if (matrix_rows) FusedBand<S>(r, out, r.Out8 + size_t(at) * out8_row, 1);
      }
    }
    if (matrix_rows) continue;
    if (r.Fused) {
      VignetteBand(p, job, start, first, n);
      uint8_t* out8 = sizeof(S) == 1 ? reinterpret_cast<uint8_t*>(start)
                                     : r.Out8 + size_t(first) * OutputRowSamples8(w, r.Channels);
      FusedBand<S>(r, start, out8, n);
      continue;
    }
    int32_t band_counts[4][256];
    if constexpr (sizeof(S) == 1) RunBandStages8(p, job, start, first, n, band_counts);
    else RunBandStages16(p, job, start, first, n, band_counts);
    if (job.Histogram) {
      // A grey image counts luminance only; the other tables are not used then.
      const int tables = job.Grey ? 1 : 4;
      for (int k = 0; k < tables; ++k) {
        for (int i = 0; i < 256; ++i) counts[k][i] += band_counts[k][i];
      }
    }
    if constexpr (sizeof(S) == 2) {
      if (r.Out8 != nullptr) {
        Narrow16To8(start, r.Out8 + size_t(first) * OutputRowSamples8(w, r.Channels), w, n, r.Channels,
                    r.BitDepth, p.UseSimd != 0);
      }
    }
  }
}

// Decides whether the frame's colour step fuses, and composes its table: the tone curve
// where the colour stage applies one, the tone map, then the narrowing to 8 bits.
template <typename S>
void ComposeRoad(Pipeline& p, const PlBandJob& job, PlRoad& r) {
  const PlFrameTables<S>& t = FormTables<S>(job);
  const bool eight_bit_out = sizeof(S) == 1 || (r.Out8 != nullptr && r.Dest == nullptr);
  const bool level = (p.Model->info.flag & kModelLevelInCamera) == 0 && PlLevelRangeSet(job.Settings, job.Grey);
  if (!eight_bit_out || PlHasIsp(p) || job.Grey || job.Histogram || level) return;
  const S* curve = nullptr;
  if (job.ColourStage) {
    const ToneSet<S>& tone = *t.Tone;
    if (tone.Contrast != 0 || tone.Gamma != 100 || tone.Brightness != 0) curve = tone.ToneLut.data();
    const MatrixSet<S>& m = *t.Matrix;
    r.Matrix = m.MatrixActive != 0 || m.Hue != 0 || m.Saturation != 128;
    std::copy(m.MatrixQ14.begin(), m.MatrixQ14.end(), r.Q);
  }
  const S* map = nullptr;
  if (PlToneMappingOn(p)) {
    map = static_cast<const S*>(SelectToneTable(p, job.Settings.Flags, p.BitDepth, t.ToneMap->ToneMapLut.data()));
  }
  r.Bgr = p.ColorBGR.load(std::memory_order_relaxed) != 0;
  r.Top = sizeof(S) == 1 ? (255u >> (8 - std::min<uint8_t>(p.BitDepth, 8)))
                         : (0xFFFFu >> (16 - std::min<uint8_t>(p.BitDepth, 16)));
  const int32_t shift = sizeof(S) == 1 ? 0 : std::clamp<int32_t>(p.BitDepth, 8, 16) - 8;
  // After the matrix no sample exceeds the top; without it any sample of the type may come.
  const size_t entries = r.Matrix ? size_t(r.Top) + 1 : kLutSize<S>;
  std::vector<uint8_t>& table = p.RoadWork.Table;
  if (table.size() < kLutSize<uint16_t>) {
    table.assign(kLutSize<uint16_t>, 0);
    ++p.RoadWork.Sizings;
  }
  for (size_t v = 0; v < entries; ++v) {
    uint32_t x = uint32_t(v);
    if (curve != nullptr) x = curve[x];
    if (map != nullptr) x = map[x];
    table[v] = uint8_t(x >> shift);
  }
  r.Table = table.data();
  r.Fused = true;
}

template <typename S>
void UseWb(const WbSet<S>& wb, const Pipeline& p, PlRoad& r) {
  for (int c = 0; c < 3; ++c) r.Wb[c] = wb.OutLut[c].data();
  if (wb.MultiplierTop == 0) return;
  r.WbByMultiplier = true;
  for (int c = 0; c < 3; ++c) r.WbMultiplier[c] = wb.Multiplier[c];
  r.WbShift = wb.Shift;
  r.WbTop = wb.MultiplierTop;
  r.WbLevel = p.UseSimd != 0 ? ActiveSimdLevel() : SimdLevel::kPlain;
}

}  // namespace

bool RoadApplies(const Pipeline& p, const PlSettings& s, uint8_t kind, uint8_t pattern, int32_t width,
                 int32_t height) {
  if (!p.BandRoad) return false;
  if (kind == kDemosaicVng || kind == kDemosaicEdge || kind == kDemosaicAhd) return false;
  if (p.DemosaicCallback.load() != nullptr || p.ProcessCallback.load() != nullptr ||
      p.HistogramCallbackV2.load() != nullptr) {
    return false;
  }
  // Sharpening, hot pixels and the marker work on the whole image.
  if (p.UsmStrength.load(std::memory_order_relaxed) >= 1) return false;
  if (!PlIsMono(p)) {
    if (g_options.enable_defect && (s.DefectT1 != 0 || s.DefectT2 != 0)) return false;
    if (p.ShowAeRect.load() != 0) return false;
  }
  if (width < 4 || height < 4 || (p.OutChannels != 3 && p.OutChannels != 4)) return false;
  uint8_t arrangement[16];
  BayerArrangement(p, arrangement);
  return IsBayerGroup(arrangement, pattern & 3);
}

void PrepareRoad(Pipeline& p, const PlBandJob& job, PlRoad& r, uint8_t pattern, void* raw, void* dest,
                 uint8_t* out8) {
  const PlSettings& s = job.Settings;
  r = PlRoad{};
  r.Raw = raw;
  r.Dest = dest;
  r.Out8 = out8;
  r.Width = job.Width;
  r.Height = job.Height;
  r.Pattern = pattern & 3;
  BayerArrangement(p, r.Arrangement);
  r.BitDepth = p.BitDepth;
  r.Channels = p.OutChannels;
  r.UpsideDown = p.UpsideDown != 0;
  const bool wb = g_options.pipeline_wb && !PlHasIsp(p);
  const bool sensor = (s.SettingsMark & 0x4) != 0;
  if (p.Form16) {
    if (wb && job.T16.Wb->WbActive != 0) UseWb(*job.T16.Wb, p, r);
    if (sensor) r.Sensor = p.SensorLut16.load();
  } else {
    if (wb && job.T8.Wb->WbActive != 0) UseWb(*job.T8.Wb, p, r);
    if (sensor) r.Sensor = p.SensorLut.load();
  }
  if (p.Form16) ComposeRoad<uint16_t>(p, job, r); else ComposeRoad<uint8_t>(p, job, r);
  const size_t sample = p.Form16 ? 2 : 1;
  const size_t edge_samples = (size_t(2 * kRoadParts) * size_t(r.Width) * sample + 1) / 2;
  const size_t band_samples =
      dest == nullptr ? size_t(kRoadParts) * size_t(kRoadBandRows) * OutputRowSamples16(r.Width, r.Channels) : 0;
  SizeBuffers(p.RoadWork, band_samples, edge_samples);
}

void SplitRoad(Pipeline& p, PlRoad& road, uint32_t parts) {
  if (p.Form16) SplitRoadOf<uint16_t>(p, road, parts); else SplitRoadOf<uint8_t>(p, road, parts);
}

void RunRoadPart(Pipeline& p, const PlBandJob& job, uint32_t part, int32_t (*counts)[256]) {
  if (job.Road == nullptr || part >= job.Road->Parts) return;
  if (p.Form16) RunPart<uint16_t>(p, job, part, counts); else RunPart<uint8_t>(p, job, part, counts);
}

}  // namespace ostrel
