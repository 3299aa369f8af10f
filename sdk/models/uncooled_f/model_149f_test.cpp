// Camera 149F: the speed levels and exposure lines by ADC mode, record, resolution and
// depth (a line length of 0 included), the gain words of the 12-bit mode as camera 133B's,
// then the driver on both records' simulated cameras: the open with the HDR formats and
// its capability word, no cooler; starts at both resolutions in both ADC modes with the
// calibration, window, ring and stamped frames; a link that never trains; format changes
// that switch the ADC mode only across the modes; the region rule; trigger mode with a
// count of 3, the stop and the continuous run, strobe; the thermometer with and without
// its EEPROM record and a failed read; and the stream resumed after a failed stop.
#include "models/uncooled_f/model_149f.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/family_2048_sim_test.h"
#include "models/common/family_2048_variant_2.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/testing/hw_rows.h"
#include "models/uncooled_f/model_133b.h"
#include "models/uncooled_f/model_133b_149f_test_support.h"

namespace ostrel::models::uncooled_f {
namespace {

using camsim::OpKind;
using cooled_d::AdcClass;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model149FArithmetic, SpeedLevelsAndExposureLinesByAdcMode) {
  const struct {
    const char* name;
    uint16_t level;
    bool usb3;
    uint8_t resolution;
    bool deep;
    AdcClass adc;
    uint32_t extra;
  } speeds[] = {
      {"USB 3 12-bit level 3", 3, true, 0, true, AdcClass::k12, 4},
      {"USB 3 12-bit level 0", 0, true, 1, false, AdcClass::k12, 1000},
      {"USB 3 11-bit full deep level 0", 0, true, 0, true, AdcClass::k11, 800},
      {"USB 3 11-bit full deep level 3", 3, true, 0, true, AdcClass::k11, 200},
      {"USB 3 11-bit 8-bit takes the 12-bit row", 1, true, 0, false, AdcClass::k11, 500},
      {"USB 2 12-bit full deep level 0", 0, false, 0, true, AdcClass::k12, 11920},
      {"USB 2 12-bit binned 8-bit level 3", 3, false, 1, false, AdcClass::k12, 222},
      {"USB 2 11-bit full 8-bit level 2", 2, false, 0, false, AdcClass::k11, 3000},
      {"USB 2 11-bit binned deep level 1", 1, false, 1, true, AdcClass::k11, 2260},
      {"levels past 3 as 3", 7, false, 1, true, AdcClass::k11, 1316},
  };
  for (const auto& s : speeds) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(cooled_d::ExtensionOf7(s.level, s.usb3, s.resolution, s.deep, s.adc), s.extra);
  }
  // The line base: 330 ticks in the 11-bit mode, 560 in the 12-bit one, so the same
  // exposure gives more lines in the 11-bit formats.
  EXPECT_EQ(cooled_d::LineBaseOf(cooled_d::ClassOf(RAW11)), 330);
  EXPECT_EQ(cooled_d::LineBaseOf(cooled_d::ClassOf(RAW8)), 330);
  EXPECT_EQ(cooled_d::LineBaseOf(cooled_d::ClassOf(RAW12)), 560);
  const struct {
    const char* name;
    uint32_t t, line;
    uint16_t rows;
    uint32_t lines, rest;
  } exposures[] = {
      {"1 us is one line", 1, 564, 2048, 1, 564 * 2059},
      {"10 ms, 12-bit at level 3", 10000, 564, 2048, 887, 564 * (2060 - 887)},
      {"10 ms, 11-bit at level 3 (deep)", 10000, 530, 2048, 943, 530 * (2060 - 943)},
      {"past the frame: one line of rest", 1000000, 564, 2048, 88652, 564},
      {"a line length of 0 divides nothing", 10000, 0, 2048, 500000, 0},
  };
  for (const auto& e : exposures) {
    SCOPED_TRACE(e.name);
    const cooled_d::Exposure2 x = cooled_d::ExposureOf2(e.t, 50.0, e.line, e.rows);
    EXPECT_EQ(x.lines, e.lines);
    EXPECT_EQ(x.p, e.rest);
    EXPECT_EQ(x.ticks, uint64_t(e.t) * 50);
  }
}

