// The cooled I/O-line camera: its register lists as data (exposure units, gain laws,
// windows, frame memory, speed, cooler, fan, offset), then on the simulated camera on
// the virtual clock its open, start, trigger, cooler switch, readings and frame read,
// with the mended faults tested where they bit: a start that failed answered 0, a
// cooler switch that failed answered 0 and marked the cooler on.
#include "models/ccd/ccd_b03.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/usb/usb_test_support.h"
#include "base/usb/vendor_request.h"
#include "models/ccd/frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::ccd {
namespace {

using camsim::ResponderKind;
using camsim::Space;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

std::vector<std::string> Shown(const B03Writes& writes) {
  static constexpr const char* kOps[] = {"reg", "bulk", "pause", "ddr-flush", "stream-reset", "legacy"};
  std::vector<std::string> out;
  for (const B03Write& w : writes) {
    std::string line = kOps[size_t(w.op)];
    if (w.op == B03Op::kReg) line += " " + std::to_string(w.reg) + " = " + std::to_string(w.value);
    if (w.op == B03Op::kPause || w.op == B03Op::kLegacyInit) line += " " + std::to_string(w.value);
    for (size_t i = 0; i < w.pairs; ++i)
      line += " {" + std::to_string(w.bulk[i].reg) + ", " + std::to_string(w.bulk[i].value) + "}";
    out.push_back(line + (w.checked ? "" : " (unchecked)"));
  }
  return out;
}

const FrameRow& RowB03() {
  const auto rows = FrameRows();
  const auto it = std::find_if(rows.begin(), rows.end(), [](const FrameRow& r) { return r.label == "CcdB03"; });
  return *it;
}

// ---- Lists -----------------------------------------------------------------------------

TEST(CcdB03Lists, ExposureInUnitsOfFourMicrosecondsAtLeastFive) {
  struct Case {
    uint32_t us;
    uint16_t high, low;
  };
  const Case cases[] = {{0, 0, 5}, {10, 0, 5}, {23, 0, 5}, {24, 0, 6}, {400000, 1, 0x86A0},
                        {0xFFFFFFFF, 0x3FFF, 0xFFFF}};
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(CcdB03ExposureWrites(c.us)), Shown({B03Bulk({{0xEC05, c.high}, {0xEC06, c.low}, {0xEC25, 0x1000}})}))
        << c.us;
  }
}

TEST(CcdB03Lists, GainCodeByFpgaGeneration) {
  struct Case {
    uint16_t gain;
    uint16_t fpga;
    uint16_t code;
  };
  const Case cases[] = {
      {100, 0x200, 0},  {600, 0x200, 63}, {200, 0x200, 37}, {300, 0x0300, 50},
      // Below unity counts as unity: no negative code, no division by 0.
      {50, 0x200, 0},   {0, 0x200, 0},
      {100, 0x1FF, 55}, {109, 0x1FF, 55}, {110, 0x1FF, 59}, {129, 0x1FF, 59},
      {130, 0x1FF, 61}, {149, 0x1FF, 61}, {150, 0x1FF, 63}, {600, 0, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CcdB03GainCode(c.gain, c.fpga), c.code) << c.gain << " at FPGA " << c.fpga;
  }
  EXPECT_EQ(Shown(CcdB03GainWrites(600, 0x200)), Shown({B03Reg(0xEC80, 63)}));
}

TEST(CcdB03Lists, WindowOfEachResolutionAndBeyond) {
  struct Case {
    uint8_t index;
    uint16_t binning, skip, width, height;
  };
  const Case cases[] = {{0, 0, 0, 2688, 2200}, {1, 1, 0, 1344, 1100}, {2, 2, 1, 896, 732},
                        {3, 3, 2, 672, 550},   {4, 0, 0, 2688, 2200}, {255, 0, 0, 2688, 2200}};
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(CcdB03WindowWrites(CcdB03WindowOf(c.index))),
              Shown({B03Bulk({{0xEC97, c.binning}, {0x0A00, c.skip}, {0x0B00, 0}, {0x0800, c.width},
                              {0x0900, c.height}})}))
        << int(c.index);
  }
}

