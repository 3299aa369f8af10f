// What later features attach to an engine handle: consumers of published frames
// (a recording, the broadcast), a stage that corrects received frames before they
// are converted (dark and flat field), and the overlays drawn over the video.
//
// Threads: the handle calls SourceStage::Apply and FrameConsumer::Consume on its
// frame thread, one frame at a time, and OverlayPainter::Draw on the thread that
// draws (the user-interface thread) or on a consumer's thread burning overlays into
// a copy. Attaching and detaching happen on the user-interface thread; the handle
// hands each frame to the parts attached when the frame is processed.
#pragma once

#include <cstdint>
#include <memory>

#include "frame.h"

class QPainter;
class QRectF;
class QSize;

namespace vgrab {

// Sees every published frame. Consume must not block (queue the frame and return);
// Close is called once when the consumer is detached or the handle goes, after the
// last Consume, and finishes the consumer's work (a recording writes its index).
class FrameConsumer {
 public:
  virtual ~FrameConsumer() = default;
  virtual void Consume(const FramePtr& frame) = 0;
  virtual void Close() {}
  // True for a consumer that must see every frame (a recording): while one is
  // attached, a source finding the front queue full waits for room instead of pushing
  // out the oldest frame, so the camera library's own queues hold the frames while
  // the frame thread is behind for a moment.
  virtual bool NeedsEveryFrame() const { return false; }
};

// Corrects a received frame in place before conversion.
class SourceStage {
 public:
  virtual ~SourceStage() = default;
  virtual void Apply(SourceFrame& frame) = 0;
};

// The overlays of a handle, drawn in picture coordinates scaled with the picture.
class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  // Whether anything is shown now.
  virtual bool Any() const = 0;
  // Draws over a picture of `picture` pixels that the painter shows at `target`.
  virtual void Draw(QPainter& painter, const QRectF& target, const QSize& picture) const = 0;
  // Draw over `frame` itself, for overlays that read the frame (its clarity); by
  // default Draw at the frame's size.
  virtual void DrawOver(QPainter& painter, const QRectF& target, const Frame& frame) const;
};

// `frame` with the overlays burnt in (a new frame; `frame` itself when nothing is
// shown), for recordings and the broadcast. Any thread.
FramePtr WithOverlays(const FramePtr& frame, const OverlayPainter* overlays);

}  // namespace vgrab
