// CM2906 on its simulated cameras (USB 3 and USB 2): open, start at each resolution with
// the ADC link trained and the calibration bytes copied, frames of the applied window,
// exposure and speed, pixel formats moving between the bit classes (retraining only
// where the class changes), region, the trigger forms (count 3, loop, cancel), cooler and
// fan, a link that never aligns and a chip id that never matches.
#include "models/group3/cm2906_driver.h"

#include <gtest/gtest.h>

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

// The same camera on both ports. The last field is usb3, which tests check where a blanking or
// exposure value depends on the port.
const SimRecord kRecords[] = {{"M1527", 112, "SIM-M1527", true}, {"M1527_USB2", 113, "SIM-M1527-USB2", false}};

// Most checks read the simulated camera's trace: a test takes a mark, performs one step, and looks
// at the writes made since that mark. Take the mark right before the step, or earlier writes to
// the same register join the lists compared.
class Cm2906DriverTest : public testing::Group3SimTest<Cm2906Driver, Cm2906Row>,
                         public ::testing::WithParamInterface<SimRecord> {
 protected:
  Cm2906Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, kCM2906); }
  std::vector<PlbFrame> Frames(Cm2906Driver& d, size_t count, uint32_t w, uint32_t h) {
    // Two bytes a pixel for the deep formats, one for RAW8.
    return ReadFrames(d, count, w, h, d.PlbIsHighDepth() ? 2 : 1);
  }
  // Training starts (0x1F02 = 1) since `mark`.
  size_t TrainingStarts(size_t mark) const { return ValuesOf(mark, 0x1F02).size(); }
  // The record's camera with its link state register answering `state` for good.
  Cm2906Driver& OpenWithLinkState(uint16_t state) {
    // The profile is copied before it is altered, so the change stays with this fixture.
    profile_ = *camsim::FindProfile(GetParam().model);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      // A constant answer replaces the register's usual behaviour, so the link state reads the
      // same however often training is retried.
      if (r.address == 0x1F01) r = {camsim::Space::kRegister, 0x1F01, camsim::ResponderKind::kConstant, state};
    }
    profile_.responders = answers_;
    // The altered profile has to be plugged directly, so the opening steps are spelled out here
    // instead of going through Open, which takes a model name.
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2906Driver>(kCM2906, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }

 private:
  // Members rather than locals, so both still exist after OpenWithLinkState returns and the camera
  // is in use.
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_P(Cm2906DriverTest, OpenReadsChipIdAndVersion) {
  Cm2906Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0100);
  // The mask leaves bits 16 and 17 out of the comparison.
  EXPECT_EQ(d.GetCaps() & 0xFFFCFFFFu, 0x3000442Bu);
  // An unknown operation is one the simulated camera does not recognise; the driver must cause
  // none.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Cm2906DriverTest, StartsAtEachResolutionWithTheLinkTrained) {
  for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    Cm2906Driver& d = OpenRecord();
    Stream();
    d.PutPixelFormat(RAW8, false);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    // The calibration bytes after their mark, one register each.
    for (uint16_t i = 0; i < 16; ++i) EXPECT_EQ(Reg(0x1F30 + i), 0xA0u + i);
    EXPECT_GE(TrainingStarts(mark), 1u);
    EXPECT_EQ(ValuesOf(mark, 0x1001).back(), 0x3B32u);
    EXPECT_EQ(Reg(0x0D00), index);
    EXPECT_EQ(Reg(0x0200), 0u);
    EXPECT_EQ(Reg(0x8000), 8u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // Compared with the driver's own arithmetic at the current speed; the literal values are
    // pinned in ExposureAndSpeed.
    EXPECT_EQ(Reg(0x1F0B), Cm2906Blanking(GetParam().usb3, index, RAW8, d.m_speed));
    // An all-zero rectangle selects the whole frame of the current resolution.
    d.WriteRoiRegisters({0, 0, 0, 0});
    ASSERT_EQ(d.StartSensor(), S_OK);
    const uint32_t side = index == 0 ? 2048 : 1024;
    EXPECT_EQ(Reg(0x0800), side);
    EXPECT_EQ(Reg(0x0900), 2048u);  // the binned readout counts sensor lines
    // The 2048 sensor lines plus 12; the region test shows the same margin, 1024 + 12 = 1036.
    EXPECT_EQ(Reg(0x1F09), 2060u);
    EXPECT_EQ(d.window_height(), side);
    EXPECT_EQ(Reg(0xB600), d.ring_count());
    const std::vector<PlbFrame> frames = Frames(d, 2, side, side);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1000.0);
    EXPECT_EQ(frames[0].info.flag & 3u, 3u);
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame)) EXPECT_EQ(op.length, buffer.size());
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    // Stream and driver are dropped, the stream first, so that the next resolution starts from a
    // newly opened camera.
    stream.reset();
    driver.reset();
  }
}

