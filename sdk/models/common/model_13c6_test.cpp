// The 800 x 620 cameras' arithmetic against the cameras' numbers, with a model column:
// exposure lines, VMAX, SHS, ticks and readout (precise 0, line length 0, a frame past
// VMAX's 24 bits included), the gain and sequencer codes with the gain floor, the line
// length by record and depth, the frame-rate bounds, the window rows, the frame memory
// of both register maps, the region rule, the start tables; then the driver on its
// simulated cameras over every record: open on chip id 0x426A at the map's registers (a
// wrong one refused), start in 8-bit and deep samples with stamped frames of the
// programmed size, bandwidth, regions, the start in trigger mode, trigger counts, strobe,
// the sequencer, the thermometer, stop; no unknown request; a failed cancel still lifts
// the legacy stop; a refused line length is answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_series_sim_test.h"
#include "models/common/service_aliases.h"
#include "models/common/model_13c6.h"
#include "models/common/sim_test_13c6_1467.h"

namespace ostrel::models::uncooled_e {
namespace {

using uncooled_b::testing::Pairs;
using uncooled_b::testing::PairsOf;
using uncooled_b::testing::Values;

TEST(Model13c6Arithmetic, ExposureLinesFrameShutterTicksAndReadout) {
  const struct {
    const char* name;
    ExposureInputs13c6 in;  // t, HMAX, precise, VMAX floor, H, margin
    Exposure13c6 want;      // rate frame, lines, VMAX, SHS, ticks, readout ticks
  } cases[] = {
      {"13C6 1000 us at the upper bound: counted back from the frame",
       {1000, 134, 7487, 740, 620, 25},
       {740, 551, 740, 189, 49750, 61360}},
      {"13C6 100,000 us: the frame lengthened to lines + 25",
       {100000, 134, 7487, 740, 620, 25},
       {740, 55408, 55433, 25, 4999750, 61360}},
      {"13C6 precise 0: the VMAX floor", {1000, 134, 0, 740, 620, 25}, {740, 551, 740, 189, 49750, 61360}},
      {"13C6 line length 0: one line in the floor, no readout time",
       {1000, 0, 7487, 740, 620, 25},
       {740, 1, 740, 739, 49750, 0}},
      {"13B5 10 ms at 30 fps, margin 6", {10000, 1300, 300, 714, 620, 6}, {1903, 571, 1903, 1332, 499750, 595286}},
      {"13B5 1 s: lines + 6", {1000000, 1300, 300, 714, 620, 6}, {1903, 57115, 57121, 6, 49999750, 595286}},
      {"13D0 a 256 x 32 window", {10000, 654, 300, 94, 32, 6}, {3784, 1135, 3784, 2649, 499750, 40517}},
      {"a frame past VMAX's 24 bits stays at the longest (never wraps to a short one)",
       {1677719205, 7425, 300, 740, 620, 25},
       {740, 16777192, 0xFFFFFF, 25, 0xFFFFFFFFu, 3400000}},
      {"ticks and lines saturate", {0xFFFFFFFFu, 134, 7487, 740, 620, 25},
       {740, 2379860607u, 0xFFFFFF, 25, 0xFFFFFFFFu, 61360}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf13c6(c.in), c.want);
  }
  const Exposure13c6 e = ExposureOf13c6({1000, 134, 7487, 740, 620, 25});
  const Pairs held = {{0x1002, 0x3401}, {0x1004, 0x40BD}, {0x1004, 0x4100}, {0x1004, 0x4200},
                      {0x1002, 0xD4E4}, {0x1002, 0xD502}, {0x1002, 0xD600}, {0x1002, 0x3400}};
  Pairs map_a = held, map_b = held;
  map_a.insert(map_a.end(), {{0xEC06, 0x0000}, {0xEC10, 0xC256}, {0xEC26, 250}, {0xEC0C, 0x0000}, {0xEC25, 0xEFB0}});
  map_b.insert(map_b.end(), {{0xEC05, 0x0000}, {0xEC06, 0xC256}, {0xEC26, 250}, {0xEC24, 0x0000}, {0xEC25, 0xEFB0}});
  EXPECT_EQ(PairsOf(ExposureList13c6(kMapA13c6, e)), map_a);
  EXPECT_EQ(PairsOf(ExposureList13c6(kMapB13c6, e)), map_b);
  // The longest frame's third byte.
  EXPECT_EQ(PairsOf(ExposureList13c6(kMapA13c6, ExposureOf13c6({0xFFFFFFFFu, 134, 7487, 740, 620, 25})))[6],
            (std::pair<uint32_t, uint32_t>{0x1002, 0xD6FF}));
  // Sequencer steps: (t - 5) x 50 ticks on the map's registers.
  EXPECT_EQ(PairsOf(SequencerExposureList13c6(kIoMapA13c6, 2, 1005)), (Pairs{{0xEC52, 2}, {0xEC44, 0}, {0xEC46, 50000}}));
  EXPECT_EQ(PairsOf(SequencerExposureList13c6(kIoMapB13c6, 2, 1005)), (Pairs{{0xEC52, 2}, {0xEC41, 0}, {0xEC42, 50000}}));
}

TEST(Model13c6Arithmetic, GainAndSequencerCodes) {
  const struct {
    uint32_t gain;
    uint32_t code;
  } cases[] = {{100, 0}, {200, 60}, {400, 120}, {99, 0}, {0, 0}, {1000, 200}, {5000, 339}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(GainList13c6(c.gain)), (Pairs{{0x1002, 0x3401},
                                                    {0x1007, 0x1400 | (c.code & 0xFF)},
                                                    {0x1007, 0x1500 | (c.code >> 8)},
                                                    {0x1002, 0x3400}}));
    // The sequencer holds the code plus one: 0 there means the ordinary gain.
    EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(kIoMapA13c6, 3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC43, c.code + 1}}));
    EXPECT_EQ(PairsOf(uncooled_a::SequencerGainList(kIoMapB13c6, 3, c.gain)), (Pairs{{0xEC52, 3}, {0xEC40, c.code + 1}}));
  }
}

