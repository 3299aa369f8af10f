// The group-C bodies group-B classes call, against their numbers: exposure to lines,
// frame-rate bounds (with a line length of 0), the later board's 3200 x 2200 window and
// frame memory rows, the high-conversion-gain test, the trigger switch on a simulated
// camera (with its failures).
#include "models/common/group_c_bodies.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/frame/step_list_test_support.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_c {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

TEST(GroupCBodies, ExposureToLinesOnBothSidesOfTheOffset) {
  struct Case {
    uint32_t t, line, vmin;
    int64_t lines;
  };
  // x = (65531 - 1259) x 10^6: step 198, offset 198370 at line length 1000.
  for (const Case& c : {Case{100000, 1000, 1259, -497}, Case{10, 1000, 1259, -1002}, Case{198370, 1000, 1259, -1},
                        Case{198371, 1000, 1259, 1}, Case{300000, 1000, 1259, 514},
                        Case{100000, 1000, 65500, 99906},  // step 0 counted as 1
                        Case{100000, 0, 1259, 506}}) {
    EXPECT_EQ(ExpoTimeToLines2(c.t, c.line, c.vmin), c.lines) << c.t << " " << c.line << " " << c.vmin;
  }
}

TEST(GroupCBodies, RoundedExposureToLinesDiffersWhereTheRoundingDoes) {
  struct Case {
    uint32_t t, line, vmin;
    int64_t truncated, rounded;
  };
  // vmin 1259 at line length 2108: offset 418164.74, truncated 418164, rounded 418165.
  // vmin 569: step 200.5, truncated 200, rounded 201. vmin 65500: step 0.0957 (0, counted
  // as 1), offset 95.7 at 1000. A line length past 32 bits of offset counts none.
  for (const Case& c : {Case{418165, 2108, 1259, 1, -1}, Case{418164, 2108, 1259, -1, -1},
                        Case{100000, 0, 569, 501, 498}, Case{100000, 1000, 1259, -497, -497},
                        Case{100000, 1000, 65500, 99906, 99905}, Case{100000, 0xFFFFFFFFu, 636, 0, 501}}) {
    if (c.line != 0xFFFFFFFFu) {
      EXPECT_EQ(ExpoTimeToLines2(c.t, c.line, c.vmin), c.truncated) << c.t << " " << c.line;
    }
    EXPECT_EQ(ExpoTimeToLines3(c.t, c.line, c.vmin), c.rounded) << c.t << " " << c.line << " " << c.vmin;
  }
}

TEST(GroupCBodies, FrameRateBounds) {
  EXPECT_EQ(PreciseMax1920(1700, 0), 1478u);
  EXPECT_EQ(PreciseMax1920(1700, 1), 2844u);
  EXPECT_EQ(PreciseMax1920(5000, 0), 508u);
  EXPECT_EQ(PreciseMax1920(100, 0), 25135u);  // q of 0 counted as 1: no division by zero
  EXPECT_EQ(PreciseMax1920(0, 0), 0u);
  EXPECT_EQ(PreciseMin1920(1700), 29u);
  EXPECT_EQ(PreciseMin1920(0), 0u);
  // The 32-bit product makes the later 1600 x 1100 board's bound 1 for its bases.
  for (const uint32_t base : {436u, 3320u, 6640u}) EXPECT_EQ(PreciseMinLater1600(base), 1u) << base;
  EXPECT_EQ(PreciseMinLater1600(1), 30u);
  EXPECT_EQ(PreciseMinLater1600(0), 1u);
}

constexpr auto S = ostrel::testing::SensorRow;

TEST(GroupCBodies, Window3200ByMode) {
  EXPECT_EQ(RowsOf(Window3200List(0, 3200, 2200, 16, 8)),
            (Rows{S(0x0304, 0x03), S(0x0320, 0x10), S(0x0321, 0x00), S(0x0322, 0x08), S(0x0323, 0x00),
                  S(0x0324, 0x90), S(0x0325, 0x0C), S(0x0326, 0xA0), S(0x0327, 0x08), {0x0800, 800}, {0x0900, 2200},
                  {0x0A00, 2}, {0x0B00, 19}}));
  EXPECT_EQ(RowsOf(Window3200List(1, 1600, 1100, 400, 200)),
            (Rows{S(0x0304, 0x00), S(0x0305, 0x00), {0x0800, 400}, {0x0900, 1100}, {0x0A00, 101}, {0x0B00, 217}}));
}

