// Cameras 14EB and 13B9: their arithmetic against the cameras' numbers (exposure with the
// 14 us offset and the 10-line margin at each camera's clock and registers, precise 0 and
// line length 0; the frame-memory packing per line or per frame; the line lengths and
// frame-rate bounds; the window under each FPGA's register names), then the driver on its
// simulated camera over the four records: open on chip id 0x174A or 0x249B (the other one
// refused with nothing written), start in both depths with the image processor started
// and stamped frames, bandwidth and the precise frame rate, exposure, gain, depth, region,
// realtime, software and external trigger with counts, strobe, the sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/sensor/capability.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/fpga_1920_model.h"
#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using uncooled_a::testing::Values;

// The words of a register pair in a list, high half first (0 for a register not in it).
uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

bool Is14EB(const Fpga1920Row& row) { return &row == &kCModel14EB; }
// The frame length registers of the row's FPGA.
uint16_t FrameHigh(const Fpga1920Row& row) { return Is14EB(row) ? 0x0500 : 0x4000; }
uint16_t FrameLow(const Fpga1920Row& row) { return Is14EB(row) ? 0x0600 : 0x5000; }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model14EBArithmetic, ExposureOnEachCamerasClockAndRegisters) {
  const auto in = [](const Fpga1920Row& row, uint32_t t, uint32_t l, uint32_t p) {
    return ExposureInputs14E5{.time_us = t, .line_length = l, .precise = p, .vmax_min = 1254,
                              .numerator = row.timing.numerator, .io_clock = row.io.ticks_per_us};
  };
  const Fpga1920Row& a = kCModel14EB;
  const Fpga1920Row& b = kCModel13B9;
  const struct {
    const char* name;
    const Fpga1920Row* row;
    ExposureInputs14E5 in;
    uint32_t lines, vmax, shs;
    uint64_t expo, offset, frame;
  } cases[] = {
      {"14EB precise 300, L 1302: 1280 lines", &a, in(a, 10000, 1302, 300), 383, 1280, 897, 499300, 700, 1632708},
      {"13B9 the same: 950 raised to 1254", &b, in(b, 10000, 1302, 300), 285, 1254, 969, 370730, 519, 1632708},
      {"longer than the frame: lines + 10, shutter 10", &a, in(a, 1000000, 1302, 300), 38402, 38412, 10, 49999300,
       700, 1632708},
      {"below the offset: one line, no ticks", &a, in(a, 3, 1302, 300), 1, 1280, 1279, 0, 700, 1632708},
      {"precise 0: the shortest frame", &a, in(a, 1000, 1302, 0), 38, 1254, 1216, 49300, 700, 1632708},
      {"line length 0: one line, no division", &a, in(a, 1000, 0, 300), 1, 1254, 1253, 49300, 700, 0},
      {"13B9 precise 0 and line length 0", &b, in(b, 1000, 0, 0), 1, 1254, 1253, 36605, 519, 0},
      {"the exposure ticks stop at 32 bits", &a, in(a, 0xFFFFFFFFu, 1302, 300), 164937300, 164937310, 10,
       0xFFFFFFFFu, 700, 1632708},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure14E5 e = ExposureOf14E5(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const HwList l = InRowMap(*c.row, ExposureList14E5(e, c.row->io));
    ASSERT_EQ(l.triples().size(), 11u);
    EXPECT_EQ(Pair32(l, FrameHigh(*c.row), FrameLow(*c.row)), c.vmax);
    EXPECT_EQ(Pair32(l, 0xEC05, 0xEC06), c.expo);
    EXPECT_EQ(Pair32(l, 0, 0xEC26), c.offset);
    EXPECT_EQ(Pair32(l, 0xEC24, 0xEC25), c.frame);
  }
  // 14EB's rows in the camera's order: the shutter and frame length inside the hold.
  const Exposure14E5 e = ExposureOf14E5(in(a, 10000, 1302, 300));
  EXPECT_EQ(PairsOf(InRowMap(a, ExposureList14E5(e, a.io))),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x9A00 | (897 & 0xFF)}, {0x1002, 0x9B00 | (897 >> 8)}, {0x0500, 0},
                   {0x0600, 1280}, {0x1002, 0x0C00}, {0xEC05, 499300 >> 16}, {0xEC06, 499300 & 0xFFFF},
                   {0xEC26, 700}, {0xEC24, 1632708 >> 16}, {0xEC25, 1632708 & 0xFFFF}}));
  // Every row of 14EB's list goes to the FPGA target of the bridge.
  const HwList renamed = InRowMap(a, ExposureList14E5(e, a.io));
  for (const HwTriple& t : renamed.triples()) EXPECT_EQ(t.target, kTargetFpga);
}

