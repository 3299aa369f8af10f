/*
 * Checks the rules of manual counting on plain class lists, without a window: clamping, palette
 * colours, placing and erasing marks, and the lists kept between uses. Marks are stored in picture
 * pixels, while an erasing click is given in client coordinates, so the erase tests also pass the
 * picture's origin, the zoom as a ratio and the DPI. The default classes are state shared by the
 * whole process, so their test resets them at both ends. View lists are looked up by the view's
 * address and dropped explicitly.
 */
#include "manual_count.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

ManualCountClass Class(uint8_t size, std::vector<ViewPoint> marks) {
  ManualCountClass c;
  c.size = size;
  c.marks = std::move(marks);
  return c;
}

TEST(ManualCountClamps, SizesKeepWithinOneToSevenAndShapesWithinTheSeven) {
  struct Case {
    int64_t value;
    int size, shape;
  };
  // The last value is the largest unsigned 32-bit number; narrowed to a signed 32-bit int before
  // clamping it would be -1 and give size 1 instead of 7.
  const Case cases[] = {{-5, 1, 0}, {0, 1, 0}, {1, 1, 1}, {3, 3, 3}, {6, 6, 6}, {7, 7, 6},
                        {10, 7, 6}, {200, 7, 6}, {255, 7, 6}, {int64_t(4294967295), 7, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClampManualSize(c.value), c.size) << c.value;
    EXPECT_EQ(ClampManualShape(c.value), c.shape) << c.value;
  }
}

TEST(ManualCountColours, EachIndexTakesItsPaletteEntryAndTheLastFromTheTwentiethOn) {
  EXPECT_EQ(ManualDefaultColour(0), 0x0000FFu);
  EXPECT_EQ(ManualDefaultColour(3), 0x000080u);
  EXPECT_EQ(ManualDefaultColour(18), 0xFFC000u);
  // Index 19 is the last palette entry, and later indexes repeat it rather than start over.
  for (size_t i : {size_t(19), size_t(20), size_t(21), size_t(100000)}) EXPECT_EQ(ManualDefaultColour(i), 0x00C0A8u) << i;
}

TEST(ManualCountErase, TakesTheEarliestCloseMarkOfEachClassOnly) {
  // All three marks are within reach of the click, yet only the first in the list goes.
  ManualCountList one{Class(3, {{10, 10}, {11, 10}, {10, 11}})};
  EXPECT_EQ(EraseManualMarks(one, {10, 10}, {0, 0}, {1, 1}, 96), 1);
  EXPECT_EQ(one[0].marks, (std::vector<ViewPoint>{{11, 10}, {10, 11}}));

  // In the first class (50, 50) is out of reach, so the second mark is taken. In the second class
  // (11, 11) is close enough and goes first, although (10, 10) lies exactly under the click.
  ManualCountList two{Class(3, {{50, 50}, {10, 10}}), Class(3, {{11, 11}, {10, 10}})};
  EXPECT_EQ(EraseManualMarks(two, {10, 10}, {0, 0}, {1, 1}, 96), 2);
  EXPECT_EQ(two[0].marks, (std::vector<ViewPoint>{{50, 50}}));
  EXPECT_EQ(two[1].marks, (std::vector<ViewPoint>{{10, 10}}));

  EXPECT_EQ(EraseManualMarks(two, {30, 30}, {0, 0}, {1, 1}, 96), 0);
  EXPECT_EQ(ManualMarkTotal(two), 2u);
}

TEST(ManualCountErase, RadiusIsTheSizeKeptWithinTwoToSevenAtTheScreenDpi) {
  struct Case {
    uint8_t size;
    int dpi;
    ViewPoint click;  // the mark sits at (100, 100)
    bool erased;
  };
  // Size 1 gets radius 2: a click 2 pixels away hits, one at (2, 1), about 2.24 away, misses. Size
  // 3 at 192 DPI reaches 3 * 192 / 96 = 6 pixels. Size 200 is held to 7, so 8 pixels is too far.
  const Case cases[] = {
      {1, 96, {102, 100}, true},   {1, 96, {102, 101}, false}, {1, 96, {103, 100}, false},
      {3, 96, {103, 100}, true},   {3, 96, {104, 100}, false}, {3, 192, {106, 100}, true},
      {3, 192, {107, 100}, false}, {7, 96, {107, 100}, true},  {200, 96, {108, 100}, false},
  };
  for (const Case& c : cases) {
    ManualCountList list{Class(c.size, {{100, 100}})};
    EXPECT_EQ(EraseManualMarks(list, c.click, {0, 0}, {1, 1}, c.dpi), c.erased ? 1 : 0)
        << int(c.size) << " at " << c.dpi << " DPI, click " << c.click.x << "," << c.click.y;
  }
}

