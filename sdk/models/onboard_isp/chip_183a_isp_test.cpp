// The colour 0x183A cameras with on-camera processing (Oc28, Oc30): their arithmetic
// against the cameras' numbers (Oc28's line lengths and version-chosen windows; Oc30's
// line length by bandwidth, frame-rate bounds and the exposure counted back from the
// precise value, with a zero precise value and a zero line length), then the driver on
// all four records' simulated cameras: open with the version byte and word and a wrong
// chip id, starts at every index and depth with the processor set-up last and stamped
// frames, Oc28's version words across their bounds, the refused processor write, the
// speed or bandwidth, exposure, gain, sharpening and denoise, the caps, the still
// switch, stop and close.
#include "models/onboard_isp/chip_183a_isp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "models/common/chip_294a.h"
#include "models/common/family_5440_io.h"
#include "models/common/pair_sensor_sim_test.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using camsim::Space;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;
using Triples = std::vector<HwTriple>;

constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip183aIspArithmetic, Oc28LineLengthsByLevelLinkIndexAndDepth) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 1480},  {0, true, 0, true, 2960},  {0, true, 1, true, 860},    {0, true, 2, true, 400},
      {1, true, 1, false, 340},   {2, true, 2, false, 210},  {2, true, 2, true, 260},    {0, false, 0, false, 14716},
      {1, false, 1, false, 2494}, {1, false, 1, true, 4988}, {2, false, 2, true, 1632},  {2, false, 3, false, 816},
      {3, true, 0, true, 740},    {3, false, 0, false, 740}, {0xFFFF, false, 2, true, 1480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.usb3 ? " USB 3" : " USB 2") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthOc28(c.level, c.usb3, c.index, c.deep), c.want);
  }
}

// The window words by version word: units of 4 columns from 0x0204 to 0x0FFF, of 10 (6
// at index 1) outside; 0xA400 and 0x2000 (and 0xA800 at index 0) after the checked list.
TEST(Chip183aIspArithmetic, Oc28WindowsFollowTheVersionWord) {
  const Triples full_words = {F(0x1000, 0x0300), F(0x1000, 0x0400), F(0x1000, 0x0503), F(0x1000, 0x0610),
                              F(0x1000, 0x0700)};
  const Triples binned_words = {F(0x1000, 0x0322), F(0x1000, 0x0419), F(0x1000, 0x0511), F(0x1000, 0x0650),
                                F(0x1000, 0x0700)};
  const auto with = [](Triples t, std::initializer_list<HwTriple> more) {
    t.insert(t.end(), more);
    return t;
  };
  const Triples full_single = {F(0xA400, 3648), F(0xA800, 41), F(0x2000, 0)};
  const Triples binned_single = {F(0xA400, 1824), F(0x2000, 1)};
  const struct {
    uint16_t version;
    uint8_t index;
    Triples checked, single;
  } cases[] = {
      {0x0200, 0, with(full_words, {F(0xA200, 544), F(0xA600, 15)}), full_single},
      {0x0203, 0, with(full_words, {F(0xA200, 544), F(0xA600, 15)}), full_single},
      {0x0204, 0, with(full_words, {F(0xA200, 1360), F(0xA600, 37)}), full_single},
      {0x0FFF, 0, with(full_words, {F(0xA200, 1360), F(0xA600, 37)}), full_single},
      {0x1000, 0, with(full_words, {F(0xA200, 544), F(0xA600, 15)}), full_single},
      {0x0204, 1, with(binned_words, {F(0xA200, 684), F(0xA600, 16), F(0xA800, 15)}), binned_single},
      {0x0200, 1, with(binned_words, {F(0xA200, 456), F(0xA600, 11), F(0xA800, 16)}), binned_single},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "version 0x" << c.version << " index " << int(c.index));
    const ModeOc28 m = ModeListOc28(c.index, c.version);
    EXPECT_EQ(m.checked.triples(), c.checked);
    EXPECT_EQ(m.single.triples(), c.single);
  }
  // Index 2 is Ua24's list at every word, all of it checked.
  for (const uint16_t version : {uint16_t(0x0200), uint16_t(0x0600)}) {
    const ModeOc28 m = ModeListOc28(2, version);
    EXPECT_EQ(m.checked.triples(), uncooled_a::ModeList183a(2).triples());
    EXPECT_TRUE(m.single.triples().empty());
  }
}

