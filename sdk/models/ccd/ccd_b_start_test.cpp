// The CSonyCcd cameras' start-up: the chip check at open and the sensor identification
// on a simulated camera whose identity registers answer what a case chooses (virtual
// clock), and the set-up, resolution and stop lists as data, row by row.
#include "models/ccd/ccd_b_start.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "base/usb/usb_test_support.h"
#include "catalogue/trace_capture.h"
#include "models/ccd/ccd_writes_shown.h"
#include "win/clock.h"

namespace ostrel::models::ccd {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

// The trace lines written while it lives, with the normal and error levels and `extra`.
struct CcdBTraceLines : TraceCapture {
  explicit CcdBTraceLines(uint32_t extra = 0) {
    g_private_flag = kFlagLevelNormal | kFlagLevelError | extra;
  }
};

// A camera on 32-bit registers whose registers answer what a case chooses.
struct CcdBChipTest : CUsbSimTest {
  camsim::SimCamera& PlugAnswering(std::vector<std::pair<uint16_t, uint32_t>> answers) {
    responders.clear();
    for (const auto& [reg, value] : answers) {
      responders.push_back({Space::kCcd32, reg, ResponderKind::kConstant, value});
    }
    profile = *camsim::FindProfile("SIMCCD");
    profile.responders = responders;
    profile.ready_delay_ms = 0;  // time is the poll's
    return sim.Plug(profile);
  }
  static size_t Reads(camsim::SimCamera& cam, uint32_t reg) {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) {
      n += op.space == Space::kCcd32 && op.address == reg;
    }
    return n;
  }
  void TearDown() override {
    g_private_flag.store(0);
    CUsbSimTest::TearDown();
  }
  std::vector<camsim::Responder> responders;
  camsim::Profile profile;
};

// ---- Chip check at open ------------------------------------------------------------

// Forms A (CcdB01: at once, 30 ms after a miss) and B (CcdB04: 100 ms before each read):
// only the four bytes 00 00 99 28 match; 0x9928 in the first two bytes is a miss; the
// trace-mask bit 0x80000 takes the first answer whatever it is.
TEST_F(CcdBChipTest, OpenMatchesOnlyTheWholeIdentity) {
  struct Case {
    uint8_t row;
    uint32_t answer;
    uint32_t flags;
    HRESULT hr;
    size_t reads;     // of 0xFFFF
    uint64_t gap_ms;  // between two reads
  };
  const Case cases[] = {
      {1, 0x00009928, 0, S_OK, 1, 0},
      {4, 0x00009928, 0, S_OK, 1, 0},
      {1, 0x99280000, 0, E_GEN_FAILURE, 68, 30},   // reads at 0, 30, ..., 2010
      {4, 0x99280000, 0, E_GEN_FAILURE, 20, 100},  // reads at 100, 200, ..., 2000
      {8, 0x00019928, 0, E_GEN_FAILURE, 68, 30},
      {1, 0x99280000, kFlagSlowDevice, S_OK, 1, 0},
      {4, 0x12345678, kFlagSlowDevice, S_OK, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "CcdB" << int(c.row) << " answering 0x" << std::hex << c.answer);
    CcdBTraceLines lines(c.flags);
    camsim::SimCamera& cam = PlugAnswering({{0xFFFF, c.answer}});
    auto usb = Make(sim.Path(cam));
    EXPECT_EQ(CheckCcdBChipAtOpen(*usb, c.row), c.hr);
    std::vector<uint64_t> at_ns;
    for (const camsim::Op& op : cam.trace().Since(0, OpKind::kRegisterRead)) {
      if (op.space == Space::kCcd32 && op.address == 0xFFFF) at_ns.push_back(op.time_ns);
    }
    ASSERT_EQ(at_ns.size(), c.reads);
    if (c.reads > 1) {
      EXPECT_EQ((at_ns[1] - at_ns[0]) / 1000000, c.gap_ms);
    }
    EXPECT_EQ(lines.Count("OpenUSB: chipid timeout, chipid = 0x"), c.hr == S_OK ? 0u : 1u);
    EXPECT_EQ(lines.Count("OpenUSB: chipid mismatch"), c.hr == S_OK ? 0u : c.reads - 1);
    sim.Unplug(cam);
  }
}