// In the 12-bit formats without low noise the gain words are camera 133B's.
TEST(Model149FArithmetic, TwelveBitGainWordsAreThoseOfTheSpeedLevelCamera) {
  for (const uint16_t gain : {uint16_t(100), uint16_t(150), uint16_t(1000), uint16_t(1700), uint16_t(2100)}) {
    SCOPED_TRACE(gain);
    const HwList l = cooled_d::GainList7(gain, {.adc = AdcClass::k12});
    EXPECT_EQ(ostrel::testing::RowsOf(l), ostrel::testing::RowsOf(GainList133B(RowCPid133B(), gain, 0)));
  }
}

// ---- Driver on the simulated camera -------------------------------------------------------------

using Record = cooled_d::testing::Record<cooled_d::FamilyRow>;

const Record kRecords149F[] = {
    {"M149F", 813, "SIM-M149F", true, &RowCPid149F(), "M133B"},
    {"M149F_USB2", 814, "SIM-M149F-USB2", false, &RowCPid149F(), "M133B"},
};

class Model149FDriverTest : public cooled_d::testing::Family2048SimTest<CPid149F, cooled_d::FamilyRow> {
 protected:
  size_t Requests(size_t mark, uint8_t code) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == code;
    return n;
  }
  size_t Unknown() const { return cam->trace().CountSince(0, OpKind::kUnknown); }
  CPid149F& OpenModel(const char* model) { return Open(GetParam().record, model, TheRow()); }
};

TEST_P(Model149FDriverTest, OpensWithTheHdrFormatsItsCapabilitiesAndNoCooler) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid149F& d = OpenRecord();
  EXPECT_EQ(Reads(0, 0xFE00), 2u);
  EXPECT_EQ(d.m_supported[cooled_d::kFormatHdr11], 1);
  EXPECT_EQ(d.m_supported[cooled_d::kFormatHdr12], 1);
  EXPECT_EQ(d.GetCaps() & 0x3003FFFFu, 0x3000442Bu);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_TRUE(Writes(0).empty());
  // No cooler: the sensor base's switch, not the HDR camera's (0x4200 and its start-up).
  (void)d.SetTecEnable(1);
  EXPECT_TRUE(ValuesOf(0, 0x4200).empty());
  EXPECT_TRUE(ValuesOf(0, 0x4800).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1201), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model149FDriverTest, StartsAtBothResolutionsInBothAdcModesWithStampedFrames) {
  struct Start {
    uint8_t index, format;
    uint32_t adc_mode, line_base;
  };
  for (const Start& s : {Start{0, RAW8, 1, 330}, Start{1, RAW8, 1, 330}, Start{0, RAW12, 0, 560},
                         Start{1, RAW12, 0, 560}, Start{0, RAW11, 1, 330}, Start{1, RAW11, 1, 330}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(s.index) << " format " << int(s.format));
    const bool deep = s.format != RAW8;
    const uint32_t side = s.index == 0 ? 2048 : 1024;
    CPid149F& d = Started(s.index, s.format);
    // The calibration block from the EEPROM, 16 bytes to 0x1F30-0x1F3F.
    EXPECT_EQ(Reg(0x1F30), 0x40u);
    EXPECT_EQ(Reg(0x1F3F), 0x40u + 75);
    EXPECT_EQ(Reg(0x1F10), s.adc_mode);
    EXPECT_EQ(d.line_base(), s.line_base);
    EXPECT_EQ(Reg(0x0800), side);
    EXPECT_EQ(Reg(0x0900), 2048u);  // binned, twice the rows
    EXPECT_EQ(Reg(0x0D00), s.index);
    EXPECT_EQ(Reg(0x8000), 8u);
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
    // The ring counts 16-bit words: 256,000,000 of them, 4096 added to a frame.
    const uint32_t words = (deep ? side * side : side * side / 2) + 4096;
    EXPECT_EQ(Reg(0xB600), 256000000u / words - 1);
    EXPECT_EQ(Reg(0x1F0B), cooled_d::ExtensionOf7(3, GetParam().usb3, s.index, deep, cooled_d::ClassOf(s.format)));
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, side, side, deep ? 2 : 1, buffer_),
                                              cooled_d::testing::kFramePeriodUs);
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_TRUE(Writes(mark).empty());  // the stop writes nothing to the sensor
    EXPECT_EQ(Unknown(), 0u);
    Unplug();
  }
}

