// Camera 13F6's arithmetic against worked numbers: the exposure's lines, frame length,
// shutter and tick counts (precise 0, HMAX 0, the count-back edge and 32-bit saturation
// included) with its sensor and FPGA lists, the gain code with its floor, the line length
// by record and depth with the frame-rate bounds, the sensor window with its end-row cap,
// the region grid and the start lists; then the driver on its simulated camera over both
// records: open on chip id 0x464A (a wrong one refused), start at 8 bits and deep with the
// sensor lists, window, frame memory and processor, stamped frames, bandwidth, region,
// depth, conversion gain, realtime, the board thermometer, trigger modes with a count of 3,
// the cancel and continuous, strobe, the sequencer, stop; a refused bandwidth write
// answered, and a failed cancel that still restarts the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/sensor/isp_registers.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"
#include "models/common/model_13f6.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_a::testing::ExpectRect;
using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

// ---- Arithmetic ---------------------------------------------------------------------------

TEST(Model13f6Arithmetic, ExposureLinesFrameShutterAndTicks) {
  const struct {
    const char* name;
    ExposureInputs13f6 in;
    Exposure13f6 want;
  } cases[] = {
      {"10 ms at HMAX 348, 30 fps", {10000, 348, 300, 1590, 1520}, {1437, 4789, 3352, 500000, 2001696, 529036}},
      {"past the frame: VMAX lines + 6, SHS 6",
       {2000000, 348, 300, 1590, 1520},
       {287356, 287362, 6, 100000000, 837288, 528848}},
      {"7 lines short of the frame: still counted back", {33282, 348, 300, 1590, 1520},
       {4782, 4789, 7, 1664100, 837636, 528996}},
      {"6 lines short: the long form", {33289, 348, 300, 1590, 1520}, {4783, 4789, 6, 1664450, 837288, 528994}},
      {"0 us: one line, no ticks", {0, 348, 300, 1590, 1520}, {1, 4789, 4788, 0, 2501424, 529308}},
      {"precise 0: the VMAX floor", {10000, 348, 0, 1590, 1520}, {1437, 1590, 153, 500000, 888444, 529036}},
      {"a frame rate too high for the line: the floor", {10000, 348, 0xFFFFFFFFu, 1590, 1520},
       {1437, 1590, 153, 500000, 888444, 529036}},
      {"HMAX 0: no lines, the floor, no rest below 0", {10000, 0, 300, 1590, 1520}, {1, 1590, 1589, 500000, 0, 0}},
      {"ticks saturate at 32 bits", {0xFFFFFFFFu, 348, 300, 1590, 1520},
       {617093002, 617093008, 6, 0xFFFFFFFFu, 837288, 528906}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf13f6(c.in), c.want);
  }
  const Exposure13f6 e = ExposureOf13f6({10000, 348, 300, 1590, 1520});
  EXPECT_EQ(PairsOf(ShutterList13f6(e.shs)),
            (Pairs{{0x3001, 1}, {0x3058, 0x18}, {0x3059, 0x0D}, {0x305A, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(ShutterList13f6(0x123456)).at(3), (std::pair<uint32_t, uint32_t>{0x305A, 0x02}));  // bits 16-19
  EXPECT_EQ(PairsOf(TimingList13f6(FpgaMap13f6{}, e)),
            (Pairs{{0x0500, 0},
                   {0x0600, 4789},
                   {0xEC06, 0x0007},
                   {0xEC10, 0xA120},
                   {0xEC30, 2001696 >> 16},
                   {0xEC31, 2001696 & 0xFFFF},
                   {0xEC24, 0},
                   {0xEC0C, 529036 >> 16},
                   {0xEC25, 529036 & 0xFFFF}}));
  // Another register map moves the frame, tick and line registers, never the values.
  const FpgaMap13f6 moved{.vmax_high = 0x4000, .vmax_low = 0x5000, .ticks_high = 0xEC05, .ticks_low = 0xEC06};
  EXPECT_EQ(PairsOf(TimingList13f6(moved, e)).at(0), (std::pair<uint32_t, uint32_t>{0x4000, 0}));
  EXPECT_EQ(PairsOf(TimingList13f6(moved, e)).at(3), (std::pair<uint32_t, uint32_t>{0xEC06, 0xA120}));
  EXPECT_EQ(PairsOf(SequencerExposureList13f6(2, e, 348)),
            (Pairs{{0xEC52, 2},
                   {0xEC44, 0x0007},
                   {0xEC46, 0xA120},
                   {0xEC48, 3352},
                   {0xEC47, 0},
                   {0xEC49, 0},
                   {0xEC4A, 4789},
                   {0xEC40, (348u * 3352) >> 16},
                   {0xEC41, (348u * 3352) & 0xFFFF}}));
  EXPECT_EQ(FrameLength13f6(348, 300, 1590), 4789u);
  EXPECT_EQ(FrameLength13f6(0, 300, 1590), 1590u);
  EXPECT_EQ(FrameLength13f6(348, 0, 1616), 1616u);
}

TEST(Model13f6Arithmetic, GainCodesInTenthsOfThreeDecibels) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {50, 0}, {0, 0}, {141, 9}, {200, 20}, {5000, 113}, {10000, 133}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCode13f6(c.gain), c.code);
    EXPECT_EQ(PairsOf(GainList13f6(c.gain)), (Pairs{{0x3001, 1}, {0x30E8, c.code & 0xFFu}, {0x30E9, c.code >> 8}, {0x3001, 0}}));
    EXPECT_EQ(PairsOf(SequencerGainList13f6(3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC43, c.code}}));
  }
}

