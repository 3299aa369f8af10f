// Family A11 on its simulated camera, on both records (USB 3 and USB 2): open, start at
// every readout in 8-bit and deep formats with frames of the programmed window (a region
// at full resolution) and the 180 MHz time stamps, speed and depth changes, low noise by
// a full restart, a region, the three single-frame sequences and the counted trigger,
// conversion gain, cooling on the thermal model, stop, and the failures the camera can
// cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/frame_step.h"
#include "camsim/sensor_personality.h"
#include "models/cooled_a/family_a11.h"
#include "models/common/family_a5.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/sensor_window_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_a {
namespace {

using camsim::OpKind;
using group2::testing::WriteList;

// One test parameter. The usb3 field is checked against the model's kFlagUsb3 and also selects the
// expected line lengths, so it has to agree with the record number.
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Record; without it, a failing case would print the struct as raw bytes.
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

// The second field indexes Models() directly, so a change in the order of the model list has to be
// followed here. Each test below runs once per entry.
const Record kRecords[] = {
    {"M12E4", 1009, "SIM-M12E4", true},
    {"M12E4_USB2", 1010, "SIM-M12E4-USB2", false},
};

constexpr uint8_t kDeepFormat = 2;
// Width and height by readout mode. The width register takes a quarter of the width, so mode 0
// expects 6064 / 4 = 1516 and mode 1 expects 3024 / 4 = 756.
constexpr uint32_t kReadoutSize[3][2] = {{6064, 4040}, {3024, 2012}, {2016, 1342}};
// Left, top, right, bottom: 1664 - 1024 = 640 columns by 992 - 512 = 480 rows. The start test
// takes its expected size from this constant and not from the aligned result, so the region must
// already fit the alignment grid.
constexpr RoiRect kFullRegion{1024, 512, 1664, 992};

class FamilyA11DriverTest : public testing::SensorWindowSimTest<CTecThreeReadout, ThreeReadoutRow>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CTecThreeReadout& OpenRecord() { return Open(GetParam().record, GetParam().model, kCTecA11Color); }
  // The last argument is bytes per sample: 1 for 8-bit frames and 2 for deep ones.
  std::vector<PlbFrame> Frames(CTecThreeReadout& d, size_t n, uint32_t w, uint32_t h, uint32_t bytes) {
    return ReadFrames(d, n, w, h, bytes, buffer_);
  }
  // Trigger mode is set before the start, because the start decides there whether to begin the
  // continuous run. The checks are EXPECT and not ASSERT because an ASSERT can only return from a
  // function without a result.
  CTecThreeReadout& StartTriggered(uint8_t mode, uint32_t time_us) {
    CTecThreeReadout& d = OpenRecord();
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(mode), S_OK);
    EXPECT_EQ(d.SetExpoTime(time_us), S_OK);
    EXPECT_EQ(d.PlbGetExpoTime(), time_us);
    return d;
  }
};

