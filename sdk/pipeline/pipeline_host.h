// The test host of the frame road: builds a pipeline from a fixture model the way the
// pipeline base would (creation record, every callback recorded, no stored
// configuration), starts its helpers for a forced processor count, and generates the
// frames the drivers take: Bayer mosaics of a known scene in every arrangement and
// depth, grey fields with hot pixels, and RGB images.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogue/model_record.h"
#include "kernels/bayer_arrangement.h"
#include "pipeline/auto_exposure.h"
#include "pipeline/frame_road.h"
#include "pipeline/helper_threads.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace ostrel::testing {

struct HostOptions {
  uint8_t PixelFormat = 0;  // RAW8
  int32_t Width = 64;
  int32_t Height = 48;
  uint32_t RgbMode = 0;
  uint8_t BayerPattern = 1;
  bool ColorBGR = true;
  bool MultiThread = true;
  bool Form16 = false;
};

class PipelineHost {
 public:
  PipelineHost(const ModelRecord& model, const HostOptions& o) : model_(model), options_(o) {
    PlCreateRecord r = MakeRecord(model_, recorder, o.Width, o.Height, o.PixelFormat);
    r.RgbMode = o.RgbMode;
    r.BayerPattern = o.BayerPattern;
    r.ColorBGR = o.ColorBGR ? 1 : 0;
    r.MultiThread = o.MultiThread ? 1 : 0;
    pipeline_.reset(o.Form16 ? PL_New16(r) : PL_New(r));
  }
  Pipeline* get() const { return pipeline_.get(); }
  Pipeline& operator*() const { return *pipeline_; }
  Pipeline* operator->() const { return pipeline_.get(); }
  const HostOptions& options() const { return options_; }
  // Helper threads as the pipeline base would start them on a machine of `cpus`
  // logical processors (tests force the count: CI machines have 2).
  uint32_t StartHelpers(uint32_t cpus) { return PL_Start(pipeline_.get(), cpus); }

  CallbackRecorder recorder;

 private:
  ModelRecord model_;
  HostOptions options_;
  PipelinePtr pipeline_;
};

// Colour model of the given depth with a largest frame of 128 x 96.
inline ModelRecord FrameModel(uint8_t bits = 8, bool mono = false) {
  ModelRecord m = ColourModel();
  m.info.flag = kFlagCmos | (mono ? kFlagMono : 0);
  m.maxwidth = 128;
  m.maxheight = 96;
  m.maxbitdepth = bits;
  return m;
}

// The known scene: smooth ramps with a bright disc, every value inside `bits`.
struct Rgb {
  uint16_t r, g, b;
};
inline Rgb SceneAt(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t bits) {
  const uint32_t top = (1u << bits) - 1;
  const int32_t dx = x - w / 2;
  const int32_t dy = y - h / 2;
  const bool disc = dx * dx + dy * dy < (h / 4) * (h / 4);
  const uint32_t r = top * uint32_t(x + 1) / uint32_t(w + 1);
  const uint32_t g = disc ? top * 7 / 8 : top * uint32_t(y + 1) / uint32_t(h + 1);
  const uint32_t b = top * uint32_t((x + y) % 17 + 3) / 24;
  return {uint16_t(r), uint16_t(g), uint16_t(b)};
}

// Colour (0 red, 1 green, 2 blue) of a Bayer site: arrangement 0 = G R / B G,
// 1 = R G / G B, 2 = B G / G R, 3 = G B / R G.
inline int SiteColour(uint8_t pattern, int32_t x, int32_t y) {
  static constexpr int kSites[4][2][2] = {{{1, 0}, {2, 1}}, {{0, 1}, {1, 2}}, {{2, 1}, {1, 0}}, {{1, 2}, {0, 1}}};
  return kSites[pattern & 3][y & 1][x & 1];
}

// The scene seen through a Bayer filter, row 0 first.
template <typename S>
std::vector<S> BayerScene(int32_t w, int32_t h, uint8_t pattern, uint8_t bits) {
  std::vector<S> raw(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const Rgb c = SceneAt(x, y, w, h, bits);
      const int site = SiteColour(pattern, x, y);
      raw[size_t(y) * size_t(w) + size_t(x)] = S(site == 0 ? c.r : site == 1 ? c.g : c.b);
    }
  }
  return raw;
}

