// The frame road on hostile input. Byte 0 picks the target:
//   0  defect lists of changing lengths and contents, with changing regions, through
//      PL_ProcessFrame / PL_ProcessFrame16 of Bayer, grey, YUV and RGB pipelines;
//   1  random 16-bit frames (stray values above the depth) through the 16-bit colour
//      and grey drivers and the grab-path conversion;
//   2  auto exposure on a random brightness sequence, every policy and light
//      frequency.
// Nothing may read or write outside its buffers (ASan) or leave the documented ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pipeline/auto_exposure.h"
#include "pipeline/defect_repair.h"
#include "pipeline/frame_road.h"
#include "pipeline/pipeline_test_support.h"

namespace {

using namespace ostrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Reads the input front to back; zeros once it runs out.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint8_t U8() { return i_ < n_ ? d_[i_++] : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  size_t left() const { return n_ - i_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

testing::PipelinePtr Make(const ModelRecord& m, testing::CallbackRecorder& rec, int32_t w, int32_t h, uint8_t format,
                          uint32_t mode, bool wide) {
  PlCreateRecord r = testing::MakeRecord(m, rec, w, h, format);
  r.RgbMode = mode;
  return testing::PipelinePtr(wide ? PL_New16(r) : PL_New(r));
}

void FuzzDefects(Bytes& in) {
  const uint8_t formats[] = {0, 2, 6, 8, 9};
  const uint8_t format = formats[in.U8() % 5];
  const bool mono = (in.U8() & 1) != 0;
  const bool wide = format == 2;
  const int32_t w = 1 + in.U8() % 40;
  const int32_t h = 1 + in.U8() % 30;
  ModelRecord m = testing::ColourModel();
  if (mono) m.info.flag |= kFlagMono;
  testing::CallbackRecorder rec;
  testing::PipelinePtr p = Make(m, rec, w, h, format, mono ? 3 : 0, wide);
  if (!p) return;
  const size_t bytes_per_pixel = format == 8 ? 3 : format == 6 ? 2 : wide ? 2 : 1;
  for (int round = 0; round < 4 && in.left() > 0; ++round) {
    std::vector<DefectEntry> list(in.U8() % 24);
    for (DefectEntry& e : list) {
      e.x = int16_t(in.U16());
      e.y = int16_t(in.U16());
      for (int k = 0; k < 4; ++k) e.dx[k] = int8_t(in.U8());
      for (int k = 0; k < 4; ++k) e.dy[k] = int8_t(in.U8());
      e.kind = uint8_t(in.U8() % 9);
    }
    CameraDefectList l;
    l.ResIndex = uint16_t(in.U8() % 40);
    l.Still = in.U8() & 1;
    l.Count = int32_t(list.size());
    l.Entries = list.data();
    int32_t rect[4] = {in.U8() % w, in.U8() % h, 0, 0};
    rect[2] = rect[0] + 1 + in.U8() % (w - rect[0]);
    rect[3] = rect[1] + 1 + in.U8() % (h - rect[1]);
    const bool use_rect = (in.U8() & 1) != 0;
    const int32_t fw = use_rect ? rect[2] - rect[0] : w;
    const int32_t fh = use_rect ? rect[3] - rect[1] : h;
    std::vector<uint8_t> frame(size_t(fw) * size_t(fh) * bytes_per_pixel, 77);
    if (wide) PL_ProcessFrame16(p.get(), &l, w, h, frame.data(), use_rect ? rect : nullptr);
    else PL_ProcessFrame(p.get(), &l, w, h, frame.data(), use_rect ? rect : nullptr);
  }
}

void FuzzFrames16(Bytes& in) {
  const bool mono = (in.U8() & 1) != 0;
  const uint8_t formats[] = {1, 2, 3, 4};
  const uint8_t format = formats[in.U8() % 4];
  const uint32_t colour_modes[] = {0, 1, 2, 5};
  const uint32_t mode = mono ? 3 + in.U8() % 2 : colour_modes[in.U8() % 4];
  const int32_t w = 2 + in.U8() % 24;
  const int32_t h = 2 + in.U8() % 20;
  ModelRecord m = testing::ColourModel();
  m.maxbitdepth = 16;
  if (mono) m.info.flag |= kFlagMono;
  testing::CallbackRecorder rec;
  testing::PipelinePtr p = Make(m, rec, w, h, format, mono ? mode : mode, true);
  if (!p) return;
  p->Settings.VideoDemosaic = in.U8() % 6;
  p->Settings.MirrorDirection = in.U8() % 4;
  p->Settings.Flags = in.U16() & 0xFFF9;
  p->Settings.DefectT1 = in.U8() % 101;
  p->Settings.DefectT2 = in.U8() % 101;
  p->HistogramRequestBits.store(in.U8() & 3);
  // Stray samples anywhere in 0..65535, not only below the depth.
  std::vector<uint16_t> raw(size_t(w) * size_t(h));
  for (uint16_t& v : raw) v = in.U16();
  const size_t out_bytes = size_t((std::max(w, h) * 8 + 3) & ~3) * size_t(std::max(w, h));
  std::vector<uint8_t> out(out_bytes);
  std::vector<uint16_t> out16(out_bytes / 2 + 8);
  std::vector<uint16_t> copy = raw;
  if (mono) PL_ProcessMono16(p.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
  else PL_ProcessColor16(p.get(), raw.data(), out.data(), (in.U8() & 1) ? out16.data() : nullptr, nullptr, 0, false,
                         nullptr);
  Check(PL_ConvertFrame16(p.get(), copy.data(), out.data(), (in.U8() & 1) ? 24 : 48, w, h));
}

void FuzzAutoExposure(Bytes& in) {
  ModelRecord m = testing::ColourModel();
  m.aedelay = in.U8() % 5;
  testing::CallbackRecorder rec;
  testing::PipelinePtr p = Make(m, rec, 8, 8, 0, 0, false);
  Pipeline& pl = *p;
  pl.Settings.AePolicy = in.U8() % 4;
  pl.Settings.HZ50 = in.U8() % 3;
  pl.Settings.AutoExposureEnable = 1 + in.U8() % 2;
  pl.Settings.AutoExposureTarget = uint8_t(16 + in.U8() % 205);
  pl.Settings.AeThreshold = 2 + in.U8() % 14;
  pl.Settings.ExpoTimeDamp = int16_t(in.U16() % 1001);
  pl.Settings.ExpoGainDamp = int16_t(in.U16() % 1001);
  pl.AeOverPolicy = in.U16() % 1200;
  pl.AeRectPx[0] = pl.AeRectPx[1] = 0;
  pl.AeRectPx[2] = pl.AeRectPx[3] = 8;
  std::vector<uint8_t> frame(64);
  while (in.left() > 0) {
    std::memset(frame.data(), in.U8(), frame.size());
    PlFrameHeader info;
    const bool current = (in.U8() & 1) != 0;
    info.ExpoTime = current ? pl.Settings.ExposureTime : in.U16();
    info.ExpoGain = current ? pl.Settings.ExposureAGain : in.U16();
    PL_AutoExposure(&pl, frame.data(), nullptr, &info);
    if (pl.Settings.AutoExposureEnable == 0) pl.Settings.AutoExposureEnable = 1;
    // An over-exposed step may hand the sensor side a value outside the range (it
    // clamps); the state itself stays one of the five.
    Check(pl.AeStatus <= 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  switch (in.U8() % 3) {
    case 0: FuzzDefects(in); break;
    case 1: FuzzFrames16(in); break;
    default: FuzzAutoExposure(in); break;
  }
  return 0;
}
