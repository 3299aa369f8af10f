// The short-wave infrared family on its simulated cameras, all eight records: open on the
// chip id at 0xFFFF, start at both resolutions and depths with the sensor's model number
// checked (and skipped below version 0x0304), frames with geometry and time stamps,
// bandwidth and overclock, exposure and gain through the sensor window, regions and
// region lists, the synchronised trigger with its settling triggers, counts and the stop,
// cooler, fan and thermometer, low noise, denoise and sharpening; refused writes answered.
#include "models/cooled_c/swir_family.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camsim/profile.h"
#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/common/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

const Record kRecords[] = {
    {"M13F8", 670, "SIM-M13F8", true},  {"M13F8_USB2", 671, "SIM-M13F8-USB2", false},
    {"M138A", 1023, "SIM-M138A", true}, {"M138A_USB2", 1024, "SIM-M138A-USB2", false},
    {"M144B", 678, "SIM-M144B", true},  {"M144B_USB2", 679, "SIM-M144B-USB2", false},
    {"M13BF", 676, "SIM-M13BF", true},  {"M13BF_USB2", 677, "SIM-M13BF-USB2", false},
};

constexpr double kSimPeriodUs = 33000.0;  // the simulator's own frame pace

class SwirDriverTest : public testing::GroupCSimTest<CCooledC17, SwirRow> {
 protected:
  const SwirRow& TheRow() const override {
    const std::string key = std::string(GetParam().name).substr(0, 5);
    if (key == "M13F8") return kC17;
    if (key == "M138A") return kC29;
    if (key == "M144B") return kC21;
    return kC20;
  }
  double Clock() const override { return 74.25; }
  bool Small() const { return TheRow().small; }
  uint32_t Width() const { return Small() ? 640 : 1280; }
  uint32_t Height() const { return Small() ? 512 : 1024; }

  // The record's camera with the answers at `address` changed to `value`, opened.
  CCooledC17& OpenWithAnswer(uint32_t address, uint32_t value) {
    const camsim::Profile* base = camsim::FindProfile(GetParam().model);
    EXPECT_NE(base, nullptr);
    answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : answers_)
      if (r.address == address) r.value = value;
    profile_ = *base;
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CCooledC17>(TheRow(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  uint32_t SensorValue24(uint16_t low) const { return Sensor(low) | Sensor(low + 1) << 8 | Sensor(low + 2) << 16; }

  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};
};

TEST_P(SwirDriverTest, OpensOnItsChipIdAtFfff) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC17& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0308);
  EXPECT_EQ(d.HasOverClock(), 1);
  EXPECT_EQ(d.GetCaps() & 0x3000096Bu, 0x3000096Bu);
  EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirDriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x990B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(SwirDriverTest, StartsAtBothResolutionsAndDepthsWithFramesStamped) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = resolution == 1 ? Width() / 2 : Width(), h = resolution == 1 ? Height() / 2 : Height();
      CCooledC17& d = Started(resolution, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x0206), 0x80u);  // the start-up table's first row
      EXPECT_EQ(Sensor(0x19C2), 0x46u);  // and its last
      EXPECT_EQ(Sensor(0x0426), 0x93u);  // the closing table
      EXPECT_EQ(Sensor(0x0304), resolution == 1 ? 0x00u : 0x03u);
      EXPECT_EQ(Reg(0x8000), resolution == 1 ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(0x7C00), 0u);
      // The model number was read: the check runs from version 0x0304.
      EXPECT_GE(Reads(0, 0x1816), 1u);
      EXPECT_GE(Reads(0, 0x1817), 1u);
      const uint32_t min = resolution == 1 ? (Small() ? 296 : 558) : h + 46;
      EXPECT_EQ(d.min_frame(), min);
      // The low-noise models' wide conversion (on by the records' default) takes the
      // deep line at 8 bits over USB 3.
      const bool wide = deep || (TheRow().low_noise && d.PlbIsLowNoise());
      const uint32_t base = Usb3() ? (wide ? 970 : 516) : (Small() ? 1363 : 2786) * (deep ? 2 : 1);
      EXPECT_EQ(d.min_line(), base);
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));  // 1363 raised to even
      EXPECT_EQ(Sensor(0x02D8) | Sensor(0x02D9) << 8, d.line_length());
      EXPECT_EQ(Reg(0xB600), d.ring_frames());
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, w, h, deep ? 2 : 1, buffer_), kSimPeriodUs);
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(SwirDriverTest, TheSensorsModelNumberIsCheckedFromVersion0304) {
  // Another model number fails the start with nothing after the check.
  {
    CCooledC17& d = OpenWithAnswer(0x1816, 0x20);  // model 985: neither sensor
    this->stream_ = this->Stream();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    Unplug();
  }
  // Below 0x0304 the sensor is not asked.
  {
    CCooledC17& d = OpenWithVersion(GetParam().record, GetParam().model, TheRow(), 0x0303);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(Reads(mark, 0x1816), 0u);
    EXPECT_EQ(d.HasOverClock(), 0);
    Unplug();
  }
  // A refused read of the number counts as a wrong sensor.
  {
    CCooledC17& d = OpenRecord();
    camsim::Faults faults;
    faults.stall_request = 0x0A;
    cam->SetFaults(faults);
    EXPECT_EQ(d.InitSensor(), HRESULT(0x8007001F));
    cam->SetFaults({});
  }
}

