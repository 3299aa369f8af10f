// Cameras 1223 and 1221: the arithmetic against the camera's numbers (exposure lines, frame
// length, shutter, ticks and the frame-timing word on both sides of FPGA 0x0700, with
// precise 0 and line length 0; gain codes with the floor; line length by record, readout
// and depth with the frame-rate bounds; the sensor's crop and the FPGA's window per row;
// the start and readout tables), then the drivers on their simulated cameras over both
// records of each and an FPGA below 0x0700: open on chip id 0x178B (a wrong or silent one
// refused), start at both readouts in 8-bit and deep samples with stamped frames, the
// worked exposure on the wire, bandwidth answering its first refused write, a region
// counted from the right edge, realtime, the depth switch, trigger modes (an unknown one
// still lifting the legacy stop), counts with the mixed trigger, the sequencer, strobe,
// the black level and Bayer processing of 1221, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/frame/gain_codes.h"
#include "models/common/model_1457.h"
#include "models/common/service_aliases.h"
#include "models/common/model_1386_1408_test_support.h"
#include "models/common/sim_test_178b_records.h"
#include "models/uncooled_f/group_f_shared_128a.h"
#include "models/uncooled_f/model_1223.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using uncooled_e::Exposure178b;
using uncooled_e::ExposureInputs1408;
using uncooled_e::ExposureOf1408;
using Values = std::vector<uint32_t>;
using Rows = std::vector<uint16_t>;  // register, value, register, value ...

Rows Flat(const HwList& list) {
  Rows r;
  for (const HwTriple& t : list.triples()) r.insert(r.end(), {t.reg, t.value});
  return r;
}

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model1223Arithmetic, ExposureFrameShutterTicksAndFrameTimingWordByVersion) {
  const struct {
    const char* name;
    ExposureInputs1408 in;  // time, H, precise, Vmin, resolution, deep, version, burst count
    Exposure178b want;      // ticks, rate frame, lines, frame, shutter, frame-timing word
  } cases[] = {
      {"10 ms at 212, precise 300, from 0x0700: M = (V + 4528) x H - T",
       {10000, 212, 300, 2128, 0, false, 0x0700, 0},
       {270000, 4245, 1272, 4245, 2973, 1589876}},
      {"below 0x0700, burst count 0: M = 2128 x H", {10000, 212, 300, 2128, 0, false, 0x06FF, 0},
       {270000, 4245, 1272, 4245, 2973, 2128u * 212}},
      {"below 0x0700, burst count 0, 1 s: still 2128 x H", {1000000, 212, 300, 2128, 0, false, 0x06FF, 0},
       {27000000, 4245, 127357, 127365, 8, 2128u * 212}},
      {"below 0x0700, burst count 3: (3V + 2128) x H", {10000, 212, 300, 2128, 0, false, 0x06FF, 3},
       {270000, 4245, 1272, 4245, 2973, (3u * 4245 + 2128) * 212}},
      {"deep at the full frame: offset 151", {10000, 424, 150, 2128, 0, true, 0x0700, 0},
       {270000, 4245, 636, 4245, 3609, (4245u + 4528) * 424 - 270000}},
      {"binned: offset 142", {10000, 205, 300, 2200, 1, false, 0x0700, 0},
       {270000, 4390, 1316, 4390, 3074, (4390u + 4528) * 205 - 270000}},
      // The last line that counts back (L = V - 8), then the frame stretched past it.
      {"L = V - 8: shutter 8, the frame kept", {16655, 212, 1000, 2128, 0, false, 0x0700, 0},
       {449685, 2128, 2120, 2128, 8, 961387}},
      {"L = V - 7: the frame is L + 8", {16663, 212, 1000, 2128, 0, false, 0x0700, 0},
       {449901, 2128, 2121, 2129, 8, 961383}},
      {"precise 0: the minimum frame", {1000, 212, 0, 2128, 0, false, 0x0700, 0},
       {27000, 2128, 126, 2128, 2002, (2128u + 4528) * 212 - 27000}},
      {"line length 0: one line, the minimum frame, no frame-timing count", {1000, 0, 300, 2128, 0, false, 0x0700, 0},
       {27000, 2128, 1, 2128, 2127, 0}},
      {"0 us: one line", {0, 212, 300, 2128, 0, false, 0x0700, 0}, {0, 4245, 1, 4245, 4244, (4245u + 4528) * 212}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf1408(c.in), c.want);
  }
}