TEST(Model13c6Arithmetic, LineLengthAndFrameRateBounds) {
  const struct {
    const char* model;
    const Row13c6& row;
    bool usb3, deep;
    uint8_t percent;
    uint32_t line;
  } lines[] = {
      {"13C6", RowCPid13C6(), true, false, 100, 134},  {"13C6", RowCPid13C6(), false, false, 100, 1568},
      {"13C6", RowCPid13C6(), true, false, 50, 268},   {"13C6", RowCPid13C6(), true, true, 100, 270},
      {"13C6", RowCPid13C6(), false, true, 100, 3136}, {"13B5", RowCPid13B5(), true, true, 100, 1300},
      {"13B5", RowCPid13B5(), false, false, 100, 5194}, {"13B5", RowCPid13B5(), false, false, 1, 0xFFFE},
      {"13D0", RowCPid13D0(), true, false, 100, 654},  {"13D0", RowCPid13D0(), false, true, 100, 1702},
      {"13D0", RowCPid13D0(), true, false, 0, 65300},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.model << (c.usb3 ? " USB 3" : " USB 2") << (c.deep ? " deep " : " ")
                                      << int(c.percent) << " %");
    EXPECT_EQ(LineLengthFor(LineLengthBase13c6(c.row, c.usb3, c.deep), c.percent), c.line);
  }
  EXPECT_EQ(PairsOf(LineLengthList13c6(1568)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD820}, {0x1002, 0xD906}, {0x1002, 0x3400}}));
  EXPECT_EQ(uncooled_d::MaxFrameRate742M(740, 134), 7487u);
  EXPECT_EQ(uncooled_d::MaxFrameRate742M(740, 0), 0u);
  EXPECT_EQ(uncooled_d::MinFrameRate742M(134), 1u);
  EXPECT_EQ(uncooled_d::MinFrameRate742M(5194), 1u);
}

