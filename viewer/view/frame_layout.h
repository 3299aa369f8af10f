#pragma once
// Where an image window places its rulers, view and bottom row: a pure function
// of the client size and the sizes of the optional bottom-row children, so the
// frame widget only moves widgets to the answer.

namespace kestrix {

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const LayoutRect&) const = default;
};

struct FrameLayoutInput {
  int clientWidth = 0;
  int clientHeight = 0;
  int rulerThickness = 20;  // R: both rulers
  int sliderHeight = 20;    // H: the position slider
  bool hasSlider = false;   // playback and SER frames
  bool hasToolBar = false;  // playback frames
  bool hasStatusPanel = false;
  int toolBarWidth = 0;  // the toolbar's fixed horizontal size
  int toolBarHeight = 0;
};

// A child that is not placed keeps `placed` false (and is hidden by the frame).
struct PlacedRect {
  bool placed = false;
  LayoutRect rect;
};

struct FrameLayout {
  LayoutRect horizontalRuler;
  LayoutRect verticalRuler;
  LayoutRect view;
  PlacedRect toolBar;
  PlacedRect statusPanel;
  PlacedRect slider;
};

FrameLayout ComputeFrameLayout(const FrameLayoutInput& in);

}  // namespace kestrix
