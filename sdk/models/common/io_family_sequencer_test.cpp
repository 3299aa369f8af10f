// Sequencer entries of the I/O family: the rows of an exposure time in the three
// forms and the gain codes, as tables of worked examples.
#include "models/common/io_family_sequencer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

std::vector<std::pair<uint16_t, uint16_t>> Rows(const HwList& l) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

uint16_t Value(const HwList& l, uint16_t reg) {
  for (const HwTriple& t : l.triples()) {
    if (t.reg == reg) return t.value;
  }
  ADD_FAILURE() << "no row " << std::hex << reg;
  return 0;
}

TEST(IoSequencer, LineFormExample) {
  // D11, entry 2, 10,000 us, line 1100, precise 300, minimum frame 2000: x 675,
  // F = V = 2250, S 1575, k 742,500, L x S 1,732,500.
  const HwList l = SequencerTimeList(SequencerFormsOf(11), {2, 10000, 74.25, 1100, 300, 2000, 0, 0, false});
  using R = std::vector<std::pair<uint16_t, uint16_t>>;
  EXPECT_EQ(Rows(l), (R{{0xEC52, 2}, {0xEC44, 0x000B}, {0xEC46, 0x5464}, {0xEC48, 1575}, {0xEC49, 0}, {0xEC4A, 2250},
                        {0xEC40, 0x001A}, {0xEC41, 0x6F94}}));
  for (const HwTriple& t : l.triples()) EXPECT_EQ(t.target, 0);  // host register pairs
}

TEST(IoSequencer, EntriesLongerThanTheFrame) {
  struct Case {
    const char* what;
    int d;
    SequencerTimeInputs in;
    uint32_t v, s;
  };
  const Case cases[] = {
      // 1 s on D11: x = 67,500 lines passes the 2250-line frame: V = x + 6, S = 6.
      {"line form", 11, {0, 1000000, 74.25, 1100, 300, 2000, 0, 0, false}, 67506, 6},
      // Precise 0: the frame is the minimum, not a division by zero.
      {"precise 0", 11, {0, 1000, 74.25, 1100, 0, 2000, 0, 0, false}, 2000, 2000 - 68},
      // Window form: x = 100 * 100 / 1000 = 10 < B + 28 -> V = B + 30, S = V - x.
      {"window short", 2, {0, 100, 100, 1000, 0, 0, 500, 0, false}, 530, 520},
      // x = 10,000 lines >= B + 28: V = x + 2, S = 0.
      {"window long", 2, {0, 100000, 100, 1000, 0, 0, 500, 0, false}, 10002, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HwList l = SequencerTimeList(SequencerFormsOf(c.d), c.in);
    EXPECT_EQ(uint32_t(Value(l, 0xEC49)) << 16 | Value(l, 0xEC4A), c.v);
    EXPECT_EQ(Value(l, 0xEC48), c.s & 0xFFFF);
  }
}

TEST(IoSequencer, TickCounts) {
  struct Case {
    const char* what;
    int d;
    SequencerTimeInputs in;
    uint32_t k;
  };
  const Case cases[] = {
      {"D3 lead 5 us", 3, {0, 1000, 50, 0, 0, 0, 0, 0, false}, 49750},
      {"D3 shorter than the lead", 3, {0, 3, 50, 0, 0, 0, 0, 0, false}, 0},
      {"D5 video: lead 3", 5, {0, 1000, 50, 1000, 0, 0, 0, 0, false}, 997 * 50},
      // Trigger at index 0: trunc(1000 x 2 / 74.25 + 2.46) = 29 us.
      {"D5 trigger", 5, {0, 1000, 50, 1000, 0, 0, 0, 0, true}, 971 * 50},
      // D1 at 74.25 ticks/us wraps 32 bits above 57.8 s: 60 s saturates.
      {"D1 long entry", 1, {0, 60000000, 74.25, 1100, 300, 2000, 0, 0, false}, 0xFFFFFFFF},
      {"D21 long entry", 21, {0, 200000000, 24, 1100, 300, 2000, 0, 0, false}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HwList l = SequencerTimeList(SequencerFormsOf(c.d), c.in);
    EXPECT_EQ(uint32_t(Value(l, 0xEC44)) << 16 | Value(l, 0xEC46), c.k);
  }
}

TEST(IoSequencer, GainCodes) {
  struct Case {
    int d;
    uint16_t gain;
    uint8_t cg;
    uint16_t code;
  };
  const Case cases[] = {
      {1, 100, 0, 0},   {17, 100, 0, 0},   {18, 100, 0, 0},   {6, 100, 0, 0},    {15, 100, 0, 14},
      {3, 100, 0, 1},   {19, 100, 0, 1},   {2, 100, 0, 0x0204}, {20, 100, 0, 0x0204}, {2, 500, 0, 0x0F12},
      {2, 500, 2, 0x043E}, {1, 1000, 0, 66}, {13, 1000, 0, 201}, {11, 100, 1, 14},   {11, 100, 2, 0},
      {16, 100, 2, 14},  {21, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d * 10000 + c.gain);
    EXPECT_EQ(SequencerGainCode(SequencerFormsOf(c.d).gain, c.gain, c.cg, c.cg == 2), c.code);
  }
}

}  // namespace
}  // namespace ostrel