TEST(Chip183aIspArithmetic, Oc30LineLengthsAndFrameRateBounds) {
  // USB 3 index 0 8 bits at 100 %: L 640, the fastest rate 480,000,000 / (3728 x 640).
  EXPECT_EQ(LineBaseOc30(0, true, false), 640u);
  EXPECT_EQ(PreciseMaxOc30(3728, cooled_b::LineLength5440(640, 100)), 201u);
  const struct {
    uint8_t index;
    bool usb3, deep;
    uint32_t base;
  } bases[] = {{0, true, true, 1280}, {1, true, false, 254}, {1, true, true, 500}, {2, true, false, 210},
               {2, true, true, 260},  {0, false, false, 7358}, {1, false, true, 3696}, {2, false, false, 816}};
  for (const auto& b : bases) EXPECT_EQ(LineBaseOc30(b.index, b.usb3, b.deep), b.base) << int(b.index);
  EXPECT_EQ(PreciseMinOc30(640), 12u);  // 11.4 + 1
  EXPECT_EQ(PreciseMinOc30(0), 1u);
  EXPECT_EQ(PreciseMaxOc30(3728, 0), 0u);
  EXPECT_EQ(PreciseMaxOc30(0, 640), 0u);
}

// V0 = 480,000,000 / (L x min(P, Pmax)); lines = (t x 48 - K) / L at least 4 (8 at index
// 2), margin 15.
TEST(Chip183aIspArithmetic, Oc30ExposureCountsBackFromThePreciseFrameLength) {
  const struct {
    const char* name;
    uint32_t t, l, m, p;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {"precise 0: the minimum frame", 1000, 640, 3728, 0, 0, {74, 3728, 3654}},
      {"10 fps", 1000, 640, 3728, 100, 0, {74, 7500, 7426}},
      {"above the bound: the bound's frame", 1000, 640, 3728, 500, 0, {74, 3731, 3657}},
      {"line length 0", 1000, 0, 3728, 100, 0, {4, 3728, 3724}},
      {"line length 0, precise 0", 0, 0, 3713, 0, 1, {4, 3713, 3709}},
      {"shorter than the offset", 1, 254, 3713, 0, 1, {4, 3713, 3709}},
      {"index 2: at least 8 lines", 0, 210, 3744, 0, 2, {8, 3744, 3736}},
      {"a second: the frame grows", 1000000, 640, 3728, 0, 0, {74999, 75014, 15}},
      {"the frame held at 32 bits", 0xFFFFFFFAu, 48, 3728, 0, 0, {0xFFFFFFF5u, 0xFFFFFFFFu, 15}},
      {"lines past 32 bits: the shortest", 0xFFFFFFFFu, 1, 3728, 0, 0, {4, 3728, 3724}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOc30(c.t, c.l, c.m, c.p, c.index), c.want);
  }
}

TEST(Chip183aIspArithmetic, Oc30ModesAreTheTenPairsOfTheIndex) {
  const struct {
    uint8_t index;
    uint16_t a200, a400, a600, a800;
  } cases[] = {{0, 0x0550, 0x0E40, 0x0017, 0x0029}, {1, 0x02AC, 0x0720, 0x000C, 0x000F},
               {2, 0x01C8, 0x04C0, 0x0008, 0x000F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    const Triples t = ModeListOc30(c.index).triples();
    ASSERT_EQ(t.size(), 10u);
    HwList readout;
    EXPECT_EQ(Triples(t.begin(), t.begin() + 5), uncooled_a::ReadoutList183a(readout, c.index).triples());
    EXPECT_EQ(Triples(t.begin() + 5, t.end()),
              (Triples{F(0xA200, c.a200), F(0xA400, c.a400), F(0xA600, c.a600), F(0xA800, c.a800),
                       F(0x2000, c.index)}));
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

using Record = testing::PairRecord<Row183aIsp>;

const Record kRecords[] = {{"Oc28_M1122", 386, "SIM-M1122", &kOc28, true},
                           {"Oc28_M1122_USB2", 387, "SIM-M1122-USB2", &kOc28, false},
                           {"Oc30_M1328", 390, "SIM-M1328", &kOc30, true},
                           {"Oc30_M1328_USB2", 391, "SIM-M1328-USB2", &kOc30, false}};

class Chip183aIspDriverTest : public testing::PairSensorSimTest<COc183a, Row183aIsp> {
 protected:
  bool IsOc30() const { return R().model == Model183aIsp::kOc30; }
  const OstrelResolution& Size(uint8_t index) const { return Models().at(P().record)->info.res[index]; }
  uint32_t Trailer() const { return IsOc30() ? 68 : 60; }
  // The camera sends the readout's frame (it has no window registers to follow).
  void StreamIndex(uint8_t index, bool deep) {
    stream_.reset();
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    settings.frame.geometry = {Size(index).width, Size(index).height,
                               deep ? camsim::PixelEncoding::kRaw16 : camsim::PixelEncoding::kRaw8,
                               uint8_t(deep ? 16 : 8)};
    stream_ = std::make_unique<camsim::FrameStream>(*cam, settings);
  }
  COc183a& StartedAt(uint8_t index, uint8_t format, const char* model = nullptr) {
    COc183a& d = Open(P().record, model != nullptr ? model : P().model, R());
    StreamIndex(index, format != RAW8);
    d.m_pixel_format = format;
    // The pipeline sends no exposure to a bandwidth camera before its first frame rate.
    if (IsOc30()) d.m_precise = 100;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  double PeriodUs() const { return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / 48.0; }
  // Two frames of `index`: their trailer is `trailer` bytes, stamped and counted when
  // `stamped`, untouched otherwise.
  void ExpectFrames(COc183a& d, uint8_t index, bool deep, uint32_t trailer, bool stamped) {
    const std::vector<PlbFrame> frames =
        ReadFrames(d, 2, Size(index).width, Size(index).height, deep ? 2 : 1, buffer_, trailer);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, trailer);
      EXPECT_EQ(f.info.flag & 3u, stamped ? 3u : 0u);
    }
    if (!stamped) {
      EXPECT_EQ(frames[1].info.timestamp, 0u);
      return;
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    // The stamps are one period apart only when divided by the firmware's own clock.
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), PeriodUs(), 1000.0);
  }
};

TEST_P(Chip183aIspDriverTest, OpensOnItsChipIdAndKeepsTheVersionWord) {
  COc183a& d = OpenRecord();
  const ModelRecord& r = *Models().at(P().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, P().usb3);
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(mark, 0xFEFF), 0u);  // the open's word
  EXPECT_EQ(d.line_length(), 2320u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x1200, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, Space::kSensor).empty());
  Unplug();
  ExpectAnUnreadableVersionWordFailsTheOpen();
}