TEST_P(Cm2906DriverTest, ExposureAndSpeed) {
  Cm2906Driver& d = OpenRecord();
  d.PutPixelFormat(RAW8, false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters({0, 0, 0, 0});
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  // On USB 2 speed 3 uses the base of 5710 once and speed 0 uses it four times, 4 x 5710 = 22840,
  // as checked at the end.
  const uint16_t blanking = GetParam().usb3 ? 180 : 5710;
  EXPECT_EQ(Reg(0x1F0B), blanking);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  if (GetParam().usb3) {
    // The sensor exposes whole lines, so a request of 1000 us becomes 186 lines and is reported as
    // 1004 us.
    EXPECT_EQ(Reg(0x1F06), 186u);
    EXPECT_EQ(d.GetActualExposureTime(1000), 1004u);
  }
  // 50 ticks a microsecond, 1000 x 50 = 50000. Unlike the line count, this does not depend on the
  // blanking, so it holds on both ports.
  EXPECT_EQ(Reg(0xEC10), 50000u);
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(Reg(0x1F0B), GetParam().usb3 ? 4496u : 22840u);
}

TEST_P(Cm2906DriverTest, PixelFormatsRetrainOnlyWhenTheBitClassChanges) {
  Cm2906Driver& d = OpenRecord();
  ASSERT_TRUE(d.IsSupported(RAW8) && d.IsSupported(RAW11) && d.IsSupported(RAW12));
  // The two dual-gain formats the camera offers beyond its record's flag word.
  d.m_supported[HDR11HL] = d.m_supported[HDR12HL] = 1;
  d.PutPixelFormat(RAW12, false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.line_class(), Cm2906Class::kC);
  EXPECT_EQ(Reg(0x0200), 1u);
  struct Step {
    uint8_t format;
    bool retrains;
    uint16_t adc_100d;  // the class's ADC word where it retrains
    uint16_t depth;
  };
  // Each row starts from the format the previous one left, so the order matters. HDR12HL follows
  // RAW12 inside class C and expects no training; HDR11HL then moves from class C to B and expects
  // it. An adc_100d of 0 is a filler that is not compared.
  const Step kSteps[] = {{RAW11, true, 0xF489, 1},   {RAW8, true, 0xF489, 0},    {RAW12, true, 0xE67F, 1},
                         {HDR12HL, false, 0, 1},     {HDR11HL, true, 0xF07F, 1}, {RAW12, true, 0xE67F, 1}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(int(s.format));
    const size_t mark = cam->trace().Mark();
    d.PutPixelFormat(s.format, true);
    ASSERT_EQ(d.m_pixel_format, s.format);
    EXPECT_EQ(TrainingStarts(mark) != 0, s.retrains);
    if (s.retrains) {
      EXPECT_EQ(ValuesOf(mark, 0x100D).front(), s.adc_100d);
    }
    EXPECT_EQ(Reg(0x0200), s.depth);
    // The dual-gain formats force conversion gain 2; the others keep the camera's current setting.
    EXPECT_EQ(Reg(0x0C00), Cm2906Hdr(s.format) ? 2u : d.PlbGetCG());
    if (Cm2906Hdr(s.format)) {
      EXPECT_FALSE(ValuesOf(mark, 0x1F0C).empty());
    }
    // The whole change sits in a single pause, entered once and released once.
    EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Reg(0xB200), 0u);
  }
}

TEST_P(Cm2906DriverTest, RegionStreamsItsWindow) {
  Cm2906Driver& d = OpenRecord();
  Stream();
  d.PutPixelFormat(RAW8, false);
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // A request smaller than the smallest window grows to 128 x 16, and its corner moves to the
  // origin.
  EXPECT_EQ(d.AlignRoi({10, 3, 20, 9}), (RoiRect{0, 0, 128, 16}));
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 1024, 1024}));
  d.WriteRoiRegisters({0, 100, 256, 612});
  EXPECT_EQ(Reg(0x0900), 1024u);
  EXPECT_EQ(Reg(0x1F08), 200u);
  EXPECT_EQ(Reg(0x1F09), 1036u);
  EXPECT_EQ(Reg(0x0B00), 101u);
  ASSERT_EQ(d.StartSensor(), S_OK);
  const std::vector<PlbFrame> frames = Frames(d, 2, 256, 512);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_EQ(cam->trace().Since(0, OpKind::kFrame).back().length, buffer.size());
}

