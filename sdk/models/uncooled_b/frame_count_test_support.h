// What the tests of the group-B cameras that count their frames in 0x0A00 and run two
// readout modes share (11C2 / E317 and 10F6 / 100B): the record table's row, a fixture
// that opens or starts a record's simulated camera, the trigger-mode switch and counted
// trigger every member answers the same way, and the golden scenarios of both modes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/cooled_a/sensor_window_sim_test.h"
#include "models/group2/golden_scenarios.h"
#include "models/uncooled_a/chip_230b_test_support.h"

namespace ostrel::models::uncooled_b::testing {

template <class Row>
struct CountRecord {
  const char* name;  // test name, or golden file name
  size_t record;
  const char* model;
  const Row* row;
  bool usb3;
};
template <class Row>
void PrintTo(const CountRecord<Row>& r, std::ostream* out) {
  *out << r.name;
}
template <class Row>
std::string CountRecordName(const ::testing::TestParamInfo<CountRecord<Row>>& info) {
  return info.param.name;
}

template <class Driver, class Row>
class FrameCountSimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row>,
                          public ::testing::WithParamInterface<CountRecord<Row>> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  using Param = ::testing::WithParamInterface<CountRecord<Row>>;

  Driver& OpenRecord() { return this->Open(Param::GetParam().record, Param::GetParam().model, *Param::GetParam().row); }
  Driver& Started(uint8_t index, uint8_t format) {
    Driver& d = OpenRecord();
    this->stream_ = this->Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }

  // Into software trigger (0x0A00 = 0, 0, a stream reset), a count of 3 (read as frames
  // of `width` x `height` at 8 bits when `read`), a start in trigger mode that leaves
  // the stream off after its first run, and back to video mode.
  void ExpectTriggerSwitchAndCount(Driver& d, bool read, uint32_t width, uint32_t height) {
    using uncooled_a::testing::Values;
    d.m_trigger_mode.store(1);
    size_t mark = this->cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 0}));
    EXPECT_EQ(this->StreamResets(mark), 1u);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 3}));
    if (read) EXPECT_EQ(this->ReadFrames(d, 3, width, height, 1, this->buffer_, 4).size(), 3u);
    d.StopCamera();
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF, 0, 0}));
    d.m_trigger_mode.store(0);
    mark = this->cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

// The golden scenarios of a two-mode member: open, start and stop at both indexes and
// depths, exposures in the binned mode and in the full one, gains, speeds, black level,
// a corner region of the `width` x `height` frame and the whole frame, the depth switch
// both ways, the trigger-mode switch both ways with a count of 3, stop and close.
template <class Driver>
void FrameCountGoldenScenarios(Driver& d, group2::GoldenSections& g, int32_t width, int32_t height) {
  cooled_a::testing::OpenAndStartSections(d, g, 2);
  (void)d.StartCamera(1);  // the binned mode counts back from its own frame
  g.Skip();
  cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 2000000}, {}, {});
  (void)d.StartCamera(0);
  g.Skip();
  cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 2000000}, {100, 200, 5000}, {0, 1, 2, 3});
  (void)d.SetBlackLevel(10);
  g.Section("black level 10");
  cooled_a::testing::CornerRegionSections(d, g, width, height);
  cooled_a::testing::DepthAndStillSections(d, g, 0);
  d.m_trigger_mode.store(1);
  d.SetTriggerMode(0);
  g.Section("to software trigger");
  (void)d.SoftwareTrigger(3);
  g.Section("trigger 3");
  d.m_trigger_mode.store(0);
  d.SetTriggerMode(1);
  g.Section("back to video");
  d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::uncooled_b::testing