TEST(CcdB03Lists, FrameMemoryBySizeAndDepth) {
  struct Case {
    uint32_t width, height;
    bool deep;
    B03FrameMemory memory;
  };
  const Case cases[] = {
      {2688, 2200, false, {.frame_bytes = 5917704, .ddr_frames = 85, .blocks = 11550, .remainder = 8}},
      {2688, 2200, true, {.frame_bytes = 11831304, .ddr_frames = 42, .blocks = 23100, .remainder = 8}},
      {1344, 1100, false, {.frame_bytes = 1482504, .ddr_frames = 344, .blocks = 2887, .remainder = 40}},
      {672, 550, false, {.frame_bytes = 373704, .ddr_frames = 1369, .blocks = 722, .remainder = 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(CcdB03FrameMemoryOf(c.width, c.height, c.deep), c.memory) << c.width;
}

TEST(CcdB03Lists, SpeedProgramsTheFrameMemoryThenTheSpeedSwitch) {
  struct Case {
    const char* name;
    bool realtime, deep;
    uint16_t speed;
    uint16_t frames;
    std::array<B03Pair, kB03BulkPairs> memory;
    uint16_t remainder, blocks, speed_switch;
  };
  const Case cases[] = {
      {"8-bit at speed 1", false, false, 1, 85,
       {{{0xB600, 85}, {0xB800, 0x3EA8}, {0xBA00, 0x4C08}, {0xBC00, 0x5A}, {0xBE00, 0x1DFB}}}, 8, 11550, 0},
      // In real-time delivery the camera keeps no frames.
      {"deep, real time, speed 2", true, true, 2, 42,
       {{{0xB600, 0}, {0xB800, 0x5150}, {0xBA00, 0x8808}, {0xBC00, 0xB4}, {0xBE00, 0x1D9E}}}, 8, 23100, 1},
  };
  for (const Case& c : cases) {
    CcdB03State state;
    state.realtime = c.realtime;
    const B03SpeedPlan plan = CcdB03SpeedWrites(state, c.deep, c.speed);
    EXPECT_EQ(plan.ddr_frames, c.frames) << c.name;
    const auto& m = c.memory;
    EXPECT_EQ(Shown(plan.writes),
              Shown({B03Bulk({m[0], m[1], m[2], m[3], m[4]}, false), B03Reg(0x5A00, c.remainder, false),
                     B03Reg(0x5C00, c.blocks, false), B03Reg(0x5E00, 0, false), B03Reg(0x0700, c.speed_switch)}))
        << c.name;
  }
  EXPECT_EQ(Shown(CcdB03RealtimeWrites(true, 85)), Shown({B03Reg(0xB600, 0)}));
  EXPECT_EQ(Shown(CcdB03RealtimeWrites(false, 85)), Shown({B03Reg(0xB600, 85)}));
}

TEST(CcdB03Lists, CoolerSwitchFanAndTarget) {
  EXPECT_EQ(Shown(CcdB03TecWrites(true)),
            Shown({B03Reg(0x4200, 0), B03Pause(20), B03Reg(0x4900, 0), B03Pause(20), B03Reg(0x4400, 0), B03Pause(20),
                   B03Reg(0x4800, 50), B03Pause(20), B03Reg(0x4200, 1)}));
  EXPECT_EQ(Shown(CcdB03TecWrites(false)), Shown({B03Reg(0x4200, 0), B03Pause(20), B03Reg(0x4500, 0)}));
  for (const int32_t level : {1, 3, -1}) {
    EXPECT_EQ(Shown(CcdB03FanWrites(level)), Shown({B03Pause(20), B03Reg(0x4900, 0)})) << level;
  }
  EXPECT_EQ(Shown(CcdB03FanWrites(0)),
            Shown({B03Pause(20), B03Reg(0x4200, 0, false), B03Pause(20), B03Reg(0x4A00, 0, false), B03Pause(20),
                   B03Reg(0x4500, 0)}));
  const std::pair<int32_t, uint16_t> targets[] = {{-100, 0xFF9C}, {250, 250}, {0, 0}, {-1, 0xFFFF},
                                                  {-2730, 62806}, {-32768, 0x8000}};
  for (const auto& [tenths, code] : targets) EXPECT_EQ(CcdB03TecTargetCode(tenths), code) << tenths;
  EXPECT_EQ(Shown(CcdB03TecTargetWrites(-100)), Shown({B03Pause(20), B03Reg(0x4300, 0xFF9C)}));
}

TEST(CcdB03Lists, AdOffsetAndStop) {
  const std::pair<int16_t, uint16_t> offsets[] = {{-5, 0x50FB}, {5, 0x5105}, {-1, 0x50FF}, {0, 0x5100}};
  for (const auto& [offset, value] : offsets) {
    EXPECT_EQ(Shown(CcdB03AdOffsetWrites(offset)), Shown({B03Reg(0xEC81, value)})) << offset;
  }
  EXPECT_EQ(Shown(CcdB03StopWrites()), Shown({B03Reg(0x0100, 0, false), B03Pause(10)}));
}

// ---- On the simulated camera ----------------------------------------------------------

// The I/O part as the driver carries it: traffic through the camera's USB part, the
// mix-in's software source.
struct B03TestIo final : CIoUsb {
  explicit B03TestIo(CUsb& usb) {
    m_device = &usb.Port();
    m_trigger_source = 5;
  }
};

constexpr std::array<camsim::Responder, 3> kB03Responders = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x695A},
    {Space::kRegister, 0xFE00, ResponderKind::kConstant, 0x0203},
    {Space::kRegister, 0x4000, ResponderKind::kTemperature},
}};

