// Sensor variant 3 of the 2048 x 2048 family (CCooledD03 on map 2, CCooledD10 on map 1):
// its arithmetic against the numbers the camera documents (lines and frame timing over
// 518 + E ticks of 25 MHz, the later model's 237-tick offset, the sequencer's period over
// 560 + E, the speed extensions, the seven gain steps and their words, the windows), and
// the driver on the simulated cameras of both records of both models: open, start at
// both resolutions and depths with the link trained, frames paced and stamped, links
// that never train, the exposure before the first speed, gain and sequencer, the trigger
// block with its priming frame and the frames per trigger the camera reads back, cooler,
// fan, heater and thermometer, stop.
#include "models/common/family_2048_variant_3.h"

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

TEST(Variant3, LaterModelsExposureCountsFrom237Ticks) {
  struct Case {
    uint32_t t, line;
    uint16_t h;
    uint32_t lines, p;
  };
  const Case cases[] = {
      {10, 548, 2048, 1, 2 * 548 * (2048 + 72 - 1)},  // (250 - 237) / 548 rounds to 0: one line
      {100, 548, 2048, 4, 2319136},                   // 2263 / 548 = 4.13
      {5, 548, 2048, 1, 2 * 548 * 2119},              // before the offset: negative, one line
      {100, 518, 2048, 4, 2 * 518 * 2116},            // the line before the first speed: 518 ticks
      {1000000, 548, 2048, 45620, 2 * 548 * 61},      // past the frame: 61 lines
      {100, 0, 2048, 2263, 0},                        // a line of 0 ticks counts as one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " us over " << c.line);
    const Exposure2 e = ExposureOf3(c.t, 25.0, c.line, c.h);
    EXPECT_EQ(e.ticks, uint64_t(c.t) * 25);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.p, c.p);
  }
  // The earlier model's over the same line: the variant-2 rule at 25 MHz.
  const Exposure2 earlier = ExposureOf2(100, 25.0, 548, 2048);
  EXPECT_EQ(earlier.lines, 5u);  // 2500 / 548 + 0.5
  EXPECT_EQ(earlier.v, 1122852u);
  EXPECT_EQ(earlier.p, 1126140u);
  EXPECT_EQ(ExposureOf2(100, 25.0, 518, 2048).lines, 5u);  // before the first speed
  EXPECT_EQ(ExposureOf2(100, 25.0, 0, 2048).lines, 2500u);  // a line of 0 ticks counts as one
  // The sequencer's period counts 560 + E whatever the model.
  EXPECT_EQ(StepPeriodOf3(30, 5, 2048), 590u * 2055);
  EXPECT_EQ(StepPeriodOf3(30, 2060, 2048), 590u);
  EXPECT_EQ(StepPeriodOf3(0, 1, 16), 560u * 27);
}

TEST(Variant3, SpeedExtensionsByBusResolutionAndDepth) {
  struct Speed {
    uint16_t speed;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t e;
  };
  for (const Speed& s : {Speed{0, true, 0, true, 1040}, Speed{1, true, 1, false, 518}, Speed{3, true, 0, false, 30},
                         Speed{9, true, 0, false, 30}, Speed{0, false, 0, true, 22716}, Speed{1, false, 0, false, 5290},
                         Speed{2, false, 1, true, 1418}, Speed{3, false, 1, false, 208},
                         Speed{7, false, 0, true, 5290}}) {
    EXPECT_EQ(ExtensionOf3(s.speed, s.usb3, s.resolution, s.deep), s.e) << s.speed << " " << s.usb3;
  }
}

