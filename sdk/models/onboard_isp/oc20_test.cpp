// The colour 0x533B camera with on-camera processing (Oc20): its arithmetic against the
// camera's numbers (exposure by readout with a zero line length, line lengths by level,
// link and readout, line packing, gain with its floor, windows, regions and the mode
// tables), then the driver on both records' simulated cameras: open without the version
// word, start at every resolution index and depth with the processor set-up before the
// stream and frames with the 68-byte trailer, the version query, speed, the format
// change re-running the start, bin/skip and low noise with their refused writes, gain,
// conversion gain, gamma, region, the still switch and stop. The camera has no
// frame-rate control: no precise value reaches its arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/common/sensor_2992.h"
#include "models/frame/frame_math.h"
#include "models/onboard_isp/oc20.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

// (register, value) pairs of a list, as the bulk request and the register list send them.
Values PairsOf(const HwList& list) {
  Values v;
  for (const HwTriple& t : list.triples()) v.push_back(uint32_t(t.reg) << 16 | t.value);
  return v;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc20Arithmetic, ExposureByReadout) {
  const ReadoutOc20 full{}, full_ln{.low_noise = true}, crop_ln{.index = 1, .low_noise = true};
  const ReadoutOc20 bin2{.index = 2}, skip2{.index = 2, .skip = true};
  const ReadoutOc20 bin3{.index = 3}, skip3{.index = 3, .skip = true};
  const struct {
    const char* name;
    uint32_t t, l, h;
    ReadoutOc20 r;
    ShutterTiming want;
  } cases[] = {
      // L = 72 makes lines = t; F = 3000 + 48.
      {"low noise off: half the margin", 1000, 72, 3000, full, {1000, 3048, 1024}},
      {"low noise on: the whole margin", 1000, 72, 3000, full_ln, {1000, 3048, 2048}},
      {"index 1 in low noise", 1000, 72, 1956, crop_ln, {1000, 2004, 1004}},
      {"index 2 binned: the whole margin", 100, 72, 1500, bin2, {100, 1548, 1448}},
      {"index 2 skipped: half", 100, 72, 1500, skip2, {100, 1548, 724}},
      {"index 3 either way: half", 100, 72, 998, bin3, {100, 1046, 473}},
      {"index 3 skipped", 100, 72, 998, skip3, {100, 1046, 473}},
      {"lines F - 4: counted back", 3044, 72, 3000, full, {3044, 3048, 2}},
      {"lines F - 3: F = lines + 3, shutter 3", 3045, 72, 3000, full_ln, {3045, 3048, 3}},
      {"past the frame", 10000, 72, 3000, full, {10000, 10003, 3}},
      {"rounded to the nearest line", 1000, 2360, 3000, full, {31, 3048, 1508}},  // 30.5 + 0.5
      {"0 us is one line", 0, 2360, 3000, full, {1, 3048, 1523}},
      {"line length 0", 100000, 0, 3000, full_ln, {1, 3048, 3047}},
      {"line length 0, index 3", 100000, 0, 998, bin3, {1, 1046, 522}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 3000, full, {1, 3048, 1523}},
      {"an index past 3 keeps F", 10000, 72, 3000, {.index = 4}, {10000, 3048, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOc20(c.t, c.l, c.h, c.r), c.want);
  }
  // The shutter's 15 bits and the frame's two words, in one bulk request.
  EXPECT_EQ(PairsOf(ExposureListOc20({1000, 70000, 0x1A5E4})),
            (Values{0x100016E4, 0x10001725, 0x40000001, 0x50001170}));
}

TEST(Oc20Arithmetic, LineLengthsByLevelLinkAndReadout) {
  const struct {
    uint16_t level;
    bool usb3;
    ReadoutOc20 r;
    uint32_t want;
  } cases[] = {
      {0, true, {}, 2360},
      {0, true, {.low_noise = true}, 3440},
      {0, true, {.deep = true}, 4720},
      {0, true, {.index = 1, .deep = true, .low_noise = true}, 7120},
      {1, true, {.index = 2}, 1500},
      {1, true, {.index = 2, .skip = true}, 750},
      {1, true, {.index = 2, .deep = true, .skip = true}, 1180},
      {2, true, {.index = 2, .deep = true}, 1004},
      {2, true, {.index = 3}, 496},
      {2, true, {.index = 3, .deep = true}, 536},
      {3, true, {.deep = true, .low_noise = true}, 1780},
      {9, true, {.index = 2, .skip = true}, 376},  // past the table: level 3
      {0, false, {.deep = true, .low_noise = true}, 56640},  // USB 2: no low noise, no bin/skip
      {1, false, {.index = 2, .skip = true}, 7080},
      {2, false, {.index = 3, .deep = true}, 5944},
      {7, false, {.index = 3}, 2220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.r.index) << (c.r.deep ? " deep" : "") << (c.r.low_noise ? " LN" : "")
                                      << (c.r.skip ? " skip" : ""));
    EXPECT_EQ(LineLengthOc20(c.level, c.usb3, c.r), c.want);
  }
}

