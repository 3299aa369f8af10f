// CModel12AF and CModel12D6: their arithmetic against the cameras' numbers (coarse and
// fine gain with the HDR pairs, sequencer gains, lines over E + 560 ticks with the
// zero-line-length row, line extensions by member, the full-frame window, the version
// word's capabilities and clock), then both drivers on both records' simulated cameras:
// open (a version word that never comes leaves version 0), the link trained on the depth
// flag and a link that never trains, starts at both resolutions and depths with stamped
// frames in the member's trailer, speed, exposure, gain, conversion gain and HDR,
// regions, trigger modes, counts and the sequencer, a failed flush, stop.
//
// The series takes no frame rate: the exposure's zero-divisor row is the line length.
#include "models/uncooled_b/model_12af.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "models/common/family_2048_variant_1.h"
#include "models/common/io_series_sim_test.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel12AFArithmetic, CoarseAndFineGainWithTheHdrPairs) {
  const struct {
    uint16_t gain;
    bool hdr;
    uint32_t b, a, nine, seven;
  } cases[] = {
      {0, false, 0xB010, 0, 0x419E, 0x89F1},      // below the floor: as 100 %
      {100, false, 0xB010, 0, 0x419E, 0x89F1},    // step 0 writes as step 1
      {199, false, 0xB010, 0, 0x419E, 0x89F1},
      {200, false, 0xB020, 0, 0x819E, 0x89F1},
      {300, false, 0xB040, 1, 0x019E, 0x89F1},    // step 4: the fine field, e past 16 bits
      {1650, false, 0xB1F0, 7, 0xC19E, 0x89F1},   // step 31
      {1700, false, 0xB1F0, 7, 0xC19E, 0x89F1},   // step 32
      {2050, false, 0xB1F0, 7, 0xC19E, 0xA5F1},   // step 39
      {2100, false, 0xB1F0, 7, 0xC19E, 0xA9F1},   // step 40
      {2500, false, 0xB1F0, 7, 0xC19E, 0xA9F1},
      {0xFFFF, false, 0xB1F0, 7, 0xC19E, 0xA9F1},
      {200, true, 0xB010, 4, 0xC19E, 0x89F1},     // HDR: the fixed pairs, 0x1007 by the gain
      {2500, true, 0xB010, 4, 0xC19E, 0xA9F1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << (c.hdr ? " HDR" : ""));
    EXPECT_EQ(PairsOf(GainList12AF(c.gain, c.hdr)),
              (Pairs{{0x100B, c.b}, {0x100A, c.a}, {0x1009, c.nine}, {0x1007, c.seven}}));
  }
  const struct {
    uint32_t gain, coarse, fine;
  } steps[] = {{0, 3, 34}, {100, 3, 34}, {150, 3, 34}, {250, 7, 34}, {1650, 63, 34},
               {1800, 63, 36}, {2100, 63, 42}, {2150, 63, 42}, {0xFFFFFFFFu, 63, 42}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.gain);
    const HwList l = StepGainList12AF(2, s.gain);
    ASSERT_EQ(l.triples().size(), 4u);
    EXPECT_EQ(PairsOf(l), (Pairs{{0xEC52, 2}, {0xEC40, s.coarse}, {kTargetWait, 1}, {0xEC43, s.fine}}));
  }
}

