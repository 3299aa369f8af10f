// Golden traces of cameras 1375 (USB 3 and its USB 2 twin) and 1396: open; start at each
// resolution (format request, legacy step, interface-chip programme, chip id, reset, PLL
// and set-up tables, window, line length, exposure, control word); exposure with and
// without a doubled line; gain on both sides of 200 %; the three speeds; a region; a
// bin/skip change; the still switch; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1375.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row0457* row;
};

const Record kRecords[] = {{"cmodel1375_m1375", 247, "SIM-M1375", &RowCModel1375()},
                           {"cmodel1375_m1375_usb2", 248, "SIM-M1375-USB2", &RowCModel1375()},
                           {"cmodel1396_m1396", 625, "SIM-M1396", &RowCModel1396()}};

class Model1375GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1375, Row0457>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1375& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    (void)d.StartCamera(1);
    g.Skip();
    for (uint32_t time : {10000u, 2000000u, 10000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(199), uint16_t(200), uint16_t(201), uint16_t(500)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 101, 300, 201}));
    g.Section("region (100, 101, 300, 201)");
    (void)d.SetBinSkipMode(0);
    g.Section("bin/skip change");
    d.WriteRoiRegisters(d.AlignRoi({}));
    g.Section("whole region");
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still at resolution 0");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1375GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1375GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cmos_a
