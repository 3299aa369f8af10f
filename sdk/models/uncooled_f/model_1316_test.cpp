// Camera 1316 (6224 x 4168, three readouts) against the camera's numbers. Without a camera:
// exposure lines, frame length, shutter, exposure and offset clocks and the burst time at
// the three readouts, with precise 0 and line length 0; gain codes and the range and
// conversion-gain words, with gains below 100 %; the window rows of each readout; the
// frame timing by readout, record and depth; the readout tables (row counts, the camera's
// own rows, the reduced readouts' merge). Then the driver on its simulated camera over both
// records: open on chip id 0x1291 (a wrong one refused) with the capability byte on both
// sides of 56, start at every readout in 8-bit and deep samples with stamped frames of the
// window at the footer's clock, the frame-rate bounds, bandwidth, a region, trigger count 3,
// strobe, the still switch and back, conversion gain before any pipeline, a cancel whose
// flush fails, burst count 0, stop; no unknown request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/trace_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/model_1316.h"
#include "models/uncooled_f/sensor_6224_test_support.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::Cm2811Exposure;
using group2::testing::WriteList;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;

TEST(Model1316Arithmetic, ExposureLinesFrameShutterClocksAndBurstTime) {
  const struct {
    const char* name;
    uint8_t index;
    uint32_t time_us;
    group2::Cm2811Timing t;  // HMAX, VMAX floor, precise, burst count
    uint32_t lines;
    testing::ExposureWords want;
  } cases[] = {
      // 600 lines; 720,000,000 / (142 x 1200) = 4225, made even; (4226 - 600) / 2 = 1813.
      {"10 ms at HMAX 1200, precise 142", 0, 10000, {1200, 4224, 142, 1}, 600, {1813, 4226, 720000, 4351200, 10140000}},
      {"the same reduced by 3: pairs of lines", 2, 10000, {1200, 4224, 142, 1}, 600, {1813, 4226, 720000, 4351200, 10140000}},
      {"the same reduced by 2: single lines", 1, 10000, {1200, 4224, 142, 1}, 600, {3626, 4226, 720000, 4351200, 10140000}},
      {"burst count 3", 0, 10000, {1200, 4224, 142, 3}, 600, {1813, 4226, 720000, 4351200, 20282400}},
      {"longer than the frame: VMAX = lines + 2", 0, 1000000, {1200, 4224, 142, 1}, 60000,
       {1, 60002, 72000000, 2400, 77071200}},
      {"longer than the frame reduced by 2: VMAX = lines + 1", 1, 1000000, {1200, 4224, 142, 1}, 60000,
       {1, 60001, 72000000, 1200, 77070000}},
      {"the last line pair inside the frame", 0, 70366, {1200, 4224, 142, 1}, 4222, {2, 4226, 5066400, 4800, 10140000}},
      {"0 us: two lines", 0, 0, {1200, 4224, 142, 1}, 2, {2112, 4226, 2400, 5068800, 10140000}},
      {"0 us reduced by 2: one line", 1, 0, {1200, 4224, 142, 1}, 1, {4225, 4226, 1200, 5070000, 10140000}},
      {"precise 0: the VMAX floor", 0, 10000, {1200, 4224, 0, 1}, 600, {1812, 4224, 720000, 4348800, 10137600}},
      {"line length 0: the floor, no clocks", 0, 10000, {0, 4224, 142, 1}, 2, {2111, 4224, 0, 0, 0}},
      {"line length 0 reduced by 2", 1, 10000, {0, 4224, 142, 1}, 1, {4223, 4224, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2811Exposure e = group2::Cm2811ExposureOf(c.index, c.time_us, c.t);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(testing::WordsOf(e), c.want);
  }
  // The rows as the camera receives them: shutter in 0x1000 = 0x18nn / 0x19nn.
  EXPECT_EQ(PairsOf(group2::Cm2811ExposureOf(0, 10000, {1200, 4224, 142, 1}).list),
            group2::testing::ExposureRows(0x18, {1813, 4226, 720000, 4351200, 10140000}));
}

TEST(Model1316Arithmetic, GainCodesRangeAndConversionGainWords) {
  const struct {
    uint16_t gain;
    uint8_t cg;
    uint16_t code, cg_word, range;
  } cases[] = {
      {100, 0, 0, 0x2F00, 0x4F00},
      {100, 1, 0, 0x2F01, 0x4F00},
      // Below 100 % the law sees 100 %: no division by 0.
      {0, 0, 0, 0x2F00, 0x4F00},
      {50, 1, 0, 0x2F01, 0x4F00},
      {199, 0, 2038, 0x2F00, 0x4F00},
      {200, 0, 2048, 0x2F00, 0x4F02},
      {800, 0, 3584, 0x2F10, 0x4F04},
      {800, 1, 3584, 0x2F11, 0x4F04},
      {10000, 0, 4055, 0x2F10, 0x4F04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << int(c.cg));
    EXPECT_EQ(PairsOf(group2::Cm2811GainList(c.gain, c.cg)),
              testing::GainRows(c.code, c.cg_word, c.range));
    // The conversion-gain switch writes the same word by the pipeline's gain.
    EXPECT_EQ(uncooled_d::ConvGain1000(c.gain, c.cg != 0), c.cg_word);
  }
}

TEST(Model1316Arithmetic, WindowRowsOfEachReadout) {
  const struct {
    const char* name;
    uint8_t index;
    uint32_t w, h, x, y;
    Pairs want;
  } cases[] = {
      {"full readout", 0, 6224, 4168, 0, 0,
       {{0x1000, 0x0819}, {0x1000, 0x0900}, {0x1000, 0x0A70}, {0x1000, 0x0B10},
        {0xA200, 1556}, {0xA400, 4168}, {0xA600, 5}, {0xA800, 43}}},
      // y' = 2y + 25 = 225, x' = (16 + 8) / 4.
      {"reduced by 2 at (16, 100)", 1, 1024, 512, 16, 100,
       {{0x1000, 0x08E1}, {0x1000, 0x0900}, {0x1000, 0x0A28}, {0x1000, 0x0B02},
        {0xA200, 256}, {0xA400, 512}, {0xA600, 6}, {0xA800, 23}}},
      // y' = 3y + 27 = 927 = 0x39F, x' = (40 + 4) / 4.
      {"reduced by 3 at (40, 300)", 2, 64, 32, 40, 300,
       {{0x1000, 0x089F}, {0x1000, 0x0903}, {0x1000, 0x0A48}, {0x1000, 0x0B00},
        {0xA200, 16}, {0xA400, 32}, {0xA600, 11}, {0xA800, 23}}},
      // The vertical words keep 6 bits of their high byte.
      {"a start line past 14 bits", 0, 64, 16384, 0, 16384,
       {{0x1000, 0x0819}, {0x1000, 0x0900}, {0x1000, 0x0A28}, {0x1000, 0x0B00},
        {0xA200, 16}, {0xA400, 16384}, {0xA600, 5}, {0xA800, 43}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(group2::Cm2811WindowList(c.index, c.w, c.h, c.x, c.y)), c.want);
  }
}

TEST(Model1316Arithmetic, FrameTimingByReadoutRecordAndDepth) {
  const struct {
    uint8_t index;
    bool usb3, deep;
    uint8_t percent;
    uint32_t height, reference, line;
    uint16_t transfer;
  } cases[] = {
      {0, true, false, 100, 4168, 1200, 1200, 500},   {0, true, true, 100, 4168, 2496, 2496, 2000},
      {0, false, false, 100, 4168, 14400, 14400, 6000}, {0, false, true, 100, 4168, 28800, 28800, 24000},
      {1, true, false, 100, 2084, 906, 906, 500},     {1, false, true, 100, 2084, 9424, 9424, 24000},
      {2, true, true, 100, 1386, 780, 780, 2000},     {2, false, false, 100, 1386, 2952, 2952, 6000},
      {0, true, false, 50, 4168, 1200, 2400, 500},    {0, false, false, 1, 4168, 14400, 0xFFFE, 6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep " : " 8-bit ") << int(c.percent) << " %");
    const group2::Cm2811FrameTiming t = uncooled_d::SetFrameTiming1(
        {.mode = c.index, .window_height = c.height, .usb3 = c.usb3, .deep = c.deep, .percent = c.percent});
    EXPECT_EQ(t.min_frame, c.height + 56);
    EXPECT_EQ(t.full_line, c.reference);
    EXPECT_EQ(t.line_length, c.line);
    EXPECT_EQ(t.transfer, c.transfer);
  }
  // The bounds of the full window at HMAX 1200; no division by a line length of 0.
  EXPECT_EQ(uncooled_d::MaxFrameRate720M(4224, 1200), 142u);
  EXPECT_EQ(uncooled_d::MinFrameRate720M(1200), 19u);
  EXPECT_EQ(uncooled_d::MaxFrameRate720M(4224, 0), 0u);
  EXPECT_EQ(uncooled_d::MinFrameRate720M(0), 1u);
}

TEST(Model1316Arithmetic, LinePackingOfEachWindow) {
  const struct {
    uint32_t w, h;
    bool deep;
    Pairs want;
  } cases[] = {
      // 6224 8-bit: 6 whole blocks of 1024 and 5 x 16 bytes, 7 blocks a line.
      {6224, 4168, false, {{0x5A00, 0x0506}, {0x5C00, 7 * 4168}, {0x5E00, 0}}},
      {6224, 4168, true, {{0x5A00, 0x0A0C}, {0x5C00, 13 * 4168}, {0x5E00, 0}}},
      {3104, 2084, false, {{0x5A00, 0x0203}, {0x5C00, 4 * 2084}, {0x5E00, 0}}},
      {2064, 1386, true, {{0x5A00, 0x0204}, {0x5C00, 5 * 1386}, {0x5E00, 0}}},
      // A 32-pixel window: no whole block, one started block a line.
      {32, 32, false, {{0x5A00, 0x0200}, {0x5C00, 32}, {0x5E00, 0}}},
      // Past 16 bits of blocks the high half goes to 0x5E00.
      {6224, 16384, true, {{0x5A00, 0x0A0C}, {0x5C00, (13 * 16384) & 0xFFFF}, {0x5E00, (13 * 16384) >> 16}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : " 8-bit"));
    EXPECT_EQ(PairsOf(uncooled_d::SetLinePacking(c.w, c.h, c.deep)), c.want);
  }
}

TEST(Model1316Tables, RowCountsAndTheCamerasOwnRows) {
  const group2::Cm2811Tables& t = ReadoutTables1316();
  ASSERT_EQ(t.mode0_shallow.size(), 49u);
  ASSERT_EQ(t.mode0_deep.size(), 49u);
  ASSERT_EQ(t.common.size(), 76u);
  ASSERT_EQ(t.mode1.size(), 126u);
  ASSERT_EQ(t.mode2.size(), 126u);
  const auto row = [](uint16_t reg, uint16_t value) { return HwTriple{0, reg, value}; };
  EXPECT_EQ(t.mode0_shallow[0], row(0x2000, 0x0001));
  EXPECT_EQ(t.mode0_shallow[1], row(0x1000, 0x0254));
  EXPECT_EQ(t.mode0_shallow.back(), row(0x100A, 0x3700));
  EXPECT_EQ(t.mode0_deep[0], row(0x2000, 0x0000));
  EXPECT_EQ(t.mode0_deep[1], row(0x1000, 0x0280));
  EXPECT_EQ(t.mode0_deep.back(), row(0x100A, 0x3701));
  EXPECT_EQ(t.common.front(), row(0x1000, 0x0E18));
  EXPECT_EQ(t.common.back(), row(0x100A, 0x7B00));
  EXPECT_NE(std::find(t.common.begin(), t.common.end(), row(0x1000, 0x2A0A)), t.common.end());
  EXPECT_EQ(t.mode1[0], row(0x2000, 0x0002));
  EXPECT_EQ(t.mode1[1], row(0x1000, 0x0105));
  EXPECT_EQ(t.mode2[0], row(0x2000, 0x0003));
  EXPECT_EQ(t.mode2[1], row(0x1000, 0x0107));
  EXPECT_TRUE(std::equal(t.mode1.begin() + 2, t.mode1.end(), t.mode2.begin() + 2));

  // Both depths set the same sensor registers, on the windows the full readout uses.
  for (size_t i = 1; i < 49; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.mode0_shallow[i].reg, t.mode0_deep[i].reg);
    EXPECT_EQ(t.mode0_shallow[i].value >> 8, t.mode0_deep[i].value >> 8);
    EXPECT_TRUE(t.mode0_shallow[i].reg == 0x1000 || t.mode0_shallow[i].reg == 0x1005 ||
                t.mode0_shallow[i].reg == 0x1006 || t.mode0_shallow[i].reg == 0x100A);
  }
  // The common table writes no window 0x1003.
  for (const HwTriple& r : t.common) EXPECT_NE(r.reg, 0x1003);
}

TEST(Model1316Tables, TheReducedReadoutsMergeTheFullReadoutsRowsWithTheCommonOnes) {
  const group2::Cm2811Tables& t = ReadoutTables1316();
  // Every 8-bit full-readout row but its select, and every common row, once; the common
  // table's 0x2A0A as 0x2A04.
  std::vector<HwTriple> want(t.mode0_shallow.begin() + 1, t.mode0_shallow.end());
  for (HwTriple r : t.common) {
    if (r == HwTriple{0, 0x1000, 0x2A0A}) r.value = 0x2A04;
    want.push_back(r);
  }
  const auto key = [](const HwTriple& r) { return std::pair(r.reg, r.value >> 8); };
  std::sort(want.begin(), want.end(), [&](const HwTriple& a, const HwTriple& b) { return key(a) < key(b); });
  EXPECT_EQ(std::vector<HwTriple>(t.mode1.begin() + 2, t.mode1.end()), want);
  EXPECT_EQ(std::count(t.mode1.begin(), t.mode1.end(), HwTriple{0, 0x1000, 0x2A0A}), 0);
}

TEST(Model1316Tables, NoTableRowWritesWhatTheDriverWritesItself) {
  // Sensor addresses of bank 0x1000 the driver's own writes use: standby and readout word
  // (0x00, 0x01), the start list's, the window (0x08-0x0B), the shutter (0x18, 0x19), the
  // conversion gain (0x2F), the gain (0x30-0x33) and its range (0x4F).
  const uint8_t own[] = {0x00, 0x01, 0x03, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x18, 0x19, 0x2F,
                         0x30, 0x31, 0x32, 0x33, 0x42, 0x43, 0x44, 0x45, 0x4F, 0x51};
  const group2::Cm2811Tables& t = ReadoutTables1316();
  for (const auto table : {t.mode0_shallow, t.mode0_deep, t.common, t.mode1}) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i].reg != 0x1000 || (table.data() == t.mode1.data() && i == 1)) continue;
      SCOPED_TRACE(::testing::Message() << std::hex << table[i].value);
      EXPECT_EQ(std::count(std::begin(own), std::end(own), table[i].value >> 8), 0);
    }
  }
}