// Lines in 1024-byte blocks: whole blocks and the rest in 16-byte units, the rows one
// block more per line with a rest, kept to 16 bits.
TEST(Oc20Arithmetic, LinePackingAndGain) {
  const struct {
    uint32_t w, h;
    bool deep;
    uint16_t word, rows;
  } packing[] = {{3008, 3000, false, 0x3C02, 9000}, {2048, 1500, true, 0x0004, 6000},
                 {1488, 1500, true, 0x3A02, 4500},  {992, 998, false, 0x3E00, 998},
                 {0, 3000, false, 0, 0},            {65535, 3000, false, 0x3F3F, uint16_t(64 * 3000)}};
  for (const auto& c : packing) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : ""));
    const LinePackingValues p = LinePacking(c.w, c.h, c.deep);
    EXPECT_EQ(p.word, c.word);
    EXPECT_EQ(p.rows, c.rows);
  }
  // 4095 - 409500 / g at page 0 0x30 / 0x31; below 100 % the gain is 100 %: no
  // division by 0 and no wrap to a huge code.
  const struct {
    uint32_t gain;
    Values want;
  } gains[] = {{200, {0x10003000, 0x10003108}},
               {100, {0x10003000, 0x10003100}},
               {50, {0x10003000, 0x10003100}},
               {0, {0x10003000, 0x10003100}},
               {1600, {0x10003000, 0x1000310F}}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(cooled_c::GainList2992(c.gain)), c.want);
  }
}

