// Golden traces of camera 12D8 per record (USB 3 and USB 2), the scenario of the cameras
// with the I/O block on its own register map: open; start at 8 bits and deep; the bandwidth
// with its transfer word and the precise frame rate; exposures from 0 us to past the
// frame; gains; bandwidth 50 % and back; a region and the full frame; realtime (the base's
// word); the depth there and back; strobe delay and duration; software trigger with a
// count (the pulse register by register), continuous and the cancel; the sequencer (not
// implemented: no traffic); external trigger; video mode again without an exposure; the
// thermometer; stop. Compared with the reviewed copies under golden/ (golden_trace.h says
// how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_f/model_12d8.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record12d8 {
  const char* file;
  size_t record;
  const char* model;
};

const Record12d8 kRecords12d8[] = {{"cpid12d8_m12d8", 809, "SIM-M12D8"},
                                   {"cpid12d8_m12d8_usb2", 810, "SIM-M12D8-USB2"}};

class Model12d8GoldenTraceTest : public ostrel::testing::DriverSimTest<uncooled_e::CPid13F6, uncooled_e::Row13f6>,
                                 public ::testing::WithParamInterface<Record12d8> {};

TEST_P(Model12d8GoldenTraceTest, MatchesItsReviewedTrace) {
  uncooled_e::CPid13F6& d = Open(GetParam().record, GetParam().model, RowCPid12D8());
  group2::GoldenSections g(*cam);
  uncooled_c::testing::BridgeGoldenSections(d, g, 1, {0, 10000, 2000000});
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model12d8GoldenTraceTest, ::testing::ValuesIn(kRecords12d8),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
