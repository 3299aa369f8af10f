#include "view/frame_layout.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

constexpr int R = 20;
constexpr int H = 20;

TEST(FrameLayout, ImageFrameHasRulersAndTheViewAtRulerCorner) {
  const FrameLayout l = ComputeFrameLayout({.clientWidth = 600, .clientHeight = 400});
  EXPECT_EQ(l.horizontalRuler, (LayoutRect{0, 0, 600, R}));
  EXPECT_EQ(l.verticalRuler, (LayoutRect{0, R, R, 400 - R}));
  EXPECT_EQ(l.view, (LayoutRect{R, R, 600 - R, 400 - R}));
  EXPECT_FALSE(l.slider.placed);
  EXPECT_FALSE(l.toolBar.placed);
}

TEST(FrameLayout, SerFrameSliderRowOnlyAboveItsHeight) {
  const FrameLayoutInput tall{.clientWidth = 500, .clientHeight = 300, .hasSlider = true};
  const FrameLayout withRow = ComputeFrameLayout(tall);
  ASSERT_TRUE(withRow.slider.placed);
  EXPECT_EQ(withRow.slider.rect, (LayoutRect{R, 300 - H, 500 - R, H}));
  EXPECT_EQ(withRow.view, (LayoutRect{R, R, 500 - R, 300 - R - H}));

  FrameLayoutInput flat = tall;
  flat.clientHeight = H;
  const FrameLayout noRow = ComputeFrameLayout(flat);
  EXPECT_FALSE(noRow.slider.placed);
  EXPECT_EQ(noRow.view, (LayoutRect{R, R, 500 - R, H - R}));
}

TEST(FrameLayout, PlaybackFrameBottomRow) {
  FrameLayoutInput in{.clientWidth = 800, .clientHeight = 500, .hasSlider = true, .hasToolBar = true,
                      .hasStatusPanel = true, .toolBarWidth = 150, .toolBarHeight = 30};
  const FrameLayout room = ComputeFrameLayout(in);
  ASSERT_TRUE(room.toolBar.placed);
  EXPECT_EQ(room.toolBar.rect, (LayoutRect{R, 470, 150, 30}));
  ASSERT_TRUE(room.statusPanel.placed);
  EXPECT_EQ(room.statusPanel.rect, (LayoutRect{R + 150, 470, 800 - R - 150, 30}));
  // Centred in the row: (30 - 20) / 2 below its top.
  EXPECT_EQ(room.slider.rect, (LayoutRect{R + 150, 475, 800 - R - 150, H}));
  EXPECT_EQ(room.view, (LayoutRect{R, R, 800 - R, 500 - R - 30}));

  // A toolbar not taller than the slider: the slider fills the row, no panel.
  in.toolBarHeight = H;
  const FrameLayout lowBar = ComputeFrameLayout(in);
  EXPECT_FALSE(lowBar.statusPanel.placed);
  EXPECT_EQ(lowBar.slider.rect, (LayoutRect{R + 150, 500 - H, 800 - R - 150, H}));

  in.toolBarHeight = 30;
  in.clientHeight = 30;
  const FrameLayout noRoom = ComputeFrameLayout(in);
  EXPECT_FALSE(noRoom.toolBar.placed);
  EXPECT_FALSE(noRoom.statusPanel.placed);
  EXPECT_FALSE(noRoom.slider.placed);
  EXPECT_EQ(noRoom.view, (LayoutRect{R, R, 800 - R, 30 - R}));
}

}  // namespace
}  // namespace kestrix