TEST(Model1223Arithmetic, GainCodesUnderTheHoldWithTheFloor) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {150, 35}, {200, 60}, {1000, 200}, {99, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(Flat(uncooled_e::GainList178b(c.gain)),
              (Rows{0x3007, 1, 0x301F, uint16_t(c.code & 0xFF), 0x3020, uint16_t(c.code >> 8), 0x3007, 0}));
    EXPECT_EQ(GainCodeOf(kTenthDb0142Gain, c.gain), c.code);  // the sequencer's code, no offset
  }
}

TEST(Model1223Arithmetic, LineLengthsByRecordReadoutAndDepthWithTheFrameRateBounds) {
  const struct {
    const uncooled_e::Row1408* row;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t base;
  } cases[] = {
      {&RowCPid1223(), true, 0, false, 212},  {&RowCPid1223(), true, 0, true, 424},
      {&RowCPid1223(), true, 1, false, 205},  {&RowCPid1223(), true, 1, true, 205},
      {&RowCPid1223(), false, 0, false, 2400}, {&RowCPid1223(), false, 0, true, 4800},
      {&RowCPid1223(), false, 1, false, 580}, {&RowCPid1223(), false, 1, true, 1160},
      {&RowCPid1221(), true, 0, false, 215},  {&RowCPid1221(), true, 0, true, 430},
      {&RowCPid1221(), true, 1, false, 205},  {&RowCPid1221(), false, 0, false, 2400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " usb3 " << c.usb3 << " index " << int(c.resolution)
                                      << " deep " << c.deep);
    EXPECT_EQ(uncooled_e::RowBaseLine1408(*c.row, c.usb3, c.resolution, c.deep), c.base);
  }
  // Odd line lengths grow by one; 0xFFFE at most.
  EXPECT_EQ(LineLengthFor(212, 100), 212u);
  EXPECT_EQ(LineLengthFor(215, 100), 216u);
  EXPECT_EQ(LineLengthFor(212, 33), 642u);
  EXPECT_EQ(LineLengthFor(4800, 1), 0xFFFEu);
  const struct {
    const char* name;
    uint32_t min_frame, line, base, max, min;
  } bounds[] = {
      {"USB 3, 8 bits, 100 %", 2128, 212, 212, 598, 10},
      {"USB 2", 2128, 2400, 2400, 52, 1},
      {"binned", 2200, 205, 205, 598, 11},
      {"line length 0", 2128, 0, 212, 0, 10},
      {"base 0", 2128, 212, 0, 598, 1},
  };
  for (const auto& c : bounds) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_d::MaxFrameRate270M(c.min_frame, c.line), c.max);
    EXPECT_EQ(uncooled_d::MinFrameRate270M(c.base), c.min);
  }
  EXPECT_EQ(uncooled_c::MinFrame1457(0, 2048), 2128u);
  EXPECT_EQ(uncooled_c::MinFrame1457(0, 512), 592u);
  EXPECT_EQ(uncooled_c::MinFrame1457(1, 512), 2200u);
}