TEST_P(SwirDriverTest, ExposureGainBandwidthOverclockAndFrameRates) {
  CCooledC17& d = Started();
  const uint32_t line = d.line_length();
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPreciseOf(742500000, Height() + 46, line));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const SwirExposure e = SwirExposureOf(
      1000, {.line_length = line, .precise = d.m_precise, .min_frame = Height() + 46, .frame_lines = Height() + 46});
  EXPECT_EQ(SensorValue24(0x02D4), e.vmax);
  EXPECT_EQ(SensorValue24(0x0440), e.shutter);
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), 49600u);
  EXPECT_EQ(Reg(0xEC26), 400u);
  EXPECT_EQ(Sensor(0x0234), 0u);  // the hold released
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(Sensor(0x0714), 200u);
  EXPECT_EQ(Sensor(0x0715), 0u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(1, 100), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 1}, {0xEC40, 1}}));
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(d.min_line(), 33));
  // The depth while the frame memory is held: the wide conversion, 0x0200 as asked, the
  // line length again.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Sensor(0x0400, mark), 0x25u);
  EXPECT_EQ(d.min_line(), Usb3() ? 970u : (Small() ? 2726u : 5572u));
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{0});
  // The overclock: 0x7C00 and the fast clock in every formula.
  d.m_overclock = 1;
  ASSERT_EQ(d.SetOverclock(1), S_OK);
  EXPECT_EQ(Reg(0x7C00), 1u);
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPreciseOf(1150875000, Height() + 46, d.line_length()));
  // Trigger-mode bounds.
  d.m_trigger_mode = 1;
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  EXPECT_EQ(d.GetMaxFrameRate(),
            SwirMaxPrecise(true, {.line_length = d.line_length(), .min_frame = Height() + 46,
                                  .frame_lines = d.frame_lines(), .overclock = true}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirDriverTest, RegionsAndRegionLists) {
  CCooledC17& d = Started();
  EXPECT_EQ(d.AlignRoi({3, 5, 20, 9}), (RoiRect{0, 5, 128, 13}));
  d.WriteRoiRegisters({64, 32, 320, 160});
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 128u);
  EXPECT_EQ(Reg(0xA600), 16u + 24);
  EXPECT_EQ(d.min_frame(), 128u + 46);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 256, 128, 1, buffer_), kSimPeriodUs);
  // Two regions in one column: the frame they make together.
  const RoiRect rects[] = {{0, 0, 256, 64}, {0, 128, 256, 192}};
  RoiRect bounding{};
  ASSERT_EQ(d.CheckRoiList(&bounding, rects, 2), S_OK);
  EXPECT_EQ(bounding, (RoiRect{0, 0, 256, 128}));
  ASSERT_EQ(d.bWriteRoiList(rects, 2, bounding), S_OK);
  EXPECT_EQ(Sensor(0x0304), 0x0Fu);
  EXPECT_EQ(Sensor(0x032E), 64u + 8);  // the last region's height + 8
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 128u);
  EXPECT_EQ(d.window_height(), 128u);
  // A list the window registers cannot hold writes nothing.
  const RoiRect nine[9] = {{0, 0, 128, 8}};
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.bWriteRoiList(nine, 9, {0, 0, 128, 72}), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // The empty list: the whole window again.
  ASSERT_EQ(d.bWriteRoiList(nullptr, 0, {}), S_OK);
  EXPECT_EQ(Reg(0xA200), Width() / 4);
  EXPECT_EQ(Reg(0xA400), Height());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirDriverTest, SynchronisedTriggerCountsAndStop) {
  CCooledC17& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Sensor(0x0600), 1u);
  EXPECT_EQ(Sensor(0x0430), 0x13u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(0, 0xEC03).front(), 2u);  // the two settling triggers
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, Width(), Height(), 1, buffer_), kSimPeriodUs);
  // A hardware source without the mixed trigger: the count alone.
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // Back to video: free running, the sequencer and mixed trigger off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Sensor(0x0600), 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirDriverTest, CoolerFanTargetAndThermometer) {
  CCooledC17& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0xD200, 0}, {0xD000, 0}, {0xA000, 50}, {0x4000, 1}}));
  EXPECT_TRUE(d.cooler_on());
  ASSERT_EQ(d.SetTECTarget(-150), S_OK);
  EXPECT_EQ(Reg(0x4600), 0xFF6Au);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xD200, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFanSpeed(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4000, 0}, {0xE000, 0}, {0xF000, 0}}));
  EXPECT_FALSE(d.cooler_on());
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(ValuesOf(mark, 0x8800), (Values{200, 200}));
  // A refused step of the start table is answered and the cooler stays off.
  cam->SetFaults(RefusedNext(2));
  EXPECT_TRUE(FAILED(d.SetTecEnable(1)));
  cam->SetFaults({});
  EXPECT_FALSE(d.cooler_on());
  // An unreadable thermometer leaves the caller's value.
  camsim::Faults unreadable;
  unreadable.stall_next = 64;
  cam->SetFaults(unreadable);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirDriverTest, LowNoiseDenoiseSharpeningAndBlackLevel) {
  CCooledC17& d = Started();
  size_t mark = cam->trace().Mark();
  if (TheRow().low_noise) {
    ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0x7D00).size(), 1u);
  } else {
    EXPECT_EQ(d.SetLowNoiseInternal(1), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
  }
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x6000), Values{15});
  EXPECT_EQ(ValuesOf(mark, 0xDC00), Values{15});
  EXPECT_EQ(ValuesOf(mark, 0xF800), Values{8});
  EXPECT_EQ(Writes(mark).size(), 29u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x7800, 10}, {0x4200, 10}}));
  ASSERT_EQ(d.SetBlackLevel(0x120), S_OK);
  EXPECT_EQ(Sensor(0x07C0), 0x2Au);  // + 10 at 8 bits
  EXPECT_EQ(Sensor(0x07C1), 0x01u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(SwirDriverTest, RefusedWritesAreAnswered) {
  CCooledC17& d = Started();
  camsim::Faults pairs;
  pairs.stall_request = 0xDA;
  ExpectRefusalsAnswered(d, {{"start-up", pairs, [](CCooledC17& c) { return c.InitSensor(); }},
                             {"exposure", pairs, [](CCooledC17& c) { return c.SetExpoTimeInternal(1000); }},
                             {"gain", pairs, [](CCooledC17& c) { return c.SetExpoGainInternal(200); }},
                             {"bandwidth", pairs, [](CCooledC17& c) { return c.SetBandwidth(100, true); }},
                             {"denoise", pairs, [](CCooledC17& c) { return c.SetDenoise(3); }},
                             {"trigger stop", RefusedNext(), [](CCooledC17& c) { return c.SoftwareTrigger(0); }},
                             {"target", RefusedNext(), [](CCooledC17& c) { return c.SetTECTarget(-100); }}});
}

INSTANTIATE_TEST_SUITE_P(Records, SwirDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
