// Random configuration text (INI or JSON, chosen by the first byte) loaded into a new
// pipeline: every setting must end inside its range and the pipeline must work.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/config/implcfg.h"
#include "catalogue/model_record.h"
#include "pipeline/pipeline.h"
#include "pipeline/pipeline_test_support.h"

namespace {

// Indexed by the input's lowest bit, 0 for INI and 1 for JSON; the order of the suffixes in
// LLVMFuzzerInitialize must match.
std::string g_path[2];

// The fixture models with every optional key in play (conversion gain of three
// levels, low noise).
ostrel::ModelRecord Model(bool mono) {
  ostrel::ModelRecord m = mono ? ostrel::testing::MonoModel() : ostrel::testing::ColourModel();
  m.info.flag |= ostrel::kFlagCg | (1ULL << 40) | (1ULL << 35);
  // Also the upper bound of the ExposureAGain check below, so the two must change together.
  m.gainmax = 3000;
  return m;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* suffix[2] = {".ini", ".json"};
  for (int k = 0; k < 2; ++k) {
    // mkstemp overwrites the X's in place, so this has to be a writable array, filled anew for
    // each pass.
    char name[] = "/tmp/pipeline_fuzz.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    // Only the unique name is kept. The suffix is added afterwards because mkstemp needs the X's
    // at the end of its template.
    unlink(name);
    g_path[k] = std::string(name) + suffix[k];
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The low four bits choose the setup: 0x05 gives JSON, a colour model and the 16-bit form with
  // temperature and tint white balance.
  const int kind = data[0] & 1;
  const bool mono = (data[0] & 2) != 0;
  const bool form16 = (data[0] & 4) != 0;
  const bool rgb = (data[0] & 8) != 0;
  // Opening with "wb" truncates, so a short input carries no tail of a longer earlier one.
  FILE* f = std::fopen(g_path[kind].c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  // With a first byte of 0x09 the text is "wb=rgb;json=" followed by the path.
  ostrel::Implcfg cfg("M", std::string(rgb ? "wb=rgb;" : "") + (kind ? "json=" : "ini=") + g_path[kind]);
  const ostrel::ModelRecord model = Model(mono);
  ostrel::PlCreateRecord r;
  r.Callbacks.ColorMatrixCallback = [](const double*) {};
  r.Callbacks.WbGainCallback = [](const int32_t*) {};
  r.Callbacks.GammaLut = [](const void*, uint8_t) {};
  r.PixelFormat = 2;
  r.Width = 32;
  r.Height = 16;
  r.ExposureRange = &ostrel::testing::kRange;
  // The record holds plain addresses; model and cfg are locals that outlive PL_Delete at the end.
  r.Model = &model;
  r.Cfg = &cfg;
  ostrel::Pipeline* p = form16 ? ostrel::PL_New16(r) : ostrel::PL_New(r);
  Check(p != nullptr);
  const ostrel::PlSettings& s = p->Settings;
  Check(s.VideoDemosaic <= 4 && s.StillDemosaic <= 4);
  Check(s.AutoExposureEnable <= 1);
  Check(s.AutoExposureTarget >= 16 && s.AutoExposureTarget <= 220);
  Check(s.AePercent <= 99);
  Check(s.ExposureTime >= ostrel::testing::kRange.Min && s.ExposureTime <= ostrel::testing::kRange.Max && p->CurExpoTime == s.ExposureTime);
  Check(s.ExposureAGain >= 100 && s.ExposureAGain <= 3000);
  if (!mono && !rgb) {
    Check(s.WhiteBalanceTemp >= 2000 && s.WhiteBalanceTemp <= 15000);
    Check(s.WhiteBalanceTint >= 200 && s.WhiteBalanceTint <= 2500);
  }
  // Tests something only for a colour model in rgb mode; in the other setups the first two terms
  // let it pass.
  for (int32_t g : p->WbGain) Check(!rgb || mono || (g >= 1 && g <= 255));
  Check(s.Hue >= -180 && s.Hue <= 180);
  Check(s.Saturation >= 0 && s.Saturation <= 255);
  Check(s.Brightness >= -255 && s.Brightness <= 255);
  Check(s.MonochromeEnable <= 1);
  Check(s.Contrast >= -255 && s.Contrast <= 255);
  Check(s.Gamma >= 20 && s.Gamma <= 180);
  Check(s.MirrorDirection <= 3);
  Check(s.AePolicy <= 3);
  Check(s.AeThreshold >= 2 && s.AeThreshold <= 15);
  Check(s.ExpoTimeDamp >= 0 && s.ExpoTimeDamp <= 1000);
  Check(s.ExpoGainDamp >= 0 && s.ExpoGainDamp <= 1000);
  for (const uint32_t* rect : {s.AeRect, s.AwbRect, s.AbbRect}) {
    for (int k = 0; k < 4; ++k) Check(rect[k] <= 10000000);
  }
  for (const int32_t* px : {p->AeRectPx, p->AbbRectPx}) {
    // Corners are inclusive and in the order left, top, right, bottom: the full 32x16 frame is 0,
    // 0, 31, 15, and a single pixel is allowed.
    Check(px[0] >= 0 && px[0] <= px[2] && px[2] < 32 && px[1] >= 0 && px[1] <= px[3] && px[3] < 16);
  }
  Check(s.HZ50 <= 2);
  Check(s.DefectT1 <= 100 && s.DefectT2 <= 100);
  // Bits 24 to 30 must be clear, while bit 31 may be set.
  Check((s.PseudoStart & 0x7F000000u) == 0 && (s.PseudoEnd & 0x7F000000u) == 0);
  Check(s.PseudoEnable <= 26 || s.PseudoEnable == 255);
  const uint32_t rot = s.Flags & ostrel::kPlFlagRotateMask;
  // At most one rotation bit may be set; a combination such as 0x18 traps.
  Check(rot == 0 || rot == 0x8 || rot == 0x10 || rot == 0x20);
  if (mono) {
    Check(s.BlackBalance[0] <= (form16 ? 4095 : 255));
  }
  // Saving needs the live pipeline, so it comes before the delete and runs on whatever values
  // loading produced.
  ostrel::PL_SaveCfg(p);
  ostrel::PL_Delete(p);
  return 0;
}