TEST(Model14EBArithmetic, PackingLineLengthsAndFrameRateBounds) {
  const struct {
    const char* name;
    const Fpga1920Row* row;
    uint32_t w, h;
    bool deep;
    Pairs rows;
  } packings[] = {
      {"14EB 1920 at 8 bits: 56 units, 1 block, two blocks a line", &kCModel14EB, 1920, 1200, false,
       {{0x5A00, 0x3801}, {0x5C00, 2400}}},
      {"14EB 1920 deep: 48 units, 3 blocks", &kCModel14EB, 1920, 1200, true, {{0x5A00, 0x3003}, {0x5C00, 4800}}},
      {"14EB 1024 at 8 bits: whole blocks only", &kCModel14EB, 1024, 600, false, {{0x5A00, 0x0001}, {0x5C00, 600}}},
      {"14EB width 0", &kCModel14EB, 0, 1200, false, {{0x5A00, 0}, {0x5C00, 0}}},
      {"13B9 over the frame at 8 bits", &kCModel13B9, 1920, 1200, false, {{0x5A00, 8}, {0x5C00, 4500}, {0x5E00, 0}}},
  };
  for (const auto& c : packings) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(RingOf(*c.row, c.w, c.h, 0, c.deep, false).packing), c.rows);
  }
  const struct {
    const Fpga1920Row* row;
    bool usb3, deep;
    uint32_t base;
  } bases[] = {{&kCModel14EB, true, false, 242}, {&kCModel14EB, true, true, 484},  {&kCModel14EB, false, false, 2852},
               {&kCModel14EB, false, true, 5704}, {&kCModel13B9, true, true, 986}, {&kCModel13B9, false, true, 4224}};
  for (const auto& c : bases) EXPECT_EQ(LineLengthBaseOf(*c.row, c.usb3, c.deep, false), c.base);
  EXPECT_EQ(LineLengthFor(242, 50), 484u);
  EXPECT_EQ(LineLengthFor(5704, 1), 0xFFFEu);
  EXPECT_EQ(MaxPrecise14E5(kCModel14EB.timing.numerator, 1254, 1302), 306u);  // trunc(500,000,000 / 1,632,708)
  EXPECT_EQ(MaxPrecise14E5(kCModel13B9.timing.numerator, 1254, 1302), 227u);
  EXPECT_EQ(MinPrecise14E5(kCModel14EB.timing.numerator, 1302), 95u);
}

