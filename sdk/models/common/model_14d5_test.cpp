// Camera 14D5, the 2448 x 2048 register-pair camera on the 0x250A sensor (a row of
// CModel120B): its arithmetic against the camera's numbers (exposure with the 14 us offset
// and the 15-line margin, below the offset, precise 0 and line length 0, the 20-bit frame
// length, ticks that saturate, the old FPGA's clock; gain codes; base line lengths and the
// bandwidth's clamping; the window in both readouts and FPGA generations; line packing;
// precise bounds), then the driver on its simulated camera over both records: open on the
// chip id (a wrong one times out, nothing written), the old FPGA found at open, start at
// every resolution and depth with frames, bandwidth, exposure and gain on the wire, depth,
// region, trigger with counts, I/O lines, the sequencer, the thermometer, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_120b.h"
#include "models/common/model_14d5.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using uncooled_a::testing::Pairs;
using uncooled_a::testing::PairsOf;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// 14D5 exposes on 10CA's sensor-port row, whose frame does not follow the window height.
struct In14D5 {
  uint32_t time_us, line_length, precise, min_frame;
  uint8_t index;
  double io_clock;
};
Exposure120B ExposureOf14D5(const In14D5& in) {
  return ExposureOf120B(kTiming10CA, {.time_us = in.time_us,
                                      .line_length = in.line_length,
                                      .precise = in.precise,
                                      .min_frame = in.min_frame,
                                      .index = in.index,
                                      .io_clock = in.io_clock});
}

TEST(Model14D5Arithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  const struct {
    const char* name;
    In14D5 in;
    uint32_t lines, vmax, shs;
    uint64_t exposure, frame;
    uint32_t offset;
  } cases[] = {
      {"t 14: 0 lines made 1", {14, 500, 100, 2094, 0, 50.0}, 1, 14850, 14849, 0, 710437, 700},
      {"t 100,000 at 10 fps, L 500: longer than the frame", {100000, 500, 100, 2094, 0, 50.0}, 14848, 14863, 15,
       4999300, 710437, 700},
      {"below the offset: no ticks, one line (not a wrapped count)", {5, 500, 100, 2094, 0, 50.0}, 1, 14850, 14849, 0,
       710437, 700},
      {"precise 0: the minimum frame", {10000, 500, 0, 2094, 0, 50.0}, 1483, 2094, 611, 499300, 710437, 700},
      {"line length 0: one line, the minimum frame, no frame ticks", {10000, 0, 100, 2094, 0, 50.0}, 1, 2094, 2093,
       499300, 0, 700},
      {"the frame length stops at 20 bits; ticks saturate", {0xFFFFFFFFu, 500, 100, 2094, 0, 50.0}, 637802641,
       0xFFFFF, 15, 0xFFFFFFFFu, 710437, 700},
      {"binned: 1082 frame lines", {10000, 396, 100, 1070, 1, 50.0}, 1872, 18750, 16878, 499300, 288533, 700},
      {"old FPGA at 48.001 ticks a microsecond", {10000, 500, 300, 2094, 0, 48.001}, 1483, 4950, 3467, 479337, 682034,
       672},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure120B e = ExposureOf14D5(c.in);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    EXPECT_EQ(e.exposure_ticks, c.exposure);
    EXPECT_EQ(e.frame_ticks, c.frame);
    EXPECT_EQ(e.offset_ticks, c.offset);
  }
  // Shutter and frame length inside the hold, bits 16-19 in the third byte; the FPGA's
  // counts high half first.
  const Exposure120B e = ExposureOf14D5({0xFFFFFFFFu, 500, 100, 2094, 0, 50.0});
  EXPECT_EQ(PairsOf(ExposureList120B(kTiming10CA, e)),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x8D0F}, {0x1002, 0x8E00}, {0x1002, 0x8F00}, {0x1002, 0x10FF},
                   {0x1002, 0x11FF}, {0x1002, 0x120F}, {0x1002, 0x0800}, {0xEC05, 0xFFFF}, {0xEC06, 0xFFFF},
                   {0xEC26, 700}, {0xEC24, 710437 >> 16}, {0xEC25, 710437 & 0xFFFF}}));
}