TEST(ManualCountErase, MarksAreFoundWhereTheZoomAndThePictureOriginPutThem) {
  ManualCountList list{Class(3, {{10, 5}})};
  // At 4:1 with the picture's corner at (-20, 7) the mark shows at (20, 27).
  EXPECT_EQ(EraseManualMarks(list, {10, 5}, {-20, 7}, {4, 1}, 96), 0);
  // The mark shows at 10 * 4 - 20 = 20 and 5 * 4 + 7 = 27; this click is about 2.24 pixels from
  // it, inside the radius of 3.
  EXPECT_EQ(EraseManualMarks(list, {22, 26}, {-20, 7}, {4, 1}, 96), 1);
  // At 1:3 MulDiv rounds: 10 / 3 shows at 3, 5 / 3 at 2.
  ManualCountList small{Class(2, {{10, 5}})};
  // The mark shows at (3, 2), and the click lies 2 pixels to its right, just on the radius of size
  // 2.
  EXPECT_EQ(EraseManualMarks(small, {5, 2}, {0, 0}, {1, 3}, 96), 1);
}

TEST(ManualCountMarking, AddsInsideThePictureToAValidCurrentClassOnly) {
  ManualCountList list{Class(3, {}), Class(3, {})};
  EXPECT_FALSE(AddManualMark(list, -1, {1, 1}, 40, 30));
  EXPECT_FALSE(AddManualMark(list, 2, {1, 1}, 40, 30));
  // In a picture of 40 by 30 the last valid pixel is (39, 29), so the width and height themselves
  // are already outside.
  for (ViewPoint outside : {ViewPoint{40, 0}, ViewPoint{0, 30}, ViewPoint{-1, 0}, ViewPoint{0, -1}}) {
    EXPECT_FALSE(AddManualMark(list, 1, outside, 40, 30)) << outside.x << "," << outside.y;
  }
  EXPECT_TRUE(AddManualMark(list, 1, {39, 29}, 40, 30));
  EXPECT_TRUE(AddManualMark(list, 1, {0, 0}, 40, 30));
  EXPECT_TRUE(list[0].marks.empty());
  EXPECT_EQ(list[1].marks, (std::vector<ViewPoint>{{39, 29}, {0, 0}}));
}

TEST(ManualCountMarking, ClientPointsBecomePicturePixelsByIntegerDivision) {
  // The origin is subtracted first: (20, 12) divided by 2 gives (10, 6), and at 1:3 multiplied by
  // 3 gives (60, 36).
  EXPECT_EQ(ManualClickToPixel({21, 13}, {1, 1}, {2, 1}), (ViewPoint{10, 6}));
  EXPECT_EQ(ManualClickToPixel({21, 13}, {1, 1}, {1, 3}), (ViewPoint{60, 36}));
  EXPECT_EQ(ManualClickToPixel({0, 0}, {0, 0}, {4, 1}), (ViewPoint{0, 0}));
}

TEST(ManualCountDefaults, NoneBeforeTheFirstDetachThenTheDefinitionsWithoutMarks) {
  ResetDefaultManualCountClasses();
  ManualCountList empty;
  FillFromDefaultManualCountClasses(empty);
  EXPECT_FALSE(HasDefaultManualCountClasses());
  EXPECT_TRUE(empty.empty());

  ManualCountClass cell{QStringLiteral("cell"), 0x123456, 5, kMarkDiamond, {{1, 2}, {3, 4}}};
  StoreDefaultManualCountClasses({cell});
  ASSERT_TRUE(HasDefaultManualCountClasses());
  FillFromDefaultManualCountClasses(empty);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0], (ManualCountClass{QStringLiteral("cell"), 0x123456, 5, kMarkDiamond, {}}));

  // A list of its own keeps it; an empty detach leaves empty defaults behind.
  ManualCountList own{Class(2, {{7, 7}})};
  FillFromDefaultManualCountClasses(own);
  EXPECT_EQ(own, (ManualCountList{Class(2, {{7, 7}})}));
  StoreDefaultManualCountClasses({});
  EXPECT_TRUE(HasDefaultManualCountClasses());
  ManualCountList again;
  FillFromDefaultManualCountClasses(again);
  EXPECT_TRUE(again.empty());
  ResetDefaultManualCountClasses();
}

TEST(ManualCountViewLists, EachViewKeepsItsOwnListUntilDropped) {
  int a = 0, b = 0;  // stand-ins for two views' addresses
  ViewManualCountClasses(&a).push_back(Class(4, {{1, 1}}));
  EXPECT_TRUE(ViewManualCountClasses(&b).empty());
  EXPECT_EQ(ViewManualCountClasses(&a).size(), 1u);
  DropViewManualCountClasses(&a);
  EXPECT_TRUE(ViewManualCountClasses(&a).empty());
  // Both lists are dropped before the locals go, as a later object could get the same address and
  // find an old list.
  DropViewManualCountClasses(&a);
  DropViewManualCountClasses(&b);
}

}  // namespace
}  // namespace kestrix