TEST_P(Chip183aIspDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorSetUpLast) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != RAW8;
      COc183a& d = StartedAt(index, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      // The sensor block, standby word, readout words and run table went out.
      EXPECT_GE(Writes(0, Space::kSensor).size(), 27u + 1 + 5 + 15);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(Reg(0xA400), Size(index).height);
      if (IsOc30()) {
        EXPECT_EQ(d.line_length(), cooled_b::LineLength5440(LineBaseOc30(index, P().usb3, deep), d.m_bandwidth));
        EXPECT_EQ(Reg(0xEC28), P().usb3 ? 3000u : 30000u);
        EXPECT_EQ(LastWrites(7), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0A00, 0xFFFF},
                                                                             {0xF200, 1},
                                                                             {0xFA00, 1},
                                                                             {0xF400, 4},
                                                                             {0xF600, 4},
                                                                             {0xBE00, 14},
                                                                             {0xEE00, 1}}));
      } else {
        EXPECT_EQ(d.line_length(), LineLengthOc28(d.m_speed, P().usb3, index, deep));
        EXPECT_EQ(LastWrites(7), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0A00, 0xFFFF},
                                                                             {0xF200, 1},
                                                                             {0xFA00, 1},
                                                                             {0xF400, 8},
                                                                             {0xF600, 2},
                                                                             {0xEE00, 1},
                                                                             {0xBE00, 14}}));
      }
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      ExpectFrames(d, index, deep, Trailer(), true);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

// Oc28's version word: the 60-byte trailer and 0xEE00 from 0x0201 to 0x0FFF (52 bytes and
// neither outside), the windows in units of 4 from 0x0204, 0xBE00 from 0x0600, the
// stamp clock 85.092 MHz below 0x0500 and 98.18 MHz from it.
TEST_P(Chip183aIspDriverTest, Oc28VersionWordsStepAcrossTheirBounds) {
  if (IsOc30() || !P().usb3) GTEST_SKIP() << "the firmware variants are Oc28's USB 3 cameras";
  const struct {
    const char* model;
    bool in_range;
    uint32_t a200;
    bool later;  // 0xBE00 written
    bool caps;   // caps bit 0x8 (from 0x0600, no upper bound)
  } cases[] = {{"SIM-M1122-V0200", false, 544, false, false}, {"SIM-M1122-V0204", true, 1360, false, false},
               {"SIM-M1122-V04FF", true, 1360, false, false}, {"SIM-M1122-V0500", true, 1360, false, false},
               {"SIM-M1122", true, 1360, true, true},         {"SIM-M1122-V1000", false, 544, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    COc183a& d = StartedAt(0, RAW8, c.model);
    EXPECT_EQ(d.in_range(), c.in_range);
    EXPECT_EQ(Reg(0xA200), c.a200);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.in_range ? Values{1} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xBE00), c.later ? Values{14} : Values{});
    EXPECT_EQ((d.GetCaps() & 0x8u) != 0, c.caps);
    EXPECT_EQ(Reg(0xF400), 8u);
    ExpectFrames(d, 0, false, c.in_range ? 60 : 52, c.in_range);
    Unplug();
  }
}

