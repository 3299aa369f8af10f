// The high-dynamic-range 2048 x 2048 camera (CCooledD07): its arithmetic against the
// numbers the camera documents (the ADC classes and their set-up words, the speed
// extensions by class, lines over 330 or 560 + E ticks, the ring in 16-bit words, the
// gain, HDR gain, k/b and low-noise words), and the driver on the simulated cameras of
// both records: open with the HDR formats added and the capability bits by FPGA version,
// start with the EEPROM calibration (and without it), the ADC trained for the format's
// class (twice where the class is switched), frames paced and stamped, links that never
// train, format changes between the classes with the stream paused, exposure by class,
// global reset, conversion gain, the trigger engine, cooling, lists as triple requests.
#include "models/common/hdr_2048.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_2048_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_d {
namespace {

using camsim::OpKind;
using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using Values = std::vector<uint32_t>;
using WriteListOf = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(Hdr2048, ClassesSpeedsLinesAndTheRingInWords) {
  for (const uint8_t f : {uint8_t(0), uint8_t(13), uint8_t(16)}) EXPECT_EQ(ClassOf(f), AdcClass::k11) << int(f);
  for (const uint8_t f : {uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(12), uint8_t(14), uint8_t(17)}) {
    EXPECT_EQ(ClassOf(f), AdcClass::k12) << int(f);
  }
  struct Speed {
    uint16_t speed;
    bool usb3;
    uint8_t resolution;
    bool deep;
    AdcClass adc;
    uint32_t e;
  };
  const Speed speeds[] = {
      {0, true, 0, true, AdcClass::k11, 800},    {0, true, 0, true, AdcClass::k12, 1000},
      {0, true, 0, false, AdcClass::k11, 1000},  {3, true, 0, true, AdcClass::k11, 200},
      {3, true, 0, false, AdcClass::k11, 4},     {2, true, 1, true, AdcClass::k11, 100},
      {9, true, 1, false, AdcClass::k12, 4},     {0, false, 0, true, AdcClass::k12, 11920},
      {0, false, 0, true, AdcClass::k11, 7530},  {1, false, 1, true, AdcClass::k11, 2260},
      {2, false, 1, false, AdcClass::k12, 450},  {3, false, 0, false, AdcClass::k11, 2760},
      {5, false, 1, false, AdcClass::k11, 490},
  };
  for (const Speed& s : speeds) {
    EXPECT_EQ(ExtensionOf7(s.speed, s.usb3, s.resolution, s.deep, s.adc), s.e) << s.speed << " " << s.usb3;
  }
  // "RAW11", speed 0, USB 3, full frame, deep: 800 + 330; "RAW12": 1000 + 560.
  EXPECT_EQ(ExposureOf2(1000, 50.0, 800 + LineBaseOf(AdcClass::k11), 2048).lines, 44u);
  EXPECT_EQ(ExposureOf2(1000, 50.0, 1000 + LineBaseOf(AdcClass::k12), 2048).lines, 32u);
  // The ring counts 16-bit words: a frame of 8-bit samples is half its pixels.
  const DdrRing shallow = DdrRingOf(kMap2, 2048, 2048, false, false, RingUnits::kWords);
  EXPECT_EQ(shallow.frame_bytes, 2101248u);
  EXPECT_EQ(shallow.frames, 120u);
  const DdrRing deep = DdrRingOf(kMap2, 2048, 2048, true, true, RingUnits::kWords);
  EXPECT_EQ(deep.frame_bytes, 4198400u);
  EXPECT_EQ(deep.frames, 59u);
  EXPECT_EQ(RowsOf(deep.ring).front(), (Rows::value_type{0xB600, 0}));  // real time
}

TEST(Hdr2048, AdcSetupWordsByClass) {
  const Rows c11 = RowsOf(AdcSetupList7(AdcClass::k11, false));
  ASSERT_EQ(c11.size(), 12u);
  EXPECT_EQ(c11.front(), (Rows::value_type{0x100D, 0xF07F}));
  EXPECT_EQ(c11[5], (Rows::value_type{0x1008, 0x17F5}));
  EXPECT_EQ(c11.back(), (Rows::value_type{0x1F10, 1}));
  EXPECT_EQ(RowsOf(AdcSetupList7(AdcClass::k11, true))[5], (Rows::value_type{0x1008, 0x67F5}));
  EXPECT_EQ(RowsOf(AdcSetupList7(AdcClass::k12, false)),
            (Rows{{0x100D, 0xE67F}, {0x100C, 0x8017}, {0x100B, 0xB010}, {0x100A, 0x0004}, {0x1009, 0xC19E},
                  {0x1008, 0x67E5}, {0x1005, 0x83C0}, {0x1004, 0x0071}, {0x1003, 0x77DA}, {0x1002, 0x29E6},
                  {0x1000, 0x7503}, {0x1F10, 0}}));
}

TEST(Hdr2048, GainHdrGainKbAndLowNoiseWords) {
  struct Case {
    uint16_t gain;
    GainState7 state;
    Rows rows;
  };
  const GainState7 raw12{};
  const GainState7 raw12_ln{.low_noise = true};
  const GainState7 raw11{.adc = AdcClass::k11};
  const GainState7 hdr12{.hdr = true};
  const GainState7 hdr12_ln{.hdr = true, .low_noise = true};
  const GainState7 hdr12_ln_gr{.hdr = true, .low_noise = true, .global_reset = true};
  const GainState7 hdr11_ln{.adc = AdcClass::k11, .hdr = true, .low_noise = true};
  const Case cases[] = {
      {1700, raw12, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},
      {1700, raw12_ln, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},
      {2100, raw12, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0xA9F1}}},
      {2100, raw12_ln, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},  // coarse held
      {250, raw12, {{0x100B, 0xB030}, {0x100A, 0}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},      // as variant 2
      {100, raw12, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
      {40, raw12, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},  // below 100 % as 100 %
      {250, raw11, {{0x100B, 0xA830}, {0x100A, 0x0910}, {0x1009, 0xC99F}, {0x1007, 0x89F1}}},
      {250, hdr12, {{0x100B, 0xB010}, {0x100A, 0x0004}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},  // fixed
      {250, hdr12_ln, {{0x100B, 0xB030}, {0x100A, 0}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},
      {250, hdr12_ln_gr, {{0x100B, 0xB010}, {0x100A, 0x0004}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},
      {250, hdr11_ln, {{0x100B, 0xA810}, {0x100A, 0x0915}, {0x1009, 0x099F}, {0x1007, 0x89F1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(GainList7(c.gain, c.state)), c.rows) << c.gain;

  EXPECT_EQ(RowsOf(HdrGainList7(100, 100, AdcClass::k12)),
            (Rows{{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}));
  EXPECT_EQ(RowsOf(HdrGainList7(250, 250, AdcClass::k12)),
            (Rows{{0x100B, 0xB030}, {0x100A, 0}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}));
  EXPECT_EQ(RowsOf(HdrGainList7(2100, 2100, AdcClass::k11)),
            (Rows{{0x100B, 0xA9F0}, {0x100A, 0x0917}, {0x1009, 0xC99F}, {0x1007, 0x89F1}}));

  EXPECT_EQ(RowsOf(HdrKbList7(100, 30, AdcClass::k11)), (Rows{{0x1F0C, 128}, {0x1F0D, 99}}));
  EXPECT_EQ(RowsOf(HdrKbList7(100, 30, AdcClass::k12)), (Rows{{0x1F0C, 128}, {0x1F0D, 30}}));
  // The products keep their low 16 bits.
  EXPECT_EQ(RowsOf(HdrKbList7(65535, 65535, AdcClass::k11)), (Rows{{0x1F0C, 83884 & 0xFFFF}, {0x1F0D, 218231 & 0xFFFF}}));

  EXPECT_EQ(RowsOf(LowNoiseList7(AdcClass::k11, true, false, 1)), (Rows{{0x0C00, 1}, {0x0F00, 0}}));
  EXPECT_EQ(RowsOf(LowNoiseList7(AdcClass::k12, true, false, 1)),
            (Rows{{0x0C00, 3}, {0x0F00, 1}, {0x100D, 0xE47F}, {0x1008, 0x47E5}, {0x1002, 0x89E6}, {0x1000, 0x7103}}));
  EXPECT_EQ(RowsOf(LowNoiseList7(AdcClass::k12, true, true, 1)),
            (Rows{{0x0C00, 1}, {0x0F00, 0}, {0x100D, 0xE67F}, {0x1008, 0x67E5}, {0x1002, 0xD9E6}, {0x1000, 0x7103}}));
  EXPECT_EQ(RowsOf(LowNoiseList7(AdcClass::k12, false, false, 0)),
            (Rows{{0x0C00, 0}, {0x0F00, 0}, {0x100D, 0xE67F}, {0x1008, 0x67E5}, {0x1002, 0x29E6}, {0x1000, 0x7503}}));
}

using Record = testing::Record<FamilyRow>;

const Record kRecords[] = {
    {"M14A5", 668, "SIM-M14A5", true, &kD07, "M14A5"},
    {"M14A5_USB2", 669, "SIM-M14A5-USB2", false, &kD07, "M14A5"},
};

using testing::kFramePeriodUs;

class Hdr2048DriverTest : public testing::Family2048SimTest<CCooledD07, FamilyRow> {
 protected:
  // Control requests of `code` since `mark`.
  size_t Requests(size_t mark, uint8_t code) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == code;
    return n;
  }
  // The record on its camera with an EEPROM that carries no calibration, opened.
  CCooledD07& OpenWithoutCalibration() {
    profile_ = *camsim::FindProfile(GetParam().model);
    profile_.eeprom_image = {};
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CCooledD07>(kD07, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }

 private:
  camsim::Profile profile_{};
};

TEST_P(Hdr2048DriverTest, OpensWithTheHdrFormatsAndTheCapabilitiesOfItsVersion) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().family);
  CCooledD07& d = OpenRecord();
  EXPECT_EQ(d.m_supported[kFormatHdr11], 1);
  EXPECT_EQ(d.m_supported[kFormatHdr12], 1);
  EXPECT_EQ(d.GetCaps(), 0x3000442Bu);  // version 0x0110
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  struct Version {
    uint16_t version;
    uint32_t caps;
  };
  for (const Version& v : {Version{0x0108, 0x30004023}, Version{0x0109, 0x3000402B}, Version{0x010B, 0x3000402B},
                           Version{0x010C, 0x3000442B}}) {
    EXPECT_EQ(OpenWith(v.version, {3}).GetCaps(), v.caps) << v.version;
    Unplug();
  }
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kD07, 0x1291), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Hdr2048DriverTest, StartsWithItsCalibrationAndTheAdcOfTheFormatsClass) {
  struct Start {
    uint8_t index, format;
    uint32_t trainings, adc_class;
  };
  // RAW8 starts through the 12-bit switch (only RAW11 and HDR11HL take the 11-bit one),
  // which trains again for the format's own class.
  for (const Start& s : {Start{0, kFormatRaw8, 2, 1}, Start{1, kFormatRaw8, 2, 1}, Start{0, kFormatRaw12, 2, 0},
                         Start{1, kFormatRaw12, 2, 0}, Start{0, kFormatRaw11, 2, 1}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(s.index) << " format " << int(s.format));
    const bool deep = s.format != kFormatRaw8;
    const uint32_t side = s.index == 0 ? 2048 : 1024;
    CCooledD07& d = Started(s.index, s.format);
    const Values calibration = [&] {
      Values v;
      for (uint16_t r = 0x1F30; r < 0x1F40; ++r) v.push_back(ValuesOf(0, r).empty() ? 0xFFFF : ValuesOf(0, r).back());
      return v;
    }();
    EXPECT_EQ(calibration.front(), 0x80u);
    EXPECT_EQ(calibration.back(), 0x80u + 45);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(ValuesOf(0, 0x1F10).size(), s.trainings);
    EXPECT_EQ(Reg(0x1F10), s.adc_class);
    EXPECT_EQ(ValuesOf(0, 0x1001), Values(s.trainings, 0x3B32));
    EXPECT_EQ(Reg(0x1F03), 1u);
    EXPECT_EQ(Reg(kMap2.win_columns), side);
    EXPECT_EQ(Reg(kMap2.win_rows), 2048u);
    EXPECT_EQ(Reg(0x8000), 8u);
    EXPECT_EQ(Reg(0x1F0C), uint32_t(d.m_hdr_gain * 1.28));
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Reg(0xB600), DdrRingOf(kMap2, side, side, deep, false, RingUnits::kWords).frames);
    EXPECT_EQ(d.extension(), ExtensionOf7(d.m_speed, Usb3(), s.index, deep, d.adc_class()));
    EXPECT_EQ(Reg(0x1F0B), d.extension());
    EXPECT_EQ(Requests(0, 0xDA), 1u);  // only the k/b pair list; every other list is triples
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, side, side, deep ? 2 : 1, buffer_), kFramePeriodUs);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_TRUE(Writes(mark).empty());  // the stop leaves the cooler as it is
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Hdr2048DriverTest, AnEepromWithoutTheSignatureOnlySkipsTheCalibration) {
  CCooledD07& d = OpenWithoutCalibration();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  for (uint16_t r = 0x1F30; r < 0x1F40; ++r) EXPECT_TRUE(ValuesOf(0, r).empty()) << r;
  EXPECT_EQ(Reg(0xEE00), 1u);
}

TEST_P(Hdr2048DriverTest, ALinkThatNeverTrainsFailsTheStartWithTheTimeoutLine) {
  for (const uint16_t state : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(state);
    const ostrel::testing::CollectedTrace trace;
    EXPECT_EQ(StartUntrained(state), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitAdcTrainingState: train state timeout, " + std::to_string(state)), 1u);
    EXPECT_EQ(ValuesOf(0, 0x1F0A).size(), 8u);
    EXPECT_TRUE(ValuesOf(0, kMap2.win_columns).empty());
    EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
    Unplug();
  }
}

TEST_P(Hdr2048DriverTest, FormatChangesRetrainTheAdcOnlyBetweenClasses) {
  struct Change {
    uint8_t from, to;
    uint32_t trainings, adc_class;
  };
  const Change changes[] = {
      {kFormatRaw12, kFormatRaw11, 1, 1}, {kFormatRaw12, kFormatRaw8, 1, 1},  {kFormatRaw11, kFormatRaw8, 0, 1},
      {kFormatRaw11, kFormatRaw12, 1, 0}, {kFormatHdr12, kFormatHdr11, 1, 1}, {kFormatRaw8, kFormatHdr12, 1, 0},
      {4, kFormatRaw11, 1, 1},  // RAW16: any 12-bit-class format before
  };
  CCooledD07& d = Started(0, kFormatRaw12);
  for (const Change& c : changes) {
    SCOPED_TRACE(::testing::Message() << int(c.from) << " -> " << int(c.to));
    d.m_pixel_format = c.from;
    d.SetPixelFormat(c.from);  // settle on the first format
    d.m_pixel_format = c.to;
    const size_t mark = cam->trace().Mark();
    d.SetPixelFormat(c.from);
    EXPECT_EQ(ValuesOf(mark, 0x1F10).size(), c.trainings);
    EXPECT_EQ(Reg(0x1F10), c.adc_class);
    EXPECT_EQ(Requests(mark, 0x89), 2u);  // paused and resumed
    // Held around the depth and the speed (a retraining's window flushes first).
    EXPECT_EQ(ValuesOf(mark, 0xB200), c.trainings == 0 ? (Values{1, 0}) : (Values{1, 0, 1, 0}));
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{c.to == kFormatRaw8 ? 0u : 1u});  // RAW8 clears the depth
    const bool hdr = IsHdrFormat(c.to);
    EXPECT_EQ(ValuesOf(mark, 0x0C00).back(), hdr ? 2u : 0u);
    EXPECT_EQ(ValuesOf(mark, 0x1F0C).empty(), !hdr);
    EXPECT_EQ(d.line_base(), c.adc_class == 1 ? 330 : 560);
  }
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 2048, 2048, 2, buffer_), kFramePeriodUs);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Hdr2048DriverTest, ExposureSequencerGlobalResetAndConversionGain) {
  CCooledD07& d = Started(0, kFormatRaw11);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(d.line_base(), 330);
  EXPECT_EQ(d.extension(), Usb3() ? 800u : 7530u);
  const Exposure2 e = ExposureOf2(1000, 50.0, d.extension() + 330, 2048);
  EXPECT_EQ(Reg(0x1F06), e.lines);
  EXPECT_EQ(e.lines, Usb3() ? 44u : 6u);
  EXPECT_EQ(Reg(0xEC10), 50000u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), e.p);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  EXPECT_EQ(Writes(mark), (WriteListOf{{0xEC52, 2}, {0xEC47, e.p >> 16}, {0xEC48, e.p & 0xFFFF}, {0xEC40, 0},
                                       {0xEC41, e.lines}, {0xEC44, 0}, {0xEC46, 50000}}));
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 1700), S_OK);
  EXPECT_EQ(Writes(mark), (WriteListOf{{0xEC52, 2}, {0xEC42, 63}, {0xEC43, 34}}));
  // The 11-bit class has no global reset.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteListOf{{0xEC69, 0}}));
  // The 12-bit class switches it with its ADC words, then the low-noise words follow.
  d.m_pixel_format = kFormatRaw12;
  d.SetPixelFormat(kFormatRaw11);
  d.m_global_reset = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetGlobalReset(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC69), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0xD9E6, 0xD9E6}));
  EXPECT_EQ(ValuesOf(mark, 0x1000), (Values{0x7103, 0x7103}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());  // the exposure again
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0C00), Values{1});
  d.m_pixel_format = kFormatHdr12;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Writes(mark), (WriteListOf{{0x0C00, 2}}));  // the HDR conversion gain
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetHdrKb(100, 30), S_OK);
  EXPECT_EQ(Writes(mark), (WriteListOf{{0x1F0C, 128}, {0x1F0D, 30}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Hdr2048DriverTest, TriggerStartCountedStoppedAndTheModeSwitch) {
  CCooledD07& d = Started(0, kFormatRaw8, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));  // one primed frame
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0x1F04), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 2048, 2048, 1, buffer_), kFramePeriodUs);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);  // stopped with the stream paused
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  EXPECT_EQ(ValuesOf(mark, 0x1F04), (Values{0, 0xFFFF, 0}));
  EXPECT_EQ(Reg(0xEC00), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1F04), (Values{0, 0xFFFF}));
  EXPECT_EQ(Reg(0xEC00), 0u);
  // Video, then the software trigger again: primed, the stored count put back.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  // External with the mixed flag on the stored source.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.m_trigger_source = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC29), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 2}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Hdr2048DriverTest, CoolingDenoiseAndUnsharpMask) {
  CCooledD07& d = OpenRecord();
  // The cooler switch pauses 5 ms after its first start-up pair, not 20 ms a step.
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  const uint64_t took = win::SteadyMs() - before;
  EXPECT_GE(took, 5u);
  EXPECT_LT(took, 20u);
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  ExpectTheRowsCooling(d, 1, 450, 2, 250);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{8});
  EXPECT_EQ(ValuesOf(mark, 0x8100), Values{15});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(30), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);
  EXPECT_EQ(Writes(mark), (WriteListOf{{0x2A00, 10}, {0x2B00, 10}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A stop whose write after the paused stream fails still resumes the stream and answers the
// failure (it used to leave the stream paused).
TEST_P(Hdr2048DriverTest, AFailedStopStillResumesTheStream) {
  testing::ExpectAFailedStopResumes(Started(0), *cam, 0x89, 0x1F04);
}

INSTANTIATE_TEST_SUITE_P(Records, Hdr2048DriverTest, ::testing::ValuesIn(kRecords), testing::RecordName<FamilyRow>);

}  // namespace
}  // namespace ostrel::models::cooled_d