TEST(Model14EBArithmetic, WindowUnderEachFpgasRegisterNames) {
  EXPECT_EQ(PairsOf(InRowMap(kCModel14EB, SensorWindowList14E5(1920, 1200, 0, 0, Readout14E5{}, 2))),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0100}, {0x1003, 0x0200}, {0x1003, 0x0300}, {0x1003, 0x0400},
                   {0x1003, 0x0500 | (1936 & 0xFF)}, {0x1003, 0x0600 | (1936 >> 8)},
                   {0x1003, 0x0700 | (1208 & 0xFF)}, {0x1003, 0x0800 | (1208 >> 8)}, {0x0800, 480}, {0x0900, 1200},
                   {0x0A00, 2}, {0x0B00, 10}}));
  const Pairs b = PairsOf(InRowMap(kCModel13B9, SensorWindowList14E5(800, 600, 1120, 8, Readout14E5{}, 3)));
  EXPECT_EQ(b[9], (std::array<uint32_t, 2>{0xA200, 200}));
  EXPECT_EQ(b[11], (std::array<uint32_t, 2>{0xA600, 3}));
  // The renaming touches FPGA rows only: a sensor row of the same number stays.
  HwList mixed;
  mixed.Sensor(0x4000, 1).Fpga(0x4000, 2);
  const HwList r = InRowMap(kCModel14EB, mixed);
  EXPECT_EQ(r.triples()[0].reg, 0x4000);
  EXPECT_EQ(r.triples()[1].reg, 0x0500);
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const char* family;
  const Fpga1920Row* row;
  bool usb3;
  uint16_t chip_id;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"M14EB", 482, "SIM-M14EB", "M14EB", &kCModel14EB, true, 0x174A},
                           {"M14EB_USB2", 483, "SIM-M14EB-USB2", "M14EB", &kCModel14EB, false, 0x174A},
                           {"M13B9", 484, "SIM-M13B9", "M13B9", &kCModel13B9, true, 0x249B},
                           {"M13B9_USB2", 485, "SIM-M13B9-USB2", "M13B9", &kCModel13B9, false, 0x249B}};

class Model14EBDriverTest : public testing::IoTriggerSimTest<CFpga1920Model, Fpga1920Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Fpga1920Row& row() const { return *GetParam().row; }
  bool A() const { return Is14EB(row()); }
  CFpga1920Model& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  CFpga1920Model& StartedAt(uint8_t format = 0) { return Started(OpenRecord(), 0, format); }
  uint32_t FrameLines() const { return Reg(FrameHigh(row())) << 16 | Reg(FrameLow(row())); }
  uint16_t WidthReg() const { return A() ? 0x0800 : 0xA200; }
  uint16_t HeightReg() const { return A() ? 0x0900 : 0xA400; }
  uint16_t LineReg() const { return A() ? 0x0700 : 0x8000; }
  uint32_t Shutter() const { return Sensor(0x029A) | (Sensor(0x029B) & 0x0F) << 8; }
  // Groups: bridge triples on 14EB, bulk pairs on 13B9.
  uint8_t GroupRequest() const { return A() ? 0x22 : 0xDA; }
  void ExpectExposureOnTheWire(const CFpga1920Model& d, uint32_t t) {
    const Exposure14E5 e = ExposureOf14E5({.time_us = t,
                                           .line_length = d.line_length(),
                                           .precise = d.m_precise,
                                           .vmax_min = d.vmax_min(),
                                           .numerator = row().timing.numerator,
                                           .io_clock = row().io.ticks_per_us});
    EXPECT_EQ(FrameLines(), e.vmax);
    EXPECT_EQ(Shutter(), e.shs & 0xFFF);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(e.expo_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC24, 0xEC25), uint64_t(d.line_length()) * 1254);
    EXPECT_EQ(Reg(0xEC26), A() ? 700u : 519u);
  }
};