TEST(Model13c6Arithmetic, WindowRowsRegionsAndFrameMemory) {
  // The full window: x 0, y 0, 812 columns, ((620 + 20) & ~15) + 16 = 656 rows.
  const Values sensor = {0x0403, 0x2000, 0x2100, 0x2200, 0x2300, 0x242C, 0x2503, 0x2690, 0x2702};
  for (const Map13c6& map : {kMapA13c6, kMapB13c6}) {
    Pairs want;
    for (const uint32_t v : sensor) want.emplace_back(0x1003, v);
    want.insert(want.end(), {{map.output[0], 200}, {map.output[1], 620}, {map.output[2], 2}, {map.output[3], 30}});
    EXPECT_EQ(PairsOf(WindowList13c6(map, 800, 620, 0, 0)), want);
  }
  const struct {
    const char* name;
    RoiRect in, want;
  } regions[] = {
      {"all zero: the whole frame", {0, 0, 0, 0}, {0, 0, 800, 620}},
      {"small near the top left: widened right and down", {100, 10, 200, 20}, {96, 8, 352, 40}},
      {"at the bottom right: widened left and up", {700, 600, 800, 620}, {544, 588, 800, 620}},
  };
  for (const auto& c : regions) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, kRoiGrid13c6, 800, 620), c.want);
  }
  const struct {
    const char* name;
    const Map13c6& map;
    bool deep, realtime;
    uint16_t depth;
    Pairs ring, packing;
  } memories[] = {
      {"map A, 8 bits", kMapA13c6, false, false, 1022,
       {{0xB600, 1022}, {0xB800, 0xA180}, {0xBA00, 7}, {0xBC00, 0xBD00}, {0xBE00, 0x1E76}},
       {{0x5A00, 0x1C00}, {0x5C00, 484}}},
      {"map A, deep", kMapA13c6, true, false, 513,
       {{0xB600, 513}, {0xB800, 0x3300}, {0xBA00, 15}, {0xBC00, 0x3300}, {0xBE00, 0x1E75}},
       {{0x5A00, 0x3400}, {0x5C00, 968}}},
      {"map B, 8 bits, realtime", kMapB13c6, false, true, 1022,
       {{0xB600, 0}, {0xB800, 0xA180}, {0xBA00, 7}, {0xBC00, 0xBD00}, {0xBE00, 0x1E76}},
       {{0x5C00, 0x3200}, {0x5E00, 620}}},
      {"map B, deep", kMapB13c6, true, false, 513,
       {{0xB600, 513}, {0xB800, 0x3300}, {0xBA00, 15}, {0xBC00, 0x3300}, {0xBE00, 0x1E75}},
       {{0x5C00, 0x2401}, {0x5E00, 1240}}},
  };
  for (const auto& c : memories) {
    SCOPED_TRACE(c.name);
    const FrameMemory13c6 m = FrameMemoryOf13c6(c.map, 800, 620, c.deep, c.realtime);
    EXPECT_EQ(m.depth, c.depth);
    EXPECT_EQ(PairsOf(m.ring), c.ring);
    EXPECT_EQ(PairsOf(HwList().Add(m.packing[0]).Add(m.packing[1])), c.packing);
  }
}

