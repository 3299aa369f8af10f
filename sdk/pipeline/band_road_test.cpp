// The band road against the whole-frame road: two pipelines built alike, one with
// BandRoad off, take the same settings and the same frames; every output byte (8-bit
// image, 16-bit image), the raw frame they leave behind, the published and the
// caller's histograms, the settings and the balance callbacks must be identical.
// A table of representative cases plus a seeded sample of the option cross product;
// and a frame processed again into the same buffers must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/mirror_rotation.h"
#include "pipeline/frame_road.h"
#include "pipeline/helper_threads.h"
#include "pipeline/pipeline_host.h"

namespace ostrel {
namespace {

// Look settings a case switches on (bits of RoadCase::look).
enum Look : uint32_t {
  kWb = 1u << 0,         // temperature / tint away from neutral
  kMatrix = 1u << 1,     // a colour matrix
  kContrast = 1u << 2,   // contrast, gamma and brightness
  kHsb = 1u << 3,        // hue and saturation
  kLevels = 1u << 4,     // level range
  kHistogram = 1u << 5,  // a published histogram every frame
  kVignet = 1u << 6,
  kUserCurve = 1u << 7,
  kBlack = 1u << 8,      // black levels
  kSensorLut = 1u << 9,
  kGrey = 1u << 10,      // MonochromeEnable on a colour model
  kAuto = 1u << 11,      // white balance every other frame, black balance once
  kRotate = 1u << 12,    // a quarter turn
  // Steps over the whole finished image, and the caller's image hook.
  kUsm = 1u << 13,       // sharpening
  kDefect = 1u << 14,    // hot / cold pixel thresholds
  kMark = 1u << 15,      // the exposure rectangle drawn into the image
  kUserHistogram = 1u << 16,
  // Per-pixel settings that leave the colour step one matrix and one table.
  kRowLook = kWb | kMatrix | kContrast | kHsb | kVignet | kUserCurve | kBlack | kSensorLut,
  // ... and with the steps that look at the samples in between.
  kFull = kRowLook | kLevels | kHistogram,
};

struct RoadCase {
  std::string name;
  uint8_t bits = 8;         // 8: PL_New (RAW8); 12, 16: PL_New16
  bool mono = false;        // monochrome model (mono drivers)
  uint32_t rgb_mode = 0;    // 0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8, 4 grey 16, 5 RGB64
  bool out16 = false;       // the caller passes a 16-bit image too
  bool bgr = true;
  bool upside_down = false;
  uint8_t pattern = 1;
  int32_t width = 70;
  int32_t height = 46;
  std::array<int32_t, 4> rect{};  // right edge 0: the whole frame
  uint8_t factor = 0;
  uint8_t demosaic = 0;     // kind of the frame's road (video or still)
  bool snap = false;
  uint8_t mirror = 0;       // MirrorDirection
  uint32_t cpus = 2;        // 2: no helper, 4: one, 8: three
  uint8_t tone_map = 2;     // PL_SetCurve mode
  uint32_t look = 0;
};

bool HasRect(const RoadCase& c) { return c.rect[2] != 0; }

std::string Describe(const RoadCase& c) {
  std::ostringstream s;
  s << c.name << " [" << (c.mono ? "mono " : "colour ") << int(c.bits) << "-bit, RgbMode " << c.rgb_mode
    << (c.out16 ? " +out16" : "") << (c.bgr ? ", BGR" : ", RGB") << (c.upside_down ? ", upside-down" : "")
    << ", pattern " << int(c.pattern) << ", " << c.width << "x" << c.height;
  if (HasRect(c)) s << ", rect " << c.rect[0] << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3];
  if (c.factor != 0) s << ", factor " << int(c.factor);
  s << ", demosaic " << int(c.demosaic) << (c.snap ? " snap" : " video") << ", mirror " << int(c.mirror)
    << ", cpus " << c.cpus << ", tone map " << int(c.tone_map) << ", look";
  static constexpr const char* kNames[] = {
      "wb",   "matrix", "contrast", "hsb", "levels", "histogram", "vignet", "user-curve", "black",
      "sensor-lut", "grey", "auto", "rotate", "usm", "defect", "mark", "user-histogram"};
  for (uint32_t b = 0; b < std::size(kNames); ++b) {
    if ((c.look & (1u << b)) != 0) s << " " << kNames[b];
  }
  if (c.look == 0) s << " default";
  return s.str() + "]";
}

uint8_t PixelFormatOf(uint8_t bits) { return bits == 8 ? 0 : bits == 12 ? 2 : 4; }

// Frame size the driver derives from the region and the reduction.
int32_t Reduced(int32_t v, uint8_t factor) {
  if (factor < 2) return v;
  v /= factor;
  return (v & 1) != 0 ? v - 1 : v;
}
int32_t FrameWidth(const RoadCase& c) { return Reduced(HasRect(c) ? c.rect[2] - c.rect[0] : c.width, c.factor); }
int32_t FrameHeight(const RoadCase& c) { return Reduced(HasRect(c) ? c.rect[3] - c.rect[1] : c.height, c.factor); }

// A Bayer mosaic of the host's scene with noise, a few stuck pixels and clipping, so
// every stage has work and the edges of the value range are reached. Frame `frame`
// draws its own noise.
template <typename S>
std::vector<S> Mosaic(const RoadCase& c, uint32_t frame) {
  const int32_t w = FrameWidth(c);
  const int32_t h = FrameHeight(c);
  const int32_t top = (1 << c.bits) - 1;
  const int32_t noise = std::max(top / 32, 2);
  std::mt19937 rng(0x5eed0000u + frame * 7919u + uint32_t(w) * 31u + uint32_t(h));
  std::vector<S> raw(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const testing::Rgb v = testing::SceneAt(x, y, w, h, c.bits);
      const int site = testing::SiteColour(c.pattern, x + c.rect[0], y + c.rect[1]);
      int32_t s = int32_t(site == 0 ? v.r : site == 1 ? v.g : v.b);
      s = s * 9 / 8 + int32_t(rng() % uint32_t(2 * noise + 1)) - noise;
      const uint32_t stuck = rng() % 211;
      if (stuck == 0) s = top;
      if (stuck == 1) s = 0;
      raw[size_t(y) * size_t(w) + size_t(x)] = S(std::clamp(s, 0, top));
    }
  }
  return raw;
}

