#include "models/cmos_b/cmosq_start.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_test_support.h"
#include "catalogue/trace_capture.h"
#include "models/cmos_b/register_writes_test_support.h"
#include "win/clock.h"

namespace ostrel::models::cmos_b {
namespace {

using camsim::OpKind;
using camsim::Responder;
using camsim::ResponderKind;
using camsim::Space;

const char* CmosQBodyName(uint16_t id) {
  switch (id) {
    case cmosq_body::kWindow: return "[window]";
    case cmosq_body::kSetSpeed: return "[speed]";
    case cmosq_body::kSpeedZero: return "[speed 0]";
    case cmosq_body::kReExpose: return "[re-expose]";
    case cmosq_body::kUpdateRoi: return "[update roi]";
    case cmosq_body::kRegionPending: return "[region pending]";
    case cmosq_body::kColourMatrix: return "[colour matrix]";
    case cmosq_body::kControllerStart: return "[controller]";
    case cmosq_body::kSensorInit: return "[sensor init]";
    case cmosq_body::kReadyPoll: return "[ready]";
    case cmosq_body::kModeStart: return "[mode start]";
    case cmosq_body::kLongExposure: return "[long exposure]";
    case cmosq_body::kIdPoll: return "[id poll]";
    case cmosq_body::kExpoTime: return "[expo time]";
    case cmosq_body::kExpoBoth: return "[expo both]";
    case cmosq_body::kStoreIndex: return "[store index]";
  }
  return "[?]";
}

// What ran, as one line of tokens: register writes "reg=value" (hex), sensor reads
// "Rreg", legacy-init steps "Ln", bodies by name, and "+N" where the virtual clock moved.
class CmosQRunText {
 public:
  void Start() {
    text_.clear();
    last_ns_ = win::SteadyNs();
  }
  void Add(const std::string& token) {
    Gap();
    if (!text_.empty()) text_ += ' ';
    text_ += token;
  }
  std::string Text() {
    Gap();
    return text_;
  }

 private:
  void Gap() {
    const uint64_t now = win::SteadyNs();
    const uint64_t ms = (now - last_ns_) / 1000000;
    last_ns_ = now;
    if (ms == 0) return;
    if (!text_.empty()) text_ += ' ';
    text_ += "+" + std::to_string(ms);
  }
  std::string text_;
  uint64_t last_ns_ = 0;
};

// A CCmos camera whose bodies only record that they ran.
class CmosQStartDevice final : public CCmos, public StepHooks {
 public:
  CmosQStartDevice(int* resolution, const ModelRecord* record, const std::string& path, CmosQRunText& text,
                   uint8_t read_request, uint8_t write_request)
      : CCmos(resolution, 1, record, nullptr, path, 4, 0), text_(text), read_(read_request), write_(write_request) {}
  uint8_t GetReadRequest() override { return read_; }
  uint8_t GetWriteRequest() override { return write_; }
  uint32_t Source(uint8_t src) override {
    if (src == cmosq_src::kOpened) return opened ? 1 : 0;
    if (src == cmosq_src::kDeviceFlag) return device_flag ? 1 : 0;
    return 0;
  }
  HRESULT Body(const Step& step) override {
    text_.Add(CmosQBodyName(step.id));
    return step.id == failing_body ? E_FAIL : S_OK;
  }

  bool opened = true;
  bool device_flag = false;
  uint16_t failing_body = 0xFFFF;

