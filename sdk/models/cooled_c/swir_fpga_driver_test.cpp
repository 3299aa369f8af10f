// The FPGA-timed short-wave infrared camera on its simulated cameras (M1592 and its USB 2
// twin): open on chip id 0x331B with no firmware byte asked, its capability word; the
// inline start with the whole window at the record's 14-bit default and no sensor
// register written; frames at each depth with their sequence numbers and time stamps; a
// region; exposure and the frame-rate value above 16 bits; the frame-rate bound by form
// and bandwidth, no gain; software trigger with a count of 3 and the long single frame,
// the cancel and video mode with the sequencer switched off twice; the camera-side
// corrections, the mechanical shutter and the flash regions; cooler, fan and
// thermometer; the frame flag from trailer byte 24; refusals answered; a chip id that
// never matches.
#include "models/cooled_c/swir_fpga.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "models/frame/raw_frame.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using group3::testing::SimRecord;
using group3::testing::WriteList;
using Values = std::vector<uint32_t>;

const SimRecord kRecords[] = {
    {"M1592", 672, "SIM-M1592", true},
    {"M1592_USB2", 673, "SIM-M1592-USB2", false},
};

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 1024;

class SwirFpgaDriverTest : public group3::testing::Group3SimTest<CCooledC18, group3::Cm2909Row>,
                           public ::testing::WithParamInterface<SimRecord> {
 protected:
  CCooledC18& OpenRecord() { return Open(GetParam().record, GetParam().model, kC18); }
  CCooledC18& Started(uint8_t trigger = 0) {
    CCooledC18& d = OpenRecord();
    Stream();
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    return d;
  }
  static void ExpectConsecutive(const std::vector<PlbFrame>& frames) {
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      // A frame every 33 ms; the trailer counts 100 ticks a microsecond.
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), 33000.0, 1000.0);
      EXPECT_EQ(frames[i].info.flag & 3u, 3u);
    }
  }
  // Writes into the sensor window (0x1000 + page) since `mark`.
  size_t SensorWrites(size_t mark) const {
    size_t n = 0;
    for (const auto& [reg, value] : Writes(mark)) n += (reg & 0xFF00) == 0x1000 ? 1 : 0;
    return n;
  }
};

TEST_P(SwirFpgaDriverTest, OpensOnItsChipIdWithItsCapabilities) {
  CCooledC18& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  // No firmware byte is asked for, so the feature-level bit never joins.
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) EXPECT_NE(op.request, 0x10);
  EXPECT_EQ(d.GetCaps(), 0x3211A163u);
  EXPECT_EQ(d.HasOverClock(), 0);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFpgaDriverTest, StartsInlineAndStreamsEachSampleForm) {
  CCooledC18& d = OpenRecord();
  Stream();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The record starts in 14 bits: wide samples, sample mode 2, the whole window.
  EXPECT_EQ(d.m_pixel_format, RAW14);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x1F02), 2u);
  EXPECT_EQ(Reg(0x0800), kWidth);
  EXPECT_EQ(Reg(0x0900), kHeight);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0x0B00), 0u);
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());  // no trigger step at the start
  EXPECT_EQ(SensorWrites(0), 0u);               // the FPGA runs the sensor
  EXPECT_EQ(Reg(0xB600), 96u);
  EXPECT_EQ(d.ring_count(), 96u);
  ASSERT_EQ(d.StartSensor(), 1);  // nothing more to send
  mark = cam->trace().Mark();
  ExpectConsecutive(ReadFrames(d, 3, kWidth, kHeight, 2));
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());

  mark = cam->trace().Mark();
  d.PutPixelFormat(RAW8, true);
  EXPECT_EQ(Pauses(mark), (Values{1, 0}));
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(Reg(0x1F02), 1u);
  EXPECT_EQ(Reg(0xB600), 193u);
  ExpectConsecutive(ReadFrames(d, 3, kWidth, kHeight, 1));
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, buffer.size());

  // Packed 12 bits: wide samples in sample mode 1 and the ring of 1.5 bytes a pixel.
  d.PutPixelFormat(RAW12PACK, true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x1F02), 1u);
  EXPECT_EQ(Reg(0xB600), 128u);
  EXPECT_EQ(Reg(0xB800) | Reg(0xBA00) << 16, 1970176u & ~7u);
  EXPECT_EQ(Reg(0x5C00), 1920u);
  EXPECT_EQ(PixelBytes(RAW12PACK, kWidth * kHeight, kC18.frame.packed12), 1966080u);
  // Nothing stops: no stop form of its own.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_EQ(SensorWrites(0), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFpgaDriverTest, ARegionStreamsItsWindow) {
  CCooledC18& d = Started();
  d.PutPixelFormat(RAW8, true);
  const RoiRect r = d.AlignRoi({5, 3, 100, 20});
  EXPECT_EQ(r, (RoiRect{0, 2, 128, 20}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 18u);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0x0B00), 2u);
  EXPECT_EQ(d.window_width(), 128u);
  EXPECT_EQ(d.window_height(), 18u);
  const size_t mark = cam->trace().Mark();
  ExpectConsecutive(ReadFrames(d, 3, 128, 18, 1));
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, buffer.size());
  // Back to the whole frame.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), kWidth);
  EXPECT_EQ(Reg(0x0900), kHeight);
}