TEST(Model13f6Arithmetic, LineLengthAndFrameRateBounds) {
  const Row13f6& row = RowCPid13F6();
  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t hmax;
    uint32_t max;  // over the VMAX floor of the whole window, 1590 lines
    uint32_t min;  // over the line length at 100 %
  } cases[] = {
      {true, false, 100, 348, 903, 22}, {true, true, 100, 672, 467, 12},   {false, false, 100, 4200, 74, 2},
      {false, true, 100, 8400, 37, 1},  {true, false, 13, 2676, 117, 22},  {true, false, 7, 4972, 63, 22},
      {true, false, 1, 34800, 9, 22},   {true, false, 0, 34800, 9, 22},    {false, true, 1, 0xFFFE, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent)
                                      << " %");
    const uint32_t base = BaseLine13f6(row, c.usb3, c.deep);
    EXPECT_EQ(LineLengthFor(base, c.percent), c.hmax);
    EXPECT_EQ(uncooled_d::MaxFrameRate500MFloor(1590, c.hmax), c.max);
    EXPECT_EQ(uncooled_d::MinFrameRate500MBase(base), c.min);
  }
  // A line length of 0 divides nothing.
  EXPECT_EQ(uncooled_d::MaxFrameRate500MFloor(1590, 0), 0u);
  EXPECT_EQ(uncooled_d::MinFrameRate500MBase(0), 1u);
}

