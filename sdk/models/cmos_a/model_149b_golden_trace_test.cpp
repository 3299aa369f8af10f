// Golden traces of cameras 149B, 1499, 1475, 1476, 14E3, 1524 and 12AD, one per record (the USB 3
// records and their USB 2 twins): open; start at each resolution (format request, legacy
// step, interface-chip programme, id wait, tables, window, line length and exposure,
// start rows) and stop; exposure, the longest exposure, gain, the three speeds, the
// conversion gain, 14E3's black level, a region, the still switch; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_catalogue.h"
#include "models/cmos_a/model_149b.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct GoldenCase {
  const char* file;
  uint16_t pid;
  const char* profile;
  const Row149B* row;
};

const GoldenCase kCases[] = {
    {"cmodel149b_m149b", 0x149B, "SIM-M149B", &kCModel149B},
    {"cmodel149b_m149b_usb2", 0x149C, "SIM-M149B-USB2", &kCModel149B},
    {"cmodel1499_m1499", 0x1499, "SIM-M1499", &kCModel1499},
    {"cmodel1499_m1499_usb2", 0x149A, "SIM-M1499-USB2", &kCModel1499},
    {"cmodel1475_m1475", 0x1475, "SIM-M1475", &kCModel1475},
    {"cmodel14e3_m14e3", 0x14E3, "SIM-M14E3", &kCModel14E3},
    {"cmodel12ad_m12ad", 0x12AD, "SIM-M12AD", &kCModel12AD},
    {"cmodel12ad_m12ad_usb2", 0x12AE, "SIM-M12AD-USB2", &kCModel12AD},
    {"cmodel1476_m1476", 0x1476, "SIM-M1476", &kCModel1476},
    {"cmodel1524_m1524", 0x1524, "SIM-M1524", &kCModel1524},
};

// The catalogue index of the record whose first product id is `pid`.
size_t IndexOf(uint16_t pid) {
  const ModelTable& models = Models();
  for (size_t i = 0; i < models.size(); ++i) {
    if (models.at(i) != nullptr && models.at(i)->pid0 == pid) return i;
  }
  ADD_FAILURE() << "no record of product " << pid;
  return 0;
}

class Model149BGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel149B, Row149B>,
                                 public ::testing::WithParamInterface<GoldenCase> {
 protected:
  std::string Scenarios(const GoldenCase& c) {
    CModel149B& d = Open(IndexOf(c.pid), c.profile, *c.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index = 0; index < c.row->resolutions.size(); ++index) {
      (void)d.StartCamera(index);
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    (void)d.StartCamera(0);
    g.Skip();
    for (uint32_t time : {10000u, 1000000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(200), uint16_t(1000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    for (int32_t cg : {1, 0}) {
      (void)d.SetConversionGain(cg);
      g.Section("conversion gain " + std::to_string(cg));
    }
    if (c.row->own_black_level) {
      (void)d.SetBlackLevel(0x150);
      g.Section("black level 0x150");
    }
    (void)d.ApplyRoi(d.AlignRoi({100, 101, 300, 201}));
    g.Section("region (100, 101, 300, 201)");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still at resolution 1");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model149BGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model149BGoldenTraceTest, ::testing::ValuesIn(kCases),
                         group2::GoldenFileName<GoldenCase>);

}  // namespace
}  // namespace ostrel::models::cmos_a