TEST(Oc20Arithmetic, WindowsRegionsAndModeTables) {
  // The full-size form: 15 rows, the sensor's columns cropped to 3048.
  EXPECT_EQ(PairsOf(WindowListOc20(0, 3008, 3000, 0, 0)),
            (Values{0x10000501, 0x1000A501, 0x10018704, 0x1000A600, 0x1000A700, 0x10018CE8, 0x10018D0B, 0x1000060F,
                    0x10000700, 0x100008C3, 0x1000090B, 0xA20002F0, 0xA4000BB8, 0xA6000001, 0xA8000013}));
  const struct {
    uint8_t index;
    uint32_t w, h, x, y;
    size_t rows;
    uint32_t top, sensor_rows, a600, a800;
  } windows[] = {
      {1, 2608, 1956, 0, 0, 15, 541, 1967, 26, 19},
      {1, 320, 240, 16, 24, 15, 565, 251, 30, 19},
      {2, 1488, 1500, 0, 10, 11, 37, 1511, 1, 11},
      {3, 992, 998, 32, 10, 11, 45, 1023, 9, 13},
      {7, 3008, 3000, 0, 0, 15, 15, 3011, 1, 19},  // past 3: index 0's form
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(int(c.index));
    const HwList list = WindowListOc20(c.index, c.w, c.h, c.x, c.y);
    const std::vector<HwTriple>& t = list.triples();
    ASSERT_EQ(t.size(), c.rows);
    const size_t s = c.rows - 8;  // the four start and row bytes, then the camera's four
    EXPECT_EQ((t[s].value & 0xFF) | (t[s + 1].value & 0x3F) << 8, c.top);
    EXPECT_EQ((t[s + 2].value & 0xFF) | (t[s + 3].value & 0x3F) << 8, c.sensor_rows);
    EXPECT_EQ(t[s + 4], (HwTriple{kTargetFpga, 0xA200, uint16_t(c.w >> 2)}));
    EXPECT_EQ(t[s + 5].value, c.h);
    EXPECT_EQ(t[s + 6].value, c.a600);
    EXPECT_EQ(t[s + 7].value, c.a800);
  }
  const struct {
    RoiRect in;
    uint32_t w, h;
    RoiRect want;
  } regions[] = {
      {{0, 0, 0, 0}, 3008, 3000, {0, 0, 3008, 3000}},
      {{0, 0, 0, 0}, 992, 998, {0, 0, 992, 998}},
      {{5, 5, 20, 20}, 3008, 3000, {0, 0, 32, 32}},           // rounded, then 32 rows
      {{0, 10, 0, 50}, 3008, 3000, {0, 0, 32, 60}},           // left = right = 0: 32 wide
      {{3000, 2990, 3008, 3000}, 3008, 3000, {2976, 2968, 3008, 3000}},  // grown towards the larger margin
      {{17, 13, 100, 100}, 1488, 1500, {16, 12, 112, 108}},
  };
  for (const auto& c : regions) {
    const RoiRect got = AlignRoiOc20(c.in, c.w, c.h);
    EXPECT_EQ((std::vector<int32_t>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int32_t>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  // Eight tables of 81 pairs; the first sets the readout mode, the rest stay off every
  // page the driver writes itself.
  const struct {
    ReadoutOc20 r;
    uint16_t first;
    uint16_t select;
  } modes[] = {
      {{.deep = true}, 0x0140, 0},          {{.deep = true, .low_noise = true}, 0x0141, 0},
      {{}, 0x0180, 0},                      {{.index = 1, .low_noise = true}, 0x0181, 0},
      {{.index = 2}, 0x0184, 1},            {{.index = 2, .deep = true, .skip = true}, 0x0185, 1},
      {{.index = 3, .skip = true}, 0x0187, 2}, {{.index = 3, .low_noise = true}, 0x0188, 2},
  };
  for (const auto& c : modes) {
    SCOPED_TRACE(c.first);
    const std::span<const uint16_t> t = ModeTableOc20(ModeOfOc20(c.r));
    ASSERT_EQ(t.size(), 2 * kModeRowsOc20);
    EXPECT_EQ(t[0], 0x1000);
    EXPECT_EQ(t[1], c.first);
    for (size_t i = 2; i < t.size(); i += 2) EXPECT_TRUE(t[i] == 0x1002 || t[i] == 0x1005) << std::hex << t[i];
    EXPECT_EQ(ReadoutSelectOc20(c.r.index), c.select);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<RowOc20>;
const Record kRecords[] = {{"Oc20_M12C7", 370, "SIM-M12C7", &kOc20, true},
                           {"Oc20_M12C7_USB2", 371, "SIM-M12C7-USB2", &kOc20, false}};

class Oc20DriverTest : public testing::PairSensorSimTest<COc20, RowOc20> {
 protected:
  // The last `n` camera-register writes since the open, as register << 16 | value.
  Values Tail(size_t n) const {
    Values v;
    for (const auto& [reg, value] : LastWrites(n)) v.push_back(reg << 16 | value);
    return v;
  }
  // `count` refused requests from the request `after` requests from now on.
  void RefuseAfter(size_t after, uint32_t count = 1) {
    camsim::Faults faults;
    faults.stall_after = uint32_t(after);
    faults.stall_next = count;
    cam->SetFaults(faults);
  }
  // Vendor requests since `mark` before the first write of `value` to `reg` in `space`.
  size_t RequestsBefore(size_t mark, uint32_t reg, uint32_t value,
                        camsim::Space space = camsim::Space::kRegister) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kRegisterWrite && op.space == space && op.address == reg && op.value == value)
        return requests - 1;
      requests += op.kind == OpKind::kVendorRequest;
    }
    ADD_FAILURE() << "no write of " << value << " to " << reg;
    return requests;
  }
  // Sensor registers written since `mark` (the mode tables' rows among them).
  size_t SensorWritesSince(size_t mark) const { return Writes(mark, camsim::Space::kSensor).size(); }
};

TEST_P(Oc20DriverTest, OpensOnItsChipIdWithoutTheVersionWord) {
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_EQ(r.info.flag & 0x40000u, 0x40000u);
  COc20& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_EQ(d.version(), 0u);
  // Every query reads the word.
  for (int query = 1; query <= 2; ++query) {
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0310);
    EXPECT_GE(Reads(0, 0xFEFF), size_t(query));
  }
  EXPECT_EQ(d.line_length(), kInitialLineOc20);
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, kOc20, 0x533A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(ValuesOf(0, 0x1000).empty());  // nothing reached the sensor
  EXPECT_TRUE(ValuesOf(0, 0x0200).empty());
}

TEST_P(Oc20DriverTest, StartsAtEveryIndexAndDepthWithTheProcessorBeforeTheStream) {
  // The record's bin/skip default is skipping.
  constexpr uint16_t kModeByte[4][2] = {{0x80, 0x40}, {0x80, 0x40}, {0x85, 0x85}, {0x87, 0x87}};
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW14)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? ", deep" : ", 8 bits"));
      COc20& d = Started(index, format);
      EXPECT_EQ(d.m_skip.load(), 1u);
      const OstrelResolution& res = Models().at(P().record)->info.res[index];
      EXPECT_EQ(Sensor(0x0040), 0x00u);  // the start table
      EXPECT_EQ(Sensor(0x067A), 0x33u);
      EXPECT_EQ(Sensor(0x0113), 0x00u);
      EXPECT_EQ(Sensor(0x0001), kModeByte[index][deep ? 1 : 0]);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{ReadoutSelectOc20(index)});
      EXPECT_EQ(Reg(0xA200), res.width / 4);
      EXPECT_EQ(Reg(0xA400), res.height);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      EXPECT_EQ(SensorValues(0, 0x004E), Values{0x00});
      EXPECT_EQ(Sensor(0x00A4), 0x01u);
      const LinePackingValues p = LinePacking(res.width, res.height, deep);
      EXPECT_EQ(Reg(0x5C00), p.word);
      EXPECT_EQ(Reg(0x5E00), p.rows);
      EXPECT_EQ(Reg(0x8000), LineLengthOc20(d.m_speed, P().usb3, d.readout()));
      // The processor's standard set-up, then the stream, then 0xEE00 last.
      EXPECT_EQ(Tail(7), (Values{0xF2000001, 0xFA000001, 0xF4000004, 0xF6000004, 0x0A000000, 0x0A00FFFF, 0xEE000001}));
      EXPECT_EQ(Reg(0xFC00), 1u);  // white balance and matrix on at the pipeline's first step
      EXPECT_EQ(Reg(0xF800), 1u);
      // Frames of a small region in the index's readout, each with its 68-byte trailer.
      const RoiRect region = d.AlignRoi({16, 12, 80, 60});
      d.WriteRoiRegisters(region);
      const uint32_t w = uint32_t(region.right - region.left), h = uint32_t(region.bottom - region.top);
      EXPECT_EQ(Reg(0xA200), w / 4);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      for (const PlbFrame& f : frames) {
        EXPECT_EQ(f.info.flag & 3u, 3u);
        EXPECT_EQ(f.trailer_length, 68u);
      }
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(SensorValues(mark, 0x0000), Values{1});
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

