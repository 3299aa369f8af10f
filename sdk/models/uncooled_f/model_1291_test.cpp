// Cameras 1291 and 128F (9568 x 6380, four readouts) against the cameras' numbers. Without a
// camera: exposure lines, frame length, shutter, exposure and shutter clocks and the burst
// time, with precise 0 and line length 0; gain codes with gains below 100 %; the window rows
// of each readout for both rows; the frame timing by readout, record, depth and bandwidth;
// the frame-rate bounds; the readout tables (row counts, the cameras' own rows, what the 9x
// readout changes, nothing the driver writes itself). Then the driver on its simulated
// camera over all four records: open on chip id 0x1291 (a wrong one refused), start at
// every readout in 8-bit and deep samples with stamped frames of the window at the footer's
// clock, the table transport of each row, bandwidth, a region, trigger count 3, strobe, the
// still switch and back, stop; a failing table row, a failing bandwidth write, a failing
// exposure under a trigger count and a failing cancel; burst count 0; no unknown request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2814_timing.h"
#include "models/common/pair_board_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/uncooled_f/model_1291.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::Cm2814Driver;
using group2::Cm2814Exposure;
using group2::Cm2814Timing;
using group2::kMapA;
using group2::testing::ExposureWords;
using group2::testing::WriteList;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;

// ---- Arithmetic --------------------------------------------------------------------------