 private:
  CmosQRunText& text_;
  uint8_t read_;
  uint8_t write_;
};

class CmosQStartTest : public CUsbSimTest {
 protected:
  // A plain CMOS camera that also takes row 1's request codes (0x12 read, 0x13 write);
  // `responders` answer its sensor reads.
  void PlugCamera(std::vector<Responder> responders = {}, uint8_t read_request = 0x0A,
                  uint8_t write_request = 0x0B) {
    responders_.push_back(std::move(responders));
    camsim::Profile p;
    p.model = "SIM-CMOSQ";
    p.product_id = 0x5F31;
    p.base = camsim::SensorBase::kCmos;
    p.responders = responders_.back();
    p.cmos_read_request = 0x12;
    p.cmos_write_request = 0x13;
    cam = &sim.Plug(p);
    cam->SetOpObserver([this](const camsim::Op& op) { Note(op); });
    device = std::make_unique<CmosQStartDevice>(&resolution, &record, sim.Path(*cam), text, read_request,
                                                write_request);
    ASSERT_EQ(device->bOpenUSB(true, false), S_OK);
    text.Start();
    mark = cam->trace().Mark();
  }
  void TearDown() override {
    device.reset();
    CUsbSimTest::TearDown();
  }
  void Note(const camsim::Op& op) {
    char token[32] = {};
    if (op.kind == OpKind::kRegisterWrite) {
      std::snprintf(token, sizeof token, op.address < 0x100 ? "%02X=%X" : "%04X=%X", op.address, op.value);
    } else if (op.kind == OpKind::kRegisterRead) {
      std::snprintf(token, sizeof token, "R%04X", op.address);
    } else if (op.kind == OpKind::kVendorRequest && op.request == 0x01) {
      std::snprintf(token, sizeof token, "L%u", op.wire_value);
    } else {
      return;
    }
    text.Add(token);
  }
  std::string Ran(const StepList& list, HRESULT* hr = nullptr) {
    text.Start();
    const HRESULT r = RunSteps(*device, *device, list);
    if (hr != nullptr) *hr = r;
    return text.Text();
  }
  std::string RanStill(uint8_t row, bool still, HRESULT* hr = nullptr) {
    text.Start();
    const HRESULT r = RunCmosQStill(*device, *device, row, still);
    if (hr != nullptr) *hr = r;
    return text.Text();
  }
  // The controller's state variable answering `states` in turn, then the last one.
  std::vector<Responder> StateAnswers(std::vector<uint16_t> states) {
    states_.push_back(std::move(states));
    return {Responder{Space::kSensor, 0xC8, ResponderKind::kSequence, 0, states_.back()}};
  }
  size_t SensorReads() const { return cam->trace().CountSince(mark, OpKind::kRegisterRead); }

  // What the cameras plugged so far answer: they live as long as the simulator.
  std::deque<std::vector<Responder>> responders_;
  std::deque<std::vector<uint16_t>> states_;
  camsim::SimCamera* cam = nullptr;
  CmosQRunText text;
  std::unique_ptr<CmosQStartDevice> device;
  size_t mark = 0;
};

constexpr const char* kClocksText = "0D=1 +30 0D=0 +30 10=51 11=1001 12=3 +30 10=53 +10 49=0";
constexpr const char* kPllText = "0100=0 0104=100 0300=4 0302=1 0308=8 030A=1 0304=4";
constexpr const char* kRunText = "31AE=301 3064=805 3170=71 301A=10DE";

std::string CmosQJoin(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty() && !part.empty()) out += ' ';
    out.append(part);
  }
  return out;
}

struct CmosQFormCase {
  uint8_t row;
  int resolution;
  std::string ran;
};

