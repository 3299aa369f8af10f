// The 1600 x 1100 sensor family of the uncooled group D (CPid148F, CPid1402, CPid148D): its
// arithmetic against the cameras' numbers (exposure with the wait before readout, the
// 12-line margin, precise 0 and line length 0, saturated ticks, the strobe as the frame
// places it; window words, the ring and both line-block forms, bandwidth, precise bounds,
// regions, table A), then the driver on its simulated cameras over all six records: open
// on chip id 0x432A, start in 8 bits and deep with stamped frames, bandwidth, exposure,
// gain, region, software and external trigger with counts, strobe, sequencer, stop; and
// the faults the family's first form had: a refused line length reported as success, a
// cancel or mode change that leaves the stream paused when a step fails.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/uncooled_d/model_148f.h"

namespace ostrel::models::uncooled_d {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

// ---- Arithmetic -------------------------------------------------------------------------------

TEST(Model148FArithmetic, ExposureWaitPeriodAndStrobeFollowTheFrame) {
  const struct {
    const char* name;
    ExposureInputs148F in;
    uint32_t lines, logged, vmax, shs;
    uint64_t expo, wait, period, delay, duration;
  } cases[] = {
      {"10 ms at 30 fps", {10000, 640, 300, 1176, 1100, 17}, 1156, 3856, 3856, 2700, 499750, 18658, 1666650, 1168700,
       0},
      {"6 us: 0 lines raised to 1, shs = vmax - 1", {6, 640, 300, 1176, 1100, 17}, 1, 3856, 3856, 3855, 50, 518358,
       1666650, 1667900, 0},
      {"below the offset: no ticks, not t - 5 wrapped", {3, 640, 300, 1176, 1100, 17}, 1, 3856, 3856, 3855, 0, 518508,
       1666650, 1667900, 0},
      {"past the frame: lines + 12, the wait at W = 17 lines", {2000000, 640, 300, 1176, 1100, 17}, 231365, 3856,
       231377, 12, 99999750, 7347, 1666650, 6900, 0},
      {"the colour members' W = 21", {2000000, 640, 300, 1176, 1100, 21}, 231365, 3856, 231377, 12, 99999750, 9076,
       1666650, 6900, 0},
      {"precise 0: the vmaxMin frame and its period", {10000, 640, 0, 1176, 1100, 17}, 1156, 1176, 1176, 20, 499750,
       18658, 508285, 10350, 0},
      {"line length 0: one line, no division", {10000, 0, 300, 1176, 1100, 17}, 1, 1176, 1176, 1175, 499750, 0,
       1666650, 1, 0},
      {"precise 0 and line length 0", {10000, 0, 0, 1176, 1100, 17}, 1, 1176, 1176, 1175, 499750, 0, 0, 1, 0},
      {"the frame stops at 24 bits, the ticks at 32", {0xFFFFFFFFu, 640, 300, 1176, 1100, 17}, 496854567, 3856,
       0xFFFFFF, 12, 0xFFFFFFFFu, 7347, 1666650, 6900, 0},
      {"15 s on USB 2 at 1 fps", {15000000, 3320, 10, 1176, 1100, 21}, 334505, 22300, 334517, 12, 749999750, 47084,
       50000000, 35850, 0},
      {"video strobe: delay back from shs + 4, duration frame - 1 us",
       {10000, 640, 300, 1176, 1100, 17, false, 100, 1000000}, 1156, 3856, 3856, 2700, 499750, 18658, 1666650, 1163700,
       1666550},
      {"video strobe past the exposure start: 1 tick", {10000, 640, 300, 1176, 1100, 17, false, 100000, 100}, 1156,
       3856, 3856, 2700, 499750, 18658, 1666650, 1, 5000},
      {"trigger strobe: as requested", {10000, 640, 300, 1176, 1100, 17, true, 100, 1000000}, 1156, 3856, 3856, 2700,
       499750, 18658, 1666650, 5000, 50000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure148F e = ExposureOf148F(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.rate_frame, c.logged);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const ExposureLists148F l = ExposureListsOf148F(e);
    EXPECT_EQ(Pair32(l.timing, 0xEC05, 0xEC06), c.expo);
    EXPECT_EQ(Pair32(l.timing, 0, 0xEC26), 250u);
    EXPECT_EQ(Pair32(l.timing, 0xEC24, 0xEC25), c.wait);
    EXPECT_EQ(Pair32(l.timing, 0xEC35, 0xEC36), c.period);
    EXPECT_EQ(Pair32(l.timing, 0xEC30, 0xEC31), c.shs);
    EXPECT_EQ(Pair32(l.delay, 0xEC1C, 0xEC1D), c.delay);
    EXPECT_EQ(Pair32(l.duration, 0xEC20, 0xEC21), c.duration);
  }
  // The 21 writes in the camera's order: hold, shs and vmax low byte first, release, engine.
  const ExposureLists148F l = ExposureListsOf148F(ExposureOf148F({10000, 640, 300, 1176, 1100, 17}));
  EXPECT_EQ(PairsOf(l.timing),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x408C}, {0x1004, 0x410A}, {0x1004, 0x4200}, {0x1002, 0xD410},
                   {0x1002, 0xD50F}, {0x1002, 0xD600}, {0x1002, 0x3400}, {0xEC05, 7}, {0xEC06, 0xA026},
                   {0xEC26, 250}, {0xEC24, 0}, {0xEC25, 18658}, {0xEC35, 25}, {0xEC36, 0x6E5A}, {0xEC30, 0},
                   {0xEC31, 2700}}));
  EXPECT_EQ(l.delay.triples().size() + l.duration.triples().size(), 4u);
}

