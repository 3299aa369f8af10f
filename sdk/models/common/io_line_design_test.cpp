// The I/O-line design: the register lists of the engine's counts, the pulse and the
// sequencer steps over the 0x541A boards' row and over rows with another register map,
// another clock, 48-bit counts and register pairs; the precise frame-rate bounds with
// precise 0 and line length 0; and the count, sequencer and trigger-mode bodies on a
// recording port.
#include "models/common/io_line_design.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/sensor/sensor_test_support.h"
#include "models/common/io_family_timing.h"
#include "models/common/chip_230b_test_support.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;

// A row as a board with register pairs, another step map and no frame period has it.
constexpr IoLineRow kPairsRow{.form = IoListForm::kPairs,
                              .continuous = ContinuousRule::kLeaveTriggerMode,
                              .count_pulse = PulseForm::kRegisterByRegister,
                              .step_exposure = {{0xEC41, 0xEC42, 0}},
                              .step_gain = 0xEC40,
                              .period = {},
                              .start_line = {}};
// A row with a 72-tick clock and 48-bit exposure and read-out counts.
constexpr IoLineRow kWideRow{.ticks_per_us = 72.0,
                             .mixed = 0xEC30,
                             .exposure = {{0xEC05, 0xEC06, 0xEC09}, TickWidth::k48},
                             .readout = {{0xEC24, 0xEC29, 0xEC25}, TickWidth::k48},
                             .period = {},
                             .start_line = {}};

TEST(IoLineDesign, EngineTimingListsFollowTheRow) {
  HwList l;
  AppendEngineTiming(l, kIoLine541a,
                     {.exposure_ticks = 0x12345678, .offset_ticks = 150, .readout_ticks = 0x00ABCDEF,
                      .period_ticks = 0x01020304, .start_line = 0x00050006});
  EXPECT_EQ(PairsOf(l), (Pairs{{0xEC05, 0x1234}, {0xEC06, 0x5678}, {0xEC26, 150}, {0xEC24, 0x00AB}, {0xEC25, 0xCDEF},
                               {0xEC35, 0x0102}, {0xEC36, 0x0304}, {0xEC30, 0x0005}, {0xEC31, 0x0006}}));
  // A minute at 50 ticks is 3,000,000,000 ticks: still 32 bits. An hour saturates instead
  // of wrapping to a short exposure; the offset keeps to its 16-bit register.
  HwList hour;
  AppendEngineTiming(hour, kIoLine541a,
                     {.exposure_ticks = IoTicks(kIoLine541a, 3600e6), .offset_ticks = 0x12345});
  EXPECT_EQ(PairsOf(hour), (Pairs{{0xEC05, 0xFFFF}, {0xEC06, 0xFFFF}, {0xEC26, 0xFFFF}, {0xEC24, 0}, {0xEC25, 0},
                                  {0xEC35, 0}, {0xEC36, 0}, {0xEC30, 0}, {0xEC31, 0}}));
  // 48-bit forms stay 48 bits, top word first in the row's order.
  HwList wide;
  AppendEngineTiming(wide, kWideRow, {.exposure_ticks = IoTicks(kWideRow, 3600e6), .readout_ticks = 0x123456789ABCull});
  EXPECT_EQ(PairsOf(wide), (Pairs{{0xEC05, 0x003C}, {0xEC06, 0x5986}, {0xEC09, 0x2000}, {0xEC26, 0},
                                  {0xEC24, 0x1234}, {0xEC29, 0x5678}, {0xEC25, 0x9ABC}}));
  EXPECT_EQ(IoTicks(kWideRow, 3600e6), 259200000000ull);
  // A board without period and start-line registers writes neither.
  HwList few;
  AppendEngineTiming(few, kPairsRow, {.exposure_ticks = 700, .offset_ticks = 700, .readout_ticks = 669636});
  EXPECT_EQ(PairsOf(few), (Pairs{{0xEC05, 0}, {0xEC06, 700}, {0xEC26, 700}, {0xEC24, 10}, {0xEC25, 14276}}));
}