TEST(Variant3, SevenGainStepsAndTheirWords) {
  struct Step {
    uint16_t gain;
    uint8_t later, earlier;
  };
  const Step steps[] = {{0, 4, 1},     {100, 4, 1},   {120, 4, 1},   {128, 4, 1},   {129, 1, 1},
                        {248, 1, 1},   {249, 2, 2},   {367, 2, 2},   {368, 3, 3},   {369, 3, 3},
                        {370, 5, 5},   {494, 5, 5},   {495, 6, 6},   {724, 6, 6},   {725, 7, 7},
                        {65535, 7, 7}};
  for (const Step& s : steps) {
    EXPECT_EQ(GainToStepC(s.gain), s.later) << s.gain;
    EXPECT_EQ(GainToStep(s.gain), s.earlier) << s.gain;
  }
  struct Words {
    uint16_t gain;
    bool flag;  // the later model: HDR conversion gain; the earlier: low conversion gain
    Rows later, earlier;
  };
  const Words words[] = {
      {120, false, {{0x100C, 0x0A61}, {0x100D, 0x2652}}, {{0x100C, 0xAA69}, {0x100D, 0x2004}}},
      {120, true, {{0x100C, 0x8A61}, {0x100D, 0x2647}}, {{0x100C, 0xAA69}, {0x100D, 0x24C4}}},
      {300, false, {{0x100C, 0x0A61}, {0x100D, 0x2649}}, {{0x100C, 0x2A69}, {0x100D, 0x2009}}},
      {725, false, {{0x100C, 0x8A61}, {0x100D, 0x265F}}, {{0x100C, 0xAA69}, {0x100D, 0x201F}}},
      {800, true, {{0x100C, 0x8A61}, {0x100D, 0x2647}}, {{0x100C, 0xAA69}, {0x100D, 0x24DF}}},
  };
  for (const Words& w : words) {
    EXPECT_EQ(RowsOf(GainList3(w.gain, w.flag)), w.later) << w.gain;
    EXPECT_EQ(RowsOf(GainList3Earlier(w.gain, w.flag)), w.earlier) << w.gain;
  }
}

TEST(Variant3, WindowsOfBothModels) {
  // The earlier model reads half the rows plus 7 unbinned, the rows plus 7 binned.
  EXPECT_EQ(RowsOf(WindowList3(200, 100, 16, 8, false, true)),
            (Rows{{0xA800, 8}, {0xA400, 100}, {0xA600, 16}, {0xA200, 200}, {0x8000, 12}, {0x6200, 57}}));
  EXPECT_EQ(RowsOf(WindowList3(200, 100, 16, 8, true, true)),
            (Rows{{0xA800, 8}, {0xA400, 200}, {0xA600, 16}, {0xA200, 200}, {0x8000, 20}, {0x6200, 107}}));
  // The later model's rows from 0, the readout three lower and 13 longer.
  EXPECT_EQ(RowsOf(WindowList3(2048, 2048, 0, 0, false, false)),
            (Rows{{0x0B00, 0}, {0x0900, 2048}, {0x0A00, 0}, {0x0800, 2048}, {0x1F08, 3}, {0x1F09, 2061}}));
  EXPECT_EQ(RowsOf(WindowList3(200, 100, 16, 8, true, false)),
            (Rows{{0x0B00, 16}, {0x0900, 200}, {0x0A00, 16}, {0x0800, 200}, {0x1F08, 19}, {0x1F09, 213}}));
}

using Record = testing::Record<Variant3Row>;

const Record kRecords[] = {
    {"M13D8", 638, "SIM-M13D8", true, &kD03, "M13D8"},
    {"M13D8_USB2", 639, "SIM-M13D8-USB2", false, &kD03, "M13D8"},
    {"M12F2", 829, "SIM-M12F2", true, &kD10, "M12F2"},
    {"M12F2_USB2", 830, "SIM-M12F2-USB2", false, &kD10, "M12F2"},
};

using testing::kFramePeriodUs;

class Variant3DriverTest : public testing::Family2048SimTest<CCooledD03, Variant3Row> {
 protected:
  const Variant3Row& Row() const { return TheRow(); }
  uint32_t Priming() const { return Row().priming_us; }
  // Frames per trigger last written since `mark`.
  uint32_t LastCount(size_t mark) const {
    const Values v = ValuesOf(mark, 0xEC03);
    return v.empty() ? 0xFFFFFFFFu : v.back();
  }
};