TEST(Model13f6Arithmetic, SensorWindowAndRegionGrid) {
  EXPECT_EQ(PairsOf(SensorWindowList13f6(2688, 1520, 0, 0)),
            (Pairs{{0x3018, 0x04}, {0x302C, 36},   {0x302D, 0},    {0x302E, 0x98}, {0x302F, 0x0A}, {0x3056, 0xF6},
                   {0x3057, 0x05}, {0x3074, 0x3C}, {0x3075, 0},    {0x3076, 0xF6}, {0x3077, 0x05}, {0x30C6, 0},
                   {0x30C7, 0},    {0x30CE, 100},  {0x30CF, 0},    {0x30D8, 0xFE}, {0x30D9, 0x05}}));
  const struct {
    const char* name;
    uint32_t h, y;
    uint32_t end, ce;
  } rows[] = {{"the whole frame", 1520, 0, 1534, 100},
              {"the end row stops at 1604", 1520, 200, 1604, 100},
              {"104 rows", 104, 8, 126, 100},
              {"fewer than 104 rows", 100, 8, 122, 0}};
  for (const auto& c : rows) {
    SCOPED_TRACE(c.name);
    const Pairs p = PairsOf(SensorWindowList13f6(320, c.h, 0, c.y));
    ASSERT_EQ(p.size(), 17u);
    EXPECT_EQ(p[13].second, c.ce);
    EXPECT_EQ(p[15].second | p[16].second << 8, c.end);
  }
  EXPECT_EQ(PairsOf(OutputList13f6(FpgaMap13f6{}, 320, 372)),
            (Pairs{{0x0800, 80}, {0x0900, 372}, {0x0A00, 2}, {0x0B00, 20}}));
  const struct {
    const char* name;
    RoiRect in, want;
  } regions[] = {
      {"50..100 to 48..144, widened to 320; heights to 372", {50, 10, 100, 100}, {48, 8, 368, 380}},
      {"all zero: the whole frame", {0, 0, 0, 0}, {0, 0, 2688, 1520}},
      {"at the far edges: widened towards the frame", {2600, 1500, 2688, 1520}, {2368, 1148, 2688, 1520}},
      {"large enough: only rounded", {100, 101, 1000, 999}, {96, 100, 1008, 1000}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    ExpectRect(AlignRegion(c.in, kRoiGrid13f6, 2688, 1520), c.want);
  }
}

TEST(Model13f6Arithmetic, StartLists) {
  const struct {
    uint8_t which;
    size_t pairs;
    std::pair<uint32_t, uint32_t> first, last;
  } lists[] = {{0, 4, {0x3000, 0x01}, {0xFFFF, 5}},
               {1, 9, {0x300C, 0x42}, {0xFFFF, 5}},
               {2, 34, {0x304C, 0x14}, {0x3A29, 0x00}},
               {3, 93, {0x30BE, 0x5E}, {0x37B0, 0x37}}};
  for (const auto& c : lists) {
    SCOPED_TRACE(int(c.which));
    const std::span<const uint16_t> t = StartList13f6(c.which);
    ASSERT_EQ(t.size(), 2 * c.pairs);
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{t[0], t[1]}), c.first);
    EXPECT_EQ((std::pair<uint32_t, uint32_t>{t[t.size() - 2], t[t.size() - 1]}), c.last);
  }
  // List C sets the conversion gain and the window rows that stand until the next window.
  const std::span<const uint16_t> c = StartList13f6(2);
  Pairs given;
  for (size_t i = 2; i < 16; i += 2) given.emplace_back(c[i], c[i + 1]);
  EXPECT_EQ(given, (Pairs{{0x3019, 1}, {0x3056, 0x02}, {0x3057, 0x06}, {0x3074, 0x3C}, {0x3075, 0}, {0x3076, 0x02},
                          {0x3077, 0x06}}));
  // The placeholders of lists C and D stay clear of every register the driver writes.
  for (const uint8_t which : {uint8_t(2), uint8_t(3)}) {
    const std::span<const uint16_t> t = StartList13f6(which);
    for (size_t i = which == 2 ? 16 : 2; i + 2 < t.size(); i += 2) {
      EXPECT_GE(t[i], 0x3700u);
      EXPECT_EQ(t[i + 1], 0u);
    }
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record13f6 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record13f6& r, std::ostream* out) { *out << r.name; }

const Record13f6 kRecords13f6[] = {{"M13F6", 580, "SIM-M13F6", true}, {"M13F6_USB2", 581, "SIM-M13F6-USB2", false}};

