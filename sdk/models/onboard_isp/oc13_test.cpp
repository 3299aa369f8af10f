// The colour 0x274A camera with on-camera processing (Oc13): its arithmetic against the
// camera's numbers (exposure at both indexes with a zero line length, gain with the
// gain floor, line lengths by level, link, index and depth, regions at both indexes,
// the sensor's and the camera's windows on both firmware windows) and its tables'
// shape, then the driver on both records' simulated cameras: open with the version
// byte and word, start at every index and depth with the processor set-up last and
// stamped frames, the version word choosing trailer, codes and window, the enable
// decision at each start, refused writes in the processor set-up and the tables, speed,
// the format change, gain, exposure, regions, the still switch and stop. The camera has
// no frame-rate control: no precise value reaches its arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/frame/raw_frame.h"
#include "models/onboard_isp/oc13.h"
#include "models/common/pair_sensor_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using WordPairs = std::vector<std::pair<uint32_t, uint32_t>>;

WordPairs PairsOf(const HwList& list) {
  WordPairs out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}
WordPairs PairsOf(std::span<const ListTriple> table) {
  WordPairs out;
  for (const ListTriple& t : table) out.emplace_back(t.reg, t.value);
  return out;
}
std::vector<int32_t> Edges(const RoiRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Oc13Arithmetic, ExposureAtBothIndexes) {
  const struct {
    const char* name;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"0 us: 4 lines", 0, 660, 0, 2160, {4, 4462, 4458}},
      {"rounded to the nearest line", 1000, 660, 0, 2160, {73, 4462, 4389}},  // 72.7 + 0.5
      {"below 4450 lines F stays 4462", 4449, 48, 0, 2160, {4449, 4462, 13}},
      {"4450 lines: the shutter at 12", 4450, 48, 0, 2160, {4450, 4462, 12}},
      {"past the frame", 4451, 48, 0, 2160, {4451, 4463, 12}},
      {"a 1960-row window", 1000, 480, 0, 1960, {100, 4062, 3962}},
      {"the initial window height 3840", 1000, 480, 0, 3840, {100, 7822, 7722}},
      {"index 1 at 2226 whatever H", 1000, 480, 1, 32, {100, 2226, 2126}},
      {"index 1 past its frame", 2214, 48, 1, 2160, {2214, 2226, 12}},
      {"line length 0", 100000, 0, 0, 2160, {4, 4462, 4458}},
      {"line length 0, index 1", 100000, 0, 1, 1080, {4, 2226, 2222}},
      {"lines past 32 bits", 0xFFFFFFFFu, 1, 0, 2160, {4, 4462, 4458}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure274a(c.t, kLineClockOc13, c.l, c.index, c.h), c.want);
  }
  // The camera without the processor clocks the same sensor at 36.
  EXPECT_EQ(Exposure274a(1000, 36, 480, 1, 1080).lines, 75u);
  // The shutter's low 16 bits at page 0 0x0C / 0x0D, the frame length's words.
  EXPECT_EQ(PairsOf(ShutterList274a({100, 0x12345, 0x1ABCD})),
            (WordPairs{{0x1000, 0x0CCD}, {0x1000, 0x0DAB}, {0x4000, 0x0001}, {0x5000, 0x2345}}));
}

TEST(Oc13Arithmetic, GainCodesWithTheGainFloor) {
  const struct {
    uint32_t gain;
    std::array<uint16_t, 2> want;
  } cases[] = {
      {100, {0x0A00, 0x0B00}},    // code 0
      {200, {0x0A00, 0x0B04}},    // 1024
      {400, {0x0A00, 0x0B06}},    // 1536
      {150, {0x0AAB, 0x0B02}},    // 2048 - 1365 = 683
      {65535, {0x0AFD, 0x0B07}},  // 2048 - 3
      {50, {0x0A00, 0x0B00}},     // below 100 %: 100 %, never a quotient past 2048
      {0, {0x0A00, 0x0B00}},      // no division by 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainWords274a(c.gain), c.want);
  }
}