TEST_P(Model14EBDriverTest, OpensOnItsChipIdAndRefusesTheOtherSensors) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().family));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CFpga1920Model& d = OpenRecord();
  EXPECT_GE(Reads(0, A() ? 0xFF00 : 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFE00) != 0, A());  // 14EB keeps the version word of the open ...
  uint16_t version = 0;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, A() ? 0x0210 : 0x0105);
  EXPECT_EQ(Reads(mark, 0xFEFF) != 0, !A());  // ... 13B9 reads it on every ask
  // The group's word, the record's defect bit and the version byte's bit; never 0x40.
  EXPECT_EQ(d.GetCaps(), kCaps14E5 | UsbDefaultCaps(r.info.flag, d.feature_level()));
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  EXPECT_EQ(d.m_clock_factor, row().io.ticks_per_us);
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_EQ(d.CSonyCmos::SetBinSkipMode(0), E_NOTIMPL);
  EXPECT_EQ(d.CSonyCmos::SetBlackLevel(10), E_NOTIMPL);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), A() ? 0x249B : 0x174A, A() ? 0xFF00 : 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14EBDriverTest, StartsInBothDepthsWithTheProcessorAndStampedFrames) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(::testing::Message() << "format " << int(format));
    const bool deep = format != 0;
    CFpga1920Model& d = StartedAt(format);
    // 14EB holds the depth word at 2 through the set-up; 13B9 writes it once.
    EXPECT_EQ(ValuesOf(0, 0x0200), A() ? (Values{2, deep ? 1u : 0u, deep ? 1u : 0u}) : Values{deep ? 1u : 0u});
    EXPECT_EQ(Sensor(0x0292), 0x10u);
    EXPECT_EQ(Sensor(0x0214), A() ? (deep ? 0x01u : 0x00u) : 0x01u);
    EXPECT_EQ(Reg(A() ? 0x0400 : 0x2000), 0u);
    EXPECT_EQ(Sensor(0x02A0), 0xA4u);
    EXPECT_EQ(Sensor(0x0458), A() && !deep ? 0x04u : 0x10u);
    EXPECT_EQ(Reg(WidthReg()), 480u);
    EXPECT_EQ(Reg(HeightReg()), 1200u);
    EXPECT_EQ(Reg(A() ? 0x0A00 : 0xA600), A() ? 2u : 3u);
    EXPECT_EQ(Reg(A() ? 0x0B00 : 0xA800), 10u);
    EXPECT_EQ(Reg(A() ? 0x0100 : 0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
    EXPECT_EQ(Reg(0x5A00), A() ? (deep ? 0x3003u : 0x3801u) : (deep ? 8u : 8u));
    EXPECT_GT(Requests(0, GroupRequest()), 0u);
    EXPECT_EQ(Requests(0, A() ? 0xDA : 0x22), 0u);  // never the other camera's list form
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    EXPECT_EQ(d.line_length(), LineLengthBaseOf(row(), GetParam().usb3, deep, false));
    EXPECT_EQ(Reg(LineReg()), d.line_length());
    EXPECT_EQ(Reg(0xB600), 512000000u / (1920 * 1200 * (deep ? 2 : 1) + RingMarginOf(row())) - 1);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    ExpectExposureOnTheWire(d, 10000);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68);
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

TEST_P(Model14EBDriverTest, BandwidthPreciseExposureGainAndDepth) {
  CFpga1920Model& d = StartedAt();
  // Before the first bandwidth the start's line length 1302 holds: 14EB 1280 lines at
  // 30 fps, 13B9's 950 raised to the shortest frame (its frame-rate bound would cap 300
  // at 227, so the value is set as it stands).
  d.m_precise = 300;
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(FrameLines(), A() ? 1280u : 1254u);
  EXPECT_EQ(d.GetMaxFrameRate(), A() ? 306u : 227u);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), row().timing.numerator / (1254 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), A() ? MinPrecise14E5(500000000, d.line_length_base()) : 1u);
  if (!A()) {
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 20u : 2000u);
  }
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(d.line_length_base(), 50));
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  ExpectExposureOnTheWire(d, 1000000);
  EXPECT_EQ(Shutter(), 10u);
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Shutter(), FrameLines() - 1);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  EXPECT_EQ(Requests(mark, GroupRequest()), 2u);  // one group an exposure
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x020C), (Values{1, 0}));
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // no logarithm of 0: the floor
  EXPECT_EQ(Sensor(0x0404), 0u);
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Requests(mark, 0x01), 0u);  // no legacy hold around it
  EXPECT_EQ(d.line_length(), LineLengthBaseOf(row(), GetParam().usb3, true, false));
  if (A()) {
    EXPECT_EQ(SensorValues(mark, 0x0214), Values{1});
    EXPECT_EQ(SensorValues(mark, 0x0458), Values{0x10});
    EXPECT_EQ(Reg(0x5A00), 0x3003u);
  } else {
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 1000u : 4000u);
  }
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(d.line_length(), LineLengthBaseOf(row(), GetParam().usb3, false, false));
  // A refused exposure group is answered.
  camsim::Faults faults;
  faults.stall_request = GroupRequest();
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  // A refused line-length write is answered and the frame rate is not re-applied on it.
  faults = {};
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(80, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14EBDriverTest, RegionAndRealtime) {
  CFpga1920Model& d = StartedAt();
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1920, 1200});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 8, 256, 40});
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 1120u);  // x from the right edge
  EXPECT_EQ(Sensor(0x0305) | Sensor(0x0306) << 8, 816u);
  EXPECT_EQ(Sensor(0x0307) | Sensor(0x0308) << 8, 608u);
  EXPECT_EQ(Reg(WidthReg()), 200u);
  EXPECT_EQ(Reg(HeightReg()), 600u);
  EXPECT_EQ(d.vmax_min(), 654u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (800 * 600 + RingMarginOf(row())) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(WidthReg()), 480u);
  EXPECT_EQ(d.window_height(), 1200u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14EBDriverTest, TriggerCountsStrobeAndTheSequencer) {
  ExpectTriggerCountsStrobeAndTheSequencer(
      StartedAt(), {.ticks_per_us = row().io.ticks_per_us,
                    .pulse_request = GroupRequest(),  // the pulse as one group
                    .pulse_requests = 1,
                    .cancel_reapplies_exposure = false,
                    .external_resyncs = false,
                    // each camera's sequencer registers
                    .step_exposure_high = uint16_t(A() ? 0xEC44 : 0xEC41),
                    .step_exposure_low = uint16_t(A() ? 0xEC46 : 0xEC42),
                    .step_gain = uint16_t(A() ? 0xEC43 : 0xEC40)});
}

