// The I/O mix-in: control types against a port that reads settings back at 0xEAxx.
#include "base/sensor/cio_usb.h"

#include <gtest/gtest.h>

#include "base/sensor/sensor_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

// The base has a protected constructor and leaves m_device null and the clock factor 0, so this
// subclass supplies all three settings before any I/O call can run.
class IoModel final : public CIoUsb {
 public:
  IoModel(RegisterPort& port, double factor, uint8_t extended) {
    m_device = &port;
    m_clock_factor = factor;
    m_extended_lines = extended;
  }
};

// At 75 ticks per microsecond, 10 us is 750 ticks and 100 us is 7500. The port is declared before
// io because io keeps its address and must be destroyed first.
struct CIoUsbTest : ::testing::Test {
  win::VirtualClockScope clock;
  testing::FakePort port;
  IoModel io{port, 75.0, 1};

  int32_t Query(uint32_t line, uint32_t type, HRESULT expected = S_OK) {
    // The -7 is a marker: a query that leaves its output alone returns it, which tells "not
    // written" apart from an answer of 0.
    int32_t out = -7;
    EXPECT_EQ(io.IoControl(line, type, 0, &out), expected) << "type " << type << " line " << line;
    return out;
  }
  // Setters get a null output pointer, so the set types used through this helper must work without
  // one.
  HRESULT Set(uint32_t line, uint32_t type, int32_t value) { return io.IoControl(line, type, value, nullptr); }
  uint16_t Reg(uint16_t reg) { return port.regs[reg]; }
};

TEST_F(CIoUsbTest, DirectionModesDependOnExtendedLines) {
  IoModel plain{port, 75.0, 0};
  struct Case {
    uint32_t line;
    int32_t plain, extended;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{1, 2, 2}, Case{2, 1, 3}, Case{3, 2, 3}, Case{7, 1, 1}}) {
    int32_t out = 0;
    EXPECT_EQ(plain.IoControl(c.line, 1, 0, &out), S_OK);
    EXPECT_EQ(out, c.plain) << c.line;
    EXPECT_EQ(Query(c.line, 1), c.extended) << c.line;
  }
}

TEST_F(CIoUsbTest, LineDirectionSetsOneBitOfTheDirectionRegister) {
  ASSERT_EQ(Set(3, 4, 1), S_OK);
  EXPECT_EQ(Reg(0xEC04), 2);
  EXPECT_EQ(Query(3, 3), 1);
  EXPECT_EQ(Query(2, 3), 0);
  ASSERT_EQ(Set(2, 4, 1), S_OK);
  EXPECT_EQ(Reg(0xEC04), 3);
  ASSERT_EQ(Set(3, 4, 0), S_OK);
  EXPECT_EQ(Reg(0xEC04), 1);
  const size_t before = port.Count("w");
  // S_FALSE is a success code, so the exact value is compared; a SUCCEEDED check would not tell
  // this from a real write.
  EXPECT_EQ(Set(1, 4, 1), S_FALSE);  // fixed lines: no write
  EXPECT_EQ(port.Count("w"), before);
}

TEST_F(CIoUsbTest, InversionIsStoredInvertedAndReadBackPerLine) {
  ASSERT_EQ(Set(1, 8, 1), S_OK);
  EXPECT_EQ(Reg(0xEC22), 0);  // line 1 inverted: its bit 0 is clear
  EXPECT_EQ(Query(1, 7), 1);
  ASSERT_EQ(Set(2, 8, 0), S_OK);
  EXPECT_EQ(Reg(0xEC22), 0b010);
  EXPECT_EQ(Query(2, 7), 0);
  EXPECT_EQ(Query(1, 7), 1);
  ASSERT_EQ(Set(3, 8, 0), S_OK);
  EXPECT_EQ(Reg(0xEC22), 0b110);
  EXPECT_EQ(Query(3, 7), 0);
  EXPECT_EQ(Query(0, 7), 0);
}