TEST(Oc13Arithmetic, LineLengthsByLevelLinkIndexAndDepth) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 660},  {0, true, 0, true, 1320},  {1, true, 0, false, 440},  {1, true, 0, true, 880},
      {2, true, 0, false, 330},  {2, true, 0, true, 660},   {0, true, 1, true, 660},   {1, true, 1, false, 440},
      {2, true, 1, true, 330},   {0, false, 0, false, 5280}, {0, false, 0, true, 10560}, {1, false, 1, false, 1760},
      {2, false, 0, false, 2640}, {2, false, 1, true, 2640}, {3, true, 0, true, 500},   {3, false, 1, false, 500},
      {9, false, 0, true, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index " << int(c.index)
                                      << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthOc13(c.level, c.usb3, c.index, c.deep), c.want);
  }
}

TEST(Oc13Arithmetic, RegionsAreCentredAtTheFullReadoutOnly) {
  const struct {
    const char* name;
    uint8_t index;
    RoiRect in, want;
  } cases[] = {
      {"top 100, bottom 1000: margins of 100", 0, {0, 100, 240, 1000}, {0, 100, 240, 2060}},
      {"all zero: the whole frame", 0, {0, 0, 0, 0}, {0, 0, 3840, 2160}},
      {"narrow at the left: 240 wide to the right", 0, {0, 100, 100, 1000}, {0, 100, 240, 2060}},
      {"narrow at the right: 240 wide to the left", 0, {3800, 2000, 3840, 2150}, {3600, 8, 3840, 2152}},
      {"low: 32 rows, then centred", 0, {240, 1000, 480, 1010}, {240, 1000, 480, 1160}},
      {"near the bottom: the top moves", 0, {24, 1500, 264, 2000}, {24, 160, 264, 2000}},
      {"columns on 24, rows on 4", 0, {30, 1001, 290, 1150}, {24, 1000, 312, 1160}},
      {"index 1: the rounding alone", 1, {3, 3, 101, 101}, {0, 0, 120, 104}},
      {"index 1: no minimum size", 1, {10, 10, 20, 20}, {0, 8, 24, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Edges(AlignRoi274a(c.in, c.index)), Edges(c.want));
  }
}

TEST(Oc13Arithmetic, SensorAndCameraWindows) {
  // The whole frame: x + w + 24 = 3864, no centring.
  EXPECT_EQ(PairsOf(SensorWindow274a(3840, 2160, 0, 0)),
            (WordPairs{{0x1000, 0x3800}, {0x1000, 0x3900}, {0x1000, 0x3A18}, {0x1000, 0x3B0F},
                       {0x1000, 0xE000}, {0x1000, 0xE100}, {0x1000, 0xDE00}, {0x1000, 0xDF00}}));
  // 240 x 1960 at column 264, 100 rows from the bottom: rows at y / 2, centring 100.
  EXPECT_EQ(PairsOf(SensorWindow274a(240, 1960, 264, 1000)),
            (WordPairs{{0x1000, 0x3808}, {0x1000, 0x3901}, {0x1000, 0x3A10}, {0x1000, 0x3B02},
                       {0x1000, 0xE0F4}, {0x1000, 0xE101}, {0x1000, 0xDE64}, {0x1000, 0xDF00}}));
  // Taller than the sensor: the centring goes negative, truncated toward 0.
  EXPECT_EQ(PairsOf(SensorWindow274a(240, 2200, 0, 0)).back(), (std::pair<uint32_t, uint32_t>{0x1000, 0xDF07}));
  EXPECT_EQ(PairsOf(SensorWindow274a(240, 2161, 0, 0))[6], (std::pair<uint32_t, uint32_t>{0x1000, 0xDE00}));

  const struct {
    const char* name;
    uint8_t index;
    bool counts_in_4;
    WordPairs want;
  } cases[] = {
      {"full, from 0x0500", 0, true, {{0xA200, 60}, {0xA400, 1000}, {0xA600, 4}, {0xA800, 38}}},
      {"full, older firmware", 0, false, {{0xA200, 40}, {0xA400, 1000}, {0xA600, 3}, {0xA800, 38}}},
      {"binned, from 0x0500", 1, true, {{0xA200, 60}, {0xA400, 1000}, {0xA600, 25}, {0xA800, 56}}},
      {"binned, older firmware", 1, false, {{0xA200, 60}, {0xA400, 1000}, {0xA600, 25}, {0xA800, 67}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairsOf(CameraWindowOc13(c.index, 240, 1000, 96, 50, c.counts_in_4)), c.want);
  }
}

TEST(Oc13Tables, RowCountsTheSensorsRowsAndPlaceholdersClearOfTheDriversRegisters) {
  EXPECT_EQ(PairsOf(ModeTable274a(0)),
            (WordPairs{{0x2000, 0}, {0x1000, 0x3701}, {0x1000, 0xDD01}, {0x1000, 0x0322}, {0x1000, 0x0400},
                       {0x1000, 0x0507}, {0x1000, 0x0600}, {0x1000, 0x07A2}, {0x1000, 0xE200}}));
  EXPECT_EQ(PairsOf(ModeTable274a(1)),
            (WordPairs{{0x2000, 1}, {0x1000, 0x3700}, {0x1000, 0xDD00}, {0x1000, 0x0333}, {0x1000, 0x0402},
                       {0x1000, 0x0527}, {0x1000, 0x0600}, {0x1000, 0x07B1}, {0x1000, 0xE202}}));
  EXPECT_TRUE(ModeTable274a(2).empty());
  // Table A with the drive 3 (2 on the camera without the processor).
  const TableA274a a = SensorTableA274a(0x03);
  EXPECT_EQ(a[10].reg, 0x1001);
  EXPECT_EQ(a[10].value, 0x2203);
  EXPECT_EQ(a[12].value, 0x2A03);
  EXPECT_EQ(SensorTableA274a(0x02)[12].value, 0x2A02);
  EXPECT_EQ(a.front().value, 0x0800);
  EXPECT_EQ(a.back().value, 0xEE01);
  EXPECT_EQ(PairsOf(IndexWords274a(1)).front(), (std::pair<uint32_t, uint32_t>{0x1003, 0x2C80}));
  EXPECT_EQ(PairsOf(IndexWords274a(1)).back(), (std::pair<uint32_t, uint32_t>{0x1005, 0xB908}));
  EXPECT_EQ(PairsOf(IndexWords274a(0)).front(), (std::pair<uint32_t, uint32_t>{0x1003, 0x2C3C}));
  EXPECT_EQ(PairsOf(IndexWords274a(0)).back(), (std::pair<uint32_t, uint32_t>{0x1005, 0xB911}));

  const WordPairs b = PairsOf(SensorTableB274a());
  ASSERT_EQ(b.size(), 52u);
  EXPECT_EQ(WordPairs(b.begin(), b.begin() + 5),
            (WordPairs{{0x1000, 0x4C00}, {0x1000, 0x4D03}, {0x1003, 0x1C1A}, {0x1003, 0x1D00}, {0x1005, 0x0202}}));
  EXPECT_EQ(b[25], (std::pair<uint32_t, uint32_t>{0xFFFF, 15}));
  EXPECT_EQ(b[29], (std::pair<uint32_t, uint32_t>{0xFFFF, 10}));
  EXPECT_EQ(WordPairs(b.end() - 2, b.end()), (WordPairs{{0x1006, 0x6C00}, {0x1006, 0x6D00}}));
  // Every sensor register the driver writes elsewhere, by page and address.
  std::vector<uint32_t> used;
  const auto use = [&used](const WordPairs& rows) {
    for (const auto& [reg, value] : rows)
      if (reg >= 0x1000 && reg < 0x1010) used.push_back((reg - 0x1000) << 8 | value >> 8);
  };
  use(PairsOf(ModeTable274a(0)));
  use(PairsOf(ModeTable274a(1)));
  use(PairsOf(a));
  use(PairsOf(IndexWords274a(0)));
  use(PairsOf(SensorWindow274a(3840, 2160, 0, 0)));
  use(PairsOf(ShutterList274a({4, 4462, 4458})));
  use({{0x1000, GainWords274a(200)[0]}, {0x1000, GainWords274a(200)[1]}});
  for (size_t i = 5; i < 50; ++i) {
    if (b[i].first == 0xFFFF) continue;
    SCOPED_TRACE(i);
    const uint32_t address = (b[i].first - 0x1000) << 8 | b[i].second >> 8;
    EXPECT_TRUE(std::find(used.begin(), used.end(), address) == used.end()) << std::hex << address;
    EXPECT_TRUE(b[i].first == 0x1000 || b[i].first == 0x1003 || b[i].first == 0x1005 || b[i].first == 0x1006);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<RowOc13>;
const Record kRecords[] = {{"Oc13_M116C", 354, "SIM-M116C", &kOc13, true},
                           {"Oc13_M116C_USB2", 355, "SIM-M116C-USB2", &kOc13, false}};

class Oc13DriverTest : public testing::PairSensorSimTest<COc13, RowOc13> {
 protected:
  COc13& StartedOn(const char* model, uint8_t index, uint8_t format = RAW8) {
    COc13& d = Open(P().record, model, kOc13);
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  // Vendor requests since `mark` before the first write to `reg` (register or sensor).
  size_t RequestsBeforeWrite(size_t mark, uint32_t reg, camsim::Space space = camsim::Space::kRegister) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == camsim::OpKind::kRegisterWrite && op.space == space && op.address == reg) return requests - 1;
      requests += op.kind == camsim::OpKind::kVendorRequest;
    }
    return requests;
  }
  // Vendor requests before the first read of `reg` since the open.
  size_t RequestsBeforeRead(uint32_t reg) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(0)) {
      if (op.kind == camsim::OpKind::kRegisterRead && op.address == reg) return requests - 1;
      requests += op.kind == camsim::OpKind::kVendorRequest;
    }
    return requests;
  }
  // A start whose request `before` (counted from the start) is refused once: its answer.
  HRESULT StartRefusingRequest(COc13& d, size_t before) {
    camsim::Faults faults;
    faults.stall_after = uint32_t(before);
    faults.stall_next = 1;
    cam->SetFaults(faults);
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    return hr;
  }
  // When the camera sent the frame of sequence number `seq`, in microseconds.
  double SentUs(uint32_t seq) const {
    for (const camsim::Op& op : cam->trace().Since(0, camsim::OpKind::kFrame))
      if (op.value == seq) return double(op.time_ns) / 1000.0;
    return -1;
  }
  uint32_t Frame() const { return Reg(0x4000) << 16 | Reg(0x5000); }
  bool Usb3() const { return P().usb3; }
};