TEST(Model1291Arithmetic, ExposureLinesFrameShutterClocksAndBurstTime) {
  const struct {
    const char* name;
    uint32_t time_us;
    Cm2814Timing t;  // line length, minimum frame, precise, burst count
    uint32_t lines;
    ExposureWords want;
  } cases[] = {
      // 720,000,000 / 109,200 = 6593, made even; 20,000 x 72 / 1820 + 0.5 = 791.7.
      {"20 ms at 1820, precise 60", 20000, {1820, 6440, 60, 0}, 791, {2901, 6594, 1441440, 10559640, 11720800}},
      {"burst count 3", 20000, {1820, 6440, 60, 3}, 791, {2901, 6594, 1441440, 10559640, 47724040}},
      {"the last lines inside the frame", 166505, {1820, 6440, 60, 0}, 6587, {3, 6594, 11990160, 10920, 11720800}},
      // From vmax - 6 lines on the frame is lines + 3, not + 6, and not made even.
      {"vmax - 6 lines stretch the frame", 166530, {1820, 6440, 60, 0}, 6588, {3, 6591, 11984700, 10920, 11720800}},
      {"1 s: a frame of lines + 3", 1000000, {1820, 6440, 60, 0}, 39560, {3, 39563, 71993740, 10920, 11720800}},
      {"0 us: six lines", 0, {1820, 6440, 60, 0}, 6, {3294, 6594, 10920, 11990160, 11720800}},
      {"precise 0: the shortest frame", 20000, {1820, 6440, 0, 0}, 791, {2824, 6440, 1441440, 10279360, 11720800}},
      {"line length 0: the shortest frame, no clocks", 20000, {0, 6440, 60, 0}, 6, {3217, 6440, 0, 0, 0}},
      // 4,294,967,295 x 72 / 2 lines do not fit 32 bits: they count as 0, then 6; vmax
      // 720,000,000 / 120, shutter line 2,999,997 (its low 15 bits in the rows).
      {"a line count past 32 bits", 0xFFFFFFFFu, {2, 6440, 60, 0}, 6, {0x46BD, 6000000, 12, 11999988, 12880}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2814Exposure e = group2::Cm2814ExposureOf(kMapA, c.t, c.time_us);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(group2::testing::ExposureWordsOf(e.list), c.want);
  }
  // The rows of a 20 ms exposure, shutter line on sensor registers 0x16 / 0x17.
  EXPECT_EQ(PairsOf(group2::Cm2814ExposureOf(kMapA, {1820, 6440, 60, 0}, 20000).list),
            group2::testing::ExposureRows(0x16, {2901, 6594, 1441440, 10559640, 11720800}));
}

TEST(Model1291Arithmetic, GainCodesInBothRegisterPairs) {
  const struct {
    uint16_t gain, code;
  } cases[] = {
      {100, 0}, {150, 1365}, {1000, 3686}, {10000, 4055},
      // Below 100 % the law sees 100 %: a gain of 0 divides nothing.
      {0, 0}, {50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(group2::Cm2814GainList(c.gain)), (Pairs{{0x1000, 0x2E00u | (c.code & 0xFF)},
                                                              {0x1000, 0x2F00u | (c.code >> 8)},
                                                              {0x1000, 0x3000u | (c.code & 0xFF)},
                                                              {0x1000, 0x3100u | (c.code >> 8)}}));
  }
  EXPECT_EQ(PairsOf(group2::Cm2814GainList(1000)),
            (Pairs{{0x1000, 0x2E66}, {0x1000, 0x2F0E}, {0x1000, 0x3066}, {0x1000, 0x310E}}));
}

TEST(Model1291Arithmetic, WindowRowsOfEachReadoutForBothCameras) {
  const struct {
    const char* name;
    const group2::Cm2814Row* row;
    uint8_t index;
    uint32_t w, h, x, y;
    Pairs want;
  } cases[] = {
      {"1291 full readout", &RowCPid1291(), 0, 9568, 6380, 0, 0,
       {{0x1000, 0x0619}, {0x1000, 0x0700}, {0x1000, 0x08F6}, {0x1000, 0x0918},
        {0xA200, 2392}, {0xA400, 6380}, {0xA600, 4}, {0xA800, 0x2F}}},
      // 1024 x 768 at the left edge: 9568 - 1024 from the right, (8544 + 16) / 4.
      {"1291 full readout, a region", &RowCPid1291(), 0, 1024, 768, 8544, 0,
       {{0x1000, 0x0619}, {0x1000, 0x0700}, {0x1000, 0x080A}, {0x1000, 0x0903},
        {0xA200, 256}, {0xA400, 768}, {0xA600, 2140}, {0xA800, 0x2F}}},
      // ys = 2y + 25 = 225; 1291 x / 4, 128F (x + 4) / 4.
      {"1291 2x at (16, 100)", &RowCPid1291(), 1, 1024, 512, 16, 100,
       {{0x1000, 0x06E1}, {0x1000, 0x0700}, {0x1000, 0x080A}, {0x1000, 0x0902},
        {0xA200, 256}, {0xA400, 512}, {0xA600, 4}, {0xA800, 0x1D}}},
      {"128F 2x at (16, 100)", &RowCPid128F(), 1, 1024, 512, 16, 100,
       {{0x1000, 0x06E1}, {0x1000, 0x0700}, {0x1000, 0x080A}, {0x1000, 0x0902},
        {0xA200, 256}, {0xA400, 512}, {0xA600, 5}, {0xA800, 0x1D}}},
      // ys = 3y + 27 = 927 = 0x39F.
      {"3x at (40, 300)", &RowCPid128F(), 2, 64, 32, 40, 300,
       {{0x1000, 0x069F}, {0x1000, 0x0703}, {0x1000, 0x082A}, {0x1000, 0x0900},
        {0xA200, 16}, {0xA400, 32}, {0xA600, 10}, {0xA800, 0x19}}},
      // The whole 9x readout: ys = 33, 716 rows.
      {"9x whole", &RowCPid1291(), 3, 1040, 706, 0, 0,
       {{0x1000, 0x0621}, {0x1000, 0x0700}, {0x1000, 0x08CC}, {0x1000, 0x0902},
        {0xA200, 260}, {0xA400, 706}, {0xA600, 0}, {0xA800, 0x15}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(group2::Cm2814WindowList(kMapA, c.row->model, c.index, false, c.w, c.h, c.x, c.y)), c.want);
  }
}

TEST(Model1291Arithmetic, FrameTimingByReadoutRecordDepthAndBandwidth) {
  const struct {
    const group2::Cm2814Row* row;
    uint8_t index;
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line;
    uint16_t speed;
  } cases[] = {
      {&RowCPid1291(), 0, true, false, 100, 1820, 1820, 800},
      {&RowCPid1291(), 0, true, true, 100, 3640, 3640, 3000},
      {&RowCPid1291(), 0, false, false, 100, 21840, 21840, 9600},
      {&RowCPid1291(), 0, false, true, 100, 43680, 43680, 36000},
      // 43,680 x 100 passes 65534.
      {&RowCPid1291(), 0, false, true, 1, 43680, 65534, 36000},
      {&RowCPid1291(), 1, true, false, 100, 900, 900, 800},
      {&RowCPid1291(), 2, true, false, 100, 590, 590, 800},
      {&RowCPid128F(), 2, true, false, 100, 610, 610, 800},
      {&RowCPid128F(), 2, false, true, 100, 14640, 14640, 36000},
      {&RowCPid1291(), 3, true, true, 100, 984, 984, 3000},
      // 90,000 / 7 = 12,857, raised to even.
      {&RowCPid1291(), 1, true, false, 7, 900, 12858, 800},
      // A bandwidth of 0 counts as 1 %.
      {&RowCPid1291(), 3, true, false, 0, 492, 49200, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep " : " 8-bit ") << int(c.percent) << " %");
    const group2::Cm2814FrameTiming f = group2::Cm2814FrameTimingOf(
        kMapA, c.row->model,
        {.resolution = c.index, .deep = c.deep, .usb3 = c.usb3, .percent = c.percent, .window_height = 706});
    EXPECT_EQ(f.min_frame, 766u);
    EXPECT_EQ(f.base_line, c.base);
    EXPECT_EQ(f.line_length, c.line);
    EXPECT_EQ(PairsOf(f.list), (Pairs{{0x8000, c.line}, {0xEC28, c.speed}}));
  }
}

TEST(Model1291Arithmetic, FrameRateBoundsWithZeroDivisors) {
  EXPECT_EQ(MaxPreciseOf(720000000, 6440, 1820), 61u);
  EXPECT_EQ(group2::MinFrameRate65532(720000000, 1820), 7u);  // 720,000,000 / 119,268,240 + 1
  EXPECT_EQ(MaxPreciseOf(720000000, 6440, 0), 0u);
  EXPECT_EQ(group2::MinFrameRate65532(720000000, 0), 1u);
  EXPECT_EQ(group2::Cm2814FrameLength({.line_length = 0, .min_frame = 6440, .precise = 60}), 6440u);
  EXPECT_EQ(group2::Cm2814FrameLength({.line_length = 1820, .min_frame = 6441, .precise = 0}), 6442u);
}

// ---- Readout tables --------------------------------------------------------------------------

HwTriple SensorRow(uint16_t bank, uint8_t address, uint8_t data) {
  return {0, uint16_t(0x1000 + bank), uint16_t(address << 8 | data)};
}
bool Has(std::span<const HwTriple> table, const HwTriple& row) {
  return std::find(table.begin(), table.end(), row) != table.end();
}

TEST(Model1291Tables, RowCountsAndTheCamerasOwnRows) {
  const group2::Cm2814Tables& t = ReadoutTables1291();
  ASSERT_EQ(t.start.size(), 12u);
  EXPECT_EQ(t.start[0], (HwTriple{0, 0x0300, 1}));
  EXPECT_EQ(t.start[1], (HwTriple{0, 0xFFFF, 100}));
  EXPECT_EQ(t.start[6], SensorRow(1, 0x9E, 0x01));
  EXPECT_EQ(t.start[11], SensorRow(0, 0x05, 0x01));
  const auto deep = t.full[0], shallow = t.full[1];
  ASSERT_EQ(deep.size(), 72u);
  ASSERT_EQ(shallow.size(), 72u);
  ASSERT_EQ(t.full_common.size(), 85u);
  for (const auto& r : t.reduced) ASSERT_EQ(r.size(), 147u);
  EXPECT_EQ(deep[0], (HwTriple{0, 0x2000, 0}));
  EXPECT_EQ(deep[1], SensorRow(0, 0x01, 0x00));
  EXPECT_EQ(shallow[0], (HwTriple{0, 0x2000, 1}));
  EXPECT_EQ(shallow[1], SensorRow(0, 0x01, 0x80));
  EXPECT_TRUE(Has(deep, SensorRow(5, 0x12, 0x70)));
  EXPECT_TRUE(Has(shallow, SensorRow(5, 0x12, 0xD2)));
  EXPECT_TRUE(Has(deep, SensorRow(6, 0x6D, 0x33)));
  EXPECT_TRUE(Has(shallow, SensorRow(6, 0x6D, 0x00)));
  // Both depths set the same registers.
  for (size_t i = 0; i < deep.size(); ++i) {
    EXPECT_EQ(deep[i].reg, shallow[i].reg);
    if (deep[i].reg != 0x2000) {
      EXPECT_EQ(deep[i].value >> 8, shallow[i].value >> 8);
    }
  }
  const HwTriple common_head[] = {SensorRow(0, 0x0A, 0x01), SensorRow(0, 0x0C, 0x18), SensorRow(0, 0x25, 0x0A),
                                  SensorRow(0, 0x28, 0x0A)};
  EXPECT_TRUE(std::equal(std::begin(common_head), std::end(common_head), t.full_common.begin()));
  const uint16_t selects[] = {2, 3, 4};
  const uint8_t modes[] = {0x86, 0x89, 0xB7};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t.reduced[i][0], (HwTriple{0, 0x2000, selects[i]}));
    EXPECT_EQ(t.reduced[i][1], SensorRow(0, 0x01, modes[i]));
  }
  const uint8_t bank10[] = {0x62, 0x02, 0xE6, 0x02, 0x78, 0x04, 0x3A, 0x05, 0x03};
  EXPECT_TRUE(Has(t.reduced[0], SensorRow(0, 0xCC, 0x7E)));
  EXPECT_TRUE(Has(t.reduced[2], SensorRow(0, 0xCC, 0x6B)));
  for (uint8_t a = 0; a < 4; ++a) {
    EXPECT_TRUE(Has(t.reduced[0], SensorRow(5, uint8_t(0x74 + a), 0x0D)));
    EXPECT_TRUE(Has(t.reduced[2], SensorRow(5, uint8_t(0x74 + a), 0x0F)));
  }
  for (uint8_t a = 0; a < 9; ++a) {
    EXPECT_TRUE(Has(t.reduced[0], SensorRow(10, uint8_t(0x80 + a), bank10[a])));
    EXPECT_TRUE(Has(t.reduced[2], SensorRow(10, uint8_t(0x80 + a), 0x00)));
  }
}

TEST(Model1291Tables, The3xReadoutIsThe2xOnesAndThe9xDiffersIn42Rows) {
  const group2::Cm2814Tables& t = ReadoutTables1291();
  EXPECT_TRUE(std::equal(t.reduced[0].begin() + 2, t.reduced[0].end(), t.reduced[1].begin() + 2));
  size_t differ = 0;
  for (size_t i = 2; i < 147; ++i) {
    EXPECT_EQ(t.reduced[0][i].reg, t.reduced[2][i].reg);
    differ += t.reduced[0][i] != t.reduced[2][i];
  }
  EXPECT_EQ(differ, 42u);
}

TEST(Model1291Tables, NoTableRowWritesWhatTheDriverWritesItself) {
  // Bank 0 addresses of the driver's own writes: standby and start words, window (0x06-0x09),
  // shutter (0x16, 0x17), gain (0x2E-0x31); bank 1's start words.
  const uint8_t bank0[] = {0x00, 0x02, 0x05, 0x06, 0x07, 0x08, 0x09, 0x16, 0x17, 0x2E,
                           0x2F, 0x30, 0x31, 0x40, 0x41, 0x42, 0x43, 0x4F};
  const uint8_t bank1[] = {0x13, 0x9E};
  const group2::Cm2814Tables& t = ReadoutTables1291();
  for (const auto table : {t.full[0], t.full[1], t.full_common, t.reduced[0], t.reduced[1], t.reduced[2]}) {
    for (const HwTriple& r : table) {
      SCOPED_TRACE(::testing::Message() << std::hex << r.reg << " " << r.value);
      EXPECT_TRUE(r.reg == 0x2000 || (r.reg >= 0x1000 && r.reg <= 0x100A));
      const uint8_t address = uint8_t(r.value >> 8);
      if (r.reg == 0x1000) {
        EXPECT_EQ(std::count(std::begin(bank0), std::end(bank0), address), 0);
      }
      if (r.reg == 0x1001) {
        EXPECT_EQ(std::count(std::begin(bank1), std::end(bank1), address), 0);
      }
    }
  }
}

// ---- The driver on its simulated camera ------------------------------------------------------

struct Record1291 {
  const char* name;
  size_t record;
  const char* model;
  const group2::Cm2814Row* row;
  bool usb3;
  uint32_t line8, line_deep;  // the full readout's line length at 100 %
  uint32_t line_3x;           // the 3x readout's, 8 bits
  uint16_t speed8;
  uint32_t precise;  // a frame rate inside the record's bounds, below the fastest
};
void PrintTo(const Record1291& r, std::ostream* out) { *out << r.name; }

const Record1291 kRecords1291[] = {
    {"m1291_usb3", 952, "SIM-M1291", &RowCPid1291(), true, 1820, 3640, 590, 800, 40},
    {"m1291_usb2", 953, "SIM-M1291-USB2", &RowCPid1291(), false, 21840, 43680, 7080, 9600, 2},
    {"m128f_usb3", 950, "SIM-M128F", &RowCPid128F(), true, 1820, 3640, 610, 800, 40},
    {"m128f_usb2", 951, "SIM-M128F-USB2", &RowCPid128F(), false, 21840, 43680, 7320, 9600, 2},
};

class Model1291DriverTest : public group2::testing::PairBoardSimTest<Cm2814Driver, group2::Cm2814Row>,
                            public ::testing::WithParamInterface<Record1291> {
 protected:
  Cm2814Driver& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool RowByRow() const { return GetParam().row->rows_one_by_one; }
  // Control requests from `mark` before the one that writes `reg`: what a stall must let
  // pass (the trace shows a request before the writes it carries).
  size_t RequestsBeforeWriteOf(size_t mark, uint32_t reg) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == camsim::OpKind::kRegisterWrite && op.address == reg) return n - 1;
      n += op.kind == camsim::OpKind::kVendorRequest;
    }
    ADD_FAILURE() << "no write of " << reg;
    return n;
  }
  std::vector<uint32_t> BulkSizes(size_t mark) const {
    std::vector<uint32_t> sizes;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kBulkListBegin)) sizes.push_back(op.value);
    return sizes;
  }
};