class Model13f6DriverTest : public uncooled_a::testing::UncooledSimTest<CPid13F6, Row13f6>,
                            public ::testing::WithParamInterface<Record13f6> {
 protected:
  CPid13F6& OpenRecord() { return Open(GetParam().record, GetParam().model, RowCPid13F6()); }
  // Started in `format`; the anatomy's StartSensor is the base's, which answers 1.
  CPid13F6& StartedAt(uint8_t format, uint8_t trigger = 0) {
    CPid13F6& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_FALSE);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  uint32_t Word(uint16_t low) const { return I2c(low) | I2c(low + 1) << 8; }
  // Legacy-init steps (request 0x01, index 15) since `mark`, in order.
  Values LegacySteps(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x01 && op.wire_index == 15) out.push_back(op.wire_value);
    }
    return out;
  }
  void ExpectFrames(CPid13F6& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = ReadFrames(d, n, w, h, format == 0 ? 1 : 2, buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      // A 100 MHz tick count divided by 100: microseconds of the camera's frame period.
      EXPECT_GE(frames[i].info.timestamp - frames[i - 1].info.timestamp, 30000u);
      EXPECT_LE(frames[i].info.timestamp - frames[i - 1].info.timestamp, 40000u);
    }
  }
  void ExpectExposureOnTheWire(CPid13F6& d, uint32_t t) {
    const Exposure13f6 e = ExposureOf13f6(
        {t, d.line_length(), d.m_precise, d.vmax_floor(), d.window_height()});
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), e.vmax);
    EXPECT_EQ(Engine(0xEC06, 0xEC10), e.ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.start_ticks);
    EXPECT_EQ(Engine(0xEC24, 0xEC0C) << 16 | Reg(0xEC25), e.rest_ticks);
    EXPECT_EQ(I2c(0x3058) | I2c(0x3059) << 8 | I2c(0x305A) << 16, e.shs);
    EXPECT_EQ(I2cValues(0, 0x3001).back(), 0u);  // the hold released
  }
};