// The window a region writes, the sensor's crop and the FPGA's window with each row's crop.
TEST(Model1223Arithmetic, RegionsWindowsAndCropsPerRow) {
  const struct {
    const char* name;
    RoiRect rect;
    uint8_t resolution;
    uncooled_c::Window1457 want;
  } regions[] = {
      {"{16, 0, 3072, 2048}: the horizontal start 0 from the right edge", {16, 0, 3072, 2048}, 0, {3056, 2048, 0, 0}},
      {"all zero: the whole frame", {0, 0, 0, 0}, 0, {3072, 2048, 0, 0}},
      {"from the right edge", {0, 0, 1024, 512}, 0, {1024, 512, 2048, 0}},
      {"binned: from the left", {96, 40, 608, 300}, 1, {512, 260, 96, 40}},
      {"binned, all zero", {0, 0, 0, 0}, 1, {1536, 1024, 0, 0}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_c::RoiWindow1457(c.rect, c.resolution), c.want);
  }
  // The full frame's crop: x, y, width + 34 and height + 16, low byte then high byte.
  EXPECT_EQ(Flat(uncooled_e::SensorCropList178b(3056, 2048, 0, 0, false)),
            (Rows{0x31A5, 1, 0x31A4, 1, 0x319C, 0, 0x319D, 0, 0x31A0, 0, 0x31A1, 0, 0x319E, 0x12, 0x319F, 0x0C, 0x31A2,
                  0x10, 0x31A3, 0x08}));  // 3090 = 0x0C12, 2064 = 0x0810
  // Binned the sensor's window stays whole whatever the region.
  EXPECT_EQ(Flat(uncooled_e::SensorCropList178b(512, 260, 96, 40, true)),
            (Rows{0x31A5, 1, 0x31A4, 1, 0x319C, 0, 0x319D, 0, 0x31A0, 0, 0x31A1, 0, 0x319E, 0x20, 0x319F, 0x0C, 0x31A2,
                  0x10, 0x31A3, 0x08}));
  const struct {
    const uncooled_e::Row1408* row;
    uint8_t resolution;
    Rows want;
  } outputs[] = {
      {&RowCPid1223(), 0, {0xA200, 764, 0xA400, 2048, 0xA600, 1, 0xA800, 20}},
      {&RowCPid1223(), 1, {0xA200, 764, 0xA400, 2048, 0xA600, 25, 0xA800, 50}},
      {&RowCPid1221(), 0, {0xA200, 764, 0xA400, 2048, 0xA600, 1, 0xA800, 19}},
      {&RowCPid1221(), 1, {0xA200, 764, 0xA400, 2048, 0xA600, 26, 0xA800, 49}},
  };
  for (const auto& c : outputs) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.resolution));
    EXPECT_EQ(Flat(uncooled_e::OutputList1408(c.row->crop, c.resolution, 3056, 2048, 96, 40)), c.want);
  }
  // The group's grid: 16 columns, 4 rows, at least 256 x 32; at the right edge grown leftwards.
  uncooled_a::testing::ExpectRect(AlignRoiF({5, 3, 37, 61}, 3072, 2048), {0, 0, 256, 64});
  uncooled_a::testing::ExpectRect(AlignRoiF({3000, 2000, 3072, 2048}, 3072, 2048), {2816, 2000, 3072, 2048});
  uncooled_a::testing::ExpectRect(AlignRoiF({1500, 1000, 1536, 1024}, 1536, 1024), {1280, 992, 1536, 1024});
}