TEST_F(CIoUsbTest, TriggerDelayGoesToTheSlotOfTheCurrentSource) {
  ASSERT_EQ(Set(0, 14, 0), S_OK);
  EXPECT_EQ(Reg(0xEC01), 0);
  // 100 us x 75 = 7500 ticks, which fits the low half of delay A, so its high register 0xEC11
  // stays 0.
  ASSERT_EQ(Set(0, 16, 100), S_OK);
  const std::vector<uint16_t> expected = {0xEC11, 0, 0xEC12, 7500, 0xEC13, 0, 0xEC14, 0,
                                          0xEC15, 0, 0xEC16, 0,    0xEC17, 0, 0xEC18, 0};
  EXPECT_EQ(port.ops.back().words, expected);  // one table with all four delays
  EXPECT_EQ(Query(0, 15), 100);

  // Source 3 takes the delay by counter source: 2 -> C.
  ASSERT_EQ(Set(0, 14, 3), S_OK);
  ASSERT_EQ(Set(0, 20, 2), S_OK);
  // 5 250 000 = 80 x 65536 + 7120, so 0xEC15 gets 80 and 0xEC16 gets 7120.
  ASSERT_EQ(Set(0, 16, 70000), S_OK);  // 5 250 000 ticks: both halves used
  EXPECT_EQ(io.m_trigger_delay, (std::array<uint32_t, 4>{7500, 0, 5250000, 0}));
  EXPECT_EQ(Reg(0xEC15), 5250000 >> 16);
  EXPECT_EQ(Reg(0xEC16), 5250000 & 0xFFFF);
  EXPECT_EQ(Query(0, 15), 70000);

  // A source without a slot leaves the delays and reads 0; all four are still written.
  ASSERT_EQ(Set(0, 14, 9), S_OK);
  const size_t tables = port.Count("list");
  ASSERT_EQ(Set(0, 16, 5), S_OK);
  EXPECT_EQ(port.Count("list"), tables + 1);
  EXPECT_EQ(io.m_trigger_delay, (std::array<uint32_t, 4>{7500, 0, 5250000, 0}));
  EXPECT_EQ(Query(0, 15), 0);
}

TEST(CIoUsbDelaySlot, FollowsSourceCounterAndPulse) {
  struct Case {
    uint8_t source;
    uint16_t counter, pulse;
    int slot;
  };
  // A 9 marks a selector the source must not consult. Sources 0, 1, 2 and 5 map directly to A to
  // D, source 3 goes by the counter source and source 4 by the pulse source. In the -1 rows of
  // sources 3 and 4, the other selector is 0.
  const Case cases[] = {{0, 9, 9, 0}, {1, 9, 9, 1}, {2, 9, 9, 2}, {5, 9, 9, 3}, {3, 1, 9, 1},
                        {3, 3, 0, -1}, {4, 9, 2, 2}, {4, 0, 5, -1}, {6, 0, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CIoUsb::DelaySlotOf(c.source, c.counter, c.pulse), c.slot) << int(c.source);
  }
}

TEST_F(CIoUsbTest, StrobeDelayGoesToThePairOfTheStrobeMode) {
  ASSERT_EQ(Set(0, 36, 10), S_OK);  // mode 0: 0xEC1C/1D live, 0xEC20/21 zeroed
  EXPECT_EQ(port.Writes(), (std::vector<std::pair<uint16_t, uint32_t>>{{0xEC1C, 0}, {0xEC1D, 750}, {0xEC20, 0}, {0xEC21, 0}}));
  EXPECT_EQ(Query(0, 35), 10);
  // Switching the mode does not carry the delay over: the query now reads the other pair, still 0
  // from the first write. The next set fills that pair with 20 x 75 = 1500 and zeroes the old one.
  ASSERT_EQ(Set(0, 34, 1), S_OK);
  EXPECT_EQ(Query(0, 33), 1);
  EXPECT_EQ(Query(0, 35), 0);
  ASSERT_EQ(Set(0, 36, 20), S_OK);
  EXPECT_EQ(Reg(0xEC21), 1500);
  EXPECT_EQ(Reg(0xEC1D), 0);
  EXPECT_EQ(Query(0, 35), 20);
  ASSERT_EQ(Set(0, 38, 3), S_OK);
  EXPECT_EQ(Query(0, 37), 3);
}