TEST(Model148FArithmetic, WindowRingBandwidthAndBounds) {
  // The window: w + 8 and 0x0800 = w / 4 on 148F and 148D; w + 16, w / 4 + 1, 0x0B00 = 0x23 on 1402.
  EXPECT_EQ(PairsOf(SensorWindow148F(kCUd12, 1600, 1100, 0, 0)),
            (Pairs{{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300},
                   {0x1003, 0x2448}, {0x1003, 0x2506}, {0x1003, 0x2654}, {0x1003, 0x2704}, {0x0800, 400},
                   {0x0900, 1100}, {0x0A00, 1}, {0x0B00, 0x22}}));
  const Pairs w13 = PairsOf(SensorWindow148F(kCUd13, 1600, 1100, 0x1234, 0x0567));
  EXPECT_EQ(w13[1], (std::array<uint32_t, 2>{0x1003, 0x2034}));
  EXPECT_EQ(w13[2], (std::array<uint32_t, 2>{0x1003, 0x2112}));  // x to 13 bits
  EXPECT_EQ(w13[4], (std::array<uint32_t, 2>{0x1003, 0x2305}));  // y to 12 bits
  EXPECT_EQ(w13[5], (std::array<uint32_t, 2>{0x1003, 0x2450}));  // 1616
  EXPECT_EQ(w13[9], (std::array<uint32_t, 2>{0x0800, 401}));
  EXPECT_EQ(w13[12], (std::array<uint32_t, 2>{0x0B00, 0x23}));
  EXPECT_EQ(PairsOf(SensorWindow148F(kCUd14, 1584, 1100, 0, 0))[9], (std::array<uint32_t, 2>{0x0800, 396}));
  // 1404: 1402's window with the plain width word.
  const Pairs w11 = PairsOf(SensorWindow148F(kCUd11, 1600, 1100, 0, 0));
  EXPECT_EQ(w11[5], (std::array<uint32_t, 2>{0x1003, 0x2450}));
  EXPECT_EQ(w11[9], (std::array<uint32_t, 2>{0x0800, 400}));
  EXPECT_EQ(w11[12], (std::array<uint32_t, 2>{0x0B00, 0x23}));

  // The ring of 1600 x 1100: 1,764,096 bytes a slot, 289 slots; line blocks by version.
  const struct {
    const char* name;
    const Row148F& row;
    bool deep, realtime;
    uint16_t version;
    Pairs bulk, blocks;
  } rings[] = {
      {"8 bits, FPGA 0x0802: blocks over the frame", kCUd12, false, false, 0x0802,
       {{0xB600, 289}, {0xB800, 0xEB00}, {0xBA00, 0x1A}, {0xBC00, 19200}, {0xBE00, 7779}},
       {{0x5A00, 52 << 8}, {0x5C00, 1718}, {0x5E00, 0}}},
      {"8 bits, FPGA 0x0801: blocks by line", kCUd14, false, false, 0x0801,
       {{0xB600, 289}, {0xB800, 0xEB00}, {0xBA00, 0x1A}, {0xBC00, 19200}, {0xBE00, 7779}},
       {{0x5A00, 0x2401}, {0x5C00, 2200}}},
      {"1402 keeps the line form on any FPGA", kCUd13, false, false, 0x0900,
       {{0xB600, 289}, {0xB800, 0xEB00}, {0xBA00, 0x1A}, {0xBC00, 19200}, {0xBE00, 7779}},
       {{0x5A00, 0x2401}, {0x5C00, 2200}}},
      {"deep, by line", kCUd13, true, false, 0x0300,
       {{0xB600, 144}, {0xB800, 3524096 & 0xFFF8}, {0xBA00, 3524096 >> 16}, {0xBC00, 24576}, {0xBE00, 7743}},
       {{0x5A00, 0x0803}, {0x5C00, 4400}}},
      {"deep, over the frame", kCUd12, true, false, 0x0802,
       {{0xB600, 144}, {0xB800, 3524096 & 0xFFF8}, {0xBA00, 3524096 >> 16}, {0xBC00, 24576}, {0xBE00, 7743}},
       {{0x5A00, ((1760000 / 8 + 4) % 64) << 8}, {0x5C00, (1760000 / 8 + 4) / 64}, {0x5E00, 0}}},
      {"realtime: 0 frames written, the count kept", kCUd12, false, true, 0x0802,
       {{0xB600, 0}, {0xB800, 0xEB00}, {0xBA00, 0x1A}, {0xBC00, 19200}, {0xBE00, 7779}},
       {{0x5A00, 52 << 8}, {0x5C00, 1718}, {0x5E00, 0}}},
  };
  for (const auto& c : rings) {
    SCOPED_TRACE(c.name);
    const Ring r = DdrFrames148F(c.row, 1600, 1100, c.deep, c.realtime, c.version);
    EXPECT_EQ(r.count, c.deep ? 144u : 289u);
    EXPECT_EQ(PairsOf(r.bulk), c.bulk);
    Pairs blocks;
    for (const auto& p : r.packing) {
      if (p) blocks.push_back({(*p)[0], (*p)[1]});
    }
    EXPECT_EQ(blocks, c.blocks);
  }

  const struct {
    bool usb3, deep;
    uint8_t percent;
    uint32_t base, line;
  } bands[] = {{true, false, 100, 640, 640},     {true, true, 100, 640, 640},     {false, false, 100, 3320, 3320},
               {false, true, 100, 6640, 6640},   {false, true, 1, 6640, 0xFFFE},  {true, false, 33, 640, 1940}};
  for (const auto& c : bands) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << (c.deep ? " deep " : " ") << int(c.percent));
    EXPECT_EQ(BandwidthOf148F(1100, c.usb3, c.deep, c.percent), (Bandwidth148F{1176, c.base, c.line}));
  }
  EXPECT_EQ(BandwidthOf148F(600, true, false, 100).vmax_min, 676u);

  EXPECT_EQ(MaxPrecise148F(false, 1100, 640, 1176), 983u);
  EXPECT_EQ(MaxPrecise148F(false, 1100, 3320, 1176), 189u);
  EXPECT_EQ(MaxPrecise148F(true, 1100, 640, 1176), 963u);  // one readout of 1200 lines after another
  EXPECT_EQ(MaxPrecise148F(false, 1100, 0, 1176), 0u);     // no line length: no division
  EXPECT_EQ(MinPrecise148F(false, 640, 640), 1u);
  EXPECT_EQ(MinPrecise148F(false, 6640, 6640), 1u);
  EXPECT_EQ(MinPrecise148F(true, 640, 640), 0u);  // 65535 lines plus 15 s: below 0.1 fps

  EXPECT_EQ(PairsOf(SequencerGainList148F(kCUd12, 1, 200)), (Pairs{{0xEC52, 1}, {0xEC42, 0}, {0xEC43, 61}}));
  EXPECT_EQ(PairsOf(SequencerGainList148F(kCUd13, 1, 200)), (Pairs{{0xEC52, 1}, {0xEC43, 61}}));
  EXPECT_EQ(PairsOf(SequencerGainList148F(kCUd12, 2, 0)).back(), (std::array<uint32_t, 2>{0xEC43, 1}));  // floor

  // Trigger sync: the colour members add the readout word; 0xEC00 and the camera's 10 ms inside.
  EXPECT_EQ(PairsOf(TriggerSyncList148F(kCUd12, true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, 0x0001}, {0x1002, 0x3400},
                   {0x1002, 0x0000}, {0xEC00, 1}, {0xFFFF, 10}}));
  EXPECT_EQ(PairsOf(TriggerSyncList148F(kCUd14, false)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x3401}, {0x1006, 0x0000}, {0x1004, 0x3031},
                   {0x1002, 0x3400}, {0x1002, 0x0000}, {0xEC00, 0}, {0xFFFF, 10}}));
  EXPECT_EQ(PairsOf(TriggerSyncList148F(kCUd13, true))[4], (std::array<uint32_t, 2>{0x1004, 0x3033}));
}