// Every row's start-up in order: its sequences with their pauses, its single writes
// and its bodies.
TEST_F(CmosQStartTest, EveryRowStartsWithItsSequences) {
  PlugCamera();
  const std::string reset_mode_10 = "0A=8000 0D=1 +10 0D=0 +10";
  const std::string mode = "20=0 1E=8040 4E=30 49=0";
  const std::string ready = CmosQJoin({"[ready] 0103=100 +100", kPllText});
  const std::string row11 = CmosQJoin({ready, "0306=20 0104=0 +20", kRunText, "[update roi]"});
  const CmosQFormCase cases[] = {
      {1, 0,
       "F0=0 0D=9 +50 0D=29 +50 0D=8 +100 30=400 5F=0 F0=1 06=10 3A=600 9B=1602 4C=1 4D=1 F0=0 C8=9F0B [window] "
       "[speed] +400 L3"},
      {2, 0, "[controller] [speed]"},
      {3, 0, CmosQJoin({"0A=8000 0D=1 +30 0D=0 +30 01=15 02=21", mode, "[window] [speed]"})},
      {4, 0, CmosQJoin({reset_mode_10, mode, "[window] [speed]"})},
      {5, 0, CmosQJoin({reset_mode_10, "01=15 02=21", mode, "[update roi]"})},
      {6, 0, CmosQJoin({reset_mode_10, mode, "[window] [speed]"})},
      {7, 0, CmosQJoin({kClocksText, "20=4040 [window] [speed]"})},
      {8, 0, CmosQJoin({kClocksText, "[window] [speed] [colour matrix]"})},
      {9, 0, CmosQJoin({kClocksText, "[window] [speed]"})},
      {10, 0, "[sensor init] [speed]"},
      {11, 0, row11},
      {11, 2, CmosQJoin({ready, "0306=28 0104=0 +20", kRunText, "[update roi]"})},
      {12, 0, "[sensor init] [speed]"},
      {13, 2, row11},
      {14, 0, row11},
      {15, 0, "[mode start] [speed] +10 0100=0 +10 0100=100 +10"},
      {16, 0, CmosQJoin({ready, "0306=28 0104=0 +20 [window]", kRunText, "[speed]"})},
      {17, 0,
       "[long exposure] [id poll] 301A=1 +100 3082=29 301E=0 3044=0 3064=1802 301A=10D8 30D4=C007 30BA=8 "
       "301A=10DE +300 301A=10D8 [update roi]"},
      {18, 0, CmosQJoin({kClocksText, "[window] [speed]"})},
  };
  for (const CmosQFormCase& c : cases) {
    SCOPED_TRACE(int(c.row));
    resolution = c.resolution;
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Ran(kCmosQForms[c.row - 1].start, &hr), c.ran);
    EXPECT_EQ(hr, S_OK);
  }
}

// Row 1's writes all travel as its own request 0x13; the others' as 0x0B.
TEST_F(CmosQStartTest, RowOneWritesWithItsOwnRequest) {
  for (const auto& [row, request] : {std::pair<uint8_t, uint8_t>{1, 0x13}, {3, 0x0B}}) {
    SCOPED_TRACE(int(row));
    PlugCamera({}, request == 0x13 ? 0x12 : 0x0A, request);
    ASSERT_EQ(RunSteps(*device, *device, kCmosQForms[row - 1].start), S_OK);
    const auto writes = cam->trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_FALSE(writes.empty());
    for (const camsim::Op& op : writes) EXPECT_EQ(op.request, request) << std::hex << op.address;
    device.reset();
  }
}