ModelRecord RoadModel(const RoadCase& c) {
  ModelRecord m = testing::FrameModel(c.bits, c.mono);
  m.maxwidth = uint32_t(c.width);
  m.maxheight = uint32_t(c.height);
  return m;
}

// The settings block of the case: the model's defaults (read from a pipeline of the
// 8-bit form, quick to make) with the case's changes.
PlSettings CaseSettings(const RoadCase& c) {
  const ModelRecord model = RoadModel(c);
  testing::CallbackRecorder recorder;
  testing::PipelinePtr fresh(PL_New(testing::MakeRecord(model, recorder, c.width, c.height, 0)));
  PlSettings s{};
  PL_GetDefaults(fresh.get(), &s);
  const uint32_t look = c.look;
  const uint32_t top = (1u << c.bits) - 1;
  const uint8_t other = uint8_t((c.demosaic + 2) % 5);
  s.VideoDemosaic = c.snap ? other : c.demosaic;
  s.StillDemosaic = c.snap ? c.demosaic : other;
  s.MirrorDirection = c.mirror;
  if (look & kWb) {
    s.WhiteBalanceTemp = 4300;
    s.WhiteBalanceTint = 1180;
  }
  if (look & kContrast) {
    s.Contrast = 35;
    s.Gamma = 85;
    s.Brightness = -12;
  }
  if (look & kHsb) {
    s.Hue = 17;
    s.Saturation = 170;
  }
  if (look & kLevels) {
    const uint8_t low[4] = {6, 3, 10, 8};
    const uint8_t high[4] = {240, 250, 230, 235};
    std::copy(low, low + 4, s.LevelRangeLow);
    std::copy(high, high + 4, s.LevelRangeHigh);
  }
  if (look & kVignet) {
    s.VignetEnable = 1;
    s.VignetAmount = 45.0;
    s.VignetMidPoint = 0.1;
  }
  if (look & kDefect) {
    s.DefectT1 = 60;
    s.DefectT2 = 70;
  }
  if (look & kBlack) {
    const uint32_t levels[3] = {top / 40, top / 50, top / 30};
    for (int k = 0; k < 3; ++k) s.BlackBalance[k] = uint16_t(levels[k]);
  }
  if (look & kGrey) s.MonochromeEnable = 1;
  if (look & kAuto) s.AwbContinuous = -2;
  if (look & kRotate) s.Flags |= kPlFlagRotate90;
  return s;
}

void KeepUserHistogram(const uint32_t* counts, uint32_t flags, void* ctx);

