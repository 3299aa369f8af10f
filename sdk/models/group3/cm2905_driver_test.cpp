// CM2905 on its simulated cameras, both records (USB 3 and USB 2): open, start at each
// resolution and depth with frames of the programmed window, speed levels, a region
// that re-applies the speed, pixel format, software trigger with a count of 3, low
// noise, stop, the cooler and heater, and a chip id that never matches.
#include "models/group3/cm2905_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/common/frame_memory.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::SimRecord;
using testing::WriteList;

// The last field tells whether the record is the USB 3 one; the expected line lengths depend on
// it.
const SimRecord kRecords[] = {{"M152D", 110, "SIM-M152D", true}, {"M152D_USB2", 111, "SIM-M152D-USB2", false}};

class Cm2905DriverTest : public testing::Group3SimTest<Cm2905Driver, Cm2905Row>,
                         public ::testing::WithParamInterface<SimRecord> {
 protected:
  Cm2905Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2905); }
  // The all-zero rectangle selects the whole area of the readout mode. The window goes between
  // StartCamera and StartSensor, so it is programmed before streaming begins. A failed assertion
  // here leaves this helper, not the calling test.
  void Start(Cm2905Driver& d, uint8_t index) {
    ASSERT_EQ(d.StartCamera(index), S_OK);
    d.WriteRoiRegisters({0, 0, 0, 0});
    ASSERT_EQ(d.StartSensor(), S_OK);
  }
  // Expected lengths come from the same function the driver calls, but with the bus, mode, depth
  // and width the test believes to be in force. Low noise is read from the driver, so its default
  // does not matter.
  Cm2905SpeedInputs Speed(uint8_t mode, bool deep, uint32_t width) const {
    return {.usb3 = GetParam().usb3, .resolution = mode, .deep = deep, .low_noise = driver->PlbIsLowNoise(),
            .window_width = width};
  }
};

TEST_P(Cm2905DriverTest, OpenReadsTheChipIdAndTheVersionOnDemand) {
  Cm2905Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  // Opening must not touch the version register; ReadFpgaVersion below is what reads it.
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0103);
  // The mask leaves bit 16 out of the comparison.
  EXPECT_EQ(d.GetCaps() & 0xFFFEFFFFu, 0x30000003u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2905DriverTest, StartsAtEveryResolutionAndDepth) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, bytes;
    uint32_t mode_row;  // page 0 register 0x01 through the bridge (binned readouts)
  };
  // The full frame passes 60 MB: the full-resolution cases stream a region.
  for (const Case& c : {Case{0, 0, 2048, 512, 1, 0}, Case{1, 0, 4784, 3190, 1, 0x0185},
                        Case{2, 0, 3184, 2124, 1, 0x0189}, Case{2, 2, 3184, 2124, 2, 0x0189}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    Cm2905Driver& d = OpenRecord();
    Stream();
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    Start(d, c.index);
    // The region follows StartSensor, so this case also covers a window change while streaming.
    if (c.index == 0) d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(c.width), int32_t(c.height)}));
    EXPECT_EQ(Reg(0x0400), c.index);
    // At full resolution the table of the depth and noise mode: 0x80 at 8 bits, + 1 in low noise.
    const uint32_t full_row = 0x0100 | (c.bytes == 1 ? 0x80u : 0u) | (d.PlbIsLowNoise() ? 1u : 0u);
    // Bridged writes appear at 0x1000 + page, with the register in the high byte and the data in
    // the low one: 0x0185 is register 0x01 with 0x85. Page 10 is therefore 0x100A, and 0x9601
    // below is register 0x96 with 0x01.
    EXPECT_TRUE(Wrote(mark, 0x1000, c.index == 0 ? full_row : c.mode_row));
    EXPECT_TRUE(Wrote(mark, 0x100A, 0x9601));  // the table's last row
    EXPECT_EQ(Reg(0x1F04), 0x009Eu);           // the start table's last row
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0200), c.bytes == 2 ? 1u : 0u);
    EXPECT_EQ(Reg(0x1A00), c.bytes == 2 ? 8192u : 1024u);
    EXPECT_EQ(Reg(0x0700), Cm2905LineLength(Speed(c.index, c.bytes == 2, c.width), d.m_speed));
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, c.width, c.height, c.bytes);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(frames[0].info.flag & 0x83u, 0x83u);
    // The frame length is split, high half in 0x0500 and low half in 0x0600. Frames times line
    // length over 72 is the period: 2184 lines of 600 make 18200 us. The timestamps may be off by
    // 1 ms.
    const double period_us = double(Reg(0x0600) | Reg(0x0500) << 16) * d.line_length() / 72.0;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, 1000.0);
    const size_t stop = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    // Stopping must consist of exactly these two writes, in this order; the second puts 0x01 into
    // page 0 register 0x00.
    EXPECT_EQ(Writes(stop), (WriteList{{0x0100, 0}, {0x1000, 0x0001}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // The stream is released before the driver, and both before the next round opens a camera
    // again.
    stream.reset();
    driver.reset();
  }
}

// Every window change re-applies the speed: the line follows the width at full
// resolution and the frame memory follows the window.
TEST_P(Cm2905DriverTest, RegionAndSpeedSetTheLineAndRing) {
  Cm2905Driver& d = OpenRecord();
  Start(d, 0);
  for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Reg(0x0700), Cm2905LineLength(Speed(0, false, 9568), level));
  }
  const size_t mark = cam->trace().Mark();
  // The region is 1000 wide and alignment raises it to 1008, while the height stays 500. On USB 3
  // at level 2 without low noise the scaled line would be 221, so the floor of 640 applies; on USB
  // 2 it is 1549.
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 1100, 600}));
  EXPECT_EQ(d.window_width(), 1008u);
  EXPECT_EQ(Reg(0x0700), Cm2905LineLength(Speed(0, false, 1008), d.m_speed));
  // One value is expected in the list, so a window change has to write the frame count exactly
  // once.
  EXPECT_EQ(ValuesOf(mark, 0xB600), (std::vector<uint32_t>{ConfigDdrFrames1(1008, 500, false, false).count}));
  // The frame stays the window + 60 lines whatever the frame rate asks.
  (void)d.SetExpoTimeInternal(100);
  // 500 + 60 lines. An exposure of 100 us is far shorter than the frame and does not stretch it.
  EXPECT_EQ(Reg(0x0600), 560u);
  EXPECT_EQ(Reg(0xEC66), 560u);
}

