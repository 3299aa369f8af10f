// Cameras 14E5 and 13BD: their arithmetic against the cameras' numbers (exposure with the
// 14 us offset and the 10-line margin, precise 0 and line length 0, ticks that saturate;
// the frame-rate bounds; readouts, windows, the ring and its packing; the start tables),
// then the driver on its simulated camera over the four records: open on chip id 0x174A
// or 0x249B (a wrong one times out), start at every resolution in both depths with
// stamped frames, bandwidth and the precise frame rate, exposure, gain, depth, region,
// bin/skip and black level, software and external trigger with counts, strobe, the
// sequencer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Model14E5Arithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  const ExposureInputs14E5 k03{.time_us = 10000, .line_length = 484, .precise = 300, .vmax_min = 1254,
                               .numerator = 500000000, .io_clock = 50.0};
  const auto with = [](ExposureInputs14E5 in, uint32_t t, uint32_t l, uint32_t p) {
    in.time_us = t, in.line_length = l, in.precise = p;
    return in;
  };
  const ExposureInputs14E5 k04{.line_length = 986, .precise = 300, .vmax_min = 1254, .numerator = 371250000,
                               .io_clock = 37.125};
  const struct {
    const char* name;
    ExposureInputs14E5 in;
    uint32_t lines, vmax, shs;
    uint64_t expo, offset, frame;  // as the registers carry them
  } cases[] = {
      {"13BD precise 300, L 986: vmax 1255", with(k04, 10000, 986, 300), 376, 1255, 879, 370730, 519, 1236444},
      {"14E5 10 ms at 30 fps", k03, 1032, 3443, 2411, 499300, 700, 606936},
      {"14 us: 0 lines raised to 1, no ticks", with(k03, 14, 484, 300), 1, 3443, 3442, 0, 700, 606936},
      {"below the offset: not t - 14 wrapped", with(k03, 3, 484, 300), 1, 3443, 3442, 0, 700, 606936},
      {"one line short of the margin: counted back", with(k03, 33235, 484, 300), 3432, 3443, 11, 1661050, 700, 606936},
      {"at the margin: lines + 10, shutter 10", with(k03, 33245, 484, 300), 3433, 3443, 10, 1661550, 700, 606936},
      {"longer than the frame", with(k03, 1000000, 484, 300), 103304, 103314, 10, 49999300, 700, 606936},
      {"precise 0: the shortest frame", with(k03, 1000, 242, 0), 204, 1254, 1050, 49300, 700, 303468},
      {"line length 0: one line, no division", with(k03, 1000, 0, 300), 1, 1254, 1253, 49300, 700, 0},
      {"13BD precise 0 and line length 0", with(k04, 1000, 0, 0), 1, 1254, 1253, 36605, 519, 0},
      {"the ticks stop at 32 bits", with(k03, 0xFFFFFFFFu, 242, 300), 887389934, 887389944, 10, 0xFFFFFFFFu, 700,
       303468},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure14E5 e = ExposureOf14E5(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const HwList l = ExposureList14E5(e, c.in.io_clock == 50.0 ? kCModel14E5.io : kCModel13BD.io);
    ASSERT_EQ(l.triples().size(), 11u);
    EXPECT_EQ(Pair32(l, 0x4000, 0x5000), c.vmax);
    EXPECT_EQ(Pair32(l, 0xEC05, 0xEC06), c.expo);
    EXPECT_EQ(Pair32(l, 0, 0xEC26), c.offset);
    EXPECT_EQ(Pair32(l, 0xEC24, 0xEC25), c.frame);
  }
  // The shutter's 12 bits inside the hold, then the FPGA's rows in the camera's order.
  EXPECT_EQ(PairsOf(ExposureList14E5(ExposureOf14E5(k03), kCModel14E5.io)),
            (Pairs{{0x1002, 0x0C01}, {0x1002, 0x9A00 | (2411 & 0xFF)}, {0x1002, 0x9B00 | (2411 >> 8)},
                   {0x4000, 0}, {0x5000, 3443}, {0x1002, 0x0C00}, {0xEC05, 499300 >> 16},
                   {0xEC06, 499300 & 0xFFFF}, {0xEC26, 700}, {0xEC24, 606936 >> 16}, {0xEC25, 606936 & 0xFFFF}}));
  // A frame past 32 bits of lines saturates instead of wrapping short.
  const Exposure14E5 huge = ExposureOf14E5(with(k04, 0xFFFFFFFFu, 0xFFFE, 1));
  EXPECT_EQ(huge.vmax, huge.lines + 10);
}