class CcdB03Sim : public CUsbSimTest {
 protected:
  void SetUp() override { Plug(kB03Responders); }
  void Plug(std::span<const camsim::Responder> responders) {
    profile = *camsim::FindProfile("SIMCCD");
    profile.responders = responders;
    profile.ready_delay_ms = 0;
    profile.feature_level = 0x38;
    cam = &sim.Plug(profile);
    usb = Make(sim.Path(*cam));
    io = std::make_unique<B03TestIo>(*usb);
  }
  HRESULT Open() { return OpenCcdB03(*usb, RowB03(), state); }
  Pairs Written(size_t mark) const {
    Pairs out;
    for (const auto& [space, address, value] : cam->trace().WritesSince(mark, Space::kRegister))
      out.emplace_back(address, value);
    return out;
  }
  size_t Mark() const { return cam->trace().Mark(); }
  // When the camera saw each register write since `mark`, in ms on the virtual clock.
  std::vector<uint64_t> WrittenAtMs(size_t mark) const {
    std::vector<uint64_t> out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      if (op.space == Space::kRegister) out.push_back(op.time_ns / 1'000'000);
    }
    return out;
  }
  // The pipeline's forced speed set, as the driver's SetSpeed reaches it.
  std::function<HRESULT()> SetSpeed(bool deep = false, uint16_t speed = 0) {
    return [this, deep, speed] { return CcdB03SetSpeed(*usb, state, deep, speed); };
  }

  camsim::Profile profile;
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<CUsb> usb;
  std::unique_ptr<B03TestIo> io;
  CcdB03State state;
};

// The frame-memory flush as the camera sees it.
const Pairs kFlush = {{0xB200, 1}, {0xB200, 0}};

Pairs Joined(std::initializer_list<Pairs> parts) {
  Pairs out;
  for (const Pairs& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(CcdB03Sim, OpenKeepsTheStatusByteAndVersionWord) {
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(state.status, 0x38);
  EXPECT_EQ(state.fpga_version, 0x0203);
  uint16_t version = 0;
  EXPECT_EQ(CcdB03ReadFpgaVersion(state, &version), S_OK);
  EXPECT_EQ(version, 0x0203);
}

TEST_F(CcdB03Sim, OpenGivesUpOnAnotherIdentity) {
  static constexpr std::array<camsim::Responder, 1> kOther = {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x1234}}};
  Plug(kOther);
  state.fpga_version = 7;
  EXPECT_EQ(Open(), E_GEN_FAILURE);
  EXPECT_EQ(state.fpga_version, 7);
}

