// CModel1205 and CModel1203: the arithmetic against the cameras' numbers (exposure lines
// and blanking around the 2048-row frame, line length 0, line blankings and lengths by
// speed, both gain codings, the region rule), then each driver on both records'
// simulated cameras: open, the second chip id and the link training at every start (a
// second chip id that never comes, a link that never trains), starts at both resolutions
// and depths with frames, speed, exposure, gain, conversion gain and HDR, regions, the
// frame memory, no trigger, stop, and no request the camera does not know.
//
// Neither camera takes a frame rate: no precise value reaches a division here.
#include "models/uncooled_b/model_1205.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/variant_sim_test_support.h"
#include "models/common/io_series_sim_test.h"
#include "win/virtual_clock.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel1205Arithmetic, LinesAndBlankingAroundTheFrame) {
  const struct {
    const char* name;
    uint32_t t, clocks, ticks, lines;
  } lines[] = {
      {"1205: 10 us is one line", 10, 50, 534, 1},
      {"1205: 0 us no line", 0, 50, 534, 0},
      {"1205: 2048 lines", 21871, 50, 534, 2048},
      {"1205: the longest exposure keeps its lines", 0xFFFFFFFFu, 50, 534, 402150496},
      {"1203: 1 us rounds to none", 1, 25, 560, 0},
      {"1203: 23 us is one line", 23, 25, 560, 1},
      {"1203: 65536 lines", 1468006, 25, 560, 65536},
      {"line length 0 never divides", 1000, 50, 0, 0},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HalfRoundedLines(c.t, c.clocks, c.ticks), c.lines);
  }
  const struct {
    uint32_t lines, blanking, want;
  } blank[] = {{1, 9600, 9600},  {2047, 9600, 9600}, {2048, 9600, 9600}, {2049, 9600, 9599},
               {11647, 9600, 1}, {11648, 9600, 0},   {500000, 9600, 0},  {2048, 0, 0},
               {0xFFFFFFFFu, 0xFFFFFFFFu, 2048}};
  for (const auto& c : blank) EXPECT_EQ(Blanking1205(c.lines, c.blanking), c.want) << c.lines << " / " << c.blanking;
  EXPECT_EQ(PairsOf(ExposureList1205(10, 9600)), (Pairs{{0x9840, 9600}, {0x9E40, 0}, {0x9640, 1}}));
  EXPECT_EQ(PairsOf(ExposureList1205(2000000, 0)), (Pairs{{0x9840, 0}, {0x9E40, 2}, {0x9640, 56194}}));
}

TEST(CModel1205Arithmetic, SpeedTablesByRecordDepthAndBinning) {
  const struct {
    uint16_t level;
    bool usb3, deep;
    uint32_t want;
  } b1205[] = {{0, true, false, 5000},   {2, true, true, 1000},    {3, true, false, 0},     {9, true, false, 0},
               {0, false, false, 29000}, {0, false, true, 65000},  {1, false, false, 16600}, {2, false, true, 24000},
               {3, false, false, 9600},  {0xFFFF, false, true, 17800}};
  for (const auto& c : b1205) EXPECT_EQ(LineBlanking1205(c.level, c.usb3, c.deep), c.want) << c.level;
  const struct {
    uint16_t level;
    bool usb3, deep, binned;
    uint16_t want;
  } l1203[] = {{0, true, false, false, 5000},  {2, true, true, true, 992},      {3, true, false, false, 16},
               {0, false, true, false, 20000}, {0, false, true, true, 7936},    {0, false, false, false, 9000},
               {0, false, false, true, 3968},  {1, false, false, true, 1984},   {3, false, false, true, 16},
               {7, false, true, false, 9000}};
  for (const auto& c : l1203) EXPECT_EQ(LineLength1203(c.level, c.usb3, c.deep, c.binned), c.want) << c.level;
}