TEST_P(Oc13DriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  EXPECT_EQ(r.info.flag & 0x40000u, 0x40000u);
  EXPECT_EQ(r.info.flag & 0x80002000u, 0x80002000u);  // RAW8 and RAW12
  COc13& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  const size_t version_reads = Reads(0, 0xFEFF);
  EXPECT_GE(version_reads, 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0500);
  EXPECT_EQ(Reads(0, 0xFEFF), version_reads);  // answered from the open's copy
  EXPECT_TRUE(d.in_range());
  EXPECT_TRUE(d.window_counts_in_4());
  EXPECT_EQ(d.line_length(), 1000u);
  EXPECT_EQ(d.window_height(), 3840u);
  // The time stamp at 87.274 MHz: 87,274 ticks are 1000 us.
  const FrameReadPlan plan = TrailerPlan(kOc13.frame.trailer, 0x0500);
  ASSERT_NE(plan.trailer, nullptr);
  std::vector<uint8_t> read(16 + 60, 0);
  const uint64_t ticks = 87274;
  std::memcpy(read.data() + read.size() - 12, &ticks, 8);
  PlbFrameInfo info;
  ASSERT_TRUE(DecodeTrailer(*plan.trailer, read, 16, 0, info));
  EXPECT_EQ(info.timestamp, 1000u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, kOc13, 0x274B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSensor).empty());  // no sensor write
}

