// The PWM lines: what a line's frequency and duty ratio program (limits, 1 Hz for 0,
// negative duty as 0), the I/O control's order of checks, and on the simulated camera
// that a set programs its line's registers, keeps the value as given and reports a
// failed write.
#include "models/ccd/ccd_b_pwm.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/usb/usb_test_support.h"
#include "models/ccd/ccd_writes_shown.h"

namespace ostrel::models::ccd {
namespace {

// The line is given as {frequency in Hz, duty in thousandths} and the ticks as {period, high
// time}; the expected figures fit 100,000,000 ticks to the second.
struct PwmTicksCase {
  const char* name;
  PwmLine line;
  PwmTicks ticks;
};

TEST(CcdBPwm, TicksHoldFrequencyAndDutyToTheirRanges) {
  // The limits apply before the division: 200000 Hz is held to 100000, so the period is 100000000
  // / 100000 = 1000 ticks and half of it is 500. Both divisions round down: 3 Hz gives 33333333,
  // and a thousandth of that gives 33333.
  const PwmTicksCase cases[] = {
      {"1000 Hz at half duty", {1000, 500}, {100000, 50000}},
      {"the initial 2 Hz", {}, {50000000, 25000000}},
      {"0 Hz as 1 Hz", {0, 500}, {100000000, 50000000}},
      {"negative Hz as 1 Hz", {-7, 500}, {100000000, 50000000}},
      {"above 100 kHz as 100 kHz", {200000, 500}, {1000, 500}},
      {"100 kHz exactly", {100000, 250}, {1000, 250}},
      {"duty above 1000 as full", {2, 1500}, {50000000, 50000000}},
      {"negative duty as 0", {1000, -200}, {100000, 0}},
      {"duty truncated", {3, 1}, {33333333, 33333}},
  };
  for (const PwmTicksCase& c : cases) EXPECT_EQ(PwmTicksOf(c.line), c.ticks) << c.name;
}

// The line number moves both addresses by one, and the period is written before the high time.
TEST(CcdBPwm, EachLineHasItsOwnRegisterPair) {
  EXPECT_EQ(ShownWrites(PwmLineWrites(0, {1000, 500})),
            ShownWrites({Reg32(0x2A01, 100000), Reg32(0x2B01, 50000)}));
  EXPECT_EQ(ShownWrites(PwmLineWrites(1, {1000, 500})),
            ShownWrites({Reg32(0x2A02, 100000), Reg32(0x2B02, 50000)}));
}

class CcdBPwmSim : public CUsbSimTest {
 protected:
  // hr starts as a failure, so an Open that left it alone would not pass. The fatal assertion
  // keeps the test bodies from running with a null usb.
  void SetUp() override {
    cam = sim.Plug("SIMCCD");
    HRESULT hr = E_FAIL;
    usb = Open(*cam, hr);
    ASSERT_EQ(hr, S_OK);
  }
  // Address and value of the 32-bit register writes traced since `mark`, in trace order; writes to
  // other spaces are left out.
  std::vector<std::pair<uint32_t, uint32_t>> Written(size_t mark) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [space, address, value] : cam->trace().WritesSince(mark, camsim::Space::kCcd32))
      out.emplace_back(address, value);
    return out;
  }
  // The call works on the fixture's `lines`, so values set by one call are there for the next one
  // in the same test.
  HRESULT Control(uint32_t line, PwmControl type, int32_t value, int32_t* out = nullptr) {
    return PwmIoControl(*usb, lines, line, uint32_t(type), value, out);
  }

  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<CUsb> usb;
  // Value-initialized, so both lines begin at the initial 2 Hz and half duty.
  PwmLines lines{};
};

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// The duty was not set here, so the high time comes from the initial 500 thousandths: 100000 * 500
// / 1000 = 50000.
TEST_F(CcdBPwmSim, SettingAFrequencyProgramsTheLineWithItsDuty) {
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(Control(0, PwmControl::kFrequencySet, 1000), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x2A01, 100000}, {0x2B01, 50000}}));
  EXPECT_EQ(lines[1], PwmLine{}) << "the other line is left alone";
}

