// Golden traces of cameras 1351, 1353 and their second-map boards 1491 and 1493 per record (USB 3 and USB 2): the I/O-block
// cameras' scenario (open, starts at the three readouts in 8-bit and deep samples,
// exposures from 0 us to past VMAX's 24 bits, gains, bandwidth, region, realtime, depth,
// strobe, software trigger with a count, continuous and cancel, the sequencer, external
// trigger, video mode, the thermometer, stop), then bin and skip at each reduced readout,
// the still switch to the full readout and back, and the region (16, 8, 272, 40).
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_f/model_1351.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1351 {
  const char* file;
  size_t record;
  const char* model;
  const Row1351* row;
};

const Record1351 kRecords1351[] = {{"cpid1351_m1351", 795, "SIM-M1351", &RowCPid1351()},
                                   {"cpid1351_m1351_usb2", 796, "SIM-M1351-USB2", &RowCPid1351()},
                                   {"cpid1353_m1353", 799, "SIM-M1353", &RowCPid1353()},
                                   {"cpid1353_m1353_usb2", 800, "SIM-M1353-USB2", &RowCPid1353()},
                                   {"cpid1491_m1491", 797, "SIM-M1491", &RowCPid1491()},
                                   {"cpid1491_m1491_usb2", 798, "SIM-M1491-USB2", &RowCPid1491()},
                                   {"cpid1493_m1493", 801, "SIM-M1493", &RowCPid1493()},
                                   {"cpid1493_m1493_usb2", 802, "SIM-M1493-USB2", &RowCPid1493()}};

class Model1351GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1351, Row1351>,
                                 public ::testing::WithParamInterface<Record1351> {
 protected:
  std::string Scenarios(const Record1351& r) {
    CPid1351& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 3, {0, 10000, 2000000, 0xFFFFFFFFu});
    for (const uint8_t index : {uint8_t(1), uint8_t(2)}) {
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      g.Section("start at index " + std::to_string(index));
      for (const uint8_t skip : {uint8_t(1), uint8_t(0)}) {
        d.m_skip = skip;
        (void)d.SetBinSkipMode(skip);
        g.Section(skip != 0 ? "skip" : "bin");
      }
      (void)d.SwitchStill(0, 1, 1);
      g.Section("still at the full readout");
      (void)d.SwitchStill(index, 0, 0);
      g.Section("back to index " + std::to_string(index));
    }
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
    g.Section("region {16, 8, 272, 40}");
    d.m_trigger_mode = 1;
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start in software trigger mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1351GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1351GoldenTraceTest, ::testing::ValuesIn(kRecords1351),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
