// The 3200 x 2200 and 1600 x 1100 family (CModel1513, CModel1483, CModel150D,
// CModel1481): its
// arithmetic against the cameras' numbers (exposure with the 5 us offset, the margin and
// the 24-bit cap, precise 0 and line length 0, ticks that saturate; gain codes; line
// lengths by link, index and depth with the tuning byte; frame memory; windows and region
// starts; strobe; precise bounds), then the driver on its simulated camera over every
// record: open on the chip id (a wrong one fails with nothing written), start at every
// resolution with frames, bandwidth and exposure on the wire, depth or pixel format,
// region, trigger modes and counts, strobe, sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/sensor/isp_registers.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_1513.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The words of a register pair in a list (the last write of each).
uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model1513Arithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  const struct {
    const char* name;
    const Row1513* row;
    ExposureInputs1513 in;
    uint32_t lines, frame, shutter;
    uint64_t exposure, readout, period;
  } cases[] = {
      {"precise 300, L 640: vmax 3856", &kCUc07, {10000, 640, 300, 2256, 2200, 0}, 1156, 3856, 2700, 499750,
       976807, 1666650},
      {"3 us: below the offset no ticks and one line", &kCUc07, {3, 640, 300, 2256, 2200, 0}, 1, 3856, 3855, 0,
       976807, 1666650},
      {"5 us exactly", &kCUc07, {5, 640, 300, 2256, 2200, 0}, 1, 3856, 3855, 0, 976807, 1666650},
      {"longer than the frame: lines + 12, shutter 12", &kCUc07, {1000000, 640, 300, 2256, 2200, 0}, 115682,
       115694, 12, 49999750, 976807, 1666650},
      {"binned: shutter 14 with the margin 12, 1200 read-out lines", &kCUc07, {1000000, 640, 300, 1156, 1100, 1},
       115682, 115694, 14, 49999750, 518658, 1666650},
      {"precise 0: the minimum frame, no period", &kCUc07, {10000, 640, 0, 2256, 2200, 0}, 1156, 2256, 1100,
       499750, 976807, 0},
      {"line length 0: one line, the minimum frame, no read-out", &kCUc07, {10000, 0, 300, 2256, 2200, 0}, 1,
       2256, 2255, 499750, 0, 1666650},
      {"the frame stops at 24 bits; the ticks saturate", &kCUc07, {0xFFFFFFFFu, 640, 300, 2256, 2200, 0},
       496854567, 0xFFFFFF, 12, 0xFFFFFFFFu, 976807, 1666650},
      {"CUc09: read-out lines window + 100", &kCUc09, {10000, 640, 300, 1176, 1100, 0}, 1156, 3856, 2700,
       499750, 518658, 1666650},
      {"CUc10: margin 24, read-out lines vmaxMin + 24", &kCUc10, {10000, 338, 300, 1216, 1100, 0}, 2189, 7301,
       5112, 499750, 283047, 1666650},
      {"CUc10 long: lines + 24, shutter 24", &kCUc10, {1000000, 338, 300, 1216, 1100, 0}, 219044, 219068, 24,
       49999750, 283047, 1666650},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1513 r = ExposureOf1513(*c.row, c.in);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
    ASSERT_EQ(r.list.triples().size(), 17u);
    EXPECT_EQ(Pair32(r.list, 0xEC05, 0xEC06), c.exposure);
    EXPECT_EQ(Pair32(r.list, 0, 0xEC26), 250u);
    EXPECT_EQ(Pair32(r.list, 0xEC0C, 0xEC25), c.readout);
    EXPECT_EQ(Pair32(r.list, 0xEC35, 0xEC36), c.period);
    EXPECT_EQ(Pair32(r.list, 0xEC30, 0xEC31), c.shutter);
  }
  // The sensor rows inside the hold: shs on page 4, vmax on page 2, low byte first; then
  // the engine in its order.
  EXPECT_EQ(PairsOf(ExposureOf1513(kCUc07, {10000, 640, 300, 2256, 2200, 0}).list),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x4000 | (2700 & 0xFF)}, {0x1004, 0x4100 | 2700 >> 8}, {0x1004, 0x4200},
                   {0x1002, 0xD400 | (3856 & 0xFF)}, {0x1002, 0xD500 | 3856 >> 8}, {0x1002, 0xD600}, {0x1002, 0x3400},
                   {0xEC05, 499750 >> 16}, {0xEC06, 499750 & 0xFFFF}, {0xEC26, 250}, {0xEC0C, 976807 >> 16},
                   {0xEC25, 976807 & 0xFFFF}, {0xEC35, 1666650 >> 16}, {0xEC36, 1666650 & 0xFFFF}, {0xEC30, 0},
                   {0xEC31, 2700}}));
}

