#pragma once
// Painting decisions and the picture drawing of a view: whether overlays need
// the buffered paint, the timing lines, the background bands around the picture,
// and the picture itself drawn from its rows (or its scaled copy) with nearest
// sampling.

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <vector>

#include "imaging/dib.h"
#include "view/scaled_cache.h"
#include "view/visible_part.h"

namespace kestrix {

// What decides whether anything overlays the picture.
struct OverlayState {
  bool selection = false;   // flags bit 0
  bool rubberBand = false;  // flags bit 1
  bool calibrationDialogOpen = false;
  bool greyAreaShown = false;
  int manualCountMarks = 0;  // of an attached manual count dialog
  bool liveCamera = false;   // kind 1
  int reticleMode = 0;
  int gridMode = 0;
  bool gridDragActive = false;
  int gridLines = 0;
  bool liveAreaServed = false;   // a shown live area the source serves
  bool astronomyEdition = false;
  int layerObjects = 0;          // objects of the visible layers
  bool engineDrawsBuffered = false;
  bool afFeedbackShowing = false;
  int afZoneIndex = -1;
  uint32_t afZoneAgeMs = 0;  // since the zone was clicked
};

bool NeedsBufferedPaint(const OverlayState& s);

// Paint durations and the "OnDraw" line: every paint at debug level 2, every
// 100th at level 1, never at 0.
class DrawTiming {
 public:
  // `start` and `end` are tick counts (ms) of this paint.
  void Record(uint32_t start, uint32_t end, int debugLevel);
  uint32_t Count() const { return count_; }

 private:
  uint32_t count_ = 0;
  uint64_t totalSpan_ = 0;
  uint64_t totalDuration_ = 0;
  uint32_t lastEnd_ = 0;
};

// The picture's rows as a QImage without a copy, upside down (the rows are
// stored bottom-up): 24-bit BGR, 32-bit RGB32, 8-bit indexed, 1-bit mono.
// Null for other forms. The image is valid while `dib` is.
QImage WrapDibRows(const Dib& dib);

// Draws `source` (picture pixels, y from the top) of `dib` into `target` with
// nearest sampling, turning the stored rows the right way up.
void DrawDibPart(QPainter& painter, const Dib& dib, const RECT& source, const QRect& target);

// The picture at `destination` (client coordinates): the source part of the
// picture, of a whole converted copy, or the whole scaled copy.
void DrawPictureWithCache(QPainter& painter, const Dib& picture, const ScaledCache* cache, const RECT& source,
                          const QRect& destination);

class CScopeView;
// What the view draws over its picture: a live view's reticle, the live areas
// with their labels (the centre area of the grey read-out in any view), and the
// autofocus zone mark and feedback.
void PaintViewOverlays(QPainter& painter, const CScopeView& view);

// The parts of the client rectangle outside the picture: left, above, right
// and below it, each less `excluded` (empty: none).
std::vector<QRect> BackgroundBands(const QRect& client, const QRect& picture, const QRect& excluded);

}  // namespace kestrix