// A failing write of a sequence ends the start with its result; a failing single write
// outside one does not; a failing body ends it only where its result is the start's.
TEST_F(CmosQStartTest, StartFailuresEndWhereTheyCount) {
  PlugCamera();
  struct Case {
    const char* what;
    uint8_t row;
    uint32_t stall_after;  // requests answered before the stalled one; -1: none stalls
    uint16_t failing_body;
    bool fails;
    const char* ran;
  };
  const Case cases[] = {
      {"row 3: the sequence's third write", 3, 2, 0xFFFF, true, "0A=8000 0D=1 +30"},
      {"row 11: the reset after the poll is a single write", 11, 0, 0xFFFF, false, nullptr},
      {"row 11: the ready poll's failure", 11, UINT32_MAX, cmosq_body::kReadyPoll, true, "[ready]"},
      {"row 1: its window's failure", 1, UINT32_MAX, cmosq_body::kWindow, true, nullptr},
      {"row 3: its window's failure is not the start's", 3, UINT32_MAX, cmosq_body::kWindow, false, nullptr},
      {"row 17: the id poll's failure", 17, UINT32_MAX, cmosq_body::kIdPoll, true, "[long exposure] [id poll]"},
      {"row 15: the mode start's failure", 15, UINT32_MAX, cmosq_body::kModeStart, true, "[mode start]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device->failing_body = c.failing_body;
    if (c.stall_after != UINT32_MAX) {
      cam->SetFaults({.stall_next = 1, .stall_after = c.stall_after});
    }
    HRESULT hr = S_OK;
    const std::string ran = Ran(kCmosQForms[c.row - 1].start, &hr);
    EXPECT_EQ(FAILED(hr), c.fails);
    if (c.ran != nullptr) {
      EXPECT_EQ(ran, c.ran);
    }
    cam->SetFaults({});
  }
}

// The stop of every row; row 2's does nothing while the device is not open.
TEST_F(CmosQStartTest, EveryRowStops) {
  PlugCamera();
  const std::string reset_pulse = "0D=1 +10 0D=0";
  const CmosQFormCase cases[] = {
      {1, 0, "F0=0 0D=1"},
      {2, 0, "L0 +5 L1 L0 L1 L3 F0=0 65=A000 F0=1 C3=501 F0=0 0D=21 +1 F0=0 0D=0"},
      {3, 0, "0D=1"}, {4, 0, "0D=1"}, {5, 0, "0D=1"}, {6, 0, "0D=1"},
      {7, 0, reset_pulse}, {8, 0, reset_pulse}, {9, 0, reset_pulse}, {18, 0, reset_pulse},
      {10, 0, "0103=100"}, {12, 0, "0103=100"},
      {11, 0, "0103=100 +100"}, {13, 0, "0103=100 +100"}, {14, 0, "0103=100 +100"}, {15, 0, "0103=100 +100"},
      {16, 0, "0103=100 +100"},
      {17, 0, "301A=1 +100"},
  };
  for (const CmosQFormCase& c : cases) {
    SCOPED_TRACE(int(c.row));
    EXPECT_EQ(Ran(kCmosQForms[c.row - 1].stop), c.ran);
  }
  device->opened = false;
  EXPECT_EQ(Ran(kCmosQForms[1].stop), "");
  // A failed write ends a reset sequence, and the stop reports nothing of it.
  cam->SetFaults({.stall_next = 1});
  EXPECT_EQ(Ran(kCmosQForms[6].stop), "");
}

struct CmosQStillCase {
  uint8_t row;
  bool device_flag;
  std::string entering;
  std::string leaving;
};

// Every row's still switch both ways: the index stored and 10 ms first, then the row's
// steps; rows without a switch do nothing at all.
TEST_F(CmosQStartTest, EveryRowSwitchesToStillAndBack) {
  PlugCamera();
  const std::string head = "[store index] +10";
  const auto both = [&](std::string_view way, std::string_view after) { return CmosQJoin({head, way, after}); };
  const std::string row3_after = "[window] 0B=1 +5";
  const std::string row8_enter = both("[window] [speed 0] [re-expose]", "0B=1");
  const std::string row8_leave = both("[window] [speed]", "0B=1");
  const std::string row10 = both("[sensor init] [expo both] [speed] +30", "");
  const std::string row11_enter = both("[window] +5 [expo time]", "+30 301A=10DE");
  const std::string row11_leave = both("[region pending]", "+30 301A=10DE");
  const std::string row15_after = "[window] +100 301A=10DE +100";
  const CmosQStillCase cases[] = {
      {1, false, "", ""},
      {2, false, "", ""},
      {3, false, both("[speed 0] +5 [re-expose]", row3_after), both("[speed]", row3_after)},
      {4, false, both("[speed 0] +5 [re-expose]", row3_after), both("[speed]", row3_after)},
      {5, false, both("[window] +5 [re-expose] 0B=1", "+20"), both("[region pending]", "+20")},
      {6, false, both("[speed 0] +5 [re-expose]", row3_after), both("[speed]", row3_after)},
      {7, false, both("[speed 0] [re-expose]", "[window] 0B=1"), both("[speed]", "[window] 0B=1")},
      {8, false, row8_enter, row8_leave},
      {9, false, row8_enter, row8_leave},
      {10, false, row10, row10},
      {11, false, row11_enter, row11_leave},
      {12, false, row10, row10},
      {13, false, row11_enter, row11_leave},
      {14, false, row11_enter, row11_leave},
      {15, false, both("[speed 0] [re-expose]", row15_after), both("[speed]", row15_after)},
      {15, true, both("[speed 0] [re-expose]", "[window] +100 301A=1E +100"),
       both("[speed]", "[window] +100 301A=1E +100")},
      {16, false, both("[speed 0] [re-expose]", "[window] +30 301A=10DE"),
       both("[speed]", "[window] +30 301A=10DE")},
      {17, false, "", ""},
      {18, false, row8_enter, row8_leave},
  };
  for (const CmosQStillCase& c : cases) {
    SCOPED_TRACE(int(c.row));
    device->device_flag = c.device_flag;
    EXPECT_EQ(RanStill(c.row, true), c.entering);
    EXPECT_EQ(RanStill(c.row, false), c.leaving);
  }
  EXPECT_EQ(RunCmosQStill(*device, *device, 19, true), E_INVALIDARG);
}

// The switch answers its last write; a failing body on the way does not end it.
TEST_F(CmosQStartTest, StillSwitchAnswersItsLastWrite) {
  PlugCamera();
  device->failing_body = cmosq_body::kWindow;
  HRESULT hr = E_FAIL;
  EXPECT_EQ(RanStill(8, true, &hr), "[store index] +10 [window] [speed 0] [re-expose] 0B=1");
  EXPECT_EQ(hr, S_OK);
  device->failing_body = 0xFFFF;
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_TRUE(FAILED(RunCmosQStill(*device, *device, 7, true)));
}

// ---- The sensor protocol bodies ----

CmosQWindowCall CountingWindow(int& calls) {
  return [&calls] {
    ++calls;
    return S_OK;
  };
}

// Row 2's controller: index 0 commands 2 and waits for state 7; index 1 commands 1 and
// waits for 3, so a 7 there is no answer and the start times out after 10 x 12 polls.
TEST_F(CmosQStartTest, ControllerStartCommandsAndAwaitsTheIndexsState) {
  struct Case {
    uint8_t index;
    std::vector<uint16_t> states;
    HRESULT hr;
    uint16_t command;
    size_t reads;
    size_t commands;
  };
  const Case cases[] = {
      {0, {0, 3, 7}, S_OK, 2, 3, 1},
      {1, {0, 3}, S_OK, 1, 2, 1},
      {1, {7}, E_GEN_FAILURE, 1, 120, 10},
      {0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7}, S_OK, 2, 14, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " " << c.reads);
    PlugCamera(StateAnswers(c.states));
    int windows = 0;
    EXPECT_EQ(CmosQ02ControllerStart(*device, c.index, CountingWindow(windows)), c.hr);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(SensorReads(), c.reads);
    const WritesCmosB writes = WritesSinceCmosB(*cam, mark);
    const WritesCmosB command = {{0xF0, 1}, {0xC6, 0xA103}, {0xC8, c.command}};
    EXPECT_TRUE(HasRunCmosB(writes, command));
    size_t commands = 0;
    for (size_t i = 0; i + 2 < writes.size(); ++i) {
      commands += writes[i + 1] == WritesCmosB::value_type{0xC6, 0xA103} && writes[i + 2].second != 5;
    }
    EXPECT_EQ(commands, c.commands);
    // Each poll selects page 1 and the state variable before the read.
    EXPECT_TRUE(HasRunCmosB(writes, {{0xF0, 1}, {0xC6, 0xA104}}));
    // bLegacyInit(3) closes a start whose state came, and only that.
    size_t legacy3 = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      legacy3 += op.request == 0x01 && op.wire_value == 3;
    }
    EXPECT_EQ(legacy3, c.hr == S_OK ? 1u : 0u);
    device.reset();
  }
}

