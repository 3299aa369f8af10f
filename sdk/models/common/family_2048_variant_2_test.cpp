// Sensor variant 2 of the 2048 x 2048 family (CCooledD02 on map 2, CCooledD09 on map 1):
// its arithmetic against the numbers the camera documents (lines and the frame timing
// over 560 + E ticks, the speed extensions, the gain words and the sequencer's gain
// steps), and the driver on the simulated cameras of both records of both models: open,
// start at both resolutions and depths with the link trained and acknowledged, frames
// paced and stamped, links that never train (the earlier model never restarting them),
// exposure, gain and sequencer, the trigger block, cooler, fan, heater and thermometer,
// stop.
#include "models/common/family_2048_variant_2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "models/common/family_2048_sim_test.h"
#include "models/common/variant_sim_test_support.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_d {
namespace {

using camsim::OpKind;
using ostrel::testing::Rows;
using ostrel::testing::RowsOf;
using Values = std::vector<uint32_t>;
using WriteList = std::vector<std::pair<uint32_t, uint32_t>>;

// The 1560-tick line is the base of 560 plus the 1000 of speed 0 on USB 3. With 32 rows the frame
// is 44 lines, so an exposure of 32 lines leaves 12 in P. In the last case P is 0 because the
// clamp to one tick applies to the line count but not to P.
TEST(Variant2, ExposureOverTheExtendedLine) {
  struct Case {
    uint32_t t, line;
    uint16_t h;
    uint32_t lines, p;
  };
  const Case cases[] = {
      {1000, 1560, 2048, 32, 3163680},     // 50000 / 1560 = 32.05
      {1, 1560, 2048, 1, 1560 * 2059},     // never zero lines
      {100000, 1560, 2048, 3205, 1560},    // past the frame: one line
      {1000, 1560, 32, 32, 1560 * 12},
      {1000, 0, 2048, 50000, 0},           // a line of 0 ticks counts as one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " us over " << c.line);
    const Exposure2 e = ExposureOf2(c.t, 50.0, c.line, c.h);
    EXPECT_EQ(e.ticks, uint64_t(c.t) * 50);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.p, c.p);
    EXPECT_EQ(e.v, uint64_t(c.line) * (c.h + 1u));
  }
  // Speed 2 at full resolution and 8-bit depth on USB 2 adds 1520 to the base of 560.
  EXPECT_EQ(ExtensionOf2(2, false, 0, false) + kLineBase2, 2080u);
  struct Speed {
    uint16_t speed;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t e;
  };
  // The first two cases show that USB 3 ignores resolution and depth, the last that speed 7 is
  // read as speed 3. The four between them and it take a value from each of the other tables.
  for (const Speed& s : {Speed{0, true, 0, true, 1000}, Speed{3, true, 1, false, 0}, Speed{0, false, 0, true, 11920},
                         Speed{1, false, 0, false, 2550}, Speed{2, false, 1, true, 350}, Speed{7, false, 1, false, 16}}) {
    EXPECT_EQ(ExtensionOf2(s.speed, s.usb3, s.resolution, s.deep), s.e) << s.speed;
  }
}

