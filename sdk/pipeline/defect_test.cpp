// Defect tables for the frame's region and the repair of raw, YUV and RGB frames from
// them: placement and neighbours by position, regions, segments cut to the frame,
// growth of a table for a longer list, and repairs of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/log/global_options.h"
#include "pipeline/defect_repair.h"
#include "pipeline/defect_table.h"
#include "pipeline/pipeline_host.h"

namespace ostrel {
namespace {

using testing::HostOptions;
using testing::PipelineHost;

DefectEntry Pixel(int16_t x, int16_t y, uint8_t kind = 0) {
  DefectEntry e{};
  e.x = x;
  e.y = y;
  e.kind = kind;
  return e;
}

DefectEntry Segment(uint8_t kind, int16_t first, int16_t last, int16_t line) {
  DefectEntry e = Pixel(first, last, kind);
  SetDefectSegmentLine(e, line);
  return e;
}

CameraDefectList ListOf(const std::vector<DefectEntry>& entries, uint16_t index = 0, bool still = false) {
  CameraDefectList l;
  l.ResIndex = index;
  l.Count = int32_t(entries.size());
  l.Still = still ? 1 : 0;
  l.Entries = const_cast<DefectEntry*>(entries.data());  // the pipeline only reads them
  return l;
}

struct TableFree {
  DefectTable t;
  ~TableFree() { std::free(t.Entries); }
};

struct PlaceCase {
  bool bayer;
  int16_t x, y;
  uint8_t kind;                 // of the table entry, 0: dropped
  std::vector<int8_t> offsets;  // dx0, dy0, dx1, dy1, ...
};

TEST(DefectTable, NeighboursChosenByPosition) {
  const PlaceCase cases[] = {
      {true, 0, 0, 2, {2, 0, 0, 2}},        {false, 0, 0, 2, {1, 0, 0, 1}},
      {true, 5, 5, 5, {}},                  {true, 0, 99, 2, {0, -2, 2, 0}},
      {true, 99, 0, 2, {-2, 0, 0, 2}},      {true, 99, 98, 2, {-2, 0, 0, -2}},
      {true, 50, 1, 3, {-2, 0, 2, 0, 0, 2}}, {true, 50, 98, 3, {-2, 0, 2, 0, 0, -2}},
      {true, 1, 50, 3, {0, -2, 2, 0, 0, 2}}, {true, 98, 50, 3, {0, -2, -2, 0, 0, 2}},
      {true, 100, 5, 0, {}},                {true, -1, 5, 0, {}},
  };
  for (const PlaceCase& c : cases) {
    const std::vector<DefectEntry> list = {Pixel(c.x, c.y)};
    TableFree t;
    const CameraDefectList l = ListOf(list);
    ASSERT_NE(c.bayer ? CalDefect(t.t, l, 100, 100, nullptr) : CalDefectPlain(t.t, l, 100, 100, nullptr), nullptr);
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    if (c.kind == 0) {
      EXPECT_EQ(t.t.Count, 0);
      continue;
    }
    ASSERT_EQ(t.t.Count, 1);
    const DefectEntry& e = t.t.Entries[0];
    EXPECT_EQ(e.kind, c.kind);
    for (size_t k = 0; k < c.offsets.size() / 2; ++k) {
      EXPECT_EQ(e.dx[k], c.offsets[2 * k]);
      EXPECT_EQ(e.dy[k], c.offsets[2 * k + 1]);
    }
  }
}

TEST(DefectTable, RegionMovesDropsAndCutsEntries) {
  DefectEntry given = Pixel(102, 200, 2);
  given.dx[0] = 2;   // inside the region
  given.dx[1] = -3;  // left of the region: not copied
  DefectEntry both_out = Pixel(101, 50, 2);
  both_out.dx[0] = -2;
  both_out.dy[1] = -2;
  const std::vector<DefectEntry> list = {
      Pixel(150, 60), Pixel(90, 60), Segment(6, 10, 10, 70), Segment(6, -5, 5000, 70),
      Segment(7, 40, 20, 200), Segment(7, 0, 9999, 200), Segment(6, 0, 50, 49), given, both_out,
  };
  TableFree t;
  const int32_t region[4] = {100, 50, 740, 530};
  ASSERT_NE(CalDefect(t.t, ListOf(list), 2000, 2000, region), nullptr);
  ASSERT_EQ(t.t.Count, 4);
  const DefectEntry* e = t.t.Entries;
  EXPECT_EQ(e[0].x, 50);
  EXPECT_EQ(e[0].y, 10);
  EXPECT_EQ(e[0].kind, 5);
  EXPECT_EQ(e[1].kind, 6);  // columns -5..5000 become 0..639 of the region
  EXPECT_EQ(e[1].x, 0);
  EXPECT_EQ(e[1].y, 639);
  EXPECT_EQ(DefectSegmentLine(e[1]), 20);
  EXPECT_EQ(e[2].kind, 7);  // rows 0..9999 become 0..479, column 100
  EXPECT_EQ(e[2].x, 0);
  EXPECT_EQ(e[2].y, 479);
  EXPECT_EQ(DefectSegmentLine(e[2]), 100);
  EXPECT_EQ(e[3].kind, 1);  // one of two given neighbours is inside
  EXPECT_EQ(e[3].dx[0], 2);
  // The camera's list is never changed.
  EXPECT_EQ(list[3].x, -5);
}

TEST(DefectTable, ReusedForTheSameRegionAndGrownForALongerList) {
  std::vector<DefectEntry> list = {Pixel(10, 10)};
  TableFree t;
  ASSERT_NE(CalDefect(t.t, ListOf(list), 64, 48, nullptr), nullptr);
  const DefectEntry* first = t.t.Entries;
  EXPECT_EQ(CalDefect(t.t, ListOf(list), 64, 48, nullptr), &t.t);
  EXPECT_EQ(t.t.Entries, first);
  // A longer list for the same resolution and region: every entry is placed (the
  // array grows; it must not be written past its end).
  list = {Pixel(10, 10), Pixel(20, 20), Pixel(30, 30), Segment(6, 0, 63, 5)};
  ASSERT_NE(CalDefect(t.t, ListOf(list), 64, 48, nullptr), nullptr);
  EXPECT_EQ(t.t.Count, 4);
  EXPECT_GE(t.t.Capacity, 4);
}

// Frame helpers: a w x h 8-bit frame with value(x, y) = x + 10 y.
std::vector<uint8_t> Ramp(int32_t w, int32_t h, int32_t step = 1) {
  std::vector<uint8_t> f(size_t(w * h * step));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      for (int32_t s = 0; s < step; ++s) f[size_t((y * w + x) * step + s)] = uint8_t(x + 10 * y + 50 * s);
    }
  }
  return f;
}

