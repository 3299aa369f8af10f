// Golden traces of the 0x0577 cameras, one per class form: variant A on its USB 3 record
// and on its USB 2 twin (1377), the two-resolution form (13A3), variant B with its
// per-index window origin (13A7), and each of the 8 to 12 MP cameras (13A5, 13A6, 137E,
// 137F: the still switch answering its first failure, 137F's size set at start). Each: open; start at each resolution (format request,
// legacy step, interface-chip programme, sensor id, tables, window, timing, streaming);
// exposure, gain and speed; a region; the still switch; stop; close. The rows the other
// cameras differ in (sizes, origin) are pinned by the arithmetic tables. Compared with
// the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_catalogue.h"
#include "models/cmos_a/model_1377.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record0577 {
  const char* file;
  const char* key;
  bool twin;  // the USB 2 record after the USB 3 one
  const char* model;
  const char* label;
};

const Record0577 kRecords[] = {{"cmodel1377_m1377", "M1377", false, "SIM-M1377", "CModel1377"},
                               {"cmodel1377_m1377_usb2", "M1377", true, "SIM-M1377-USB2", "CModel1377"},
                               {"cmodel13a3_m13a3", "M13A3", false, "SIM-M13A3", "CModel13A3"},
                               {"cmodel13a7_m13a7", "M13A7", false, "SIM-M13A7", "CModel13A7"},
                               {"cmodel13a5_m13a5", "M13A5", false, "SIM-M13A5", "CModel13A5"},
                               {"cmodel13a6_m13a6", "M13A6", false, "SIM-M13A6", "CModel13A6"},
                               {"cmodel137e_m137e", "M137E", false, "SIM-M137E", "CModel137E"},
                               {"cmodel137f_m137f", "M137F", false, "SIM-M137F", "CModel137F"}};

size_t RecordOf(const Record0577& r) {
  for (size_t i = 0; i < Models().size(); ++i) {
    const ModelRecord* m = Models().at(i);
    if (m != nullptr && m->cls != nullptr && std::string(m->cls) == r.key) return r.twin ? i + 1 : i;
  }
  return 0;
}

class Model1377GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1377, Row0577>,
                                 public ::testing::WithParamInterface<Record0577> {
 protected:
  std::string Scenarios(const Record0577& r) {
    const Row0577& row = Row0577Of(r.label);
    CModel1377& d = Open(RecordOf(r), r.model, row);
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
    for (uint32_t time : {0u, 10000u, 1000000u, 2000000u}) {
      (void)d.SetExpoTimeInternal(time);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (uint16_t gain : {uint16_t(100), uint16_t(150), uint16_t(1600)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain));
    }
    for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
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

TEST_P(Model1377GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1377GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record0577>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cmos_a