TEST_P(Model1291DriverTest, OpensOnItsChipIdWithTheCapabilityByteAndNoVersionRead) {
  Cm2814Driver& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  size_t byte_requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kVendorRequest)) byte_requests += op.request == 0x10;
  EXPECT_EQ(byte_requests, 1u);
  EXPECT_EQ(d.GetCaps(), 0x20005u);  // the capability byte 60 adds 0x20000
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // A chip id that never comes: 0x8007001F and nothing written.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, *GetParam().row, 0x1290, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1291DriverTest, TheCapabilityByteAddsItsBitFrom56On) {
  for (const auto& [level, caps] : {std::pair{55, 0x5u}, {56, 0x20005u}}) {
    SCOPED_TRACE(level);
    camsim::Profile profile = *camsim::FindProfile(GetParam().model);
    profile.feature_level = uint8_t(level);
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<Cm2814Driver>(*GetParam().row, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    EXPECT_EQ(driver->GetCaps(), caps);
    Unplug();
  }
}

TEST_P(Model1291DriverTest, StartsAtEveryReadoutInBothDepthsWithStampedFramesOfTheWindow) {
  const ModelRecord& model = *Models().at(GetParam().record);
  ASSERT_EQ(model.info.preview, 4u);
  constexpr uint16_t kSelect[] = {1, 2, 3, 4};
  for (uint8_t index = 0; index < 4; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      Cm2814Driver& d = OpenRecord();
      d.m_pixel_format = format;
      stream_ = Stream();
      const size_t mark = cam->trace().Mark();
      Start(d, index);
      ASSERT_EQ(d.StartSensor(), S_OK);
      uint32_t w = model.restab[index].width, h = model.restab[index].height;
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0x2000), index == 0 && deep ? 0u : kSelect[index]);
      EXPECT_EQ(Reg(0xA200) * 4, w);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEC00), 0u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // 1291 starts its image processor; 128F turns it off.
      EXPECT_EQ(Reg(0xF200), RowByRow() ? 1u : 0u);
      // 1291 sends the tables row by row; 128F each in one burst of its rows.
      const std::vector<uint32_t> bulks = BulkSizes(mark);
      const std::vector<uint32_t> tables = index == 0 ? std::vector<uint32_t>{72, 85} : std::vector<uint32_t>{147};
      for (const uint32_t rows : tables) EXPECT_EQ(std::count(bulks.begin(), bulks.end(), rows), RowByRow() ? 0 : 1);
      if (index == 0) {
        // The full readout streams a region: whole frames would be 61 MB each.
        d.WriteRoiRegisters(d.AlignRoi({4000, 3000, 5024, 3768}));
        w = 1024, h = 768;
      }
      ExpectStampedFrames(d, w, h, deep ? 2 : 1);
      ExpectStopToStandbyThenUnplug(d);
    }
  }
}

