// Camera 1384, camera 13C8's 720 x 540 sensor on the alternate FPGA map, against the
// camera's numbers: the exposure list on its own tick and frame-time registers (precise 0
// and line length 0 included), the sequencer's step registers, the line lengths at 100 %
// that do not follow the depth, the line packing in 1024-byte blocks, the output window
// registers, start tables A (the depth words fixed in it) and C; then the driver on its
// simulated camera over both records: open on chip id 0x287A at 0xFFFF (a wrong one
// refused), start in 8-bit and deep samples with stamped frames, bandwidth, a depth switch
// that writes no sensor register, region, the start in trigger mode with the pulse register
// by register, counts, strobe, the sequencer, the thermometer at 0x301E, stop; no unknown
// request.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "catalogue/model_catalogue.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"
#include "models/common/sim_test_13c6_1467.h"
#include "models/uncooled_f/model_1384.h"

namespace ostrel::models::uncooled_f {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;
using uncooled_e::CPid13C8;
using uncooled_e::Exposure13c8;
using uncooled_e::ExposureInputs13c8;
using uncooled_e::Row13c8;

const Row13c8& Row() { return RowCPid1384(); }

TEST(Model1384Arithmetic, ExposureOnItsOwnTickAndFrameTimeRegisters) {
  // L 1472 is the USB 3 line length at 100 %; 630 lines the full window's minimum frame.
  const struct {
    const char* name;
    ExposureInputs13c8 in;
    Exposure13c8 want;  // rate frame, lines, frame, shutter, ticks, frame ticks
  } cases[] = {
      {"10 ms at 30 fps", {10015, 1472, 300, 630, 540}, {1681, 504, 1681, 1177, 500000, 594747}},
      {"precise 0: the minimum frame", {10015, 1472, 0, 630, 540}, {630, 504, 630, 126, 500000, 594747}},
      {"line length 0: one line in the minimum frame, no frame time",
       {10015, 0, 300, 630, 540},
       {630, 1, 630, 629, 500000, 0}},
      {"1 s fills the frame: lines + 15, shutter 15",
       {1000015, 1472, 300, 630, 540},
       {1681, 50442, 50457, 15, 50000000, 594747}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_e::ExposureOf13c8(c.in), c.want);
  }
  // Shutter 1177 and frame 1681 inside the hold; ticks at 0xEC05 / 0xEC06, the offset's
  // 750 at 0xEC26, the frame time at 0xEC24 / 0xEC25.
  EXPECT_EQ(PairsOf(uncooled_e::ExposureList13c8(Row(), uncooled_e::ExposureOf13c8(cases[0].in))),
            (Pairs{{0x1002, 0x0801},
                   {0x1002, 0x8D99},
                   {0x1002, 0x8E04},
                   {0x1002, 0x8F00},
                   {0x1002, 0x1091},
                   {0x1002, 0x1106},
                   {0x1002, 0x1200},
                   {0x1002, 0x0800},
                   {0xEC05, 0x0007},
                   {0xEC06, 0xA120},
                   {0xEC26, 750},
                   {0xEC24, 0x0009},
                   {0xEC25, 0x133B}}));
  EXPECT_EQ(PairsOf(uncooled_e::SequencerExposureList13c8(Row(), 2, 10015)),
            (Pairs{{0xEC52, 2}, {0xEC41, 0x0007}, {0xEC42, 0xA120}}));
  // The step's gain code plus one: 200 % is code 60.
  EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(Row().io, 3, 200)), (Pairs{{0xEC52, 3}, {0xEC40, 61}}));
  EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(Row().io, 1, 100)), (Pairs{{0xEC52, 1}, {0xEC40, 1}}));
}