TEST_F(CcdB03Sim, StartSetsUpWindowSpeedOffsetAndRun) {
  ASSERT_EQ(Open(), S_OK);
  const CcdBState timing{.row = 3, .index = 1};
  const size_t mark = Mark();
  EXPECT_EQ(CcdB03StartCamera(*usb, *io, state, timing, {.set_speed = SetSpeed(), .ad_offset = int16_t(-5)}), S_OK);
  EXPECT_EQ(Written(mark),
            Joined({{{0xEC97, 1}, {0x0A00, 0}, {0x0B00, 0}, {0x0800, 1344}, {0x0900, 1100}},
                    {{0xB600, 344}, {0xB800, 0xB2C0}, {0xBA00, 0x9F08}, {0xBC00, 0x16}, {0xBE00, 0x1E65}},
                    {{0x5A00, 40}, {0x5C00, 2887}, {0x5E00, 0}, {0x0700, 1}},
                    kFlush,
                    {{0xEC81, 0x50FB}, {0x0200, 0}, {0x0100, 0xFFFF}, {0xEE00, 1}}}));
  EXPECT_EQ(state.width, 1344u);
  EXPECT_EQ(state.height, 1100u);
  EXPECT_EQ(state.ddr_frames, 344);
}

TEST_F(CcdB03Sim, StartWithoutAStoredOffsetSkipsItAndATriggerModeEntersTriggerOperation) {
  ASSERT_EQ(Open(), S_OK);
  io->m_trigger_source = 2;
  const CcdBState timing{.row = 3, .index = 3, .speed = 0, .usb3 = false, .high_depth = true, .trigger_mode = 2};
  const size_t mark = Mark();
  EXPECT_EQ(CcdB03StartCamera(*usb, *io, state, timing, {.set_speed = nullptr, .ad_offset = std::nullopt}), S_OK);
  EXPECT_EQ(Written(mark),
            Joined({{{0xEC97, 3}, {0x0A00, 2}, {0x0B00, 0}, {0x0800, 672}, {0x0900, 550}},
                    kFlush,
                    {{0x0200, 1}, {0x0100, 0xFFFF}, {0xEE00, 1}},
                    {{0x0100, 0}},
                    kFlush,
                    {{0xEC00, 1}, {0x0100, 1}, {0xEC01, 2}}}));
}

TEST_F(CcdB03Sim, AFailedStartStepIsTheStartsAnswer) {
  ASSERT_EQ(Open(), S_OK);
  const CcdBState timing{.row = 3, .index = 2};
  // The window's bulk write fails (the host sends a request with data twice before it
  // gives up): nothing after it runs and the window is not kept.
  cam->SetFaults({.stall_next = 2});
  size_t mark = Mark();
  EXPECT_TRUE(FAILED(CcdB03StartCamera(*usb, *io, state, timing, {.set_speed = SetSpeed(), .ad_offset = int16_t(1)})));
  EXPECT_TRUE(Written(mark).empty());
  EXPECT_EQ(state.width, 2688u);

  // The speed set fails: its failure ends the start.
  mark = Mark();
  const auto failing_speed = [] { return E_GEN_FAILURE; };
  EXPECT_EQ(CcdB03StartCamera(*usb, *io, state, timing, {.set_speed = failing_speed, .ad_offset = int16_t(1)}),
            E_GEN_FAILURE);
  EXPECT_EQ(Written(mark), (Pairs{{0xEC97, 2}, {0x0A00, 1}, {0x0B00, 0}, {0x0800, 896}, {0x0900, 732}}));

  // The offset write fails (window bulk, flush's three requests, then the offset).
  cam->SetFaults({.stall_next = 1, .stall_after = 4});
  mark = Mark();
  EXPECT_TRUE(FAILED(CcdB03StartCamera(*usb, *io, state, timing, {.set_speed = nullptr, .ad_offset = int16_t(1)})));
  const Pairs written = Written(mark);
  EXPECT_TRUE(std::none_of(written.begin(), written.end(), [](const auto& w) { return w.first == 0xEE00; }));
}

TEST_F(CcdB03Sim, StopStopsTheRunAndWaits) {
  ASSERT_EQ(Open(), S_OK);
  cam->SetFaults({.stall_next = 1});
  const uint64_t before = win::SteadyNs();
  EXPECT_EQ(SendB03Writes(*usb, CcdB03StopWrites()), S_OK);
  EXPECT_GE(win::SteadyNs() - before, 10'000'000u);
}