TEST(CModel1205Arithmetic, GainWordsOfBothCameras) {
  const struct {
    uint16_t gain;
    Pairs want;
  } g1205[] = {{100, {{0x1048, 97}, {0x1047, 0xA63A}}},
               {0, {{0x1048, 0}, {0x1047, 0x263A}}},
               {136, {{0x1048, 162}, {0x1047, 0xA63A}}},  // code 10
               {137, {{0x1048, 211}, {0x1047, 0x663A}}},  // code 13
               {2218, {{0x1048, 1023}, {0x1047, 0xE63A}}}};
  for (const auto& c : g1205) EXPECT_EQ(PairsOf(GainList1205(c.gain, false)), c.want) << c.gain;
  EXPECT_EQ(PairsOf(GainList1205(400, true)), (Pairs{{0x1048, 0x0363}, {0x1047, 0x663A}}));

  const struct {
    uint16_t gain;
    Pairs want;
  } g1203[] = {{100, {{0x104B, 0xB010}, {0x104A, 0}, {0x1049, 0x419E}}},
               {900, {{0x104B, 0xB190}, {0x104A, 6}, {0x1049, 0x419E}}},
               {99, {{0x104B, 0xB000}, {0x104A, 0}, {0x1049, 0x019E}}},  // step 0
               {166, {{0x104B, 0xB020}, {0x104A, 0}, {0x1049, 0x819E}}},  // step 2
               {200, {{0x104B, 0xB040}, {0x104A, 1}, {0x1049, 0x019E}}},
               {0, {{0x104B, 0xB000}, {0x104A, 0}, {0x1049, 0x019E}}},  // below the lowest step
               {0xFFFF, {{0x104B, 0xB190}, {0x104A, 6}, {0x1049, 0x419E}}}};
  for (const auto& c : g1203) EXPECT_EQ(PairsOf(GainList1203(c.gain, false)), c.want) << c.gain;
  EXPECT_EQ(PairsOf(GainList1203(400, true)), (Pairs{{0x104B, 0xB010}, {0x104A, 4}, {0x1049, 0xC19E}}));
}

TEST(CModel1205Arithmetic, RegionsOnTheGridAndTheSmallestWindow) {
  const struct {
    const char* name;
    RoiRect in;
    int32_t w, h, min;
    RoiRect want;
  } cases[] = {
      {"small near the origin", {3, 3, 9, 9}, 2048, 2046, 32, {0, 2, 32, 34}},
      {"all zero: the whole frame", {0, 0, 0, 0}, 2048, 2046, 32, {0, 0, 2048, 2046}},
      {"all zero binned", {0, 0, 0, 0}, 1024, 1022, 16, {0, 0, 1024, 1022}},
      {"left and right 0", {0, 100, 0, 300}, 2048, 2046, 32, {0, 100, 32, 300}},
      {"narrow and low at the far corner", {2030, 2030, 2040, 2040}, 2048, 2046, 32, {2008, 2008, 2040, 2040}},
      {"binned: 16 wide", {500, 100, 505, 200}, 1024, 1022, 16, {496, 100, 512, 200}},
      {"large on the grid", {8, 4, 1032, 516}, 2048, 2046, 32, {8, 4, 1032, 516}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi1205(c.in, c.w, c.h, c.min), c.want);
  }  EXPECT_EQ(PairsOf(WindowListOlder(104, 32, 96, 10, false)),
            (Pairs{{0xA800, 10}, {0xA400, 32}, {0xA600, 96}, {0xA200, 104}, {0x8040, 10}, {0x8240, 34}}));
  // Binned: sensor pixels, the line count's 2 not doubled.
  EXPECT_EQ(PairsOf(WindowListOlder(1024, 1022, 0, 0, true)),
            (Pairs{{0xA800, 0}, {0xA400, 2044}, {0xA600, 0}, {0xA200, 2048}, {0x8040, 0}, {0x8240, 2046}}));
}

// ---- Drivers on the simulated cameras ---------------------------------------------------------