TEST(CModel12AFArithmetic, LinesExtensionsWindowAndTheVersionWord) {
  const struct {
    const char* name;
    uint32_t t;
    double clock;
    uint32_t e;
    uint32_t lines;
  } exposures[] = {
      {"the constructor's E 16: 576 ticks a line", 1000, 25.0, 16, 43},
      {"the faster clock", 1000, 50.0, 16, 87},
      {"0 us", 0, 25.0, 16, 0},
      {"E 11920", 1000000, 25.0, 11920, 2003},
      {"the longest exposure keeps its lines", 0xFFFFFFFFu, 50.0, 0, 383479223},
      {"lines past 32 bits give 0", 0xFFFFFFFFu, 50.0, 0xFFFFFDD1u, 0},
      {"line length 0 never divides", 1000, 25.0, 0xFFFFFDD0u, 0},
  };
  for (const auto& c : exposures) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf12AF(c.t, c.clock, c.e), c.lines);
  }
  const struct {
    uint16_t level;
    bool usb3, deep, binned;
    int32_t af, d6;
  } extensions[] = {
      {0, true, false, false, 1000, 1000}, {1, true, true, true, 500, 500},   {2, true, false, false, 100, 100},
      {3, true, true, false, 0, 0},        {9, true, false, false, 0, 0},     {0, false, true, false, 11920, 20000},
      {0, false, true, true, 1520, 7936},  {0, false, false, false, 5680, 9000}, {0, false, false, true, 1000, 3968},
      {1, false, true, true, 750, 3968},   {2, false, false, false, 1520, 5200}, {3, false, true, true, 278, 992},
      {0xFFFF, false, false, true, 16, 16},
  };
  for (const auto& c : extensions) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << (c.deep ? " deep" : " 8-bit") << (c.binned ? " binned" : ""));
    EXPECT_EQ(LineExtension12AF(c.level, c.usb3, c.deep, c.binned), c.af);
    EXPECT_EQ(LineExtension12D6(c.level, c.usb3, c.deep, c.binned), c.d6);
  }
  EXPECT_EQ(PairsOf(FullWindowList12AF(2048, false)),
            (Pairs{{0xA800, 0}, {0xA400, 2048}, {0xA600, 0}, {0xA200, 2048}, {0x8000, 0}, {0x6200, 2056}}));
  EXPECT_EQ(PairsOf(FullWindowList12AF(1024, true)),
            (Pairs{{0xA800, 1}, {0xA400, 2048}, {0xA600, 0}, {0xA200, 1024}, {0x8000, 0}, {0x6200, 2056}}));
  const struct {
    uint16_t version;
    uint32_t caps;
    double clock;
  } versions[] = {{0, 0, 25.0},           {1023, 0, 25.0},           {1024, 0x30000003, 25.0},
                  {1070, 0x30000003, 25.0}, {1071, 0x30000003, 50.0}, {1100, 0x30000003, 50.0},
                  {1279, 0x30000003, 50.0}, {1280, 0x30000023, 25.0}, {1536, 0x30000023, 25.0}};
  for (const auto& v : versions) {
    SCOPED_TRACE(v.version);
    EXPECT_EQ(VersionCaps12AF(v.version), v.caps);
    EXPECT_EQ(IoClock12AF(v.version, 25.0), v.clock);
  }
}

// ---- Drivers on the simulated cameras ---------------------------------------------------------


template <class Driver>
class MemberTest : public testing::SeriesSimTest<Driver> {
 protected:
  using Base = testing::SeriesSimTest<Driver>;
  using Base::cam;
  using Base::Reg;
  using Base::ValuesOf;
  using Base::Writes;

  virtual uint32_t TrailerBytes() const = 0;
  virtual int32_t Extension(uint16_t level, bool deep, bool binned) const = 0;

  // The open: version and caps of version 1536; a version word that never comes leaves
  // version 0 (no version capabilities, the 68-byte trailer) and the open holds; a wrong
  // chip id fails it with nothing written.
  void ExpectTheOpen() {
    Driver& d = this->OpenRecord();
    uint16_t version = 0;
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0600);
    EXPECT_EQ(d.GetCaps() & 0x30000023u, 0x30000023u);
    EXPECT_EQ(d.m_clock_factor, 25.0);
    this->Unplug();
    this->cam = &this->sim.Plug(*camsim::FindProfile(this->GetParam().model));
    camsim::Faults faults;
    faults.stall_after = 8;
    faults.stall_next = 1000;
    cam->SetFaults(faults);
    this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
    this->driver = std::make_unique<Driver>(this->Row(), Models().at(this->GetParam().record), this->config.get(),
                                            this->sim.Path(*cam));
    EXPECT_EQ(this->driver->OpenUSB(nullptr), S_OK);
    cam->SetFaults({});
    ASSERT_EQ(this->driver->ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(this->driver->GetCaps() & 0x30000023u, 0u);
    ASSERT_NE(this->driver->FrameRead().trailer, nullptr);
    EXPECT_EQ(this->driver->FrameRead().trailer->length, 68u);
    EXPECT_TRUE(Writes(0).empty());
    this->Unplug();
    EXPECT_EQ(this->OpenWithChipId(this->GetParam().record, this->GetParam().model, this->Row(), 0x1201),
              HRESULT(0x8007001F));
    EXPECT_TRUE(Writes(0).empty());
  }