TEST_F(CcdB03Sim, TriggerModesAndTriggers) {
  ASSERT_EQ(Open(), S_OK);
  int pushes = 0;
  const auto push = [&pushes] {
    ++pushes;
    return S_OK;
  };
  const Pairs enter = Joined({{{0x0100, 0}}, kFlush, {{0xEC00, 1}, {0x0100, 1}}});
  const Pairs leave = Joined({kFlush, {{0xEC00, 0}, {0x0100, 0}, {0x0100, 0xFFFF}}});
  struct Case {
    uint8_t mode;
    bool mix;
    Pairs middle;
    int pushes;
  };
  const Case cases[] = {
      {0, false, Joined({leave, {{0xEC29, 0}, {0xEC50, 0}}}), 1},
      {1, false, Joined({enter, {{0xEC01, 5}}}), 0},
      {2, true, Joined({enter, {{0xEC29, 1}}}), 0},
      {2, false, Joined({enter, {{0xEC29, 0}}}), 0},
      {3, false, {}, 0},
  };
  for (const Case& c : cases) {
    pushes = 0;
    const size_t mark = Mark();
    CcdB03SetTriggerMode(*usb, *io, c.mode, c.mix, push);
    EXPECT_EQ(Written(mark), Joined({c.middle, kFlush})) << int(c.mode);
    EXPECT_EQ(pushes, c.pushes) << int(c.mode);
  }

  size_t mark = Mark();
  EXPECT_EQ(CcdB03SoftwareTrigger(*usb, *io, 0xFFFF, false), S_OK);
  EXPECT_EQ(Written(mark), leave);
  mark = Mark();
  EXPECT_EQ(CcdB03SoftwareTrigger(*usb, *io, 0, false), S_OK);
  EXPECT_EQ(Written(mark), Joined({leave, enter, kFlush}));
}

TEST_F(CcdB03Sim, ABurstPulsesOnlyForTheSoftwareSourceOrAMixedTrigger) {
  ASSERT_EQ(Open(), S_OK);
  struct Case {
    uint8_t source;
    bool mix;
    bool pulse;
  };
  const Case cases[] = {{5, false, true}, {1, false, false}, {1, true, true}};
  for (const Case& c : cases) {
    io->m_trigger_source = c.source;
    const size_t mark = Mark();
    EXPECT_EQ(CcdB03SoftwareTrigger(*usb, *io, 3, c.mix), S_OK);
    const Pairs pulse = c.pulse ? Pairs{{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}} : Pairs{};
    EXPECT_EQ(Written(mark), Joined({{{0xEC03, 3}}, pulse})) << int(c.source) << c.mix;
    EXPECT_EQ(io->m_burst_count, 3);
  }
  // A failed burst count is the answer and no pulse follows.
  cam->SetFaults({.stall_next = 1});
  const size_t mark = Mark();
  EXPECT_TRUE(FAILED(CcdB03SoftwareTrigger(*usb, *io, 4, true)));
  EXPECT_TRUE(Written(mark).empty());
  EXPECT_EQ(io->m_burst_count, 3);
}

TEST_F(CcdB03Sim, CoolerOnMarksTheCoolerOnlyAfterTheSwitchOnWrite) {
  ASSERT_EQ(Open(), S_OK);
  size_t mark = Mark();
  EXPECT_EQ(CcdB03SetTecEnable(*usb, state, true), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}, {0x4800, 50}, {0x4200, 1}}));
  EXPECT_TRUE(state.cooler_on);

  // The drive write fails: its failure is the answer, the switch-on never goes out and
  // the cooler is not marked on.
  cam->SetFaults({.stall_next = 1, .stall_after = 3});
  mark = Mark();
  EXPECT_TRUE(FAILED(CcdB03SetTecEnable(*usb, state, true)));
  EXPECT_EQ(Written(mark), (Pairs{{0x4200, 0}, {0x4900, 0}, {0x4400, 0}}));
  EXPECT_FALSE(state.cooler_on);

  // A failed first switch-off is reported too.
  cam->SetFaults({.stall_next = 1});
  EXPECT_TRUE(FAILED(CcdB03SetTecEnable(*usb, state, false)));

  ASSERT_EQ(CcdB03SetTecEnable(*usb, state, true), S_OK);
  mark = Mark();
  EXPECT_EQ(CcdB03SetTecEnable(*usb, state, false), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x4200, 0}, {0x4500, 0}}));
  EXPECT_FALSE(state.cooler_on);
}