TEST(Model1223Arithmetic, StartAndReadoutTables) {
  const HwList a1223 = uncooled_e::SensorTableA1408(RowCPid1223());
  const HwList a1221 = uncooled_e::SensorTableA1408(RowCPid1221());
  ASSERT_EQ(a1223.triples().size(), kTableARows1223);
  ASSERT_EQ(a1221.triples().size(), kTableARows1223 - 1);  // without the first wait
  const Rows a = Flat(a1223);
  EXPECT_EQ((Rows(a.begin(), a.begin() + 6)), (Rows{0xFFFF, 5, 0x3011, 0x00, 0x301B, 0x00}));
  EXPECT_EQ((Rows(a.end() - 4, a.end())), (Rows{0x33B9, 0x00, 0xFFFF, 5}));
  EXPECT_EQ((Rows(a.begin() + 36, a.begin() + 48)),  // 0x32E8-0x32EC = 0 each, then 0x32EE
            (Rows{0x32E8, 0, 0x32E9, 0, 0x32EA, 0, 0x32EB, 0, 0x32EC, 0, 0x32EE, 0}));
  const Rows a0 = Flat(a1221);
  EXPECT_EQ((Rows(a0.begin(), a0.begin() + 2)), (Rows{0x3011, 0x00}));
  const Rows b = Flat(uncooled_e::SensorTableB1408());
  ASSERT_EQ(b.size(), 2 * kTableBRows1223);
  EXPECT_EQ((Rows(b.begin(), b.begin() + 4)), (Rows{0x310C, 0x01, 0x33BE, 0x21}));
  EXPECT_EQ((Rows(b.end() - 4, b.end())), (Rows{0x33DA, 0x06, 0xFFFF, 5}));
  EXPECT_EQ(Flat(uncooled_e::SensorTableCOf1408(RowCPid1223())),
            (Rows{0x3007, 1, 0x3004, 0, 0x3059, 2, 0x3066, 6, 0x301B, 0x1E, 0x3015, 0x10, 0x3016, 0}));
  EXPECT_EQ(Flat(uncooled_e::SensorTableCOf1408(RowCPid1221())),
            (Rows{0x3007, 1, 0x3004, 0, 0x3059, 2, 0x3066, 6, 0x301B, 0x1E}));
  const struct {
    uint8_t resolution;
    bool deep;
    Rows want;
  } modes[] = {
      {0, false, {0x300D, 0, 0x3059, 0, 0x300E, 0x00, 0x300F, 0x02, 0x3010, 0x00, 0x3101, 0x30}},
      {0, true, {0x300D, 2, 0x3059, 2, 0x300E, 0x00, 0x300F, 0x02, 0x3010, 0x00, 0x3101, 0x30}},
      {1, false, {0x300D, 5, 0x3059, 2, 0x300E, 0x23, 0x300F, 0x02, 0x3010, 0x01, 0x3101, 0x30}},
      {1, true, {0x300D, 5, 0x3059, 2, 0x300E, 0x23, 0x300F, 0x02, 0x3010, 0x01, 0x3101, 0x30}},
  };
  for (const auto& c : modes) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.resolution) << " deep " << c.deep);
    EXPECT_EQ(Flat(uncooled_e::ReadoutRows1408(c.resolution, c.deep)), c.want);
  }
}

// ---- Driver ---------------------------------------------------------------------------------------

using Record1223 = uncooled_e::testing::Record178b<uncooled_e::Row1408>;

const Record1223 kRecords1223[] = {
    {"M1223", 926, "SIM-M1223", &RowCPid1223(), true, 0x0700},
    {"M1223_USB2", 927, "SIM-M1223-USB2", &RowCPid1223(), false, 0x0700},
    {"M1223_FPGA_06FF", 926, "SIM-M1223-V06FF", &RowCPid1223(), true, 0x06FF},
    {"M1221", 928, "SIM-M1221", &RowCPid1221(), true, 0x0700},
    {"M1221_USB2", 929, "SIM-M1221-USB2", &RowCPid1221(), false, 0x0700},
    {"M1221_FPGA_06FF", 928, "SIM-M1221-V06FF", &RowCPid1221(), true, 0x06FF},
};

class Model1223DriverTest : public uncooled_e::testing::Sim178bRecordTest<uncooled_e::CPid1408, uncooled_e::Row1408> {
 protected:
  bool Colour() const { return GetParam().row == &RowCPid1221(); }
};

