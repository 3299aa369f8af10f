// The line-count exposure sensor's cameras (11FC, 1207) on their simulated camera: the
// start (soft reset, sensor and analogue tables, window of each resolution, the speed's
// line length with the exposure over it, 0x3228) and a failed table write ending it;
// frames of both resolutions; exposure across the 12-bit halving with the line length
// written only when it changes; the line-length 0 row before any speed; 1207's preset
// line length; gain as one list or two writes; speed levels; stop.
#include "models/cmos_b/model_11fc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using Writes11FC = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr size_t kRecord11FC = 1058;
constexpr size_t kRecord1207 = 954;

// Keeps only the register writes recorded since `mark`. Take the mark right before the call under
// test, or writes from opening or an earlier step enter the comparison.
Writes11FC WritesSince11FC(camsim::SimCamera& cam, size_t mark) {
  Writes11FC out;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
    out.emplace_back(op.address, op.value);
  }
  return out;
}
// Builds the expected writes from a table of address and value words. Pairs led by 0xFFFF are
// sleeps and reach no register, so they are left out.
Writes11FC WordsOf11FC(std::span<const uint16_t> words) {
  Writes11FC out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] != 0xFFFF) out.emplace_back(words[i], words[i + 1]);
  }
  return out;
}

class Model11FCSimTest : public ostrel::testing::DriverSimTest<CModel11FC, Row11FC> {
 protected:
  CModel11FC& Open11FC() { return Open(kRecord11FC, "SIM-M11FC", RowCModel11FC()); }
  CModel11FC& Open1207() { return Open(kRecord1207, "SIM-M1207", RowCModel1207()); }
};

TEST_F(Model11FCSimTest, StartWritesTablesWindowSpeedAndExposureAtEachResolution) {
  const struct {
    uint8_t index;
    uint32_t height;
  } cases[] = {{0, 960}, {1, 720}};
  CModel11FC& d = Open11FC();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    // Level 1 is used because its 4200 differs from the 6000 of levels 0 and 3, so the line length
    // in the trace shows that the start took the level from m_speed.
    d.m_speed = 1;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    const Writes11FC w = WritesSince11FC(*cam, mark);
    // The sensor table opens with this same pair, so a start writes 0x0103 twice in a row: once
    // from the separate soft reset, once from the table.
    Writes11FC want = {{0x0103, 1}};
    const Writes11FC s = WordsOf11FC(SensorTable11FC());
    const Writes11FC t = WordsOf11FC(AnalogueTable11FC());
    EXPECT_EQ(s.size(), 121u);
    EXPECT_EQ(s.front(), (std::pair<uint32_t, uint32_t>{0x0103, 1}));
    EXPECT_EQ(s.back(), (std::pair<uint32_t, uint32_t>{0x0100, 1})) << "streaming on";
    EXPECT_EQ(t.size(), 12u);
    want.insert(want.end(), s.begin(), s.end());
    want.insert(want.end(), t.begin(), t.end());
    want.insert(want.end(), {{0x3208, 0x05}, {0x3209, 0x00}, {0x320A, c.height >> 8}, {0x320B, c.height & 0xFF},
                             {0x3210, 0}, {0x3211, 3}, {0x3212, 0}, {0x3213, 3}});
    want.insert(want.end(), {{0x320C, 4200 >> 8}, {0x320D, 4200 & 0xFF}});
    // Five more writes are the exposure's four rows and the closing 0x3228. This has to be an
    // ASSERT: with a shorter trace the iterator range and the index below would run past the end
    // of `w`.
    ASSERT_GE(w.size(), want.size() + 5);
    EXPECT_EQ(Writes11FC(w.begin(), w.begin() + long(want.size())), want);
    // The exposure over the new line length, then 0x3228.
    EXPECT_EQ(w[want.size()].first, 0x3E01u);
    EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x3228, 0}));
    EXPECT_EQ(d.base_line(), 4200u);

    camsim::FrameStream stream(*cam, SmallFrames({.width = 1280, .height = c.height}));
    stream.Start();
    std::vector<uint8_t> buffer(size_t(1280) * c.height, 0);
    for (int i = 0; i < 2; ++i) {
      PlbFrame f;
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, 1280, c.height, nullptr), 1);
    }
    stream.Stop();
    const size_t stop_mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(WritesSince11FC(*cam, stop_mark), (Writes11FC{{0x0103, 1}}));
  }
  // Mark 0 takes in the whole trace, both resolutions included, not just the last pass.
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

TEST_F(Model11FCSimTest, AFailedTableWriteEndsTheStart) {
  CModel11FC& d = Open11FC();
  const size_t mark = cam->trace().Mark();
  // Request 0x0B carries the sensor writes, so they fail until the faults are cleared. The loop
  // below counts requests, that is attempts, whatever their outcome.
  cam->SetFaults({.stall_request = 0x0B});
  EXPECT_LT(d.StartCamera(0), 0);
  cam->SetFaults({});
  size_t writes = 0;
  for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    if (op.request == 0x0B) ++writes;
  }
  EXPECT_EQ(writes, 2u) << "the soft reset (its failure passed over) and the table's first row, nothing after";
}