TEST_P(FamilyA11DriverTest, OpensOnTheChipIdAndKeepsNoVersion) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecThreeReadout& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  // The open must leave the version register alone. Only the query below may read it, which is why
  // the later count begins at its own mark.
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(ValuesOf(0, 0x0400), (std::vector<uint32_t>{1}));
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);  // read at each query
  EXPECT_EQ(version, 0x0300);
  EXPECT_GE(Reads(mark, 0xFEFF), 1u);
  // The mask looks at two capability bits at once: bit 0 must be set and bit 4 must be clear.
  EXPECT_EQ(d.GetCaps() & 0x11u, 0x1u);
  EXPECT_EQ(d.SetTaillight(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA11DriverTest, StartsAtEveryReadoutAndDepthAndStreamsItsWindow) {
  for (uint8_t mode = 0; mode < 3; ++mode) {
    for (const uint8_t format : {uint8_t(0), kDeepFormat}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " format " << int(format));
      CTecThreeReadout& d = OpenRecord();
      stream_ = Stream();
      // The format must be in place before StartCamera, since the depth flag, line length and
      // transfer checked below all follow from it during the start.
      d.m_pixel_format = format;
      const bool deep = format != 0;
      // Marked after the open, so the exact value lists below hold only what the start itself
      // writes.
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(mode), S_OK);
      uint32_t w = kReadoutSize[mode][0], h = kReadoutSize[mode][1];
      EXPECT_EQ(ValuesOf(mark, 0xDF00), (std::vector<uint32_t>{d.PlbIsLowNoise() ? 1u : 0u}));
      EXPECT_EQ(Sensor(0x00D9, mark), 0x60u);
      // A table row packs the sensor register's low byte above its data byte, so the mask keeps
      // the data of the table's first row, the one for sensor 0x0001.
      EXPECT_EQ(Sensor(0x0001, mark), A11TableList(mode).triples()[0].value & 0xFFu);
      EXPECT_EQ(Reg(0x2000), mode);
      // Only the full readout writes this register, and only once; the binned readouts must not
      // touch it. Both branches name the vector type because the conditional operator needs one
      // common type.
      EXPECT_EQ(ValuesOf(mark, 0x0300), mode == 0 ? std::vector<uint32_t>{2} : std::vector<uint32_t>{});
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0x1D00), deep ? 2000u : 400u);
      EXPECT_EQ(Reg(0x8000), A11LineLength(GetParam().usb3, mode, deep, d.m_speed));
      const std::array<uint16_t, 3> t = A5LineTransfer(w, h, deep);
      EXPECT_EQ(Reg(0x5A00), t[0]);
      EXPECT_EQ(Reg(0x5C00), t[1]);
      // A run count of 0xFFFF is the continuous run of video mode; trigger mode writes real frame
      // counts to the same register.
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0xFFFF}));
      EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
      // After this block w and h describe the region, so the frames read below must measure 640 by
      // 480 although the camera was started at 6064 by 4040.
      if (mode == 0) {
        d.WriteRoiRegisters(d.AlignRoi(kFullRegion));
        w = uint32_t(kFullRegion.right - kFullRegion.left);
        h = uint32_t(kFullRegion.bottom - kFullRegion.top);
        EXPECT_EQ(Reg(0xA200), w / 4);
        EXPECT_EQ(d.window_height(), h);
      }
      const std::vector<PlbFrame> frames = Frames(d, 3, w, h, deep ? 2 : 1);
      // The expected period is lines per frame times clocks per line, divided by 72 clocks per
      // microsecond. The line count is split over two registers, high half first: 1000 lines of
      // 720 clocks would give 10000 microseconds.
      testing::ExpectFramesInSequence(frames, double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 72.0);
      d.StopCamera();
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      // Torn down in dependency order before the next turn opens its own camera: the stream, then
      // the driver, then the simulated device under both.
      stream_.reset();
      driver.reset();
      sim.Unplug(*cam);
    }
  }
}

TEST_P(FamilyA11DriverTest, SpeedAndDepthRewriteTransferLineAndExposure) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(9)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    const uint32_t length = A11LineLength(GetParam().usb3, 0, false, level);
    // An exact list of one value: each speed change writes the line length once, even when a level
    // repeats an earlier length.
    EXPECT_EQ(ValuesOf(mark, 0x8000), (std::vector<uint32_t>{length}));
    EXPECT_EQ(d.line_length(), length);
    EXPECT_EQ(ValuesOf(mark, 0x5A00).size(), 1u);  // the transfer first
    // A new line length changes how many lines the same exposure time takes, so the frame length
    // has to be computed again. Leaving out that step would make the exposure drift with the
    // speed.
    const A11Exposure e = A11ExposureOf(d.PlbGetExpoTime(), length, 4040, 0, d.PlbIsLowNoise());
    EXPECT_EQ(Reg(0x5000), e.frame & 0xFFFF);
  }
  // Deep samples: depth flag, transfer and line length only; no table, no window.
  d.m_pixel_format = kDeepFormat;
  // A fresh mark, so the two empty lists below prove that the depth change itself writes neither
  // the mode nor the window.
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x1D00), 2000u);
  EXPECT_EQ(Reg(0x5A00), A5LineTransfer(6064, 4040, true)[0]);
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The readout mode leads the configuration table in one list: a refused mode write ends
// the table's rows, and the window is written all the same.
TEST_P(FamilyA11DriverTest, ARefusedModeWriteEndsTheTableButNotTheWindow) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  // One refusal is enough, because the mode write is the first request of the set-up. Everything
  // after it is accepted again, so a missing table row can only come from the list having ended.
  faults.stall_next = 1;
  cam->SetFaults(faults);
  (void)d.WriteModeSetup();
  cam->SetFaults({});
  EXPECT_TRUE(SensorValues(mark, 0x0510).empty());  // rows of the table
  EXPECT_TRUE(SensorValues(mark, 0x08B7).empty());
  // The window belongs to a separate list, so the mode 1 width of 3024 / 4 = 756 still arrives.
  EXPECT_EQ(ValuesOf(mark, 0xA200), (std::vector<uint32_t>{3024u / 4}));
  // Unrefused, the same set-up writes the mode and the whole table.
  const size_t again = cam->trace().Mark();
  ASSERT_EQ(d.WriteModeSetup(), S_OK);
  EXPECT_EQ(ValuesOf(again, 0x2000), (std::vector<uint32_t>{1}));
  EXPECT_EQ(SensorValues(again, 0x0510).size(), 1u);
  EXPECT_EQ(SensorValues(again, 0x08B7).size(), 1u);
}

