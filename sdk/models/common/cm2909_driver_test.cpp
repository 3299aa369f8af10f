// The small short-wave infrared five on their simulated cameras, every record (USB 3
// and USB 2): open, start with the whole window at the record's default depth and at
// 8 bits, frames of the applied window with consecutive sequence numbers and the
// footer's time stamps, the ring in real-time mode, exposure and frame-rate bound,
// the trigger forms (count 3, loop, cancel, back to video), cooler and fan, the
// correction controls, sequencer and flash regions, CM2912's footer flag, and a chip
// id that never matches.
#include "models/common/cm2909_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/sensor/sensor_flash.h"
#include "catalogue/model_pixel_format.h"
#include "models/common/group3_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group3 {
namespace {

using camsim::OpKind;
using testing::WriteList;

struct Record {
  const char* name;
  const Cm2909Row* row;
  size_t record;
  const char* model;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {
    {"M15C8", &kCM2909, 120, "SIM-M15C8"}, {"M15C8_USB2", &kCM2909, 121, "SIM-M15C8-USB2"},
    {"M15AA", &kCM2911, 124, "SIM-M15AA"}, {"M15AA_USB2", &kCM2911, 125, "SIM-M15AA-USB2"},
    {"M15A6", &kCM2912, 126, "SIM-M15A6"}, {"M15A6_USB2", &kCM2912, 127, "SIM-M15A6-USB2"},
    {"M155A", &kCM2915, 132, "SIM-M155A"}, {"M155A_USB2", &kCM2915, 133, "SIM-M155A-USB2"},
    {"M15CC", &kCM2916, 134, "SIM-M15CC"}, {"M15CC_USB2", &kCM2916, 135, "SIM-M15CC-USB2"},
};

class Cm2909DriverTest : public testing::Group3SimTest<Cm2909Driver, Cm2909Row>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  Cm2909Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  const Cm2909Model& Model() const { return GetParam().row->model; }
  std::vector<PlbFrame> Frames(Cm2909Driver& d, size_t count, uint32_t w, uint32_t h, uint32_t bytes) {
    return ReadFrames(d, count, w, h, bytes);
  }
  static void ExpectConsecutive(const std::vector<PlbFrame>& frames) {
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      // The simulated camera sends a frame every 33 ms; the footer counts 100 ticks/us.
      EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), 33000.0, 1000.0);
      EXPECT_EQ(frames[i].info.flag & 3u, 3u);
    }
  }
};

TEST_P(Cm2909DriverTest, OpenReadsChipIdAndVersion) {
  Cm2909Driver& d = OpenRecord();
  const ModelRecord* record = Models().at(GetParam().record);
  EXPECT_EQ(std::string(record->family), std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ(record->pid0, GetParam().row->frame.pids[std::string(GetParam().name).size() > 5 ? 1 : 0]);
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  EXPECT_EQ(d.GetCaps(), GetParam().row->frame.caps);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2909DriverTest, StartsTheWholeWindowAndStreamsEachDepth) {
  Cm2909Driver& d = OpenRecord();
  Stream();
  const uint32_t w = Model().width;
  const uint32_t h = Model().height;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // The record starts in 14-bit samples.
  EXPECT_EQ(d.m_pixel_format, RAW14);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x1F02), 2u);
  EXPECT_EQ(Reg(0x0800), w);
  EXPECT_EQ(Reg(0x0900), h);
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0x0B00), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEE00), (std::vector<uint32_t>{1}));
  // Video mode disarms the trigger gate at start, except on the model without that step.
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Model().gate_at_start ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
  const DdrRing ring = Cm2909DdrRing(Model(), w, h, RAW14, true, false);
  EXPECT_EQ(d.ring_count(), ring.count);
  EXPECT_EQ(Reg(0xB600), ring.count);
  EXPECT_EQ(Reg(0x5C00), ring.blocks.triples()[1].value);
  ASSERT_EQ(d.StartSensor(), 1);  // the start step sends nothing more
  ExpectConsecutive(Frames(d, 3, w, h, 2));
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());

  mark = cam->trace().Mark();
  d.PutPixelFormat(RAW8, true);
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(Reg(0x1F02), 1u);
  EXPECT_EQ(Reg(0xB600), Cm2909DdrRing(Model(), w, h, RAW8, false, false).count);
  ExpectConsecutive(Frames(d, 3, w, h, 1));
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, buffer.size());

  // Packed 12-bit: the ring and depth registers (the frame source streams no packed form).
  d.PutPixelFormat(RAW12PACK, true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x1F02), 1u);
  EXPECT_EQ(Reg(0xB600), Cm2909DdrRing(Model(), w, h, RAW12PACK, true, false).count);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2909DriverTest, RegionStreamsItsWindowAndRealTimeHoldsNoFrames) {
  Cm2909Driver& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.PutPixelFormat(RAW8, true);
  const RoiRect r = d.AlignRoi({100, 100, 110, 110});
  EXPECT_EQ(r, (RoiRect{96, 100, 128, 132}));
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0x0800), 32u);
  EXPECT_EQ(Reg(0x0900), 32u);
  EXPECT_EQ(Reg(0x0A00), 96u);
  EXPECT_EQ(Reg(0x0B00), 100u);
  EXPECT_EQ(d.window_width(), 32u);
  EXPECT_EQ(Reg(0xB600), Cm2909DdrRing(Model(), 32, 32, RAW8, false, false).count);
  const size_t mark = cam->trace().Mark();
  ExpectConsecutive(Frames(d, 3, 32, 32, 1));
  EXPECT_EQ(cam->trace().Since(mark, OpKind::kFrame).back().length, buffer.size());

  // In real-time mode the camera holds no frames, through window and format changes.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), Model().width);
  EXPECT_EQ(Reg(0xB600), 0u);
  d.PutPixelFormat(RAW14, true);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_NE(d.ring_count(), 0u);
}