TEST(Model14D5Arithmetic, GainLineLengthsWindowAndPacking) {
  const auto gain = [](uint32_t lo, uint32_t hi) {
    return Pairs{{0x1002, 0x0801}, {0x1004, 0x0400 | lo}, {0x1004, 0x0500 | hi}, {0x1002, 0x0800}};
  };
  EXPECT_EQ(PairsOf(GainList120B(kTiming10CA, 100)), gain(0, 0));
  EXPECT_EQ(PairsOf(GainList120B(kTiming10CA, 200)), gain(60, 0));
  EXPECT_EQ(PairsOf(GainList120B(kTiming10CA, 0)), gain(0, 0));  // no logarithm of 0
  EXPECT_EQ(PairsOf(GainList120B(kTiming10CA, 5000)), gain(339 & 0xFF, 1));

  const struct {
    bool usb3;
    uint8_t index;
    bool deep;
    uint8_t percent;
    uint32_t base, line;
  } lines[] = {{true, 0, false, 100, 500, 500},     {true, 0, true, 100, 1000, 1000}, {true, 1, false, 100, 396, 396},
               {true, 1, true, 100, 510, 510},      {false, 0, false, 100, 5470, 5470},
               {false, 1, true, 100, 5560, 5560},   {false, 0, true, 3, 10940, 0xFFFE},  // 364,666 clamped
               {true, 0, false, 33, 500, 1516},     {false, 1, false, 50, 2780, 5560}};
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << (c.usb3 ? "USB 3" : "USB 2") << " index " << int(c.index)
                                      << (c.deep ? " deep " : " ") << int(c.percent) << " %");
    const Link12 link{.index = c.index, .deep = c.deep, .usb3 = c.usb3};
    EXPECT_EQ(BaseLine12(kBand14D5, link), c.base);
    EXPECT_EQ(LineLengthFor(c.base, c.percent), c.line);
  }
  EXPECT_EQ(MinFrame12(kBand14D5, {.index = 0}, 2048), 2094u);
  EXPECT_EQ(MinFrame12(kBand14D5, {.index = 0}, 1000), 1046u);
  EXPECT_EQ(MinFrame12(kBand14D5, {.index = 1}, 500), 1070u);
  EXPECT_EQ(PairsOf(Bandwidth12List(0x1234, true)),
            (Pairs{{0x1002, 0x0801}, {0x1002, 0x1434}, {0x1002, 0x1512}, {0x1002, 0x0800}, {0xEC28, 900}}));
  EXPECT_EQ(PairsOf(Bandwidth12List(0xFFFE, false)).back(), (std::array<uint32_t, 2>{0xEC28, 9000}));

  // The window: page 5 from 0x10 and the FPGA's words at index 0 (units of 4, or 8 on an
  // old FPGA); the binned crop counts from x + u and starts 10 rows lower from 0x0402.
  const auto page5 = [](uint32_t x, uint32_t y, uint32_t ww, uint32_t wh) {
    Pairs p;
    for (const auto& [reg, v, mask] : {std::tuple{0x10u, x, 0x1Fu}, {0x12u, y, 0x0Fu}, {0x14u, ww, 0x1Fu},
                                       {0x16u, wh, 0x0Fu}}) {
      p.push_back({0x1005, reg << 8 | (v & 0xFF)});
      p.push_back({0x1005, (reg + 1) << 8 | ((v >> 8) & mask)});
    }
    return p;
  };
  const auto with = [](Pairs p, const Pairs& more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  EXPECT_EQ(PairsOf(Window12List({.index = 0}, 2448, 2048, 0, 0)),
            with(page5(0, 0, 2464, 2056), {{0xA200, 612}, {0xA400, 2048}, {0xA600, 2}, {0xA800, 14}}));
  EXPECT_EQ(PairsOf(Window12List({.index = 0, .new_fpga = false}, 2448, 2048, 0, 0)),
            with(page5(0, 0, 2464, 2056), {{0xA200, 306}, {0xA400, 2048}, {0xA600, 1}, {0xA800, 14}}));
  EXPECT_EQ(PairsOf(Window12List({.index = 0}, 1000, 1000, 0, 1048)),
            with(page5(0, 1048, 1016, 1008), {{0xA200, 250}, {0xA400, 1000}, {0xA600, 2}, {0xA800, 14}}));
  EXPECT_EQ(PairsOf(Window12List({.index = 1, .fpga_version = 0x0401}, 512, 256, 64, 0)),
            (Pairs{{0xA200, 128}, {0xA400, 256}, {0xA600, 17}, {0xA800, 12}}));
  EXPECT_EQ(PairsOf(Window12List({.index = 1, .fpga_version = 0x0402}, 512, 256, 64, 0)),
            (Pairs{{0xA200, 128}, {0xA400, 256}, {0xA600, 17}, {0xA800, 10}}));
  EXPECT_EQ(PairsOf(Window12List({.index = 1, .new_fpga = false, .fpga_version = 0x0200}, 512, 256, 64, 8)),
            (Pairs{{0xA200, 64}, {0xA400, 256}, {0xA600, 9}, {0xA800, 20}}));

  // Packing in 64-word blocks: 2448 at 8 bits is 4 blocks and 50 / 64, so 5 a line.
  EXPECT_EQ(PairsOf(LinePacking12List(2448, 2048, false)), (Pairs{{0x5C00, 50 * 256 + 4}, {0x5E00, 2048 * 5}}));
  EXPECT_EQ(PairsOf(LinePacking12List(2448, 2048, true)), (Pairs{{0x5C00, 36 * 256 + 9}, {0x5E00, 2048 * 10 & 0xFFFF}}));
  EXPECT_EQ(PairsOf(LinePacking12List(1024, 100, false)), (Pairs{{0x5C00, 2}, {0x5E00, 200}}));  // no rest

  // The precise bounds: 742,500,000 / (vmin x L) and 742,500,000 / (base x 1,048,574) + 1.
  EXPECT_EQ(MaxPreciseOf(742500000, 2094, 500), 709u);
  EXPECT_EQ(MaxPreciseOf(742500000, 2094, 0), 0u);  // no division by a line length of 0
  EXPECT_EQ(MinPreciseOf(742500000, 708, 1048574), 2u);
  EXPECT_EQ(MinPreciseOf(742500000, 710, 1048574), 1u);
}

