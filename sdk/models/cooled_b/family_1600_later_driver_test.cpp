// The 1600 x 1100 later board without the I/O block on its simulated cameras, both rows
// on every record (the monochrome camera under both its names): open, start at both
// depths with frames paced by the camera, speed levels, a region, the frame count in
// video and trigger mode, the cooler and thermometer on the thermal model, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "camsim/model_facts.h"
#include "camsim/sensor_personality.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_1600_later.h"
#include "models/cooled_b/later_board_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

// One catalogue record with the simulated camera that plays it. Two records can share a model name
// and differ in product id, so pid is needed to find the right camera.
struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  uint16_t pid;
  const Sensor1600LaterRow* row;
  bool usb3;
};
// GoogleTest finds this by argument type and prints the short name in failure messages instead of
// the bytes of the struct.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M124F", "M124F", 967, "SIM-M124F", 0x124F, &kTB28, true},
    {"M124F_B", "M124F", 968, "SIM-M124F", 0x129F, &kTB28, true},
    {"M124F_USB2", "M124F", 969, "SIM-M124F-USB2", 0x1250, &kTB28, false},
    {"M124F_B_USB2", "M124F", 970, "SIM-M124F-USB2", 0x12A0, &kTB28, false},
    {"M124B", "M124B", 973, "SIM-M124B", 0x124B, &kTB30, true},
    {"M124B_USB2", "M124B", 974, "SIM-M124B-USB2", 0x124C, &kTB30, false},
};

// The simulated camera of a record: its model name under the record's product id.
const camsim::Profile* ProfileOf(const Record& r) {
  for (const camsim::FactsFolder& folder : camsim::FactsFolders()) {
    for (const camsim::Profile& p : folder.profiles) {
      // The name alone is ambiguous: SIM-M124F stands for both 0x124F and 0x129F.
      if (camsim::NameWithoutOwnId(p.model) == r.model && p.product_id == r.pid) return &p;
    }
  }
  return nullptr;
}

class Family1600LaterNoIoDriverTest
    : public testing::LaterBoardSimTest<CTb1600Later, Sensor1600LaterRow>,
      public ::testing::WithParamInterface<Record> {
 protected:
  // Plugs the record's camera in and opens a driver on it without starting it, so a test can still
  // set depth or trigger mode before StartCamera.
  CTb1600Later& OpenRecord() {
    const camsim::Profile* profile = ProfileOf(GetParam());
    EXPECT_NE(profile, nullptr);
    cam = &sim.Plug(*profile);
    // Built before the driver, which receives it as a raw pointer.
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CTb1600Later>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                            sim.Path(*cam));
    // EXPECT rather than ASSERT, since the fatal macros need a function that returns void.
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  bool Mono() const { return GetParam().row == &kTB28; }
};

TEST_P(Family1600LaterNoIoDriverTest, OpensOnItsChipIdAndOffersReloadFromItsVersion) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ(Models().at(GetParam().record)->pid0, GetParam().pid);
  CTb1600Later& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & 0x1u, 0x1u);  // version 0x0102
  // The readout rate of this board goes by speed level, so a bandwidth is refused.
  EXPECT_EQ(d.SetBandwidth(50, false), E_NOTIMPL);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family1600LaterNoIoDriverTest, StartsAtBothDepthsWithFramesPacedByTheCamera) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    const bool deep = format != 0;
    CTb1600Later& d = OpenRecord();
    stream_ = Stream();
    // Set before the start, because the start-up derives the line packing and, on USB 2, the line
    // length from the depth.
    d.m_pixel_format = format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(Sensor(0x0430, mark), 0x31u);
    EXPECT_EQ(Reg(0xA200), 400u);
    EXPECT_EQ(Reg(0xA400), 1100u);
    EXPECT_EQ(Reg(0x5C00), deep ? 0x1006u : 0x0803u);
    EXPECT_EQ(Reg(0x8000), uint32_t(LineLengthLaterNoIo1600(*GetParam().row, d.m_speed, GetParam().usb3, deep)));
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const std::vector<PlbFrame> frames = ReadFrames(d, 3, 1600, 1100, deep ? 2 : 1, buffer_);
    // The expected spacing in microseconds is frame length x line length / 20. A 10 ms exposure
    // fits into the minimum of 1176 lines, so a line length of 360 gives 21168 us.
    cooled_a::testing::ExpectFramesInSequence(frames, double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 20.0);
    d.StopCamera();
    EXPECT_EQ(Reg(0x0A00), 0u);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    stream_.reset();
    // The driver goes before its camera is unplugged, and before the next OpenRecord replaces the
    // configuration it points to.
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_P(Family1600LaterNoIoDriverTest, SpeedLevelsAndARegion) {
  CTb1600Later& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Level 3 lies past the row's table and has to come out as 2000 on either bus.
  for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(3)}) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeedInternal(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000),
              Values{uint32_t(LineLengthLaterNoIo1600(*GetParam().row, level, GetParam().usb3, false))});
    // A new line length changes how many lines an exposure takes, so each speed change must send
    // the frame length again, and once only.
    EXPECT_EQ(ValuesOf(mark, 0x5000).size(), 1u);  // the exposure again
  }
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 800, 600}));
  EXPECT_EQ(Reg(0xA200), 200u);
  EXPECT_EQ(Reg(0xA400), 600u);
  EXPECT_EQ(Reg(0x5C00), 0x2401u);
  EXPECT_EQ(Reg(0x5E00), 1200u);
  EXPECT_EQ(d.frame_height(), 600u);
  // The packing registers are written inside a single 1, 0 pair.
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
}

TEST_P(Family1600LaterNoIoDriverTest, FrameCountInTriggerMode) {
  CTb1600Later& d = OpenRecord();
  // Set ahead of the start because InitSensor looks at the trigger mode to decide whether frames
  // are released.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The monochrome camera releases frames for 200 ms and stops them again; the colour
  // camera leaves the count alone at a start in trigger mode.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Mono() ? (Values{0, 0xFFFF, 0, 0}) : Values{});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The count is cleared before the new one is written, so 3 arrives as 0, 3.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 3}));
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // Back in video mode the count returns to 0xFFFF for a continuous run, and the stream is reset
  // once.
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(StreamResets(mark), 1u);
}

TEST_P(Family1600LaterNoIoDriverTest, CoolerAndThermometerOnTheThermalModel) {
  ExpectTheCoolerSettlesAndTheStopSwitchesItOff(OpenRecord());
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// hence a name of its own for every record, such as M124F_B beside M124F.
INSTANTIATE_TEST_SUITE_P(Records, Family1600LaterNoIoDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