// The series' fixture over the older map's row; the start answers what the sensor base
// answers, and the binned frame comes as the camera sends it.
template <class Driver>
class OlderMapTest : public testing::SeriesSimTest<Driver, OlderMapRow> {
 protected:
  virtual std::string Key() const = 0;
  using testing::SeriesSimTest<Driver, OlderMapRow>::GetParam;
  using testing::SeriesSimTest<Driver, OlderMapRow>::OpenRecord;

  Driver& Started(uint8_t index, uint8_t format) {
    Driver& d = OpenRecord();
    camsim::FrameStream::Settings settings;
    settings.frame = *this->cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    if (index != 0) {
      // The binned window is programmed in sensor pixels (twice each way), which the
      // simulated camera does not halve across: it sends the binned frame as such.
      settings.geometry_source = camsim::GeometrySource::kProfile;
      settings.frame.geometry.width = kOlderWidth / 2;
      settings.frame.geometry.height = kOlderBinnedHeight;
    }
    if (format != RAW8) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    this->stream_ = std::make_unique<camsim::FrameStream>(*this->cam, settings);
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), HRESULT(1));  // nothing to arm: the sensor base's answer
    return d;
  }

  // The open on the chip id; a wrong one fails it with nothing written.
  void ExpectTheOpen() {
    const ModelRecord& r = *Models().at(GetParam().record);
    EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
    (void)OpenRecord();
    EXPECT_GE(this->Reads(0, 0xFF00), 1u);
    EXPECT_EQ(this->Reads(0, 0xFF40), 0u);  // the second chip id waits for the start
    this->Unplug();
    EXPECT_EQ(this->OpenWithChipId(GetParam().record, GetParam().model, this->Row(), 0x1201), HRESULT(0x8007001F));
    EXPECT_TRUE(this->Writes(0).empty());
  }

  // The second chip id before the training at every start; a second chip id that never
  // comes and a link that never trains fail the start with their lines, no window and
  // no start of the frame memory.
  void ExpectTheChecksAtStart(uint32_t first_ms, uint32_t again_ms, uint32_t training_start_value) {
    {
      Driver& d = OpenRecord();
      ASSERT_EQ(d.StartCamera(0), S_OK);
      EXPECT_EQ(this->Reads(0, 0xFF40), 2u);  // one register read is two requests
      EXPECT_EQ(this->ValuesOf(0, 0x9040), (Values{training_start_value}));
      EXPECT_EQ(this->Reads(0, 0x7E00), 4u);  // 1, then 3
      const auto writes = this->Writes(0);
      EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x0200, 0}));
      d.StopCamera();
      const size_t mark = this->cam->trace().Mark();
      ASSERT_EQ(d.StartCamera(1), S_OK);
      EXPECT_EQ(this->Reads(mark, 0xFF40), 2u);
      EXPECT_EQ(this->Reads(mark, 0x7E00), 2u);  // trained at once
      this->Unplug();
    }
    {
      const ostrel::testing::CollectedTrace trace;
      Driver& d = OpenRecord(("SIM-" + Key() + "-NO-SECOND-CHIP").c_str());
      const uint64_t before = win::SteadyMs();
      EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
      EXPECT_GE(win::SteadyMs() - before, 2000u);
      EXPECT_EQ(trace.Count("InitSensor: chipid timeout, chipid = 0x1200"), 1u);
      EXPECT_EQ(this->Reads(0, 0xFF40), 40u);
      EXPECT_TRUE(this->ValuesOf(0, 0x9040).empty());
      EXPECT_TRUE(this->ValuesOf(0, 0xA200).empty());
      this->Unplug();
    }
    const ostrel::testing::CollectedTrace trace;
    Driver& d = OpenRecord(GetParam().untrained);
    const uint64_t before = win::SteadyMs();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, 1"), 1u);
    EXPECT_EQ(this->ValuesOf(0, 0x9040).size(), 10u);
    EXPECT_GE(win::SteadyMs() - before, 10u * (first_ms + again_ms));
    EXPECT_TRUE(this->ValuesOf(0, 0x9240).empty());
    EXPECT_TRUE(this->ValuesOf(0, 0xA200).empty());
  }

  // Two frames of the window with the 20 bytes after them read and not decoded (a
  // frame of another size fails the read).
  void ExpectFrames(Driver& d, uint32_t w, uint32_t h, bool deep) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 2, w, h, deep ? 2 : 1, this->buffer_, 20);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) EXPECT_EQ(f.info.flag & 3u, 0u);  // no counter, no time stamp
  }

  // No trigger input: the software count is refused, the trigger mode writes nothing.
  void ExpectNoTrigger(Driver& d) {
    EXPECT_EQ(d.SoftwareTrigger(3), E_NOTIMPL);
    const size_t mark = this->cam->trace().Mark();
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    d.m_trigger_mode = 0;
    EXPECT_TRUE(this->Writes(mark).empty());
  }
};