TEST_F(Model11FCSimTest, ExposureHalvesAndWritesTheLineLengthOnlyWhenItChanges) {
  CModel11FC& d = Open11FC();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Brings the base and the written line length to 6000, the state the first step starts from. The
  // steps then depend on their order, since each is compared with the line length the one before
  // left behind.
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  const struct {
    const char* name;
    uint32_t time_us;
    Writes11FC want;
  } steps[] = {
      {"1 s: halved to 4000 at 12000", 1000000,
       {{0x320C, 0x2E}, {0x320D, 0xE0}, {0x3E01, 0xFA}, {0x3E02, 0x00}, {0x320E, 0x0F}, {0x320F, 0xA6}}},
      {"the same line length again: no line-length write", 1000000,
       {{0x3E01, 0xFA}, {0x3E02, 0x00}, {0x320E, 0x0F}, {0x320F, 0xA6}}},
      {"995 lines: back to 6000, frame 1001", 995u * 125,
       {{0x320C, 0x17}, {0x320D, 0x70}, {0x3E01, 0x3E}, {0x3E02, 0x30}, {0x320E, 0x03}, {0x320F, 0xE9}}},
      {"below 6 lines: 6 and frame 1000", 50, {{0x3E01, 0x00}, {0x3E02, 0x60}, {0x320E, 0x03}, {0x320F, 0xE8}}},
  };
  // In the last step 50 us gives (2400 + 3000) / 6000 = 0 lines, raised to 6. The line length is
  // already back at 6000 from the step before, so only the four exposure rows appear.
  for (const auto& s : steps) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoTimeInternal(s.time_us), S_OK) << s.name;
    EXPECT_EQ(WritesSince11FC(*cam, mark), s.want) << s.name;
  }
}

// 11FC starts with base and written line length both 0, so the exposure finds nothing changed and
// writes no line length. 1207 starts with base 1800 but written 0, so its first exposure must
// write 1800 = 0x0708 although no halving took place.
TEST_F(Model11FCSimTest, LineLengthZeroBeforeAnySpeedAnd1207sPreset) {
  CModel11FC& d = Open11FC();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_EQ(WritesSince11FC(*cam, mark),
            (Writes11FC{{0x3E01, 0x00}, {0x3E02, 0x60}, {0x320E, 0x03}, {0x320F, 0xE8}}))
      << "no speed set yet: 6 lines in 1000, no line length";
  // The driver is dropped before its camera is unplugged and the next one opened; `d` must not be
  // used from here on.
  driver.reset();
  sim.Unplug(*cam);

  CModel11FC& e = Open1207();
  EXPECT_EQ(e.base_line(), 1800u);
  mark = cam->trace().Mark();
  ASSERT_EQ(e.SetExpoTimeInternal(10000), S_OK);
  // (480000 + 900) / 1800 = 267 lines.
  EXPECT_EQ(WritesSince11FC(*cam, mark), (Writes11FC{{0x320C, 0x07}, {0x320D, 0x08}, {0x3E01, 0x10},
                                                   {0x3E02, 0xB0}, {0x320E, 0x03}, {0x320F, 0xE8}}));
}

// 50 % is raised to 100 % and so gives the same code 16. The expected pairs have one form for both
// cameras, because a list and two single writes leave the same register writes in the trace.
TEST_F(Model11FCSimTest, GainAndSpeedWrites) {
  const struct {
    bool is_1207;
    uint16_t gain;
    Writes11FC want;
  } gains[] = {
      {false, 100, {{0x3E08, 0}, {0x3E09, 16}}},
      {false, 50, {{0x3E08, 0}, {0x3E09, 16}}},
      {true, 500, {{0x3E08, 0}, {0x3E09, 80}}},
  };
  for (const auto& g : gains) {
    CModel11FC& d = g.is_1207 ? Open1207() : Open11FC();
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(g.gain), S_OK);
    EXPECT_EQ(WritesSince11FC(*cam, mark), g.want) << g.gain;
    const std::pair<uint16_t, uint32_t> speeds[] = {{0, 6000}, {2, 3000}, {3, 6000}};
    for (const auto& [level, line] : speeds) {
      mark = cam->trace().Mark();
      ASSERT_EQ(d.SetSpeedInternal(level, false), S_OK);
      EXPECT_EQ(WritesSince11FC(*cam, mark), (Writes11FC{{0x320C, line >> 8}, {0x320D, line & 0xFF}})) << level;
      // The written line length has to follow each speed change, because the next exposure
      // compares against it to decide whether 0x320C and 0x320D need writing.
      EXPECT_EQ(d.written_line(), line);
    }
    driver.reset();
    sim.Unplug(*cam);
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