TEST(Model14D5Arithmetic, StartTriggerAndReadoutLists) {
  const Pairs start = PairsOf(StartPairs14D5());
  ASSERT_EQ(start.size(), 4u + 1 + 186 + 17);
  EXPECT_EQ(start[4], (std::array<uint32_t, 2>{0xFFFF, 10}));  // a host sleep
  EXPECT_EQ(start[5], (std::array<uint32_t, 2>{0x1002, 0x01C0}));
  EXPECT_EQ(start[190], (std::array<uint32_t, 2>{0x1003, 0xEA00}));
  EXPECT_EQ(start.back(), (std::array<uint32_t, 2>{0x1002, 0xAF0E}));
  EXPECT_EQ(PairsOf(RunPairs14D5()), (Pairs{{0x1002, 0x0000}, {0xFFFF, 5}, {0x1002, 0x0A00}, {0x1007, 0x201F},
                                            {0x1007, 0x4000}, {0xEE00, 1}}));
  EXPECT_EQ(PairsOf(TriggerSync14D5(true)), (Pairs{{0x1002, 0x0A01}, {0x1002, 0x0001}, {0x1002, 0x0B01},
                                                   {0x1002, 0xAE01}, {0x1002, 0x0000}, {0xFFFF, 5},
                                                   {0x1002, 0x0A00}, {0xEC00, 1}}));
  EXPECT_EQ(PairsOf(TriggerSync14D5(false))[2], (std::array<uint32_t, 2>{0x1002, 0x0B00}));
  EXPECT_EQ(PairsOf(ReadoutMode14D5(0)), (Pairs{{0x2000, 0}, {0x1005, 0x0003}, {0x1002, 0x0D00}}));
  EXPECT_EQ(PairsOf(ReadoutMode14D5(1)), (Pairs{{0x2000, 1}, {0x1005, 0x0000}, {0x1002, 0x0D11}}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Size {
  uint32_t width, height;
};
struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

constexpr Size kSizes[] = {{2448, 2048}, {1224, 1024}};
const Record kRecords[] = {{"M14D5", 472, "SIM-M14D5", true}, {"M14D5_USB2", 473, "SIM-M14D5-USB2", false}};

class Model14D5DriverTest : public uncooled_a::testing::UncooledSimTest<CModel120B, Row120B>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  CModel120B& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel14D5); }
  // Started with a frame source; the base's sensor start answers S_FALSE, a success.
  CModel120B& Begin(CModel120B& d, uint8_t resolution, uint8_t format = 0) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  CModel120B& StartedAt(uint8_t resolution, uint8_t format) { return Begin(OpenRecord(), resolution, format); }
  // The camera with an FPGA older than 0x0300 (version word 0x0200), which takes its
  // window width in units of 8 pixels and sends 60 trailer bytes, its counter in the last
  // four and its ticks at 96.002 MHz twelve before the end; opened.
  CModel120B& OpenOld() {
    const camsim::Profile* base = camsim::FindProfile(GetParam().model);
    EXPECT_NE(base, nullptr);
    old_answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : old_answers_) {
      if (r.address == 0xFEFF) r.value = 0x0200;
    }
    old_frame_ = *base->frame;
    old_frame_.width_unit = 8;
    old_frame_.trailer = {.length = 60, .sequence = {56, false, 4}, .timestamp = {48, false, 8}, .tick_hz = 96002000};
    old_profile_ = *base;
    old_profile_.responders = old_answers_;
    old_profile_.frame = &old_frame_;
    cam = &sim.Plug(old_profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel120B>(kCModel14D5, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  uint32_t Shutter() const { return Sensor(0x028D) | Sensor(0x028E) << 8 | Sensor(0x028F) << 16; }
  uint32_t FrameLength() const { return Sensor(0x0210) | Sensor(0x0211) << 8 | Sensor(0x0212) << 16; }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // The sensor and FPGA hold the exposure the driver computes for `t`.
  void ExpectExposureOnTheWire(const CModel120B& d, uint32_t t) {
    const Exposure120B e = ExposureOf14D5(
        {t, d.line_length(), d.m_precise, d.min_frame(), d.index(), d.m_clock_factor});
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(e.exposure_ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Reg(0xEC26), e.offset_ticks);
  }

 private:
  std::vector<camsim::Responder> old_answers_;
  camsim::FrameProfile old_frame_{};
  camsim::Profile old_profile_{};
};

TEST_P(Model14D5DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ(r.family, std::string("M14D5"));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CModel120B& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0402);
  EXPECT_EQ(d.GetCaps() & kCaps14D5, 0u);  // the sequencer mirror only from 0x0500
  EXPECT_TRUE(d.new_fpga());
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), 510u);
  EXPECT_EQ(d.min_frame(), 2094u);
  EXPECT_EQ(d.base_line(), 396u);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel14D5, 0x250B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  CModel120B& later = OpenWithVersion(GetParam().record, GetParam().model, kCModel14D5, 0x0500);
  EXPECT_EQ(later.GetCaps() & kCaps14D5, kCaps14D5);
}