TEST(GroupCBodies, FrameMemoryAndTransferOverTheWholeFrame) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t frames;
    uint32_t slot;
    uint16_t word, low, high;
  };
  for (const Case& c : {Case{3200, 2200, false, false, 71, 7044096, 0x0400, 6875, 0},
                        Case{3200, 2200, true, true, 35, 14084096, 0x0400, 13750, 0},
                        Case{1600, 1100, false, false, 289, 1764096, 0x3400, 1718, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.deep);
    const DdrFrames3200 m = DdrFrames3200Of(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(m.frames, c.frames);
    const uint32_t total = uint32_t(c.frames) * c.slot;
    EXPECT_EQ(RowsOf(m.ring), (Rows{{0xB600, c.realtime ? 0 : c.frames},
                                    {0xB800, uint16_t(c.slot & 0xFFF8)},
                                    {0xBA00, uint16_t(c.slot >> 16)},
                                    {0xBC00, uint16_t(total)},
                                    {0xBE00, uint16_t(total >> 16)}}));
    EXPECT_EQ(RowsOf(m.transfer), (Rows{{0x5A00, c.word}, {0x5C00, c.low}, {0x5E00, c.high}}));
  }
}

TEST(GroupCBodies, HighConversionGainOnlyAlone) {
  EnsureModelsRegistered();
  ModelRecord model = *Models().at(0);
  model.info.flag |= 0x4000000;
  struct Case {
    uint32_t flags;
    bool hcg;
  };
  for (const Case& c : {Case{0x40, true}, Case{0x240, false}, Case{0x200, false}, Case{0, false}}) {
    EXPECT_EQ(PlbIsHcg(model, &c.flags), c.hcg) << std::hex << c.flags;
  }
  model.info.flag &= ~uint64_t(0x4000000);
  const uint32_t high = 0x40;
  EXPECT_FALSE(PlbIsHcg(model, &high));  // a model without the flag has no high gain
  model.defcg = 1;
  EXPECT_TRUE(PlbIsHcg(model, nullptr));
  model.defcg = 0;
  EXPECT_FALSE(PlbIsHcg(model, nullptr));
}

class TriggerMode2 : public ostrel::testing::StepListSimTest {
 protected:
  std::string Switched(uint8_t on, HRESULT& hr) {
    log.Start();
    hr = ApplyTriggerMode2(*device, on);
    return log.Render();
  }
};

TEST_F(TriggerMode2, EachSideSendsItsStepsAndEndsOnTheEngine) {
  struct Case {
    uint8_t on;
    const char* ran;
  };
  const Case cases[] = {
      {1, "W reg 0x0100 0x0000\nddr flush\nW reg 0xEC00 0x0001\n"},
      {0x81, "W reg 0x0100 0x0000\nddr flush\nW reg 0xEC00 0x0081\n"},
      {0, "list 3\nW reg 0x1F03 0x0000\nW reg 0x1002 0x02A1\nW reg 0x1002 0x0004\nend list\nddr flush\n"
          "W reg 0x0100 0xFFFF\nW reg 0xEC00 0x0000\n"},
  };
  for (const Case& c : cases) {
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Switched(c.on, hr), c.ran) << int(c.on);
    EXPECT_EQ(hr, S_OK);
  }
}

TEST_F(TriggerMode2, AFailedStepEndsTheSwitchWithItsError) {
  // A failed flush: neither the frame count nor the engine is written.
  device->flush_result = E_FAIL;
  HRESULT hr = S_OK;
  EXPECT_EQ(Switched(1, hr), "W reg 0x0100 0x0000\nddr flush\n");
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(Switched(0, hr).find("0x0100"), std::string::npos);
  EXPECT_EQ(hr, E_FAIL);
  device->flush_result = S_OK;

  // A refused first write or table: the switch stops there.
  cam->SetFaults({.stall_next = 1});
  EXPECT_EQ(Switched(1, hr).find("ddr flush"), std::string::npos);
  EXPECT_TRUE(FAILED(hr));
  cam->SetFaults({.stall_request = 0x22});
  EXPECT_EQ(Switched(0, hr).find("ddr flush"), std::string::npos);
  EXPECT_TRUE(FAILED(hr));
  cam->SetFaults({});

  // The engine write's own failure is the answer.
  cam->SetFaults({.stall_next = 1, .stall_after = 1});
  EXPECT_EQ(Switched(1, hr), "W reg 0x0100 0x0000\nddr flush\n");  // the refused write leaves no trace
  EXPECT_TRUE(FAILED(hr));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
