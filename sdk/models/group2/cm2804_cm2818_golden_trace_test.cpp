// Golden traces of the CM2804 and CM2818 drivers: for each record (USB 3 and its USB 2
// twin), what the driver sends its simulated camera on open, start at every resolution
// in 8-bit and deep samples, exposure and gain, bandwidth or speed, regions, sample
// depth changes, the still switch, the start in trigger mode, stop and close, compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "catalogue/model_catalogue.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2804_driver.h"
#include "models/group2/cm2818_driver.h"

namespace ostrel::models::group2 {
namespace {

struct Record {
  size_t index;
  const char* profile;
  const char* file;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.profile; }

// Appends the operations since the last section under a heading.
class Sections {
 public:
  explicit Sections(camsim::SimCamera& cam) : cam_(cam) {}
  void operator()(const std::string& name) {
    out_ << "# " << name << '\n' << testing::RenderGolden(cam_.trace().Since(mark_));
    mark_ = cam_.trace().Mark();
  }
  void Skip() { mark_ = cam_.trace().Mark(); }
  std::string str() const { return out_.str(); }

 private:
  camsim::SimCamera& cam_;
  std::ostringstream out_;
  size_t mark_ = 0;
};

constexpr uint8_t kRaw8 = 0, kDeep = 2;

// The sections every record ends with: stop, a start in software trigger mode with a
// trigger of three frames, stop and close.
template <class Driver>
std::string TriggeredStartAndClose(Driver& d, Sections& section, std::unique_ptr<Driver>& owner) {
  (void)d.StopCamera();
  section("stop");
  d.m_trigger_mode = 1;
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.StartSensor(), S_OK);
  section("start in software trigger mode");
  (void)d.SoftwareTrigger(3);
  section("trigger 3");
  (void)d.StopCamera();
  section("stop");
  owner.reset();
  section("close");
  return section.str();
}

// Starts at every resolution in 8-bit and deep samples, each followed by a stop.
template <class Driver>
void StartEveryResolution(Driver& d, Sections& section, uint8_t resolutions, const char* name) {
  for (uint8_t index = 0; index < resolutions; ++index) {
    for (const uint8_t format : {kRaw8, kDeep}) {
      d.m_pixel_format = format;
      EXPECT_EQ(d.StartCamera(index), S_OK);
      EXPECT_EQ(d.StartSensor(), S_OK);
      section(std::string("start, ") + name + " " + std::to_string(index) + (format == kRaw8 ? ", 8 bits" : ", deep"));
      (void)d.StopCamera();
      section("stop");
    }
  }
  d.m_pixel_format = kRaw8;
  EXPECT_EQ(d.StartCamera(0), S_OK);
  section.Skip();
}

class Cm2804GoldenTest : public ostrel::testing::DriverSimTest<Cm2804Driver, Cm2804Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios() {
    Cm2804Driver& d = Open(GetParam().index, GetParam().profile, kCm2804);
    Sections section(*cam);
    section("open");
    StartEveryResolution(d, section, 2, "resolution");
    (void)d.SetExpoTimeInternal(10000);
    section("exposure 10000 us");
    (void)d.SetExpoGainInternal(200);
    section("gain 200 %");
    for (const uint8_t percent : {1, 50, 100}) {
      (void)d.SetBandwidth(percent, true);
      section("bandwidth " + std::to_string(percent) + " %");
    }
    d.WriteRoiRegisters(d.AlignRoi({200, 120, 520, 420}));
    section("region");
    const RoiRect bands[] = {{0, 100, 2032, 200}, {0, 500, 2032, 600}};
    d.WriteRoiListRegisters(bands, 2, {0, 0, 2032, 200});
    section("two row bands");
    d.WriteRoiRegisters({0, 0, 0, 0});
    section("full window");
    d.m_pixel_format = kDeep;
    d.SetHighBitDepth(true);
    section("deep samples");
    d.m_pixel_format = kRaw8;
    d.SetHighBitDepth(false);
    section("8-bit samples");
    (void)d.SwitchStill(1, 1, 0);
    section("still, resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    section("still off");
    return TriggeredStartAndClose(d, section, driver);
  }
};

TEST_P(Cm2804GoldenTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2804GoldenTest,
                         ::testing::Values(Record{68, "SIM-M156A", "cm2804_m156a"},
                                           Record{69, "SIM-M156A-USB2", "cm2804_m156a_usb2"}),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

class Cm2818GoldenTest : public ostrel::testing::DriverSimTest<Cm2818Driver, Cm2818Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios() {
    Cm2818Driver& d = Open(GetParam().index, GetParam().profile, kCm2818);
    Sections section(*cam);
    section("open");
    d.m_speed = 0;
    StartEveryResolution(d, section, 3, "mode");
    (void)d.SetExpoTimeInternal(10000);
    section("exposure 10000 us");
    (void)d.SetExpoGainInternal(200);
    section("gain 200 %");
    for (const uint16_t speed : {2, 1, 0}) {
      d.m_speed = speed;
      (void)d.SetSpeedInternal(speed, true);
      section("speed " + std::to_string(speed));
    }
    d.WriteRoiRegisters(d.AlignRoi({200, 120, 520, 420}));
    section("region");
    d.WriteRoiRegisters({0, 0, 0, 0});
    section("full window");
    d.m_pixel_format = kDeep;
    d.SetPixelFormat(kRaw8);
    section("deep samples");
    d.m_pixel_format = kRaw8;
    d.SetPixelFormat(kDeep);
    section("8-bit samples");
    return TriggeredStartAndClose(d, section, driver);
  }
};

TEST_P(Cm2818GoldenTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2818GoldenTest,
                         ::testing::Values(Record{96, "SIM-M151C", "cm2818_m151c"},
                                           Record{97, "SIM-M151C-USB2", "cm2818_m151c_usb2"}),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group2