TEST(Model1513Arithmetic, GainLineLengthsAndTheTuningByte) {
  EXPECT_EQ(PairsOf(GainList1513(100)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400}, {0x1007, 0x1500}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(GainList1513(200)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | 60}, {0x1007, 0x1500}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(GainList1513(0)), PairsOf(GainList1513(100)));  // no logarithm of 0
  const struct {
    const Row1513* row;
    bool usb3;
    uint8_t index;
    Format1513 f;
    uint32_t want;
  } bases[] = {{&kCUc07, true, 0, {false, 0}, 640},     {&kCUc07, true, 0, {true, 2}, 1280},
               {&kCUc07, true, 1, {false, 0}, 480},     {&kCUc07, true, 1, {true, 2}, 632},
               {&kCUc07, false, 0, {false, 0}, 6580},   {&kCUc07, false, 1, {true, 2}, 7136},
               {&kCUc07, true, 0, {false, 8}, 640},     // the monochrome member never triples
               {&kCUc09, true, 0, {false, 0}, 640},     {&kCUc09, true, 0, {false, 8}, 1920},
               {&kCUc09, false, 0, {false, 2}, 6400},   {&kCUc09, true, 0, {true, 0}, 640},  // depth is the format's
               {&kCUc10, true, 0, {false, 0}, 338},     {&kCUc10, true, 0, {false, 2}, 564},
               {&kCUc10, false, 0, {false, 8}, 10032},
               {&kCUc15, true, 0, {false, 8}, 1920},    // RGB888 full, USB 3: 640 x 3
               {&kCUc15, false, 1, {false, 2}, 7136},   // RAW12 binned, USB 2: 3568 x 2
               {&kCUc15, true, 1, {false, 0}, 480},     {&kCUc15, true, 0, {true, 0}, 640}};
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << (c.usb3 ? " USB 3" : " USB 2") << " index " << int(c.index)
                                      << " deep " << c.f.deep << " format " << int(c.f.format));
    EXPECT_EQ(BaseLine1513(*c.row, c.usb3, c.index, c.f), c.want);
  }
  EXPECT_EQ(LineLengthFor(640, 100), 640u);
  EXPECT_EQ(LineLengthFor(640, 33), 1940u);   // 1939 raised to even
  EXPECT_EQ(LineLengthFor(13160, 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(7136, 50), 14272u);
  const struct {
    uint32_t line;
    uint8_t byte;
  } bands[] = {{0, 0x00},   {379, 0x00}, {380, 0x14}, {395, 0x14}, {396, 0x26}, {415, 0x26}, {416, 0x2E},
               {429, 0x2E}, {430, 0x08}, {439, 0x08}, {440, 0x11}, {449, 0x11}, {450, 0x1B}, {459, 0x1B},
               {460, 0x27}, {469, 0x27}, {470, 0x30}, {479, 0x30}, {480, 0x00}, {0xFFFE, 0x00}};
  for (const auto& b : bands) {
    SCOPED_TRACE(b.line);
    EXPECT_EQ(TuningByte1513(b.line), b.byte);
  }
  EXPECT_EQ(PairsOf(BandwidthList1513(kCUc07, 0x1234)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD834}, {0x1002, 0xD912}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(BandwidthList1513(kCUc10, 470)), (Pairs{{0x1002, 0x3401}, {0x1002, 0xD800 | (470 & 0xFF)},
                                                            {0x1002, 0xD901}, {0x1008, 0x2A00}, {0x1008, 0x2B30},
                                                            {0x1002, 0x3400}}));
}

