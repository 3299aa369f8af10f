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

using Golden120FTest = testing::OlderBridgeGoldenTest<CModel120F>;

TEST_P(Golden120FTest, MatchesItsReviewedTrace) {
  ExpectItsReviewedTrace(SettingsStillStopAndClose(OpenAndStart(Row120F())));
}

INSTANTIATE_TEST_SUITE_P(Records, Golden120FTest, ::testing::ValuesIn(kRecords120F),
                         group2::GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::cmos_a