// A whole deep frame is two bytes a pixel and the trailer, nothing more: read into a
// buffer of exactly that size, its trailer decoded. The stamps are 107 MHz ticks.
TEST_P(Oc20DriverTest, AWholeDeepFrameAndItsStamps) {
  COc20& d = Started(3, RAW14);
  ASSERT_EQ(d.SetExpoTimeInternal(200000), S_OK);  // frames far longer than the simulator's 1 ms steps
  PlbFrame f;
  f.pixel_format = RAW14;
  const auto size = RawFrameBytes(f, 992, 998, d.FrameRead());
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->bytes, uint64_t(992) * 998 * 2 + 68);
  const std::vector<PlbFrame> frames = ReadFrames(d, 2, 992, 998, 2, buffer_, 68);
  EXPECT_EQ(frames.at(0).info.flag & 3u, 3u);
  // The simulated camera paces its frames by frame length x line length at 72 MHz.
  const uint32_t lines = Reg(0x4000) << 16 | Reg(0x5000);
  const double period_us = double(lines) * Reg(0x8000) / 72.0;
  EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, period_us / 50);
}

// Exposure and gain go as one bulk request each; the shutter's share of the margin
// follows the bin/skip selection at index 2.
TEST_P(Oc20DriverTest, ExposureGainAndTheBinSkipSelection) {
  COc20& d = Started(2, RAW8);
  for (const uint32_t skip : {0u, 1u}) {
    SCOPED_TRACE(skip != 0 ? "skipping" : "binning");
    d.m_skip = skip;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(2000), S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    const ShutterTiming x = ExposureOc20(2000, d.line_length(), 1500, d.readout());
    ASSERT_LT(x.lines + 3, x.frame);
    EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
    EXPECT_EQ(Sensor(0x0016) | (Sensor(0x0017) << 8), x.shutter);
    EXPECT_EQ(x.shutter, skip != 0 ? (x.frame - x.lines) / 2 : x.frame - x.lines);
  }
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  EXPECT_EQ(Sensor(0x0030), 0x00u);
  EXPECT_EQ(Sensor(0x0031), 0x08u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x002D), 1u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x002D), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