TEST(Model1513Arithmetic, FrameMemoryWindowsAndRegionStarts) {
  const struct {
    const char* name;
    const Row1513* row;
    uint32_t w, h;
    Format1513 f;
    uint32_t count, ring_low, ring_high, size, blocks_rest, blocks;
  } rings[] = {
      {"CUc07 8 bits", &kCUc07, 3200, 2200, {false, 0}, 71, 25600, 7631, 7044096, 1024, 6875},
      {"CUc07 deep", &kCUc07, 3200, 2200, {true, 0}, 35, 47104, 7521, 14084096, 1024, 13750},
      {"CUc09 RAW8", &kCUc09, 1600, 1100, {false, 0}, 289, 19200, 7779, 1764096, 13312, 1718},
      {"CUc09 RAW12 counts two bytes", &kCUc09, 3200, 2200, {false, 2}, 35, 47104, 7521, 14084096, 1024,
       13750},
      {"CUc09 RGB888 counts three bytes", &kCUc09, 3200, 2200, {false, 8}, 23, 35840, 7413, 21124096, 1024,
       20625},
      {"CUc15 RGB888 counts three bytes", &kCUc15, 3200, 2200, {false, 8}, 23, 35840, 7413, 21124096, 1024, 20625},
      {"CUc15 goes by the format, not the depth", &kCUc15, 3200, 2200, {true, 0}, 71, 25600, 7631, 7044096, 1024,
       6875},
  };
  for (const auto& c : rings) {
    SCOPED_TRACE(c.name);
    const Ring1513 r = ConfigDdrFrames1513(*c.row, c.w, c.h, c.f, false);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(PairsOf(r.bulk), (Pairs{{0xB600, c.count}, {0xB800, c.size & 0xFFF8}, {0xBA00, c.size >> 16},
                                      {0xBC00, c.ring_low}, {0xBE00, c.ring_high}}));
    EXPECT_EQ(PairsOf(r.blocks), (Pairs{{0x5A00, c.blocks_rest}, {0x5C00, c.blocks}}));
    EXPECT_EQ(PairsOf(ConfigDdrFrames1513(*c.row, c.w, c.h, c.f, true).bulk).front(), (std::array<uint32_t, 2>{0xB600, 0}));
  }

  // Full resolution: 13 rows, the sensor window on page 3 with the FPGA's constants.
  const auto page3 = [](uint32_t x, uint32_t y, uint32_t w16, uint32_t h8) {
    return Pairs{{0x1003, 0x0403},
                 {0x1003, 0x2000 | (x & 0xFF)},   {0x1003, 0x2100 | (x >> 8 & 0x1F)},
                 {0x1003, 0x2200 | (y & 0xFF)},   {0x1003, 0x2300 | (y >> 8 & 0x0F)},
                 {0x1003, 0x2400 | (w16 & 0xFF)}, {0x1003, 0x2500 | (w16 >> 8 & 0x1F)},
                 {0x1003, 0x2600 | (h8 & 0xFF)},  {0x1003, 0x2700 | (h8 >> 8 & 0x0F)}};
  };
  const auto with = [](Pairs a, const Pairs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  EXPECT_EQ(PairsOf(SensorWindow1513(kCUc07, 0, 3200, 2200, 0, 0)),
            with(page3(0, 0, 3216, 2208), {{0x0800, 800}, {0x0900, 2200}, {0x0A00, 2}, {0x0B00, 20}}));
  EXPECT_EQ(PairsOf(SensorWindow1513(kCUc09, 0, 1600, 1100, 16, 4)),
            with(page3(16, 4, 1616, 1108), {{0x0800, 400}, {0x0900, 1100}, {0x0A00, 1}, {0x0B00, 0x22}}));
  // CUc10 rounds the vertical size up to 16: 1100 + 8 = 1108 -> 1120.
  EXPECT_EQ(PairsOf(SensorWindow1513(kCUc10, 0, 1584, 1100, 0, 0)),
            with(page3(0, 0, 1600, 1120), {{0x0800, 396}, {0x0900, 1100}, {0x0A00, 2}, {0x0B00, 0x20}}));
  // Binned: no sensor window, the FPGA crops at x / 4 + 1, y + 16.
  EXPECT_EQ(PairsOf(SensorWindow1513(kCUc07, 1, 800, 600, 64, 8)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 200}, {0x0900, 600}, {0x0A00, 17}, {0x0B00, 24}}));
  // CUc15's binned crop starts at x / 4 + 2.
  EXPECT_EQ(PairsOf(SensorWindow1513(kCUc15, 1, 1584, 1100, 0, 0)),
            (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 396}, {0x0900, 1100}, {0x0A00, 2}, {0x0B00, 16}}));
  EXPECT_EQ(PairsOf(ReadoutModeList1513(kCUc07, 1)), (Pairs{{0x1002, 0x3401}, {0x1002, 0x3C11}, {0x1002, 0xE20E},
                                                            {0x1002, 0xE30A}, {0x1002, 0x3400}, {0x0400, 1}}));
  EXPECT_EQ(PairsOf(ReadoutModeList1513(kCUc10, 0)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0x3C08}, {0x1002, 0xE218}, {0x1002, 0xE318}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(TriggerSyncList1513(kCUc10, true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, 0x0001}, {0x1004, 0x3063},
                   {0x1002, 0x3400}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(TriggerSyncList1513(kCUc07, false))[4], (std::array<uint32_t, 2>{0x1004, 0x3031}));

  // Region starts: CUc07 reads bottom up at full resolution, the colour members right
  // to left.
  const struct {
    const Row1513* row;
    uint8_t index;
    RoiRect r;
    uint32_t w, h, x, y;
  } starts[] = {{&kCUc07, 0, {16, 100, 528, 400}, 3200, 2200, 16, 1800},
                {&kCUc07, 1, {16, 100, 528, 400}, 1600, 1100, 16, 100},
                {&kCUc09, 0, {16, 100, 528, 400}, 1600, 1100, 1072, 100},
                {&kCUc10, 0, {0, 0, 1584, 1100}, 1584, 1100, 0, 0},
                {&kCUc15, 0, {16, 100, 528, 400}, 3200, 2200, 16, 1800}};
  for (const auto& c : starts) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " index " << int(c.index));
    const Start1513 s = RegionStart1513(*c.row, c.index, c.r, c.w, c.h);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
  }
}