TEST_P(Cm2906DriverTest, SoftwareTriggerCountThreeGivesThreeFrames) {
  Cm2906Driver& d = OpenRecord();
  Stream();
  d.PutPixelFormat(RAW8, false);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 256, 64}));
  ASSERT_EQ(d.StartSensor(), S_OK);
  // Entering software trigger mode primes one short frame with a count of 1.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  // The argument is the mode being left; the new one is read from m_trigger_mode, which must
  // therefore be set first.
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (std::vector<uint32_t>{1}));
  // A software trigger is a pulse. Writing 0 first guarantees a rising edge whatever the register
  // held.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
  // Lets the priming frame finish before the new mark; otherwise it could be counted among the
  // three frames below.
  win::SleepMs(500);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Reg(0xEC03), 3u);
  EXPECT_EQ(Reg(0x1F04), 3u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (std::vector<uint32_t>{0, 1, 0}));
  (void)Frames(d, 3, 256, 64);
  // Leaves time for a surplus fourth frame to appear, so the exact count means something.
  win::SleepMs(500);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 3u);
}

TEST_P(Cm2906DriverTest, LoopCancelAndBurstCount) {
  Cm2906Driver& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  // The loop: free-running again, then the exposure re-applied.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  WriteList loop = Writes(mark);
  // Guards the resize below, which would pad a shorter list with zero pairs. Only the first six
  // writes are compared in order; the exposure writes that follow are checked through 0x1F06.
  ASSERT_GE(loop.size(), 6u);
  loop.resize(6);
  EXPECT_EQ(loop, (WriteList{{0xEC00, 0}, {0xB200, 1}, {0xB200, 0}, {0x1F04, 0}, {0x1F04, 0xFFFF}, {0x1F03, 1}}));
  EXPECT_FALSE(ValuesOf(mark, 0x1F06).empty());
  // Cancel: stop, free-run, re-arm, inside a pause.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Pauses(mark), (std::vector<uint32_t>{1, 0}));
  // 0 stops the sensor, 0xFFFF lets it run freely, and the last 0 leaves it waiting for a trigger.
  // Meanwhile 0xEC00 switches trigger mode off and on again.
  EXPECT_EQ(ValuesOf(mark, 0x1F04), (std::vector<uint32_t>{0, 0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (std::vector<uint32_t>{0, 1}));
  // Zero is refused as a burst count, although the same value passed to SoftwareTrigger means
  // cancel.
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  ASSERT_EQ(d.SetBurstCount(7), S_OK);
  EXPECT_EQ(Reg(0xEC03), 7u);
  EXPECT_EQ(Reg(0x1F04), 7u);
  // Back to video: the sensor free-running, the sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0x1F04), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (std::vector<uint32_t>{0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC29), (std::vector<uint32_t>{0}));
}

TEST_P(Cm2906DriverTest, ALinkThatNeverAlignsFailsTheStartAfterTenAttempts) {
  // Neither constant state counts as aligned, so both must use up all the attempts.
  for (uint16_t state : {uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(state);
    Cm2906Driver& d = OpenWithLinkState(state);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001Fu));
    EXPECT_EQ(TrainingStarts(mark), 19u);  // ten starts and nine restarts
    // One write between consecutive attempts: ten attempts have nine gaps.
    EXPECT_EQ(ValuesOf(mark, 0x1F0A).size(), 9u);
    // A failed start returns before these writes; after a successful one 0xEE00 reads 1.
    EXPECT_TRUE(ValuesOf(mark, 0x1F03).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    driver.reset();
  }
}

TEST_P(Cm2906DriverTest, CoolerFanHeaterAndTemperature) {
  Cm2906Driver& d = OpenRecord();
  // Tenths of a degree: -150 is -15.0 C, and the tolerance of 5 below is half a degree.
  ASSERT_EQ(d.SetTECTarget(-150), S_OK);
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_TRUE(d.cooler_on());
  // Ten minutes for the sensor to settle at the target.
  win::SleepMs(600000);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // With the cooler on, a reading needs no priming writes; compare the two writes to 0x4000 once
  // it is off.
  EXPECT_TRUE(Writes(mark).empty());
  EXPECT_NEAR(tenths, -150, 5);
  // From level 1 to level 4 the register value falls by 150 a step, from 450 to 0.
  for (const auto& [level, value] : std::vector<std::pair<int, uint32_t>>{{1, 450}, {2, 300}, {3, 150}, {4, 0},
                                                                           {5, 150}}) {
    ASSERT_EQ(d.SetFanSpeed(level), S_OK);
    EXPECT_EQ(Reg(0x4C00), value);
  }
  ASSERT_EQ(d.SetHeat(2), S_OK);
  EXPECT_EQ(Reg(0x4E00), 250u);
  EXPECT_EQ(Reg(0x4D00), 1u);
  // Fan off switches the cooler off first, so the next reading is primed.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  // The list is compared whole, so both the order and the absence of other writes are checked.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(d.cooler_on());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0x4000, 0}}));
}

TEST_P(Cm2906DriverTest, AChipIdThatNeverMatchesFailsTheOpen) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCM2906, 0x1201), HRESULT(0x8007001F));
  // The id is checked before the version is read, so a mismatch ends the open there, with no
  // register written.
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2906DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName);

}  // namespace
}  // namespace ostrel::models::group3
