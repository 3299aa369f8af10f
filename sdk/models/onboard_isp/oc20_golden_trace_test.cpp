// Golden traces of the colour 0x533B camera per record (USB 3 and USB 2): open (no
// version word); starts at all four resolutions at 8 bits and deep, each with the
// processor's set-up before the stream and 0xEE00 after it; the processor switched off
// by "isp" -1; exposures from 0 us to past the frame; gains (one below 100 %); speeds
// (one past the table); the format change both ways (the whole start again); the still
// switch to index 2 and back; low noise at full size; conversion gain; the gamma upload;
// a corner region and the whole frame; skip and bin at index 2; the still switch to
// index 3; the version query; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/oc20.h"

namespace ostrel::models::onboard_isp {
namespace {

const group2::GoldenRecord kRecords[] = {{"oc20_m12c7", 370, "SIM-M12C7"}, {"oc20_m12c7_usb2", 371, "SIM-M12C7-USB2"}};

class Oc20GoldenTraceTest : public ostrel::testing::DriverSimTest<COc20, RowOc20>,
                            public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    COc20& d = Open(r.record, r.model, kOc20);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 4);
    d.StopCamera();
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 2000000}, {50, 200, 1600}, {0, 1, 2, 3, 5});
    cooled_a::testing::DepthAndStillSections(d, g, 2);
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise at full size");
    (void)d.SetConversionGain(1);
    g.Section("high conversion gain");
    const std::vector<uint16_t> curve(1 << 14, 0x0100);
    (void)d.IspSetGamma(curve.data(), 12);
    g.Section("gamma of 12 bits");
    cooled_a::testing::CornerRegionSections(d, g, 3008, 3000);
    (void)d.SwitchStill(2, 1, 0);
    g.Section("still switch to index 2");
    for (const uint32_t skip : {1u, 0u}) {
      d.m_skip = skip;
      (void)d.SetBinSkipMode(int32_t(skip));
      g.Section(skip != 0 ? "skipping at index 2" : "binning at index 2");
    }
    (void)d.SwitchStill(3, 1, 0);
    g.Section("still switch to index 3");
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("version query");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Oc20GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc20GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