TEST(Model1513Arithmetic, StrobeAndPreciseBounds) {
  // Video mode: the delay counted back from the shutter start (shs + 4 lines).
  const uint32_t start = uint32_t((2700 + 4.0) * 640 / 74.0371);  // 23374 us
  EXPECT_EQ(StrobeDelayTicks1513(false, 2700, 640, 1000), uint64_t(start - 1000) * 50);
  EXPECT_EQ(StrobeDelayTicks1513(false, 2700, 640, start), 1u);
  EXPECT_EQ(StrobeDelayTicks1513(false, 2700, 640, 0xFFFFFFFFu), 1u);
  EXPECT_EQ(StrobeDelayTicks1513(true, 2700, 640, 1000), 50000u);
  EXPECT_EQ(StrobeDelayTicks1513(false, 0, 0, 10), 1u);  // line length 0: no time to count back from
  // The duration is cut to the frame less 1 us in video mode; saturates at 32 bits.
  EXPECT_EQ(StrobeDurationTicks1513(false, 3856, 640, 100000), 33331u * 50);
  EXPECT_EQ(StrobeDurationTicks1513(false, 3856, 640, 1000), 50000u);
  EXPECT_EQ(StrobeDurationTicks1513(true, 3856, 640, 100000), 5000000u);
  EXPECT_EQ(StrobeDurationTicks1513(false, 0, 640, 100), 0u);  // no frame yet
  EXPECT_EQ(SplitTicks(StrobeDurationTicks1513(true, 0, 0, 0xFFFFFFFFu)).value, 0xFFFFFFFFu);
  // Bounds in tenths of a frame per second.
  EXPECT_EQ(MaxPrecise1513(false, 2260, 640, 2256), 740371000u / (2256 * 640));
  EXPECT_EQ(MaxPrecise1513(true, 2260, 640, 2256), 511u);
  EXPECT_EQ(MinPrecise1513(false, 640, 640), 1u);
  EXPECT_EQ(MinPrecise1513(true, 640, 640), 0u);
  EXPECT_EQ(MaxPrecise1513(false, 2260, 0, 2256), 0u);  // line length 0 divides nothing
  EXPECT_EQ(MinPrecise1513(false, 0, 0), 1u);
}