TEST_P(Model1223DriverTest, OpensOnItsChipIdAndKeepsItsVersion) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(Colour() ? "M1221" : "M1223"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  uncooled_e::CPid1408& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);  // the capability byte
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);   // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, GetParam().version);
  // The capability byte 60 adds the base's 0x20000.
  EXPECT_EQ(d.GetCaps(), Later() ? 0x30020803u : 0x20801u);
  EXPECT_EQ(d.m_clock_factor, 27.0);
  EXPECT_EQ(d.line_length(), 207u);
  EXPECT_EQ(d.min_frame(), 2128u);
  EXPECT_EQ(d.base_line(), 212u);
  EXPECT_EQ(d.window_width(), 3072u);
  EXPECT_EQ(d.window_height(), 2048u);
  EXPECT_EQ(d.frame_count(), 0u);
  EXPECT_TRUE(Writes(0).empty());
  // No still form: the still switch writes nothing.
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x178A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// A chip id or a version word that never comes fails the open; nothing kept, nothing written.
TEST_P(Model1223DriverTest, AChipIdOrVersionThatNeverComesFailsTheOpen) {
  ExpectAChipIdOrVersionThatNeverComesFailsTheOpen(GetParam().record, GetParam().model, *GetParam().row);
}

TEST_P(Model1223DriverTest, StartsAtBothReadoutsInBothDepthsWithStampedFramesOfTheWindow) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << " format " << int(format));
      const bool deep = format != 0;
      const bool binned = resolution != 0;
      const uint32_t w = binned ? 1536 : 3072, h = binned ? 1024 : 2048;
      uncooled_e::CPid1408& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      // 1223 sets the sensor's clocks and selects readout 3 first; 1221 does neither.
      EXPECT_EQ(I2cValues(0, 0x3004), Colour() ? Values{0} : (Values{0x0F, 0}));
      EXPECT_EQ(ValuesOf(0, 0x2000), Colour() ? Values{binned ? 1u : 0u} : (Values{3, binned ? 1u : 0u}));
      EXPECT_EQ(I2c(0x33B9), 0u);  // table A's last row
      EXPECT_EQ(I2c(0x33DA), 6u);  // table B's
      EXPECT_EQ(I2c(0x301B), 0x1Eu);  // table C's
      EXPECT_EQ(I2c(0x3015), Colour() ? 0u : 0x10u);  // 1221: the kept black level (0 here)
      EXPECT_EQ(I2c(0x300D), binned ? 5u : deep ? 2u : 0u);
      EXPECT_EQ(I2c(0x3059), binned || deep ? 2u : 0u);
      EXPECT_EQ(I2c(0x300E), binned ? 0x23u : 0u);
      EXPECT_EQ(I2c(0x3010), binned ? 1u : 0u);
      EXPECT_EQ(I2c(0x3101), 0x30u);
      EXPECT_EQ(I2cValues(0, 0x3000), Colour() ? (Values{6, 0}) : (Values{7, 6, 0}));
      EXPECT_EQ(I2cValues(0, 0x3007).back(), 0u);  // the hold released
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      // The FPGA's crop start: 1223 from column (x + 4) / 4 and row 10 binned, row 20 at the
      // full frame; 1221 from (x + 8) / 4, row 9 and row 19.
      EXPECT_EQ(Reg(0xA600), binned ? (Colour() ? 2u : 1u) : 1u);
      EXPECT_EQ(Reg(0xA800), binned ? (Colour() ? 9u : 10u) : (Colour() ? 19u : 20u));
      EXPECT_EQ(I2c(0x319E) | I2c(0x319F) << 8, binned ? 3104u : 3072u + 34);
      EXPECT_EQ(I2c(0x31A2) | I2c(0x31A3) << 8, binned ? 2064u : 2048u + 16);
      // Frame slots of the window from 0x0700 only; the line packing always.
      const RingLayout ring = FrameRing(uint64_t(w) * h * (deep ? 2 : 1));
      EXPECT_EQ(ValuesOf(0, 0xB600).empty(), !Later());
      if (Later()) {
        EXPECT_EQ(Reg(0xB600), ring.depth);
      }
      EXPECT_EQ(d.frame_count(), Later() ? ring.depth : 0u);
      // The packing word r x 256 + q and the rows h x (q, one more when r is not 0).
      const uint32_t packing = binned ? (deep ? 0x0003 : 0x2001) : (deep ? 0x0006 : 0x0003);
      const uint32_t packed_rows = binned ? (deep ? 3 * 1024 : 2 * 1024) : (deep ? 6 * 2048 : 3 * 2048);
      EXPECT_EQ(Reg(0x5C00), packing);
      EXPECT_EQ(Reg(0x5E00), packed_rows);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // 1221's Bayer processing: Bayer code 4, demosaic code 2.
      EXPECT_EQ(ValuesOf(0, 0xF400), Colour() ? Values{4} : Values{});
      EXPECT_EQ(ValuesOf(0, 0xF600), Colour() ? Values{2} : Values{});
      ExpectTheStartedLineFramesAndStop(
          d, uncooled_e::RowBaseLine1408(*GetParam().row, GetParam().usb3, resolution, deep), binned,
                                        deep);
    }
  }
}

