// Golden traces of the CcdB cameras, one per start-up form (CcdB01, CcdB15, CcdB12,
// CcdB08, CcdB04, CcdB10), CcdB03's own protocol and CcdB13's PWM lines, each on the first
// record of its key: the open with the chip identity; the start and stop at every
// resolution the record offers; then at resolution 0 exposures of 100 us, 10 ms and
// 200 ms; gains of 100 and 300 %; speed levels 1 and 0 (forced); trigger modes 1 (with a
// trigger of 3 frames), 2 and 0; the cooler (CcdB03) or the PWM lines (CcdB13); stop.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "models/ccd/ccd_b_driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::ccd {
namespace {

struct GoldenCcdB {
  const char* label;
  IoMixin io;
};
const GoldenCcdB kGoldenCcdB[] = {
    {"CcdB01", IoMixin::kNone}, {"CcdB15", IoMixin::kNone}, {"CcdB12", IoMixin::kNone},
    {"CcdB08", IoMixin::kNone}, {"CcdB04", IoMixin::kNone}, {"CcdB10", IoMixin::kNone},
    {"CcdB03", IoMixin::kIoUsb}, {"CcdB13", IoMixin::kIo},
};

std::string GoldenFileOf(const GoldenCcdB& g) {
  std::string lower = g.label;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  return "ccd_b_" + lower + "_" + CcdBKeyOf(g.label);
}

class CcdBGoldenTest : public CcdBDriverTest, public ::testing::WithParamInterface<GoldenCcdB> {
 protected:
  template <IoMixin kIo>
  void Run(const GoldenCcdB& g) {
    CcdBDriver<kIo>& d = OpenCcdB<kIo>(g.label);
    group2::GoldenSections sections(*cam);
    sections.Section("open");
    const uint8_t resolutions = uint8_t(d.Cam::m_model->info.preview);
    group2::StartStopEachResolution(d, sections, resolutions);
    EXPECT_EQ(d.StartCamera(0), S_OK);
    sections.Section("start, resolution 0");
    for (const uint32_t t : {100u, 10000u, 200000u}) {
      EXPECT_EQ(d.SetExpoTimeInternal(t), S_OK);
      sections.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(300)}) {
      EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
      sections.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(1), uint16_t(0)}) {
      EXPECT_EQ(d.SetSpeed(level, true), S_OK);
      sections.Section("speed " + std::to_string(level));
    }
    uint8_t previous = 0;
    for (const uint8_t mode : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
      d.m_trigger_mode = mode;
      d.SetTriggerMode(previous);
      previous = mode;
      sections.Section("trigger mode " + std::to_string(mode));
      if (mode == 1) {
        EXPECT_EQ(d.SoftwareTrigger(3), S_OK);
        sections.Section("trigger 3 frames");
      }
    }
    if constexpr (kIo == IoMixin::kIoUsb) {
      EXPECT_EQ(d.SetTecEnable(1), S_OK);
      sections.Section("cooler on");
      EXPECT_EQ(d.SetTECTarget(-100), S_OK);
      sections.Section("cooler target -10.0 C");
      EXPECT_GE(d.GetTecVoltage(), 0);
      sections.Section("cooler voltage");
      EXPECT_EQ(d.SetFanSpeed(0), S_OK);
      sections.Section("fan off");
    }
    if constexpr (kIo == IoMixin::kIo) {
      int32_t out = 0;
      CIo& io = d;
      EXPECT_EQ(io.IoControl(0, 26, 1000, &out), S_OK);
      sections.Section("PWM line 0 at 1000 Hz");
      EXPECT_EQ(io.IoControl(1, 28, 250, &out), S_OK);
      sections.Section("PWM line 1 duty 250");
    }
    (void)d.StopCamera();
    sections.Section("stop");
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GoldenFileOf(g), sections.Text());
  }
};

TEST_P(CcdBGoldenTest, Scenario) {
  const GoldenCcdB& g = GetParam();
  switch (g.io) {
    case IoMixin::kIoUsb: Run<IoMixin::kIoUsb>(g); break;
    case IoMixin::kIo: Run<IoMixin::kIo>(g); break;
    default: Run<IoMixin::kNone>(g); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, CcdBGoldenTest, ::testing::ValuesIn(kGoldenCcdB),
                         [](const ::testing::TestParamInfo<GoldenCcdB>& info) { return GoldenFileOf(info.param); });

}  // namespace
}  // namespace ostrel::models::ccd