TEST(Model1513Arithmetic, StartTables) {
  const struct {
    const Row1513* row;
    size_t a, c;
    HwTriple first;
  } tables[] = {{&kCUc07, 152, 11, {kTargetFpga, 0x1004, 0x0005}},
                {&kCUc09, 165, 11, {kTargetFpga, 0x1004, 0x0005}},
                {&kCUc10, 164, 15, {kTargetFpga, 0x1002, 0x1081}},
                {&kCUc15, 152, 11, {kTargetFpga, 0x1004, 0x0005}}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.row->label);
    EXPECT_EQ(t.row->table_a.size(), t.a);
    EXPECT_EQ(t.row->group_c_tail.size(), t.c);
    EXPECT_EQ(t.row->table_a.front(), t.first);
    // Placeholder rows stay on offsets 0xF0-0xFF, which no operation of the driver writes.
    for (size_t i = 4; i < t.row->table_a.size(); ++i) {
      const HwTriple& r = t.row->table_a[i];
      if (r.target == kTargetWait) continue;
      EXPECT_GE(r.value >> 8, 0xF0u) << i;
    }
    EXPECT_EQ(t.row->group_c_tail.back(), (HwTriple{kTargetFpga, 0xEC32, 1}));
  }
  EXPECT_EQ(kCUc09.table_a.back(), (HwTriple{kTargetWait, kTargetWait, 5}));
  EXPECT_EQ(kCUc07.table_a[3], (HwTriple{kTargetFpga, 0x1011, 0x06F1}));
  EXPECT_EQ(kCUc09.group_c_tail[3], (HwTriple{kTargetFpga, 0x1004, 0x0402}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Size {
  uint32_t width, height;
};
struct Record {
  const char* name;
  const Row1513* row;
  size_t record;
  const char* model;
  bool usb3;
  std::array<Size, 2> sizes;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

constexpr std::array<Size, 2> kSizes07 = {{{3200, 2200}, {1600, 1100}}};
constexpr std::array<Size, 2> kSizes09 = {{{1600, 1100}, {0, 0}}};
constexpr std::array<Size, 2> kSizes10 = {{{1584, 1100}, {0, 0}}};
constexpr std::array<Size, 2> kSizes15 = {{{3200, 2200}, {1584, 1100}}};
const Record kRecords[] = {
    {"CUc07_M1513", &kCUc07, 474, "SIM-M1513", true, kSizes07},
    {"CUc07_M1513_USB2", &kCUc07, 475, "SIM-M1513-USB2", false, kSizes07},
    {"CUc09_M1483", &kCUc09, 478, "SIM-M1483", true, kSizes09},
    {"CUc09_M1483_USB2", &kCUc09, 479, "SIM-M1483-USB2", false, kSizes09},
    {"CUc10_M150D", &kCUc10, 480, "SIM-M150D", true, kSizes10},
    {"CUc10_M150D_USB2", &kCUc10, 481, "SIM-M150D-USB2", false, kSizes10},
    {"CUc15_M1481", &kCUc15, 490, "SIM-M1481", true, kSizes15},
    {"CUc15_M1481_USB2", &kCUc15, 491, "SIM-M1481-USB2", false, kSizes15},
};

class Model1513DriverTest : public uncooled_a::testing::UncooledSimTest<CModel1513, Row1513>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row1513& TheRow() const { return *GetParam().row; }
  CModel1513& OpenRecord() { return Open(GetParam().record, GetParam().model, TheRow()); }
  CModel1513& StartedAt(uint8_t resolution, uint8_t format = 0) {
    return Started(OpenRecord(), resolution, format);
  }
  bool Colour() const { return TheRow().depth == DepthRule1513::kPixelFormat; }
  uint32_t FrameLines() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  uint32_t StartLine() const { return Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16; }
  uint32_t LineLength() const { return Sensor(0x02D8) | Sensor(0x02D9) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The sensor and engine hold the exposure the driver computes for `t`.
  void ExpectExposureOnTheWire(CModel1513& d, uint32_t t) {
    const Exposure1513 r = ExposureOf1513(
        TheRow(), {t, d.line_length(), d.m_precise, d.min_frame(), d.window_height(), d.index()});
    EXPECT_EQ(FrameLines(), r.frame);
    EXPECT_EQ(StartLine(), r.shutter);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(r.engine.exposure_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC0C, 0xEC25), r.engine.readout_ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), r.shutter);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), r.engine.period_ticks);
    EXPECT_EQ(d.frame_length(), r.frame);
  }
  // A camera with further answers keeps a view of its profile and answers.
  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