// Low noise re-runs the whole start-up and then restores conversion gain and gain.
TEST_P(FamilyA11DriverTest, LowNoiseRestartsTheCameraAndRestoresTheGain) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // Set once, before the loop. Both passes therefore depend on the driver remembering the gain and
  // writing it again after each restart.
  ASSERT_EQ(d.SetExpoGain(800), S_OK);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetLowNoise(on), S_OK);
    // The restart first clears the run count and then begins the continuous run again, so both
    // values must appear, in this order.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    // Both writes carry the new state, so the driver has to change its low-noise flag before the
    // start-up runs. If it did so afterwards, the first value would be the old one.
    EXPECT_EQ(ValuesOf(mark, 0xDF00), (std::vector<uint32_t>{on ? 1u : 0u, on ? 1u : 0u}));
    EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Sensor(0x05A8, mark), d.PlbGetCG() != 0 ? 0x29u : 0x27u);
    EXPECT_EQ(Sensor(0x05E2, mark), 0x01u);  // 800 %: the high-gain pair again
    EXPECT_EQ(Reg(0xA200), 3024u / 4);       // the window back to the full readout
  }
}

// A start-up that fails during the low-noise restart is answered, not reported as taken.
TEST_P(FamilyA11DriverTest, AFailedRestartOfTheLowNoiseSwitchIsReturned) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  // Large enough to outlast all requests of the restart, so no later step can succeed and hide the
  // first failure.
  faults.stall_next = 1000;  // the camera refuses everything
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetLowNoiseInternal(1)));
  cam->SetFaults({});
  // The same switch works once the camera answers again, so a failed restart must not leave the
  // driver unable to repeat it.
  EXPECT_EQ(d.SetLowNoiseInternal(1), S_OK);
}

TEST_P(FamilyA11DriverTest, ConversionGainAndBlackLevel) {
  CTecThreeReadout& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Modes 1 and 2 give the same register values, since any nonzero mode counts as high gain here.
  // Ending on 0 proves that the way back to low gain is written as well.
  for (const int32_t cg : {1, 2, 0}) {
    SCOPED_TRACE(cg);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(cg), S_OK);
    const uint32_t c = cg != 0 ? 1 : 0;
    EXPECT_EQ(Sensor(0x05E1, mark), c);
    EXPECT_EQ(Sensor(0x05A6, mark), 0x29u + c);
    EXPECT_EQ(Sensor(0x05A8, mark), c != 0 ? 0x29u : 0x27u);
  }
  ASSERT_EQ(d.SetBlackLevel(1), S_OK);
  EXPECT_EQ(Sensor(0x005C), 0x60u);
  EXPECT_EQ(Sensor(0x005D), 0x00u);
}

TEST_P(FamilyA11DriverTest, RegionIsAlignedAndStreamedAtItsSize) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // An empty rectangle stands for the whole readout, not for a region of no size.
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 6064, 4040}));
  // Small requests grow to what the camera can deliver: 100 columns become 112, the next multiple
  // of 16, and 10 rows become 32.
  const RoiRect r = d.AlignRoi({0, 0, 100, 10});
  EXPECT_EQ(r, (RoiRect{0, 0, 112, 32}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 112u / 4);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Sensor(0x0022), 59u);
  EXPECT_EQ(Sensor(0x0024), (32u + 40) / 2);
  // The exposure is computed again for 32 rows instead of 4040, since the shortest frame depends
  // on the window height.
  EXPECT_EQ(Reg(0x5000),
            A11ExposureOf(d.PlbGetExpoTime(), d.line_length(), 32, 0, d.PlbIsLowNoise()).frame & 0xFFFF);
  const std::vector<PlbFrame> frames = Frames(d, 2, 112, 32, 1);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(FamilyA11DriverTest, CountedTriggerClearsTheHoldDirectlyAndFlushes) {
  CTecThreeReadout& d = OpenRecord();
  stream_ = Stream();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  EXPECT_EQ(Reg(0x0A00), 0u);  // no continuous run in trigger mode
  // At 100 ms a single frame stays on the ordinary sequence, so counts of 1 and 3 differ only in
  // the last value written to 0x0A00.
  ASSERT_EQ(d.SetExpoTime(100000), S_OK);
  for (const uint16_t count : {uint16_t(1), uint16_t(3)}) {
    SCOPED_TRACE(count);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    // The count register goes to 0 before the new count, so the trigger starts from a cleared
    // state even when the same count is sent again.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, count}));
    EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{0}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Sensor(0x0000, mark), 0x04u);
    EXPECT_EQ(StreamResets(mark), 1u);
  }
  const std::vector<PlbFrame> frames = Frames(d, 3, 3024, 2012, 1);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
}

