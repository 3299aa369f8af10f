// Cameras C510 and 3510: the exposure, window and line-length arithmetic by index, bin/skip
// mode and record; and on their simulated cameras the open's port reset, the start's
// writes (3510 leaving 0x0A alone as 0x3511), the trailing byte of firmware from
// revision 3, gain, speed, bin/skip, the still switch at the level-0 clock, and stop.
#include "models/cmos_b/model_c510.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "models/frame/driver_test_support.h"

namespace ostrel::models::cmos_b {
namespace {

using WritesC510 = std::vector<std::pair<uint32_t, uint32_t>>;

// The record, not the simulated camera, picks the link: 1102 and 1103 are both opened on the
// SIM-MC510 profile below, yet only 1102 reports usb3().
constexpr size_t kRecordC510 = 1102, kRecordD510 = 1103, kRecord3510 = 1157;

// Index 3 has no length of its own and falls back to index 0's, 3460 on USB 3. Binning at index 2
// gives 3840 on both links; only skipping tells them apart there.
TEST(ArithmeticC510, LineLengthsByIndexModeAndRecord) {
  struct Case {
    uint8_t index;
    bool skip, usb3;
    uint32_t line;
  } cases[] = {{0, false, true, 3460}, {0, false, false, 6560}, {3, true, true, 3460}, {1, false, true, 3200},
               {1, true, true, 2520},  {1, true, false, 3280},  {2, false, true, 3840}, {2, true, true, 1840},
               {2, true, false, 2040}, {2, false, false, 3840}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << c.skip << c.usb3);
    EXPECT_EQ(LineLengthC510(c.index, c.skip, c.usb3), c.line);
  }
}

// The count is time times the clock in MHz, rounded to the nearest line. At level 0 that is 10000
// x 78 = 780000 clocks, and 780000 / 3460 = 225.4 gives 225. Level 6 and above use 96.
TEST(ArithmeticC510, ExposureLinesByLevelWithTheLineLengthZeroRow) {
  struct Case {
    uint32_t time;
    uint16_t level;
    // A zero line length has to give 0 lines instead of a division by zero, and a count too big
    // for 32 bits also gives 0, not a wrapped number.
    uint32_t line, lines;
  } cases[] = {
      {10000, 0, 3460, (780000 + 1730) / 3460},  // 225
      {10000, 6, 6560, (960000 + 3280) / 6560},  // 146
      {10000, 9, 1840, (960000 + 920) / 1840},   // levels past 6 take 96 MHz
      {10000, 0, 0, 0},                          // no line length: no lines
      {0xFFFFFFFFu, 6, 1840, 224085250},         // the longest time fits in 32 bits
      {0xFFFFFFFFu, 6, 1, 0},                    // past 32 bits: 0 lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.time << " us at " << c.level << " over " << c.line);
    EXPECT_EQ(LinesC510(c.time, c.level, c.line), c.lines);
  }
  // 10 us at 78 MHz is 780 clocks, exactly half of 1560, so this pair pins the rounding edge from
  // both sides.
  EXPECT_EQ(LinesC510(10, 0, 1560), 1u) << "half a line rounds up";
  EXPECT_EQ(LinesC510(10, 0, 1561), 0u) << "less than half a line rounds down";
}

// Keeps register and value of each triple in list order, so the comparisons below also check the
// order of the writes.
WritesC510 RowsOf(const HwList& list) {
  WritesC510 out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// Registers 0x04 and 0x03 hold the last column and row: 0x09FF is 2560 - 1 and 0x0781 is 1922 - 1.
// Element [4] is the 0x05 row, the one that changes with link and mode.
TEST(ArithmeticC510, WindowRowsByIndexModeAndRecord) {
  EXPECT_EQ(RowsOf(WindowListC510(0, false, true)),
            (WritesC510{{0x04, 0x09FF}, {0x03, 0x0781}, {0x22, 0}, {0x23, 0}, {0x05, 450}}));
  EXPECT_EQ(RowsOf(WindowListC510(0, true, false)),
            (WritesC510{{0x04, 0x09FF}, {0x03, 0x0781}, {0x22, 0}, {0x23, 0}, {0x05, 2000}}));
  EXPECT_EQ(RowsOf(WindowListC510(1, true, true)),
            (WritesC510{{0x04, 0x09FF}, {0x03, 0x077F}, {0x22, 1}, {0x23, 1}, {0x05, 620}}));
  EXPECT_EQ(RowsOf(WindowListC510(1, false, false))[4], (std::pair<uint32_t, uint32_t>{0x05, 1000}));
  EXPECT_EQ(RowsOf(WindowListC510(2, false, true)),
            (WritesC510{{0x04, 0x09FF}, {0x03, 0x077F}, {0x22, 0x33}, {0x23, 0x33}, {0x05, 1600}}));
  EXPECT_EQ(RowsOf(WindowListC510(2, true, false))[4], (std::pair<uint32_t, uint32_t>{0x05, 700}));
  EXPECT_TRUE(RowsOf(WindowListC510(3, false, true)).empty()) << "above index 2 only 0x06 goes out";
  // The line count is split over two registers, the bits above 16 going first to 0x08 and the low
  // 16 to 0x09.
  EXPECT_EQ(RowsOf(ExposureListC510(0x12345)), (WritesC510{{0x08, 1}, {0x09, 0x2345}}));
}

// Opens the driver on a simulated camera and reads back the register writes it made. The usual
// pattern is to take a mark, make one call, then compare what was written since that mark.
class ModelC510SimTest : public ostrel::testing::DriverSimTest<CModelC510, RowC510> {
 protected:
  WritesC510 WritesSince(size_t mark) {
    WritesC510 out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kRegisterWrite)) {
      out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // Looks for the pair anywhere in the writes and says nothing about order or repeats.
  static bool Has(const WritesC510& w, uint32_t reg, uint32_t value) {
    return std::find(w.begin(), w.end(), std::pair<uint32_t, uint32_t>{reg, value}) != w.end();
  }
  // Repeats the open by hand because the product id must be changed before the camera is plugged
  // in. The driver gets a raw pointer to `config`, so an earlier driver has to be destroyed before
  // this replaces it.
  CModelC510& OpenAs(size_t record, const char* model, const RowC510& row, uint16_t pid) {
    profile_ = *camsim::FindProfile(model);
    profile_.product_id = pid;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModelC510>(row, Models().at(record), config.get(), sim.Path(*cam));
    // EXPECT and not ASSERT: a fatal gtest assertion needs a function returning void, and this one
    // returns the driver.
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  camsim::Profile profile_;
};

TEST_F(ModelC510SimTest, StartWritesResetClockStartUpAndTheWindowOfTheRecord) {
  CModelC510& d = Open(kRecordC510, "SIM-MC510", RowCModelC510());
  EXPECT_TRUE(d.usb3());
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const WritesC510 w = WritesSince(mark);
  // The required order: reset on and off, the four clock writes, 0x49, 0x0A and 0x20, then the
  // five window rows and 0x06. The clock word 0x4001 is the one levels 6 and 9 give below.
  const WritesC510 head = {{0x0D, 1},    {0x0D, 0},      {0x10, 0x51},   {0x11, 0x4001}, {0x12, 7},
                           {0x10, 0x53}, {0x49, 0},      {0x0A, 0x8000}, {0x20, 0x4040}, {0x04, 0x09FF},
                           {0x03, 0x0781}, {0x22, 0},    {0x23, 0},      {0x05, 450},    {0x06, 34}};
  // Guards the next line, which would form an iterator past the end if fewer writes had been made.
  ASSERT_GE(w.size(), head.size());
  EXPECT_EQ(WritesC510(w.begin(), w.begin() + long(head.size())), head);
  EXPECT_TRUE(d.trailing_byte()) << "firmware 0x0100 is past revision 3";

  // Gain: 600 % -> 0x164, 0x172, 0x173, 0x164; below 100 % counts as 100 %.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(600), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC510{{0x2B, 0x164}, {0x2C, 0x172}, {0x2D, 0x173}, {0x2E, 0x164}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoGainInternal(50), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC510{{0x2B, 0x10C}, {0x2C, 0x110}, {0x2D, 0x111}, {0x2E, 0x10C}}));

  // Speed: level 0 multiplier 54, levels 1 and 2 both 56.
  const std::pair<uint16_t, uint32_t> speeds[] = {{0, 0x3601}, {1, 0x3801}, {2, 0x3801}, {6, 0x4001}, {9, 0x4001}};
  // Level 9 must give the same word as level 6. The word always travels between 0x10 = 0x51 and
  // 0x10 = 0x53.
  for (const auto& [level, word] : speeds) {
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    EXPECT_EQ(WritesSince(mark), (WritesC510{{0x10, 0x51}, {0x11, word}, {0x12, 7}, {0x10, 0x53}})) << level;
  }
  // Exposure at level 0 over the USB 3 line 3460.
  d.m_speed = 0;
  mark = cam->trace().Mark();
  // 780000 clocks over 3460 give 225 lines, which leaves 0 for the high register 0x08.
  EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(WritesSince(mark), (WritesC510{{0x08, 0}, {0x09, 225}}));
}

TEST_F(ModelC510SimTest, TheUsb2RecordTakesItsLineLengthAndBlank) {
  CModelC510& d = Open(kRecordD510, "SIM-MC510", RowCModelC510());
  EXPECT_FALSE(d.usb3());
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_TRUE(Has(WritesSince(mark), 0x05, 2000));
  d.m_speed = 0;
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  // The same 10 ms as on USB 3 now gives 119 lines, since 6560 is the longer line.
  EXPECT_EQ(WritesSince(mark), (WritesC510{{0x08, 0}, {0x09, (780000 + 3280) / 6560}}));
}

TEST_F(ModelC510SimTest, Camera3511LeavesRegister0ALone) {
  const std::pair<uint16_t, bool> pids[] = {{0x3510, true}, {0x3511, false}};
  for (const auto& [pid, writes] : pids) {
    // The id is printed in decimal, so a failure shows 13584 for 0x3510 and 13585 for 0x3511.
    SCOPED_TRACE(pid);
    CModelC510& d = OpenAs(kRecord3510, "SIM-M3510", RowCModel3510(), pid);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(Has(WritesSince(mark), 0x0A, 0x8000), writes);
    // Register 0x20 comes after 0x0A in the start, so finding it shows that the start went on past
    // the omitted write.
    EXPECT_TRUE(Has(WritesSince(mark), 0x20, 0x4040));
    // The driver goes first, while its camera is still plugged in; the next round then replaces
    // `config` with no driver left that points to it.
    driver.reset();
    sim.Unplug(*cam);
  }
}

// The n-th start write (0x0D=1, 0x0D=0, the four clock writes, 0x49, 0x0A, 0x20) fails:
// C510 ends the start at any of them, 3510 only at the first reset, the clock list and
// 0x20; a start that ends writes no window.
TEST_F(ModelC510SimTest, AFailingStartWriteEndsTheStartByRow) {
  // `failing` counts from 0: 1 is the 0x0D = 0 write, 3 is the clock word at 0x11, 6 is 0x49, 7 is
  // 0x0A and 8 is 0x20.
  struct Case {
    const RowC510* row;
    const char* model;
    size_t record;
    uint32_t failing;
    bool ends;
  } cases[] = {{&RowCModelC510(), "SIM-MC510", kRecordC510, 0, true},
               {&RowCModelC510(), "SIM-MC510", kRecordC510, 1, true},
               {&RowCModelC510(), "SIM-MC510", kRecordC510, 6, true},
               {&RowCModelC510(), "SIM-MC510", kRecordC510, 7, true},
               {&RowCModel3510(), "SIM-M3510", kRecord3510, 0, true},
               {&RowCModel3510(), "SIM-M3510", kRecord3510, 1, false},
               {&RowCModel3510(), "SIM-M3510", kRecord3510, 3, true},
               {&RowCModel3510(), "SIM-M3510", kRecord3510, 6, false},
               {&RowCModel3510(), "SIM-M3510", kRecord3510, 7, false},
               {&RowCModel3510(), "SIM-M3510", kRecord3510, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->label << " failing write " << c.failing);
    CModelC510& d = Open(c.record, c.model, *c.row);
    const size_t mark = cam->trace().Mark();
    // Set after the open, so that the open's own transfers do not use up the count: `failing`
    // writes pass, then one stalls.
    cam->SetFaults({.stall_next = 1, .stall_after = c.failing});
    const HRESULT hr = d.StartCamera(0);
    EXPECT_EQ(FAILED(hr), c.ends);
    // 0x06 = 34 closes the window, so its presence shows that the start got through to the end of
    // it.
    EXPECT_EQ(Has(WritesSince(mark), 0x06, 34), !c.ends) << "the window follows only a start that went on";
    driver.reset();
    sim.Unplug(*cam);
  }
}

TEST_F(ModelC510SimTest, BinSkipRewritesTheWindowAndTheStillRunsAtTheLevel0Clock) {
  CModelC510& d = Open(kRecordC510, "SIM-MC510", RowCModelC510());
  ASSERT_EQ(d.StartCamera(1), S_OK);
  // The region asked for is ignored, and the answer is the whole frame of index 1.
  EXPECT_EQ(d.AlignRoi({100, 10, 200, 20}), (RoiRect{0, 0, 1280, 960})) << "the pipeline cuts the region";
  d.m_skip = 1;
  size_t mark = cam->trace().Mark();
  (void)d.SetBinSkipMode(1);
  WritesC510 w = WritesSince(mark);
  EXPECT_TRUE(Has(w, 0x22, 0x01) && Has(w, 0x05, 620) && Has(w, 0x06, 34));

  // The level must differ from 0 here, or the still's clock word 0x3601 could not be told from the
  // running one.
  d.m_speed = 6;
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  w = WritesSince(mark);
  const WritesC510 clock = {{0x10, 0x51}, {0x11, 0x3601}, {0x12, 7}, {0x10, 0x53}};
  // Room for the four clock writes, the two exposure registers and the closing 0x0B, all indexed
  // below.
  ASSERT_GE(w.size(), clock.size() + 3);
  EXPECT_EQ(WritesC510(w.begin(), w.begin() + 4), clock);
  EXPECT_EQ(w[4].first, 0x08u);
  EXPECT_EQ(w[5].first, 0x09u);
  // The exposure has to be counted at level 0 although m_speed stays 6; 0x09 carries only the low
  // 16 bits, hence the mask.
  const uint32_t expected = LinesC510(d.PlbGetExpoTime(), 0, 3460);
  EXPECT_EQ(w[5].second, expected & 0xFFFF) << "the level-0 clock over index 0's line";
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x0B, 1}));
  EXPECT_EQ(d.index(), 0);