TEST(Model148FArithmetic, TableAKeepsItsRowsAndPageCounts) {
  const std::span<const HwTriple> t = StartTable148F();
  ASSERT_EQ(t.size(), 164u);
  using uncooled_c::BridgeTriple;
  const HwTriple head[] = {BridgeTriple(0x04, 0x00, 0x05), BridgeTriple(0x17, 0x03, 0x0F),
                           BridgeTriple(0x02, 0x05, 0x55), BridgeTriple(0x11, 0x06, 0xF1),
                           BridgeTriple(0x08, 0x08, 0x4A)};
  const HwTriple tail[] = {BridgeTriple(0x10, 0xF2, 0x4A), BridgeTriple(0x10, 0xF4, 0x5D),
                           BridgeTriple(0x10, 0xF5, 0x00), BridgeTriple(0x13, 0xF6, 0x00),
                           BridgeTriple(0x13, 0xF8, 0xFB)};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(t[i], head[i]);
    EXPECT_EQ(t[159 + i], tail[i]);
  }
  std::map<uint16_t, int> pages;
  std::set<std::pair<uint16_t, uint16_t>> seen;
  for (size_t i = 0; i < t.size(); ++i) {
    ++pages[t[i].reg];
    EXPECT_TRUE(seen.insert({t[i].reg, uint16_t(t[i].value >> 8)}).second) << "row " << i << " repeats a register";
    // The placeholders sit where no operation of the driver writes.
    if (i >= 5 && i < 159) {
      EXPECT_GE(t[i].value >> 8, 0xE8u) << "row " << i;
    }
  }
  EXPECT_EQ(pages, (std::map<uint16_t, int>{{0x1002, 10}, {0x1004, 1},  {0x1005, 8},  {0x1006, 5},  {0x1007, 8},
                                            {0x1008, 20}, {0x1010, 16}, {0x1011, 11}, {0x1012, 10}, {0x1013, 10},
                                            {0x1014, 10}, {0x1016, 20}, {0x1017, 6},  {0x1018, 16}, {0x1019, 13}}));
  const Pairs fixed = PairsOf(StartFixedList148F(true));
  ASSERT_EQ(fixed.size(), 11u);
  EXPECT_EQ(fixed.front(), (std::array<uint32_t, 2>{0x0200, 1}));
  EXPECT_EQ(fixed[6], (std::array<uint32_t, 2>{0x1006, 0x4503}));
  EXPECT_EQ(fixed.back(), (std::array<uint32_t, 2>{0x1007, 0x1001}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row148F* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M148F", 546, "SIM-M148F", &kCUd12, true},    {"M148F_USB2", 547, "SIM-M148F-USB2", &kCUd12, false},
    {"M1402", 548, "SIM-M1402", &kCUd13, true},    {"M1402_USB2", 549, "SIM-M1402-USB2", &kCUd13, false},
    {"M148D", 550, "SIM-M148D", &kCUd14, true},    {"M148D_USB2", 551, "SIM-M148D-USB2", &kCUd14, false},
    {"M1404", 544, "SIM-M1404", &kCUd11, true},    {"M1404_USB2", 545, "SIM-M1404-USB2", &kCUd11, false},
};

class Model148FDriverTest : public uncooled_a::testing::UncooledSimTest<CPid148F, Row148F>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Row148F& row() const { return *GetParam().row; }
  bool pairs() const { return row().io.form == uncooled_a::IoListForm::kPairs; }
  uint8_t GroupRequest() const { return pairs() ? 0xDA : 0x22; }
  CPid148F& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  CPid148F& StartedAt(uint8_t format) { return Started(OpenRecord(), 0, format); }

  uint32_t FrameLines() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  uint32_t StartLine() const { return Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16; }
  uint32_t LineLength() const { return Sensor(0x02D8) | Sensor(0x02D9) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // Vendor requests `request` with wValue `value` since `mark`.
  size_t RequestsWith(size_t mark, uint8_t request, uint16_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      n += op.request == request && op.wire_value == value;
    }
    return n;
  }
  // The stream hold and release requests of the member.
  size_t Holds(size_t mark) const { return row().legacy_hold ? RequestsWith(mark, 0x01, 0) : RequestsWith(mark, 0x89, 1); }
  size_t Releases(size_t mark) const {
    return row().legacy_hold ? RequestsWith(mark, 0x01, 3) : RequestsWith(mark, 0x89, 0);
  }
  void ExpectExposureOnTheWire(const CPid148F& d, uint32_t t) {
    const Exposure148F e = ExposureOf148F({.time_us = t,
                                           .line_length = d.line_length(),
                                           .precise = d.m_precise,
                                           .vmax_min = d.vmax_min(),
                                           .window_h = d.window_height(),
                                           .wait_lines = row().wait_lines,
                                           .trigger = d.m_trigger_mode != 0,
                                           .strobe_delay = d.strobe_delay(),
                                           .strobe_duration = d.strobe_duration()});
    EXPECT_EQ(FrameLines(), e.vmax);
    EXPECT_EQ(StartLine(), e.shs);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), e.expo_ticks);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.wait_ticks);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), e.period_ticks);
    EXPECT_EQ(Engine(0xEC30, 0xEC31), e.shs);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), e.delay_ticks);
    EXPECT_EQ(Engine(0xEC20, 0xEC21), e.duration_ticks);
    EXPECT_EQ(Reg(0xEC26), 250u);
  }
  // The driver on a camera whose version word at 0xFE00 reads `version`.
  CPid148F& OpenWithVersionWord(uint16_t version) {
    const camsim::Profile* base = camsim::FindProfile(GetParam().model);
    version_answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : version_answers_) {
      if (r.address == 0xFE00) r.value = version;
    }
    version_profile_ = *base;
    version_profile_.responders = version_answers_;
    cam = &sim.Plug(version_profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CPid148F>(row(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  void Stall(uint8_t request) {
    camsim::Faults faults;
    faults.stall_request = request;
    cam->SetFaults(faults);
  }

  std::vector<camsim::Responder> version_answers_;  // the camera keeps views of its profile
  camsim::Profile version_profile_;
};

TEST_P(Model148FDriverTest, OpensOnItsChipIdWithItsFeatureWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().name).substr(0, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CPid148F& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, row().caps_extra_from != 0 ? 0x0300 : 0x0802);
  // 1402 adds 0x28 from FPGA 0x0300 on; the others never.
  EXPECT_EQ(d.GetCaps() & 0xF000FFFFu, row().caps_extra_from != 0 ? 0x3000006Bu : 0x30000043u);
  EXPECT_EQ(d.line_length(), 640u);
  EXPECT_EQ(d.vmax_min(), 1172u);
  EXPECT_EQ(d.shs(), 12u);
  EXPECT_EQ(d.vmax(), 0u);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.GetIspState().count, row().isp_state ? 2u : 0u);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), 0x428A), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // An FPGA below 0x0300: no 0x28 on 1402.
  CPid148F& old = OpenWithVersionWord(0x0280);
  EXPECT_EQ(old.GetCaps() & 0xF000FFFFu, 0x30000043u);
}

