// The device open forms against simulated cameras, on the virtual clock: the identity
// sources, poll timings, limits, log lines and tails as one table of cases, and the
// group-1 opens built on them (the three poll shapes give up after the documented
// reads and time, a matching camera passes at once, the slow-device flag lets any
// answer through).
#include "models/frame/chip_id_poll.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_test_support.h"
#include "camsim/group1_profiles.h"
#include "models/frame/open_form.h"
#include "win/clock.h"
#include "win/debug_output.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

constexpr FamilyAOpen kOpenA1 = {0xFF00, {0x676C, 100, 0, 0}};
constexpr FamilyAOpen kOpenA3 = {0xFF00, {0x428A, 100, 30, 0}, false, 0xFEFF};
constexpr FamilyAOpen kOpenA5 = {0xFFFF, {0x585C, 100, 0, 0}, true, 0xFEFF};

// A camera whose chip-id register answers `answer` instead of the model's id.
constexpr std::array<camsim::Responder, 2> kWrongRegisterId = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x1234},
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x1234},
}};

// Collects the trace lines written while it lives (normal and error levels on).
class TraceLines {
 public:
  explicit TraceLines(uint32_t extra_flags = 0) {
    g_private_flag.store(kFlagLevelNormal | kFlagLevelError | extra_flags);
    win::SetDebugSinkForTesting([this](std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~TraceLines() {
    win::SetDebugSinkForTesting({});
    g_private_flag.store(0);
  }
  size_t Count(std::string_view needle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const std::string& line : lines_) n += line.find(needle) != std::string::npos;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

struct ChipIdTest : CUsbSimTest {
  camsim::SimCamera& PlugAs(const char* model, std::span<const camsim::Responder> responders = {}) {
    profile = *camsim::FindProfile(model);
    if (!responders.empty()) profile.responders = responders;
    profile.ready_delay_ms = 0;  // the open's own check answers at once: time is the poll's
    return sim.Plug(profile);
  }
  size_t Reads(camsim::SimCamera& cam, Space space, uint32_t address) {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) n += op.space == space && op.address == address;
    return n;
  }
  size_t Writes(camsim::SimCamera& cam, uint32_t address, uint32_t value) {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterWrite))
      n += op.space == Space::kRegister && op.address == address && op.value == value;
    return n;
  }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  camsim::Profile profile;
};

// ---- The open forms ---------------------------------------------------------------

constexpr OpenTailStep kRevisionVersionFE00[] = {{OpenTailOp::kRevisionByte}, {OpenTailOp::kVersionWord, 0xFE00}};
constexpr OpenTailStep kRevisionVariantVersion[] = {
    {OpenTailOp::kRevisionByte}, {OpenTailOp::kVariantWord}, {OpenTailOp::kVersionWord, 0xFE00}};
constexpr OpenTailStep kVersionFEFF[] = {{OpenTailOp::kVersionWord, 0xFEFF}};
constexpr OpenTailStep kFpgaVersionFE00[] = {{OpenTailOp::kVersionFpga, 0xFE00}};
constexpr OpenTailStep kFpgaVersionFEFF[] = {{OpenTailOp::kVersionFpga, 0xFEFF}};
constexpr OpenTailStep kModeWrite[] = {{.op = OpenTailOp::kWrite, .reg = 0x0400, .value = 1, .pause_ms = 100}};
// From FPGA 0x0500 the I/O tick factor is 50.0 and the time-stamp clock 100.0.
constexpr OpenTailStep kClocksFrom0500[] = {
    {OpenTailOp::kVersionWord, 0xFEFF},
    {.op = OpenTailOp::kVersionClocks, .value = 0x0500, .io_clock = 50.0, .trailer_clock = 100.0}};
// An FPGA older than 0x0300 counts at 48.001 and lacks the new-FPGA forms.
constexpr OpenTailStep kOldFpgaBelow0300[] = {
    {OpenTailOp::kVersionWord, 0xFEFF},
    {.op = OpenTailOp::kVersionClocks, .value = 0x0300, .below = true, .io_clock = 48.001, .old_fpga = true},
    {OpenTailOp::kRevisionByte}};

// Register poll every 100 ms for 2000 ms, then the firmware byte and the version.
constexpr OpenForm kRegisterPoll = {.tail = kRevisionVersionFE00};
constexpr OpenForm kRegisterPollVariant = {.tail = kRevisionVariantVersion};
// 30 ms after each mismatch, then the next 100 ms.
constexpr OpenForm kSlowPoll = {.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionFEFF};
// At once, then every 30 ms, for 3000 ms.
constexpr OpenForm kQuickPoll3s = {
    .chip_reg = 0xFFFF, .first_wait_ms = 0, .interval_ms = 30, .limit_ms = 3000, .tail = kVersionFEFF};
// No mismatch line, the short time-out line after more than 2000 ms, then the mode write.
constexpr OpenForm kQuietPoll = {.chip_reg = 0xFFFF,
                                 .mismatch_pause_ms = 30,
                                 .give_up = GiveUp::kMoreThan,
                                 .mismatch_line = false,
                                 .timeout_line = TimeoutLine::kShort,
                                 .tail = kModeWrite,
                                 .result = OpenResult::kZero};
// FPGA identity: 30 tries of 50 ms, no private flag, no mismatch line.
constexpr OpenForm kIdentity30 = {.legacy_init = false,
                                  .source = ChipSource::kFpgaIdentity,
                                  .first_wait_ms = 50,
                                  .interval_ms = 50,
                                  .limit_ms = 0,
                                  .max_tries = 30,
                                  .private_flag = false,
                                  .mismatch_line = false,
                                  .timeout_line = TimeoutLine::kShort,
                                  .tail = kFpgaVersionFE00};
// FPGA identity every 100 ms for 2000 ms; nothing read afterwards.
constexpr OpenForm kIdentity2s = {.legacy_init = false, .source = ChipSource::kFpgaIdentity, .chip_reg = 0xFFFF};
// The sensor-ready wait: 30 rounds of 50 ms on sensor 0x3011.
constexpr OpenForm kSensorReady = {.legacy_init = false,
                                   .source = ChipSource::kSensorRead,
                                   .chip_reg = 0x3011,
                                   .first_wait_ms = 50,
                                   .interval_ms = 50,
                                   .limit_ms = 0,
                                   .max_tries = 30,
                                   .private_flag = false,
                                   .mismatch_line = false,
                                   .timeout_line = TimeoutLine::kShort,
                                   .result = OpenResult::kZero};
constexpr OpenForm kVersionClocks = {.chip_reg = 0xFFFF, .tail = kClocksFrom0500, .result = OpenResult::kZero};
constexpr OpenForm kOldFpgaClocks = {.chip_reg = 0xFFFF, .tail = kOldFpgaBelow0300, .result = OpenResult::kZero};
// Open, then the version by FPGA read.
constexpr OpenForm kRegisterThenFpgaVersion = {.tail = kFpgaVersionFE00};
constexpr OpenForm kOpenAndVersion = {.legacy_init = false, .source = ChipSource::kNone, .tail = kFpgaVersionFEFF};

// Answers of the test cameras.
constexpr uint16_t kId = 0x249B;
constexpr std::array<camsim::Responder, 6> kRight = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, kId},
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, kId},
    {Space::kFpga, 0xFF00, ResponderKind::kConstant, kId},
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, kId},
    {Space::kRegister, 0xFE00, ResponderKind::kConstant, 0x0421},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0500},
}};
constexpr std::array<camsim::Responder, 4> kWrong = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x1234},
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x1234},
    {Space::kFpga, 0xFF00, ResponderKind::kConstant, 0x1234},
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x1234},
}};
constexpr std::array<camsim::Responder, 4> kVariantBoard = {{
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, kId},
    {Space::kRegister, 0xF700, ResponderKind::kConstant, 0x0012},
    {Space::kRegister, 0xF500, ResponderKind::kConstant, 0x3456},
    {Space::kRegister, 0xFE00, ResponderKind::kConstant, 0x0300},
}};
constexpr std::array<camsim::Responder, 2> kOldVersion = {{
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, kId},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x02FF},
}};
constexpr std::array<camsim::Responder, 2> kFpgaVersion = {{
    {Space::kFpga, 0xFEFF, ResponderKind::kConstant, 0x0133},
    {Space::kFpga, 0xFF00, ResponderKind::kConstant, kId},
}};
constexpr std::array<camsim::Responder, 1> kSensorReadyAnswer = {{{Space::kSensor, 0x3011, ResponderKind::kConstant, 0x1000}}};
constexpr std::array<camsim::Responder, 1> kSensorNeverReady = {{{Space::kSensor, 0x3011, ResponderKind::kConstant, 0x0F00}}};