// The reset and wake sequence comes first and its failure is the answer; the controller
// defaults follow in order (a failing one is passed over).
TEST_F(CmosQStartTest, ControllerStartSequenceThenDefaults) {
  PlugCamera(StateAnswers({7}));
  int windows = 0;
  ASSERT_EQ(CmosQ02ControllerStart(*device, 0, CountingWindow(windows)), S_OK);
  const WritesCmosB writes = WritesSinceCmosB(*cam, mark);
  const WritesCmosB sequence = {{0xF0, 0},   {0x65, 0xA000}, {0xF0, 1},   {0xC3, 0x0501}, {0xF0, 0},
                                {0x0D, 0x21}, {0xF0, 0},     {0x0D, 0},   {0xF0, 0},      {0x66, 0x1001},
                                {0x67, 0x501}, {0x65, 0xA000}, {0x65, 0x2000}, {0xF0, 1}};
  ASSERT_GE(writes.size(), sequence.size());
  EXPECT_EQ(WritesCmosB(writes.begin(), writes.begin() + long(sequence.size())), sequence);
  std::vector<std::pair<uint32_t, uint32_t>> variables;
  for (size_t i = sequence.size(); i + 2 < writes.size(); i += 3) {
    if (writes[i].first != 0xF0 || writes[i + 1].first != 0xC6) break;
    variables.emplace_back(writes[i + 1].second, writes[i + 2].second);
  }
  ASSERT_GE(variables.size(), 33u);
  EXPECT_EQ(variables[0], std::make_pair(0xA102u, 0u));
  EXPECT_EQ(variables[4], std::make_pair(0x2774u, 0xE5E1u));
  EXPECT_EQ(variables[6], std::make_pair(0xA122u, 0u));
  EXPECT_EQ(variables[12], std::make_pair(0xA129u, 0u));
  EXPECT_EQ(variables[24], std::make_pair(0xA135u, 0u));
  EXPECT_EQ(variables[30], std::make_pair(0xA13Cu, 0u));
  EXPECT_EQ(variables[31], std::make_pair(0xA120u, 2u));
  EXPECT_EQ(variables[32], std::make_pair(0xA103u, 5u));
  device.reset();

  PlugCamera(StateAnswers({7}));
  cam->SetFaults({.stall_next = 1, .stall_after = 3});
  EXPECT_TRUE(FAILED(CmosQ02ControllerStart(*device, 0, CountingWindow(windows))));
  EXPECT_EQ(WritesSinceCmosB(*cam, mark).size(), 3u);
  EXPECT_EQ(SensorReads(), 0u);
}