TEST_P(Model14D5DriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const Size s = kSizes[resolution];
      CModel120B& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Sensor(0x0500), resolution == 0 ? 0x03u : 0x00u);
      EXPECT_EQ(Reg(0xA200), s.width / 4);
      EXPECT_EQ(Reg(0xA400), s.height);
      EXPECT_EQ(Reg(0x5E00), LinePacking12List(s.width, s.height, deep).triples()[1].value);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      EXPECT_EQ(Sensor(0x03EA), 0u);  // the main table's last row reached the camera
      EXPECT_EQ(Sensor(0x02AF), 0x0Eu);  // and the fixed rows after it
      EXPECT_EQ(d.window_width(), s.width);
      EXPECT_EQ(d.window_height(), s.height);
      ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
      const uint32_t base = BaseLine12(kBand14D5, {.index = resolution, .deep = deep, .usb3 = GetParam().usb3});
      EXPECT_EQ(d.line_length(), base);
      EXPECT_EQ(LineLength(), base);
      EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 900u : 9000u);
      EXPECT_EQ(d.min_frame(), resolution == 0 ? s.height + 46 : 1070u);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// An FPGA older than 0x0300: the 48.001 MHz clock, windows in units of 8, no line
// packing, no flush in the trigger re-arm, and the 60-byte trailer.
TEST_P(Model14D5DriverTest, AnOldFpgaTakesItsClockUnitsAndTrailer) {
  CModel120B& d = OpenOld();
  EXPECT_FALSE(d.new_fpga());
  EXPECT_EQ(d.m_clock_factor, 48.001);
  Begin(d, 0, 0);
  EXPECT_EQ(Reg(0xA200), 2448u / 8);
  EXPECT_EQ(Reg(0xA600), 1u);
  EXPECT_TRUE(ValuesOf(0, 0x5C00).empty());
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0xEC26), 672u);
  ExpectExposureOnTheWire(d, 10000);
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 2448, 2048, 1, buffer_, 60);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
  EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  EXPECT_EQ(StreamResets(mark), 1u);
}

