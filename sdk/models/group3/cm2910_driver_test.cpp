// CM2910 on its simulated cameras (USB 3 and USB 2): open, the 32-bit register start-up
// of over nine seconds, a row window streamed as whole lines with the region's columns
// cut out (and a 2048-row band of the full width), exposure, a short block that
// restarts the placement, the trigger forms (count 3, loop, cancel), sequencer and real
// time, cooler and fan, and a chip id that never matches.
#include "models/group3/cm2910_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::SimRecord;
using testing::WriteList;

// The parameters of the whole suite: every TEST_P below runs once per entry. The last flag is true
// for the USB 3 entry and false for the USB 2 one.
const SimRecord kRecords[] = {{"M15B6", 122, "SIM-M15B6", true}, {"M15B6_USB2", 123, "SIM-M15B6-USB2", false}};

// Tests follow one order: OpenRecord, then RowStream if frames are read, StartCamera, the window
// through WriteRoiRegisters, and RegionFrames last. The streamed line count and the programmed
// rows are set separately, so a test must keep them equal.
class Cm2910DriverTest : public testing::Group3SimTest<Cm2910Driver, Cm2910Row>,
                         public ::testing::WithParamInterface<SimRecord> {
 protected:
  Cm2910Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2910); }
  // The camera sends whole lines of `lines` rows.
  void RowStream(uint32_t lines, const camsim::StreamFaults& faults = {}) {
    // Dereferences cam, so it is called after OpenRecord. The width is fixed at the full line
    // because the region's columns are cut in the driver, not in the camera.
    stream = std::make_unique<camsim::FrameStream>(
        *cam, SmallFrames({kCm2910Width, lines, camsim::PixelEncoding::kRaw8, 8}));
    stream->SetFaults(faults);
  }
  // Frames of the region `r` (the request's effective region), into a buffer of whole lines.
  std::vector<PlbFrame> RegionFrames(Cm2910Driver& d, size_t count, const RoiRect& r) {
    // Sized for whole lines even when the region is narrow, since ReadFrame places full lines
    // before it cuts columns: 32 rows need 27200 x 32 + 68 = 870,468 bytes. All the frames share
    // this buffer, so only their info fields stay distinct afterwards.
    buffer.assign(size_t(kCm2910Width) * uint32_t(r.bottom - r.top) + kCm2910Footer, 0);
    std::vector<PlbFrame> frames(count);
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      f.pixel_format = RAW8;
      f.use_effective = 1;
      f.effective = r;
      // The full sensor size is passed here; the region comes from the frame's effective
      // rectangle. EXPECT is needed because a fatal ASSERT cannot be used in a function that
      // returns a value.
      EXPECT_EQ(d.ReadFrame(f, kCm2910Width, kCm2910Height, nullptr), 1);
    }
    return frames;
  }
};

TEST_P(Cm2910DriverTest, OpenReadsChipIdRevisionAndVersion) {
  Cm2910Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  // The mask clears bits 16 and 17, so the comparison ignores them.
  EXPECT_EQ(d.GetCaps() & 0xFFFCFFFFu, 0x30000003u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2910DriverTest, StartUpRunsTheSensorRegistersAndTheTimer) {
  Cm2910Driver& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  const uint64_t before = win::TickCount64();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_GE(win::TickCount64() - before, 9200u);
  EXPECT_EQ(ValuesOf(mark, 0x1001).size(), 435u);  // every 32-bit write starts with its register
  EXPECT_EQ(ValuesOf(mark, 0x1004).size(), 11u);   // and every read
  EXPECT_EQ(ValuesOf(mark, 0x1001).front(), 0x3018u);
  EXPECT_EQ(Reg(0x1F14), 50000u);
  // The two halves of the timer: 778 x 65536 + 13012 = 51,000,020, which is what Cm2910ExposureOf
  // gives for an exposure of 0 us.
  EXPECT_EQ(Reg(0x1F19), 778u);
  EXPECT_EQ(Reg(0x1F1A), 13012u);
  // The free run is stopped before the set-up and started again after it.
  EXPECT_EQ(ValuesOf(mark, 0x1F16), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(Reg(0x0400), 0u);
  EXPECT_EQ(Reg(0xEE00), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  const size_t stop = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Writes(stop), (WriteList{{0x1F16, 0}}));
}

TEST_P(Cm2910DriverTest, ARowWindowStreamsWholeLinesAndTheRegionIsCutOut) {
  Cm2910Driver& d = OpenRecord();
  RowStream(32);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r = d.AlignRoi({100, 200, 200, 210});
  // The request of 100 x 10 grows to 256 x 32: the left edge moves down from 100 to 96 and the top
  // stays at 200. An empty rectangle, as in the next check, selects the whole sensor.
  EXPECT_EQ(r, (RoiRect{96, 200, 352, 232}));
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, int32_t(kCm2910Width), int32_t(kCm2910Height)}));
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  // Only the rows go to the camera.
  EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x0900, 32}));
  EXPECT_EQ(Writes(mark)[1], (std::pair<uint32_t, uint32_t>{0x0B00, 200}));
  EXPECT_TRUE(ValuesOf(mark, 0x0800).empty());
  EXPECT_EQ(d.window_height(), 32u);
  const std::vector<PlbFrame> frames = RegionFrames(d, 3, r);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(frames[2].info.seq, frames[1].info.seq + 1);
  EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) {
    // The transfer is 870,468 bytes although the region is only 256 columns wide.
    EXPECT_EQ(op.length, size_t(kCm2910Width) * 32 + kCm2910Footer);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2910DriverTest, AFullWidthBandOf2048Rows) {
  Cm2910Driver& d = OpenRecord();
  RowStream(2048);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect band{0, 4096, int32_t(kCm2910Width), 4096 + 2048};
  d.WriteRoiRegisters(band);
  const std::vector<PlbFrame> frames = RegionFrames(d, 2, band);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(frames[0].info.flag & 3u, 3u);
}