TEST(Model1384Arithmetic, LineLengthsPackingAndWindowByRecordAndDepth) {
  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {
      {true, false, 100, 1472}, {true, true, 100, 1472},  {false, false, 100, 5880},
      {false, true, 100, 5880}, {true, false, 50, 2944},  {false, false, 1, 0xFFFE},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent)
                                      << " %");
    EXPECT_EQ(LineLengthFor(uncooled_e::LineLengthBase13c8(Row(), c.usb3, c.deep), c.percent), c.line);
  }
  EXPECT_EQ(Row().blank_lines, 90u);
  // The line in 1024-byte blocks: rest x 256 + whole blocks at 0x5C00, blocks x rows at 0x5E00.
  const struct {
    uint32_t w, h;
    bool deep;
    Pairs want;
  } packings[] = {
      {720, 540, true, {{0x5C00, 0x1A01}, {0x5E00, 1080}}},
      {720, 540, false, {{0x5C00, 0x2D00}, {0x5E00, 540}}},
      {512, 32, true, {{0x5C00, 0x0001}, {0x5E00, 32}}},
      {256, 32, false, {{0x5C00, 0x1000}, {0x5E00, 32}}},
  };
  for (const auto& c : packings) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : ""));
    EXPECT_EQ(PairsOf(uncooled_e::PackingList13c8(Row(), c.w, c.h, c.deep)), c.want);
  }
  const Pairs window = PairsOf(uncooled_e::WindowList13c8(Row(), 256, 32, 16, 500));
  ASSERT_EQ(window.size(), 13u);
  EXPECT_EQ(Pairs(window.begin() + 9, window.end()), (Pairs{{0xA200, 64}, {0xA400, 32}, {0xA600, 0}, {0xA800, 10}}));
}