TEST_P(FamilyA11DriverTest, ASingleFrameUpTo1SecondIsFlushedAndCountedAgain) {
  // The two ends of the middle range in microseconds: just above 200 ms, and exactly 1 s, which
  // still belongs to it.
  for (const uint32_t time : {200001u, 1000000u}) {
    SCOPED_TRACE(time);
    CTecThreeReadout& d = StartTriggered(1, time);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    // The first 0, 1 starts a frame, the second 0 ends it, and the final 1 counts the wanted frame
    // after the flush. The ordinary sequence has only the last two values.
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, 1, 0, 1}));
    EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{0}));
    EXPECT_EQ(StreamResets(mark), 1u);
    driver.reset();
    sim.Unplug(*cam);
  }
}

// Above 1 s the camera holds the frame and the sensor times the exposure itself; the exit
// list leaves the hold armed and the sensor in its externally timed state, and the frame
// arrives.
TEST_P(FamilyA11DriverTest, ALongFrameArmsTheHoldAndArrives) {
  CTecThreeReadout& d = StartTriggered(1, 6000000);
  stream_ = Stream();
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (std::vector<uint32_t>{0, 1, 0, 1}));
  // The hold is cleared first, armed before the frame starts, and armed once more as the closing
  // write.
  EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{0, 1, 1}));
  EXPECT_EQ(Sensor(0x0002, mark), 0x01u);
  EXPECT_EQ(Sensor(0x00C5, mark), 0x03u);
  EXPECT_EQ(Sensor(0x00C6, mark), 0x01u);
  EXPECT_EQ(Sensor(0x0000, mark), 0x06u);
  EXPECT_EQ(Sensor(0x00CA, mark), 0x00u);
  // Checks the order and not just the values: arming the hold must be the very last register write
  // of the trigger.
  const auto ops = cam->trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.back().address, 0xB600u);
  const std::vector<PlbFrame> frames = Frames(d, 1, 3024, 2012, 1);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
  // The next trigger puts the sensor back in its run state first.
  const size_t next = cam->trace().Mark();
  // Back at 100 ms the ordinary sequence runs. It has to undo the sensor state of the long frame,
  // with 0x0000 going from 0x06 back to 0x04 and 0x00C5 from 0x03 to 0x00.
  ASSERT_EQ(d.SetExpoTime(100000), S_OK);
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(Sensor(0x0000, next), 0x04u);
  EXPECT_EQ(Sensor(0x00C5, next), 0x00u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(FamilyA11DriverTest, CoolerFanHeaterAndTemperatureOnTheThermalModel) {
  CTecThreeReadout& d = OpenRecord();
  camsim::SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // Temperatures are in tenths of a degree, so 20.0 degrees read as 200.
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(ValuesOf(0, 0x8800), (std::vector<uint32_t>{0, 0}));
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // The register is 16 bits wide, so a negative target travels in two's complement: -100, or -10.0
  // degrees, becomes 0xFF9C.
  EXPECT_EQ(Reg(0x4800), uint32_t(uint16_t(-100)));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(600000);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // After ten minutes the model must lie within half a degree of the target, between -10.5 and
  // -9.5 degrees.
  EXPECT_NEAR(tenths, -100, 5);
  struct Heat {
    int32_t level;
    uint32_t value;
  };
  // Level 4 writes a strength of 0 and still leaves the heater switch on; only level 0 turns the
  // switch off. Strength and switch are therefore checked apart.
  for (const Heat& h : {Heat{1, 350}, Heat{4, 0}, Heat{5, 350}}) {
    ASSERT_EQ(d.SetHeat(h.level), S_OK);
    EXPECT_EQ(Reg(0x2700), h.value);
    EXPECT_EQ(Reg(0x2500), 1u);
  }
  ASSERT_EQ(d.SetHeat(0), S_OK);
  EXPECT_EQ(Reg(0x2500), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB100, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Sensor(0x0000, mark), 0x01u);
  // The whole list is compared, so one extra write during the stop fails the test as surely as a
  // lost one. The stop also has to clear the driver's cooler flag.
  EXPECT_EQ(Writes(mark), (WriteList{{0x0A00, 0}, {0x4700, 0}, {0xE000, 0}, {0xF000, 0}}));
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A cooler switch or a thermometer the camera refuses is answered: the flag stays clear
// and the caller's reading is left.
TEST_P(FamilyA11DriverTest, ACoolerOrThermometerTheCameraRefusesIsAnswered) {
  CTecThreeReadout& d = OpenRecord();
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x8800);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

TEST_P(FamilyA11DriverTest, AChipIdThatNeverComesFailsTheOpenWithoutAWrite) {
  // The result is the Win32 error 31, a general device failure, wrapped as an HRESULT. A camera
  // that is not recognised must not be written to, which the next line checks.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCTecA11Color, 0x1290, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// googletest accepts only letters, digits and underscores in these suffixes, and they must be
// unique, so the name field of each record has to keep to that.
INSTANTIATE_TEST_SUITE_P(Records, FamilyA11DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_a
