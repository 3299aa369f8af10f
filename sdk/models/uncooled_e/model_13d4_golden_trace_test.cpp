// Golden traces of cameras 13D4, 140A and 13D2 per record (USB 3 and USB 2): the
// I/O-block cameras' scenario (open; start at both readouts in 8 bits and deep; exposures
// from below the 14 us offset to past the frame; gains; bandwidth and the precise frame
// rate; a region and the full frame; realtime; the depth there and back; strobe pre-delay
// and delay; software trigger with a count, continuous and cancel; the sequencer's steps;
// external trigger; video mode; the thermometer; stop), then sharpening and denoise, the
// second readout's start and region, and a start in trigger mode.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_e/golden_13d4.h"
#include "models/uncooled_e/model_13d4.h"

namespace ostrel::models::uncooled_e {
namespace {

struct GoldenRecord13d4 {
  const char* file;
  size_t record;
  const char* model;
  const Row13d4* row;
};

const GoldenRecord13d4 kGoldenRecords13d4[] = {{"cpid13d4_m13d4", 588, "SIM-M13D4", &kRow13d4},
                                               {"cpid13d4_m13d4_usb2", 589, "SIM-M13D4-USB2", &kRow13d4},
                                               {"cpid13d4_m140a", 590, "SIM-M140A", &kRow140a},
                                               {"cpid13d4_m140a_usb2", 591, "SIM-M140A-USB2", &kRow140a},
                                               {"cpid13d4_m13d2", 592, "SIM-M13D2", &kRow13d2},
                                               {"cpid13d4_m13d2_usb2", 593, "SIM-M13D2-USB2", &kRow13d2}};

class Model13d4GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13D4, Row13d4>,
                                 public ::testing::WithParamInterface<GoldenRecord13d4> {
 protected:
  std::string Scenarios(const GoldenRecord13d4& r) {
    CPid13D4& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    testing::GoldenSections13d4(d, g);
    return g.Text();
  }
};

TEST_P(Model13d4GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13d4GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords13d4),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