constexpr double kMatrixOfLook[9] = {1.45, -0.3, -0.15, -0.2, 1.35, -0.15, 0.05, -0.4, 1.35};

// One pipeline of a case with the buffers its frames go through (kept from frame to
// frame, as a camera's are). Not movable: the callbacks point into it.
class Road {
 public:
  Road(const RoadCase& c, bool band, const PlSettings& settings) : case_(c), model_(RoadModel(c)) {
    const bool form16 = c.bits != 8;
    PlCreateRecord r = testing::MakeRecord(model_, recorder_, c.width, c.height, PixelFormatOf(c.bits));
    r.RgbMode = c.rgb_mode;
    r.BayerPattern = c.pattern;
    r.ColorBGR = c.bgr ? 1 : 0;
    r.UpsideDown = c.upside_down ? 1 : 0;
    r.MultiThread = 1;
    // Settings and matrix as a replaced pipeline hands them over: the tables are built
    // once, at creation.
    r.Settings = &settings;
    if (c.look & kMatrix) std::copy(std::begin(kMatrixOfLook), std::end(kMatrixOfLook), r.ColorMatrix);
    p_.reset(form16 ? PL_New16(r) : PL_New(r));
    if (!p_) return;
    p_->BandRoad = band;
    ApplyLook();
    helpers_ = PL_Start(p_.get(), c.cpus);
    const uint8_t ch = p_->OutChannels;
    // Room for the largest image of the pipeline, 16-bit samples and a quarter turn;
    // the same filler on both sides, so bytes a road leaves alone compare too.
    out_.assign(QuarterTurnBytes(uint32_t(c.width), uint32_t(c.height), ch, 2), 0x5A);
    if (c.out16) out16_.assign(out_.size() / 2, 0xA55A);
  }
  ~Road() {
    if (p_) PL_Stop(p_.get());
  }
  Road(const Road&) = delete;
  Road& operator=(const Road&) = delete;

  Pipeline* get() const { return p_.get(); }
  uint32_t helpers() const { return helpers_; }

  void Frame(uint32_t index) {
    if (case_.bits == 8) {
      raw8_ = Mosaic<uint8_t>(case_, index);
    } else {
      raw16_ = Mosaic<uint16_t>(case_, index);
    }
    Again();
  }

  // The frame of the last Frame() call once more, into the same buffers.
  void Again() {
    if (case_.bits == 8) {
      last8_ = raw8_;
    } else {
      last16_ = raw16_;
    }
    const int32_t* rect = HasRect(case_) ? case_.rect.data() : nullptr;
    uint16_t* out16 = case_.out16 ? out16_.data() : nullptr;
    Pipeline* p = p_.get();
    if (case_.bits == 8 && case_.mono) {
      PL_ProcessMono(p, last8_.data(), out_.data(), out16, rect, case_.factor, case_.snap, nullptr);
    } else if (case_.bits == 8) {
      PL_ProcessColor(p, last8_.data(), out_.data(), out16, rect, case_.factor, case_.snap, nullptr);
    } else if (case_.mono) {
      PL_ProcessMono16(p, last16_.data(), out_.data(), out16, rect, case_.factor, case_.snap, nullptr);
    } else {
      PL_ProcessColor16(p, last16_.data(), out_.data(), out16, rect, case_.factor, case_.snap, nullptr);
    }
  }

  // What a frame left behind, as bytes per name.
  struct Result {
    std::vector<std::pair<const char*, std::vector<uint8_t>>> parts;
  };
  Result Snapshot() const {
    Result r;
    auto add = [&r](const char* name, const void* data, size_t bytes) {
      const auto* b = static_cast<const uint8_t*>(data);
      r.parts.emplace_back(name, std::vector<uint8_t>(b, b + bytes));
    };
    add("out", out_.data(), out_.size());
    add("out16", out16_.data(), out16_.size() * 2);
    if (case_.bits == 8) add("raw", last8_.data(), last8_.size()); else add("raw", last16_.data(), last16_.size() * 2);
    add("histogram", &p_->Histogram[0][0], sizeof p_->Histogram);
    add("caller's histogram", user_histogram_.data(), user_histogram_.size() * 4);
    add("caller's histogram flags", &user_histogram_flags_, sizeof user_histogram_flags_);
    add("settings", &p_->Settings, sizeof p_->Settings);
    add("white balance gains", p_->WbGain, sizeof p_->WbGain);
    std::vector<uint32_t> reports;
    for (const auto& [t, n] : recorder_.temp_tint_done) reports.insert(reports.end(), {t, n});
    for (const auto& g : recorder_.gain_done) reports.insert(reports.end(), g.begin(), g.end());
    for (const auto& g : recorder_.wb_gains) reports.insert(reports.end(), g.begin(), g.end());
    add("balance reports", reports.data(), reports.size() * 4);
    return r;
  }