TEST_P(Model1291DriverTest, FrameRateBoundsBandwidthAndThePreciseFrameRate) {
  const Record1291& r = GetParam();
  Cm2814Driver& d = OpenRecord();
  Start(d, 0);
  EXPECT_EQ(Reg(0x8000), r.line8);
  EXPECT_EQ(Reg(0xEC28), r.speed8);
  EXPECT_EQ(d.min_frame(), 6440u);
  EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / (6440 * r.line8));
  EXPECT_EQ(d.GetMinFrameRate(), 720000000u / (r.line8 * 65532) + 1);
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x8000), std::min(2 * r.line8, 65534u));
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);
  ASSERT_EQ(d.SetPrecise(r.precise), S_OK);
  const uint32_t vmax = std::max<uint32_t>(720000000u / (r.precise * r.line8), 6440);
  EXPECT_EQ(FrameLength(), vmax + (vmax & 1));
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x2000), 0u);  // the full readout's deep table again
  EXPECT_EQ(Reg(0x8000), r.line_deep);
  EXPECT_EQ(Reg(0xEC28), r.usb3 ? 3000u : 36000u);
  d.m_pixel_format = 0;
  Start(d, 2);
  EXPECT_EQ(Reg(0x8000), r.line_3x);
  // The depth at a reduced readout leaves its table alone.
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  for (const auto& [reg, value] : Writes(mark)) EXPECT_NE(reg, 0x2000u);
  EXPECT_EQ(Reg(0x8000), std::min(2 * r.line_3x, 65534u));
}