  // The link trains on the depth flag (0x7000 and the apply 0x7200 carry it), each
  // locking or trained state confirmed; a link that never trains: ten attempts without a
  // restart, the time-out line and 0x8007001F, no window and no 0xEE00.
  void ExpectTheTraining() {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
      const uint32_t depth = format == RAW8 ? 0 : 1;
      SCOPED_TRACE(depth);
      Driver& d = this->OpenRecord();
      d.m_pixel_format = format;
      ASSERT_EQ(d.StartCamera(0), S_OK);
      EXPECT_EQ(ValuesOf(0, 0x7000), (Values{depth}));
      EXPECT_EQ(this->Reads(0, 0x7E00), 4u);  // 1, then 3 two ms later
      EXPECT_EQ(ValuesOf(0, 0x1041), (Values{0x3B32}));
      EXPECT_EQ(ValuesOf(0, 0x7200).front(), depth);
      EXPECT_TRUE(ValuesOf(0, 0x6400).empty());
      this->Unplug();
    }
    const ostrel::testing::CollectedTrace trace;
    Driver& d = this->OpenRecord(this->GetParam().untrained);
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, 1"), 1u);
    EXPECT_EQ(ValuesOf(0, 0x7000).size(), 10u);
    EXPECT_EQ(ValuesOf(0, 0x1041).size(), 10u);
    EXPECT_TRUE(ValuesOf(0, 0x6400).empty());
    EXPECT_TRUE(ValuesOf(0, 0x7200).empty());
    EXPECT_TRUE(ValuesOf(0, 0xA200).empty());
    EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
  }

  // Every index and depth: the window of the resolution, the line extension, the member's
  // trailer with sequence numbers in a row and stamps 33 ms apart; stop; no unknown request.
  void ExpectTheStarts() {
    for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW16)}) {
        const bool deep = format != RAW8;
        SCOPED_TRACE(::testing::Message() << "index " << int(index) << (deep ? " deep" : " 8-bit"));
        Driver& d = this->Started(index, format);
        const uint32_t side = index == 0 ? 2048 : 1024;
        EXPECT_EQ(Reg(0xA200), side);
        EXPECT_EQ(Reg(0xA400), 2048u);
        EXPECT_EQ(Reg(0x8200), index);
        EXPECT_EQ(Reg(0x8400), 0u);
        EXPECT_EQ(ValuesOf(0, 0xF800), (Values{0}));
        EXPECT_EQ(Reg(0x8800), uint32_t(Extension(d.m_speed, deep, index != 0)));
        EXPECT_EQ(Reg(0x5C00) | Reg(0x5E00) << 16, side * side / (deep ? 256 : 512));
        EXPECT_EQ(this->Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
        const std::vector<PlbFrame> frames =
            this->ReadFrames(d, 2, side, side, deep ? 2 : 1, this->buffer_, TrailerBytes());
        ASSERT_EQ(frames.size(), 2u);
        for (const PlbFrame& f : frames) EXPECT_EQ(f.trailer_length, TrailerBytes());
        EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
        EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
        const size_t mark = cam->trace().Mark();
        d.StopCamera();
        EXPECT_EQ(Writes(mark), (Pairs{{0x0A00, 0}}));
        EXPECT_EQ(this->Unknown(), 0u);
        this->Unplug();
      }
    }
  }

  // Speed levels write the extension and the exposure counts over it; gains; conversion
  // gain and HDR's fixed pairs; `both` where the conversion gain re-applies the exposure.
  void ExpectSpeedExposureGain(bool both) {
    Driver& d = this->Started(0, RAW8);
    for (const uint16_t level : {uint16_t(0), uint16_t(3)}) {
      ASSERT_EQ(d.SetSpeed(level, true), S_OK);
      const int32_t e = Extension(level, false, false);
      EXPECT_EQ(Reg(0x8800), uint32_t(e)) << level;
      ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
      EXPECT_EQ(this->Lines(), LinesOf12AF(1000000, 25.0, uint32_t(e))) << level;
    }
    ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
    EXPECT_EQ(this->Lines(), 1u);
    ASSERT_EQ(d.SetExpoGainInternal(1700), S_OK);
    EXPECT_EQ(Reg(0x100B), 0xB1F0u);
    EXPECT_EQ(Reg(0x100A), 7u);
    EXPECT_EQ(Reg(0x1009), 0xC19Eu);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetCG(2), S_OK);
    EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0xAE00, 2}));
    EXPECT_EQ(ValuesOf(mark, 0x100A), (Values{4}));
    EXPECT_EQ(ValuesOf(mark, 0x7600).empty(), !both);
    ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
    EXPECT_EQ(Reg(0x100A), 4u);
    EXPECT_EQ(Reg(0x1009), 0xC19Eu);
    ASSERT_EQ(d.SetCG(0), S_OK);
    EXPECT_EQ(Reg(0x1009), 0x419Eu);
    EXPECT_EQ(this->Unknown(), 0u);
  }

  // Trigger modes with the stream stopped and started again; counts 3, continuous and 0
  // (re-armed without the short exposure); the sequencer's step writes; a failed flush
  // in the re-arm still starts the stream again.
  void ExpectTriggersAndTheSequencer() {
    Driver& d = this->Started(0, RAW8);
    for (const uint8_t mode : {uint8_t(1), uint8_t(2)}) {
      SCOPED_TRACE(int(mode));
      const size_t mark = cam->trace().Mark();
      d.m_trigger_mode = mode;
      d.m_mixed_trigger = mode == 2 ? 1 : 0;
      d.SetTriggerMode(0);
      EXPECT_EQ(this->Requests(mark, 0x01), 2u);
      EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0}));
      EXPECT_EQ(ValuesOf(mark, 0xEC01), mode == 1 ? Values{5} : Values{});
      EXPECT_EQ(ValuesOf(mark, 0xEC29), mode == 2 ? Values{1} : Values{});
      EXPECT_EQ(this->Requests(mark, 0x2A), 1u);
    }
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Writes(mark).front(), (std::pair<uint32_t, uint32_t>{0x7400, 3}));
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(Reg(0x7400), 0xFFFFu);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0}));
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);
    EXPECT_EQ(this->Requests(mark, 0x2A), 1u);
    // A start in trigger mode re-arms before start-up done.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x7400), (Values{0}));
    EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
    camsim::Faults faults;
    faults.stall_request = 0x2A;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);  // stopped and started again
    EXPECT_EQ(Reg(0xE800), 0u);
    cam->SetFaults({});
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    EXPECT_EQ(Reg(0xEC50), 1u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
    ASSERT_EQ(d.SetSequencerGain(2, 1800), S_OK);
    EXPECT_EQ(Writes(mark), (Pairs{{0xEC52, 2}, {0xEC41, 0}, {0xEC42, LinesOf12AF(1000, 25.0, uint32_t(d.extension()))},
                                   {0xEC52, 2}, {0xEC40, 63}, {0xEC43, 36}}));
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    EXPECT_EQ(Reg(0x7400), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC29), 0u);
    EXPECT_EQ(Reg(0xEC50), 0u);
    EXPECT_EQ(this->Unknown(), 0u);
  }
};