// ---- The driver on its simulated camera ------------------------------------------------------

const testing::Record6224 kRecords1316[] = {{"usb3", 823, "SIM-M1316", true, 1200, 2496, 500, 20},
                                            {"usb2", 824, "SIM-M1316-USB2", false, 14400, 28800, 6000, 5}};

class Model1316DriverTest : public testing::Sensor6224SimTest<group2::Cm2811Driver, &RowCPid1316> {};

TEST_P(Model1316DriverTest, OpensOnItsChipIdWithTheCapabilityByteAndNoRevisionRead) {
  group2::Cm2811Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  size_t byte_requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kVendorRequest)) byte_requests += op.request == 0x10;
  EXPECT_EQ(byte_requests, 1u);
  EXPECT_EQ(d.revision(), 60u);
  EXPECT_EQ(d.GetCaps(), 0x20001u);  // the capability byte 60 adds 0x20000
  // The firmware revision is read from 0xFEFF at every call.
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0100u);
  EXPECT_EQ(Reads(0, 0xFEFF), 4u);  // one register read is two requests
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // A chip id that never comes: 0x8007001F and nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid1316(), 0x1290, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1316DriverTest, TheCapabilityByteAddsItsBitFrom56On) {
  for (const auto& [level, caps] : {std::pair{55, 0x1u}, {56, 0x20001u}}) {
    SCOPED_TRACE(level);
    camsim::Profile profile = *camsim::FindProfile(GetParam().model);
    profile.feature_level = uint8_t(level);
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<group2::Cm2811Driver>(RowCPid1316(), Models().at(GetParam().record), config.get(),
                                                    sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    EXPECT_EQ(driver->GetCaps(), caps);
    driver.reset();
    Unplug();
  }
}