// 10,000 us at line length 212, precise 300 and the minimum frame 2128, as the camera
// takes it register by register.
TEST_P(Model1223DriverTest, TheWorkedExposureOnTheWire) {
  if (!GetParam().usb3 || Colour()) GTEST_SKIP() << "the worked example is camera 1223's on USB 3";
  uncooled_e::CPid1408& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  ASSERT_EQ(d.line_length(), 212u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c),
            (group2::testing::WriteList{{0x3007, 1}, {0x3034, 0x9D}, {0x3035, 0x0B}, {0x3036, 0}, {0x3007, 0}}));
  if (Later()) {
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4000, 0},
                                                        {0x5000, 0x1095},
                                                        {0xEC05, 0x0004},
                                                        {0xEC06, 0x1EB0},
                                                        {0xEC2B, 0x0B9D},
                                                        {0xEC2A, 0},
                                                        {0xEC24, 0},
                                                        {0xEC29, 0x0018},
                                                        {0xEC25, 0x4274}}));
  } else {
    // The burst count never set: M = 2128 x 212 = 451,136 = 0x0006E240.
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x4000, 0},
                                                        {0x5000, 0x1095},
                                                        {0xEC05, 0x0004},
                                                        {0xEC06, 0x1EB0},
                                                        {0xEC42, 0x0B9D},
                                                        {0xEC24, 0},
                                                        {0xEC29, 0x0006},
                                                        {0xEC25, 0xE240}}));
  }
  EXPECT_EQ(d.GetMaxFrameRate(), 598u);
  EXPECT_EQ(d.GetMinFrameRate(), 10u);
  // Precise 0 (before a frame rate is set): the minimum frame, no division.
  d.m_precise = 0;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Pair(0x4000, 0x5000), 2128u);
}