TEST_P(Cm2905DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2905Driver& d = OpenRecord();
  Stream();
  // Set before the start, since StartSensor chooses between trigger and free run by it.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(2), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The count is written before the pulse 0, 1, 0 on 0xEC0A, so it is in place when the trigger
  // fires.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  (void)ReadFrames(d, 3, 256, 64, 1);
  // Gives a surplus fourth frame time to arrive; without the pause the count of 3 could pass too
  // early.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  // A count of 0 halts the output and keeps trigger mode on, while 0xFFFF below switches to free
  // running: 0x0100 goes to 0xFFFF and 0xEC00 to 0.
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
}

TEST_P(Cm2905DriverTest, PixelFormatAndLowNoiseRewriteTheFullTable) {
  Cm2905Driver& d = OpenRecord();
  Start(d, 0);
  int switched = 0;
  // Starts at 1 because the camera is already in format 0, and skips what the model does not
  // support.
  for (uint8_t format = 1; format < 19; ++format) {
    if (!d.IsSupported(format)) continue;
    SCOPED_TRACE(int(format));
    ++switched;
    const size_t mark = cam->trace().Mark();
    d.PutPixelFormat(format, true);
    const bool deep = d.PlbIsHighDepth();
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    // Page 10 register 0x87 is one of the rows that differ by depth, so it shows which table was
    // written.
    EXPECT_TRUE(Wrote(mark, 0x100A, deep ? 0x8711 : 0x8705));
    EXPECT_EQ(Reg(0x1A00), deep ? 8192u : 1024u);
  }
  // Without this, a model that supports no other format would pass the loop with nothing tested.
  EXPECT_GE(switched, 1);
  // Back to 8 bits, which the mode bytes 0x80 and 0x81 expected below rely on.
  d.PutPixelFormat(0, true);
  const size_t mark = cam->trace().Mark();
  // Takes the opposite of the current state, so the call is a real change whatever the default is.
  const bool low = !d.PlbIsLowNoise();
  ASSERT_EQ(d.SetLowNoise(low), S_OK);
  EXPECT_TRUE(Wrote(mark, 0x1000, low ? 0x0181 : 0x0180));
  EXPECT_EQ(Reg(0x0B00), low ? 45u : 47u);
}

TEST_P(Cm2905DriverTest, CoolerHeaterAndAChipIdMismatch) {
  Cm2905Driver& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
  ASSERT_EQ(d.SetHeat(4), S_OK);
  EXPECT_EQ(Reg(0x4E00), 50u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Fan speed 0 also clears 0x4200, the register that enabling the cooler set to 1, and the
  // driver's own cooler state follows.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  // The open driver is released before the same record is opened again, now with an id one above
  // the expected 0x1291.
  driver.reset();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2905, 0x1292, 0xFFFF), HRESULT(0x8007001F));
}

// Runs each test above once per record, so the expectations have to hold on both buses.
INSTANTIATE_TEST_SUITE_P(Records, Cm2905DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName);

}  // namespace
}  // namespace ostrel::models::group3