TEST(IoLineDesign, PeriodPulseAndSequencerSteps) {
  const struct {
    const IoLineRow* row;
    uint32_t precise;
    uint64_t want;
  } periods[] = {{&kIoLine541a, 0, 0},          {&kIoLine541a, 1, 500000000}, {&kIoLine541a, 300, 1666650},
                 {&kIoLine541a, 629, 794900}, {&kWideRow, 1, 720000000},    {&kWideRow, 0, 0}};
  for (const auto& c : periods) {
    SCOPED_TRACE(c.precise);
    EXPECT_EQ(PeriodTicks(*c.row, c.precise), c.want);
  }
  EXPECT_EQ(PairsOf(SoftwarePulseList(kIoLine541a)), (Pairs{{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_TRUE(PulseWanted(kIoLine541a, 5, false));
  EXPECT_TRUE(PulseWanted(kIoLine541a, 0, true));
  EXPECT_FALSE(PulseWanted(kIoLine541a, 0, false));
  EXPECT_FALSE(PulseWanted(kIoLine541a, 4, false));

  EXPECT_EQ(PairsOf(SequencerExposureList(kIoLine541a, 3, 0x00123456)),
            (Pairs{{0xEC52, 3}, {0xEC44, 0x0012}, {0xEC46, 0x3456}}));
  EXPECT_EQ(PairsOf(SequencerExposureList(kPairsRow, 7, 1ull << 40)),
            (Pairs{{0xEC52, 7}, {0xEC41, 0xFFFF}, {0xEC42, 0xFFFF}}));
  // The step's gain register holds the code + 1: 0 there means the ordinary gain.
  const struct {
    uint32_t gain;
    uint32_t want;
  } gains[] = {{100, 1}, {200, 61}, {0, 1}, {50, 1}, {400, 121}, {1000, 201}};
  for (const auto& c : gains) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(PairsOf(SequencerGainList(kIoLine541a, 2, c.gain)), (Pairs{{0xEC52, 2}, {0xEC43, c.want}}));
  }
  EXPECT_EQ(PairsOf(SequencerGainList(kPairsRow, 2, 200)), (Pairs{{0xEC52, 2}, {0xEC40, 61}}));
}

TEST(IoLineDesign, PreciseBoundsNeverDivideByZero) {
  const struct {
    const char* name;
    uint32_t line, precise, min_frame, want;
  } frames[] = {
      {"534 clocks at 62.9 fps is the minimum frame", 534, 629, 2208, 2210},
      {"slower than the minimum", 534, 100, 2208, 13904},
      {"faster than the minimum", 534, 1000, 2208, 2208},
      {"precise 0", 534, 0, 2208, 2208},
      {"line length 0", 0, 629, 2208, 2208},
      {"both 0", 0, 0, 2168, 2168},
      {"one frame in 10 s at the longest line", 0xFFFE, 1, 2208, 11329},
  };
  for (const auto& c : frames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PreciseFrameLines(74.25, c.line, c.precise, c.min_frame), c.want);
  }
  // Trigger mode: one read-out after the other, and the 65535-line frame plus 15 s.
  EXPECT_EQ(TriggerPreciseMax(74.25, 2568, 534), uint32_t(10000000.0 / (2568.0 * 534 / 74.25 + 1.0)));
  EXPECT_EQ(TriggerPreciseMax(74.25, 2568, 534), 541u);
  EXPECT_EQ(TriggerPreciseMax(74.25, 2568, 0), 10000000u);
  EXPECT_EQ(TriggerPreciseMax(74.25, 0, 534), 10000000u);
  EXPECT_EQ(TriggerPreciseMin(74.25, 534), uint32_t(10000000.0 / (534 * 882.6262626262626 + 15000000.0)));
  EXPECT_EQ(TriggerPreciseMin(74.25, 0), 0u);
  // Video mode: the bounds the I/O family computes (a zero divisor answers 0 and 1).
  EXPECT_EQ(MaxPreciseOf(742500000, 2208, 534), 629u);
  EXPECT_EQ(MaxPreciseOf(742500000, 2208, 0), 0u);
  EXPECT_EQ(MinPreciseOf(742500000, 534, 16777214), 1u);
  EXPECT_EQ(MinPreciseOf(742500000, 0, 16777214), 1u);
}

// ---- Bodies ----------------------------------------------------------------------------

class Lines : public CIoUsb {};

class FakeDriver : public IoLineDriver {
 public:
  explicit FakeDriver(ostrel::testing::FakePort& port) {
    lines.m_device = &port;
    lines.m_clock_factor = 50.0;
    lines.m_trigger_source = 5;
  }
  CIoUsb& IoLines() override { return lines; }
  bool IoLineMixed() override { return mixed; }
  HRESULT IoLineTriggerWriter(bool on) override {
    calls.push_back(on ? "writer on" : "writer off");
    return S_OK;
  }
  HRESULT IoLineRearm() override {
    calls.push_back("rearm");
    return S_OK;
  }
  HRESULT IoLineReapply() override {
    calls.push_back("reapply");
    return S_OK;
  }
  Lines lines;
  bool mixed = false;
  std::vector<std::string> calls;
};

// The port's calls as text: "w reg=value", "bulk n" (pairs), "out 0x22 n" (triples).
std::vector<std::string> Calls(const ostrel::testing::FakePort& port) {
  std::vector<std::string> out;
  for (const auto& op : port.ops) {
    char text[64];
    if (op.kind == "w") {
      std::snprintf(text, sizeof(text), "w %04X=%u", op.reg, op.value);
    } else if (op.kind == "bulk") {
      std::snprintf(text, sizeof(text), "bulk %zu", op.words.size() / 2);
    } else if (op.kind == "out") {
      std::snprintf(text, sizeof(text), "out %02X %zu", op.request, op.data.size() / 6);
    } else {
      std::snprintf(text, sizeof(text), "%s", op.kind.c_str());
    }
    out.emplace_back(text);
  }
  return out;
}

using Texts = std::vector<std::string>;

TEST(IoLineDesign, FrameCountsAndThePulse) {
  const struct {
    const char* name;
    const IoLineRow* row;
    uint8_t source;
    bool mixed;
    uint16_t count;
    Texts port, calls;
  } cases[] = {
      {"5 frames from the software source", &kIoLine541a, 5, false, 5, {"w EC03=5", "out 22 3"}, {}},
      {"5 frames from an external line", &kIoLine541a, 0, false, 5, {"w EC03=5"}, {}},
      {"5 frames from a line with the mixed trigger", &kIoLine541a, 1, true, 5, {"w EC03=5", "out 22 3"}, {}},
      {"continuous goes to the count register directly", &kIoLine541a, 5, false, 0xFFFF,
       {"w EC03=65535", "out 22 3"}, {}},
      {"continuous from a line", &kIoLine541a, 2, false, 0xFFFF, {"w EC03=65535"}, {}},
      {"0 re-arms", &kIoLine541a, 5, false, 0, {}, {"rearm"}},
      {"pairs: pulse register by register", &kPairsRow, 5, false, 5,
       {"w EC03=5", "w EC0A=0", "w EC0A=1", "w EC0A=0"}, {}},
      {"pairs: continuous leaves trigger mode", &kPairsRow, 5, false, 0xFFFF, {}, {"writer off"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ostrel::testing::FakePort port;
    FakeDriver d(port);
    d.lines.m_trigger_source = c.source;
    d.mixed = c.mixed;
    EXPECT_EQ(TriggerFramesIoLine(d, *c.row, c.count), S_OK);
    EXPECT_EQ(Calls(port), c.port);
    EXPECT_EQ(d.calls, c.calls);
  }
  // A refused count is answered and sends no pulse; a refused pulse is answered.
  for (const int fail_at : {0, 1}) {
    SCOPED_TRACE(fail_at);
    ostrel::testing::FakePort port;
    port.fail_at = fail_at;
    FakeDriver d(port);
    EXPECT_EQ(TriggerFramesIoLine(d, kIoLine541a, 5), E_GEN_FAILURE);
    EXPECT_EQ(Calls(port), fail_at == 0 ? Texts{} : Texts{"w EC03=5"});
  }
  // The pulse as one list in pairs form goes by request 0xDA.
  ostrel::testing::FakePort port;
  EXPECT_EQ(SendSoftwarePulse(port, kPairsRow, PulseForm::kOneList), S_OK);
  EXPECT_EQ(Calls(port), Texts{"bulk 3"});
  EXPECT_EQ(port.ops[0].words, (std::vector<uint16_t>{0xEC0A, 0, 0xEC0A, 1, 0xEC0A, 0}));
}

TEST(IoLineDesign, SequencerAndTriggerModes) {
  {
    ostrel::testing::FakePort port;
    FakeDriver d(port);
    EXPECT_EQ(SetSequencerIoLine(d, kIoLine541a, 1), S_OK);
    EXPECT_EQ(SetSequencerIoLine(d, kIoLine541a, 0), S_OK);
    EXPECT_EQ(Calls(port), (Texts{"w EC50=1", "w EC50=0"}));
    EXPECT_EQ(d.calls, Texts{"reapply"});  // only once it is off
  }
  {
    ostrel::testing::FakePort port;
    port.fail_at = 0;
    FakeDriver d(port);
    EXPECT_EQ(SetSequencerIoLine(d, kIoLine541a, 0), E_GEN_FAILURE);
    EXPECT_TRUE(d.calls.empty());
  }
  {
    ostrel::testing::FakePort port;
    FakeDriver d(port);
    d.lines.m_trigger_source = 2;
    EnterTriggerModeIoLine(d, kIoLine541a, 1);
    EXPECT_EQ(d.lines.m_trigger_source, 5);  // the software source is remembered
    d.mixed = true;
    EnterTriggerModeIoLine(d, kIoLine541a, 2);
    EnterTriggerModeIoLine(d, kWideRow, 2);
    EXPECT_EQ(LeaveTriggerWritesIoLine(d, kIoLine541a), S_OK);
    EXPECT_EQ(Calls(port), (Texts{"w EC01=5", "w EC29=1", "w EC30=1", "w EC29=0", "w EC50=0"}));
    EXPECT_EQ(d.calls, (Texts{"writer on", "writer on", "writer on"}));
  }
  {
    ostrel::testing::FakePort port;
    EXPECT_EQ(SetDdrRealtimeIoLine(port, 1, 101), S_OK);
    EXPECT_EQ(SetDdrRealtimeIoLine(port, 0, 101), S_OK);
    EXPECT_EQ(SetDdrRealtimeIoLine(port, 0, 25, 0xE200), S_OK);
    EXPECT_EQ(Calls(port), (Texts{"w B600=0", "w B600=101", "w E200=25"}));
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