TEST(Model14E5Arithmetic, FrameRateBoundsAndLineLengths) {
  EXPECT_EQ(MinPrecise14E5(500000000, 242), 506u);  // trunc(500,000,000 / 988,570) + 1
  EXPECT_EQ(MinPrecise14E5(500000000, 2852), 43u);
  EXPECT_EQ(MinPrecise14E5(500000000, 0), 1u);      // no base yet: no division
  EXPECT_EQ(MaxPrecise14E5(371250000, 1254, 986), 300u);
  EXPECT_EQ(MaxPrecise14E5(500000000, 1254, 242), 1647u);
  EXPECT_EQ(MaxPrecise14E5(500000000, 1254, 0), 0u);
  EXPECT_EQ(MaxPrecise14E5(500000000, 0, 242), 0u);
  // 50 % on USB 3 at 8 bits: 484.
  EXPECT_EQ(LineLengthFor(kCModel14E5.timing.base_usb3, 50), 484u);
  EXPECT_EQ(LineLengthFor(kCModel14E5.timing.base_usb2 * 2, 1), 0xFFFEu);
}

TEST(Model14E5Arithmetic, ReadoutsWindowsRingAndPacking) {
  const struct {
    uint8_t index;
    uint16_t w, h, skip_code;
  } readouts[] = {{0, 1920, 1200, 0}, {1, 960, 1200, 1}, {2, 480, 1200, 2}, {3, 1920, 600, 4}, {4, 960, 600, 5},
                  {5, 480, 600, 6},   {6, 1920, 300, 8}, {7, 960, 300, 9},  {8, 480, 300, 10}};
  for (const auto& c : readouts) {
    SCOPED_TRACE(int(c.index));
    const Readout14E5 r = ReadoutOf14E5(c.index);
    EXPECT_EQ(r.width, c.w);
    EXPECT_EQ(r.height, c.h);
    EXPECT_EQ(r.width * r.f, 1920);  // the sensor reads its whole width
    EXPECT_EQ(r.height * r.g, 1200);
    if (c.index == 0) continue;
    EXPECT_EQ(PairsOf(ReadoutModeList14E5(r, true, true)).back(), (std::array<uint32_t, 2>{0x0800, c.skip_code}));
    EXPECT_EQ(PairsOf(ReadoutModeList14E5(r, true, false)).back(),
              (std::array<uint32_t, 2>{0x0800, c.skip_code + 16u}));
  }
  EXPECT_EQ(PairsOf(ReadoutModeList14E5(ReadoutOf14E5(0), false, true)),
            (Pairs{{0x2000, 0}, {0x1002, 0x1500}, {0x1002, 0x1F00}, {0x1002, 0xA0A4}, {0x1002, 0xA508},
                   {0x0600, 0}, {0x0800, 0}}));
  // Resolution 4 binned: code 21 and the sensor's whole 1920 x 1200 window.
  EXPECT_EQ(PairsOf(ReadoutModeList14E5(ReadoutOf14E5(4), true, false)).back(), (std::array<uint32_t, 2>{0x0800, 21}));
  EXPECT_EQ(PairsOf(SensorWindowList14E5(960, 600, 0, 0, ReadoutOf14E5(4), 2)),
            (Pairs{{0x1003, 0x0003}, {0x1003, 0x0100}, {0x1003, 0x0200}, {0x1003, 0x0300}, {0x1003, 0x0400},
                   {0x1003, 0x0500 | (1936 & 0xFF)}, {0x1003, 0x0600 | (1936 >> 8)}, {0x1003, 0x0700 | (1208 & 0xFF)},
                   {0x1003, 0x0800 | (1208 >> 8)}, {0xA200, 480}, {0xA400, 1200}, {0xA600, 2}, {0xA800, 10}}));
  // A region of resolution 0 at x 1120 (from the right edge) on 13BD's FPGA.
  const Pairs w13 = PairsOf(SensorWindowList14E5(800, 600, 1120, 8, Readout14E5{}, 3));
  EXPECT_EQ(w13[1], (std::array<uint32_t, 2>{0x1003, 0x0100 | (1120 & 0xFF)}));
  EXPECT_EQ(w13[2], (std::array<uint32_t, 2>{0x1003, 0x0200 | (1120 >> 8)}));
  EXPECT_EQ(w13[3], (std::array<uint32_t, 2>{0x1003, 0x0308}));
  EXPECT_EQ(w13[9], (std::array<uint32_t, 2>{0xA200, 200}));
  EXPECT_EQ(w13[11], (std::array<uint32_t, 2>{0xA600, 3}));

  // Rings of 1920 x 1200: 4096 bytes a slot beyond the image on 14E5, 4104 on 13BD; both
  // hold 220 frames.
  const struct {
    const char* name;
    bool deep, realtime;
    uint32_t margin;
    Packing14E5 packing;
    uint32_t slot;
    uint16_t count;
    Pairs packing_rows;
  } rings[] = {
      {"14E5 8-bit", false, false, 4096, Packing14E5::kQuarterWords, 2308096, 220,
       {{0x5A00, 4 << 8}, {0x5C00, 2250}, {0x5E00, 0}}},
      {"14E5 deep", true, false, 4096, Packing14E5::kQuarterWords, 4612096, 110,
       {{0x5A00, 4 << 8}, {0x5C00, 4500}, {0x5E00, 0}}},
      {"13BD 8-bit", false, false, 4104, Packing14E5::kBlocks512, 2308104, 220,
       {{0x5A00, 8}, {0x5C00, 4500}, {0x5E00, 0}}},
      {"13BD deep, realtime", true, true, 4104, Packing14E5::kBlocks512, 4612104, 110,
       {{0x5A00, 8}, {0x5C00, 9000}, {0x5E00, 0}}},
  };
  for (const auto& c : rings) {
    SCOPED_TRACE(c.name);
    const Ring14E5 r = RingOf14E5(1920, 1200, c.deep, c.realtime, c.margin, c.packing);
    EXPECT_EQ(r.count, c.count);
    const Pairs ring = PairsOf(r.ring);
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring[0], (std::array<uint32_t, 2>{0xB600, c.realtime ? 0u : c.count}));
    EXPECT_EQ(ring[1], (std::array<uint32_t, 2>{0xB800, c.slot & 0xFFF8}));
    EXPECT_EQ(ring[2], (std::array<uint32_t, 2>{0xBA00, c.slot >> 16}));
    EXPECT_EQ(ring[3], (std::array<uint32_t, 2>{0xBC00, (c.count * c.slot) & 0xFFFF}));
    EXPECT_EQ(ring[4], (std::array<uint32_t, 2>{0xBE00, (c.count * c.slot) >> 16}));
    EXPECT_EQ(PairsOf(r.packing), c.packing_rows);
  }
  // A window too small for a 64-word block still packs its rest.
  EXPECT_EQ(PairsOf(RingOf14E5(256, 32, false, false, 4096, Packing14E5::kQuarterWords).packing)[0],
            (std::array<uint32_t, 2>{0x5A00, ((256 * 32 / 16 + 4) % 64) << 8}));
}