TEST_P(SwirFpgaDriverTest, ExposureAndTheFrameRateValueGoToTheFpga) {
  CCooledC18& d = Started();
  // 14 bits at 100 %: min(2074, 1449).
  EXPECT_EQ(d.GetMaxFrameRate(), 1449u);
  EXPECT_EQ(d.GetMinFrameRate(), 10u);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  ASSERT_EQ(d.SetExpoTime(70000), S_OK);
  EXPECT_EQ(Reg(0x5100), 300u);
  EXPECT_EQ(Reg(0x5300), 70000u & 0xFFFF);
  EXPECT_EQ(Reg(0x5200), 1u);
  // The bandwidth only scales the bound; nothing is written.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), 724u);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  // A small window allows a frame-rate value above 16 bits: its high part moves the
  // register.
  d.PutPixelFormat(RAW8, true);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 32, 32}));
  ASSERT_GT(d.GetMaxFrameRate(), 100000u);
  ASSERT_EQ(d.SetPrecise(100000), S_OK);
  EXPECT_EQ(Reg(0x5101), 0x86A0u);
  // No analogue gain: refused, nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(200), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
}

TEST_P(SwirFpgaDriverTest, SoftwareTriggerCountThreeAndTheLongSingleFrame) {
  CCooledC18& d = Started(1);
  // No trigger step at the start: the mode switch arms the engine on the software line.
  EXPECT_EQ(Reg(0xEC00), 0u);
  d.SetTriggerMode(0);
  ASSERT_EQ(Reg(0xEC00), 1u);
  ASSERT_EQ(Reg(0xEC01), 5u);
  d.PutPixelFormat(RAW8, true);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  ExpectConsecutive(ReadFrames(d, 3, 256, 64, 1));
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
  // A single frame of six seconds: the read waits without a time-out in a trigger mode.
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  EXPECT_EQ(Reg(0x5200) << 16 | Reg(0x5300), 6000000u);
  EXPECT_EQ(d.FrameRead().wait_ms, kWaitForever);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ReadFrames(d, 1, 256, 64, 1).front().info.flag & 3u, 3u);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The loop and the cancel are the group-3 design's own (its tests show them); this
// camera's video mode switches the sequencer off with two writes.
TEST_P(SwirFpgaDriverTest, CancelAndVideoModeWithTheSequencerOffTwice) {
  CCooledC18& d = Started(1);
  d.SetTriggerMode(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Pauses(mark), (Values{1, 0}));
  // Video mode: engine and mix off, the sequencer off with two writes, then the pause
  // released after the flush.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), (Values{0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (Values{0, 0}));
  EXPECT_EQ(Pauses(mark), (Values{1, 0}));
  // The stream runs free again.
  d.PutPixelFormat(RAW8, true);
  ExpectConsecutive(ReadFrames(d, 2, kWidth, kHeight, 1));
}