// ---- Sensor identification -----------------------------------------------------------

// Each row writes its value to its register and takes only its accepted answers; the
// answer's place picks the chip variant on CcdB12/B18.
TEST_F(CcdBChipTest, IdentificationTakesTheRowsAnswers) {
  struct Case {
    uint8_t row;
    uint16_t reg;
    uint32_t value;  // written
    uint32_t answer;
    HRESULT hr;
    uint8_t answer_at;
    uint16_t variant;  // after a start with the other variant
  };
  const Case cases[] = {
      {1, 0xFFFB, 0x694, 0x99280694, S_OK, 0, 0},
      {1, 0xFFFB, 0x694, 0x99280695, E_GEN_FAILURE, 0, 0},
      {22, 0xFFFB, 0x694, 0x99280695, S_OK, 1, 0},
      {23, 0xFFFB, 0x694, 0x99280695, S_OK, 1, 0},
      {15, 0xFFFE, 0x674, 0x99280674, S_OK, 0, 0},
      {12, 0xFFFA, 0x285, 0x99281285, S_OK, 0, 1},
      {12, 0xFFFA, 0x285, 0x99280285, S_OK, 1, 0},
      {18, 0xFFFA, 0x285, 0x99281285, S_OK, 0, 1},
      {8, 0xFFF9, 0x825, 0x99281825, S_OK, 1, 0},
      {13, 0xFFF9, 0x825, 0x99281825, E_GEN_FAILURE, 0, 0},
      {4, 0xFFF9, 0x825, 0x99280825, S_OK, 0, 0},
      {5, 0xFFFD, 0x814, 0x99280814, S_OK, 0, 0},
      {7, 0xFFFC, 0x834, 0x99280834, S_OK, 0, 0},
      {10, 0xFFFD, 0x814, 0x99280814, S_OK, 0, 0},
      {11, 0xFFFC, 0x834, 0x99280834, S_OK, 0, 0},
      {11, 0xFFFC, 0x834, 0x00009928, E_GEN_FAILURE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "CcdB" << int(c.row) << " answering 0x" << std::hex << c.answer);
    camsim::SimCamera& cam = PlugAnswering({{c.reg, c.answer}});
    HRESULT hr = E_FAIL;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    const size_t mark = cam.trace().Mark();
    const CcdBState state{.row = c.row, .chip_variant = uint16_t(1 - c.variant)};
    CcdBIdentified got;
    EXPECT_EQ(IdentifyCcdBSensor(*usb, state, got), c.hr);
    const auto writes = cam.trace().WritesSince(mark, Space::kCcd32);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0], std::make_tuple(Space::kCcd32, uint32_t(c.reg), c.value));
    if (c.hr == S_OK) {
      EXPECT_EQ(got.answer, c.answer);
      EXPECT_EQ(got.answer_at, c.answer_at);
      const bool keeps = c.row == 12 || c.row == 18;
      EXPECT_EQ(got.chip_variant, keeps ? c.variant : state.chip_variant);
    }
    sim.Unplug(cam);
  }
}

