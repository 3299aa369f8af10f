// Golden trace of camera 1236: open; start at each resolution (format request, legacy
// step, the chip's programme, the identity, start table, window, timing, clock and
// exposure) and stop; exposures; gains; three speeds; a bin/skip change (nothing written);
// a region and the whole output; the still switch and back; stop; close. Compared with the
// reviewed copy under golden/ (golden_trace.h says how to update it).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/older_bridge_golden.h"
#include "models/cmos_b/model_1236.h"

namespace ostrel::models::cmos_b {
namespace {

using Record1236 = group2::GoldenRecord;

const Record1236 kRecords1236[] = {{"cmodel1236_m1236", 0, "SIM-M1236"}};

class Golden1236Test : public cmos_a::testing::OlderBridgeGoldenTest<CModel1236> {
 protected:
  std::string Scenarios() {
    CModel1236& d = OpenAndStart(RowCModel1236());
    group2::GoldenSections& g = sections();
    for (uint32_t time : {10000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(600), uint16_t(1000)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(3), uint16_t(6)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    (void)d.SetBinSkipMode(1);
    g.Section("bin/skip mode 1");
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 200, 200}));
    g.Section("region 100,100 - 200,200");
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 0, 0}));
    g.Section("the whole output");
    return StillStopAndClose(d);
  }
};

TEST_P(Golden1236Test, MatchesItsReviewedTrace) {
  ExpectItsReviewedTrace(Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Golden1236Test, ::testing::ValuesIn(kRecords1236),
                         group2::GoldenFileName<Record1236>);

}  // namespace
}  // namespace ostrel::models::cmos_b
