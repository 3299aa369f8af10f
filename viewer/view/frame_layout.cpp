#include "view/frame_layout.h"

namespace kestrix {

FrameLayout ComputeFrameLayout(const FrameLayoutInput& in) {
  const int W = in.clientWidth;
  const int Ht = in.clientHeight;
  const int R = in.rulerThickness;
  FrameLayout out;
  out.horizontalRuler = {0, 0, W, R};
  if (!in.hasSlider) {
    out.verticalRuler = {0, R, R, Ht - R};
    out.view = {R, R, W - R, Ht - R};
    return out;
  }
  // The vertical ruler runs the whole client height here; the bottom row
  // paints over its lower end.
  out.verticalRuler = {0, R, R, Ht};
  int rowHeight = 0;
  if (in.hasToolBar) {
    const int tbW = in.toolBarWidth;
    const int tbH = in.toolBarHeight;
    if (Ht > tbH) {
      rowHeight = tbH;
      out.toolBar = {true, {R, Ht - tbH, tbW, tbH}};
      const int rest = W - R - tbW;
      if (in.hasStatusPanel && tbH > in.sliderHeight) {
        out.statusPanel = {true, {R + tbW, Ht - tbH, rest, tbH}};
        out.slider = {true, {R + tbW, Ht - tbH + (tbH - in.sliderHeight) / 2, rest, in.sliderHeight}};
      } else {
        out.slider = {true, {R + tbW, Ht - tbH, rest, tbH}};
      }
    }
  } else if (Ht > in.sliderHeight) {
    rowHeight = in.sliderHeight;
    out.slider = {true, {R, Ht - in.sliderHeight, W - R, in.sliderHeight}};
  }
  out.view = {R, R, W - R, Ht - R - rowHeight};
  return out;
}

}  // namespace kestrix