// The version word decides trailer, codes and window: a read that never comes fails the
// open.
TEST_P(Oc13DriverTest, AnUnreadableVersionWordFailsTheOpen) {
  OpenRecord();
  const size_t to_version = RequestsBeforeRead(0xFEFF);
  ASSERT_GT(to_version, 0u);
  Unplug();
  cam = &sim.Plug(*camsim::FindProfile(P().model));
  camsim::Faults faults;
  faults.stall_after = uint32_t(to_version);
  faults.stall_next = 2;  // a register read is two requests
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<COc13>(kOc13, Models().at(P().record), config.get(), sim.Path(*cam));
  EXPECT_TRUE(FAILED(driver->OpenUSB(nullptr)));
  cam->SetFaults({});
  EXPECT_EQ(Requests(0, 0x10), 1u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSensor).empty());
}

TEST_P(Oc13DriverTest, StartsAtEveryIndexAndDepthWithTheProcessorLastAndStampedFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      const uint32_t w = index == 0 ? 3840 : 1920, h = index == 0 ? 2160 : 1080;
      COc13& d = Started(index, format);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // The mode table, tables A and B and the index's words.
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(Sensor(0x0037), index == 0 ? 0x01u : 0x00u);
      EXPECT_EQ(Sensor(0x00E2), index == 0 ? 0x00u : 0x02u);
      EXPECT_EQ(Sensor(0x0122), 0x03u);
      EXPECT_EQ(Sensor(0x012A), 0x03u);
      EXPECT_EQ(Sensor(0x00EE), 0x01u);
      EXPECT_EQ(Sensor(0x032C), index == 1 ? 0x80u : 0x3Cu);
      EXPECT_EQ(Sensor(0x05B9), index == 1 ? 0x08u : 0x11u);
      EXPECT_EQ(Sensor(0x004D), 0x03u);
      EXPECT_EQ(Sensor(0x066D), 0x00u);
      // The whole window of the index, the line length of its speed.
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), index == 0 ? 4u : 1u);
      EXPECT_EQ(Reg(0xA800), index == 0 ? 38u : 6u);
      EXPECT_EQ(d.window_height(), h);
      if (index == 0) {
        EXPECT_EQ(Sensor(0x003B), 0x0Fu);  // 3864 >> 8
      }
      if (index == 1) {
        EXPECT_EQ(Sensor(0x003B), 0xFFFFu);  // no sensor window when binned
      }
      EXPECT_EQ(Reg(0x8000), LineLengthOc13(d.m_speed, Usb3(), index, deep));
      // The stream, then the processor: its codes by the index, 0xEE00 in range.
      const uint32_t code = index == 0 ? 4 : 2;
      EXPECT_EQ(LastWrites(7), (WordPairs{{0x0A00, 0},
                                          {0x0A00, 0xFFFF},
                                          {0xF200, 1},
                                          {0xFA00, 1},
                                          {0xF400, code},
                                          {0xF600, code},
                                          {0xEE00, 1}}));
      // Frames of the index's geometry, one or two bytes a pixel and the 60-byte
      // trailer, stamped in ticks of the camera's clock (87.274 MHz): as far apart as sent.
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      EXPECT_EQ(Frame(), Exposure274a(10000, 48, d.line_length(), index, h).frame);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      for (const PlbFrame& f : frames) {
        EXPECT_EQ(f.info.flag & 3u, 3u);
        EXPECT_EQ(f.trailer_length, 60u);
      }
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp),
                  SentUs(frames[1].info.seq) - SentUs(frames[0].info.seq), 1.0);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