TEST_P(Model1316DriverTest, StartsAtEveryReadoutInBothDepthsWithStampedFramesOfTheWindow) {
  const ModelRecord& model = *Models().at(GetParam().record);
  ASSERT_EQ(model.info.preview, 3u);
  constexpr uint16_t kSelect[] = {1, 2, 3};
  for (uint8_t index = 0; index < 3; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      group2::Cm2811Driver& d = OpenRecord();
      d.m_pixel_format = format;
      stream_ = Stream();
      Start(d, index);
      ASSERT_EQ(d.StartSensor(), S_OK);
      const uint32_t w = model.restab[index].width, h = model.restab[index].height;
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      // The full readout's select follows the depth; the reduced ones do not.
      EXPECT_EQ(Reg(0x2000), index == 0 && deep ? 0u : kSelect[index]);
      EXPECT_EQ(Reg(0xA200) * 4, w);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      ExpectStampedFrames(d, w, h, deep ? 2 : 1);
      stream_.reset();
      EXPECT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Reg(0x0A00), 0u);
      EXPECT_EQ(Reg(0x1000), 0x0001u);
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      driver.reset();
      Unplug();
    }
  }
}

TEST_P(Model1316DriverTest, FrameRateBoundsBandwidthAndThePreciseFrameRate) {
  const testing::Record6224& r = GetParam();
  group2::Cm2811Driver& d = OpenRecord();
  ExpectFrameRateBoundsAndBandwidth(d);
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x2000), 0u);
  EXPECT_EQ(Reg(0x8000), r.line_deep);
  EXPECT_EQ(Reg(0xEC28), r.usb3 ? 2000u : 24000u);
}