TEST_P(Model148FDriverTest, StartsInBothDepthsAndStreamsStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CPid148F& d = StartedAt(format);
    EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0400), 0x05u);  // table A's first row
    EXPECT_EQ(Sensor(0x13F8), 0xFBu);  // and its last
    EXPECT_EQ(Sensor(0x0425), 0x16u);
    EXPECT_EQ(Sensor(0x0645), 0x03u);
    EXPECT_EQ(Sensor(0x02E3), 0x0Cu);
    EXPECT_EQ(Reg(0x0800), 400u + row().window_units_add);
    EXPECT_EQ(Reg(0x0900), 1100u);
    EXPECT_EQ(Reg(0x0B00), row().window_b);
    EXPECT_EQ(Reg(0xB600), deep ? 144u : 289u);
    EXPECT_EQ(SensorValues(0, 0x0200), Values{0});  // standby released
    EXPECT_EQ(Sensor(0x020C), 0u);
    // The start-up's last writes: 0xEC32 then 0xEE00 on 148F and 1404; the colour members
    // start the camera-side processor (Bayer, demosaic) and end 0xEE00, 0xEC32.
    std::vector<uint32_t> order;
    for (const auto& [reg, value] : Writes(0)) {
      if (reg == 0xEC32 || reg == 0xEE00 || reg == 0xF400 || reg == 0xF600) order.push_back(reg);
    }
    if (row().ending != StartEnding148F::kSingleWithIsp) {
      EXPECT_EQ(order, (Values{0xEC32, 0xEE00}));
    } else {
      EXPECT_EQ(order, (Values{0xF400, 0xF600, 0xEE00, 0xEC32}));
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{row().isp.bayer});
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{row().isp.demosaic});
    }
    // Video mode: the start only flushes.
    EXPECT_TRUE(ValuesOf(0, 0xEC0A).empty());
    EXPECT_EQ(ValuesOf(0, 0xB200).back(), 0u);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), GetParam().usb3 ? 640u : deep ? 6640u : 3320u);
    EXPECT_EQ(LineLength(), d.line_length());
    EXPECT_EQ(d.vmax_min(), 1176u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    ExpectExposureOnTheWire(d, 10000);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1600, 1100, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    const size_t stop = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model148FDriverTest, BandwidthExposureGainDepthAndRegions) {
  CPid148F& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), kFrameNumerator148F / (1176 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), 12u);
  ASSERT_EQ(d.SetExpoTimeInternal(6), S_OK);
  EXPECT_EQ(StartLine(), FrameLines() - 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{339 & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x0715), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0710), (Values{1, 0}));
  // The depth under the stream hold: 0x0200 and the deep line length; no stream pause.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Holds(mark), 0u);
  EXPECT_EQ(d.line_length(), GetParam().usb3 ? 640u : 6640u);
  EXPECT_EQ(ReadFrames(d, 1, 1600, 1100, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);

  // Regions: aligned to 16 x 4, at least 256 x 32, x counted from the right edge.
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1600, 1100});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 8, 256, 40});
  uncooled_a::testing::ExpectRect(d.AlignRoi({1500, 1090, 1600, 1100}), {1344, 1068, 1600, 1100});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({16, 0, 1600, 1100});
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, 0u);
  EXPECT_EQ(Sensor(0x0324) | Sensor(0x0325) << 8, 1584u + row().window_w_add);
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, 800u);
  EXPECT_EQ(Sensor(0x0326) | Sensor(0x0327) << 8, 608u);
  EXPECT_EQ(Reg(0x0800), 200u + row().window_units_add);
  EXPECT_EQ(d.vmax_min(), 676u);
  EXPECT_EQ(Reg(0xB600), 1056u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(d.window_width(), 1600u);
  EXPECT_EQ(d.window_height(), 1100u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 289u);
  cam->SetTemperatureEighths(200);
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, 250, 4);
  // A thermometer that never answers fails the read and leaves the caller's value.
  camsim::Faults silent;
  silent.stall_next = 64;
  cam->SetFaults(silent);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A refused line-length group is the bandwidth's answer, and the frame rate is not