TEST_P(Model1223DriverTest, BandwidthExposureGainRegionRealtimeAndDepth) {
  uncooled_e::CPid1408& d = StartedAt(0, 0);
  // The frame-rate bounds of the line length and its base; 50 % doubles the line length and
  // applies the frame rate again; exposures from 0 to 2 s.
  const uint32_t base = uncooled_e::RowBaseLine1408(*GetParam().row, GetParam().usb3, 0, false);
  EXPECT_EQ(d.GetMaxFrameRate(), 270000000u / (2128 * LineLengthFor(base, 100)));
  EXPECT_EQ(d.GetMinFrameRate(), 270000000u / (base * 131070) + 1);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), 2 * base);
  EXPECT_EQ(Reg(0x8000), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  for (const uint32_t t : {0u, 1000u, 100000u, 2000000u}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
    ExpectExposureOnTheWire(d, t);
  }
  // Below 0x0700 the later shutter registers stay untouched.
  EXPECT_EQ(ValuesOf(0, 0xEC2B).empty(), !Later());
  EXPECT_EQ(ValuesOf(0, 0xEC2A).empty(), !Later());
  ExpectTheGainOnTheSensor(d, 150, 35);
  ExpectTheGainOnTheSensor(d, 1000, 200);
  // {16, 0, 3072, 2048}: the sensor's horizontal start 0 and width + 34 = 3090.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 0, 3072, 2048}));
  EXPECT_EQ(I2c(0x319C) | I2c(0x319D) << 8, 0u);
  EXPECT_EQ(I2c(0x319E) | I2c(0x319F) << 8, 3090u);
  EXPECT_EQ(Reg(0xA200), 3056u / 4);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());  // the bandwidth re-applied the exposure
  ExpectStampedFrames(d, 3056, 2048, 1);
  // From the right edge; the minimum frame follows the window.
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 512}));
  EXPECT_EQ(I2c(0x319C) | I2c(0x319D) << 8, 2048u);
  EXPECT_EQ(d.min_frame(), 512u + 80);
  if (Later()) {
    EXPECT_EQ(Reg(0xB600), FrameRing(1024u * 512).depth);
  }
  ExpectStampedFrames(d, 1024, 512, 1);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 768u);
  EXPECT_EQ(d.min_frame(), 2128u);
  // Realtime: from 0x0700 no frames in the slots, then the slots again; below it 0xB000.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{Later() ? 0xB600u : 0xB000u, Later() ? 0u : 1u}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{Later() ? 0xB600u : 0xB000u, Later() ? d.frame_count() : 0u}}));
  // Deep samples at the full frame: the whole start-up again with its sleeps, then the
  // bandwidth.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  const uint64_t before = win::SteadyMs();
  d.SetHighBitDepth(true);
  EXPECT_GE(win::SteadyMs() - before, Colour() ? 35u : 45u);  // tables A, B and D
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x33B9), Values{0});  // table A again
  EXPECT_EQ(I2cValues(mark, 0x300D), Values{2});
  EXPECT_EQ(I2cValues(mark, 0x3000), Colour() ? (Values{6, 0}) : (Values{7, 6, 0}));
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? (Colour() ? 430u : 424u) : 4800u);
  ExpectStampedFrames(d, 3072, 2048, 2);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Binned, a depth change writes the depth word alone before the bandwidth.
TEST_P(Model1223DriverTest, ABinnedDepthChangeWritesTheDepthWordOnly) {
  ExpectABinnedDepthChangeWritesTheDepthWordOnly(StartedAt(1, 0), GetParam().usb3 ? 206u : 1160u);
}

// Every write of the bandwidth goes out; the first refused one is answered and the frame
// rate is not applied (the camera answered 0 and set the frame rate all the same).
TEST_P(Model1223DriverTest, ARefusedBandwidthWriteIsAnsweredAndTheFrameRateNotApplied) {
  ExpectARefusedBandwidthWriteIsAnswered(
      StartedAt(0, 0), LineLengthFor(uncooled_e::RowBaseLine1408(*GetParam().row, GetParam().usb3, 0, false), 100));
}

TEST_P(Model1223DriverTest, TriggerModesCountsMixedTriggerSequencerAndStrobe) {
  uncooled_e::CPid1408& d = StartedAt(0, 0);
  ExpectSoftwareTriggerEntered(d);
  ExpectACountOfThreeWithOnePulse(d);
  ExpectAZeroBurstCountRefused(d);
  // External from the line without the mixed flag: the count and no pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Later() ? Values{0} : Values{});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // With the mixed flag: from 0x0700 the flag at 0xEC30 and a count's pulse; below neither.
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Later() ? Values{1} : Values{});
  EXPECT_TRUE(ValuesOf(mark, 0xEC29).empty());  // a word of the frame-timing count here
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(4), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), Later() ? (Values{0, 1, 0}) : Values{});
  d.m_mixed_trigger = 0;
  ExpectContinuousThenCancel(d);
  // The sequencer: its mode, a step's nine pairs and its gain code.
  ExpectASequencerStep(d, 150, 35);
  const Exposure178b step = ExposureOf1408({1000, d.line_length(), d.m_precise, d.min_frame(), 0, false,
                                            GetParam().version, d.m_burst_count});
  EXPECT_EQ(Reg(0xEC43) | (Reg(0xEC46) << 16), step.shutter);
  EXPECT_EQ(Engine(0xEC45, 0xEC44), step.frame);
  EXPECT_EQ(Engine(0xEC38, 0xEC39), uint64_t(d.line_length()) * step.shutter);
  ExpectVideoAgainAfterTheSequencer(d);
}