TEST_P(Model13f6DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M13F6"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13F6& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps13f6, kCaps13f6);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  // The members as constructed: HMAX 340, the whole window, VMAX floor 1616.
  EXPECT_EQ(d.line_length(), 340u);
  EXPECT_EQ(d.window_width(), 2688u);
  EXPECT_EQ(d.window_height(), 1520u);
  EXPECT_EQ(d.vmax_floor(), 1616u);
  EXPECT_EQ(d.GetMaxFrameRate(), 910u);
  EXPECT_EQ(d.GetMinFrameRate(), 23u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, RowCPid13F6(), 0x464B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
}

TEST_P(Model13f6DriverTest, StartsAtBothDepthsWithStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPid13F6& d = StartedAt(format);
    // The frame generation stopped first, running at the end.
    EXPECT_EQ(ValuesOf(0, 0x0400), Values{0});
    EXPECT_EQ(ValuesOf(0, 0x0100), (Values{0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // Standby and reset, the clocks, standby off; the sensor's depth.
    EXPECT_EQ(I2cValues(0, 0x3000), (Values{1, 0}));
    EXPECT_EQ(I2cValues(0, 0x3004), (Values{4, 0}));
    EXPECT_EQ(I2c(0x319E), 1u);
    EXPECT_EQ(I2c(0x3050), deep ? 1u : 0u);
    EXPECT_EQ(I2c(0x319D), deep ? 1u : 0u);
    // The window, then list C's rows over it; list D.
    EXPECT_EQ(I2cValues(0, 0x3056), (Values{0xF6, 0x02}));
    EXPECT_EQ(Word(0x3074), 60u);
    EXPECT_EQ(Word(0x302E), 2712u);
    EXPECT_EQ(Word(0x30D8), 1534u);
    EXPECT_EQ(I2c(0x3019), 1u);
    EXPECT_EQ(I2c(0x3A29), 0u);
    EXPECT_EQ(I2c(0x37B0), 0x37u);
    EXPECT_EQ(Writes(0, camsim::Space::kSonyI2c).size(), 3u + 8 + 2 + 17 + 34 + 93 + 1);
    EXPECT_EQ(Reg(0x0800), 672u);
    EXPECT_EQ(Reg(0x0900), 1520u);
    EXPECT_EQ(Reg(0x0A00), 2u);
    EXPECT_EQ(Reg(0x0B00), 20u);
    // The frame memory and the line packing.
    const uint32_t slot = 2688u * 1520 * (deep ? 2 : 1) + 4096;
    const uint32_t frames = 512000000u / slot - 1;
    EXPECT_EQ(frames, deep ? 61u : 124u);
    EXPECT_EQ(Reg(0xB600), frames);
    EXPECT_EQ(Reg(0xB800), slot & 0xFFF8);
    EXPECT_EQ(Reg(0xBA00), slot >> 16);
    EXPECT_EQ(Reg(0xBC00) | Reg(0xBE00) << 16, frames * slot);
    EXPECT_EQ(Reg(0x5A00), deep ? 0x1005u : 0x2802u);
    EXPECT_EQ(Reg(0x5C00), deep ? 9120u : 4560u);
    EXPECT_EQ(d.ring_count(), frames);
    // The processor: white balance and matrix, Bayer code 4, demosaic 4; then 0xEE00.
    EXPECT_EQ(ValuesOf(0, 0xFC00), Values{1});
    EXPECT_EQ(ValuesOf(0, kIspBayerRegister), Values{4});
    EXPECT_EQ(ValuesOf(0, kIspDebayerRegister), Values{4});
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video mode: no trigger
    // The bandwidth: HMAX by record and depth, the floor of the window.
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const uint32_t hmax = GetParam().usb3 ? (deep ? 672u : 348u) : (deep ? 8400u : 4200u);
    EXPECT_EQ(Reg(0x0700), hmax);
    EXPECT_EQ(d.line_length(), hmax);
    EXPECT_EQ(d.vmax_floor(), 1590u);
    EXPECT_EQ(d.GetMaxFrameRate(), 500000000u / (1590 * hmax));
    ASSERT_EQ(d.SetPrecise(300), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    ExpectExposureOnTheWire(d, 10000);
    ExpectFrames(d, 3, 2688, 1520, format);
    const size_t stop = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(stop, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3002, 1}, {0x3000, 1}}));
    EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x0100, 0}}));
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model13f6DriverTest, ExposureGainDepthRegionAndThermometer) {
  CPid13F6& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  // Past the frame: VMAX lines + 6, SHS 6; the timing list in one pair request.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(I2c(0x3058), 6u);
  // Gain in 0.3 dB steps; below 100 % it counts as 100 %.
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(I2c(0x30E8), 20u);
  ASSERT_EQ(d.SetExpoGainInternal(50), S_OK);
  EXPECT_EQ(I2c(0x30E8) | I2c(0x30E9) << 8, 0u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(I2c(0x3019), 0u);
  // The depth in standby; line length and frame memory follow.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(I2c(0x3050), 1u);
  EXPECT_EQ(Reg(0x0700), GetParam().usb3 ? 672u : 8400u);
  EXPECT_EQ(Reg(0xB600), 61u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // A region: the sensor counts columns from the right-hand edge.
  d.WriteRoiRegisters(d.AlignRoi({50, 10, 100, 100}));
  EXPECT_EQ(Word(0x302C), 2688u - 368 + 36);
  EXPECT_EQ(Word(0x302E), 320u + 24);
  EXPECT_EQ(Word(0x3056), 372u + 6);
  EXPECT_EQ(Word(0x3074), 8u + 60);
  EXPECT_EQ(Word(0x30D8), 372u + 8 + 14);
  EXPECT_EQ(Reg(0x0800), 80u);
  EXPECT_EQ(Reg(0x0900), 372u);
  EXPECT_EQ(d.vmax_floor(), 372u + 70);
  EXPECT_EQ(Reg(0xB600), 512000000u / (320 * 372 + 4096) - 1);
  ExpectFrames(d, 2, 320, 372, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 672u);
  EXPECT_EQ(d.vmax_floor(), 1590u);
  // Realtime: the ring's count 0, then back.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 124u);
  // The board thermometer in tenths; an unreadable one fails and leaves the value.
  cam->SetTemperatureEighths(8 * 25 + 4);  // 25.5 degrees
  int16_t tenths = 1234;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 255);
  camsim::Faults faults;
  faults.stall_request = 0x28;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), HRESULT(0x80004005));
  EXPECT_EQ(tenths, 1234);
  cam->SetFaults({});
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model13f6DriverTest, TriggerModesCountsStrobeAndSequencer) {
  CPid13F6& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  // Software trigger under the legacy stop: standby, frame generation stopped, 0xEC00 = 1,
  // the software source, the flush.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(I2cValues(mark, 0x3000), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // A count of 3: the burst count and the pulse as one pair request.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ExpectFrames(d, 3, 2688, 1520, 0);
  // The cancel: the trigger off and on under the legacy stop, then the flush.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  // Continuous: the trigger off, frames generated freely.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  // The I/O lines at 50 ticks a microsecond: source, trigger delay, strobe delay, count.
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  // The sequencer: a step's exposure and gain one register at a time; off re-applies the
  // exposure.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 500000u);
  const Exposure13f6 e = ExposureOf13f6({10000, d.line_length(), d.m_precise, d.vmax_floor(), d.window_height()});
  EXPECT_EQ(Reg(0xEC48) | Reg(0xEC47) << 16, e.shs);
  EXPECT_EQ(Reg(0xEC49) << 16 | Reg(0xEC4A), e.vmax);
  EXPECT_EQ(Engine(0xEC40, 0xEC41), uint64_t(d.line_length()) * e.shs);
  EXPECT_EQ(Reg(0xEC43), 20u);
  EXPECT_EQ(Requests(mark, 0xDA), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  // External trigger with the mixed flag; then video: trigger off, mixed flag and sequencer
  // off, exposure and gain again.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xEC01).empty());
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  EXPECT_FALSE(I2cValues(mark, 0x30E8).empty());
  ExpectFrames(d, 2, 2688, 1520, 0);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// Started in a trigger mode: the trigger on with the kept source, then the flush.
TEST_P(Model13f6DriverTest, AStartInTriggerModeEnablesTheTrigger) {
  CPid13F6& d = StartedAt(0, 1);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0x0100), (Values{0, 0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{5});
  EXPECT_EQ(ValuesOf(0, 0xB200), (Values{1, 0}));
  EXPECT_EQ(d.SoftwareTrigger(3), S_OK);
  ExpectFrames(d, 3, 2688, 1520, 0);
}

// A refused packing word or line length is answered and leaves the frame rate alone.
TEST_P(Model13f6DriverTest, ARefusedBandwidthWriteIsAnswered) {
  CPid13F6& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  // After the ring request: 0x5C00 (the second packing word), then 0x0700.
  for (const auto& [after, name] : {std::pair{2u, "0x5C00"}, {3u, "0x0700"}}) {
    SCOPED_TRACE(name);
    camsim::Faults faults;
    faults.stall_next = 2;
    faults.stall_after = after;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xEC06).empty());
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), GetParam().usb3 ? 696u : 8400u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
}

// A cancel whose trigger switch is refused answers the failure and still starts the stream
// again (legacy step 3), so no error leaves the frame output halted.
TEST_P(Model13f6DriverTest, AFailedCancelStillResumesTheStream) {
  CPid13F6& d = StartedAt(0, 1);
  camsim::Faults faults;
  faults.stall_request = 0x26;  // every sensor write
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // no flush after the failure
}

INSTANTIATE_TEST_SUITE_P(Records, Model13f6DriverTest, ::testing::ValuesIn(kRecords13f6),
                         [](const auto& info) { return std::string(info.param.name); });

// The trailer's 100 MHz stamps divided by 100 are microseconds: the simulated frames
// come 33 ms apart, so another divisor shows at once.
TEST_P(Model13f6DriverTest, FramesAreStampedInMicroseconds) {
  const std::vector<PlbFrame> f = ReadFrames(StartedAt(0), 3, 2688, 1520, 1, buffer_, 68);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].info.timestamp - f[0].info.timestamp, 33000u);
  EXPECT_EQ(f[2].info.timestamp - f[1].info.timestamp, 33000u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_e