class CModel12AFDriverTest : public MemberTest<CModel12AF> {
 protected:
  const SeriesRow& Row() const override { return kCModel12AF; }
  uint32_t TrailerBytes() const override { return 2132; }
  int32_t Extension(uint16_t level, bool deep, bool binned) const override {
    return LineExtension12AF(level, GetParam().usb3, deep, binned);
  }
};

class CModel12D6DriverTest : public MemberTest<CModel12D6> {
 protected:
  const SeriesRow& Row() const override { return kCModel12D6; }
  uint32_t TrailerBytes() const override { return 2140; }
  int32_t Extension(uint16_t level, bool deep, bool binned) const override {
    return LineExtension12D6(level, GetParam().usb3, deep, binned);
  }
};

TEST_P(CModel12AFDriverTest, OpensAndAVersionWordThatNeverComesLeavesVersion0) { ExpectTheOpen(); }
TEST_P(CModel12AFDriverTest, TrainsTheLinkOnTheDepthFlag) { ExpectTheTraining(); }
TEST_P(CModel12AFDriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) { ExpectTheStarts(); }
TEST_P(CModel12AFDriverTest, SpeedExposureGainConversionGainAndHdr) { ExpectSpeedExposureGain(false); }
TEST_P(CModel12AFDriverTest, TriggerModesCountsAndTheSequencer) { ExpectTriggersAndTheSequencer(); }