  void KeepHistogram(const uint32_t* counts, uint32_t flags) {
    const uint32_t n = 1u << (flags & 0xFF);
    user_histogram_.assign(counts, counts + size_t(n) * ((flags & 0x8000u) != 0 ? 1 : 3));
    user_histogram_flags_ = flags;
  }

 private:
  // What the settings block does not carry.
  void ApplyLook() {
    Pipeline* p = p_.get();
    const uint32_t look = case_.look;
    const uint32_t top = (1u << p->BitDepth) - 1;
    PL_SetCurve(p, case_.tone_map);
    if (look & kUserCurve) {
      curve8_.resize(256);
      curve16_.resize(65536);
      for (size_t i = 0; i < curve8_.size(); ++i) curve8_[i] = uint8_t(std::lround(255.0 * std::pow(i / 255.0, 0.7)));
      for (size_t i = 0; i < curve16_.size(); ++i) {
        curve16_[i] = uint16_t(std::lround(top * std::pow(std::min<double>(double(i) / top, 1.0), 0.7)));
      }
      PL_SetUserCurve(p, curve8_.data(), curve16_.data());
    }
    if (look & kSensorLut) {
      // SettingsMark keeps bit 0x4 from the defaults: the tables apply once given.
      lut8_.resize(256);
      lut16_.resize(65536);
      for (size_t i = 0; i < lut8_.size(); ++i) lut8_[i] = uint8_t(std::min<size_t>(i * 11 / 10 + 2, 255));
      for (size_t i = 0; i < lut16_.size(); ++i) lut16_[i] = uint16_t(std::min<size_t>(i * 11 / 10 + 2, top));
      PL_SetLinear(p, lut8_.data(), lut16_.data());
    }
    if (look & kUsm) PL_SetUSM(p, 180u | (3u << 16) | (2u << 24));
    if (look & kHistogram) p->HistogramRequestBits.store(2);
    if (look & kUserHistogram) {
      p->HistogramContextV2 = this;
      p->HistogramCallbackV2 = &KeepUserHistogram;
    }
    if (look & kAuto) p->AbbRequest.store(1);
    if (look & kMark) p->ShowAeRect.store(1);
  }

  RoadCase case_;
  ModelRecord model_;
  testing::CallbackRecorder recorder_;
  // Tables the pipeline reads by pointer: owned here, released after it.
  std::vector<uint8_t> curve8_, lut8_;
  std::vector<uint16_t> curve16_, lut16_;
  testing::PipelinePtr p_;
  uint32_t helpers_ = 0;
  std::vector<uint8_t> raw8_, last8_;
  std::vector<uint16_t> raw16_, last16_;
  std::vector<uint8_t> out_;
  std::vector<uint16_t> out16_;
  std::vector<uint32_t> user_histogram_;
  uint32_t user_histogram_flags_ = 0;
};

void KeepUserHistogram(const uint32_t* counts, uint32_t flags, void* ctx) {
  static_cast<Road*>(ctx)->KeepHistogram(counts, flags);
}

// "" when equal, else where and how much the two byte strings differ.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a == b) return "";
  std::ostringstream s;
  if (a.size() != b.size()) {
    s << "sizes " << a.size() << " and " << b.size();
    return s.str();
  }
  size_t first = a.size();
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (count++ == 0) first = i;
  }
  s << count << " of " << a.size() << " bytes differ, first at byte " << first << " (" << int(a[first]) << " vs "
    << int(b[first]) << ")";
  return s.str();
}

// Fails naming the case, the frame and the first part that differs; true when equal.
bool ExpectSame(const Road::Result& got, const Road::Result& want, const std::string& what) {
  for (size_t k = 0; k < got.parts.size(); ++k) {
    const std::string d = Difference(got.parts[k].second, want.parts[k].second);
    if (!d.empty()) {
      ADD_FAILURE() << what << ": " << got.parts[k].first << " differs: " << d;
      return false;
    }
  }
  return true;
}