TEST_P(Chip183aIspDriverTest, TheProcessorEnableIsDecidedAtEachStart) {
  ExpectTheIspValueDecidesTheEnableAtEveryStart(IsOc30() ? 4 : 8, IsOc30() ? 4 : 2);
}

TEST_P(Chip183aIspDriverTest, ARefusedProcessorWriteFailsTheStartBeforeTheDoneWord) {
  ExpectARefusedBayerCodeFailsTheStart();
}

// Oc30's caps carry 0x28 from version 0x0600 except on 0x0606; 0x20000 from version byte 56.
TEST_P(Chip183aIspDriverTest, CapsFollowTheVersionWordAndByte) {
  const struct {
    uint16_t version;
    bool later;
  } cases[] = {{0x05FF, false}, {0x0600, true}, {0x0605, true}, {0x0606, !IsOc30()}, {0x0607, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "version 0x" << c.version);
    COc183a& d = OpenWithVersion(P().record, P().model, R(), c.version);
    EXPECT_EQ(d.GetCaps() & 0x20000u, 0x20000u);
    EXPECT_EQ(d.GetCaps() & 0x28u, c.later ? (IsOc30() ? 0x28u : 0x8u) : 0u);
    Unplug();
  }
}

TEST_P(Chip183aIspDriverTest, SpeedOrBandwidthExposureGainSharpenAndDenoise) {
  COc183a& d = StartedAt(0, RAW8);
  size_t mark = cam->trace().Mark();
  if (IsOc30()) {
    d.m_precise = 0;
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    const uint32_t l = P().usb3 ? 640 : 7358;
    EXPECT_EQ(d.line_length(), l);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{l});
    const LinePackingValues packing = LinePacking(5440, 3648, false);
    EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{packing.word});
    EXPECT_EQ(ValuesOf(mark, 0x5E00), Values{packing.rows});
    EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{P().usb3 ? 3000u : 30000u});
    EXPECT_EQ(d.GetMaxFrameRate(), P().usb3 ? 201u : 17u);
    EXPECT_EQ(d.GetMinFrameRate(), PreciseMinOc30(l));
    // A refused write is answered; the rest still go out.
    camsim::Faults faults;
    faults.stall_next = 1;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, false)));
    cam->SetFaults({});
    EXPECT_EQ(ValuesOf(mark, 0xEC28).size(), 1u);
    EXPECT_EQ(d.line_length(), 2 * l);
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  } else {
    ASSERT_EQ(d.SetSpeed(1, true), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000).front(), P().usb3 ? 1000u : 9934u);
  }
  // The exposure's shutter and frame length as the arithmetic says.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  const ShutterTiming t =
      IsOc30() ? ExposureOc30(100000, d.line_length(), d.frame_min(), d.m_precise, 0)
               : uncooled_a::Exposure183a(uncooled_a::Model183a::kUa24, 100000, d.line_length(), 0, false, 0);
  EXPECT_EQ(ValuesOf(mark, 0x4000), Values{t.frame >> 16});
  EXPECT_EQ(ValuesOf(mark, 0x5000), Values{t.frame & 0xFFFF});
  // Both gain words, the second answered.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(400), S_OK);
  EXPECT_EQ(Writes(mark, Space::kSensor).size(), 2u);
  // Sharpening: 100 / 3 = 33 in both registers.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSharpen(100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xBC00), Values{33});
  EXPECT_EQ(ValuesOf(mark, 0xBD00), Values{33});
  // Denoise: Oc30's one bulk write of 29 pairs ending with the level.
  mark = cam->trace().Mark();
  const HRESULT denoise = d.SetDenoise(40);
  if (IsOc30()) {
    ASSERT_EQ(denoise, S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xC500), Values{40});
    EXPECT_EQ(Writes(mark).size(), uncooled_a::DenoiseList294a(40).triples().size());
  } else {
    EXPECT_TRUE(Writes(mark).empty());
  }
  EXPECT_EQ(Unknown(), 0u);
}

// The still switch stores the index, stops the stream, writes the index's mode and the
// gain, and runs the stream again; the processor is not written.
TEST_P(Chip183aIspDriverTest, StillSwitchBetweenTheIndexesThenStopAndClose) {
  COc183a& d = StartedAt(0, RAW8);
  for (const uint8_t index : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(index));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(index, 1, 0), S_OK);
    EXPECT_EQ(d.index(), index);
    EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{index});
    EXPECT_EQ(ValuesOf(mark, 0xA400), Values{Size(index).height});
    EXPECT_EQ(ValuesOf(mark, 0x8000).back(), d.line_length());
    EXPECT_TRUE(ValuesOf(mark, 0xF400).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  }
  size_t mark = cam->trace().Mark();
  d.StopCamera();
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0}));
  mark = cam->trace().Mark();
  d.CloseUSB();
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  EXPECT_EQ(Unknown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip183aIspDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