TEST_P(SwirFpgaDriverTest, CameraSideCorrectionsAndTheShutter) {
  CCooledC18& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFpncHw(-2), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5400, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFpncHw(-4), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5700, 0x1000}, {0x5600, 0}, {0x3B00, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFpncHw(120), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5700, 120}, {0x5600, 0}, {0x5400, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCDS(100), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x2F04, 1}, {0x2F02, 15}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCDS(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x2F04, 0}}));
  ASSERT_EQ(d.SetMechanicalShutter(1), S_OK);
  EXPECT_EQ(Reg(0x3900), 1u);
  ASSERT_EQ(d.SetMechanicalShutter(0), S_OK);
  EXPECT_EQ(Reg(0x3900), 0u);
  ASSERT_EQ(d.SetConversionGain(2), S_OK);
  EXPECT_EQ(Reg(0x5000), 2u);
  ASSERT_EQ(d.SetAntiShutter(1), S_OK);
  EXPECT_EQ(Reg(0x5400), 1u);
  ASSERT_EQ(d.SetDefectHW(1), S_OK);
  EXPECT_EQ(Reg(0x5800), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(50), S_OK);
  EXPECT_EQ(Writes(mark).size(), 29u);
  EXPECT_EQ(Writes(mark).front().first, 0x8100u);
  EXPECT_EQ(Reg(0x8000), 0u);
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Reg(0x8000), 8u);
  // Re-arm: 0xB400 = 0 in video mode, 0 then 1 in a trigger mode.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB400, 0}}));
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB400, 0}, {0xB400, 1}}));
  // The sequencer's steps in microseconds; no gain steps.
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 70000), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC44, 1}, {0xEC46, 4464}}));
  EXPECT_EQ(d.SetSequencerGain(2, 150), E_NOTIMPL);
  // The serial flash's three regions: their sizes and where an offset lies.
  EXPECT_EQ(d.FlashZoneSize(0), 0xF00000u);
  EXPECT_EQ(d.FlashZoneSize(1), 0x10000u);
  EXPECT_EQ(d.FlashZoneSize(3), 0u);
  EXPECT_EQ(d.FlashBlockOf(1, 0x20), int32_t(0xF00020));
  EXPECT_EQ(d.FlashBlockOf(2, 0x400), int32_t(0xF10400));
  EXPECT_EQ(d.FlashBlockOf(3, 0), -1);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirFpgaDriverTest, CoolerFanAndTemperature) {
  CCooledC18& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(ValuesOf(mark, 0x4000), (Values{0, 0}));  // primed while the cooler is off
  // A reading of -2730.0 degrees or below is no reading: E_FAIL, the value kept.
  sim.Personality(*cam)->SetSensorTemperature(-2730.0);
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 200);
  sim.Personality(*cam)->SetSensorTemperature(-2729.0);
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, -27290);
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  EXPECT_EQ(Reg(0x4300), 0xFF9Cu);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(600000);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_NEAR(tenths, -100, 5);
  EXPECT_GE(d.GetTecVoltage(), 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4900, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  EXPECT_FALSE(sim.Personality(*cam)->Thermal().cooler_on);
  EXPECT_EQ(static_cast<Cam&>(d).SetHeat(2), E_NOTIMPL);
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_EQ(Reg(0x4500), 0u);
}

// The cooler switch answers its first refused write (never success over it) and sets
// its flag only once the switch-on went through; an unreadable thermometer answers
// E_FAIL and leaves the caller's value.
TEST_P(SwirFpgaDriverTest, RefusedCoolerWritesAndReadsAreAnswered) {
  CCooledC18& d = OpenRecord();
  for (uint32_t after = 0; after < 5; ++after) {
    SCOPED_TRACE(after);
    camsim::Faults faults;
    faults.stall_after = after;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
    EXPECT_FALSE(d.cooler_on());
    cam->SetFaults({});
  }
  camsim::Faults unreadable;
  unreadable.stall_next = 8;
  cam->SetFaults(unreadable);
  int16_t tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
}

// A refused exposure write is answered; a cancel whose flush fails answers the failure
// and still releases the pause, so the stream is not left held.
TEST_P(SwirFpgaDriverTest, ARefusedExposureAndAFailedCancelAreAnswered) {
  CCooledC18& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_next = 3;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  ExpectAFailedRearmResumesTheStream(d);
}

// Trailer byte 24 marks a frame (frame flag 0x200); byte 0 does not.
TEST_P(SwirFpgaDriverTest, TrailerByte24FlagsTheFrame) {
  CCooledC18& d = Started();
  d.PutPixelFormat(RAW8, true);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 128, 16}));
  camsim::StreamFaults faults;
  faults.trailer_patch_at = 24;
  faults.trailer_patch = {1};
  stream->SetFaults(faults);
  EXPECT_EQ(ReadFrames(d, 2, 128, 16, 1)[1].info.flag & 0x200u, 0x200u);
  faults.trailer_patch_at = 0;
  stream->SetFaults(faults);
  (void)ReadFrames(d, 1, 128, 16, 1);
  EXPECT_EQ(ReadFrames(d, 1, 128, 16, 1)[0].info.flag & 0x200u, 0u);
}

TEST_P(SwirFpgaDriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kC18, 0x331C), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, SwirFpgaDriverTest, ::testing::ValuesIn(kRecords), group3::testing::RecordName);

}  // namespace
}  // namespace ostrel::models::cooled_c