// re-applied over a line length the sensor never took.
TEST_P(Model148FDriverTest, ARefusedLineLengthIsAnsweredAndNothingIsReapplied) {
  CPid148F& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  const size_t mark = cam->trace().Mark();
  Stall(GroupRequest());
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC24).empty());
}

// A refused exposure group is the exposure's answer, also where the strobe goes in
// groups of its own after it (1402, 1404): no strobe write follows it.
TEST_P(Model148FDriverTest, ARefusedExposureGroupIsAnswered) {
  CPid148F& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_next = 2;  // the request and its one retry
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC1C).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEC20).empty());
}

TEST_P(Model148FDriverTest, TriggerCountsStrobeAndTheSequencer) {
  CPid148F& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // Video mode: the delay counted back from the exposure start, the duration cut to the
  // frame less 1 us; both kept for every later exposure.
  const uint32_t start = uint32_t(double(d.shs() + 4) * d.line_length() / kSensorClock148F);
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), uint64_t(start - 100) * 50);
  const uint32_t frame = uint32_t(double(d.vmax()) * d.line_length() / kSensorClock148F);
  ASSERT_EQ(d.SetStrobeDuration(int32_t(frame) + 1000), S_OK);
  EXPECT_EQ(Engine(0xEC20, 0xEC21), uint64_t(frame - 1) * 50);
  EXPECT_EQ(d.strobe_duration(), frame + 1000);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  ExpectExposureOnTheWire(d, 1000);
  EXPECT_EQ(ValuesOf(mark, 0xEC21).size(), 1u);

  // Software trigger mode from video: sync on, source 5.
  d.m_trigger_mode = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(Holds(mark), 1u);
  EXPECT_EQ(Releases(mark), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0430), row().sync_readout_word ? Values{0x33} : Values{});
  EXPECT_EQ(d.GetMaxFrameRate(), MaxPrecise148F(true, 1100, d.line_length(), 1176));
  if (GetParam().usb3) {
    EXPECT_EQ(d.GetMaxFrameRate(), 963u);
  }
  EXPECT_EQ(d.GetMinFrameRate(), MinPrecise148F(true, d.line_length(), d.line_length_base()));
  ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);  // trigger mode: as requested
  EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 5000u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, GroupRequest()), 1u);  // the pulse as one group
  EXPECT_EQ(ReadFrames(d, 3, 1600, 1100, 1, buffer_, 68).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // Cancel: left and entered again with one frame per trigger, the stream held throughout.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(Holds(mark), 1u);
  EXPECT_EQ(Releases(mark), 1u);
  EXPECT_EQ(d.m_burst_count, 1u);

  // Software to external: only 1402 syncs again; without the mixed flag 0xEC29 = 0.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), row().sync_on_every_trigger_mode ? Values{1} : Values{});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);  // an external source: the count alone
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{0xFFFF});
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());

  // The sequencer: step exposure (t - 5) ticks, step gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC44, 0xEC46), 19995u * 50);
  EXPECT_EQ(Reg(0xEC43), 61u);
  EXPECT_EQ(ValuesOf(mark, 0xEC42), row().sequencer_gain_clear ? Values{0} : Values{});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());

  // Video again: mixed and sequencer off, the sensor back in free run.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Releases(mark), 1u);
  EXPECT_EQ(ReadFrames(d, 1, 1600, 1100, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A cancel whose trigger sync is refused answers that failure and still resumes the
// stream; so does a mode change whose steps are refused.
TEST_P(Model148FDriverTest, AFailedCancelOrModeChangeStillResumesTheStream) {
  CPid148F& d = StartedAt(0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  size_t mark = cam->trace().Mark();
  Stall(GroupRequest());
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  EXPECT_EQ(Holds(mark), 1u);
  EXPECT_EQ(Releases(mark), 1u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());  // ended at the refused sync
  mark = cam->trace().Mark();
  Stall(GroupRequest());
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  cam->SetFaults({});
  EXPECT_EQ(Releases(mark), 1u);
}

// Each start in a trigger mode fires two 50 us frames with the software source, then
// restores the count and the remembered source.
TEST_P(Model148FDriverTest, AStartInTriggerModeFiresTwoShortFramesFirst) {
  CPid148F& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  d.m_burst_count = 7;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC03), (Values{2, 7}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(0, 0xEC06).front(), 45u * 50);  // the 50 us exposure first
}

// A start in a trigger mode whose trigger sync is refused: 1404 ends the start with that
// failure before anything else; 1402 goes on to the source and the short frames.
TEST_P(Model148FDriverTest, ARefusedTriggerSyncAtTheStart) {
  CPid148F& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  Stall(GroupRequest());
  EXPECT_TRUE(FAILED(d.StartSensor()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), row().start_sync_failure_ignored ? Values{5} : Values{});
}

// A refused start table ends the start: no window, no run.
TEST_P(Model148FDriverTest, ARefusedStartTableEndsTheStart) {
  CPid148F& d = OpenRecord();
  stream_ = Stream();
  Stall(GroupRequest());
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x0800).empty());
  EXPECT_TRUE(SensorValues(0, 0x0200).empty());
}