struct OpenCase {
  const char* what;
  const OpenForm* form;
  std::span<const camsim::Responder> answers;
  uint16_t chip_id = kId;
  uint32_t flags = 0;           // added to the private flag word
  int32_t stall_request = -1;   // every request with this code stalls
  uint8_t fpga_status = 8;
  // Expected.
  HRESULT hr = S_OK;
  Space space = Space::kRegister;
  uint32_t chip_reg = 0xFF00;
  size_t reads = 1;             // identity reads (register reads: two requests each)
  uint64_t min_ms = 0, max_ms = 0;  // the USB open itself takes up to 15 ms more
  size_t mismatch_lines = 0;
  const char* timeout_line = nullptr;  // the whole line's text, or none
  size_t err_lines = 0;                // "bReadFPGA: err, 0x12"
  OpenOutcome out{};
  uint8_t feature = 0;
};

TEST_F(ChipIdTest, OpenFormsPollLogAndRunTheirTails) {
  const OpenCase cases[] = {
      {.what = "a match at once costs one read and 100 ms, then byte and version",
       .form = &kRegisterPoll, .answers = kRight, .min_ms = 100, .max_ms = 110,
       .out = {.version = 0x0421, .revision = 56}, .feature = 56},
      {.what = "a wrong id gives up after about 20 reads with a mismatch line per retry",
       .form = &kRegisterPoll, .answers = kWrong, .hr = E_GEN_FAILURE, .reads = 20, .min_ms = 2000, .max_ms = 2100,
       .mismatch_lines = 19, .timeout_line = "OpenUSB: chipid timeout, chipid = 0x1234, id = 0x249b"},
      {.what = "a read failing on every try shows chip id 0x0000",
       .form = &kRegisterPoll, .answers = kRight, .stall_request = 0x0A, .hr = E_GEN_FAILURE, .reads = 0,
       .min_ms = 2000, .max_ms = 2100, .mismatch_lines = 19,
       .timeout_line = "OpenUSB: chipid timeout, chipid = 0x0000, id = 0x249b"},
      {.what = "the private flag accepts any id after one read; the tail still runs",
       .form = &kRegisterPoll, .answers = kWrong, .flags = kFlagSlowDevice, .min_ms = 100, .max_ms = 110,
       .out = {.revision = 56}, .feature = 56},
      {.what = "the private flag accepts a failed read (id 0) too",
       .form = &kVersionClocks, .answers = kRight, .flags = kFlagSlowDevice, .stall_request = 0x0A,
       .chip_reg = 0xFFFF, .reads = 0, .min_ms = 100, .max_ms = 110},
      {.what = "board variant word from 0xF700 (high) and 0xF500 (low)",
       .form = &kRegisterPollVariant, .answers = kVariantBoard, .min_ms = 100, .max_ms = 110,
       .out = {.version = 0x0300, .variant = 0x00123456, .revision = 56}, .feature = 56},
      {.what = "130 ms poll: 30 ms after each mismatch",
       .form = &kSlowPoll, .answers = kWrong, .hr = E_GEN_FAILURE, .chip_reg = 0xFFFF, .reads = 16,
       .min_ms = 2000, .max_ms = 2150, .mismatch_lines = 15,
       .timeout_line = "OpenUSB: chipid timeout, chipid = 0x1234, id = 0x249b"},
      {.what = "30 ms / 3000 ms poll, first read at once",
       .form = &kQuickPoll3s, .answers = kWrong, .hr = E_GEN_FAILURE, .chip_reg = 0xFFFF, .reads = 98,
       .min_ms = 3000, .max_ms = 3040, .mismatch_lines = 97,
       .timeout_line = "OpenUSB: chipid timeout, chipid = 0x1234, id = 0x249b"},
      {.what = "30 ms / 3000 ms poll, match at once costs no wait",
       .form = &kQuickPoll3s, .answers = kRight, .chip_reg = 0xFFFF, .min_ms = 0, .max_ms = 0,
       .out = {.version = 0x0500}},
      {.what = "quiet poll: no mismatch line, the short line after more than 2000 ms",
       .form = &kQuietPoll, .answers = kWrong, .hr = E_GEN_FAILURE, .chip_reg = 0xFFFF, .reads = 16,
       .min_ms = 2000, .max_ms = 2150, .timeout_line = "OpenUSB: chipid timeout, chipid = 0x1234\n"},
      {.what = "quiet poll: the mode write and its 100 ms after a match, result 0",
       .form = &kQuietPoll, .answers = kRight, .chip_reg = 0xFFFF, .min_ms = 200, .max_ms = 210},
      {.what = "FPGA identity, 30 tries: 30 rounds of 50 ms, short line, no mismatch line, flag ignored",
       .form = &kIdentity30, .answers = kWrong, .flags = kFlagSlowDevice, .hr = E_GEN_FAILURE,
       .space = Space::kFpga, .reads = 30, .min_ms = 1500, .max_ms = 1510,
       .timeout_line = "OpenUSB: chipid timeout, chipid = 0x1234\n"},
      {.what = "FPGA identity, 30 tries: a match, then the version by FPGA read",
       .form = &kIdentity30, .answers = kFpgaVersion, .space = Space::kFpga, .min_ms = 50, .max_ms = 55},
      {.what = "FPGA identity, 2 s: a bad status byte logs the err line and counts as 0",
       .form = &kIdentity2s, .answers = kRight, .fpga_status = 5, .hr = E_GEN_FAILURE, .space = Space::kFpga,
       .chip_reg = 0xFFFF, .reads = 20, .min_ms = 2000, .max_ms = 2010, .mismatch_lines = 19,
       .timeout_line = "OpenUSB: chipid timeout, chipid = 0x0000, id = 0x249b", .err_lines = 20},
      {.what = "FPGA identity, 2 s: a match returns 0 and reads nothing more",
       .form = &kIdentity2s, .answers = kRight, .space = Space::kFpga, .chip_reg = 0xFFFF, .min_ms = 100,
       .max_ms = 105},
      {.what = "sensor ready at once",
       .form = &kSensorReady, .answers = kSensorReadyAnswer, .chip_id = 0x1000, .space = Space::kSensor, .chip_reg = 0x3011,
       .min_ms = 50, .max_ms = 55},
      {.what = "a sensor never ready fails after its 30th round",
       .form = &kSensorReady, .answers = kSensorNeverReady, .chip_id = 0x1000, .hr = E_GEN_FAILURE, .space = Space::kSensor,
       .chip_reg = 0x3011, .reads = 30, .min_ms = 1500, .max_ms = 1510,
       .timeout_line = "OpenUSB: chipid timeout, chipid = 0x0f00\n"},
      {.what = "version 0x0500: tick factor 50.0 and clock 100.0",
       .form = &kVersionClocks, .answers = kRight, .chip_reg = 0xFFFF, .min_ms = 100, .max_ms = 110,
       .out = {.version = 0x0500, .io_clock = 50.0, .trailer_clock = 100.0}},
      {.what = "version 0x02FF: the model's clocks stay",
       .form = &kVersionClocks, .answers = kOldVersion, .chip_reg = 0xFFFF, .min_ms = 100, .max_ms = 110,
       .out = {.version = 0x02FF}},
      {.what = "old FPGA below 0x0300: I/O clock 48.001, then the firmware byte",
       .form = &kOldFpgaClocks, .answers = kOldVersion, .chip_reg = 0xFFFF, .min_ms = 100, .max_ms = 110,
       .out = {.version = 0x02FF, .io_clock = 48.001, .revision = 56, .old_fpga = true}, .feature = 56},
      {.what = "FPGA 0x0500 is not old",
       .form = &kOldFpgaClocks, .answers = kRight, .chip_reg = 0xFFFF, .min_ms = 100, .max_ms = 110,
       .out = {.version = 0x0500, .revision = 56}, .feature = 56},
      {.what = "open only, then the version by FPGA read",
       .form = &kOpenAndVersion, .answers = kFpgaVersion, .reads = 0, .max_ms = 0, .out = {.version = 0x0133}},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    profile = *camsim::FindProfile("SIM-M15D3");
    profile.responders = c.answers;
    profile.ready_delay_ms = 0;
    profile.feature_level = 56;
    profile.fpga_status = c.fpga_status;
    camsim::SimCamera& cam = sim.Plug(profile);
    if (c.stall_request >= 0) cam.SetFaults({.stall_request = c.stall_request});
    auto usb = Make(sim.Path(cam));
    TraceLines lines(c.flags);
    OpenOutcome out;
    const uint64_t start = win::SteadyMs();
    const HRESULT hr = RunOpen(*usb, *c.form, c.chip_id, out);
    const uint64_t elapsed = win::SteadyMs() - start;
    EXPECT_EQ(hr, c.hr);
    const size_t per_read = c.space == Space::kRegister ? 2 : 1;
    EXPECT_EQ(Reads(cam, c.space, c.chip_reg), c.reads * per_read);
    EXPECT_GE(elapsed, c.min_ms);
    EXPECT_LE(elapsed, c.max_ms + 15);
    EXPECT_EQ(lines.Count("chipid mismatch"), c.mismatch_lines);
    EXPECT_EQ(lines.Count("chipid timeout"), c.timeout_line != nullptr ? 1u : 0u);
    if (c.timeout_line != nullptr) {
      EXPECT_EQ(lines.Count(c.timeout_line), 1u);
    }
    EXPECT_EQ(lines.Count("bReadFPGA: err, 0x24"), c.err_lines);
    EXPECT_EQ(out.version, c.out.version);
    EXPECT_EQ(out.variant, c.out.variant);
    EXPECT_EQ(out.io_clock, c.out.io_clock);
    EXPECT_EQ(out.trailer_clock, c.out.trailer_clock);
    EXPECT_EQ(out.revision, c.out.revision);
    EXPECT_EQ(out.old_fpga, c.out.old_fpga);
    EXPECT_EQ(usb->feature_level(), c.feature);
    if (c.form == &kQuietPoll) {
      EXPECT_EQ(Writes(cam, 0x0400, 1), SUCCEEDED(c.hr) ? 1u : 0u);
    }
    sim.Unplug(cam);
  }
}