TEST_P(Model1513DriverTest, OpensOnTheChipIdAndAWrongOneWritesNothing) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().model + 4, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel1513& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps() & kCaps1513, kCaps1513);
  EXPECT_EQ(d.line_length(), 640u);
  EXPECT_EQ(d.min_frame(), TheRow().initial_min_frame);
  EXPECT_EQ(d.readout_lines(), TheRow().initial_readout);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x174A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1513DriverTest, StartsAtEveryResolutionWithStampedFramesAndStops) {
  for (uint8_t resolution = 0; resolution < TheRow().resolutions; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const Size s = GetParam().sizes[resolution];
      CModel1513& d = StartedAt(resolution, format);
      const bool deep = format == 2;
      const HwTriple& first = TheRow().table_a.front();  // table A reached the sensor
      EXPECT_EQ(Sensor(uint32_t(first.reg - 0x1000) << 8 | first.value >> 8), first.value & 0xFFu);
      EXPECT_EQ(Sensor(0x0420), 0x50u);  // group B
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xEC32), 1u);
      EXPECT_EQ(Sensor(0x0710), 1u);
      EXPECT_EQ(Reg(0x0800), s.width / 4);
      EXPECT_EQ(Reg(0x0900), s.height);
      EXPECT_EQ(Sensor(0x023C), TheRow().readout_mode[resolution][0]);
      if (TheRow().binned_readout_mode) {
        EXPECT_EQ(Reg(0x0400), resolution);
      }
      EXPECT_EQ(SensorValues(0, 0x0200).back(), 0u);  // standby off
      EXPECT_EQ(Sensor(0x020C), 0u);                  // running
      EXPECT_EQ(Reg(0xEE00), 1u);
      if (Colour()) {
        EXPECT_EQ(ValuesOf(0, 0x1F01), Values{0});
        EXPECT_EQ(Reg(kIspBayerRegister), 4u);  // the processor started last
        EXPECT_EQ(Reg(kIspDebayerRegister), TheRow().isp_demosaic);
      } else {
        EXPECT_TRUE(ValuesOf(0, kIspBayerRegister).empty());
      }
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), BaseLine1513(TheRow(), GetParam().usb3, resolution, d.format()));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.min_frame(), MinFrame1513(TheRow(), resolution, s.height));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Model1513DriverTest, BandwidthPreciseExposureGainAndARefusedExposure) {
  CModel1513& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  const uint32_t base = BaseLine1513(TheRow(), GetParam().usb3, 0, d.format());
  EXPECT_EQ(d.base_line(), base);
  EXPECT_EQ(d.GetMaxFrameRate(), 740371000u / (d.min_frame() * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(1, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(base, 1));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  if (TheRow().tuning_byte) {
    EXPECT_EQ(Sensor(0x082B), TuningByte1513(d.line_length()));
  }
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);  // longer than the frame
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), TheRow().shs_min[0]);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));
  // The exposure group refused: its failure is answered and no strobe follows.
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  // Conversion gain and realtime.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1007), (Values{0x1001, 0x1000}));
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1513DriverTest, PixelFormatsAndRegions) {
  const Size full = GetParam().sizes[0];
  const std::vector<uint8_t> formats = Colour() ? std::vector<uint8_t>{2, 8, 0} : std::vector<uint8_t>{2, 0};
  CModel1513& d = StartedAt(0);
  for (const uint8_t format : formats) {
    SCOPED_TRACE(int(format));
    d.m_pixel_format = format;
    const size_t mark = cam->trace().Mark();
    if (Colour()) {
      d.SetPixelFormat(format);
    } else {
      d.SetHighBitDepth(format == 2);
    }
    EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);  // the stream held while the format changes
    EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{format == 2 ? 1u : 0u});
    if (Colour()) {
      EXPECT_EQ(ValuesOf(mark, 0x1F01), Values{format == 8 ? 1u : 0u});
    }
    EXPECT_EQ(d.line_length(), BaseLine1513(TheRow(), GetParam().usb3, 0, d.format()));
    const uint32_t bytes = format == 8 ? 3 : format == 2 ? 2 : 1;
    EXPECT_EQ(ReadFrames(d, 1, full.width, full.height, bytes, buffer_, 68).size(), 1u);
  }
  // Regions: narrow ones grow toward the wider margin, all zero is the whole frame.
  uncooled_a::testing::ExpectRect(d.AlignRoi({int32_t(full.width) - 100, 0, int32_t(full.width), 10}),
                                  {int32_t(full.width) - 256, 0, int32_t(full.width), 32});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 100}), {0, 0, 256, 100});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, int32_t(full.width), int32_t(full.height)});
  d.WriteRoiRegisters(d.AlignRoi({32, 16, 544, 528}));
  EXPECT_EQ(Reg(0x0800), 512u / 4);
  EXPECT_EQ(Reg(0x0900), 512u);
  const Start1513 s = RegionStart1513(TheRow(), 0, {32, 16, 544, 528}, full.width, full.height);
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, s.x);
  EXPECT_EQ(Sensor(0x0322) | Sensor(0x0323) << 8, s.y);
  EXPECT_EQ(d.window_width(), 512u);
  EXPECT_EQ(d.min_frame(), MinFrame1513(TheRow(), 0, 512));
  EXPECT_EQ(ReadFrames(d, 1, 512, 512, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), full.width / 4);
  EXPECT_EQ(Reg(0x0900), full.height);
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, 0u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model1513DriverTest, TheBinnedReadoutCropsInTheFpga) {
  if (!TheRow().binned_readout_mode) GTEST_SKIP() << "one resolution";
  CModel1513& d = StartedAt(1);
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({64, 8, 576, 520}));
  EXPECT_EQ(Reg(0x0A00), 64u / 4 + TheRow().crop_x_add);
  EXPECT_EQ(Reg(0x0B00), 8u + 16);
  EXPECT_TRUE(SensorValues(mark, 0x0320).empty());  // no sensor window
  d.WriteRoiRegisters({0, 0, 0, 0});
  const Size s = GetParam().sizes[1];
  EXPECT_EQ(Reg(0x0800), s.width / 4);
  EXPECT_EQ(Reg(0x0900), s.height);
  EXPECT_EQ(Reg(0x0A00), TheRow().crop_x_add);
  EXPECT_EQ(Reg(0x0B00), 16u);
  EXPECT_EQ(d.min_frame(), 1156u);
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
}