// 148D's still switch turns the camera-side processor off for the still and on again,
// each followed by a flush; the others keep the empty switch.
TEST_P(Model148FDriverTest, TheStillSwitchTurnsTheProcessorOffAndOn) {
  CPid148F& d = StartedAt(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  if (row().still_switch) {
    EXPECT_EQ(ValuesOf(mark, 0xF200), (Values{0, 1}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0}));
  } else {
    EXPECT_TRUE(Writes(mark).empty());
  }
}

// 1402's sharpening (level / 3 at 0x2A00 and 0x2B00) and denoise (22 range and 6 spatial
// weights, the control word last) as register pairs; the others send nothing.
TEST_P(Model148FDriverTest, CameraSideSharpeningAndDenoise) {
  CPid148F& d = StartedAt(0);
  const size_t mark = cam->trace().Mark();
  const HRESULT sharpen = d.SetSharpen(100);
  const HRESULT denoise = d.SetDenoise(0);
  if (row().camera_processing) {
    EXPECT_EQ(sharpen, S_OK);
    EXPECT_EQ(denoise, S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x2A00), Values{33});
    EXPECT_EQ(ValuesOf(mark, 0x2B00), Values{33});
    EXPECT_EQ(ValuesOf(mark, 0x8100), Values{15});  // level 0: only the centre weights
    EXPECT_EQ(ValuesOf(mark, 0x8200), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0x9700), Values{15});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{8});
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0x8000, 8}));
    EXPECT_EQ(Requests(mark, 0xDA), 2u);
  } else {
    EXPECT_TRUE(Writes(mark).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Model148FDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