// A start in trigger mode sends one frame of 100 us with the software source, then the
// remembered source, and flushes it.
TEST_P(Model14EBDriverTest, AStartInTriggerModeTakesADummyFrame) {
  CFpga1920Model& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(d.m_trigger_source, 1);
}

// A refused sensor list of the trigger sync: 14EB goes on to the FPGA's trigger switch,
// 13B9 answers the failure and leaves the switch alone.
TEST_P(Model14EBDriverTest, ARefusedTriggerSyncListByCamera) {
  CFpga1920Model& d = StartedAt();
  camsim::Faults faults;
  faults.stall_request = GroupRequest();
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.SetTriggerSync(true);
  cam->SetFaults({});
  EXPECT_EQ(SUCCEEDED(hr), A());
  EXPECT_EQ(ValuesOf(mark, 0xEC00), A() ? Values{1} : Values{});
}

// In trigger mode 14EB's depth switch takes the start's dummy frame and runs every step of
// it though the camera refuses its lists: the caller's source comes back after the refused
// pulse and the flush (0xB200 = 1, 0) discards the frame. 13B9 only holds the stream for
// the depth word.
TEST_P(Model14EBDriverTest, ADepthSwitchInTriggerModeRunsTheWholeDummyFrame) {
  CFpga1920Model& d = StartedAt();
  d.m_trigger_mode = 1;
  d.m_trigger_source = 1;
  camsim::Faults faults;
  faults.stall_request = GroupRequest();
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xB200), A() ? (Values{1, 0, 1, 0}) : (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), A() ? (Values{5, 1}) : Values{});
}

// A refused first write ends the start: no set-up, no window, no processor.
TEST_P(Model14EBDriverTest, ARefusedStandbyEndsTheStart) {
  CFpga1920Model& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(Requests(0, GroupRequest()), 0u);
  EXPECT_TRUE(ValuesOf(0, WidthReg()).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model14EBDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