// From 0x0200 to 0x0FFF the trailer is 60 bytes with time stamp and sequence number,
// 0xEE00 = 1 and the codes 4 / 4 at index 0; outside it the 52-byte trailer, no 0xEE00
// and 2 / 2. The full readout's window counts in 4 pixels from 0x0500, in 6 before.
TEST_P(Oc13DriverTest, TheVersionWordChoosesTrailerCodesAndWindow) {
  if (!Usb3()) GTEST_SKIP() << "the firmware variants are USB 3 cameras";
  const struct {
    const char* model;
    bool in_range;
    bool counts_in_4;
  } cases[] = {{"SIM-M116C-V01FF", false, false},
               {"SIM-M116C-V0300", true, false},
               {"SIM-M116C", true, true},
               {"SIM-M116C-V0FFF", true, true},
               {"SIM-M116C-V1000", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc13& d = StartedOn(c.model, 0);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(d.window_counts_in_4(), c.counts_in_4);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    EXPECT_EQ(Reg(0xF400), c.in_range ? 4u : 2u);
    EXPECT_EQ(Reg(0xF600), c.in_range ? 4u : 2u);
    EXPECT_EQ(Reg(0xA200), c.counts_in_4 ? 3840u / 4 : 3840u / 6);
    EXPECT_EQ(Reg(0xA600), c.counts_in_4 ? 4u : 3u);
    // A small centred region keeps the frames cheap.
    const RoiRect r = d.AlignRoi({0, 1064, 240, 1096});
    EXPECT_EQ(Edges(r), (std::vector<int32_t>{0, 1064, 240, 1096}));
    d.WriteRoiRegisters(r);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 240, 32, 1, buffer_, 60);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.in_range ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.in_range ? 3u : 0u);
      if (!c.in_range) {
        EXPECT_EQ(f.info.timestamp, 0u);
      }
    }
    // The binned readout's codes are 2 / 2 on every firmware; its row offset follows the
    // window's firmware.
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xF400), Values{2});
    EXPECT_EQ(ValuesOf(mark, 0xF600), Values{2});
    EXPECT_EQ(Reg(0xA800), c.counts_in_4 ? 6u : 17u);
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    Unplug();
  }
}