TEST_F(CIoUsbTest, TimesRoundToTheNearestMicrosecond) {
  IoModel odd{port, 3.0, 0};
  // The read-back registers are filled directly because no whole number of microseconds gives 8
  // ticks at factor 3. Truncation would answer 2.
  port.regs[0xEA1E] = 0;
  port.regs[0xEA1F] = 8;  // 8 / 3 = 2.67
  int32_t out = 0;
  ASSERT_EQ(odd.IoControl(0, 37, 0, &out), S_OK);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(odd.TicksOf(-1), 0xFFFFFFFDu);  // low 32 bits of -3
}

TEST_F(CIoUsbTest, InvalidLineAndValuePairsAnswerInvalidArgWithoutTraffic) {
  struct Case {
    uint32_t line, type;
    int32_t value;
  };
  for (const Case& c : {Case{0, 18, 0}, Case{0, 22, 0}, Case{0, 32, 1}, Case{4, 32, 1}, Case{0, 62, 1},
                        Case{5, 64, 1}, Case{0, 66, 1}}) {
    // All operations are counted, not just writes, so a refused call may not even read a register
    // first.
    const size_t ops = port.ops.size();
    EXPECT_EQ(Set(c.line, c.type, c.value), E_INVALIDARG) << c.type << " line " << c.line;
    EXPECT_EQ(port.ops.size(), ops) << c.type;
  }
  Query(1, 59, E_INVALIDARG);
  Query(9, 59, E_INVALIDARG);
}

TEST_F(CIoUsbTest, UnlistedTypesAreNotImplemented) {
  for (uint32_t type : {0u, 2u, 6u, 23u, 25u, 26u, 27u, 28u, 57u, 60u, 68u, 70u, 72u, 1000u}) {
    int32_t out = 0;
    EXPECT_EQ(io.IoControl(0, type, 1, &out), E_NOTIMPL) << type;
  }
  EXPECT_TRUE(port.ops.empty());
}

TEST_F(CIoUsbTest, RegisterQueriesReadTheMirror) {
  ASSERT_EQ(Set(0, 56, 0x4321), S_OK);
  EXPECT_EQ(Query(0, 55), 0x4321);
  // Only the low three bits survive the round trip: 0xFF comes back as 7.
  ASSERT_EQ(Set(0, 40, 0xFF), S_OK);
  EXPECT_EQ(Query(0, 39), 7);
  ASSERT_EQ(Set(0, 46, 5), S_OK);
  EXPECT_EQ(Reg(0xEC57), 1);
  EXPECT_EQ(Reg(0xEC59), 0);
  ASSERT_EQ(Set(0, 42, 9600), S_OK);
  EXPECT_EQ(port.Writes().back(), (std::pair<uint16_t, uint32_t>{0xEC56, 9600}));
  EXPECT_EQ(Reg(0xEC04), 0);
  port.regs[0xEA4B] = 0b100;
  EXPECT_EQ(Query(3, 59), 1);
  EXPECT_EQ(Query(2, 59), 0);
  port.regs[0xEA81] = 77;
  EXPECT_EQ(Query(2, 67), 77);
  // A line outside the table answers S_OK with 0 here, unlike type 59, which refuses such a line.
  EXPECT_EQ(Query(6, 67), 0);
  EXPECT_EQ(Query(6, 5), 0);
}

TEST_F(CIoUsbTest, FailedReadsAreReportedOnlyForTheNewerTypes) {
  // Nonzero contents make sure that a 0 from the failed query cannot be mistaken for a value read.
  port.regs[0xEA37] = 5;
  port.regs[0xEA56] = 6;
  port.fail_at = 0;
  EXPECT_EQ(Query(0, 55), 0);  // older type: 0 answered, out 0
  port.fail_at = 1;  // the second call on this port
  int32_t out = -7;
  EXPECT_EQ(io.IoControl(0, 41, 0, &out), E_GEN_FAILURE);
  EXPECT_EQ(out, -7);
}