TEST_P(Variant3DriverTest, OpensOnItsChipIdWithItsCapabilities) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().family);
  CCooledD03& d = OpenRecord();
  EXPECT_EQ(d.version(), 0x0500);
  EXPECT_EQ(d.GetCaps(), Earlier() ? 0x3000002Bu : 0x30000023u);
  EXPECT_EQ(d.line_ticks(), 518u);  // no speed yet
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x1291), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Variant3DriverTest, StartsAtBothResolutionsAndDepthsWithTheLinkTrained) {
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(4)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << " format " << int(format));
      const bool deep = format != 0;
      const uint32_t side = index == 0 ? 2048 : 1024;
      CCooledD03& d = Started(index, format);
      EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
      if (Earlier()) {
        EXPECT_EQ(Reg(0x104F), 0x0715u);  // conversion gain 0
        EXPECT_EQ(Reg(0x1048), 0x2Au);
        EXPECT_EQ(Reg(0x104C), 0x2A69u);
      } else {
        EXPECT_EQ(ValuesOf(0, 0x1009).front(), 0x2A00u);
        EXPECT_EQ(ValuesOf(0, 0x100C).front(), 0x0A61u);
        EXPECT_EQ(Reg(Map().denoise_control), 8u);
      }
      // No acknowledge word: neither model's nor variant 2's.
      EXPECT_TRUE(ValuesOf(0, 0x1001).empty());
      EXPECT_TRUE(ValuesOf(0, 0x1041).empty());
      EXPECT_EQ(Reg(Map().apply), 1u);
      EXPECT_EQ(Reg(Map().win_columns), side);
      EXPECT_EQ(Reg(Map().win_rows), 2048u);  // twice the rows binned
      EXPECT_EQ(Reg(Map().readout_rows), Earlier() ? 1031u : 2061u);  // half the rows + 7 unbinned
      EXPECT_EQ(Reg(Map().resolution), index);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Reg(Map().ring[0]), DdrRingOf(Map(), side, side, deep, false).frames);
      EXPECT_EQ(d.extension(), ExtensionOf3(d.m_speed, Usb3(), index, deep));
      EXPECT_EQ(Reg(Row().extension_register), d.extension() + 518);
      cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, side, side, deep ? 2 : 1, buffer_), kFramePeriodUs);
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.StopCamera(), S_OK);
      const WriteList stop = Earlier() ? WriteList{{0x0A00, 0}, {0x1000, 1}, {0x4700, 0}, {0xE000, 0}, {0x8E00, 0}}
                                       : WriteList{{0x4200, 0}, {0x4A00, 0}, {0x4500, 0}};
      EXPECT_EQ(Writes(mark), stop);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(Variant3DriverTest, TheLinkTrainsOnLongerWaitsAndNeverTrainingFailsTheStart) {
  {
    // 1 then 3 in the first poll: trained 30 + 2 ms after the start.
    CCooledD03& d = OpenWith(0x0500, {1, 3});
    const uint64_t before = win::SteadyMs();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(ValuesOf(0, Map().train_start).size(), 1u);
    EXPECT_GE(win::SteadyMs() - before, 32u);
    Unplug();
  }
  for (const uint16_t state : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(state);
    const ostrel::testing::CollectedTrace trace;
    CCooledD03& d = OpenWith(0x0500, {state});
    const uint64_t before = win::SteadyMs();
    EXPECT_EQ(d.StartCamera(0), HRESULT(0x8007001F));
    EXPECT_EQ(trace.Count("InitSensor: train state timeout, " + std::to_string(state)), 1u);
    // Both models restart the link from the second poll on, held 10 ms each.
    EXPECT_EQ(ValuesOf(0, Map().train_restart).size(), 8u);
    EXPECT_EQ(ValuesOf(0, Map().train_start).size(), 18u);
    EXPECT_GE(win::SteadyMs() - before, 10u * 30 + 8 * 10);
    EXPECT_TRUE(ValuesOf(0, Map().win_columns).empty());
    EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
    Unplug();
  }
}