TEST_P(Model149FDriverTest, ALinkThatNeverTrainsFailsTheStartWithTheTimeoutLine) {
  const ostrel::testing::CollectedTrace trace;
  CPid149F& d = OpenModel("SIM-M149F-UNTRAINED");
  EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
  EXPECT_EQ(trace.Count("InitAdcTrainingState: train state timeout, 1"), 1u);
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

TEST_P(Model149FDriverTest, FormatChangesSwitchTheAdcModeOnlyAcrossTheModes) {
  const struct {
    uint8_t from, to;
    size_t switches;
  } changes[] = {{RAW12, RAW11, 1}, {RAW11, RAW12, 1}, {RAW10, RAW12, 0}, {RAW11, RAW8, 0}, {RAW8, RAW16, 1}};
  CPid149F& d = Started(0, RAW12);
  for (const auto& c : changes) {
    SCOPED_TRACE(::testing::Message() << int(c.from) << " -> " << int(c.to));
    d.m_pixel_format = c.from;
    d.SetPixelFormat(c.from);
    d.m_pixel_format = c.to;
    const size_t mark = cam->trace().Mark();
    d.SetPixelFormat(c.from);
    EXPECT_EQ(ValuesOf(mark, 0x1F10).size(), c.switches);  // the ADC set-up of a training
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{c.to == RAW8 ? 0u : 1u});
    EXPECT_EQ(Requests(mark, 0x89), 2u);  // paused and resumed
  }
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model149FDriverTest, ARegionExposureAndGainOnTheWire) {
  CPid149F& d = Started(0, RAW12);
  // Columns on 16, at least 128 wide and 16 high.
  EXPECT_EQ(d.AlignRoi({0, 0, 64, 8}), (RoiRect{0, 0, 128, 16}));
  EXPECT_EQ(d.AlignRoi({20, 4, 200, 40}), (RoiRect{16, 4, 208, 40}));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 64, 8}));
  EXPECT_EQ(Reg(0x0800), 128u);
  EXPECT_EQ(Reg(0x0900), 16u);
  EXPECT_EQ(Reg(0x1F09), 28u);
  EXPECT_EQ(ReadFrames(d, 1, 128, 16, 2, buffer_).size(), 1u);
  d.WriteRoiRegisters({});
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const cooled_d::Exposure2 e = cooled_d::ExposureOf2(10000, 50.0, d.line_ticks(), 2048);
  EXPECT_EQ(Reg(0x1F05) << 16 | Reg(0x1F06), e.lines);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Requests(mark, 0x22), 1u);  // one triple table
  EXPECT_EQ(Reg(0x100B), 0xB010u);
  EXPECT_EQ(Reg(0x100A), 0u);
  EXPECT_EQ(Reg(0x1009), 0x419Eu);
  EXPECT_EQ(Reg(0x1007), 0x89F1u);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(Model149FDriverTest, TriggerModeCountsStopContinuousAndStrobe) {
  CPid149F& d = Started(0, RAW8);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Requests(mark, 0x89), 2u);  // paused and resumed
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0x1F04), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ReadFrames(d, 3, 2048, 2048, 1, buffer_).size(), 3u);
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0x1F04), 0u);
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0x1F04), 0xFFFFu);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Reg(0xEC1C) << 16 | Reg(0xEC1D), 5000u);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_EQ(ReadFrames(d, 1, 2048, 2048, 1, buffer_).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// The stop pauses the stream; a step that fails inside it is answered, and the stream is
// resumed all the same.
TEST_P(Model149FDriverTest, AFailedStopStillResumesTheStream) {
  testing::ExpectAFailedStopResumes(Started(0, RAW8), *cam, 0x89, 0x1F04);  // paused and resumed
}

TEST_P(Model149FDriverTest, TheThermometerAndAFailedRead) {
  testing::ExpectTheRecordsThermometerAndAFailedRead(Started(0, RAW8), *cam);
  Unplug();
  CPid149F& plain = OpenModel("SIM-M149F-NORECORD");
  stream_ = Stream();
  ASSERT_EQ(plain.StartCamera(0), S_OK);
  EXPECT_TRUE(ValuesOf(0, 0x1F30).empty());  // no calibration either
  int16_t tenths = 0;
  ASSERT_EQ(plain.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 312);
}

INSTANTIATE_TEST_SUITE_P(Records, Model149FDriverTest, ::testing::ValuesIn(kRecords149F),
                         cooled_d::testing::RecordName<cooled_d::FamilyRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_f