TEST_P(Cm2909DriverTest, ExposureFrameRateBoundAndNoGain) {
  Cm2909Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.PutPixelFormat(RAW8, true);
  const uint32_t bound = Cm2909MaxPrecise(Model(), {.width = Model().width, .height = Model().height});
  EXPECT_EQ(d.GetMaxFrameRate(), bound);
  EXPECT_EQ(d.GetMinFrameRate(), 10u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTime(70000), S_OK);
  EXPECT_EQ(Reg(0x5100), 100u);
  EXPECT_EQ(Reg(0x5300), 70000u & 0xFFFF);
  EXPECT_EQ(Reg(0x5200), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), bound / 2);
  EXPECT_TRUE(Writes(mark).empty());
  // No analogue gain: refused, nothing written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(200), E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Reg(0x5000), 1u);
}

TEST_P(Cm2909DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2909Driver& d = OpenRecord();
  Stream();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  if (Model().gate_at_start) {
    // Started in software-trigger mode: the gate armed and the software line chosen
    // (a fresh camera would ignore the pulse otherwise).
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(Reg(0xEC01), 5u);
  } else {
    // No gate step at start on this model: the mode switch arms it.
    EXPECT_EQ(Reg(0xEC00), 0u);
    d.SetTriggerMode(0);
  }
  // Checked before reading: without them no frame would come.
  ASSERT_EQ(Reg(0xEC00), 1u);
  ASSERT_EQ(Reg(0xEC01), 5u);
  d.PutPixelFormat(RAW8, true);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  ExpectConsecutive(Frames(d, 3, 256, 64, 1));
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2909DriverTest, LoopCancelAndBackToVideo) {
  Cm2909Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.SetTriggerMode(0);
  // The loop with the software source: the counter, then the pulse.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  // An external source without the mix: the counter only.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(4), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 4}}));
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  // Cancel: the gate off and on inside a pause, the frame memory flushed around it.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (std::vector<uint32_t>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  // Back to video: gate, mix and sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (std::vector<uint32_t>{0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), (std::vector<uint32_t>{0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
}

// A cancel whose frame-memory flush fails answers the failure and still releases the
// pause, so the stream is not left held.
TEST_P(Cm2909DriverTest, AFailedCancelReleasesThePause) {
  Cm2909Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
}

TEST_P(Cm2909DriverTest, CoolerFanAndTemperature) {
  Cm2909Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTECTarget(-150), S_OK);
  EXPECT_EQ(Reg(0x4300), uint32_t(uint16_t(-150)));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 0x30}, {0x4200, 1}}));
  EXPECT_TRUE(d.cooler_on());
  win::SleepMs(600000);
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_TRUE(Writes(mark).empty());  // no priming while the cooler runs
  EXPECT_NEAR(tenths, -150, 5);
  EXPECT_GE(d.GetTecVoltage(), 0);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(2), S_OK);
  const WriteList fan = Model().fan_levels ? WriteList{{0x4900, 0}, {0x4C00, 300}} : WriteList{{0x4900, 0}};
  EXPECT_EQ(Writes(mark), fan);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  EXPECT_EQ(static_cast<Cam&>(d).SetHeat(2), E_NOTIMPL);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x4000), (std::vector<uint32_t>{0, 0}));
}