TEST_F(CcdB03Sim, CoolerStepsAndTargetSettle20Milliseconds) {
  ASSERT_EQ(Open(), S_OK);
  size_t mark = Mark();
  ASSERT_EQ(CcdB03SetTecEnable(*usb, state, true), S_OK);
  const std::vector<uint64_t> at = WrittenAtMs(mark);
  ASSERT_EQ(at.size(), 5u);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 20u) << "step " << i;

  mark = Mark();
  const uint64_t asked = win::SteadyNs() / 1'000'000;
  ASSERT_EQ(SendB03Writes(*usb, CcdB03TecTargetWrites(-100)), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x4300, 0xFF9C}}));
  ASSERT_EQ(WrittenAtMs(mark).size(), 1u);
  EXPECT_GE(WrittenAtMs(mark)[0] - asked, 20u);
}

TEST_F(CcdB03Sim, StoppingTheFanSwitchesTheCoolerOff) {
  ASSERT_EQ(Open(), S_OK);
  ASSERT_EQ(CcdB03SetTecEnable(*usb, state, true), S_OK);
  size_t mark = Mark();
  EXPECT_EQ(CcdB03SetFanSpeed(*usb, state, 2), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x4900, 0}}));
  EXPECT_TRUE(state.cooler_on);
  // The earlier steps' failures are dropped; only the cooler stop is reported.
  cam->SetFaults({.stall_next = 1});
  mark = Mark();
  EXPECT_EQ(CcdB03SetFanSpeed(*usb, state, 0), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x4A00, 0}, {0x4500, 0}}));
  EXPECT_FALSE(state.cooler_on);
  cam->SetFaults({.stall_next = 1, .stall_after = 2});
  EXPECT_TRUE(FAILED(CcdB03SetFanSpeed(*usb, state, 0)));
}

TEST_F(CcdB03Sim, CoolerVoltagePrimedWhileTheCoolerIsOff) {
  ASSERT_EQ(Open(), S_OK);
  // Cooler on: the register as it stands.
  state.cooler_on = true;
  ASSERT_EQ(WriteRegister(usb.get(), 0x4600, 0xABCD), S_OK);
  size_t mark = Mark();
  EXPECT_EQ(CcdB03GetTecVoltage(*usb, state), 0xABCD);
  EXPECT_TRUE(Written(mark).empty());
  // Cooler off: written to 0 twice before the read.
  state.cooler_on = false;
  mark = Mark();
  EXPECT_EQ(CcdB03GetTecVoltage(*usb, state), 0);
  EXPECT_EQ(Written(mark), (Pairs{{0x4600, 0}, {0x4600, 0}}));
  // A failed priming write or read answers -1.
  cam->SetFaults({.stall_next = 1});
  EXPECT_EQ(CcdB03GetTecVoltage(*usb, state), -1);
  state.cooler_on = true;
  cam->SetFaults({.stall_next = 4});
  EXPECT_EQ(CcdB03GetTecVoltage(*usb, state), -1);
}

TEST_F(CcdB03Sim, TemperatureInTenthsFailingAtMinus2730Degrees) {
  ASSERT_EQ(Open(), S_OK);
  struct Case {
    int32_t tenths;
    HRESULT answer;
  };
  const Case cases[] = {{255, S_OK}, {-200, S_OK}, {0, S_OK}, {-27295, S_OK}, {-27300, E_FAIL}, {-32000, E_FAIL}};
  for (const bool cooler_on : {false, true}) {
    state.cooler_on = cooler_on;
    for (const Case& c : cases) {
      cam->SetTemperatureEighths(c.tenths * 8 / 10);
      int16_t out = 1234;
      const size_t mark = Mark();
      EXPECT_EQ(CcdB03GetTemperature(*usb, state, &out), c.answer) << c.tenths;
      EXPECT_EQ(out, c.answer == S_OK ? c.tenths : 1234) << c.tenths;
      EXPECT_EQ(Written(mark).size(), cooler_on ? 0u : 2u);
    }
  }
  // A failed priming write or read: E_FAIL, `out` unchanged.
  for (const bool cooler_on : {false, true}) {
    state.cooler_on = cooler_on;
    cam->SetFaults({.stall_next = cooler_on ? 4u : 1u});
    int16_t out = 99;
    EXPECT_EQ(CcdB03GetTemperature(*usb, state, &out), E_FAIL);
    EXPECT_EQ(out, 99);
  }
}