TEST_P(Model1291DriverTest, RegionsAlignToFourRowsAtEveryReadoutAndShrinkTheFrames) {
  const AlignCase cases[] = {
      {0, {0, 0, 0, 0}, {0, 0, 9568, 6380}},
      {0, {0, 0, 8, 8}, {0, 0, 32, 32}},
      {1, {2000, 2000, 2010, 2010}, {2000, 1980, 2032, 2012}},
      // Four rows at the 3x readout too, where the 6224 x 4168 sensor takes even rows.
      {2, {17, 7, 100, 61}, {16, 4, 112, 64}},
      {2, {0, 6, 32, 38}, {0, 4, 32, 40}},
      {3, {0, 0, 0, 0}, {0, 0, 1040, 706}},
  };
  Cm2814Driver& d = OpenRecord();
  ExpectAlignedRegions(d, cases);
  // The all-zero region at the 9x readout: the whole window, ys = 33, constant 0x15.
  const size_t zero = cam->trace().Mark();
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200) * 4, 1040u);
  EXPECT_EQ(Reg(0xA400), 706u);
  EXPECT_EQ(Reg(0xA800), 0x15u);
  const WriteList window = Writes(zero);
  for (const uint32_t row : {0x0621u, 0x0700u, 0x08CCu, 0x0902u}) {
    EXPECT_EQ(std::count(window.begin(), window.end(), std::pair<uint32_t, uint32_t>{0x1000, row}), 1) << row;
  }
  // A region of the full readout: the window counted from the right edge, frames of it.
  ExpectARegionOfTheFullReadoutStreams(d, 9568, 16, 60, GetParam().line8);
}

