// Test fixtures of the pipeline: a few model records, a callback recorder that fills
// all 13 slots, and a creation record ready to pass to PL_New / PL_New16.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/model_record.h"
#include "pipeline/pipeline.h"

namespace ostrel::testing {

inline constexpr uint64_t kIsp = 0x40000;

// Colour 12-bit model with a gain range and tone mapping.
inline ModelRecord ColourModel() {
  ModelRecord m;
  m.info.name = "colour12";
  m.info.flag = kFlagCmos | kFlagRaw12;
  m.info.preview = 2;
  m.maxwidth = 64;
  m.maxheight = 48;
  m.maxbitdepth = 12;
  m.supportcurve = 1;
  m.gainmin = 100;
  m.gainmax = 5000;
  m.defgain = 100;
  return m;
}

// Monochrome 16-bit model without a gain range.
inline ModelRecord MonoModel() {
  ModelRecord m = ColourModel();
  m.info.name = "mono16";
  m.info.flag = kFlagCmos | kFlagMono | kFlagRaw16;
  m.info.preview = 1;
  m.maxbitdepth = 16;
  m.gainmax = 100;
  return m;
}

// Colour model whose camera applies tone, white balance and matrix.
inline ModelRecord IspModel(uint8_t max_bit_depth = 8) {
  ModelRecord m = ColourModel();
  m.info.name = "isp";
  m.info.flag |= kIsp;
  m.maxbitdepth = max_bit_depth;
  return m;
}

// Records every callback the pipeline makes.
struct CallbackRecorder {
  std::vector<uint32_t> events;
  std::vector<std::array<int32_t, 3>> wb_gains;      // WbGainCallback
  std::vector<std::array<double, 9>> matrices;       // ColorMatrixCallback
  std::vector<std::pair<uint8_t, std::vector<uint16_t>>> gamma;  // GammaLut: bits, entries
  std::vector<std::pair<uint32_t, uint32_t>> temp_tint_done;
  std::vector<std::array<int32_t, 3>> gain_done;
  int ffc = 0, dfc = 0, fpnc = 0;
  // Set by a test to check what a callback may do while it runs (e.g. take a lock).
  std::function<void()> on_ffc;

  PlCallbacks Make() {
    PlCallbacks c;
    c.EventProc = [this](uint32_t e) { events.push_back(e); };
    c.ExpoProcBoth = [](uint16_t) { return HRESULT(0); };
    c.WbTempTintDone = [this](const uint32_t& t, const uint32_t& n) { temp_tint_done.emplace_back(t, n); };
    c.WbGainDone = [this](const int32_t* g) { gain_done.push_back({g[0], g[1], g[2]}); };
    c.AbbDone = [](const uint16_t*) {};
    c.FfcCallback = [this] {
      ++ffc;
      if (on_ffc) on_ffc();
    };
    c.DfcCallback = [this] { ++dfc; };
    c.FpncCallback = [this] { ++fpnc; };
    c.ColorMatrixCallback = [this](const double* m) {
      std::array<double, 9> a{};
      std::copy(m, m + 9, a.begin());
      matrices.push_back(a);
    };
    c.WbGainCallback = [this](const int32_t* g) { wb_gains.push_back({g[0], g[1], g[2]}); };
    c.BbLevelNotify = [](const int16_t*) {};
    c.GammaLut = [this](const void* table, uint8_t bits) {
      std::vector<uint16_t> v(size_t(1) << bits);
      for (size_t i = 0; i < v.size(); ++i) {
        v[i] = bits == 8 ? static_cast<const uint8_t*>(table)[i] : static_cast<const uint16_t*>(table)[i];
      }
      gamma.emplace_back(bits, std::move(v));
    };
    c.RealExpoTime = [](uint32_t t) { return t; };
    return c;
  }
};

inline const PlExposureRange kRange{100, 1000000, 10000};

inline PlCreateRecord MakeRecord(const ModelRecord& model, CallbackRecorder& rec, int32_t width = 64,
                                 int32_t height = 48, uint8_t pixel_format = 2) {
  PlCreateRecord r;
  r.Callbacks = rec.Make();
  r.PixelFormat = pixel_format;
  r.BayerPattern = 1;
  r.RgbMode = 0;
  r.Width = width;
  r.Height = height;
  r.ExposureRange = &kRange;
  r.Model = &model;
  return r;
}

struct PipelineDeleter {
  void operator()(Pipeline* p) const { PL_Delete(p); }
};
using PipelinePtr = std::unique_ptr<Pipeline, PipelineDeleter>;

}  // namespace ostrel::testing