// Row 2's light frequency: three variables, 10 ms, then 0xC0 for 1 and 0x80 otherwise.
TEST_F(CmosQStartTest, LightFrequencyVariables) {
  PlugCamera();
  for (const auto& [frequency, last] : {std::pair<uint8_t, uint32_t>{1, 0xC0}, {0, 0x80}, {2, 0x80}}) {
    SCOPED_TRACE(int(frequency));
    mark = cam->trace().Mark();
    CmosQ02LightFrequency(*device, frequency);
    const WritesCmosB expected = {{0xF0, 1}, {0xC6, 0x2411}, {0xC8, 0x85}, {0xF0, 1}, {0xC6, 0x2413}, {0xC8, 0xA0},
                                  {0xF0, 1}, {0xC6, 0xA404}, {0xC8, 0},    {0xF0, 1}, {0xC6, 0xA404}, {0xC8, last}};
    EXPECT_EQ(WritesSinceCmosB(*cam, mark), expected);
  }
}

WritesCmosB CmosQPairsOf(std::span<const uint16_t> words) {
  WritesCmosB out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] != 0xFFFF) out.emplace_back(words[i], words[i + 1]);
  }
  return out;
}

// Row 10 checks the chip id before its sequence; row 12 does not and answers its last write.
TEST_F(CmosQStartTest, SensorInitChecksRowTensChipId) {
  struct Case {
    const char* what;
    uint8_t row;
    uint16_t id;
    bool stall_reads;
    HRESULT hr;
    const char* line;
  };
  const Case cases[] = {
      {"row 10, right id", 10, 0x2B00, false, S_OK, nullptr},
      {"row 10, wrong id", 10, 0x2B01, false, E_GEN_FAILURE, "InitSensor: chipid timeout, chipid = 0x2b01"},
      {"row 10, failed read shows 0", 10, 0x2B00, true, E_GEN_FAILURE, "InitSensor: chipid timeout, chipid = 0x0000"},
      {"row 12 reads nothing", 12, 0x1111, false, S_OK, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlugCamera({Responder{Space::kSensor, 0x3000, ResponderKind::kConstant, c.id}});
    if (c.stall_reads) cam->SetFaults({.stall_request = 0x0A});
    TraceCapture lines;
    const CmosQSensorInitForm& form = *kCmosQSensorInits[c.row - 1];
    int windows = 0;
    const uint64_t start = win::SteadyNs();
    EXPECT_EQ(CmosQSensorInit(*device, form, CountingWindow(windows)), c.hr);
    EXPECT_GE(win::SteadyNs() - start, 300000000u);
    const WritesCmosB writes = WritesSinceCmosB(*cam, mark);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), WritesCmosB::value_type(0x0103, 0x100));
    if (c.line != nullptr) {
      EXPECT_EQ(lines.Count(c.line), 1u);
      EXPECT_EQ(writes.size(), 1u);
      EXPECT_EQ(windows, 0);
      device.reset();
      continue;
    }
    EXPECT_EQ(SensorReads(), c.row == 10 ? 1u : 0u);
    WritesCmosB expected = {{0x0103, 0x100}};
    for (const auto& w : CmosQPairsOf(form.sequence)) expected.push_back(w);
    if (c.row == 12) expected.emplace_back(0x3064, 0x805);
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(windows, 1);
    device.reset();
  }
  EXPECT_EQ(kCmosQSensorInits[0], nullptr);
  EXPECT_EQ(CmosQPairsOf(kCmosQ10SensorInit.sequence).size(), 25u);  // 26 entries, one a pause
  EXPECT_EQ(CmosQPairsOf(kCmosQ12SensorInit.sequence).size(), 12u);  // 15 with the reset's two, one a pause
}