TEST_P(Model1291DriverTest, TriggerCountThreeStrobeReloadAndVideoAgain) {
  Cm2814Driver& d = OpenRecord();
  Start(d, 3);
  ExpectTriggerCountThreeStrobeAndVideoAgain(d, 1040, 706, 766);
  // Reload clears 0xB400 in video mode and pulses it in a trigger mode.
  size_t reload = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(reload), (WriteList{{0xB400, 0}}));
  d.m_trigger_mode = 2;
  reload = cam->trace().Mark();
  ASSERT_EQ(d.ReloadSensor(), S_OK);
  EXPECT_EQ(Writes(reload), (WriteList{{0xB400, 0}, {0xB400, 1}}));
}

TEST_P(Model1291DriverTest, TheStillSwitchRunsAtTheStillsFastestRateAndKeepsTheStoredOne) {
  Cm2814Driver& d = OpenRecord();
  Start(d, 0);
  ASSERT_EQ(d.SetExpoTime(1000), S_OK);  // shorter than every readout's frame
  ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
  ExpectStillSwitchesAtTheFastestRate(d, *Models().at(GetParam().record), GetParam().precise, 4, 60);
}

// ---- Failures ------------------------------------------------------------------------------------

// A table row the camera refuses ends the start with its failure: no further row, no
// window over a readout the sensor did not take.
TEST_P(Model1291DriverTest, ARefusedTableRowEndsTheStartWithoutTheWindow) {
  Cm2814Driver& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(1), S_OK);
  const size_t before_table = RequestsBeforeWriteOf(mark, 0x2000);
  driver.reset();
  Unplug();
  Cm2814Driver& again = OpenRecord();
  camsim::Faults faults;
  if (RowByRow()) {
    faults.stall_after = uint32_t(before_table + 5);  // the sixth row
    faults.stall_next = 1;
  } else {
    faults.stall_request = 0xDA;  // the table's burst, the start's first
  }
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(again.StartCamera(1)));
  const WriteList writes = Writes(mark);
  for (const auto& [reg, value] : writes) {
    EXPECT_NE(reg, 0xA200u);
    EXPECT_NE(reg, 0xF200u);
  }
  if (RowByRow()) {
    const auto table = std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{0x2000, 2});
    EXPECT_EQ(writes.end() - table, 5);
  }
}