TEST(Model14E5Arithmetic, StartTablesTriggerSyncAndBlackLevel) {
  const Pairs eight = PairsOf(StartList14E5(false));
  const Pairs deep = PairsOf(StartList14E5(true));
  ASSERT_EQ(eight.size(), 37u);
  ASSERT_EQ(deep.size(), 37u);
  // The twelve depth rows come first (deep value / 8-bit value), the 25 fixed ones after.
  EXPECT_EQ(deep[0], (std::array<uint32_t, 2>{0x1002, 0x1401}));
  EXPECT_EQ(eight[0], (std::array<uint32_t, 2>{0x1002, 0x1400}));
  EXPECT_EQ(deep[11], (std::array<uint32_t, 2>{0x1005, 0x750F}));
  EXPECT_EQ(eight[11], (std::array<uint32_t, 2>{0x1005, 0x750B}));
  for (size_t i = 12; i < 37; ++i) EXPECT_EQ(eight[i], deep[i]);
  EXPECT_EQ(eight[12], (std::array<uint32_t, 2>{0x1002, 0x0500}));
  EXPECT_EQ(eight[36], (std::array<uint32_t, 2>{0x1008, 0x3110}));
  EXPECT_EQ(PairsOf(DepthRows14E5(true)), Pairs(deep.begin(), deep.begin() + 12));
  const std::span<const uint16_t> t13 = StartPairs13BD();
  ASSERT_EQ(t13.size(), 68u);  // 34 pairs
  EXPECT_EQ(t13[0], 0x1002);
  EXPECT_EQ(t13[1], 0x0520);
  EXPECT_EQ(t13[66], 0x1008);
  EXPECT_EQ(t13[67], 0x3110);
  for (size_t i = 0; i < t13.size(); i += 2) {
    EXPECT_NE(t13[i + 1] >> 8, 0x00) << "no set-up row touches standby";
    EXPECT_NE(t13[i + 1] >> 8, 0x0C) << "nor the hold";
  }
  EXPECT_EQ(PairsOf(TriggerSyncList14E5(true)),
            (Pairs{{0x1002, 0x0001}, {0x1002, 0x0C01}, {0x1002, 0x1301}, {0x1002, 0x0C00}, {0x1002, 0x0000}}));
  EXPECT_EQ(PairsOf(TriggerSyncList14E5(false))[2], (std::array<uint32_t, 2>{0x1002, 0x1300}));
  // 8-bit samples take the level times 4, in 9 bits.
  EXPECT_EQ(PairsOf(BlackLevelList14E5(100, false)),
            (Pairs{{0x1002, 0x0C01}, {0x1004, 0x5890}, {0x1004, 0x5901}, {0x1002, 0x0C00}}));
  EXPECT_EQ(PairsOf(BlackLevelList14E5(100, true))[1], (std::array<uint32_t, 2>{0x1004, 0x5864}));
  EXPECT_EQ(PairsOf(BlackLevelList14E5(100, true))[2], (std::array<uint32_t, 2>{0x1004, 0x5900}));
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

const Record kRecords[] = {{"M14E5", 466, "SIM-M14E5", "M14E5", &kCModel14E5, true, 0x174A},
                           {"M14E5_USB2", 467, "SIM-M14E5-USB2", "M14E5", &kCModel14E5, false, 0x174A},
                           {"M13BD", 468, "SIM-M13BD", "M13BD", &kCModel13BD, true, 0x249B},
                           {"M13BD_USB2", 469, "SIM-M13BD-USB2", "M13BD", &kCModel13BD, false, 0x249B}};

class Model14E5DriverTest : public testing::IoTriggerSimTest<CFpga1920Model, Fpga1920Row>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Fpga1920Row& row() const { return *GetParam().row; }
  bool Is14E5() const { return GetParam().row == &kCModel14E5; }
  CFpga1920Model& OpenRecord() { return Open(GetParam().record, GetParam().model, row()); }
  CFpga1920Model& StartedAt(uint8_t resolution, uint8_t format = 0) {
    return Started(OpenRecord(), resolution, format);
  }
  uint32_t LineBase(bool deep, uint8_t resolution = 0) const {
    if (!GetParam().usb3) return row().timing.base_usb2 * (deep ? 2u : 1u);
    if (!deep) return row().timing.base_usb3;
    return resolution == 0 ? row().timing.base_usb3_deep : row().timing.base_usb3_deep_reduced;
  }
  uint32_t Shutter() const { return Sensor(0x029A) | (Sensor(0x029B) & 0x0F) << 8; }
  void ExpectExposureOnTheWire(const CFpga1920Model& d, uint32_t t) {
    const Exposure14E5 e = ExposureOf14E5({.time_us = t,
                                           .line_length = d.line_length(),
                                           .precise = d.m_precise,
                                           .vmax_min = d.vmax_min(),
                                           .numerator = row().timing.numerator,
                                           .io_clock = row().io.ticks_per_us});
    EXPECT_EQ(Frame(), e.vmax);
    EXPECT_EQ(Shutter(), e.shs & 0xFFF);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(e.expo_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC24, 0xEC25), uint64_t(d.line_length()) * 1254);
    EXPECT_EQ(Reg(0xEC26), Is14E5() ? 700u : 519u);
  }
  // Frames of the readout `w` x `h` from a source that sends that size (the FPGA's window
  // registers hold the sensor's window, not the binned readout).
  std::vector<PlbFrame> ReadoutFrames(CFpga1920Model& d, size_t n, uint32_t w, uint32_t h, bool deep) {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.frame.geometry.width = w;
    settings.frame.geometry.height = h;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 12;
    }
    stream_.reset();
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
    (void)WriteRegister(&d, 0xEE00, 1);
    return ReadFrames(d, n, w, h, deep ? 2 : 1, buffer_, 68);
  }
};

