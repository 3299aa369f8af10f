// The third-board bodies that classes of another group run on this sensor, each
// against its register list: the window writer and the long-exposure window, the
// long-exposure start, the still switch with the sensor mode it loads, and the two
// start-up forms over the siblings' trigger operations. They run on the third-board
// class (USB 3 record, speed 3) through its A7Caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "models/common/family_a7.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::Space;
using group2::testing::WriteList;

class FamilyA7BodiesTest : public testing::SensorWindowSimTest<CTecA7Rev3, A7Rev3Row> {
 protected:
  // Started at `index` with `format`, the exposure at 1000 us (6 s with `long_exposure`).
  CTecA7Rev3& Started(uint8_t index, uint8_t format, bool trigger_mode, uint32_t exposure = 1000) {
    CTecA7Rev3& d = Open(191, "SIM-M11F6", kCTecA7MonoRev3);
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger_mode ? 1 : 0;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.SetExpoTime(exposure), S_OK);
    caller_.emplace(d.caller());
    return d;
  }
  A7Caller& caller() { return *caller_; }
  WriteList SensorWrites(size_t mark) const { return Writes(mark, Space::kSensor); }
  // The writes since `mark` to the registers that gate, start and stop the camera (the
  // window, timing and transfer registers left out).
  WriteList ModeWrites(size_t mark) const {
    static const std::set<uint32_t> kModeRegisters = {0x0A00, 0x0200, 0x1200, 0x2000, 0x5200,
                                                      0xB400, 0xB600, 0xE600, 0xE800, 0xEE00};
    WriteList out;
    for (const auto& w : Writes(mark)) {
      if (kModeRegisters.count(w.first) != 0) out.push_back(w);
    }
    return out;
  }

 private:
  std::optional<A7Caller> caller_;
};

TEST_F(FamilyA7BodiesTest, WindowWriterAtFullResolutionWith8Bits) {
  Started(0, 0, true);
  size_t mark = cam->trace().Mark();
  SetSensorWindow11(caller(), 240, 240, 24, 10);
  // 82 lines of 660 ticks over the base 240 + 303.
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0},
                                     {0x0200, 0},
                                     {0xA200, 60},
                                     {0xA400, 260},
                                     {0xA600, 19},
                                     {0xA800, 0x14},
                                     {0x4200, 660},
                                     {0x4000, 0},
                                     {0x4100, 543},
                                     {0x5200, 0},
                                     {0x5A00, 0x1E00},
                                     {0x5C00, 260},
                                     {0x5E00, 0},
                                     {0x5200, 1}}));
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x218, 268},
                                           {0x21C, 269},
                                           {0x21E, 268},
                                           {0x2DC, 45},
                                           {0x2DD, 300},
                                           {0x209, 320},
                                           {0x56, 0},
                                           {0x57, 461}}));
  EXPECT_EQ(StreamResets(mark), 1u);
  // In video mode the writer restarts the continuous trigger.
  driver->m_trigger_mode = 0;
  mark = cam->trace().Mark();
  SetSensorWindow11(caller(), 240, 240, 24, 10);
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
}

TEST_F(FamilyA7BodiesTest, LongExposureWindowAtFullDepth) {
  CTecA7Rev3& d = Started(0, 2, true);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(SetLongExpoWindowA7Rev3(caller(), 4640, 3506, 0, 0), S_OK);
  // 41 lines of 1328 ticks in the deep frame of 3710.
  EXPECT_EQ(Writes(mark), (WriteList{{0x0200, 1},
                                     {0xA200, 0x0488},
                                     {0xA400, 0x0DC6},
                                     {0xA600, 0x000D},
                                     {0xA800, 0x0008},
                                     {0x4200, 1328},
                                     {0x4000, 0},
                                     {0x4100, 3710},
                                     {0x5200, 0},
                                     {0x5A00, 0x0812},
                                     {0x5C00, 0x05B2},
                                     {0x5E00, 1},
                                     {0x5200, 1}}));
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, 3669}}));
  EXPECT_TRUE(d.state().long_mode.load());
}

TEST_F(FamilyA7BodiesTest, LongExposureStart) {
  CTecA7Rev3& d = Started(0, 0, true, 6000000);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);  // 1980 ticks
  SetSensorWindow11(caller(), 240, 240, 0, 0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(TriggerFrames1(caller(), 1, 6000000), S_OK);
  // 1000 us: 27 lines in the base 543; 6 s: 163,636 lines, frame 163,646 = 2 << 16 | 32574.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0},
                                     {0x4100, 543},
                                     {0x4200, 660},
                                     {0xB600, 0},
                                     {0xE600, 0},
                                     {0x0A00, 0},
                                     {0x0A00, 1},
                                     {0x0A00, 0},
                                     {0x4000, 2},
                                     {0x4100, 32574},
                                     {0x4200, 1980},
                                     {0x4000, 2},
                                     {0x4100, 32574},
                                     {0xE600, 1},
                                     {0xB600, 1},
                                     {0x0A00, 0},
                                     {0x0A00, 1}}));
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0},
                                           {0x57, 516},
                                           {0x0A, 1},
                                           {0x56, 0},
                                           {0x57, 10},
                                           {0x56, 0},
                                           {0x57, 10},
                                           {0x1DC, 0x20},
                                           {0x1DD, 0xDE4},
                                           {0x0A, 1},
                                           {0x60, 0x11},
                                           {0x06, 0x73FF},
                                           {0x11, 0x3C42},
                                           {0x1C, 0},
                                           {0x00, 0},
                                           {0xD600, 0x10},
                                           {0x05, 0x1000}}));
  EXPECT_EQ(d.state().line_length.load(), 1980);  // the member keeps the speed's
}