// Control requests answered since `mark` before the one that wrote `value` to `reg`.
size_t RequestsBefore(camsim::SimCamera& cam, size_t mark, uint32_t reg, uint32_t value) {
  size_t requests = 0;
  for (const camsim::Op& op : cam.trace().Since(mark)) {
    if (op.kind == OpKind::kRegisterWrite && op.address == reg && op.value == value) return requests - 1;
    requests += op.kind == OpKind::kVendorRequest ? 1 : 0;
  }
  ADD_FAILURE() << "no write of " << value << " to " << reg;
  return 0;
}

// The later model's ADC words end its start when refused, before any training; the
// earlier model's are not looked at. A refused software pulse ends a trigger start.
TEST_P(Variant3DriverTest, RefusedAdcWordsAndARefusedPulse) {
  const uint32_t adc_reg = Earlier() ? 0x104F : 0x1009;
  const uint32_t adc_value = Earlier() ? 0x0715 : 0x2A00;
  size_t before = 0;
  {
    CCooledD03& d = OpenRecord();
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    before = RequestsBefore(*cam, mark, adc_reg, adc_value);
    Unplug();
  }
  {
    CCooledD03& d = OpenRecord();
    cam->SetFaults({.stall_next = 2, .stall_after = uint32_t(before)});
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    if (Earlier()) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(ValuesOf(0, Map().train_start).size(), 1u);
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_TRUE(ValuesOf(0, Map().train_start).empty());
    }
    Unplug();
  }
  CCooledD03& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  before = RequestsBefore(*cam, mark, 0xEC0A, 1);
  mark = cam->trace().Mark();
  // The host sends a refused bulk request once more: both tries refused.
  cam->SetFaults({.stall_next = 2, .stall_after = uint32_t(before)});
  EXPECT_TRUE(FAILED(d.StartSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, kMixedTrigger).empty());
}

TEST_P(Variant3DriverTest, ExposureGainConversionGainAndSequencer) {
  {
    // Before the first speed the line is 518 ticks, never 0.
    CCooledD03& d = OpenRecord();
    ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
    EXPECT_EQ(Reg(Map().expo_lo), Earlier() ? 5u : 4u);
    Unplug();
  }
  CCooledD03& d = Started();
  const uint32_t line = d.line_ticks();
  ASSERT_EQ(d.SetExpoTimeInternal(100), S_OK);
  const Exposure2 e = Earlier() ? ExposureOf2(100, 25.0, line, 2048) : ExposureOf3(100, 25.0, line, 2048);
  EXPECT_EQ(Reg(Map().expo_lo), e.lines);
  EXPECT_EQ(Reg(0xEC10), 2500u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), e.p);
  EXPECT_EQ(Reg(0xEC0C) << 16 | Reg(0xEC25), Earlier() ? uint32_t(e.v) : e.p);
  ASSERT_EQ(d.SetExpoGainInternal(120), S_OK);
  EXPECT_EQ(Reg(0x100D), Earlier() ? 0x24C4u : 0x2652u);  // the earlier model's low conversion gain
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, Map().conversion_gain), Values{1});
  if (Earlier()) {
    EXPECT_EQ(ValuesOf(mark, 0x1048), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0x104F), Values{0x0705});
    EXPECT_FALSE(ValuesOf(mark, 0x100D).empty());  // the gain again
  }
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());  // the exposure again
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 370), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {Row().sequencer[6], 6}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(3, 100), S_OK);
  const uint32_t p = StepPeriodOf3(d.extension(), e.lines, 2048);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 3}, {Row().sequencer[0], p >> 16}, {Row().sequencer[1], p & 0xFFFF},
                                     {Row().sequencer[2], 0}, {Row().sequencer[3], e.lines}, {Row().sequencer[4], 0},
                                     {Row().sequencer[5], 2500}}));
  // A refused step index ends the sequencer gain there.
  cam->SetFaults({.stall_next = 1});
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSequencerGain(2, 100)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, Row().sequencer[6]).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Variant3DriverTest, TriggerStartCountedStoppedAndContinuous) {
  CCooledD03& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(ValuesOf(0, 0xEC0A), (Values{0, 1, 0}));  // the start fires one frame
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, Map().frames), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_FALSE(ValuesOf(mark, 0xEC10).empty());  // the exposure again
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 2048, 2048, 1, buffer_), kFramePeriodUs);
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, Map().frames), (Values{0, 0xFFFF}));
  EXPECT_EQ(Reg(0xEC00), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(ValuesOf(mark, Map().frames), Values{0});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), (Values{0, 0}));  // the sequencer off twice
  EXPECT_EQ(Reg(0xEC00), 0u);
  EXPECT_EQ(LastCount(mark), 3u);  // as the camera reads it back
  // Video mode: the start flushes and pushes the exposure again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.StartSensor(), S_OK);
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 200, 40}));
  EXPECT_EQ(Reg(Map().win_columns), 184u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 184, 32, 1, buffer_), kFramePeriodUs);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The switch into a trigger mode primes one frame on a short exposure unless the