// The gains are chosen around the edges of k: 149 % still divides down to k = 0, 1650 % is the
// last k of the first branch, 2100 % is k = 40 and 5000 % lies beyond both branches. 1650 % and
// 1700 % expect equal words because 0x09F1 + 32 x 0x400 is again 0x89F1.
TEST(Variant2, GainWordsAndSequencerSteps) {
  struct Case {
    uint32_t gain;
    Rows rows;
  };
  const Case cases[] = {
      {100, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
      {149, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},
      {50, {{0x100B, 0xB010}, {0x100A, 0}, {0x1009, 0x419E}, {0x1007, 0x89F1}}},  // below 100 % as 100 %
      {250, {{0x100B, 0xB030}, {0x100A, 0}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},
      {1650, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},  // k = 31
      {1700, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}},  // k = 32
      {2100, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0xA9F1}}},
      {5000, {{0x100B, 0xB1F0}, {0x100A, 7}, {0x1009, 0xC19E}, {0x1007, 0xA9F1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowsOf(GainList2(c.gain, false)), c.rows) << c.gain;
  // Outside HDR 250 % would put 0xB030 in 0x100B and 0 in 0x100A; the fixed 0xB010 and 4 show that
  // the HDR path ignores those fields.
  EXPECT_EQ(RowsOf(GainList2(250, true)), (Rows{{0x100B, 0xB010}, {0x100A, 4}, {0x1009, 0xC19E}, {0x1007, 0x89F1}}));
  struct Step {
    uint32_t gain;
    StepGain2 g;
  };
  // The fine part rises with the gain to 63 at 1700 %, after which the coarse part moves from 34
  // to 42. 2200 % equals 2100 %, and 10 % equals 100 %.
  for (const Step& s : {Step{100, {3, 34}}, Step{250, {7, 34}}, Step{1700, {63, 34}}, Step{2100, {63, 42}},
                        Step{2200, {63, 42}}, Step{10, {3, 34}}}) {
    EXPECT_EQ(StepGainOf2(s.gain), s.g) << s.gain;
  }
}

using Record = testing::Record<Variant2Row>;

// Each model appears once with USB 3 and once without, because the bus selects the extension table
// and with it the line length. A test must take its timing from the driver or from the record, not
// from a constant.
const Record kRecords[] = {
    {"M13D6", 636, "SIM-M13D6", true, &kD02, "M13D6"},
    {"M13D6_USB2", 637, "SIM-M13D6-USB2", false, &kD02, "M13D6"},
    {"M12F0", 827, "SIM-M12F0", true, &kD09, "M12F0"},
    {"M12F0_USB2", 828, "SIM-M12F0-USB2", false, &kD09, "M12F0"},
};

using testing::kFramePeriodUs;

class Variant2DriverTest : public testing::Family2048SimTest<CCooledD02, Variant2Row> {
 protected:
  const Variant2Row& Row() const { return TheRow(); }
};

TEST_P(Variant2DriverTest, OpensOnItsChipIdWithItsCapabilities) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().family);
  CCooledD02& d = OpenRecord();
  EXPECT_EQ(d.version(), 0x0500);
  EXPECT_EQ(d.GetCaps(), Earlier() ? 0x3000002Bu : 0x30004023u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  // Another chip id must make the open fail before any register is written, which the empty write
  // list confirms.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1291), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

// Each of the four starts opens its own camera and unplugs it at the end, so the checks that count
// from trace position 0 see one session only.
TEST_P(Variant2DriverTest, StartsAtBothResolutionsAndDepthsWithTheLinkTrained) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(4)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t side = index == 0 ? 2048 : 1024;
      CCooledD02& d = Started(index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      // Exactly one acknowledgement means the link trained at once, without further polls.
      EXPECT_EQ(ValuesOf(0, Row().training_ack), Values{0x3B32});
      EXPECT_EQ(Reg(Map().apply), 1u);
      EXPECT_EQ(Reg(Map().win_columns), side);
      // Both passes expect 2048 rows: full resolution asks for them directly, and the binned one
      // for 2 x 1024. The readout is then 2048 + 12 = 2060 in both.
      EXPECT_EQ(Reg(Map().win_rows), 2048u);  // twice the rows binned
      EXPECT_EQ(Reg(Map().win_row), 1u);      // the first row counted from 1
      EXPECT_EQ(Reg(Map().readout_rows), 2060u);
      EXPECT_EQ(Reg(Map().resolution), index);
      EXPECT_EQ(Reg(Map().denoise_control), Earlier() ? 0u : 8u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      // The ring is sized from the output side, 1024 when binned, and not from the 2048 rows read
      // off the sensor.
      EXPECT_EQ(Reg(Map().ring[0]), DdrRingOf(Map(), side, side, deep, false).frames);
      EXPECT_EQ(d.extension(), ExtensionOf2(d.m_speed, Usb3(), index, deep));
      EXPECT_EQ(Reg(Row().extension_register), d.extension());
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, side, side, deep ? 2 : 1, buffer_), kFramePeriodUs);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      // The comparison covers order as well as values, so moving a write within the stop sequence
      // fails here.
      const WriteList stop = Earlier() ? WriteList{{0x0A00, 0}, {0x1000, 1}, {0x4700, 0}, {0xE000, 0}, {0x8E00, 0}}
                                       : WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}};
      EXPECT_EQ(Writes(mark), stop);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The states 0, 1 and 2 are three ways of not being trained. Only state 1 is acknowledged, once