  mark = cam->trace().Mark();
  ASSERT_EQ(d.StopCamera(), S_OK);
  w = WritesSince(mark);
  EXPECT_TRUE(Has(w, 0x0D, 1) && Has(w, 0x0D, 0));
}

TEST_F(ModelC510SimTest, FramesCarryOneByteMoreFromRevision3) {
  CModelC510& d = Open(kRecordC510, "SIM-MC510", RowCModelC510());
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_TRUE(d.trailing_byte());
  PlbFrame probe;
  const std::optional<RawFrameSize> size = RawFrameBytes(probe, 2560, 1922, d.FrameRead());
  ASSERT_TRUE(size.has_value());
  // One byte per pixel and the trailing one: 4920320 + 1.
  EXPECT_EQ(size->bytes, uint64_t(2560) * 1922 + 1);
  // The camera's start command (the handle sends it after the start).
  ASSERT_EQ(d.VenReq({0, 0x8A, 0, 0}, nullptr, 0, nullptr, false), S_OK);
  camsim::FrameStream stream(*cam);
  stream.Start();
  // The buffer holds the frame and the byte after it.
  std::vector<uint8_t> buffer(size_t(2560) * 1922 + 1, 0);
  // Two reads in a row, so that the second one starts after the first frame's trailing byte.
  for (int i = 0; i < 2; ++i) {
    PlbFrame f;
    f.data = buffer.data();
    ASSERT_EQ(d.ReadFrame(f, 2560, 1922, nullptr), 1);
  }
  stream.Stop();
  // Counted from the start of the trace, so the open and the camera start are covered too.
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

}  // namespace
}  // namespace ostrel::models::cmos_b