TEST_P(Model14D5DriverTest, BandwidthExposureAndGainOnTheWire) {
  CModel120B& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (d.min_frame() * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 742500000u / (d.base_line() * 1048574u) + 1);
  const uint32_t max = d.GetMaxFrameRate();
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  EXPECT_EQ(d.m_precise, std::min(100u, max));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(3, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(d.base_line(), 3));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  // The exposure as one bulk pair list: longer than the frame, lines + 15, shutter 15.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(Shutter(), 15u);
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  EXPECT_EQ(Shutter(), FrameLength() - 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0}));  // inside the hold
  // A refused list is answered (the request is sent twice before it counts as failed).
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14D5DriverTest, DepthAndRegion) {
  CModel120B& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);  // a frame rate set: the region re-applies it
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // no stream hold for the depth
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), BaseLine12(kBand14D5, {.index = 0, .deep = true, .usb3 = GetParam().usb3}));
  EXPECT_EQ(Reg(0x5C00), 36u * 256 + 9);
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // Regions: 8 columns and 4 rows, at least 256 x 32 at index 0, grown away from the edge.
  uncooled_a::testing::ExpectRect(d.AlignRoi({2400, 0, 2448, 10}), {2192, 0, 2448, 32});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {8, 8, 264, 40});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 2448, 2048});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1000, 1000}));
  EXPECT_EQ(Reg(0xA200), 1000u / 4);
  EXPECT_EQ(Reg(0xA400), 1000u);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, 1048u);  // rows counted from the bottom
  EXPECT_EQ(Sensor(0x0510), 0u);
  EXPECT_EQ(d.min_frame(), 1046u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the frame rate and exposure again
  EXPECT_EQ(ReadFrames(d, 1, 1000, 1000, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), 2448u / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Binned, the FPGA crops: the crop row is y + 10 from FPGA 0x0402, y + 12 before.
TEST_P(Model14D5DriverTest, TheBinnedCropFollowsTheVersionWord) {
  for (const auto& [version, row] : {std::pair{uint16_t(0x0402), 10u}, {uint16_t(0x0401), 12u}}) {
    SCOPED_TRACE(version);
    CModel120B& d = OpenWithVersion(GetParam().record, GetParam().model, kCModel14D5, version);
    Begin(d, 1, 0);
    uncooled_a::testing::ExpectRect(d.AlignRoi({3, 5, 70, 70}), {0, 4, 72, 72});  // rounding only
    d.WriteRoiRegisters({64, 0, 576, 256});
    EXPECT_EQ(Reg(0xA800), row);
    EXPECT_EQ(Reg(0xA600), (64u + 4) >> 2);
    EXPECT_EQ(Reg(0xA200), 512u / 4);
    EXPECT_EQ(d.min_frame(), 1070u);
    EXPECT_EQ(ReadFrames(d, 1, 512, 256, 1, buffer_, 68).size(), 1u);
    Unplug();
  }
}

TEST_P(Model14D5DriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CModel120B& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});  // the sensor's trigger mode
  EXPECT_EQ(SensorValues(mark, 0x02AE), Values{1});
  EXPECT_EQ(StreamResets(mark), 2u);  // the mode change's and the flush's
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(ReadFrames(d, 3, 2448, 2048, 1, buffer_, 68).size(), 3u);
  // External trigger without the mixed flag: the count and no pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 5}}));
  // Continuous: the sensor leaves trigger mode. 0 leaves and enters it again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_TRUE(ValuesOf(mark, 0xEC03).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // the legacy stop and start around it
  // The sequencer: step exposure in ticks of t - 14, gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC41, 0xEC42), uint64_t(10000 - 14) * 50);
  EXPECT_EQ(Reg(0xEC40), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Back to video: trigger mode, mixed flag and sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, 2448, 2048, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in trigger mode switches the sensor's trigger on and writes the source kept.
TEST_P(Model14D5DriverTest, AStartInTriggerModeArmsTheTrigger) {
  CModel120B& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Begin(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
}

// The I/O mix-in's lines on the 50-tick clock (strobe delay, trigger delay, source,
// frames per trigger; a count of 0 refused with nothing written).
TEST_P(Model14D5DriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel120B& d = StartedAt(0, 0);
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model14D5DriverTest, TheThermometerAndItsFailures) {
  ExpectThermometerReadings(GetParam().record, GetParam().model, kCModel14D5, 0x121E);
}

// A refused start-up row ends the start: no readout mode, no run.
TEST_P(Model14D5DriverTest, ARefusedStartUpRowEndsTheStart) {
  CModel120B& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 20;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
  // A refused depth word ends it before the start pairs.
  const size_t mark = cam->trace().Mark();
  faults.stall_after = 1;  // standby goes through, the depth word alone is refused
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_EQ(ValuesOf(mark, 0x1002), Values{0x0001});
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model14D5DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