// Stopping the fan answers the first refused write and goes no further.
TEST_P(Cm2909DriverTest, AFailedFanStopIsAnswered) {
  Cm2909Driver& d = OpenRecord();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  camsim::Faults faults;
  faults.stall_after = 1;  // 0x4200 = 0 goes through, 0x4A00 = 0 stalls
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetFanSpeed(0)));
  EXPECT_FALSE(d.cooler_on());
  EXPECT_TRUE(ValuesOf(mark, 0x4500).empty());
}

TEST_P(Cm2909DriverTest, CorrectionSequencerAndFlashControls) {
  Cm2909Driver& d = OpenRecord();
  ASSERT_EQ(d.SetCDS(100), S_OK);
  EXPECT_EQ(Reg(0x2F04), 1u);
  EXPECT_EQ(Reg(0x2F02), 15u);
  ASSERT_EQ(d.SetCDS(0), S_OK);
  EXPECT_EQ(Reg(0x2F04), 0u);
  ASSERT_EQ(d.SetAntiShutter(1), S_OK);
  EXPECT_EQ(Reg(0x5400), 1u);
  ASSERT_EQ(d.SetDefectHW(1), S_OK);
  EXPECT_EQ(Reg(0x5800), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFpncHw(-1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x5600, 1}, {0x5400, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(50), S_OK);
  EXPECT_EQ(Writes(mark).size(), 29u);
  EXPECT_EQ(Reg(0x8000), 0u);
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Reg(0x8000), 8u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xB400, 0}}));

  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 70000), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC44, 1}, {0xEC46, 4464}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetSequencerGain(2, 150), Model().sequencer_gain ? S_OK : E_NOTIMPL);
  EXPECT_TRUE(Writes(mark).empty());

  // The flash regions as the flash command sees them.
  EXPECT_EQ(d.RwcFlash(kFlashZoneSize, 0, 0, nullptr), 0xF00000);
  EXPECT_EQ(d.RwcFlash(kFlashZoneSize | 1u << 24, 0, 0, nullptr), 0x10000);
  EXPECT_EQ(d.RwcFlash(kFlashZoneSize | 3u << 24, 0, 0, nullptr), 0);
  uint8_t page[kFlashPage] = {};
  EXPECT_EQ(d.RwcFlash(kFlashReadPage | 3u << 24, 0, kFlashPage, page), E_INVALIDARG);
  EXPECT_EQ(d.RwcFlash(kFlashReadPage | 1u << 24, 0x10000, kFlashPage, page), E_INVALIDARG);
  EXPECT_EQ(d.FlashBlockOf(2, 0x400), int32_t(0xF10400));
  EXPECT_EQ(d.FlashBlockOf(3, 0), -1);
}

// CM2912 marks frames by the first footer byte (frame flag 0x200); the others read no
// flag from it.
TEST_P(Cm2909DriverTest, FooterByteZeroFlagsFramesOnTheLargeFormat) {
  Cm2909Driver& d = OpenRecord();
  Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.PutPixelFormat(RAW8, true);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 128, 16}));
  ASSERT_EQ(d.StartSensor(), 1);
  camsim::StreamFaults faults;
  faults.trailer_patch_at = 0;
  faults.trailer_patch = {1};
  stream->SetFaults(faults);
  const std::vector<PlbFrame> flagged = Frames(d, 2, 128, 16, 1);
  const bool flags = GetParam().row == &kCM2912;
  EXPECT_EQ(flagged[1].info.flag & 0x200u, flags ? 0x200u : 0u);
  faults.trailer_patch = {0};
  stream->SetFaults(faults);
  (void)Frames(d, 1, 128, 16, 1);
  const std::vector<PlbFrame> plain = Frames(d, 1, 128, 16, 1);
  EXPECT_EQ(plain[0].info.flag & 0x200u, 0u);
}

TEST_P(Cm2909DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x331C), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2909DriverTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::group3
