// Golden traces of the 1920 x 1080 cameras CModel115E, CModel1160, CModel117A and
// CModel12DE per record (USB 3 and USB 2): open; start at 8 bits and deep; exposures
// from 0 to 1000 s; gains; the speed levels and one past them; the black level;
// conversion gain both ways; a region and the full frame; the depth there and back with
// the conversion gain at high depth; software trigger mode, a count of 3, video mode;
// stop; close. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_115e.h"
#include "models/uncooled_b/model_12de.h"

namespace ostrel::models::uncooled_b {
namespace {

template <class Row>
struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row* row;
};
template <class Row>
void PrintTo(const Record<Row>& r, std::ostream* out) {
  *out << r.file;
}
template <class Row>
std::string FileName(const ::testing::TestParamInfo<Record<Row>>& info) {
  return info.param.file;
}

const Record<Row115E> k115ERecords[] = {{"model115e_m115e", 762, "SIM-M115E", &kCModel115E},
                                        {"model115e_m115e_usb2", 763, "SIM-M115E-USB2", &kCModel115E},
                                        {"model115e_m1160", 764, "SIM-M1160", &kCModel1160},
                                        {"model115e_m1160_usb2", 765, "SIM-M1160-USB2", &kCModel1160},
                                        {"model115e_m117a", 766, "SIM-M117A", &kCModel117A},
                                        {"model115e_m117a_usb2", 767, "SIM-M117A-USB2", &kCModel117A}};
const Record<Row12DE> k12DERecords[] = {{"model12de_m12de", 768, "SIM-M12DE", &kCModel12DE},
                                        {"model12de_m12de_usb2", 769, "SIM-M12DE-USB2", &kCModel12DE}};

template <class Driver, class Row>
class FullHdGoldenTraceTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                              public ::testing::WithParamInterface<Record<Row>> {
 protected:
  std::string Scenarios(const Record<Row>& r) {
    Driver& d = this->Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*this->cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000, 1000000000u}, {0, 100, 200, 1000},
                                                 {0, 1, 2, 3, 4});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain 1");
    (void)d.SetConversionGain(0);
    g.Section("conversion gain 0");
    cooled_a::testing::CornerRegionSections(d, g, 1920, 1080);
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain 1, deep");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    this->driver.reset();
    g.Section("close");
    return g.Text();
  }
  void ExpectGolden() {
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, this->GetParam().file, Scenarios(this->GetParam()));
  }
};

using Model115EGoldenTraceTest = FullHdGoldenTraceTest<CModel115E, Row115E>;
TEST_P(Model115EGoldenTraceTest, MatchesItsReviewedTrace) { ExpectGolden(); }
INSTANTIATE_TEST_SUITE_P(Records, Model115EGoldenTraceTest, ::testing::ValuesIn(k115ERecords), FileName<Row115E>);

using Model12DEGoldenTraceTest = FullHdGoldenTraceTest<CModel12DE, Row12DE>;
TEST_P(Model12DEGoldenTraceTest, MatchesItsReviewedTrace) { ExpectGolden(); }
INSTANTIATE_TEST_SUITE_P(Records, Model12DEGoldenTraceTest, ::testing::ValuesIn(k12DERecords), FileName<Row12DE>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