const testing::SeriesRecord k1205Records[] = {{"M1205", 225, "SIM-M1205", "SIM-M1205-UNTRAINED", true},
                                             {"M1205_USB2", 226, "SIM-M1205-USB2", "SIM-M1205-UNTRAINED", false}};
const testing::SeriesRecord k1203Records[] = {{"M1203", 229, "SIM-M1203", "SIM-M1203-UNTRAINED", true},
                                             {"M1203_USB2", 230, "SIM-M1203-USB2", "SIM-M1203-UNTRAINED", false}};

class CModel1205DriverTest : public OlderMapTest<CModel1205> {
 protected:
  const OlderMapRow& Row() const override { return kCModel1205; }
  std::string Key() const override { return "M1205"; }
};
class CModel1203DriverTest : public OlderMapTest<CModel1203> {
 protected:
  const OlderMapRow& Row() const override { return kCModel1203; }
  std::string Key() const override { return "M1203"; }
};

// ---- CModel1205 ----

TEST_P(CModel1205DriverTest, OpensOnTheChipIdAndReadsTheVersionWordWhenAsked) {
  ExpectTheOpen();
  CModel1205& d = OpenRecord();
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  uint16_t version = 0xFFFF;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(Reads(0, 0xFE00), 2u);
}

TEST_P(CModel1205DriverTest, ChecksTheSecondChipIdAndTrainsTheLinkAtEveryStart) {
  ExpectTheChecksAtStart(200, 20, 1);
}

TEST_P(CModel1205DriverTest, StartsAtBothResolutionsAndDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel1205& d = Started(index, format);
      const uint32_t k = index == 0 ? 1 : 2;
      const uint32_t w = 2048 / k, h = index == 0 ? 2046 : 1022;
      // The set-up table, from 0x104F down to 0x1040.
      Values setup;
      for (const auto& [reg, value] : Writes(0))
        if (reg >= 0x1040 && reg <= 0x104F && setup.size() < 16) setup.push_back(reg);
      ASSERT_EQ(setup.size(), 16u);
      EXPECT_EQ(setup.front(), 0x104Fu);
      EXPECT_EQ(setup.back(), 0x1040u);
      EXPECT_EQ(Reg(0x104F), 0x7CC7u);
      EXPECT_EQ(Reg(0x1040), 0x5F70u);
      EXPECT_EQ(Reg(0x9240), deep ? 1u : 0u);
      EXPECT_EQ(Reg(0xA200), k * w);
      EXPECT_EQ(Reg(0xA400), k * h);
      EXPECT_EQ(Reg(0x8240), k * h + 2);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0xAE00), 0u);
      EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, w * h / (deep ? 256 : 512));
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0x5400, 1}));
      ExpectFrames(d, w, h, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (Pairs{{0x9440, 0}, {0x0A00, 0}, {0x5400, 0}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel1205DriverTest, SpeedExposureGainConversionGainAndHdr) {
  CModel1205& d = Started(0, RAW8);
  ASSERT_EQ(d.SetSpeed(3, true), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10), S_OK);
  EXPECT_EQ(Reg(0x9840), GetParam().usb3 ? 0u : 9600u);
  EXPECT_EQ(Reg(0x9640), 1u);
  ASSERT_EQ(d.SetExpoTimeInternal(21892), S_OK);  // 2050 lines
  EXPECT_EQ(Reg(0x9840), GetParam().usb3 ? 0u : 9598u);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Reg(0x1048), 97u);
  EXPECT_EQ(Reg(0x1047), 0xA63Au);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), (Values{1}));
  EXPECT_EQ(ValuesOf(mark, 0x1048).size(), 1u);
  ASSERT_EQ(d.SetCG(2), S_OK);
  EXPECT_EQ(Reg(0x1048), 0x0363u);
  EXPECT_EQ(Reg(0x1047), 0x663Au);
  ASSERT_EQ(d.SetCG(0), S_OK);
  EXPECT_NE(Reg(0x1048), 0x0363u);
  // The depth: 0x0200 and the speed again (the transfer blocks of the deep window).
  mark = cam->trace().Mark();
  d.m_pixel_format = RAW16;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), (Values{1}));
  EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, 2048u * 2046 / 256);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0x5200), 1u);
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(Reg(0x5400), 0u);
  ExpectNoTrigger(d);
  EXPECT_EQ(Unknown(), 0u);
}

