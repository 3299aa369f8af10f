// Golden traces of camera 1455 per record (USB 3 and USB 2): the bridge-triple cameras'
// scenario (open; start at both resolutions in 8 bits and deep; exposures from below the
// 14 us offset to past the frame; gains; bandwidth and the precise frame rate; a region
// and the full frame; realtime; the depth there and back; strobe delay and duration;
// software trigger with a count, continuous and cancel; external trigger; the
// sequencer's steps; video mode again; the thermometer; stop), then the binned
// resolution's start and region.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_c/model_1455.h"

namespace ostrel::models::uncooled_c {
namespace {

struct GoldenRecord1455 {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord1455 kGoldenRecords1455[] = {{"model1455_m1455", 910, "SIM-M1455"},
                                               {"model1455_m1455_usb2", 911, "SIM-M1455-USB2"}};

class Model1455GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1455, Row150F>,
                                 public ::testing::WithParamInterface<GoldenRecord1455> {
 protected:
  std::string Scenarios(const GoldenRecord1455& r) {
    CModel1455& d = Open(r.record, r.model, kCModel1455);
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 2, {3, 14, 10000, 2000000});
    (void)d.StartCamera(1);
    g.Section("start binned");
    d.WriteRoiRegisters(d.AlignRoi({16, 100, 528, 400}));
    g.Section("binned region {16, 100, 528, 400}");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1455GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1455GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords1455),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
