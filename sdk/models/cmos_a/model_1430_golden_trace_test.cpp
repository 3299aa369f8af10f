// Golden traces of cameras 1430, 1345 and 10B9, one per record: open; start at each
// resolution (identity poll, clock, set-up and mode tables, window, readout mode, frames
// running); exposure short and long; gain; each speed level; a region; the still switch;
// trigger count (10B9); black level (1345); stop; close; and 1430 on the older FPGA.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cmos_a/model_1430.h"
#include "models/cmos_a/model_1430_test_support.h"
#include "models/cmos_a/ccmos_golden_settings.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct GoldenRecord1430 {
  Record1430 record;
  uint16_t version;
  const char* golden;
};

const GoldenRecord1430 kGolden1430[] = {
    {kRecords1430[0], 0x0103, "cmodel1430_m1430"},
    {kRecords1430[0], 0x0102, "cmodel1430_m1430_fpga102"},
    {kRecords1430[1], 0x0103, "cmodel1345_m1345"},
    {kRecords1430[2], 0x0103, "cmodel10b9_m10b9"},
};

class GoldenTrace1430Test : public Sim1430Test, public ::testing::WithParamInterface<GoldenRecord1430> {
 protected:
  std::string Scenarios(const GoldenRecord1430& r) {
    const Row1430& row = r.record.row();
    CModel1430& d = Open1430(r.record, {FpgaVersion1430(r.version)});
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (uint8_t index = 0; index < row.resolutions; ++index) {
      (void)d.StartCamera(index);
      g.Section("start, resolution " + std::to_string(index));
      (void)d.StopCamera();
      g.Section("stop");
    }
    (void)d.StartCamera(0);
    g.Skip();
    CmosSettingsSections(d, g);
    if (row.black_level) {
      (void)d.SetBlackLevel(37);
      g.Section("black level 37");
    }
    if (row.trigger) {
      d.m_trigger_mode.store(1);
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(1);
      g.Section("trigger 1");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger 0");
      d.m_trigger_mode.store(0);
      d.SetTriggerMode(1);
      g.Section("video mode");
    }
    (void)d.SwitchStill(uint8_t(row.resolutions - 1), 1, 0);
    g.Section("still, entering");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still, leaving");
    (void)d.StopCamera();
    g.Section("stop");
    EXPECT_EQ(cam->UnknownRequests(), 0u);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(GoldenTrace1430Test, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().golden, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, GoldenTrace1430Test, ::testing::ValuesIn(kGolden1430),
                         [](const auto& info) { return std::string(info.param.golden); });

}  // namespace
}  // namespace ostrel::models::cmos_a