TEST(Model1384Arithmetic, StartTablesWithTheDepthWordsFixed) {
  const auto a = StartTableA1384();
  ASSERT_EQ(a.size(), 28u);
  EXPECT_EQ(PairsOf(HwList().Append(a.first(6))),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x0D28}, {0x1002, 0x104A}, {0x1002, 0x1102}, {0x1002, 0x1601},
                   {0x1002, 0x7908}}));
  EXPECT_EQ(PairsOf(HwList().Append(a.last(1))), (Pairs{{0x1012, 0xC800}}));
  EXPECT_EQ(PairsOf(HwList().Append(StartTableC1384())),
            (Pairs{{0x1002, 0x0531}, {0x1002, 0x0C01}, {0x1002, 0x0E01}, {0x1002, 0x1601}, {0x1002, 0x1B01},
                   {0x1002, 0x1C40}, {0x1002, 0x36C0}, {0x1004, 0x5400}, {0x1004, 0x5500}, {0x1002, 0x22F0},
                   {0x1004, 0x1208}}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record1384 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record1384& r, std::ostream* out) { *out << r.name; }

const Record1384 kRecords1384[] = {{"M1384", 807, "SIM-M1384", true}, {"M1384_USB2", 808, "SIM-M1384-USB2", false}};

class Model1384DriverTest : public uncooled_e::testing::SimTest13c6<CPid13C8, Row13c8>,
                            public ::testing::WithParamInterface<Record1384> {
 protected:
  CPid13C8& OpenRecord() { return Open(GetParam().record, GetParam().model, Row()); }
  CPid13C8& StartedAt(uint8_t format = 0) { return Started(OpenRecord(), 0, format); }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model1384DriverTest, OpensOnItsChipIdAt0xFFFFWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M1384"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13C8& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFF00), 0u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.GetCaps() & uncooled_e::kCaps13c8, uncooled_e::kCaps13c8);
  EXPECT_EQ(d.line_length(), 1470u);
  EXPECT_EQ(d.min_frame(), 630u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x287B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1384DriverTest, StartsIn8BitAndDeepWithTheDepthFixedInItsTables) {
  const struct {
    uint8_t format;
    uint32_t period, packing, rows;  // the ring's frames less one, the packing words
  } depths[] = {{0, 1302, 0x2D00, 540}, {2, 653, 0x1A01, 1080}};
  for (const auto& c : depths) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format));
    CPid13C8& d = StartedAt(c.format);
    const bool deep = c.format != 0;
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // Standby, then table A with the deep depth words whatever the samples' depth.
    const Values bank2 = ValuesOf(0, 0x1002);
    ASSERT_GE(bank2.size(), 6u);
    EXPECT_EQ(Values(bank2.begin(), bank2.begin() + 6), (Values{0x0001, 0x0C01, 0x0D28, 0x104A, 0x1102, 0x1601}));
    EXPECT_EQ(bank2.back(), 0x0A00u);
    EXPECT_EQ(ValuesOf(0, 0x1004).front(), 0x1A00u);  // table A's, not table C's 0x5400 first
    EXPECT_EQ(ValuesOf(0, 0x1F01), Values{});         // table C of this board has no 0x1F01
    EXPECT_EQ(Reg(0xA200), 180u);
    EXPECT_EQ(Reg(0xA400), 540u);
    EXPECT_EQ(Reg(0xA800), 10u);
    EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
    EXPECT_EQ(Reg(0x5C00), c.packing);
    EXPECT_EQ(Reg(0x5E00), c.rows);
    EXPECT_TRUE(ValuesOf(0, 0x5A00).empty());
    EXPECT_EQ(Reg(0xB600), c.period);
    EXPECT_EQ(d.ring_period(), c.period);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // Bandwidth 100 %: 1472 / 5880 whatever the depth, the minimum frame 540 + 90.
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const uint32_t line = GetParam().usb3 ? 1472 : 5880;
    EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x0801, 0x1400u | (line & 0xFF), 0x1500u | (line >> 8), 0x0800}));
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.min_frame(), 630u);
    EXPECT_EQ(d.reference_line_length(), line);
    EXPECT_EQ(d.GetMaxFrameRate(), uncooled_d::MaxFrameRate742M(630, line));
    ASSERT_EQ(d.SetPrecise(50), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10015), S_OK);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), 500000u);
    EXPECT_TRUE(ValuesOf(mark, 0xEC10).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEC0C).empty());
    EXPECT_EQ(Reg(0xEC26), 750u);
    // Gain 200 %: code 60 inside the hold.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1004), (Values{0x0400 | 60, 0x0500}));
    ExpectFrames(d, 3, 720, 540, c.format, 33000);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1384DriverTest, ADepthSwitchWritesOnlyTheSampleDepth) {
  CPid13C8& d = StartedAt();
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // Only the line length's hold pairs reach the sensor's bank.
  const Values bank2 = ValuesOf(mark, 0x1002);
  ASSERT_EQ(bank2.size(), 4u);
  EXPECT_EQ(bank2.front(), 0x0801u);
  EXPECT_EQ(Reg(0x5C00), 0x1A01u);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model1384DriverTest, RegionTriggerStrobeSequencerAndThermometer) {
  CPid13C8& d = StartedAt();
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(ValuesOf(mark, 0x1005),
            (Values{0x0003, 0x1010, 0x1100, 0x12F4, 0x1301, 0x1414, 0x1501, 0x162C, 0x1700}));
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA400), 32u);
  EXPECT_EQ(Reg(0x5C00), 0x1000u);
  EXPECT_EQ(Reg(0x5E00), 32u);
  EXPECT_EQ(d.min_frame(), 122u);
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 180u);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 10000u);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  ExpectCountOfThree(d, 0xDA, 720, 540);
  ExpectExternalThenContinuous(d, 0);
  ExpectSequencerStep(d, 1, 10015, 200);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 500000u);
  EXPECT_EQ(Reg(0xEC40), 61u);
  ExpectSequencerOffThenVideo(d, 0xEC06, 720, 540);
  mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x1D01, 0x1D00}));
  EXPECT_GE(Reads(mark, 0x301E), 1u);
  EXPECT_GE(Reads(mark, 0x301F), 1u);
  EXPECT_EQ(Reads(mark, 0x111E), 0u);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model1384DriverTest, StartsInTriggerModeWithThePulseRegisterByRegister) {
  CPid13C8& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  ExpectTriggerStartWithOnePulse(d, 0xEC06, 85u * 50);
  // 0xEC0A's three values came as single writes, none inside a pair request.
  size_t single = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    single += op.address == 0xEC0A && op.request != 0xDA;
  }
  EXPECT_EQ(single, 3u);
}

TEST_P(Model1384DriverTest, AFailedCancelStillLiftsTheLegacyStop) { ExpectFailedCancelLiftsTheLegacyStop(StartedAt()); }

TEST_P(Model1384DriverTest, ARefusedLineLengthIsAnswered) { ExpectRefusedLineLengthAnswered(StartedAt(), 0xEC06); }

TEST_P(Model1384DriverTest, ARevisionWordThatNeverComesFailsTheOpen) {
  ExpectARevisionThatNeverComesFailsTheOpen(GetParam().record, GetParam().model, Row());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1384DriverTest, ::testing::ValuesIn(kRecords1384),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