TEST(Model13c6Arithmetic, StartTablesAsGiven) {
  const struct {
    std::span<const ListTriple> table;
    size_t rows;
    std::vector<uint16_t> head;
  } tables[] = {{StartTableA13c6(), 108, {0x1081}}, {StartTableA13b5(), 111, {0x0555, 0x1081}}};
  for (const auto& c : tables) {
    SCOPED_TRACE(c.rows);
    ASSERT_EQ(c.table.size(), c.rows);
    for (size_t i = 0; i < c.head.size(); ++i) {
      EXPECT_EQ(c.table[i].reg, 0x1002);
      EXPECT_EQ(c.table[i].value, c.head[i]);
    }
    EXPECT_EQ(c.table.back().reg, 0x1019);
    EXPECT_EQ(c.table.back().value, 0x2800);
    // The placeholder rows sit in a window no operation of the driver writes, in order.
    for (size_t i = c.head.size(); i + 1 < c.table.size(); ++i) {
      EXPECT_EQ(c.table[i].reg, 0x1008);
      EXPECT_EQ(c.table[i].value, (i - c.head.size()) << 8);
    }
  }
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record13c6 {
  const char* name;
  size_t record;
  const char* key;
  const char* model;
  const Row13c6& (*row)();
  bool usb3;
  uint16_t chip_register, version_register, thermometer;
};
void PrintTo(const Record13c6& r, std::ostream* out) { *out << r.name; }

const Record13c6 kRecords13c6[] = {
    {"M13C6", 596, "M13C6", "SIM-M13C6", RowCPid13C6, true, 0xFF00, 0xFE00, 0x128A},
    {"M13C6_USB2", 597, "M13C6", "SIM-M13C6-USB2", RowCPid13C6, false, 0xFF00, 0xFE00, 0x128A},
    {"M13B5", 598, "M13B5", "SIM-M13B5", RowCPid13B5, true, 0xFFFF, 0xFEFF, 0x3E8A},
    {"M13B5_USB2", 599, "M13B5", "SIM-M13B5-USB2", RowCPid13B5, false, 0xFFFF, 0xFEFF, 0x3E8A},
    {"M13D0", 600, "M13D0", "SIM-M13D0", RowCPid13D0, true, 0xFF00, 0xFE00, 0x128A},
    {"M13D0_USB2", 601, "M13D0", "SIM-M13D0-USB2", RowCPid13D0, false, 0xFF00, 0xFE00, 0x128A},
};

class Model13c6DriverTest : public testing::SimTest13c6<CPid13C6, Row13c6>,
                            public ::testing::WithParamInterface<Record13c6> {
 protected:
  const Row13c6& row() const { return GetParam().row(); }
  CPid13C6& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  CPid13C6& StartedAt(uint8_t format = 0) {
    CPid13C6& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  uint64_t Ticks(const uncooled_a::TickRegisters& r) const { return Engine(r.regs[0], r.regs[1]); }
};

TEST_P(Model13c6DriverTest, OpensOnItsChipIdWithTheCapabilityByte) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().key));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid13C6& d = OpenRecord();
  EXPECT_GE(Reads(0, GetParam().chip_register), 1u);
  EXPECT_GE(Requests(0, 0x10), 1u);
  EXPECT_GE(Reads(0, GetParam().version_register), 1u);
  EXPECT_EQ(d.GetCaps() & kCaps13c6, kCaps13c6);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0120);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), row().initial_line);
  EXPECT_EQ(d.min_frame(), 620u + row().floor_extra);
  EXPECT_EQ(d.window_width(), 800u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x426B), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model13c6DriverTest, StartsIn8BitAndDeepWithStampedFramesAndItsFrameMemory) {
  const Map13c6& map = row().map;
  const struct {
    uint8_t format;
    uint32_t depth;
    std::array<uint32_t, 2> packing;  // map A, map B
    std::array<uint32_t, 2> blocks;
  } depths[] = {{0, 1022, {0x1C00, 0x3200}, {484, 620}}, {2, 513, {0x3400, 0x2401}, {968, 1240}}};
  for (const auto& c : depths) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format));
    CPid13C6& d = StartedAt(c.format);
    const bool deep = c.format != 0;
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    // Table A's first row, the set-up's depth rows (13C6 only), run with register 0x0C cleared.
    const Values bank2 = ValuesOf(0, 0x1002);
    ASSERT_GE(bank2.size(), 4u);
    EXPECT_EQ(bank2[0], row().sensor_depth ? 0x1081u : 0x0555u);
    EXPECT_EQ(bank2.back(), 0x0C00u);
    const Values bank6 = ValuesOf(0, 0x1006);
    ASSERT_FALSE(bank6.empty());
    if (row().sensor_depth) {
      EXPECT_EQ(bank6[0], deep ? 0x3001u : 0x3002u);
    }
    EXPECT_EQ(ValuesOf(0, 0x1019), Values{0x2800});
    EXPECT_EQ(Reg(map.output[0]), 200u);
    EXPECT_EQ(Reg(map.output[1]), 620u);
    EXPECT_EQ(Reg(map.output[3]), 30u);
    EXPECT_EQ(Reg(0xB600), c.depth);
    EXPECT_EQ(d.ring_depth(), c.depth);
    const size_t m = map.line_packing ? 1 : 0;
    EXPECT_EQ(Reg(map.line_packing ? 0x5C00 : 0x5A00), c.packing[m]);
    EXPECT_EQ(Reg(map.line_packing ? 0x5E00 : 0x5C00), c.blocks[m]);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_TRUE(ValuesOf(0, 0xEC00).empty());  // video: the sensor's trigger switch untouched
    // Bandwidth 100 %: the record's line length, the floor of the window.
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    const uint32_t line = LineLengthFor(LineLengthBase13c6(row(), GetParam().usb3, deep), 100);
    EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x3401, 0xD800u | (line & 0xFF), 0xD900u | (line >> 8), 0x3400}));
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.min_frame(), 620u + row().floor_extra);
    EXPECT_EQ(d.GetMaxFrameRate(), uncooled_d::MaxFrameRate742M(620 + row().floor_extra, line));
    EXPECT_EQ(d.GetMinFrameRate(), 1u);
    ASSERT_EQ(d.SetPrecise(50), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(1005), S_OK);
    EXPECT_EQ(Ticks(map.exposure), 50000u);
    EXPECT_EQ(Reg(0xEC26), 250u);
    EXPECT_EQ(Ticks(map.readout), uint64_t(line * 50.0 * 680 / 74.25));
    ExpectFrames(d, 3, 800, 620, c.format, 33000);  // the simulated camera's 33 ms
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});  // standby
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

