// The results background work hands to the main frame: the focus-stacking result
// (message 2028) and the colour-composite result (message 1146), with the view side
// of them. Header-only, so the libraries that post them need not link the shell.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <mutex>

#include "imaging/dib.h"

namespace kestrix {

inline constexpr int kStackingResultMessage = 2028;
inline constexpr int kCompositeResultMessage = 1146;
// Sent to an image frame: close as on a close request.
inline constexpr int kCloseCompositeFrameMessage = 1147;

// What the frame asks of an image view for the results.
class ResultView {
 public:
  virtual ~ResultView() = default;
  // Takes a copy of `picture` as its picture (the caller may hold the composite's lock).
  virtual void TakeCompositePicture(const Dib& picture) = 0;
  virtual void SetPixelScale(double scale) = 0;
  virtual void SetCompositeOutput(bool on) = 0;
  virtual void SetCompositeRefresh(bool on) = 0;
  // Its comparison view, told to refresh; false when it has none.
  virtual bool RefreshComparison() = 0;
};

// Message 2028: the stacked picture, its pixel scale and whether it was captured. The
// event owns the picture; when no frame can be made it goes with the event.
class StackingResultEvent : public QEvent {
 public:
  StackingResultEvent(Dib dib, double pixel_scale, bool captured)
      : QEvent(QEvent::Type(kStackingResultMessage)), dib(std::move(dib)), pixel_scale(pixel_scale),
        captured(captured) {}
  Dib dib;
  const double pixel_scale;
  const bool captured;
};

// The colour-composite worker's record; the worker keeps it between results.
struct CompositeRecord {
  QPointer<QWidget> target;  // the view that shows the output, or null
  Dib result;
  double pixel_scale = 0;
  std::mutex* lock = nullptr;  // held around the result while it is read; may be null
};

enum CompositeAction : int64_t {
  kCompositeNewResult = 0,
  kCompositeCloseOutput = 1,
  kCompositeOpenCopy = 2,
  kCompositeClearMarks = 3,
};

class CompositeResultEvent : public QEvent {
 public:
  CompositeResultEvent(std::shared_ptr<CompositeRecord> record, int64_t action)
      : QEvent(QEvent::Type(kCompositeResultMessage)), record(std::move(record)), action(action) {}
  const std::shared_ptr<CompositeRecord> record;
  const int64_t action;
};

}  // namespace kestrix