// Frames with the auto steps run until white and black balance have been measured
// and applied; the others once. Then each road takes its last frame again, into the
// buffers that still hold the results.
uint32_t FramesOf(const RoadCase& c) { return (c.look & kAuto) != 0 ? 3 : 1; }

// Whether a repeated frame must give the same bytes: not when the frames change
// state (balance measured every other frame, the mark drawn on three frames of four),
// nor below 4 x 4, where the demosaic writes nothing and the stages run on what the
// output held.
bool RepeatsExactly(const RoadCase& c) {
  return (c.look & (kAuto | kMark)) == 0 && FrameWidth(c) >= 4 && FrameHeight(c) >= 4;
}

// Runs a case on both roads; answers whether the band pipeline took the band road.
bool ExpectRoadsAgree(const RoadCase& c) {
  const std::string name = Describe(c);
  const PlSettings settings = CaseSettings(c);
  Road band(c, true, settings);
  Road whole(c, false, settings);
  if (band.get() == nullptr || whole.get() == nullptr) {
    ADD_FAILURE() << name << ": no pipeline";
    return false;
  }
  // Both roads run with the helpers the case asks for (colour models only).
  const uint32_t helpers = c.mono || c.cpus < 4 ? 0 : c.cpus < 8 ? 1 : 3;
  EXPECT_EQ(band.helpers(), helpers) << name;
  EXPECT_EQ(whole.helpers(), helpers) << name;
  bool same = true;
  for (uint32_t k = 0; same && k < FramesOf(c); ++k) {
    band.Frame(k);
    whole.Frame(k);
    same = ExpectSame(band.Snapshot(), whole.Snapshot(), name + ", frame " + std::to_string(k));
  }
  if (same) {
    const Road::Result before = band.Snapshot();
    band.Again();
    whole.Again();
    const Road::Result again = band.Snapshot();
    if (ExpectSame(again, whole.Snapshot(), name + ", frame again") && RepeatsExactly(c)) {
      ExpectSame(again, before, name + ", band road, frame again against its first run");
    }
  }
  // The reference never sizes the band road's buffers: it is the whole-frame road.
  EXPECT_EQ(whole.get()->RoadWork.Sizings, 0u) << name;
  return band.get()->RoadWork.Sizings != 0;
}

// Runs cases; fails unless the band road was taken by frames of both forms.
void ExpectTableAgrees(const std::vector<RoadCase>& cases) {
  uint32_t road[2] = {};
  for (const RoadCase& c : cases) {
    if (ExpectRoadsAgree(c)) ++road[c.bits == 8 ? 0 : 1];
  }
  EXPECT_GT(road[0], 0u) << "no 8-bit case took the band road";
  EXPECT_GT(road[1], 0u) << "no 16-bit form case took the band road";
}