// The pauses by form: at once on forms one to four, 100 ms before each read on form
// five, 100 ms before the write on form six; a wrong answer gives up after more than
// 3000 ms with the line naming the last value (the camera echoes the written one).
TEST_F(CcdBChipTest, IdentificationPausesAndTimeOutByForm) {
  struct Case {
    uint8_t row;
    bool answers;
    uint64_t write_at_ms;  // after the call began
    uint64_t min_ms, max_ms;
    size_t reads;
  };
  const Case cases[] = {
      {1, true, 0, 0, 0, 1},
      {5, true, 0, 100, 100, 1},
      {10, true, 100, 100, 100, 1},
      {1, false, 0, 3001, 3030, 102},  // reads at 0, 30, ..., 3030
      {5, false, 0, 3001, 3100, 31},   // reads at 100, 200, ..., 3100
      {11, false, 100, 3101, 3130, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "CcdB" << int(c.row) << (c.answers ? " answering" : " silent"));
    CcdBTraceLines lines;
    const CcdBStartRow& row = CcdBStartRowOf(c.row);
    const uint16_t reg = row.identification.reg;
    camsim::SimCamera& cam =
        c.answers ? PlugAnswering({{reg, row.identification.answers[0]}}) : PlugAnswering({});
    HRESULT hr = E_FAIL;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    const size_t mark = cam.trace().Mark();
    const uint64_t start_ns = win::SteadyNs();
    CcdBIdentified got;
    EXPECT_EQ(IdentifyCcdBSensor(*usb, CcdBState{.row = c.row}, got),
              c.answers ? S_OK : E_GEN_FAILURE);
    const uint64_t took = (win::SteadyNs() - start_ns) / 1000000;
    EXPECT_GE(took, c.min_ms);
    EXPECT_LE(took, c.max_ms);
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ((writes[0].time_ns - start_ns) / 1000000, c.write_at_ms);
    size_t reads = 0;
    for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterRead))
      reads += op.address == reg;
    EXPECT_EQ(reads, c.reads);
    char line[80];
    snprintf(line, sizeof line, "InitSensor: chipid timeout, chipid = 0x%08x",
             row.identification.value);
    EXPECT_EQ(lines.Count(line), c.answers ? 0u : 1u);
    sim.Unplug(cam);
  }
}

// A failed identification write is the answer and nothing is read; CcdB17 and CcdB19
// read the FPGA version after the answer, and a failed read keeps the one before.
TEST_F(CcdBChipTest, IdentificationWriteFailureAndFpgaVersion) {
  {
    camsim::SimCamera& cam = PlugAnswering({{0xFFFB, 0x99280694}});
    HRESULT hr = E_FAIL;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    cam.SetFaults({.stall_next = 1});
    CcdBIdentified got;
    EXPECT_TRUE(FAILED(IdentifyCcdBSensor(*usb, CcdBState{.row = 1}, got)));
    EXPECT_EQ(Reads(cam, 0xFFFB), 0u);
    sim.Unplug(cam);
  }
  struct Case {
    uint8_t row;
    bool read_fails;
    uint32_t version;
    bool version_read;
  };
  const Case cases[] = {
      {17, false, 0x500, true}, {19, true, 0x123, false}, {1, false, 0x123, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.row));
    camsim::SimCamera& cam = PlugAnswering({{0xFFFB, 0x99280694}, {0xFFF0, 0x500}});
    HRESULT hr = E_FAIL;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    // The write is two requests and the answer one: the next request is the version's,
    // which the host sends again after a stall.
    if (c.read_fails) cam.SetFaults({.stall_next = 2, .stall_after = 3});
    CcdBIdentified got;
    ASSERT_EQ(IdentifyCcdBSensor(*usb, CcdBState{.row = c.row, .fpga_version = 0x123}, got), S_OK);
    EXPECT_EQ(got.fpga_version, c.version);
    EXPECT_EQ(got.fpga_version_read, c.version_read);
    EXPECT_EQ(Reads(cam, 0xFFF0), c.row == 17 ? 1u : 0u);  // a stalled read leaves no read behind
    sim.Unplug(cam);
  }
}

// ---- Clock and mode set-up -----------------------------------------------------------