TEST_F(FamilyA7BodiesTest, StillSwitchLoadsTheSensorModeOfTheIndex) {
  CTecA7Rev3& d = Started(0, 0, false);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(SetStillResolutionA7(caller(), 2), S_OK);
  EXPECT_EQ(d.m_resolution, 2);
  // Stop, flush, mode 3 of the 3 x 3 readout, its full window (90 lines of 600 ticks in
  // the base 1540, 3 blocks a line over 1180 lines), gain, continuous.
  EXPECT_EQ(Writes(mark),
            (WriteList{{0x0A00, 0},      {0x5200, 0},      {0x5200, 1},      {0x2000, 2},
                       {0x1200, 3},      {0x0A00, 0},      {0x0200, 0},      {0xA200, 0x0180},
                       {0xA400, 0x049C}, {0xA600, 0x000F}, {0xA800, 0x000E}, {0x4200, 600},
                       {0x4000, 0},      {0x4100, 1540},   {0x5200, 0},      {0x5A00, 3},
                       {0x5C00, 3540},   {0x5E00, 0},      {0x5200, 1},      {0x0A00, 0xFFFF},
                       {0x0A00, 0xFFFF}}));
  EXPECT_EQ(SensorWrites(mark), (WriteList{{0x56, 0}, {0x57, 1450}, {0x52, 160}, {0x54, 0x100}}));
  EXPECT_EQ(StreamResets(mark), 2u);
}

// The siblings' start-up forms at index 0 with 8 bits: the hold, the readout mode and
// its window, the depth, the mode registers (a table with its sleep, or single
// writes), then the trigger operation with continuous, a stop and, in video mode,
// continuous again, each stop and continuous the stop table and the window writer;
// neither form enables the stream (0xEE00).
TEST_F(FamilyA7BodiesTest, SiblingStartUpsOverTheirTriggerOperations) {
  using Body = HRESULT (*)(A7Caller&);
  const WriteList stop = {{0x0A00, 0}, {0xB600, 0}, {0xE600, 1}, {0x1200, 5}};
  const WriteList kSensorStart = {{0x2D, 0x1041}, {0x1CC, 0}, {0x2CC, 0}};
  for (const Body body : {StartSensorA7Alt, StartSensorA7Alt2}) {
    for (const bool trigger_mode : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (body == StartSensorA7Alt ? "Alt" : "Alt2")
                                        << (trigger_mode ? " trigger mode" : " video mode"));
      Started(0, 0, trigger_mode);
      WriteList window = {{0x0A00, 0}, {0x0200, 0}, {0x5200, 0}, {0x5200, 1}};
      if (!trigger_mode) window.push_back({0x0A00, 0xFFFF});
      WriteList expected = {{0x0A00, 0}, {0x5200, 0}, {0x2000, 0}, {0x1200, 1}};
      const auto append = [&expected](const WriteList& w) {
        expected.insert(expected.end(), w.begin(), w.end());
      };
      append(window);
      append({{0x0200, 0}, {0xB400, 0}, {0xB600, 0}, {0xE800, 0x0014}});
      append(stop), append(window), append({{0x0A00, 0xFFFF}});  // continuous
      append(stop), append(window);                              // stop
      append({{0x5200, 1}});
      if (!trigger_mode) append(stop), append(window), append({{0x0A00, 0xFFFF}});
      const size_t mark = cam->trace().Mark();
      const uint64_t before = win::SteadyMs();
      ASSERT_EQ(body(caller()), S_OK);
      EXPECT_GE(win::SteadyMs() - before, 700u);  // 100 ms for the mode, 600 between the triggers
      EXPECT_EQ(ModeWrites(mark), expected);
      const WriteList sensor = SensorWrites(mark);
      EXPECT_NE(std::search(sensor.begin(), sensor.end(), kSensorStart.begin(), kSensorStart.end()),
                sensor.end());
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

// A hold the camera refuses ends either form at once with the failure.
TEST_F(FamilyA7BodiesTest, SiblingStartUpsAnswerARefusedHold) {
  for (const auto body : {StartSensorA7Alt, StartSensorA7Alt2}) {
    Started(0, 0, false);
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(body(caller())));
    EXPECT_TRUE(Writes(mark).empty());
    EXPECT_TRUE(SensorWrites(mark).empty());
    cam->SetFaults({});
    driver.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