// A grey field of `level` with a few hot pixels at `level` x 4 (limited).
template <typename S>
std::vector<S> GreyField(int32_t w, int32_t h, uint32_t level, uint8_t bits) {
  std::vector<S> raw(size_t(w) * size_t(h), S(level));
  const uint32_t hot = std::min<uint32_t>(level * 4, (1u << bits) - 1);
  for (int32_t k = 1; k <= 3; ++k) raw[size_t(k * h / 4) * size_t(w) + size_t(k * w / 4)] = S(hot);
  return raw;
}

// The scene as an RGB output image (pipeline layout, bottom-up) of `ch` samples per
// pixel, 8 bits.
inline std::vector<uint8_t> RgbScene(int32_t w, int32_t h, uint8_t ch, bool bgr) {
  const size_t row = (size_t(w) * ch + 3) & ~size_t(3);
  std::vector<uint8_t> img(row * size_t(h) + 64, 0);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* px = img.data() + row * size_t(h - 1 - y);
    for (int32_t x = 0; x < w; ++x, px += ch) {
      const Rgb c = SceneAt(x, y, w, h, 8);
      px[bgr ? 2 : 0] = uint8_t(c.r);
      px[1] = uint8_t(c.g);
      px[bgr ? 0 : 2] = uint8_t(c.b);
      if (ch == 4) px[3] = 0xA5;
    }
  }
  return img;
}

}  // namespace ostrel::testing

namespace ostrel::testing {

// A sensor for auto exposure: a uniform scene whose brightness is
// clip(scene x T x G / k) with T in µs and G in percent (k = 10000 x 100). It applies
// what ExpoProcBoth hands it after `lag` frames, records every time the pipeline asks
// the sensor to realise, and every event.
class AeSimulator {
 public:
  AeSimulator(PipelineHost& host, double scene, uint32_t lag = 0) : host_(host), scene_(scene), lag_(lag) {
    Pipeline& p = *host;
    p.Callbacks.ExpoProcBoth = [this](uint16_t gain) {
      pending_.push_back({host_->Settings.ExposureTime, gain, lag_});
      return HRESULT(0);
    };
    p.Callbacks.RealExpoTime = [this](uint32_t t) {
      asked.push_back(t);
      return t;
    };
    p.Callbacks.EventProc = [this](uint32_t e) { events.push_back(e); };
    time_ = p.Settings.ExposureTime;
    gain_ = p.Settings.ExposureAGain;
  }

  uint8_t Brightness() const {
    const double v = scene_ * double(time_) * double(gain_) / 1e6;
    return uint8_t(std::min(v, 255.0));
  }

  // One frame through auto exposure; answers its brightness.
  uint8_t Frame() {
    for (auto& c : pending_) {
      if (c.wait > 0) {
        --c.wait;
        continue;
      }
      time_ = c.time;
      gain_ = c.gain;
      c.done = true;
    }
    std::erase_if(pending_, [](const Change& c) { return c.done; });
    Pipeline& p = *host_;
    const uint8_t b = Brightness();
    std::vector<uint8_t> frame(size_t(p.Width) * size_t(p.Height), b);
    PlFrameHeader info;
    info.ExpoTime = time_;
    info.ExpoGain = gain_;
    PL_AutoExposure(&p, frame.data(), nullptr, &info);
    return b;
  }
  uint32_t time() const { return time_; }
  uint16_t gain() const { return gain_; }

  std::vector<uint32_t> asked;
  std::vector<uint32_t> events;

 private:
  struct Change {
    uint32_t time;
    uint16_t gain;
    uint32_t wait;
    bool done = false;
  };
  PipelineHost& host_;
  double scene_;
  uint32_t lag_;
  uint32_t time_ = 0;
  uint16_t gain_ = 0;
  std::vector<Change> pending_;
};

}  // namespace ostrel::testing