// The three failure kinds: a set-up list's entries and "each" writes are checked, the
// other single writes not (CcdB12/B18 check both of theirs); the answer picks 0x0138
// on CcdB08/B09/B23; the depth word follows the high depth.
TEST(CcdBSetup, WritesByRecordAnswerAndDepth) {
  struct Case {
    uint8_t row;
    bool usb3;
    bool deep;
    uint32_t answer;
    CcdWrites expected;
  };
  const CcdWrite mode = Reg32(0x0000, 0x14, false);
  const CcdWrite depth0 = Reg32(0x5000, 0, false), depth1 = Reg32(0x5000, 1, false);
  const Case cases[] = {
      {1, true, true, 0x99280694, {mode, Reg32(0x0138, 0xA2003, false), depth1}},
      {17, false, false, 0x99280694, {mode, Reg32(0x0138, 0xA2003, false), depth0}},
      {19, false, false, 0x99280694, {mode, Reg32(0x0138, 0xA2504, false), depth0}},
      {22, false, false, 0x99280694, {mode, Reg32(0x0138, 0xA2F07, false), depth0}},
      {22, false, false, 0x99280695, {mode, Reg32(0x0138, 0xA2F07, false), depth0}},
      {23, false, false, 0x99280694, {mode, Reg32(0x0138, 0xA2504, false), depth0}},
      {23, true, false, 0x99280695, {mode, Reg32(0x0138, 0xA2F07, false), depth0}},
      {16, false, true, 0x99280674, {mode, Reg32(0x0138, 0xA2505, false), depth1}},
      {21, false, true, 0x99280674, {mode, Reg32(0x0138, 0xA2D05, false), depth1}},
      {18, false, true, 0x99281285, {Reg32(0x0000, 0x14), Reg32(0x5000, 1)}},
      {8,
       false,
       false,
       0x99280825,
       {Reg32(0x0138, 0xA3B11, false), Reg32(0x0104, 4, false), mode, depth0}},
      {8,
       true,
       false,
       0x99281825,
       {Reg32(0x0138, 0xA3614, false), Reg32(0x0104, 4, false), mode, depth0}},
      {9, false, false, 0x99281825, {Reg32(0x0138, 0xA3614, false), mode, depth0}},
      {14, false, false, 0x99280825, {Reg32(0x0138, 0xA3B11, false), mode, depth0}},
      {4,
       true,
       true,
       0x99280825,
       {Reg32(0x1100, 1), Reg32(0x0138, 0xA3F1D), Reg32(0x0034, 0x11C04), Reg32(0x0036, 0x6666666),
        Reg32(0x0037, 0x6666666), Reg32(0x0000, 0x14), Reg32(0x5000, 1)}},
      {4,
       false,
       false,
       0x99280825,
       {Reg32(0x1100, 0), Reg32(0x0138, 0xA3310), Reg32(0x0034, 0x11701), Reg32(0x0036, 0x6666666),
        Reg32(0x0037, 0x6666666), Reg32(0x0000, 0x14), Reg32(0x5000, 0)}},
      {5, true, false, 0x99280814, {Reg32(0x1200, 1, false), mode, depth0}},
      {5,
       false,
       true,
       0x99280814,
       {Reg32(0x0138, 0xA2904), Reg32(0x0034, 0x11502), Reg32(0x1100, 0), mode, depth1}},
      {6,
       true,
       false,
       0x99280834,
       {Reg32(0x1100, 1), Reg32(0x0138, 0xA2808), Reg32(0x0034, 0x11C0D), Reg32(0x0104, 4), mode,
        depth0}},
      {7,
       false,
       false,
       0x99280834,
       {Reg32(0x1100, 0), Reg32(0x0138, 0xA2109), Reg32(0x0034, 0x11F11), Reg32(0x0104, 4),
        Reg32(0x0036, 0x222222), Reg32(0x0037, 0x222222), mode, depth0}},
      {10, true, false, 0x99280814, {Reg32(0x1200, 1, false), mode, depth0}},
      {10,
       false,
       false,
       0x99280814,
       {Reg32(0x1100, 0), Reg32(0x0138, 0xA2606), Reg32(0x0034, 0x10D01), mode, depth0}},
      {11, true, true, 0x99280834, {Reg32(0x1200, 1, false), mode, depth1}},
      {11,
       false,
       false,
       0x99280834,
       {Reg32(0x1100, 0), Reg32(0x0138, 0xA2808), Reg32(0x0034, 0x11004), mode, depth0}},
      {3, false, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row) << (c.usb3 ? " USB 3" : " other"));
    const CcdBState state{.row = c.row, .usb3 = c.usb3, .high_depth = c.deep};
    EXPECT_EQ(ShownWrites(CcdBSetupWrites(state, c.answer)), ShownWrites(c.expected));
  }
}

// ---- Resolution tables ---------------------------------------------------------------