TEST(DefectRepair, KindsOnBayerAndMonoFrames) {
  const int32_t w = 8, h = 6;
  DefectEntry three = Pixel(4, 2, 3);
  const int8_t off[3][2] = {{-2, 0}, {2, 0}, {0, 2}};
  for (int k = 0; k < 3; ++k) {
    three.dx[k] = off[k][0];
    three.dy[k] = off[k][1];
  }
  struct Case {
    DefectEntry entry;
    bool bayer;
    int32_t x, y;   // one repaired sample
    uint8_t value;  // its value afterwards
  };
  const auto v = [](int32_t x, int32_t y) { return x + 10 * y; };
  const Case cases[] = {
      {three, true, 4, 2, uint8_t((v(2, 2) + v(6, 2) + v(4, 4)) / 3)},
      {Pixel(3, 3, 5), true, 3, 3, uint8_t((v(3, 1) + v(3, 5) + v(1, 3) + v(5, 3)) >> 2)},
      {Pixel(3, 3, 5), false, 3, 3, uint8_t((v(3, 2) + v(3, 4) + v(2, 3) + v(4, 3)) >> 2)},
      {Segment(6, 1, 5, 0), true, 3, 0, uint8_t(v(3, 2))},        // row 0 copies row 2
      {Segment(6, 1, 5, 5), true, 3, 5, uint8_t(v(3, 3))},        // last row: two above
      {Segment(6, 1, 5, 2), true, 5, 2, uint8_t((v(5, 0) + v(5, 4)) >> 1)},
      {Segment(7, 0, 5, 7), false, 7, 4, uint8_t(v(6, 4))},       // last column, d = 1
      {Segment(7, 0, 5, 1), true, 1, 3, uint8_t(v(3, 3))},        // column below d
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = Ramp(w, h);
    DefectTable t;
    DefectEntry e = c.entry;
    t.Entries = &e;
    t.Count = t.Capacity = 1;
    if (c.bayer) RepairDefectsBayer(t, w, h, f.data()); else RepairDefectsMono(t, w, h, f.data());
    EXPECT_EQ(f[size_t(c.y * w + c.x)], c.value) << "kind " << int(c.entry.kind);
  }
}

TEST(DefectRepair, YuvAndRgbFrames) {
  const int32_t w = 6, h = 5;
  DefectEntry interior = Pixel(2, 2, 5);
  DefectTable t;
  t.Entries = &interior;
  t.Count = t.Capacity = 1;
  std::vector<uint8_t> rgb = Ramp(w, h, 3);
  RepairDefectsRgb24(t, w, h, rgb.data());
  for (int s = 0; s < 3; ++s) {
    const int expected = ((1 + 20) + (3 + 20) + (2 + 10) + (2 + 30) + 4 * 50 * s) >> 2;
    EXPECT_EQ(rgb[size_t((2 * w + 2) * 3 + s)], expected) << "byte " << s;
  }
  std::vector<uint8_t> yuv = Ramp(w, h, 2);
  RepairDefectsYuv(t, w, h, yuv.data());
  EXPECT_EQ(yuv[size_t((2 * w + 2) * 2)], ((2 + 10) + (2 + 30) + (1 + 20) + (3 + 20)) >> 2);
  EXPECT_EQ(yuv[size_t((2 * w + 2) * 2 + 1)], 2 + 20 + 50);  // the second byte is left
  interior.x = 3;  // odd column: above and below only
  RepairDefectsYuv(t, w, h, yuv.data());
  EXPECT_EQ(yuv[size_t((2 * w + 3) * 2)], ((3 + 10) + (3 + 30)) >> 1);
}

