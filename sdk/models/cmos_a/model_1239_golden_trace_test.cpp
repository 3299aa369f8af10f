// Golden traces of camera 1239 on its USB 3 record and its USB 2 twin: open; start at
// each resolution (format request, legacy step, the chip's programme, the identity,
// set-up table, binning, speed and exposure, window, timing, streaming) and stop;
// exposure with the line doubled and the frame grown; gain in every coarse range; the
// three speeds; the region (nothing written); the still switch into the binned still
// and back; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1239.h"
#include "models/cmos_a/older_bridge_golden.h"

namespace ostrel::models::cmos_a {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords1239[] = {{"cmodel1239_m1239", 0, "SIM-M1239"}, {"cmodel1239_m1239_usb2", 0, "SIM-M1239-USB2"}};

class Golden1239Test : public testing::OlderBridgeGoldenTest<CModel1239> {
 protected:
  std::string Scenarios() {
    CModel1239& d = OpenAndStart(Row1239());
    group2::GoldenSections& g = sections();
    for (uint32_t time : {10000u, 40000u, 100000u, 1360000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(150), uint16_t(200), uint16_t(400), uint16_t(1500), uint16_t(1600)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 400, 300}));
    g.Section("region (none on this camera)");
    return StillStopAndClose(d);
  }
};

TEST_P(Golden1239Test, MatchesItsReviewedTrace) {
  ExpectItsReviewedTrace(Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Golden1239Test, ::testing::ValuesIn(kRecords1239),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cmos_a