TEST_P(CModel12AFDriverTest, AlwaysReadsTheFullFrame) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel12AF& d = Started(index, RAW8);
    // The records carry no even-region flag: the base answers the whole frame.
    EXPECT_EQ(d.AlignRoi({11, 11, 101, 101}), RoiRect{});
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters({10, 10, 102, 102});
    EXPECT_TRUE(Writes(mark).empty());
    int32_t first = -1, second = -1;
    d.CalcLevelRangeCounts({0, 0, 1000, 1000}, &first, &second);
    EXPECT_NE(first, 6000);  // the base's, not the series' split
    Unplug();
  }
}

TEST_P(CModel12AFDriverTest, Version1100RunsTheFasterClockAndTheShortTrailer) {
  CModel12AF& d = OpenRecord("SIM-M12AF-V1100");
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.GetCaps() & 0x30000023u, 0x30000003u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ(Lines(), 87u);
  Unplug();
  camsim::FrameStream::Settings settings;
  CModel12AF& s = OpenRecord("SIM-M12AF-V1100");
  settings.frame = *cam->profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  s.m_pixel_format = RAW8;
  ASSERT_EQ(s.StartCamera(0), S_OK);
  const std::vector<PlbFrame> frames = ReadFrames(s, 2, 2048, 2048, 1, buffer_, 68);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].trailer_length, 68u);
  EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), 33000.0, 1500.0);
}

TEST_P(CModel12D6DriverTest, OpensAndAVersionWordThatNeverComesLeavesVersion0) { ExpectTheOpen(); }
TEST_P(CModel12D6DriverTest, TrainsTheLinkOnTheDepthFlag) { ExpectTheTraining(); }
TEST_P(CModel12D6DriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) { ExpectTheStarts(); }
TEST_P(CModel12D6DriverTest, SpeedExposureGainConversionGainAndHdr) { ExpectSpeedExposureGain(true); }
TEST_P(CModel12D6DriverTest, TriggerModesCountsAndTheSequencer) { ExpectTriggersAndTheSequencer(); }

TEST_P(CModel12D6DriverTest, RegionsTakeTheSmallestWindowOnlyAtFullResolution) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(index));
    CModel12D6& d = Started(index, RAW8);
    EXPECT_EQ(d.AlignRoi({10, 10, 100, 100}), (index == 0 ? RoiRect{8, 8, 272, 100} : RoiRect{8, 8, 104, 100}));
    const RoiRect r = d.AlignRoi({100, 10, 200, 20});
    if (index == 0) {
      EXPECT_EQ(r, (RoiRect{96, 8, 360, 40}));
    }
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(r);
    const Pairs writes = Writes(mark);
    ASSERT_GE(writes.size(), 6u);
    const uint16_t w = uint16_t(r.right - r.left), h = uint16_t(r.bottom - r.top);
    EXPECT_EQ(PairsOf(cooled_d::WindowList1(w, h, uint16_t(r.left), uint16_t(r.top), index != 0)),
              Pairs(writes.begin(), writes.begin() + 6));
    EXPECT_EQ(ValuesOf(mark, 0x7200), (Values{1}));
    EXPECT_TRUE(ValuesOf(mark, 0x8200).empty());
    d.WriteRoiRegisters({});
    EXPECT_EQ(Reg(0xA200), index == 0 ? 2048u : 1024u);
    int32_t first = -1, second = -1;
    d.CalcLevelRangeCounts({0, 0, 1000, 1000}, &first, &second);
    EXPECT_EQ(first, 6000);
    EXPECT_EQ(second, 994000);
    Unplug();
  }
}

const testing::SeriesRecord k12AFRecords[] = {{"M12AF", 231, "SIM-M12AF", "SIM-M12AF-UNTRAINED", true},
                                              {"M12AF_USB2", 232, "SIM-M12AF-USB2", "SIM-M12AF-UNTRAINED", false}};
const testing::SeriesRecord k12D6Records[] = {{"M12D6", 233, "SIM-M12D6", "SIM-M12D6-UNTRAINED", true},
                                              {"M12D6_USB2", 234, "SIM-M12D6-USB2", "SIM-M12D6-UNTRAINED", false}};

INSTANTIATE_TEST_SUITE_P(Records, CModel12AFDriverTest, ::testing::ValuesIn(k12AFRecords), testing::SeriesRecordName);
INSTANTIATE_TEST_SUITE_P(Records, CModel12D6DriverTest, ::testing::ValuesIn(k12D6Records), testing::SeriesRecordName);

}  // namespace
}  // namespace ostrel::models::uncooled_b