// A mode the camera does not know changes nothing and the legacy stop is lifted again.
TEST_P(Model1223DriverTest, AnUnknownTriggerModeStillLiftsTheLegacyStop) {
  uncooled_e::CPid1408& d = StartedAt(0, 0);
  d.m_trigger_mode = 3;
  const size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  ExpectOneLegacyHold(mark);
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
  ExpectStampedFrames(d, 3072, 2048, 1);
}

// Video mode whose sequencer write (in place) is refused: no exposure and gain again, the
// flush and the legacy start all the same.
TEST_P(Model1223DriverTest, ARefusedSequencerWriteInVideoModeStillLiftsTheLegacyStop) {
  if (!Later()) GTEST_SKIP() << "the sequencer write is the later map's";
  uncooled_e::CPid1408& d = StartedAt(0, 0);
  const auto enter_video = [&] {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    d.m_trigger_mode = 0;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    return mark;
  };
  // Where the sequencer write goes out among the switch's requests.
  size_t requests_before = 0;
  bool found = false;
  for (const camsim::Op& op : cam->trace().Since(enter_video())) {
    if (op.kind == camsim::OpKind::kVendorRequest) ++requests_before;
    if (op.kind == camsim::OpKind::kRegisterWrite && op.address == 0xEC50) {
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  d.m_trigger_mode = 0;
  camsim::Faults faults;
  faults.stall_after = uint32_t(requests_before - 1);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC50).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC06).empty());
  ExpectOneLegacyHold(mark);
  ExpectStampedFrames(d, 3072, 2048, 1);
}

TEST_P(Model1223DriverTest, ARefusedCountSendsNoPulseAndARefusedRearmLiftsTheLegacyStop) {
  uncooled_e::CPid1408& d = StartedAt(0, 0);
  ExpectARefusedCountSendsNoPulseAndARefusedCancelRestarts(d, 0x01);  // legacy stop and start
}

// A start in trigger mode arms the trigger with the kept source after 0xEE00.
TEST_P(Model1223DriverTest, AStartInTriggerModeArmsTheTrigger) {
  ExpectAStartInTriggerModeArmsTheTrigger(OpenRecord());
}

// A refused sensor table (every sensor write) ends the start.
// The mode's sensor rows go out whatever the select answered.
TEST_P(Model1223DriverTest, TheModeRowsGoOutPastARefusedReadoutSelect) {
  ExpectARefusedReadoutSelect(StartedAt(1, 0), true);
}

TEST_P(Model1223DriverTest, ARefusedStartTableEndsTheStart) {
  ExpectARefusedSensorTableEndsTheStart(OpenRecord(), 0x26);
}

// 1221 writes the kept black level at start and through SetBlackLevel; 1223 keeps the
// base's body and its table's 0x10.
TEST_P(Model1223DriverTest, TheBlackLevel) {
  uncooled_e::CPid1408& d = OpenRecord();
  d.m_black_level = 0x0123;
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(I2c(0x3015), Colour() ? 0x23u : 0x10u);
  EXPECT_EQ(I2c(0x3016), Colour() ? 0x01u : 0x00u);
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.SetBlackLevel(0x0245);
  if (Colour()) {
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3015, 0x45}, {0x3016, 0x02}}));
  } else {
    EXPECT_TRUE(Writes(mark, camsim::Space::kSonyI2c).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model1223DriverTest, ::testing::ValuesIn(kRecords1223),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
