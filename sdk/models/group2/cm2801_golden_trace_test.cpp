// Golden traces of the 4128 x 2808 model, per record (USB 3 and USB 2): open; start and
// stop at each readout mode in 8 bits and the full frame deep; exposure and gain; the
// three speeds; a region and the full frame; the depth switch; the still switch there
// and back; start in trigger mode with a software trigger; stop; close. Compared with
// the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2801_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

using Record = GoldenRecord;

const Record kRecords[] = {
    {"cm2801_m156c", 62, "SIM-M156C"},
    {"cm2801_m156c_usb2", 63, "SIM-M156C-USB2"},
};

class Cm2801GoldenTraceTest : public testing::DriverSimTest<CM2801, FrameRow>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CM2801& d = Open(r.record, r.model, Cm2801FrameRow());
    GoldenSections g(*cam);
    g.Section("open");
    const std::pair<uint8_t, uint8_t> starts[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 2}};
    for (const auto& [index, format] : starts) {
      d.m_pixel_format = format;
      const std::string what = "resolution " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", 12 bits");
      EXPECT_EQ(d.StartCamera(index), S_OK) << what;
      g.Section("start, " + what);
      (void)d.StopCamera();
      g.Section("stop");
    }
    d.m_pixel_format = 0;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    g.Skip();
    (void)d.SetExpoTimeInternal(10000);
    g.Section("exposure 10000 us");
    (void)d.SetExpoGainInternal(200);
    g.Section("gain 200 %");
    for (const uint16_t speed : {0, 1, 2}) {
      (void)d.SetSpeedInternal(speed, true);
      g.Section("speed " + std::to_string(speed));
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 1380, 1000}));
    g.Section("region");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("full frame");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still switch back to resolution 0");
    (void)d.StopCamera();
    g.Section("stop");
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(2), S_OK);
    g.Section("start in trigger mode, resolution 2");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2801GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2801GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group2
