// The colour composite's render of four 4096 x 3072 channels (two 8-bit grey, two
// 24-bit, each shifted and tinted, one with a tone curve) next to OpenCV doing the same
// work in the same run: the grey channels expanded, the adjusted one through LUT, each
// tinted with multiply and summed with saturating add over the shifted regions (goal:
// at most 1.5 times OpenCV). The 16-bit form renders four 48-bit channels of 12
// significant bits next to the same multiply and add on 16-bit matrices (goal: at most
// 2 times); OpenCV's LUT takes 8-bit input only, so there the tone curve is ours alone.
// Figures are reported, never asserted.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "composite_render.h"
#include "imaging/dib_fixtures.h"

namespace {

using kestrix::Dib;
using namespace kestrix::composite;

constexpr int kWidth = 4096, kHeight = 3072;

struct ChannelSpec {
  int bits;
  uint32_t colour;
  int dx, dy;
  bool adjusted;
};
constexpr ChannelSpec kSpecs[4] = {
    {8, 0x0000FF, 3, -2, false},
    {8, 0x00FF00, -5, 4, true},
    {24, 0xFF8000, 0, 7, false},
    {24, 0x80FFFF, 11, 0, false},
};

CompositeScene& Scene(bool deep) {
  static CompositeScene scenes[2];
  CompositeScene& s = scenes[deep ? 1 : 0];
  if (s.channels.empty()) {
    s.width = kWidth;
    s.height = kHeight;
    s.sampleBits = deep ? 12 : 8;
    uint32_t seed = 1;
    for (const ChannelSpec& spec : kSpecs) {
      Dib d = kestrix::fixtures::Blank(kWidth, kHeight, deep ? 36 : spec.bits);
      kestrix::fixtures::Noise(d, seed++);
      if (spec.bits == 8 && !deep) kestrix::fixtures::GreyRamp(d);
      if (deep) {  // 12 significant bits
        uint16_t* p = reinterpret_cast<uint16_t*>(kestrix::DibGetBits(d));
        for (size_t i = 0; i < kestrix::DibStride(d) * d.height() / 2; ++i) p[i] &= 0x0FFF;
      }
      CompositeChannel c;
      c.image = std::make_shared<const Dib>(std::move(d));
      c.listed = true;
      c.colour = spec.colour;
      c.offsetX = spec.dx;
      c.offsetY = spec.dy;
      if (spec.adjusted) c.tone = {60, 55, 45};
      s.channels.push_back(std::move(c));
    }
  }
  return s;
}

cv::Mat MatOf(const Dib& d, int type) {
  return cv::Mat(int(d.height()), int(d.width()), type, const_cast<uint8_t*>(kestrix::DibGetBits(d)),
                 kestrix::DibStride(d));
}

// Tints a shifted channel with multiply and adds it into `acc` with saturation, over
// the regions the render takes.
void TintAndAdd(const cv::Mat& src, const ChannelSpec& spec, cv::Mat& acc, cv::Mat& tinted) {
  const int c0 = std::max(spec.dx, 0), c1 = std::min(kWidth, kWidth + spec.dx);
  const int r0 = std::max(spec.dy, 0), r1 = std::min(kHeight, kHeight + spec.dy);
  const cv::Rect to(c0, r0, c1 - c0, r1 - r0), from(c0 - spec.dx, r0 - spec.dy, c1 - c0, r1 - r0);
  const cv::Scalar tint((spec.colour >> 16 & 0xFF) / 255.0, (spec.colour >> 8 & 0xFF) / 255.0,
                        (spec.colour & 0xFF) / 255.0);
  cv::multiply(src(from), tint, tinted);
  cv::Mat target = acc(to);
  cv::add(target, tinted, target);
}

// Ours; the argument chooses the 16-bit form.
void BM_Composite_Render(benchmark::State& state) {
  const bool deep = state.range(0) != 0;
  CompositeScene& scene = Scene(deep);
  Dib composite = AllocateCompositePicture(kWidth, kHeight, scene.sampleBits);
  for (auto _ : state) {
    RenderComposite(scene, composite);
    benchmark::DoNotOptimize(composite.data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kWidth * kHeight);
  state.SetLabel(deep ? "ours: RenderComposite, 4 x 48-bit (12 bits) 4096 x 3072, one adjusted"
                      : "ours: RenderComposite, 2 grey + 2 RGB 4096 x 3072, one adjusted");
}

void BM_Composite_OpenCv(benchmark::State& state) {
  const bool deep = state.range(0) != 0;
  CompositeScene& scene = Scene(deep);
  // The adjusted channel's table: the curve applied to a ramp of every level.
  cv::Mat lut(1, 256, CV_8U);
  {
    Dib ramp = kestrix::fixtures::Blank(256, 1, 8);
    kestrix::fixtures::GreyRamp(ramp);
    for (int i = 0; i < 256; ++i) kestrix::DibGetBits(ramp)[i] = uint8_t(i);
    ApplyToneAdjust(ramp, scene.channels[1].tone);
    std::memcpy(lut.data, kestrix::DibGetBits(ramp), 256);
  }
  cv::Mat acc(kHeight, kWidth, deep ? CV_16UC3 : CV_8UC3), rgb, tinted, curved;
  for (auto _ : state) {
    acc.setTo(cv::Scalar::all(0));
    for (size_t i = 0; i < 4; ++i) {
      const ChannelSpec& spec = kSpecs[i];
      const Dib& d = *scene.channels[i].image;
      cv::Mat src = MatOf(d, deep ? CV_16UC3 : spec.bits == 8 ? CV_8UC1 : CV_8UC3);
      if (!deep && spec.adjusted) {
        cv::LUT(src, lut, curved);
        src = curved;
      }
      if (!deep && spec.bits == 8) {
        cv::cvtColor(src, rgb, cv::COLOR_GRAY2BGR);
        src = rgb;
      }
      TintAndAdd(src, spec, acc, tinted);
    }
    benchmark::DoNotOptimize(acc.data);
  }
  state.SetItemsProcessed(state.iterations() * 4 * kWidth * kHeight);
  state.SetLabel(deep ? "peer: OpenCV multiply + add on 16-bit matrices, same channels"
                      : "peer: OpenCV cvtColor + LUT + multiply + add, same channels");
}

BENCHMARK(BM_Composite_Render)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_OpenCv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