// The speed packs the kept window's lines and writes the line length, whose write is
// answered.
TEST_P(Oc20DriverTest, SpeedPacksTheLinesAndWritesTheLineLength) {
  COc20& d = Started(0, RAW8);
  for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(3), uint16_t(5)}) {
    SCOPED_TRACE(level);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{0x3C02});
    EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{3 * 3000});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthOc20(level, P().usb3, {})});
    EXPECT_EQ(d.line_length(), LineLengthOc20(level, P().usb3, {}));
  }
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 2048, 1200}));
  EXPECT_EQ(d.window_width(), 2048u);
  EXPECT_EQ(Reg(0x5C00), 0x0002u);
  EXPECT_EQ(Reg(0x5E00), 2u * 1200);
  RefuseAfter(2);  // 0x5C00 and 0x5E00 go through, the line length is refused
  EXPECT_TRUE(FAILED(d.SetSpeed(1, true)));
  cam->SetFaults({});
}

// A format change runs the whole start again: start table, mode table of the new depth,
// window, packing, the processor, the stream and 0xEE00.
TEST_P(Oc20DriverTest, AFormatChangeRunsTheStartAgain) {
  COc20& d = Started(0, RAW8);
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW14" : "to RAW8");
    d.m_pixel_format = deep ? RAW14 : RAW8;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    EXPECT_EQ(SensorValues(mark, 0x0040), Values{0x00});
    EXPECT_EQ(SensorValues(mark, 0x0001), Values{deep ? 0x40u : 0x80u});
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(ValuesOf(mark, 0x5C00).back(), LinePacking(3008, 3000, deep).word);
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
    EXPECT_EQ(Tail(1), Values{0xEE000001});
  }
}

// A refused write of the start ends it with its failure: in the start table before
// anything else is sent, or in the processor's set-up with neither stream nor 0xEE00.
TEST_P(Oc20DriverTest, ARefusedStartWriteEndsTheStart) {
  COc20& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t to_bayer = RequestsBefore(mark, 0xF400, 4);
  const size_t to_table = RequestsBefore(mark, 0x019E, 0x01, camsim::Space::kSensor);
  d.StopCamera();
  for (const size_t at : {to_table, to_bayer}) {
    SCOPED_TRACE(at == to_table ? "start table" : "processor");
    RefuseAfter(at);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xF600).empty());
    if (at == to_table) {
      EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
    }
  }
}

// The bin/skip switch and low noise rewrite the readout's mode table and the speed
// where the readout has them, and answer a refused write instead of reporting success.
TEST_P(Oc20DriverTest, BinSkipAndLowNoiseRewriteTheModeAndAnswerARefusal) {
  COc20& d = Started(3, RAW8);
  d.m_skip = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0001), Values{0x87});
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());  // no readout select, no window
  EXPECT_TRUE(ValuesOf(mark, 0xA200).empty());
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{LineLengthOc20(d.m_speed, P().usb3, d.readout())});
  // Low noise has no mode at index 3.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetLowNoiseInternal(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  // A refused table row is answered (the speed still follows).
  d.m_skip = 0;
  RefuseAfter(5);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBinSkipMode(0)));
  cam->SetFaults({});
  EXPECT_EQ(SensorWritesSince(mark), 5u);  // the table stopped at the refused row
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);
  d.StopCamera();
  Unplug();

  // At the full-size indexes bin/skip changes nothing and low noise rewrites the table.
  COc20& full = Started(1, RAW14);
  mark = cam->trace().Mark();
  ASSERT_EQ(full.SetBinSkipMode(1), S_OK);
  EXPECT_TRUE(Writes(mark).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(full.SetLowNoiseInternal(0), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0001), Values{full.readout().low_noise ? 0x41u : 0x40u});
  EXPECT_EQ(SensorWritesSince(mark), kModeRowsOc20);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);
  RefuseAfter(kModeRowsOc20 + 2);  // the table and the packing through, the line length refused
  EXPECT_TRUE(FAILED(full.SetLowNoiseInternal(0)));
  cam->SetFaults({});
}