TEST_F(CcdB03Sim, BitDepthAnswersOnlyTheReleaseOfTheFrameMemory) {
  ASSERT_EQ(Open(), S_OK);
  int speed_sets = 0;
  const auto failing_speed = [&speed_sets] {
    ++speed_sets;
    return E_FAIL;
  };
  cam->SetFaults({.stall_next = 1});
  size_t mark = Mark();
  EXPECT_EQ(CcdB03SetHighBitDepth(*usb, true, failing_speed), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x0200, 1}, {0xB200, 0}}));
  EXPECT_EQ(speed_sets, 1);
  cam->SetFaults({.stall_next = 1, .stall_after = 3});
  mark = Mark();
  EXPECT_TRUE(FAILED(CcdB03SetHighBitDepth(*usb, false, nullptr)));
  EXPECT_EQ(Written(mark), (Pairs{{0xB200, 1}, {0x0200, 0}}));
}

// ---- Frame read -------------------------------------------------------------------------

TEST(CcdB03FrameRead, ReadsTheTrailerAfterThePixelsAndDividesItsStamp) {
  CcdB03State state;
  state.fpga_version = 0x0203;
  constexpr uint32_t kWidth = 64, kHeight = 4;
  std::vector<uint8_t> buffer(kWidth * kHeight * 2 + 68, 0);
  const FrameReadPlan plan = CcdB03FramePlan(RowB03(), state, 0, 1000000, buffer.size());
  EXPECT_EQ(plan.wait_ms, 4000u);
  EXPECT_EQ(CcdB03FramePlan(RowB03(), state, 1, 1000000, buffer.size()).wait_ms, kWaitForever);

  struct Case {
    uint8_t format;
    uint32_t bytes;
  };
  const Case cases[] = {{0, kWidth * kHeight + 68}, {1, kWidth * kHeight * 2 + 68}};
  for (const Case& c : cases) {
    uint32_t asked = 0;
    const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t) {
      asked = bytes;
      const uint32_t seq = 0x01020304;
      const uint64_t ticks = 123456789;
      std::memcpy(data + bytes - 20, &seq, 4);
      std::memcpy(data + bytes - 12, &ticks, 8);
      return 1;
    };
    PlbFrame frame;
    frame.pixel_format = c.format;
    frame.data = buffer.data();
    ASSERT_EQ(ReadRawFrameWith(read, frame, kWidth, kHeight, plan), 1);
    EXPECT_EQ(asked, c.bytes);
    EXPECT_EQ(frame.trailer_length, 68u);
    EXPECT_EQ(frame.info.flag & 3u, 3u);
    EXPECT_EQ(frame.info.seq, 0x01020304u);
    EXPECT_EQ(frame.info.timestamp, 1234567u);
  }
}

TEST(CcdB03FrameRead, NoFrameLeavesTheInfoAndATooSmallBufferIsNeverRead) {
  const CcdB03State state;
  std::vector<uint8_t> buffer(100 * 10 + 67, 0);
  bool read_called = false;
  const RawRead read = [&](uint8_t*, uint32_t, uint32_t) {
    read_called = true;
    return 0;
  };
  PlbFrame frame;
  frame.data = buffer.data();
  EXPECT_EQ(ReadRawFrameWith(read, frame, 100, 10, CcdB03FramePlan(RowB03(), state, 0, 0, buffer.size())), -1);
  EXPECT_FALSE(read_called);

  buffer.resize(100 * 10 + 68);
  frame.data = buffer.data();
  EXPECT_EQ(ReadRawFrameWith(read, frame, 100, 10, CcdB03FramePlan(RowB03(), state, 0, 0, buffer.size())), 0);
  EXPECT_TRUE(read_called);
  EXPECT_EQ(frame.info.flag & 3u, 0u);
}

}  // namespace
}  // namespace ostrel::models::ccd