// Table 4 row by row: the window entries in their order, all ending the list at a
// failure, and the state they leave; indexes without tables write nothing.
TEST(CcdBResolution, WindowTablesByRowAndIndex) {
  struct Case {
    uint8_t row;
    uint8_t index;
    std::array<uint32_t, 6> window;  // all zero: no tables at this index
  };
  constexpr std::array<uint32_t, 6> kNone{};
  const Case cases[] = {
      {1, 0, {436, 3184, 61, 2261, 2748, 2200}},
      {17, 1, {436, 3184, 119, 1211, 2748, 1092}},
      {22, 1, {436, 3184, 119, 1211, 2748, 1092}},
      {22, 2, kNone},
      {2, 1, {436, 3184, 140, 1301, 2748, 1092}},
      {19, 0, {436, 3184, 61, 2261, 2748, 2200}},
      {23, 1, {436, 3184, 140, 1301, 2748, 1092}},
      {23, 3, kNone},
      {15, 1, {397, 2366, 105, 1327, 1610, 1212}},
      {15, 2, {397, 2366, 154, 1267, 1930, 1092}},
      {16, 1, {397, 2366, 85, 1307, 1610, 1212}},
      {16, 3, kNone},
      {20, 0, {397, 2366, 24, 1601, 1938, 1460}},
      {21, 1, {397, 2366, 85, 1387, 1610, 1212}},
      {12, 2, {430, 1790, 30, 1055, 1360, 1024}},
      {18, 5, {430, 1790, 30, 1055, 1360, 1024}},
      {8, 0, {454, 1830, 140, 1200, 1376, 1040}},
      {14, 4, {454, 1830, 140, 1200, 1376, 1040}},
      {4, 1, {453, 1829, 140, 1181, 1376, 1040}},
      {5, 3, {484, 3872, 56, 3139, 3388, 2712}},
      {6, 0, {452, 4702, 76, 3144, 4248, 2836}},
      {7, 2, {452, 4702, 76, 3144, 4248, 2836}},
      {10, 1, {484, 3872, 56, 3139, 3388, 2712}},
      {10, 2, kNone},
      {11, 0, {452, 4702, 76, 3144, 4248, 2836}},
      {11, 2, kNone},
      {3, 0, kNone},
  };
  constexpr uint16_t kRegs[] = {0x1000, 0x2000, 0x3000, 0x4000, 0x1300, 0x1400};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row) << " index " << int(c.index));
    const CcdBState before{.row = c.row,
                           .index = c.index,
                           .line = 777,
                           .horizontal_start = 1,
                           .base_line = 2,
                           .vertical = 3,
                           .frame_length = 4};
    const CcdBResolution got = CcdBResolutionWrites(before);
    if (c.window == kNone) {
      EXPECT_FALSE(got.has_tables);
      EXPECT_TRUE(got.timing.empty() && got.window.empty() && got.readout.empty());
      EXPECT_EQ(got.next.horizontal_start, 1);
      EXPECT_EQ(got.next.base_line, 2);
      EXPECT_EQ(got.next.vertical, 3u);
      EXPECT_EQ(got.next.frame_length, 4u);
      continue;
    }
    ASSERT_TRUE(got.has_tables);
    CcdWrites expected;
    for (size_t i = 0; i < 6; ++i) expected.push_back(Reg32(kRegs[i], c.window[i]));
    // The window entries, after form one's 0x0563 and before form six's readout word.
    CcdWrites window;
    for (const CcdWrite& w : got.window) {
      if (w.reg != 0x0563 && w.reg != 0x2800 && w.reg != 0x2900) window.push_back(w);
    }
    EXPECT_EQ(ShownWrites(window), ShownWrites(expected));
    EXPECT_EQ(got.next.horizontal_start, c.window[0]);
    EXPECT_EQ(got.next.base_line, c.window[1]);
    EXPECT_EQ(got.next.vertical, c.window[2]);
    EXPECT_EQ(got.next.frame_length, c.window[3]);
    EXPECT_EQ(got.next.line, 777u);  // the speed sets the line length
  }
}