TEST_P(Model14E5DriverTest, OpensOnItsChipIdAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string(GetParam().family));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CFpga1920Model& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 0u);  // no feature byte on these forms
  EXPECT_EQ(Reads(0, 0xFEFF) != 0, Is14E5());  // 13BD reads no version at open ...
  uint16_t version = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, Is14E5() ? 0x0210 : 0x0105);
  EXPECT_EQ(Reads(mark, 0xFEFF) != 0, !Is14E5());  // ... but on every ask
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  if (!Is14E5()) {
    // A version read that fails is answered and leaves the caller's word.
    camsim::Faults faults;
    faults.stall_request = 0x0A;
    cam->SetFaults(faults);
    version = 0x1234;
    EXPECT_TRUE(FAILED(d.ReadFpgaVersion(&version)));
    EXPECT_EQ(version, 0x1234);
    cam->SetFaults({});
  }
  EXPECT_EQ(d.GetCaps() & kCaps14E5, kCaps14E5);
  EXPECT_EQ(d.line_length(), 1302u);
  EXPECT_EQ(d.vmax_min(), 1254u);
  EXPECT_EQ(d.m_clock_factor, row().io.ticks_per_us);
  EXPECT_EQ(d.m_trigger_source, 5);
  int16_t tenths = 0;
  EXPECT_EQ(d.GetTemperature(&tenths), E_NOTIMPL);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The other sensor's chip id is not this camera's.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, row(), Is14E5() ? 0x249B : 0x174A, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model14E5DriverTest, StartsAtEveryResolutionInBothDepthsWithStampedFrames) {
  const uint8_t resolutions = Is14E5() ? 9 : 1;
  for (uint8_t index = 0; index < resolutions; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      CFpga1920Model& d = StartedAt(index, format);
      const Readout14E5 r = d.readout();
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(Sensor(0x0292), 0x10u);  // the clock rows
      EXPECT_EQ(Sensor(0x0214), Is14E5() ? (deep ? 0x01u : 0x00u) : 0x01u);
      EXPECT_EQ(Reg(0x2000), 0u);
      EXPECT_EQ(Sensor(0x02A0), 0xA4u);
      if (Is14E5()) {
        EXPECT_EQ(Reg(0x0600), index == 0 ? 0u : 1u);
        // The record's default is skipping: the bare code.
        EXPECT_EQ(Reg(0x0800), index == 0 ? 0u : r.code);
        EXPECT_EQ(Sensor(0x0458), (d.m_black_level * (deep ? 1u : 4u)) & 0xFF);  // 8-bit samples: times 4
      } else {
        EXPECT_EQ(Sensor(0x0458), 0x10u);  // the fixed black level
      }
      EXPECT_EQ(Reg(0xA200), 480u);  // the sensor window in 4-pixel units, whatever the readout
      EXPECT_EQ(Reg(0xA400), 1200u);
      EXPECT_EQ(Reg(0xA600), row().window_constants[0]);
      EXPECT_EQ(Reg(0xA800), 10u);
      EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(SensorValues(0, 0x0200), (Values{1, 0}));  // standby, then run
      EXPECT_EQ(d.window_width(), r.width);
      EXPECT_EQ(d.window_height(), r.height);
      // The pipeline's bandwidth step: the line length at 100 %.
      ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
      EXPECT_EQ(d.line_length(), LineBase(deep, index));
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(d.vmax_min(), 1254u);  // the reduced readouts keep the whole sensor's
      EXPECT_EQ(Reg(0xB600), 512000000u / (r.width * r.height * (deep ? 2 : 1) + RingMarginOf(row())) - 1);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = index == 0 ? ReadFrames(d, 2, 1920, 1200, deep ? 2 : 1, buffer_, 68)
                                                      : ReadoutFrames(d, 2, r.width, r.height, deep);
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
}

TEST_P(Model14E5DriverTest, BandwidthPreciseExposureGainAndDepth) {
  CFpga1920Model& d = StartedAt(0);
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), row().timing.numerator / (1254 * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), Is14E5() ? MinPrecise14E5(500000000, LineBase(false)) : 1u);
  if (Is14E5() && GetParam().usb3) {
    EXPECT_EQ(d.GetMinFrameRate(), 506u);
  }
  // 13BD's link word by speed and depth.
  if (!Is14E5()) {
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 20u : 2000u);
  }
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(LineBase(false), 50));
  if (Is14E5() && GetParam().usb3) {
    EXPECT_EQ(Reg(0x8000), 484u);
  }
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(300), S_OK);
  if (!Is14E5() && GetParam().usb3) {
    EXPECT_EQ(Frame(), 1255u);  // 371,250,000 / (300 x 986), above 1254
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  ExpectExposureOnTheWire(d, 1000000);
  EXPECT_EQ(Shutter(), 10u);
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Shutter(), Frame() - 1);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  EXPECT_EQ(Requests(mark, 0xDA), 2u);  // one bulk pair list an exposure
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x020C), (Values{1, 0}));
  ASSERT_EQ(d.SetExpoGainInternal(0), S_OK);  // no logarithm of 0: the floor
  EXPECT_EQ(Sensor(0x0404), 0u);
  // The depth and back: the line length and ring follow.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(d.line_length(), LineBase(true));
  if (Is14E5()) {
    EXPECT_EQ(Requests(mark, 0x01), 2u);  // the legacy hold and release
    EXPECT_EQ(SensorValues(mark, 0x0214), Values{1});
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
    EXPECT_EQ(Reg(0x5A00), uint32_t((1920 * 1200 / 8 + 4) % 64) << 8);
  } else {
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 1000u : 4000u);
    EXPECT_EQ(Reg(0x5C00), (1920u * 1200 + 32) / 256);  // pixels, not bytes
  }
  EXPECT_EQ(ReadFrames(d, 1, 1920, 1200, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  EXPECT_EQ(d.line_length(), LineBase(false));
  // A refused exposure list is answered.
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  // A refused line-length write is answered, and the frame rate is not re-applied on it.
  faults = {};
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(80, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14E5DriverTest, RegionsBinSkipBlackLevelAndRealtime) {
  CFpga1920Model& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 1920, 1200});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {0, 8, 256, 40});
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 800, 600});
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 1120u);  // x from the right edge
  EXPECT_EQ(Sensor(0x0303), 0u);
  EXPECT_EQ(Sensor(0x0305) | Sensor(0x0306) << 8, 816u);
  EXPECT_EQ(Sensor(0x0307) | Sensor(0x0308) << 8, 608u);
  EXPECT_EQ(Reg(0xA200), 200u);
  EXPECT_EQ(Reg(0xA400), 600u);
  EXPECT_EQ(d.vmax_min(), 654u);
  EXPECT_EQ(Reg(0xB600), 512000000u / (800 * 600 + RingMarginOf(row())) - 1);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure follows the new frame
  EXPECT_EQ(ReadFrames(d, 1, 800, 600, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 480u);
  EXPECT_EQ(d.window_height(), 1200u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  mark = cam->trace().Mark();
  if (!Is14E5()) {
    EXPECT_EQ(d.SetBinSkipMode(0), E_NOTIMPL);
    EXPECT_EQ(d.SetBlackLevel(100), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
    return;
  }
  ASSERT_EQ(d.SetBlackLevel(100), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0458), Values{0x90});
  EXPECT_EQ(SensorValues(mark, 0x0459), Values{1});
  Unplug();
  // Resolution 4 (960 x 600): binning writes code 21, skipping 5; the region follows.
  CFpga1920Model& b = StartedAt(4);
  uncooled_a::testing::ExpectRect(b.AlignRoi({0, 0, 0, 0}), {0, 0, 960, 600});
  mark = cam->trace().Mark();
  ASSERT_EQ(b.SetBinSkipMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0800), Values{21});
  EXPECT_EQ(ValuesOf(mark, 0x0600), Values{1});
  mark = cam->trace().Mark();
  ASSERT_EQ(b.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0800), Values{5});
  b.WriteRoiRegisters({0, 0, 480, 300});
  EXPECT_EQ(Sensor(0x0301) | Sensor(0x0302) << 8, 960u);  // (960 - 480) x 2
  EXPECT_EQ(Reg(0xA200), 240u);
  EXPECT_EQ(Reg(0xA400), 600u);
  EXPECT_EQ(ReadoutFrames(b, 1, 480, 300, false).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14E5DriverTest, TriggerCountsStrobeAndTheSequencer) {
  // 14E5 pulses register by register, 13BD in one bulk list; 14E5 writes the exposure
  // again on a cancel; 14E5 re-syncs the sensor only coming from video, 13BD every time.
  ExpectTriggerCountsStrobeAndTheSequencer(StartedAt(0), {.ticks_per_us = row().io.ticks_per_us,
                                                          .pulse_request = 0xDA,
                                                          .pulse_requests = Is14E5() ? 0u : 1u,
                                                          .cancel_reapplies_exposure = Is14E5(),
                                                          .external_resyncs = !Is14E5(),
                                                          .step_exposure_high = 0xEC41,
                                                          .step_exposure_low = 0xEC42,
                                                          .step_gain = 0xEC40});
}

// A start in trigger mode sends one dummy frame of 100 us with the software source, then
// the remembered source, and flushes it.
TEST_P(Model14E5DriverTest, AStartInTriggerModeTakesADummyFrame) {
  CFpga1920Model& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), (Values{5, 1}));
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(d.m_trigger_source, 1);
}

// A failed cancel still releases the stream.
TEST_P(Model14E5DriverTest, AFailedCancelReleasesTheStream) {
  CFpga1920Model& d = StartedAt(0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0xDA;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  std::vector<uint32_t> steps;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0x01) steps.push_back(op.wire_value);
  }
  EXPECT_EQ(steps, (Values{0, 3}));
}

// A refused first write ends the start: no set-up table, no window, no run.
TEST_P(Model14E5DriverTest, ARefusedStandbyEndsTheStart) {
  CFpga1920Model& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(Requests(0, 0xDA), 0u);
  EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model14E5DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