// The bandwidth answers its first refused write, and the frame rate is then left as it was
// (no exposure rows over a line length the camera did not take).
TEST_P(Model1291DriverTest, ARefusedBandwidthWriteIsTheAnswerAndTheFrameRateStays) {
  Cm2814Driver& d = OpenRecord();
  Start(d, 0);
  ASSERT_EQ(d.SetPrecise(GetParam().precise), S_OK);
  const uint32_t frame = FrameLength();
  for (const uint32_t refused : {0u, 3u}) {  // the first packing write; the line length
    SCOPED_TRACE(refused);
    camsim::Faults faults;
    faults.stall_after = refused;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
    EXPECT_TRUE(cam->trace().Since(mark, camsim::OpKind::kBulkListBegin).empty());
    EXPECT_EQ(FrameLength(), frame);
    EXPECT_EQ(Reg(0xEC28), GetParam().speed8);  // every write is still sent
  }
  cam->SetFaults({});
  EXPECT_EQ(d.SetBandwidth(100, true), S_OK);
}

// A trigger count whose exposure rows are refused answers that failure, with no pulse
// over a burst time the camera does not hold.
TEST_P(Model1291DriverTest, ATriggerCountWhoseExposureIsRefusedAnswersIt) {
  Cm2814Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  Start(d, 0);
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
  EXPECT_EQ(Reg(0xEC03), 3u);
  for (const auto& [reg, value] : Writes(mark)) EXPECT_NE(reg, 0xEC0Au);
}

// Trigger count 0 halts the stream with legacy step 0 and resumes it with step 3 on every
// way out: with the frame-memory flush refused, the failure is the answer and step 3 is
// still sent.
TEST_P(Model1291DriverTest, ACancelWhoseFlushFailsStillResumesTheStream) {
  Cm2814Driver& d = OpenRecord();
  d.m_trigger_mode = 1;
  Start(d, 0);
  ExpectACancelWhoseFlushFailsStillResumesTheStream(d);
}

TEST_P(Model1291DriverTest, BurstCountZeroIsRefusedWithNothingWritten) {
  Cm2814Driver& d = OpenRecord();
  Start(d, 0);
  ExpectBurstCountZeroRefusedWithNothingWritten(d);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1291DriverTest, ::testing::ValuesIn(kRecords1291),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