// camera's engine reads back as on (0xEA00), and ends with the frames per trigger the
// camera reads back (0xEA03).
TEST_P(Variant3DriverTest, TriggerModeSwitchPrimesAndRestoresTheCameraCount) {
  const uint32_t priming_ticks = Priming() * 25;
  CCooledD03& d = Started();
  ASSERT_EQ(d.SetBurstCount(4), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC10).front(), priming_ticks);
  EXPECT_EQ(ValuesOf(mark, Map().frames), Earlier() ? Values{0} : (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 4}));  // primed, then the count read back
  EXPECT_EQ(Reg(0xEC01), 5u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  // The engine already on: no priming frame; the mixed flag and the stored source.
  ASSERT_EQ(d.SetBurstCount(7), S_OK);
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.m_trigger_source = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{7});
  EXPECT_EQ(Reg(0xEC29), 1u);
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{2});
  // From video mode again, the engine off: primed on the software source, then the
  // stored source.
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  d.m_trigger_mode = 2;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC01), (Values{5, 2}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), (Values{1, 7}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A frames-per-trigger read-back that fails or reads 0 restores the driver's stored
// count (1 when none is stored), never 0 frames a trigger.
TEST_P(Variant3DriverTest, AnUnreadOrZeroCountRestoresTheStoredOne) {
  CCooledD03& d = Started();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);  // the camera has had no count yet: it reads back 0
  EXPECT_EQ(LastCount(mark), 1u);
  ASSERT_EQ(d.SetBurstCount(4), S_OK);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  ASSERT_EQ(d.SetBurstCount(6), S_OK);
  d.m_burst_count = 5;  // what the driver holds differs from the camera's 6
  d.m_trigger_mode = 1;
  // The legacy stop and the two requests of the 0xEA00 read answer; the two of the
  // 0xEA03 read stall.
  cam->SetFaults({.stall_next = 2, .stall_after = 3});
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  cam->SetFaults({});
  EXPECT_EQ(Reads(mark, kPrimedRegister), 2u);  // two requests a host read
  EXPECT_EQ(Reads(mark, kCountReadBack), 0u);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));  // the engine read back off
  EXPECT_EQ(LastCount(mark), 5u);
}

TEST_P(Variant3DriverTest, CoolerFanHeaterThermometerAndVoltage) {
  CCooledD03& d = OpenRecord();
  ExpectTheRowsCooling(d, 7, 150, 1, 350);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A stop whose write after the halted stream fails still resumes the stream and answers the
// failure (it used to leave the stream halted).
TEST_P(Variant3DriverTest, AFailedStopStillResumesTheStream) {
  testing::ExpectAFailedStopResumes(Started(0), *cam, 0x01, kTriggerEngine);
}

INSTANTIATE_TEST_SUITE_P(Records, Variant3DriverTest, ::testing::ValuesIn(kRecords),
                         testing::RecordName<Variant3Row>);

}  // namespace
}  // namespace ostrel::models::cooled_d