TEST_P(Model1316DriverTest, RegionsAlignToTheReadoutsGridAndShrinkTheFrames) {
  group2::Cm2811Driver& d = OpenRecord();
  ExpectAlignedRegions(d);
  // A region of the full readout: the window counted from the right edge, frames of it.
  Start(d, 0);
  const RoiRect roi = d.AlignRoi({100, 100, 300, 200});
  d.WriteRoiRegisters(roi);
  const uint32_t w = uint32_t(roi.right - roi.left), h = uint32_t(roi.bottom - roi.top);
  EXPECT_EQ(Reg(0xA200) * 4, w);
  EXPECT_EQ(Reg(0xA400), h);
  EXPECT_EQ(Reg(0xA600), (6224 - uint32_t(roi.right) + 20) / 4);
  EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / ((h + 56) * GetParam().line8));
  stream_ = Stream();
  ASSERT_EQ(d.StartSensor(), S_OK);
  ExpectStampedFrames(d, w, h, 1);
  stream_.reset();
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200) * 4, 6224u);
}

TEST_P(Model1316DriverTest, TriggerCountThreeStrobeAndVideoAgain) {
  ExpectTriggerCountThreeStrobeAndVideoAgain(OpenRecord());
}

TEST_P(Model1316DriverTest, AStartInTriggerModeArmsTheTriggerAndReloadPulses) {
  ExpectTriggerStartArmsAndReloadPulses(OpenRecord());
}