TEST_F(CIoUsbTest, StoredMembersFollowTheDocumentedOrderOfStoreAndWrite) {
  // fail_at is the number of the failing call, counted from 0 over the port's life. It rises 0, 1,
  // 2 because each Set below makes one call; an added register access would shift the failures to
  // other calls.
  port.fail_at = 0;
  EXPECT_EQ(Set(0, 18, 4), E_GEN_FAILURE);
  EXPECT_EQ(io.m_burst_count, 0);  // stored only after success
  port.fail_at = 1;
  EXPECT_EQ(Set(0, 20, 2), E_GEN_FAILURE);
  EXPECT_EQ(io.m_counter_source, 2);  // stored before the write
  port.fail_at = 2;
  EXPECT_EQ(Set(2, 64, 11), E_GEN_FAILURE);
  // The refused table value was not stored, so the query still gives 0; the repeated Set is past
  // the failing call and succeeds.
  EXPECT_EQ(Query(2, 63), 0);
  ASSERT_EQ(Set(2, 64, 11), S_OK);
  EXPECT_EQ(Reg(0xEC79), 11);
  EXPECT_EQ(Query(2, 63), 11);
  ASSERT_EQ(Set(0, 18, 4), S_OK);
  EXPECT_EQ(io.m_burst_count, 4);
}

TEST_F(CIoUsbTest, FilterTimesGoOutTogetherAndCounterResetPulses) {
  ASSERT_EQ(Set(2, 12, 30), S_OK);
  ASSERT_EQ(Set(0, 12, 10), S_OK);
  EXPECT_EQ(port.ops.back().words, (std::vector<uint16_t>{0xEC0B, 10, 0xEC0D, 30, 0xEC0F, 0}));
  EXPECT_EQ(Query(2, 11), 30);
  EXPECT_EQ(Query(1, 11), 0);
  // Clearing the log leaves only the reset's own writes, whose order 0, 1, 0 forms the pulse.
  port.ops.clear();
  ASSERT_EQ(Set(0, 24, 0), S_OK);
  EXPECT_EQ(port.Writes(), (std::vector<std::pair<uint16_t, uint32_t>>{{0xEC27, 0}, {0xEC27, 1}, {0xEC27, 0}}));
}

TEST_F(CIoUsbTest, StoredTriggerSourceNeedsNoTraffic) {
  EXPECT_EQ(io.SetTriggerSourceStored(5), S_OK);
  EXPECT_TRUE(port.ops.empty());
  // The delay is placed in the registers without the setter, so the member for D is still 0 and
  // the answer 750 / 75 = 10 can only come from the port.
  port.regs[0xEA17] = 0;
  port.regs[0xEA18] = 750;
  EXPECT_EQ(Query(0, 15), 10);  // source 5 reads delay D
}

TEST_F(CIoUsbTest, UartLoopsBytesThroughTheSerialRegisters) {
  const uint8_t bytes[3] = {0x41, 0x42, 0x43};
  EXPECT_EQ(io.UartWrite(bytes, 3), 3);
  EXPECT_EQ(port.Writes(), (std::vector<std::pair<uint16_t, uint32_t>>{{0xEC58, 0x41}, {0xEC58, 0x42}, {0xEC58, 0x43}}));
  port.regs[0xEA60] = 0x4142;
  uint8_t in[8] = {};
  // The count returned is the two bytes of one register, not the buffer size of 8; 0x4142 yields
  // 0x41 first.
  EXPECT_EQ(io.UartRead(in, 8), 2);
  EXPECT_EQ(in[0], 0x41);
  EXPECT_EQ(in[1], 0x42);
  // A buffer below two bytes cannot take the register's two bytes.
  uint8_t one = 0xAA;
  EXPECT_EQ(io.UartRead(&one, 1), E_INVALIDARG);
  EXPECT_EQ(one, 0xAA);
  EXPECT_EQ(io.UartRead(nullptr, 2), E_POINTER);
}

TEST_F(CIoUsbTest, UartWriteStopsAtTheFirstFailure) {
  const uint8_t bytes[3] = {1, 2, 3};
  port.fail_at = 1;
  // The first byte has already gone out, but the caller gets the error code and not a count of 1.
  // The third byte is never tried.
  EXPECT_EQ(io.UartWrite(bytes, 3), E_GEN_FAILURE);
  EXPECT_EQ(port.Count("w"), 1u);
}

}  // namespace
}  // namespace ostrel