// The timing tables: 16 entries of 0x0560-0x056F in order wherever a table is written
// (after CcdB15/16's four extra entries at indexes 1 and 2), CcdB01's given table at
// index 0, none on form four; form one's 0x0563 = 0x46001 at index 0 on USB 2 only.
TEST(CcdBResolution, TimingTablesAndTheFirstFormsSecond0563) {
  for (uint8_t row = 1; row <= kCcdBRows; ++row) {
    for (uint8_t index = 0; index < 3; ++index) {
      SCOPED_TRACE(::testing::Message() << "CcdB" << int(row) << " index " << int(index));
      const CcdBForm form = CcdBStartRowOf(row).form;
      const CcdBResolution got = CcdBResolutionWrites(CcdBState{.row = row, .index = index});
      if (!got.has_tables || form == CcdBForm::kFour || form == CcdBForm::kThree) {
        EXPECT_TRUE(got.timing.empty() || form == CcdBForm::kThree);
        continue;
      }
      const bool extra = (row == 15 || row == 16) && index > 0;
      ASSERT_EQ(got.timing.size(), extra ? 20u : 16u);
      for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(got.timing[got.timing.size() - 16 + i],
                  Reg32(uint16_t(0x0560 + i), got.timing[got.timing.size() - 16 + i].value));
      }
      if (extra) {
        const uint32_t v1 = index == 1 ? 0xF807C : 0x1700B8, v2 = index == 1 ? 0xD2069 : 0x60030;
        const CcdWrites head(got.timing.begin(), got.timing.begin() + 4);
        EXPECT_EQ(ShownWrites(head), ShownWrites({Reg32(0x051B, v1), Reg32(0x051C, v1),
                                                  Reg32(0x0543, v2), Reg32(0x0544, v2)}));
      }
    }
  }
  const CcdBResolution b01 = CcdBResolutionWrites(CcdBState{.row = 1});
  ASSERT_EQ(b01.timing.size(), 16u);
  const uint32_t given[] = {0x1,       0x100000, 0xC70,  0x46000, 0x3FFFFFF, 0x3FFFFFF,
                            0x3FFFFFF, 0x8D5,    0x2002, 0,       0x1FFF,    0x1FFF,
                            0x1FFF,    0x1FFF,   0x1FFF, 0x1FFF};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(b01.timing[i].value, given[i]) << i;

  struct Case {
    uint8_t row;
    uint8_t index;
    bool usb3;
    size_t writes_of_0563;
  };
  for (const Case c : {Case{1, 0, false, 2}, Case{22, 0, false, 2}, Case{19, 0, true, 1},
                       Case{23, 1, false, 1}, Case{15, 0, false, 1}, Case{4, 0, false, 1}}) {
    SCOPED_TRACE(::testing::Message()
                 << "CcdB" << int(c.row) << " index " << int(c.index) << " USB 3 " << c.usb3);
    const CcdBResolution got =
        CcdBResolutionWrites(CcdBState{.row = c.row, .index = c.index, .usb3 = c.usb3});
    size_t n = 0;
    for (const CcdWrites* list : {&got.timing, &got.window}) {
      for (const CcdWrite& w : *list) n += w.reg == 0x0563;
    }
    EXPECT_EQ(n, c.writes_of_0563);
    if (c.writes_of_0563 == 2) {
      EXPECT_EQ(got.window.front(), Reg32(0x0563, 0x46001, false));
    }
  }
}

// CcdB12/B18: chip variant 1 writes the 19-entry table, variant 0 the 55-entry one, each
// with its given head and the 16 of 0x0560-0x056F last, at every index.
TEST(CcdBResolution, ThirdFormTimingByChipVariant) {
  for (const uint8_t row : {12, 18}) {
    for (const uint8_t index : {0, 3}) {
      SCOPED_TRACE(::testing::Message() << "CcdB" << int(row) << " index " << int(index));
      const CcdWrites v1 =
          CcdBResolutionWrites(CcdBState{.row = row, .index = index, .chip_variant = 1}).timing;
      const CcdWrites v0 =
          CcdBResolutionWrites(CcdBState{.row = row, .index = index, .chip_variant = 0}).timing;
      ASSERT_EQ(v1.size(), 19u);
      ASSERT_EQ(v0.size(), 55u);
      EXPECT_EQ(
          ShownWrites(CcdWrites(v1.begin(), v1.begin() + 3)),
          ShownWrites({Reg32(0x04E2, 0x5000F), Reg32(0x050A, 0x5000F), Reg32(0x04E3, 0x33C010)}));
      EXPECT_EQ(ShownWrites(CcdWrites(v0.begin(), v0.begin() + 3)),
                ShownWrites({Reg32(0x001C, 0xFF8000), Reg32(0x0138, 0xA2A03), Reg32(0x04C0, 3)}));
      for (const CcdWrites* t : {&v1, &v0}) {
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ((*t)[t->size() - 16 + i].reg, 0x0560 + i);
      }
    }
  }
}