// The set-up over the enable decision and the version word: "isp" 1 on, -1 off, any
// other on unless raw, read at every start; the codes 4 / 4 only in range at index 0,
// else 2 / 2; 0xEE00 only in range (0x0200 to 0x0FFF). The rest of the set-up is written
// whatever the enable.
TEST_P(Oc13DriverTest, TheEnableAndTheVersionWordDecideTheSetUpAtEachStart) {
  const struct {
    uint16_t version;
    bool in_range;
  } versions[] = {{0x01FF, false}, {0x0200, true}, {0x0FFF, true}, {0x1000, false}};
  const struct {
    int32_t isp;
    bool raw;
    uint8_t index;
    uint32_t enable;
  } starts[] = {{-1, false, 0, 0}, {0, true, 1, 0}, {1, true, 0, 1}, {0, false, 1, 1}, {7, false, 0, 1}};
  for (const auto& v : versions) {
    COc13& d = OpenWithVersion(P().record, P().model, kOc13, v.version);
    for (const auto& s : starts) {
      SCOPED_TRACE(::testing::Message() << std::hex << "version 0x" << v.version << std::dec << ", isp " << s.isp
                                        << (s.raw ? ", raw" : "") << ", index " << int(s.index));
      config->isp = s.isp;
      config->raw = s.raw;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(s.index), S_OK);
      const uint32_t code = v.in_range && s.index == 0 ? 4 : 2;
      EXPECT_EQ(ValuesOf(mark, 0xF200), Values{s.enable});
      EXPECT_EQ(ValuesOf(mark, 0xFA00), Values{1});
      EXPECT_EQ(ValuesOf(mark, 0xF400), Values{code});
      EXPECT_EQ(ValuesOf(mark, 0xF600), Values{code});
      EXPECT_EQ(ValuesOf(mark, 0xEE00), v.in_range ? Values{1} : Values{});
      d.StopCamera();
    }
    Unplug();
  }
}

// A refused processor write ends the start with its failure: the writes after it and
// 0xEE00 never come, so the camera does not stream as if its processor were set up.
TEST_P(Oc13DriverTest, ARefusedProcessorWriteFailsTheStartWithoutTheDoneRegister) {
  COc13& d = OpenRecord();
  const uint32_t order[] = {0xF200, 0xFA00, 0xF400, 0xF600, 0xEE00};
  const size_t first = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.StopCamera();
  for (size_t refused = 0; refused < std::size(order); ++refused) {
    SCOPED_TRACE(::testing::Message() << std::hex << order[refused]);
    const size_t before = RequestsBeforeWrite(first, order[refused]);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(StartRefusingRequest(d, before)));
    for (size_t later = refused + 1; later < std::size(order); ++later)
      EXPECT_TRUE(ValuesOf(mark, order[later]).empty()) << std::hex << order[later];
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    d.StopCamera();
  }
}

// Tables A and B, the index's words and the stream switch end the start at their first
// failed write; the readout mode stops quietly and the start goes on.
TEST_P(Oc13DriverTest, RefusedSensorWritesEndTheStartExceptInTheReadoutMode) {
  COc13& d = OpenRecord();
  const size_t first = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  d.StopCamera();
  const struct {
    const char* name;
    uint32_t reg;
    camsim::Space space;
  } ending[] = {{"table A, page 1 0x22", 0x0122, camsim::Space::kSensor},
                {"the index's words", 0x032C, camsim::Space::kSensor},
                {"table B, page 6 0x6D", 0x066D, camsim::Space::kSensor}};
  for (const auto& c : ending) {
    SCOPED_TRACE(c.name);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(StartRefusingRequest(d, RequestsBeforeWrite(first, c.reg, c.space))));
    EXPECT_TRUE(ValuesOf(mark, 0x0A00).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
    d.StopCamera();
  }
  // A refused mode row: the rest of the mode table is left out, the start succeeds.
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(StartRefusingRequest(d, RequestsBeforeWrite(first, 0x0037, camsim::Space::kSensor)), S_OK);
  EXPECT_TRUE(SensorValues(mark, 0x00DD).empty());
  EXPECT_EQ(SensorValues(mark, 0x0122), Values{0x03});
  EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
}