const RoadCase kRepresentative[] = {
    // Forms and outputs, each with the fused colour step and with the banded stages.
    {.name = "8-bit defaults"},
    {.name = "8-bit fused, three helpers", .cpus = 8, .look = kRowLook},
    {.name = "8-bit banded, three helpers", .cpus = 8, .look = kFull},
    {.name = "8-bit RGB32 red first fused, one helper", .rgb_mode = 2, .bgr = false, .cpus = 4, .look = kRowLook},
    {.name = "8-bit RGB32 banded", .rgb_mode = 2, .cpus = 8, .look = kFull},
    {.name = "12-bit into 8-bit fused", .bits = 12, .cpus = 8, .look = kRowLook},
    {.name = "12-bit into 8-bit banded", .bits = 12, .cpus = 4, .look = kFull},
    {.name = "12-bit into 8-bit and out16 fused", .bits = 12, .out16 = true, .cpus = 8, .look = kRowLook},
    {.name = "12-bit into 8-bit and out16 banded", .bits = 12, .out16 = true, .cpus = 4, .look = kFull},
    {.name = "12-bit RGB48 into out16", .bits = 12, .rgb_mode = 1, .out16 = true, .cpus = 8, .look = kFull},
    {.name = "12-bit RGB48 into out", .bits = 12, .rgb_mode = 1, .cpus = 4, .look = kRowLook},
    {.name = "16-bit RGB32 and out16", .bits = 16, .rgb_mode = 2, .out16 = true, .cpus = 8, .look = kRowLook},
    {.name = "16-bit RGB32 into 8-bit fused", .bits = 16, .rgb_mode = 2, .cpus = 4, .look = kRowLook},
    {.name = "16-bit RGB64 into out16", .bits = 16, .rgb_mode = 5, .out16 = true, .bgr = false, .cpus = 8,
     .look = kFull},
    {.name = "16-bit RGB24 red first", .bits = 16, .bgr = false, .cpus = 2, .look = kRowLook},
    {.name = "16-bit RGB24 banded", .bits = 16, .cpus = 8, .look = kFull},
    // Every demosaic kind on the video road (8-bit) and on the still road (16-bit);
    // kinds 1 to 3 keep the whole-frame road.
    {.name = "video demosaic 0", .demosaic = 0, .cpus = 8, .look = kRowLook},
    {.name = "video demosaic 1", .demosaic = 1, .cpus = 8, .look = kRowLook},
    {.name = "video demosaic 2", .demosaic = 2, .cpus = 8, .look = kFull},
    {.name = "video demosaic 3", .demosaic = 3, .cpus = 8, .look = kRowLook},
    {.name = "video demosaic 4", .demosaic = 4, .cpus = 8, .look = kFull},
    {.name = "still demosaic 0", .bits = 16, .out16 = true, .demosaic = 0, .snap = true, .cpus = 4, .look = kFull},
    {.name = "still demosaic 1", .demosaic = 1, .snap = true, .cpus = 4, .look = kFull},
    {.name = "still demosaic 2", .bits = 12, .rgb_mode = 1, .out16 = true, .demosaic = 2, .snap = true, .cpus = 4,
     .look = kRowLook},
    {.name = "still demosaic 3", .demosaic = 3, .snap = true, .cpus = 8, .look = kRowLook},
    {.name = "still demosaic 4", .bits = 16, .rgb_mode = 2, .demosaic = 4, .snap = true, .cpus = 8,
     .look = kRowLook},
    // Directions.
    {.name = "mirror left-right", .mirror = 1, .cpus = 8, .look = kRowLook},
    {.name = "mirror top-bottom", .bits = 12, .out16 = true, .mirror = 2, .cpus = 4, .look = kFull},
    {.name = "mirror both", .bits = 16, .rgb_mode = 2, .mirror = 3, .cpus = 8, .look = kRowLook},
    {.name = "upside down fused", .upside_down = true, .cpus = 8, .look = kRowLook},
    {.name = "upside down banded", .upside_down = true, .cpus = 4, .look = kFull},
    {.name = "upside down 16-bit mirrored", .bits = 16, .rgb_mode = 1, .out16 = true, .upside_down = true,
     .mirror = 1, .cpus = 4, .look = kFull},
    {.name = "quarter turn", .bits = 12, .out16 = true, .cpus = 8, .look = kRowLook | kRotate},
    // Regions and reductions (vignetting skips these frames).
    {.name = "odd region", .rect = {3, 5, 60, 40}, .cpus = 8, .look = kRowLook},
    {.name = "odd region 12-bit", .bits = 12, .out16 = true, .rect = {1, 2, 66, 45}, .cpus = 4, .look = kFull},
    {.name = "factor 2", .factor = 2, .cpus = 8, .look = kRowLook},
    {.name = "factor 3 16-bit", .bits = 16, .rgb_mode = 1, .out16 = true, .factor = 3, .cpus = 8, .look = kFull},
    {.name = "region and factor 2", .bits = 12, .rect = {2, 4, 68, 44}, .factor = 2, .cpus = 4, .look = kRowLook},
    // Frame shapes against the bands (kRoadBandRows rows) and the parts.
    {.name = "odd frame", .width = 71, .height = 45, .cpus = 8, .look = kRowLook},
    {.name = "odd frame 16-bit", .bits = 16, .out16 = true, .width = 69, .height = 47, .cpus = 4, .look = kFull},
    {.name = "two bands and a row", .bits = 12, .width = 40, .height = 33, .cpus = 2, .look = kRowLook},
    {.name = "bands of whole parts", .width = 40, .height = 64, .cpus = 8, .look = kFull},
    {.name = "one row per part", .bits = 12, .width = 18, .height = 4, .cpus = 8, .look = kRowLook},
    {.name = "smallest demosaic", .width = 4, .height = 4, .cpus = 4, .look = kFull},
    {.name = "fewer rows than the demosaic needs", .width = 16, .height = 3, .cpus = 8, .look = kRowLook},
    // Each setting alone, so a difference points at its stage.
    {.name = "white balance alone", .cpus = 8, .look = kWb},
    {.name = "matrix alone", .bits = 12, .cpus = 8, .look = kMatrix},
    {.name = "contrast and gamma alone", .cpus = 8, .look = kContrast},
    {.name = "hue and saturation alone", .bits = 16, .out16 = true, .cpus = 8, .look = kHsb},
    {.name = "level range alone", .cpus = 8, .look = kLevels},
    {.name = "histogram alone", .bits = 12, .cpus = 8, .look = kHistogram},
    {.name = "vignetting alone", .bits = 16, .rgb_mode = 1, .out16 = true, .cpus = 8, .look = kVignet},
    {.name = "black levels alone", .bits = 16, .cpus = 8, .look = kBlack},
    {.name = "sensor table alone", .cpus = 8, .look = kSensorLut},
    {.name = "user curve alone", .bits = 16, .out16 = true, .cpus = 8, .look = kUserCurve},
    {.name = "no tone mapping", .cpus = 8, .tone_map = 0, .look = kRowLook & ~kUserCurve},
    {.name = "no tone mapping, nothing to do", .bits = 12, .cpus = 4, .tone_map = 0},
    {.name = "tone mapping 1", .bits = 12, .out16 = true, .cpus = 8, .tone_map = 1, .look = kRowLook & ~kUserCurve},
    {.name = "tone mapping 1 16-bit", .bits = 16, .rgb_mode = 1, .out16 = true, .cpus = 4, .tone_map = 1,
     .look = kFull & ~kUserCurve},
    // Whole-image steps after the stages, and the caller's image hook.
    {.name = "sharpening", .cpus = 8, .look = kRowLook | kUsm},
    {.name = "hot pixels", .cpus = 4, .look = kRowLook | kDefect},
    {.name = "exposure mark", .cpus = 8, .look = kFull | kMark},
    {.name = "caller's histogram", .cpus = 8, .look = kRowLook | kUserHistogram},
    {.name = "all whole-image steps", .bits = 12, .rgb_mode = 1, .out16 = true, .cpus = 8,
     .look = kFull | kUsm | kDefect | kMark | kUserHistogram},
    // Grey output of a colour model, and monochrome models.
    {.name = "grey colour model", .cpus = 8, .look = kRowLook | kGrey},
    {.name = "grey colour model 12-bit", .bits = 12, .out16 = true, .cpus = 4, .look = kFull | kGrey},
    {.name = "mono 8-bit RGB24", .mono = true, .look = kFull | kDefect | kUsm},
    {.name = "mono 8-bit grey", .mono = true, .rgb_mode = 3, .look = kFull},
    {.name = "mono 12-bit grey 16", .bits = 12, .mono = true, .rgb_mode = 4, .out16 = true, .look = kFull | kDefect},
    {.name = "mono 16-bit RGB48 region", .bits = 16, .mono = true, .rgb_mode = 1, .out16 = true,
     .rect = {3, 3, 60, 42}, .look = kFull},
    {.name = "mono 8-bit grey mirrored", .mono = true, .rgb_mode = 3, .mirror = 3, .look = kFull},
    // Balance measured on the frames themselves.
    {.name = "auto balance fused", .cpus = 8, .look = kRowLook | kAuto},
    {.name = "auto balance banded 12-bit region", .bits = 12, .out16 = true, .rect = {4, 2, 64, 44}, .cpus = 4,
     .look = kFull | kAuto},
    {.name = "auto balance 16-bit into 8-bit", .bits = 16, .cpus = 8, .look = kRowLook | kAuto},
    {.name = "auto balance mono", .mono = true, .look = kFull | kAuto},
    // Long rows.
    {.name = "long rows 8-bit", .width = 3840, .height = 64, .cpus = 8, .look = kRowLook},
    {.name = "long rows 16-bit banded", .bits = 16, .width = 3842, .height = 30, .cpus = 8, .look = kFull},
    {.name = "long rows 12-bit RGB48", .bits = 12, .rgb_mode = 1, .out16 = true, .width = 3840, .height = 12,
     .cpus = 4, .look = kRowLook},
    // The colour step as the matrix and the table alone: 16-bit rows from the raw rows
    // straight into 8-bit pixels.
    {.name = "long odd rows 12-bit matrix", .bits = 12, .bgr = false, .upside_down = true, .pattern = 2,
     .width = 3841, .height = 13, .cpus = 8, .look = kWb | kMatrix | kContrast | kSensorLut},
    {.name = "long rows 12-bit balanced matrix", .bits = 12, .pattern = 3, .width = 3840, .height = 9, .cpus = 4,
     .look = kWb | kMatrix | kContrast},
};