// for each of the ten polls, and the start still fails.
TEST_P(Variant2DriverTest, ALinkThatNeverTrainsFailsTheStartWithTheTimeoutLine) {
  for (const uint16_t state : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(state);
    const ostrel::testing::CollectedTrace trace;
    EXPECT_EQ(StartUntrained(state), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, " + std::to_string(state)), 1u);
    // The later model restarts the link from the second poll on; the earlier never does.
    EXPECT_EQ(ValuesOf(0, Map().train_restart).size(), Earlier() ? 0u : 8u);
    // The later model's 18 starts are the ten polls plus its 8 restarts.
    EXPECT_EQ(ValuesOf(0, Map().train_start).size(), Earlier() ? 10u : 18u);
    EXPECT_EQ(ValuesOf(0, Row().training_ack).size(), state == 1 ? 10u : 0u);
    // InitSensor returns as soon as training fails, so neither the window nor the closing 0xEE00
    // write may appear.
    EXPECT_TRUE(ValuesOf(0, Map().win_columns).empty());
    EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
    Unplug();
  }
}

TEST_P(Variant2DriverTest, ExposureGainAndSequencer) {
  CCooledD02& d = Started();
  const uint32_t line = d.line_ticks();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Exposure2 e = ExposureOf2(1000, 50.0, line, 2048);
  EXPECT_EQ(Reg(Map().expo_lo), e.lines);
  // 1000 us x 50 = 50000 ticks fits in 16 bits, so the low word alone carries the whole count.
  EXPECT_EQ(Reg(0xEC10), 50000u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), e.p);
  // The later model repeats P in this word while the earlier one sends V, which is small enough
  // here for the two lower registers to hold it.
  EXPECT_EQ(Reg(0xEC0C) << 16 | Reg(0xEC25), Earlier() ? uint32_t(e.v) : e.p);
  ASSERT_EQ(d.SetExpoGainInternal(250), S_OK);
  EXPECT_EQ(Reg(0x100B), 0xB030u);
  EXPECT_EQ(Reg(0x1009), 0xC19Eu);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 1700), S_OK);
  // Both models must produce the same three writes although one sends a register list and the
  // other single writes. The fine register comes from the row, while the coarse one is 0xEC43 for
  // both.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {Row().sequencer[6], 63}, {0xEC43, 34}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(3, 1000), S_OK);
  // The lines and ticks are below 65536, so their high words are 0. P is larger and fills both of
  // its registers.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 3}, {Row().sequencer[0], e.p >> 16}, {Row().sequencer[1], e.p & 0xFFFF},
                                     {Row().sequencer[2], 0}, {Row().sequencer[3], e.lines}, {Row().sequencer[4], 0},
                                     {Row().sequencer[5], 50000}}));
  // A refused step index ends the sequencer gain there.
  cam->SetFaults({.stall_next = 1});
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSequencerGain(2, 100)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC43).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant2DriverTest, RegionAndTriggerCountedStoppedAndContinuous) {
  CCooledD02& d = Started(0, 0, 1);
  // The requested region is 40 x 8, below the minimum of 128 x 16. It grows leftwards from the
  // right edge, 2040 - 128 = 1912, and downwards from row 0 to 16.
  EXPECT_EQ(d.AlignRoi({2000, 0, 2040, 8}), (RoiRect{1912, 0, 2040, 16}));
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(Map().frames), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  // The count goes to the trigger block and to the frames register alike, and the pulse that fires
  // it is the 0, 1, 0 on 0xEC0A.
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, Map().frames), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());  // the exposure again
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 2048, 2048, 1, buffer_), kFramePeriodUs);
  mark = cam->trace().Mark();
  // A count of 0 is refused before anything reaches the camera.
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  // For 0xFFFF the frames register is cleared first and then set, unlike the single write for a
  // count of 3.
  EXPECT_EQ(ValuesOf(mark, Map().frames), (Values{0, 0xFFFF}));
  // The argument of SetTriggerMode is the previous mode and the driver ignores it; the new mode
  // has to be stored in the field beforehand, as here.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (Values{0, 0}));  // the sequencer off twice
  EXPECT_EQ(Reg(0xEC00), 0u);
  // The region is 200 - 16 = 184 columns by 40 - 8 = 32 rows, already large enough to be kept. Its
  // first row, 8, is written as 9.
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 200, 40}));
  EXPECT_EQ(Reg(Map().win_columns), 184u);
  EXPECT_EQ(Reg(Map().win_row), 9u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 184, 32, 1, buffer_), kFramePeriodUs);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant2DriverTest, CoolerFanHeaterThermometerAndVoltage) {
  CCooledD02& d = OpenRecord();
  ExpectTheRowsCooling(d, 2, 300, 3, 150);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A stop whose write after the halted stream fails still resumes the stream and answers the
// failure (it used to leave the stream halted).
TEST_P(Variant2DriverTest, AFailedStopStillResumesTheStream) {
  testing::ExpectAFailedStopResumes(Started(0), *cam, 0x01, kTriggerEngine);
}

// Every TEST_P above runs once for each of the four records, so its expectations must hold for
// both models on both buses.
INSTANTIATE_TEST_SUITE_P(Records, Variant2DriverTest, ::testing::ValuesIn(kRecords),
                         testing::RecordName<Variant2Row>);

}  // namespace
}  // namespace ostrel::models::cooled_d