TEST_F(ChipIdTest, WrongIdThenTheRightOneOpensWithOneMismatchLinePerWrongAnswer) {
  // 1.5 s of wrong answers (15 reads of two requests each), then the chip id.
  std::vector<uint16_t> answers(30, 0x1234);
  answers.push_back(kId);
  const std::array<camsim::Responder, 1> late = {{{Space::kRegister, 0xFF00, ResponderKind::kSequence, 0, answers}}};
  camsim::SimCamera& cam = PlugAs("SIM-M15D3", late);
  auto usb = Make(sim.Path(cam));
  TraceLines lines;
  OpenOutcome out;
  const uint64_t start = win::SteadyMs();
  EXPECT_EQ(RunOpen(*usb, kRegisterPoll, kId, out), S_OK);
  EXPECT_GE(win::SteadyMs() - start, 1600u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1234, id = 0x249b"), 15u);
  EXPECT_EQ(lines.Count("chipid timeout"), 0u);
  EXPECT_EQ(Reads(cam, Space::kRegister, 0xFF00), 32u);
}

// A form with a second register: the id counts only in a round where that register then
// reads its value; a wrong second answer keeps polling to the time-out, and the private
// flag's bypass still asks it.
TEST_F(ChipIdTest, ASecondRegisterConfirmsTheIdInTheSameRound) {
  constexpr OpenForm kConfirmed = {.confirm_reg = 0x1600, .confirm_value = 0x1111, .tail = kRevisionVersionFE00};
  const std::array<uint16_t, 6> late = {0x1112, 0x1112, 0x1112, 0x1112, 0x1111, 0x1111};
  struct Case {
    const char* name;
    std::array<camsim::Responder, 2> answers;
    uint32_t flag;
    HRESULT hr;
  } cases[] = {
      {"late",
       {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, kId},
         {Space::kRegister, 0x1600, ResponderKind::kSequence, 0, late}}},
       0,
       S_OK},
      {"wrong",
       {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, kId},
         {Space::kRegister, 0x1600, ResponderKind::kConstant, 0x1112}}},
       0,
       E_GEN_FAILURE},
      {"bypass, wrong",
       {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x1234},
         {Space::kRegister, 0x1600, ResponderKind::kConstant, 0x1112}}},
       kFlagSlowDevice,
       E_GEN_FAILURE},
      {"wrong id, right second",
       {{{Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x1234},
         {Space::kRegister, 0x1600, ResponderKind::kConstant, 0x1111}}},
       0,
       E_GEN_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camsim::SimCamera& cam = PlugAs("SIM-M15D3", c.answers);
    auto usb = Make(sim.Path(cam));
    g_private_flag.store(c.flag);
    OpenOutcome out;
    EXPECT_EQ(RunOpen(*usb, kConfirmed, kId, out), c.hr);
    g_private_flag.store(0);
    EXPECT_EQ(Reads(cam, Space::kRegister, 0xFE00) != 0, SUCCEEDED(c.hr));
    if (std::string(c.name) == "late") {
      EXPECT_EQ(Reads(cam, Space::kRegister, 0x1600), 6u);
    }
    if (std::string(c.name) == "wrong id, right second") {
      EXPECT_EQ(Reads(cam, Space::kRegister, 0x1600), 0u);
    }
    usb.reset();
    sim.Unplug(cam);
  }
}