// Low noise switched through the pipeline: the full-size readout's low-noise table, its
// line length, and the exposure's shutter over the whole margin; off again, half of it.
TEST_P(Oc20DriverTest, LowNoiseFromThePipelineChangesTableLineAndShutter) {
  COc20& d = Started(0, RAW8);
  ASSERT_NE(d.pipeline(), nullptr);  // the open made it
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetLowNoise(on), S_OK);
    EXPECT_EQ(d.PlbIsLowNoise(), on);
    EXPECT_EQ(SensorValues(mark, 0x0001), Values{on ? 0x81u : 0x80u});
    EXPECT_EQ(Reg(0x8000), LineLengthOc20(d.m_speed, P().usb3, {.low_noise = on}));
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    const uint32_t frame = Reg(0x4000) << 16 | Reg(0x5000);
    const uint32_t lines = (72000 + d.line_length() / 2) / d.line_length();
    EXPECT_EQ(frame, 3048u);
    EXPECT_EQ(Sensor(0x0016) | (Sensor(0x0017) << 8), on ? frame - lines : (frame - lines) / 2);
  }
}

// Blocks of 1024 entries by request 0xD9, numbered 0x2200 + block; the first refused
// block ends the upload.
TEST_P(Oc20DriverTest, GammaUploadsNumberedBlocks) {
  COc20& d = Started(0, RAW8);
  const std::vector<uint16_t> curve(1 << 14, 7);
  const struct {
    uint8_t bits;
    Values indexes;
  } cases[] = {{12, {0x2200, 0x2201, 0x2202, 0x2203}}, {8, {0x2200}}, {14, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.bits));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.IspSetGamma(curve.data(), c.bits), S_OK);
    Values indexes;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      if (op.request == 0xD9) indexes.push_back(op.wire_index);
    if (c.bits == 14) {
      EXPECT_EQ(indexes.size(), 16u);
      EXPECT_EQ(indexes.back(), 0x220Fu);
    } else {
      EXPECT_EQ(indexes, c.indexes);
    }
  }
  RefuseAfter(1, 16);  // the second block refused, retries too
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.IspSetGamma(curve.data(), 12)));
  cam->SetFaults({});
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
    EXPECT_LE(op.wire_index, 0x2201u) << "a block after the refused one";
  EXPECT_EQ(d.IspSetGamma(nullptr, 12), E_POINTER);
  EXPECT_EQ(Unknown(), 0u);
}

// A region keeps its window rows and the speed follows; the still switch stores the
// index and changes the readout with the sensor held, the gain applied again, the
// processor left as the start set it.
TEST_P(Oc20DriverTest, RegionAndStillSwitch) {
  COc20& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({100, 100, 150, 120});
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{96, 96, 160, 128}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(SensorValues(mark, 0x0006), Values{(96 + 15) & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x0008), Values{32 + 11});
  EXPECT_EQ(Reg(0xA200), 64u / 4);
  EXPECT_EQ(Reg(0xA600), (96u + 4) / 4);
  EXPECT_EQ(d.window_height(), 32u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 3);
  EXPECT_EQ(SensorValues(mark, 0x0000), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{2});
  EXPECT_EQ(Reg(0xA200), 992u / 4);
  EXPECT_EQ(Reg(0xA800), 13u);
  EXPECT_EQ(SensorValues(mark, 0x0031).size(), 1u);  // the gain again
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(Tail(1), Values{0x0A00FFFF});
  EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc20DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