// The depth switch under the output hold: 13C6 switches the sensor's depth rows in standby,
// the others only the sample depth; the line length of the new depth follows.
TEST_P(Model13c6DriverTest, SwitchesTheDepthUnderTheOutputHold) {
  CPid13C6& d = StartedAt();
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  if (row().sensor_depth) {
    EXPECT_EQ(ValuesOf(mark, 0x1006), Values{0x3001});
    EXPECT_EQ(ValuesOf(mark, 0x1004), Values{0x0024});
  } else {
    EXPECT_TRUE(ValuesOf(mark, 0x1006).empty());
  }
  EXPECT_EQ(d.line_length(), LineLengthFor(LineLengthBase13c6(row(), GetParam().usb3, true), 100));
  EXPECT_EQ(Reg(0xB600), 513u);
}

TEST_P(Model13c6DriverTest, RegionsTriggerStrobeSequencerAndThermometer) {
  const Map13c6& map = row().map;
  const uncooled_a::IoLineRow& io = row().io;
  CPid13C6& d = StartedAt();
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({}), {0, 0, 800, 620});
  // (16, 8, 272, 40): x from the right edge 528, y 8, 256 x 32; the frame memory, line length
  // and floor follow the window.
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  EXPECT_EQ(ValuesOf(mark, 0x1003), (Values{0x0403, 0x2010, 0x2102, 0x2208, 0x2300, 0x240C, 0x2501, 0x2640, 0x2700}));
  EXPECT_EQ(Reg(map.output[0]), 64u);
  EXPECT_EQ(Reg(map.output[1]), 32u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (256 * 32 + 4096) - 1);
  EXPECT_EQ(d.min_frame(), 32u + row().floor_extra);
  EXPECT_FALSE(ValuesOf(mark, map.exposure.regs[1]).empty());  // the frame rate applied again
  ExpectFrames(d, 2, 256, 32, 0);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(map.output[0]), 200u);
  EXPECT_EQ(d.min_frame(), 620u + row().floor_extra);
  // Realtime: the ring's depth out, back in.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_depth());
  // Strobe through the I/O part at 50 ticks a microsecond.
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  ASSERT_EQ(d.SetStrobeDuration(200), S_OK);
  EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 10000u);
  // Software trigger under the legacy stop: the sensor's switch, 0xEC00 = 1, source 5.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0x1002), (Values{0x0001, 0x0C01, 0x3401, 0x3400, 0x0000, 0x0C00}));
  EXPECT_EQ(ValuesOf(mark, 0x1004), Values{uint32_t(row().trigger_word + 2)});
  EXPECT_EQ(ValuesOf(mark, 0x1006), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  ExpectCountOfThree(d, 0xDA, 800, 620);  // the pulse as one pair request
  // Cancel: the switch off and on again under the legacy stop.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x1004), (Values{row().trigger_word, uint32_t(row().trigger_word + 2)}));
  EXPECT_EQ(LegacySteps(mark, 0), 1u);
  EXPECT_EQ(LegacySteps(mark, 3), 1u);
  // External source: a count alone; with the mixed flag also one pulse; continuous: the
  // sensor leaves trigger mode.
  ExpectExternalThenContinuous(d, 0);
  // The sequencer: steps as pair requests on the map's registers, the gain code plus one;
  // off re-applies the exposure; video again.
  ExpectSequencerStep(d, 1, 1005, 200);
  EXPECT_EQ(Ticks(io.step_exposure), 50000u);
  EXPECT_EQ(Reg(io.step_gain), 61u);
  ExpectSequencerOffThenVideo(d, map.exposure.regs[1], 800, 620);
  // The thermometer: bank 0x1007 register 0x88 pulsed, then the model's two bytes.
  mark = cam->trace().Mark();
  int16_t tenths = -9999;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NE(tenths, -9999);
  EXPECT_EQ(ValuesOf(mark, 0x1007), (Values{0x8831, 0x8830}));
  EXPECT_GE(Reads(mark, GetParam().thermometer), 1u);
  EXPECT_GE(Reads(mark, GetParam().thermometer + 1), 1u);
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  const int16_t kept = tenths;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, kept);  // an unreadable thermometer leaves the caller's value
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_P(Model13c6DriverTest, StartsInTriggerModeWithOnePulse) {
  ExpectTriggerStartWithOnePulse(OpenRecord(), row().map.exposure.regs[1], 95u * 50);  // 100 us less the offset
}

TEST_P(Model13c6DriverTest, AFailedCancelStillLiftsTheLegacyStop) { ExpectFailedCancelLiftsTheLegacyStop(StartedAt()); }

TEST_P(Model13c6DriverTest, ARefusedLineLengthIsAnswered) {
  ExpectRefusedLineLengthAnswered(StartedAt(), row().map.exposure.regs[1]);
}

INSTANTIATE_TEST_SUITE_P(Records, Model13c6DriverTest, ::testing::ValuesIn(kRecords13c6),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