TEST_P(CModel1205DriverTest, RegionsWriteTheWindowAndTheWholeFrame) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel1205& d = Started(index, RAW8);
    const uint32_t k = index == 0 ? 1 : 2;
    const RoiRect r = d.AlignRoi({100, 11, 200, 21});
    EXPECT_EQ(r, index == 0 ? (RoiRect{96, 10, 200, 42}) : (RoiRect{96, 10, 200, 26}));
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(r);
    EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xA800, 10 * k}));
    EXPECT_EQ(Reg(0xA600), 96 * k);
    EXPECT_EQ(Reg(0xA200), 104 * k);
    EXPECT_EQ(Reg(0x8040), 10 * k);
    EXPECT_EQ(Reg(0x8240), uint32_t(r.bottom - r.top) * k + 2);
    EXPECT_FALSE(ValuesOf(mark, 0x9640).empty());  // the exposure again
    for (const RoiRect whole : {RoiRect{}, RoiRect{3000, 0, 3264, 32}}) {
      d.WriteRoiRegisters(whole);
      EXPECT_EQ(Reg(0xA200), 2048u);
      EXPECT_EQ(Reg(0xA600), 0u);
    }
    EXPECT_EQ(Unknown(), 0u);
    Unplug();
  }
}

// Register writes refused after the second chip id: the set-up table's first failed
// write ends the start with its failure, before the link training.
TEST_P(CModel1205DriverTest, AFailedSetupWriteEndsTheStart) {
  CModel1205& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  const HRESULT hr = d.StartCamera(0);
  cam->SetFaults({});
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(hr, HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFF40), 2u);
  EXPECT_EQ(Reads(0, 0x7E00), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel1205DriverTest, ::testing::ValuesIn(k1205Records), testing::SeriesRecordName);

// ---- CModel1203 ----

TEST_P(CModel1203DriverTest, OpensOnTheChipIdAndKeepsTheVersionWord) {
  ExpectTheOpen();
  CModel1203& d = OpenRecord();
  EXPECT_EQ(Reads(0, 0xFE40), 2u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0300);
  EXPECT_EQ(Reads(0, 0xFE40), 2u);  // kept from the open
  EXPECT_EQ(d.GetCaps() & 0x20u, 0x20u);
  EXPECT_TRUE(d.second_cg());
  Unplug();
  CModel1203& old = OpenRecord("SIM-M1203-V1FF");
  EXPECT_EQ(old.GetCaps() & 0x20u, 0u);
  EXPECT_FALSE(old.second_cg());  Unplug();
  // A version word that never comes after a matching chip id: the open succeeds with
  // version 0, so neither the second register nor denoise.
  cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
  camsim::Faults faults;
  faults.stall_after = 8;
  faults.stall_next = 1000;
  cam->SetFaults(faults);
  config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  driver = std::make_unique<CModel1203>(Row(), Models().at(GetParam().record), config.get(), sim.Path(*cam));
  EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
  cam->SetFaults({});
  EXPECT_EQ(Reads(0, 0xFF00), 2u);
  EXPECT_FALSE(driver->second_cg());
  EXPECT_EQ(driver->GetCaps() & 0x20u, 0u);
}

