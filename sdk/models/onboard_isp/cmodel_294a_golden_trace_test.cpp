// Golden traces of the five colour 0x294A cameras with the processor in the camera
// (CModel1312, 1324, 1300, 1322, 138E) per record (USB 3 and USB 2): open; starts at
// every readout at 8 bits and deep, each with the processor's set-up, 0xBE00 on the
// second generation and 0xEE00; the processor switched off by "isp" -1; exposures from
// 0 us to past 0xFFFF lines; gains (one below 100 %, one in each band) at level 2;
// speeds (one past the table); the depth there and back; the still switch to a full
// readout and back, then a raw still (CModel138E's bypass and flush); a region and the
// full frame; sharpening and denoise; realtime; the board thermometer; the flush; stop;
// close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/onboard_isp/cmodel_294a.h"

namespace ostrel::models::onboard_isp {
namespace {

struct Golden : group2::GoldenRecord {
  const RowCModel294a* row;
};
void PrintTo(const Golden& g, std::ostream* out) { *out << g.file; }

const Golden kRecords[] = {
    {{"cmodel1312_m1312", 398, "SIM-M1312"}, &kCModel1312},
    {{"cmodel1312_m1312_usb2", 399, "SIM-M1312-USB2"}, &kCModel1312},
    {{"cmodel1324_m1324", 400, "SIM-M1324"}, &kCModel1324},
    {{"cmodel1324_m1324_usb2", 401, "SIM-M1324-USB2"}, &kCModel1324},
    {{"cmodel1300_m1300", 402, "SIM-M1300"}, &kCModel1300},
    {{"cmodel1300_m1300_usb2", 403, "SIM-M1300-USB2"}, &kCModel1300},
    {{"cmodel1322_m1322", 404, "SIM-M1322"}, &kCModel1322},
    {{"cmodel1322_m1322_usb2", 405, "SIM-M1322-USB2"}, &kCModel1322},
    {{"cmodel138e_m138e", 406, "SIM-M138E"}, &kCModel138E},
    {{"cmodel138e_m138e_usb2", 407, "SIM-M138E-USB2"}, &kCModel138E},
};

class CModel294aGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel294a, RowCModel294a>,
                                  public ::testing::WithParamInterface<Golden> {
 protected:
  std::string Scenarios(const Golden& r) {
    CModel294a& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, r.row->modes);
    d.StopCamera();
    config->isp = -1;
    (void)d.StartCamera(0);
    g.Section("start with the processor off");
    config->isp = 0;
    (void)d.SetSpeed(2, true);
    g.Skip();
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 100000000}, {50, 1000, 2500, 4000, 8000},
                                                 {0, 1, 2, 3});
    cooled_a::testing::DepthAndStillSections(d, g, 2);
    (void)d.SwitchStill(0, 1, 1);
    g.Section("raw still at resolution 0");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("back from the raw still");
    d.WriteRoiRegisters(d.AlignRoi({100, 13, 1100, 513}));
    g.Section("region {100, 13, 1100, 513}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetSharpen(500);
    g.Section("sharpen 500");
    (void)d.SetDenoise(50);
    g.Section("denoise 50");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.DdrFlush();
    g.Section("frame-memory flush");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(CModel294aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, CModel294aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<Golden>);

}  // namespace
}  // namespace ostrel::models::onboard_isp
