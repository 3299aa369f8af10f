// Golden traces of camera 120F on its USB 3 record and its USB 2 twin: open; start at
// each resolution (format request, legacy step, the chip's programme, the identity,
// reset and clock table, window, timing, clock and exposure) and stop; exposure; gain;
// three speeds; a bin/skip change (nothing written); a region and the whole output;
// the still switch into the binned still and back; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_120f.h"
#include "models/cmos_a/older_bridge_golden.h"

namespace ostrel::models::cmos_a {
namespace {

using Record = group2::GoldenRecord;

const Record kRecords120F[] = {{"cmodel120f_m120f", 0, "SIM-M120F"}, {"cmodel120f_m120f_usb2", 0, "SIM-M120F-USB2"}};

class Golden120FTest : public testing::OlderBridgeGoldenTest<CModel120F> {
 protected:
  std::string Scenarios() {
    CModel120F& d = OpenAndStart(Row120F());
    group2::GoldenSections& g = sections();
    for (uint32_t time : {10000u, 1000000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(300), uint16_t(600)}) {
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

TEST_P(Golden120FTest, MatchesItsReviewedTrace) {
  ExpectItsReviewedTrace(Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Golden120FTest, ::testing::ValuesIn(kRecords120F),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cmos_a