TEST(BandRoad, RepresentativeCasesMatchTheWholeFrameRoad) {
  ExpectTableAgrees(std::vector<RoadCase>(std::begin(kRepresentative), std::end(kRepresentative)));
}

// A draw from the cross product of the options: every option is taken uniformly
// (within what the model and the form accept), from a fixed seed, so a failure
// reproduces. mt19937's sequence is fixed by the standard; distributions are not.
RoadCase Draw(std::mt19937& rng) {
  auto pick = [&rng](uint32_t n) { return uint32_t(rng() % n); };
  RoadCase c;
  static constexpr uint8_t kBits[] = {8, 8, 12, 16};
  c.bits = kBits[pick(4)];
  c.mono = pick(8) == 0;
  if (c.bits == 8) {
    static constexpr uint32_t kModes8[] = {0, 2, 3};
    c.rgb_mode = kModes8[pick(c.mono ? 3 : 2)];
  } else {
    static constexpr uint32_t kModes16[] = {0, 1, 2, 5, 3, 4};
    c.rgb_mode = kModes16[pick(c.mono ? 6 : 4)];
    c.out16 = pick(2) == 0;
  }
  c.bgr = pick(2) == 0;
  c.upside_down = pick(3) == 0;
  c.pattern = uint8_t(pick(4));
  c.width = 64 + int32_t(pick(12));
  c.height = 40 + int32_t(pick(10));
  switch (pick(4)) {
    case 0: {
      const int32_t left = int32_t(pick(6));
      const int32_t top = int32_t(pick(6));
      c.rect = {left, top, c.width - int32_t(pick(6)), c.height - int32_t(pick(6))};
      break;
    }
    case 1:
      c.factor = uint8_t(2 + pick(2));
      break;
    default:
      break;
  }
  // Bilinear (the band road's demosaic) more often than the other kinds.
  static constexpr uint8_t kKinds[] = {0, 4, 0, 4, 0, 4, 0, 4, 1, 2, 3};
  c.demosaic = kKinds[pick(11)];
  c.snap = pick(2) == 0;
  c.mirror = uint8_t(pick(4));
  static constexpr uint32_t kCpus[] = {2, 4, 8};
  c.cpus = kCpus[pick(3)];
  c.tone_map = uint8_t(pick(3));
  // Each per-pixel setting on with probability one half, the rest rarer (most of them
  // keep a frame off the band road).
  c.look = uint32_t(rng()) & kFull;
  if (!c.mono && pick(5) == 0) c.look |= kGrey;
  if (pick(5) == 0) c.look |= kAuto;
  if (pick(8) == 0) c.look |= kRotate;
  for (const Look whole : {kUsm, kDefect, kMark, kUserHistogram}) {
    if (pick(24) == 0) c.look |= whole;
  }
  return c;
}