// A duty of 1500 counts as 1000, so the high time equals the whole 2 Hz period of 50000000 ticks.
TEST_F(CcdBPwmSim, SettingADutyProgramsTheLineWithItsFrequency) {
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(Control(1, PwmControl::kDutySet, 1500), S_OK);
  EXPECT_EQ(Written(mark), (Pairs{{0x2A02, 50000000}, {0x2B02, 50000000}}));
  int32_t frequency = 0;
  EXPECT_EQ(Control(1, PwmControl::kFrequencyGet, 0, &frequency), S_OK);
  EXPECT_EQ(frequency, 2);
}

TEST_F(CcdBPwmSim, AGetAnswersTheValueAsSetNotAsProgrammed) {
  const std::pair<PwmControl, PwmControl> controls[] = {{PwmControl::kFrequencySet, PwmControl::kFrequencyGet},
                                                        {PwmControl::kDutySet, PwmControl::kDutyGet}};
  for (const auto& [set, get] : controls) {
    // Each value lies outside the limits of at least one of the two settings, so a get that
    // answered the limited value would fail. 12345 is not among them, which shows that `back` was
    // really written.
    for (const int32_t value : {0, -3, 200000, 1500}) {
      ASSERT_EQ(Control(0, set, value), S_OK);
      int32_t back = 12345;
      EXPECT_EQ(Control(0, get, 0, &back), S_OK);
      EXPECT_EQ(back, value) << "type " << uint32_t(set);
    }
  }
}

TEST_F(CcdBPwmSim, UnknownTypesAndLinesChangeNothing) {
  struct Refused {
    uint32_t line;
    uint32_t type;
    HRESULT answer;
  };
  const Refused cases[] = {
      {0, 24, E_NOTIMPL}, {0, 29, E_NOTIMPL}, {5, 29, E_NOTIMPL},  // the type is checked first
      {2, 25, E_INVALIDARG}, {2, 26, E_INVALIDARG}, {0xFFFFFFFF, 28, E_INVALIDARG},
  };
  const size_t mark = cam->trace().Mark();
  for (const Refused& c : cases) {
    // 77 shows an untouched destination, and the input 9 would show up in `lines` if a refused
    // call stored it.
    int32_t out = 77;
    EXPECT_EQ(PwmIoControl(*usb, lines, c.line, c.type, 9, &out), c.answer) << c.line << "/" << c.type;
    EXPECT_EQ(out, 77);
  }
  EXPECT_EQ(lines, PwmLines{});
  EXPECT_TRUE(Written(mark).empty());
}

TEST_F(CcdBPwmSim, AGetWithoutADestinationIsRefused) {
  EXPECT_EQ(Control(0, PwmControl::kDutyGet, 0, nullptr), E_POINTER);
}

TEST_F(CcdBPwmSim, AFailedWriteIsReportedAndTheValueKept) {
  // The period's high half fails: the high time is not written after it.
  cam->SetFaults({.stall_next = 1});
  // A 32-bit write goes out as two halves, and one that fails partway does not appear in Written.
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(Control(0, PwmControl::kFrequencySet, 1000)));
  EXPECT_TRUE(Written(mark).empty());
  // The value stays stored although the write failed, which is why the next call programs a period
  // of 100000 and not the initial 50000000.
  EXPECT_EQ(lines[0].frequency, 1000);

  // The high time's low half fails after the period went through.
  cam->SetFaults({.stall_next = 1, .stall_after = 3});
  const size_t second = cam->trace().Mark();
  // Three requests pass: both halves of the period and the high half of the high time. The fourth
  // one stalls, so the period alone is listed.
  EXPECT_TRUE(FAILED(Control(0, PwmControl::kDutySet, 250)));
  EXPECT_EQ(Written(second), (Pairs{{0x2A01, 100000}}));
  EXPECT_EQ(lines[0].duty, 250);
}

}  // namespace
}  // namespace ostrel::models::ccd