// Through the pipeline: switches, region changes on one table, unknown resolution
// indices, and frames too small for the chosen neighbours.
TEST(DefectRepair, ProcessFrameAcrossRegionChanges) {
  const ModelRecord m = testing::FrameModel(8);
  HostOptions o;
  o.Width = 40;
  o.Height = 30;
  PipelineHost host(m, o);
  const std::vector<DefectEntry> list = {Pixel(20, 16), Segment(6, 0, 39, 10)};
  const CameraDefectList l = ListOf(list, 3);
  struct Case {
    int32_t rect[4];
    bool has_rect;
    int32_t x, y;  // the listed pixel in the frame, -1: outside
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, false, 20, 16}, Case{{10, 6, 30, 26}, true, 10, 10},
                        Case{{22, 0, 40, 30}, true, -1, -1}, Case{{10, 6, 30, 26}, true, 10, 10}}) {
    const int32_t w = c.has_rect ? c.rect[2] - c.rect[0] : 40;
    const int32_t h = c.has_rect ? c.rect[3] - c.rect[1] : 30;
    std::vector<uint8_t> f(size_t(w * h), 80);
    if (c.x >= 0) f[size_t(c.y * w + c.x)] = 255;
    PL_ProcessFrame(host.get(), &l, 40, 30, f.data(), c.has_rect ? c.rect : nullptr);
    if (c.x >= 0) {
      EXPECT_EQ(f[size_t(c.y * w + c.x)], 80) << "region " << c.rect[0];
    }
    EXPECT_EQ(host->DefectVideo[3].Key[0], c.has_rect ? c.rect[0] : 0);
  }
  EXPECT_EQ(host->DefectStill[3].Entries, nullptr);
}

TEST(DefectRepair, SwitchesAndBadInputLeaveTheFrameAlone) {
  const ModelRecord m = testing::FrameModel(8);
  HostOptions o;
  o.Width = 8;
  o.Height = 6;
  const std::vector<DefectEntry> list = {Pixel(4, 3)};
  struct Case {
    bool option;
    bool flag;
    uint16_t index;
  };
  for (const Case c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 32}, Case{true, true, 999}}) {
    PipelineHost host(m, o);
    g_options.enable_defect = c.option;
    if (!c.flag) host->Settings.Flags &= ~kPlFlagDefect;
    std::vector<uint8_t> f(48, 80);
    f[3 * 8 + 4] = 255;
    const CameraDefectList l = ListOf(list, c.index);
    PL_ProcessFrame(host.get(), &l, 8, 6, f.data(), nullptr);
    g_options.enable_defect = true;
    EXPECT_EQ(f[3 * 8 + 4], 255);
  }
  // Frames smaller than the neighbour distance: nothing is read outside.
  for (const int32_t w : {1, 2, 3}) {
    PipelineHost host(m, o);
    std::vector<uint8_t> f(size_t(w), 9);
    const std::vector<DefectEntry> corner = {Pixel(0, 0), Segment(6, 0, 5, 0), Segment(7, 0, 5, 0)};
    const CameraDefectList l = ListOf(corner);
    PL_ProcessFrame(host.get(), &l, w, 1, f.data(), nullptr);
    EXPECT_EQ(f[0], 9);
  }
}

TEST(DefectRepair, SixteenBitFramesAndStillLists) {
  const ModelRecord m = testing::FrameModel(12);
  HostOptions o;
  o.Width = 10;
  o.Height = 8;
  o.PixelFormat = 2;
  o.Form16 = true;
  PipelineHost host(m, o);
  const std::vector<DefectEntry> list = {Pixel(5, 4)};
  const CameraDefectList l = ListOf(list, 1, true);
  std::vector<uint16_t> f(80, 1000);
  f[4 * 10 + 5] = 4095;
  PL_ProcessFrame16(host.get(), &l, 10, 8, f.data(), nullptr);
  EXPECT_EQ(f[4 * 10 + 5], 1000);
  EXPECT_NE(host->DefectStill[1].Entries, nullptr);
  EXPECT_EQ(host->DefectVideo[1].Entries, nullptr);
}

}  // namespace
}  // namespace ostrel