TEST_F(ChipIdTest, AnAnswerThatNeverComesChangesNothingTheCallerHolds) {
  struct Case {
    const char* what;
    const OpenForm* form;
    int32_t stall_request;
    std::span<const camsim::Responder> answers;
  };
  const Case cases[] = {
      {"the chip id", &kRegisterPoll, 0x0A, kRight},
      {"the version word after the identity", &kRegisterThenFpgaVersion, 0x0C, kRight},
      {"the version word after the open", &kOpenAndVersion, 0x0C, kFpgaVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile = *camsim::FindProfile("SIM-M15D3");
    profile.responders = c.answers;
    profile.ready_delay_ms = 0;
    profile.feature_level = 56;
    camsim::SimCamera& cam = sim.Plug(profile);
    auto usb = Make(sim.Path(cam));
    usb->SetFeatureLevel(7);
    cam.SetFaults({.stall_request = c.stall_request});
    OpenOutcome out{.version = 0xAAAA, .variant = 0xBBBB, .io_clock = 1.5, .trailer_clock = 2.5, .revision = 9};
    const HRESULT hr = RunOpen(*usb, *c.form, kId, out);
    EXPECT_TRUE(FAILED(hr));
    if (c.form == &kRegisterPoll) {
      EXPECT_EQ(hr, E_GEN_FAILURE);
    }
    EXPECT_EQ(out.version, 0xAAAA);
    EXPECT_EQ(out.variant, 0xBBBBu);
    EXPECT_EQ(out.io_clock, 1.5);
    EXPECT_EQ(out.trailer_clock, 2.5);
    EXPECT_EQ(out.revision, 9);
    EXPECT_EQ(usb->feature_level(), 7);
    sim.Unplug(cam);
  }
}

// ---- Group 1's opens ----------------------------------------------------------------

TEST_F(ChipIdTest, WrongChipIdGivesUpInEachShape) {
  struct Shape {
    const char* what;
    const char* model;
    bool fpga;
    const FamilyAOpen* open;
    size_t reads;
    uint64_t min_ms, max_ms;
  };
  // Register reads are issued twice, 1 ms apart, and count as one chip-id read each.
  const Shape shapes[] = {
      {"family A: every 100 ms for 2 s", "SIM-M15D3", false, &kOpenA1, 20, 2000, 2100},
      {"A3: 30 ms more after a mismatch", "SIM-M15CE", false, &kOpenA3, 16, 2000, 2150},
      {"generic CMOS: 50 ms, at most 30 reads", "SIM-M15D0", true, nullptr, 30, 1500, 1600},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    camsim::SimCamera& cam = PlugAs(s.model, kWrongRegisterId);
    auto usb = Make(sim.Path(cam));
    uint16_t version = 0;
    const uint64_t start = win::SteadyMs();
    const HRESULT hr = s.fpga ? OpenGenericCmos(*usb, 0x174A, version) : OpenFamilyA(*usb, *s.open, version);
    const uint64_t elapsed = win::SteadyMs() - start;
    EXPECT_EQ(hr, E_GEN_FAILURE);
    const size_t reads = s.fpga ? Reads(cam, Space::kFpga, 0xFFFF) : Reads(cam, Space::kRegister, 0xFF00) / 2;
    EXPECT_EQ(reads, s.reads);
    EXPECT_GE(elapsed, s.min_ms);
    EXPECT_LE(elapsed, s.max_ms);
    // Nothing after the give-up: no version read.
    EXPECT_EQ(Reads(cam, Space::kRegister, 0xFEFF) + Reads(cam, Space::kFpga, 0xFEFF), 0u);
  }
}

TEST_F(ChipIdTest, GenericCmosLogsEveryMismatchThenTheShortLineAtItsLastRead) {
  camsim::SimCamera& cam = PlugAs("SIM-M15D0", kWrongRegisterId);
  auto usb = Make(sim.Path(cam));
  TraceLines lines;
  uint16_t version = 0x5555;
  EXPECT_EQ(OpenGenericCmos(*usb, 0x174A, version), E_GEN_FAILURE);
  EXPECT_EQ(version, 0x5555);
  EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch, chipid = 0x1234, id = 0x174a"), 30u);
  EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x1234\n"), 1u);
  EXPECT_EQ(lines.Count("chipid timeout"), 1u);
}

TEST_F(ChipIdTest, MatchingCameraPassesAndReadsItsVersion) {
  struct Case {
    const char* model;
    bool fpga;
    const FamilyAOpen* open;
    uint16_t version;
    uint8_t feature;
  };
  const Case cases[] = {
      {"SIM-M15D3", false, &kOpenA1, 0, 0},        // version read on every call instead
      {"SIM-M15CE", false, &kOpenA3, 1056, 0},
      {"SIM-M15BA", false, &kOpenA5, 0x0102, 56},  // firmware byte first
      {"SIM-M15D0", true, nullptr, 0x0101, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& cam = PlugAs(c.model);
    auto usb = Make(sim.Path(cam));
    uint16_t version = 0;
    const uint64_t start = win::SteadyMs();
    const HRESULT hr = c.fpga ? OpenGenericCmos(*usb, 0x174A, version) : OpenFamilyA(*usb, *c.open, version);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(usb->feature_level(), c.feature);
    EXPECT_LT(win::SteadyMs() - start, 200u);
  }
}

TEST_F(ChipIdTest, SlowDeviceFlagAcceptsAnyChipIdAfterTheFirstRead) {
  g_private_flag.store(kFlagSlowDevice);
  camsim::SimCamera& cam = PlugAs("SIM-M15CE", kWrongRegisterId);
  auto usb = Make(sim.Path(cam));
  uint16_t version = 0;
  EXPECT_EQ(OpenFamilyA(*usb, kOpenA3, version), S_OK);
  EXPECT_EQ(Reads(cam, Space::kRegister, 0xFF00), 2u);
  EXPECT_EQ(Reads(cam, Space::kRegister, 0xFEFF), 2u);
}

TEST_F(ChipIdTest, ChipIdThatAppearsLatePasses) {
  // Two requests per read: a failed-looking 0, another id, then the chip id.
  const std::array<uint16_t, 6> answers = {0, 0, 0x1111, 0x1111, 0x676C, 0x676C};
  const std::array<camsim::Responder, 1> late = {{{Space::kRegister, 0xFF00, ResponderKind::kSequence, 0, answers}}};
  camsim::SimCamera& cam = PlugAs("SIM-M15D3", late);
  auto usb = Make(sim.Path(cam));
  uint16_t version = 0;
  EXPECT_EQ(OpenFamilyA(*usb, kOpenA1, version), S_OK);
  EXPECT_EQ(Reads(cam, Space::kRegister, 0xFF00), 6u);
}

// A form's interface-selection step reaches the USB open: on the kernel-driver road a
// USB 2 camera still at alternate setting 0 is moved to setting 1; without the step it
// stays at 0. (The camera is plugged without its sensor personality, which keeps an
// interface view of its own.)
TEST_F(ChipIdTest, TheInterfaceSelectionStepSelectsTheSecondSettingOnTheKernelRoad) {
  profile = *camsim::FindProfile("SIMCMOS");
  profile.sensor = nullptr;
  camsim::SimCamera& cam = sim.Plug(profile);
  for (const bool select : {false, true}) {
    SCOPED_TRACE(select);
    cam.SelectAlternateSetting(0);
    auto usb = Make("0-5101");
    const OpenForm form{.legacy_init = false, .select_alternate = select, .source = ChipSource::kNone};
    OpenOutcome out;
    EXPECT_EQ(RunOpen(*usb, form, 0, out), S_OK);
    EXPECT_EQ(cam.AlternateSetting(), select ? 1u : 0u);
  }
}

}  // namespace
// The sensor-start waits on an open device: an id split over two 8-bit sensor registers
// (a failed read keeps its byte), an id of which only the high byte counts, the start's
// own tag, and the quiet form that gives up without a line.
TEST_F(ChipIdTest, SensorStartPollsReadTheirSensorsAndLogUnderTheirTag) {
  constexpr OpenForm kBytes = {.source = ChipSource::kSensorBytes, .chip_reg = 0x0016, .chip_reg_low = 0x0017,
                               .tag = "InitSensor"};
  constexpr OpenForm kHighByte = {.source = ChipSource::kSensorRead, .chip_reg = 0x302E, .give_up = GiveUp::kMoreThan,
                                  .private_flag = false, .mismatch_line = false, .timeout_line = TimeoutLine::kNone,
                                  .id_mask = 0xFF00, .tag = "InitSensor"};
  constexpr std::array<camsim::Responder, 2> kSplitId = {{{Space::kSensor, 0x0016, ResponderKind::kConstant, 0x0500},
                                                          {Space::kSensor, 0x0017, ResponderKind::kConstant, 0x7700}}};
  constexpr std::array<camsim::Responder, 1> kHigh38 = {{{Space::kSensor, 0x302E, ResponderKind::kConstant, 0x38A1}}};
  constexpr std::array<camsim::Responder, 1> kHigh39 = {{{Space::kSensor, 0x302E, ResponderKind::kConstant, 0x3838}}};
  struct Case {
    const char* what;
    const OpenForm* form;
    std::span<const camsim::Responder> answers;
    uint16_t chip_id;
    HRESULT hr;
    uint32_t reg;  // whose reads are counted
    size_t reads;
    size_t mismatch_lines;
    const char* timeout_line;
  } cases[] = {
      {"two byte registers make the id", &kBytes, kSplitId, 0x0577, S_OK, 0x0017, 1, 0, nullptr},
      {"a wrong split id times out under the start's tag", &kBytes, kSplitId, 0x0578, E_GEN_FAILURE, 0x0016, 20, 19,
       "InitSensor: chipid timeout, chipid = 0x0577, id = 0x0578"},
      {"only the high byte must match", &kHighByte, kHigh38, 0x3800, S_OK, 0x302E, 1, 0, nullptr},
      {"a low byte of the id's high byte is no match; the quiet form gives up without a line", &kHighByte, kHigh39,
       0x3900, E_GEN_FAILURE, 0x302E, 21, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camsim::SimCamera& cam = PlugAs("SIM2630", c.answers);
    HRESULT open_hr = E_FAIL;
    auto usb = OpenC2630(cam, open_hr);
    ASSERT_EQ(open_hr, S_OK);
    TraceLines lines(kFlagSlowDevice);  // honoured by the byte form, ignored by the quiet one
    if (c.form == &kBytes) g_private_flag.store(kFlagLevelNormal | kFlagLevelError);
    EXPECT_EQ(PollIdentity(*usb, *c.form, c.chip_id), c.hr);
    EXPECT_EQ(Reads(cam, Space::kSensor, c.reg), c.reads);
    EXPECT_EQ(lines.Count("chipid mismatch"), c.mismatch_lines);
    EXPECT_EQ(lines.Count("chipid timeout"), c.timeout_line != nullptr ? 1u : 0u);
    if (c.timeout_line != nullptr) {
      EXPECT_EQ(lines.Count(c.timeout_line), 1u);
    }
    sim.Unplug(cam);
  }
}

TEST_F(ChipIdTest, SensorByteFormKeepsTheByteOfAFailedRead) {
  // Round 1 reads 0x05 and 0x00; in round 2 the high byte's read fails and the low one
  // reads 0x77: the kept 0x05 completes the id in that round.
  static constexpr uint16_t kLow[] = {0x0000, 0x7700};
  const std::array<camsim::Responder, 2> answers = {{
      {Space::kSensor, 0x0016, ResponderKind::kConstant, 0x0500},
      {Space::kSensor, 0x0017, ResponderKind::kSequence, 0, kLow},
  }};
  camsim::SimCamera& cam = PlugAs("SIM2630", answers);
  HRESULT open_hr = E_FAIL;
  auto usb = OpenC2630(cam, open_hr);
  ASSERT_EQ(open_hr, S_OK);
  constexpr OpenForm kBytes = {.source = ChipSource::kSensorBytes, .chip_reg = 0x0016, .chip_reg_low = 0x0017};
  cam.SetFaults({.stall_next = 1, .stall_after = 2});
  EXPECT_EQ(PollIdentity(*usb, kBytes, 0x0577), S_OK);
  EXPECT_EQ(Reads(cam, Space::kSensor, 0x0017), 2u);
}

// A sensor read that never succeeds shows the form's failed-read id in the time-out
// line: 0 by default, 0xFFFF where the form says so.
TEST_F(ChipIdTest, AFailedLastReadShowsTheFormsFailedReadId) {
  constexpr std::array<camsim::Responder, 1> kId = {{{Space::kSensor, 0x0000, ResponderKind::kConstant, 0x2E01}}};
  struct Case {
    uint16_t failed_read_id;
    const char* line;
  } cases[] = {{0, "InitSensor: chipid timeout, chipid = 0x0000"}, {0xFFFF, "InitSensor: chipid timeout, chipid = 0xffff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    camsim::SimCamera& cam = PlugAs("SIM2630", kId);
    HRESULT open_hr = E_FAIL;
    auto usb = OpenC2630(cam, open_hr);
    ASSERT_EQ(open_hr, S_OK);
    const OpenForm form = {.source = ChipSource::kSensorRead, .chip_reg = 0x0000, .interval_ms = 50,
                           .limit_ms = 3000, .give_up = GiveUp::kMoreThan, .private_flag = false,
                           .mismatch_line = false, .timeout_line = TimeoutLine::kShort, .id_mask = 0xFF00,
                           .tag = "InitSensor", .failed_read_id = c.failed_read_id};
    TraceLines lines;
    cam.SetFaults({.stall_request = 0x0A});
    EXPECT_EQ(PollIdentity(*usb, form, 0x2E00), E_GEN_FAILURE);
    EXPECT_EQ(lines.Count(c.line), 1u);
    cam.SetFaults({});
    sim.Unplug(cam);
  }
}

}  // namespace ostrel
