#pragma once
// A picture with its measurements burnt in: the picture drawn 1:1 into a 24-bit
// canvas, the layers drawn over it at scale 1, and the canvas read back into a new
// 24-bit Dib that keeps the picture's calibration words.
#include <functional>

#include "imaging/dib.h"

class QPainter;

namespace kestrix {

// The export options that size the labels: a font zoom in percent, a weight class
// 0..2 and the label font's point size (0: from the picture height and the zoom).
struct OverlayOptions {
  int fontZoom = 100;
  int fontWeight = 1;
  int fontSize = 0;
};

// Draws the measurements at scale 1 with the options (the layer container's Draw).
using OverlayDraw = std::function<void(QPainter& painter, const OverlayOptions& options)>;

// A new 24-bit picture of `picture` (any form the viewer keeps; deep pictures go
// through their 24-bit copy) with `draw` over it; empty when the picture is empty or
// cannot be drawn, or memory runs out.
Dib RenderPictureWithOverlay(const Dib& picture, const OverlayOptions& options, const OverlayDraw& draw);

}  // namespace kestrix