TEST_P(Model1316DriverTest, TheStillSwitchRunsAtTheStillsFastestRateAndKeepsTheStoredOne) {
  ExpectStillSwitchAndBack(OpenRecord());
}

TEST_P(Model1316DriverTest, ConversionGainBeforeAnyPipelineTakesUnityGain) {
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<group2::Cm2811Driver>(RowCPid1316(), Models().at(GetParam().record), config.get(),
                                                  sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  ASSERT_EQ(driver->pipeline(), nullptr);
  EXPECT_EQ(driver->SetConversionGain(1), S_OK);
  EXPECT_EQ(Reg(0x1000), 0x2F01u);
  EXPECT_EQ(driver->SetConversionGain(0), S_OK);
  EXPECT_EQ(Reg(0x1000), 0x2F00u);
}

TEST_P(Model1316DriverTest, ACancelWhoseFlushFailsStillResumesTheStream) {
  ExpectCancelWithARefusedFlushResumes(OpenRecord());
}

TEST_P(Model1316DriverTest, BurstCountZeroIsRefusedWithNothingWritten) {
  ExpectBurstCountZeroRefused(OpenRecord());
}

TEST_P(Model1316DriverTest, ARefusedGateWriteAtStopStillPutsTheSensorInStandby) {
  group2::Cm2811Driver& d = OpenRecord();
  Start(d, 0);
  ASSERT_EQ(d.StartSensor(), S_OK);
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_EQ(d.StopCamera(), S_OK);  // the standby write's answer
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  EXPECT_EQ(Reg(0x1000), 0x0001u);
  // A refused standby write is the answer.
  faults.stall_after = 1;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StopCamera()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1316DriverTest, ::testing::ValuesIn(kRecords1316),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