TEST_P(Model1513DriverTest, TriggerModesCountsStrobeAndSequencer) {
  CModel1513& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{uint32_t(TheRow().sync_base + 2)});
  EXPECT_EQ(d.GetMaxFrameRate(), uncooled_a::TriggerPreciseMax(kSensorClock1513, d.readout_lines(), d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  // Three frames a trigger with one software pulse.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  const Size s = GetParam().sizes[0];
  EXPECT_EQ(ReadFrames(d, 3, s.width, s.height, 1, buffer_, 68).size(), 3u);
  // Strobe in trigger mode: the times in ticks unchanged.
  ASSERT_EQ(d.SetStrobeDelayTime(20), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1000u);
  ASSERT_EQ(d.SetStrobeDuration(300), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), 15000u);
  // Mode 1 to 2 does not sync the sensor again; the mixed flag follows.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_TRUE(ValuesOf(mark, 0xEC00).empty());
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  // Continuous, then 0: one frame a trigger again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));  // mixed: the pulse
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(Reg(0xEC03), 1u);
  // The sequencer: step ticks from t - 5, gain codes + 1; 0 re-applies exposure and gain.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 3), S_OK);  // below the offset: 0 ticks
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 2, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC46), (Values{(9995u * 50) & 0xFFFF, 0}));
  EXPECT_EQ(Reg(0xEC43), 61u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerNumber(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_FALSE(SensorValues(mark, 0x0714).empty());
  // Back to video: sequencer and mixed flag off, the sensor free running; the strobe
  // delay past the shutter start is 1 tick, a duration past the frame the frame less 1 us.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{0});
  ASSERT_EQ(d.SetStrobeDelayTime(100000000), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 1u);
  ASSERT_EQ(d.SetStrobeDuration(100000000), S_OK);
  const uint32_t frame_us = uint32_t(double(d.frame_length()) * d.line_length() / kSensorClock1513);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame_us - 1) * 50);
  // An exposure rewrites both strobe pairs from the stored times.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(5000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC1D).size(), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC21).size(), 1u);
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused first word of a strobe pair is answered and skips the second; a refused
// sequencer switch is answered and re-applies nothing.
TEST_P(Model1513DriverTest, RefusedStrobeAndSequencerWrites) {
  CModel1513& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  camsim::Faults faults;
  faults.stall_next = 2;  // a request is sent twice before it counts as failed
  for (const bool duration : {false, true}) {
    SCOPED_TRACE(duration ? "duration" : "delay");
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(duration ? d.SetStrobeDuration(100) : d.SetStrobeDelayTime(100)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, duration ? 0xEC21 : 0xEC1D).empty());
  }
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSequencerNumber(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
}