// The ready poll ends: at once on 0x2Cxx, after 3000 ms with the time-out line otherwise.
TEST_F(CmosQStartTest, ReadyPollGivesUpAfterThreeSeconds) {
  struct Case {
    uint16_t answer;
    bool stall_reads;
    HRESULT hr;
    const char* line;
  };
  const Case cases[] = {
      {0x2C05, false, S_OK, nullptr},
      {0x2B00, false, E_GEN_FAILURE, "InitSensor: chipid timeout, chipid = 0x2b00"},
      {0x2C00, true, E_GEN_FAILURE, "InitSensor: chipid timeout, chipid = 0xffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    PlugCamera({Responder{Space::kSensor, 0, ResponderKind::kConstant, c.answer}});
    if (c.stall_reads) cam->SetFaults({.stall_request = 0x0A});
    TraceCapture lines;
    const uint64_t start = win::SteadyNs();
    EXPECT_EQ(CmosQReadyPoll(*device), c.hr);
    const uint64_t ms = (win::SteadyNs() - start) / 1000000;
    if (c.line == nullptr) {
      EXPECT_EQ(ms, 0u);
      EXPECT_EQ(SensorReads(), 1u);
    } else {
      EXPECT_GE(ms, 3000u);
      EXPECT_LT(ms, 3100u);
      EXPECT_EQ(lines.Count(c.line), 1u);
    }
    device.reset();
  }
}

// Row 15's start in each mode: its set-up and PLL sequences and its streaming value;
// a sensor that never shows 0x2Exx ends it after more than 3000 ms.
TEST_F(CmosQStartTest, ModeStartFollowsTheDeviceFlag) {
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    PlugCamera({Responder{Space::kSensor, 0, ResponderKind::kConstant, 0x2E61}});
    int windows = 0;
    ASSERT_EQ(CmosQ15Start(*device, flag, CountingWindow(windows)), S_OK);
    const CmosQ15Mode& mode = kCmosQ15Modes[flag ? 1 : 0];
    WritesCmosB expected = {{0x0103, 0x100}};
    for (const auto& w : CmosQPairsOf(mode.setup)) expected.push_back(w);
    expected.insert(expected.end(), {{0x0100, 0}, {0x0104, 0x100}});
    for (const auto& w : CmosQPairsOf(mode.pll)) expected.push_back(w);
    expected.insert(expected.end(), {{0x0104, 0}, {0x301A, flag ? 0x1Eu : 0x10DEu}});
    EXPECT_EQ(WritesSinceCmosB(*cam, mark), expected);
    EXPECT_EQ(windows, 1);
    device.reset();
  }
  EXPECT_EQ(CmosQPairsOf(kCmosQ15Modes[1].setup).front(), WritesCmosB::value_type(0x0100, 0));
  EXPECT_EQ(CmosQPairsOf(kCmosQ15Modes[0].pll).back(), WritesCmosB::value_type(0x0306, 0x80));

  PlugCamera({Responder{Space::kSensor, 0, ResponderKind::kConstant, 0x2C00}});
  TraceCapture lines;
  int windows = 0;
  const uint64_t start = win::SteadyNs();
  EXPECT_EQ(CmosQ15Start(*device, false, CountingWindow(windows)), E_GEN_FAILURE);
  EXPECT_GT(win::SteadyNs() - start, 3000000000u);
  EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x2c00"), 1u);
  EXPECT_TRUE(WritesSinceCmosB(*cam, mark).empty());
  EXPECT_EQ(windows, 0);
}