TEST(BandRoad, SampledCombinationsMatchTheWholeFrameRoad) {
  std::mt19937 rng(20240611u);
  std::vector<RoadCase> cases;
  for (int k = 0; k < 32; ++k) {
    cases.push_back(Draw(rng));
    cases.back().name = "sample " + std::to_string(k);
  }
  ExpectTableAgrees(cases);
}

// The band road's buffers belong to the pipeline: sized by the first frame that needs
// them, then reused by every later frame of that size or smaller, whatever the road
// does between (fused or banded colour step, helpers or not).
TEST(BandRoad, BuffersAreSizedOnceNotPerFrame) {
  for (const uint32_t cpus : {2u, 8u}) {
    RoadCase c{.name = "sizing", .bits = 12, .width = 3840, .height = 40, .cpus = cpus, .look = kRowLook};
    Road road(c, true, CaseSettings(c));
    ASSERT_NE(road.get(), nullptr);
    road.Frame(0);
    const uint32_t sized = road.get()->RoadWork.Sizings;
    EXPECT_GT(sized, 0u) << "cpus " << cpus;
    for (uint32_t k = 1; k < 4; ++k) road.Frame(k);
    road.get()->HistogramRequestBits.store(2);  // a histogram on every frame: the banded step
    road.Frame(4);
    road.Again();
    EXPECT_EQ(road.get()->RoadWork.Sizings, sized) << "cpus " << cpus;
  }
}

}  // namespace
}  // namespace ostrel