// The I/O mix-in's lines through the camera's I/O interface on the 50-tick clock, in a
// trigger mode (where the strobe delay is taken as asked): the trigger source remembered
// and written, a trigger delay and the strobe delay in ticks, the frames per trigger (0
// refused with nothing written).
TEST_P(Model1513DriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel1513& d = StartedAt(0);
  d.m_trigger_mode = 1;
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in trigger mode runs one 100 us frame on the software pulse, then the caller's
// exposure and trigger source.
TEST_P(Model1513DriverTest, AStartInTriggerModeReleasesOneShortFrame) {
  CModel1513& d = OpenRecord();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 1;
  Started(d, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC06).front(), 95u * 50);  // the 100 us frame
  EXPECT_EQ(Reg(0xEE00), 1u);
}

// The on-chip thermometer behind page 7: (246.312 - raw x 0.304) x 10 truncated; a read
// that fails is answered and leaves the caller's value.
TEST_P(Model1513DriverTest, TheSensorThermometer) {
  profile_ = *camsim::FindProfile(GetParam().model);
  answers_.assign(profile_.responders.begin(), profile_.responders.end());
  answers_.push_back({camsim::Space::kRegister, 0x128A, camsim::ResponderKind::kConstant, 600 & 0xFF});
  answers_.push_back({camsim::Space::kRegister, 0x128B, camsim::ResponderKind::kConstant, 600 >> 8});
  profile_.responders = answers_;
  cam = &sim.Plug(profile_);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1513>(TheRow(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(driver->GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 639);
  EXPECT_EQ(ValuesOf(mark, 0x1007), (Values{0x8831, 0x8830}));
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(driver->GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(driver->GetTemperature(nullptr), E_POINTER);
}

// A refused start table ends the start: no group C, no run.
TEST_P(Model1513DriverTest, ARefusedStartTableEndsTheStart) {
  CModel1513& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0xEC32).empty());
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1513DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