// Step 5's readout word: fifth-form rows write it as singles after the window (failures
// ignored); sixth-form rows close the window table with it (a failed window write skips
// it); other forms have none.
TEST(CcdBResolution, ReadoutWordByForm) {
  struct Case {
    uint8_t row;
    uint8_t index;
    CcdWrites readout;
    CcdWrites window_tail;
  };
  const Case cases[] = {
      {4, 0, {Reg32(0x2800, 0, false)}, {}},
      {5, 1, {Reg32(0x2800, 1, false), Reg32(0x2900, 0, false)}, {}},
      {6, 3, {Reg32(0x2800, 1, false), Reg32(0x2900, 0, false)}, {}},
      {10, 0, {}, {Reg32(0x2800, 0)}},
      {11, 1, {}, {Reg32(0x2800, 1), Reg32(0x2900, 0)}},
      {1, 1, {}, {}},
      {8, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row) << " index " << int(c.index));
    const CcdBResolution got = CcdBResolutionWrites(CcdBState{.row = c.row, .index = c.index});
    EXPECT_EQ(ShownWrites(got.readout), ShownWrites(c.readout));
    ASSERT_GE(got.window.size(), 6u + c.window_tail.size());
    EXPECT_EQ(ShownWrites(CcdWrites(got.window.end() - c.window_tail.size(), got.window.end())),
              ShownWrites(c.window_tail));
    EXPECT_EQ(got.window[got.window.size() - c.window_tail.size() - 1].reg, 0x1400);
  }
}

// ---- Columns and stop ----------------------------------------------------------------

// Line length after construction, the settle pause, the default exposure and the stop
// by row.
TEST(CcdBColumns, InitialLineSettleAndStopByRow) {
  struct Case {
    uint8_t row;
    uint32_t initial_line;
    uint16_t settle_ms;
    CcdWrites stop;
  };
  const CcdWrites plain = {Pause(10)}, reset = {Reg32(0x0000, 3, false), Pause(10)};
  const Case cases[] = {
      {1, 3184, 800, plain},  {2, 3184, 800, plain},  {3, 3184, 0, {}},
      {4, 3184, 300, plain},  {5, 3184, 600, plain},  {6, 3184, 600, plain},
      {7, 3184, 600, plain},  {8, 2000, 800, reset},  {9, 2000, 800, reset},
      {10, 3184, 0, plain},   {11, 3184, 0, plain},   {12, 1790, 800, plain},
      {13, 2000, 800, plain}, {14, 2000, 800, plain}, {15, 3184, 800, plain},
      {16, 3184, 800, plain}, {17, 3184, 800, plain}, {18, 1790, 800, plain},
      {19, 3184, 800, plain}, {20, 3184, 800, plain}, {21, 3184, 800, plain},
      {22, 3184, 800, plain}, {23, 3184, 800, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdB" << int(c.row));
    EXPECT_EQ(CcdBStartRowOf(c.row).initial_line, c.initial_line);
    EXPECT_EQ(CcdBStartRowOf(c.row).settle_ms, c.settle_ms);
    EXPECT_EQ(HasCcdBDefaultExposure(c.row), c.row != 3 && c.row != 10 && c.row != 11);
    EXPECT_EQ(ShownWrites(CcdBStopWrites(c.row)), ShownWrites(c.stop));
  }
  EXPECT_EQ(CcdBStartRowOf(0).form, CcdBForm::kOwn);
  EXPECT_EQ(CcdBStartRowOf(24).form, CcdBForm::kOwn);
  EXPECT_TRUE(CcdBStopWrites(24).empty());
}

}  // namespace
}  // namespace ostrel::models::ccd