TEST_P(Oc13DriverTest, SpeedFormatGainExposureAndRegions) {
  COc13& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 440u : 3520u});
  EXPECT_EQ(d.line_length(), Usb3() ? 440u : 3520u);
  // A format change writes the camera's sample depth and the speed (the pipeline base
  // applies the exposure again); no sensor word but the exposure's shutter.
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW12" : "to RAW8");
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    const auto writes = Writes(mark);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0], (std::pair<uint32_t, uint32_t>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(writes[1], (std::pair<uint32_t, uint32_t>{0x8000, LineLengthOc13(1, Usb3(), 0, deep)}));
    EXPECT_EQ(writes[2].first, 0x4000u);
    EXPECT_EQ(writes[3].first, 0x5000u);
    for (const auto& [reg, value] : Writes(mark, camsim::Space::kSensor))
      EXPECT_TRUE(reg == 0x000C || reg == 0x000D) << std::hex << reg;
  }
  // Gain 200 %: code 1024.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x000A), Values{0x00});
  EXPECT_EQ(SensorValues(mark, 0x000B), Values{0x04});
  // Exposure at the whole window: 4462 lines below 4450 exposure lines.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(20000), S_OK);
  const ShutterTiming x = Exposure274a(20000, 48, d.line_length(), 0, 2160);
  EXPECT_EQ(Frame(), 4462u);
  EXPECT_EQ(SensorValues(mark, 0x000C), Values{x.shutter & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x000D), Values{x.shutter >> 8});
  // Top 100, bottom 1000 becomes bottom 2060, its rows counted from the bottom; the
  // window height goes to the exposure.
  const RoiRect r = d.AlignRoi({0, 100, 240, 1000});
  EXPECT_EQ(r.bottom, 2060);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(SensorValues(mark, 0x00E0), Values{50});   // y = 2160 - 2060, halved
  EXPECT_EQ(SensorValues(mark, 0x00DE), Values{100});  // (2160 - 1960) / 2
  EXPECT_EQ(SensorValues(mark, 0x003A), Values{(240 + 24) & 0xFF});
  EXPECT_EQ(SensorValues(mark, 0x003B), Values{(240 + 24) >> 8});
  EXPECT_EQ(Reg(0xA200), 240u / 4);
  EXPECT_EQ(Reg(0xA400), 1960u);
  EXPECT_EQ(d.window_height(), 1960u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  EXPECT_EQ(Frame(), 2u * 1960 + 142);
  // The binned readout: no sensor words, its rows from the top.
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 50, 300, 90}));
  for (const auto& [reg, value] : Writes(mark, camsim::Space::kSensor))  // the exposure's shutter only
    EXPECT_TRUE(reg == 0x000C || reg == 0x000D) << std::hex << reg;
  EXPECT_EQ(Reg(0xA200), 216u / 4);
  EXPECT_EQ(Reg(0xA400), 44u);
  EXPECT_EQ(Reg(0xA600), (96u + 4) >> 2);
  EXPECT_EQ(Reg(0xA800), 48u + 6);
  EXPECT_EQ(Unknown(), 0u);
}

// The still switch stops the stream, writes the index's mode, window and codes, and
// starts the stream again; no enable, gamma or done register.
TEST_P(Oc13DriverTest, StillSwitchWritesTheModeAndTheCodesOfTheIndex) {
  COc13& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 1);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0003), Values{0x33});
  EXPECT_EQ(Reg(0xA200), 1920u / 4);
  EXPECT_EQ(Reg(0xA400), 1080u);
  EXPECT_EQ(ValuesOf(mark, 0xF400), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xF600), Values{2});
  EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xFA00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_EQ(LastWrites(2), (WordPairs{{0x0A00, 0}, {0x0A00, 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xF400), Values{4});
  EXPECT_EQ(ValuesOf(mark, 0xF600), Values{4});
  EXPECT_EQ(Reg(0xA200), 3840u / 4);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Oc13DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