TEST_P(CModel1203DriverTest, ChecksTheSecondChipIdAndTrainsTheLinkAtEveryStart) {
  ExpectTheChecksAtStart(2, 2, 0);
  // The training's confirm word on state 1 and 3.
  Unplug();
  CModel1203& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(ValuesOf(0, 0x1041), (Values{0x3B32}));
}

TEST_P(CModel1203DriverTest, StartsAtBothResolutionsAndDepthsWithFrames) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const bool deep = format != RAW8;
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
      CModel1203& d = Started(index, format);
      const uint32_t k = index == 0 ? 1 : 2;
      const uint32_t w = 2048 / k, h = index == 0 ? 2046 : 1022;
      EXPECT_EQ(ValuesOf(0, 0x9040), (Values{deep ? 1u : 0u}));
      EXPECT_EQ(Reg(0xA200), k * w);
      EXPECT_EQ(Reg(0x8240), k * h + 2);
      EXPECT_EQ(Reg(0x8200), index);
      EXPECT_EQ(Reg(0x9840), LineLength1203(d.m_speed, GetParam().usb3, deep, index != 0));
      EXPECT_EQ(ValuesOf(0, 0xAE40), (Values{0}));  // version 0x0300: the second register too
      EXPECT_EQ(ValuesOf(0, 0xE600), (Values{0, 1}));
      EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xF800, 0}));
      EXPECT_TRUE(ValuesOf(0, 0x104F).empty());  // no set-up table
      ExpectFrames(d, w, h, deep);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel1203DriverTest, SpeedExposureGainConversionGainAndHdr) {
  CModel1203& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x9840), (Values{GetParam().usb3 ? 5000u : 9000u}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1468006), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0x9E40, 1}, {0x9640, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(Writes(mark), (Pairs{{0x104B, 0xB010}, {0x104A, 0}, {0x1049, 0x419E}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetCG(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xAE00), (Values{1}));
  EXPECT_EQ(ValuesOf(mark, 0xAE40), (Values{1}));
  ASSERT_EQ(d.SetCG(2), S_OK);
  EXPECT_EQ(Reg(0x104A), 4u);
  EXPECT_EQ(Reg(0x1049), 0xC19Eu);
  ASSERT_EQ(d.SetCG(0), S_OK);
  // The depth with the frame memory held around it.
  mark = cam->trace().Mark();
  d.m_pixel_format = RAW16;
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xE600), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), (Values{1}));
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xEA00), 1u);
  // Denoise: the series' weights with the first at 0xB000.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetDenoise(0), S_OK);
  const auto w = Writes(mark);
  ASSERT_EQ(w.size(), 28u);
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0xB000, 15}));
  // Regions change nothing on the camera.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({100, 11, 200, 21}));
  EXPECT_TRUE(Writes(mark).empty());
  ExpectNoTrigger(d);
  EXPECT_EQ(Unknown(), 0u);
}

// A stream reset that fails ends the flush with its failure and still releases the frame
// memory, so the stream does not stay held.
TEST_P(CModel1203DriverTest, AFailedFlushReleasesTheFrameMemory) {
  CModel1203& d = Started(0, RAW8);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.DdrFlush()));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xE800), (Values{0, 1}));
  EXPECT_EQ(Reg(0xE800), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, CModel1203DriverTest, ::testing::ValuesIn(k1203Records), testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_b