TEST_P(Cm2910DriverTest, AShortBlockRestartsThePlacementForTheNextFrame) {
  Cm2910Driver& d = OpenRecord();
  camsim::StreamFaults faults;
  faults.short_block_at = 3;
  RowStream(32, faults);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r{0, 0, 256, 32};
  d.WriteRoiRegisters(r);
  buffer.assign(size_t(kCm2910Width) * 32 + kCm2910Footer, 0);
  PlbFrame f;
  f.data = buffer.data();
  f.use_effective = 1;
  f.effective = r;
  int32_t got = 0;
  // The read that meets the short block may fail, so up to four attempts are allowed and the loop
  // ends at the first whole frame. The reads after it must then give consecutive frames.
  for (int i = 0; i < 4 && got != 1; ++i) got = d.ReadFrame(f, kCm2910Width, kCm2910Height, nullptr);
  EXPECT_EQ(got, 1);
  const std::vector<PlbFrame> frames = RegionFrames(d, 2, r);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
}

TEST_P(Cm2910DriverTest, ExposureReachesTimerSensorBlocksAndIoBlock) {
  Cm2910Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // 51,000,020 + 1000 x 50 = 51,050,020, with the high half in 0x1F19.
  EXPECT_EQ(Reg(0x1F19) << 16 | Reg(0x1F1A), 51050020u);
  // One 32-bit write per timing block: the register goes to 0x1001, then the value 1000 x 125 =
  // 125,000 as high half 1 in 0x1002 and low half 59,464 in 0x1003.
  EXPECT_EQ(ValuesOf(mark, 0x1001), (std::vector<uint32_t>{0x0608, 0x0C08, 0x0808, 0x0A08, 0x0E08, 0x1008}));
  EXPECT_EQ(ValuesOf(mark, 0x1002), std::vector<uint32_t>(6, 125000 >> 16));
  EXPECT_EQ(ValuesOf(mark, 0x1003), std::vector<uint32_t>(6, 125000 & 0xFFFF));
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), 4629u);
  EXPECT_EQ(ValuesOf(mark, 0x1F16), (std::vector<uint32_t>{0, 1}));
  // In trigger mode the sensor's free run stays off.
  d.m_trigger_mode = 1;
  const size_t armed = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000), S_OK);
  EXPECT_EQ(ValuesOf(armed, 0x1F16), (std::vector<uint32_t>{0}));
}

TEST_P(Cm2910DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2910Driver& d = OpenRecord();
  RowStream(32);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect r{0, 0, 256, 32};
  d.WriteRoiRegisters(r);
  // The mode is set before the call because SetTriggerMode takes the mode being left and reads the
  // new one from the object.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0x1F16), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  std::vector<uint32_t> legacy;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0x01) legacy.push_back(op.wire_value);
  }
  EXPECT_EQ(legacy, (std::vector<uint32_t>{0, 3}));
  win::SleepMs(500);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  // A pulse that starts and ends at 0, so the next trigger can raise it again.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
  (void)RegionFrames(d, 3, r);
  // Leaves time for a surplus frame to reach the trace, so the count below also shows that no
  // fourth one came.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2910DriverTest, LoopCancelSequencerAndRealTime) {
  Cm2910Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x1F16, 0}, {0xEC00, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // The first two writes are those of the loop start. The cancel then puts 0xEC00 back to 1, its
  // value in trigger mode, and pulses 0xB200.
  EXPECT_EQ(Writes(mark), (WriteList{{0x1F16, 0}, {0xEC00, 0}, {0x1F16, 0}, {0xEC00, 1}, {0xB200, 1}, {0xB200, 0}}));
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  // (1000 - 5) x 50 = 49,750 ticks, which fits in 16 bits, so the upper half is 0.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC44, 0}, {0xEC46, 49750}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerGain(2, 500), S_OK);
  // A sequencer gain is accepted but sends nothing to the camera.
  EXPECT_TRUE(Writes(mark).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  // Both writes are 0: switching off restores m_frame_count, which stays 0 on this model.
  EXPECT_EQ(Writes(mark), (WriteList{{0xB600, 0}, {0xB600, 0}}));
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x1F16), 1u);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
}

TEST_P(Cm2910DriverTest, CoolerFanAndTemperature) {
  Cm2910Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // The negative target is sent as its 16-bit two's complement, 65,436.
  EXPECT_EQ(Reg(0x4300), uint16_t(-100));
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  // Ten minutes for the temperature to settle near the target before it is read.
  win::SleepMs(600000);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  ASSERT_EQ(d.SetHeat(2), S_OK);
  // The register holds 1 for level 2, so it is not a copy of the level.
  EXPECT_EQ(Reg(0x4D00), 1u);
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // Stopping the fan also clears the cooler state.
  EXPECT_FALSE(d.cooler_on());
}

TEST_P(Cm2910DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2910, 0xB01B), HRESULT(0x8007001F));
  // The open gives up on the chip id before it reads 0xFE00 or writes any register.
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2910DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName);

}  // namespace
}  // namespace ostrel::models::group3