// A failed set-up write ends row 15's start with its result before the window.
TEST_F(CmosQStartTest, ModeStartEndsAtAFailedSequence) {
  PlugCamera({Responder{Space::kSensor, 0, ResponderKind::kConstant, 0x2E00}});
  cam->SetFaults({.stall_request = 0x0B});
  int windows = 0;
  EXPECT_TRUE(FAILED(CmosQ15Start(*device, true, CountingWindow(windows))));
  EXPECT_EQ(windows, 0);
}

// Row 17's id poll: 0x2402 at once; five misses end the start with the time-out line;
// the private flag 0x80000 takes any id.
TEST_F(CmosQStartTest, IdPollEndsAfterFiveMisses) {
  struct Case {
    uint16_t id;
    uint32_t flags;
    HRESULT hr;
    size_t reads;
  };
  for (const Case c : {Case{0x2402, 0, S_OK, 1}, Case{0x2401, 0, E_GEN_FAILURE, 5},
                       Case{0x2401, kFlagSlowDevice, S_OK, 1}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.id << " " << c.flags);
    PlugCamera({Responder{Space::kSensor, 0x3000, ResponderKind::kConstant, c.id}});
    TraceCapture lines;
    g_private_flag.fetch_or(c.flags);
    const uint64_t start = win::SteadyNs();
    EXPECT_EQ(CmosQ17IdPoll(*device), c.hr);
    EXPECT_EQ(SensorReads(), c.reads);
    EXPECT_EQ(lines.Count("InitSensor: chipid timeout, chipid = 0x2401"), c.hr == S_OK ? 0u : 1u);
    EXPECT_GE(win::SteadyNs() - start, uint64_t(c.reads - 1) * 30000000u);
    device.reset();
  }
}

// Reads go by the camera's read request: row 1's 0x12 reaches the sensor too.
TEST_F(CmosQStartTest, SensorReadsUseTheReadRequest) {
  PlugCamera({Responder{Space::kSensor, 0x3000, ResponderKind::kConstant, 0x2402}}, 0x12, 0x13);
  uint16_t word = 0;
  ASSERT_EQ(ReadCmosQSensorWord(*device, 0x3000, word), S_OK);
  EXPECT_EQ(word, 0x2402);
  cam->SetFaults({.stall_request = 0x12});
  word = 7;
  EXPECT_TRUE(FAILED(ReadCmosQSensorWord(*device, 0x3000, word)));
  EXPECT_EQ(word, 7);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
