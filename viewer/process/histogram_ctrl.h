#pragma once
// The drawing surface of the histogram pane: one grey or three colour curves over
// 2^bits bins, a bin axis, an optional statistics line with a read-out of the bin
// under the mouse, horizontal and vertical zoom and panning by dragging. Image views
// push a computed histogram on the user-interface thread; a live camera's thread
// pushes one per frame through the buffer queues (histogram_queues.h), and posts
// message 1127 for the repaint or the reformat.
#include <QEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "histogram_queues.h"

class ImageSettings;

// Message 1127: bits non-zero reformats the control in camera mode; bits 0 repaints.
inline constexpr QEvent::Type kHistogramCtrlMessage = QEvent::Type(1127);
class HistogramCtrlEvent : public QEvent {
 public:
  HistogramCtrlEvent(uint8_t bits, bool monochrome)
      : QEvent(kHistogramCtrlMessage), bits(bits), monochrome(monochrome) {}
  const uint8_t bits;
  const bool monochrome;
};

// One channel's statistics: the highest and lowest bins with a count (0 when none),
// the mean bin and the population deviation, sums in double. A channel without any
// count has mean and deviation 0.
struct HistogramStats {
  uint32_t max = 0;
  uint32_t min = 0;
  double mean = 0;
  double deviation = 0;
};
HistogramStats ComputeHistogramStats(const uint32_t* counts, size_t bins);

// The axis's tick step in bins, for `f` = the width of 100 bins in pixels at 96 DPI.
int HistogramTickStep(double f);
// One zoom step in (x 3 / 2, at most the maximum) and out (x 2 / 3, at least 100).
int HistogramZoomIn(int factor);
int HistogramZoomOut(int factor);

// Where the axis under a graph `width` pixels wide from `left` puts its labels, for
// `bins` bins at `zoom` per cent scrolled by `scroll`: "0" at the left end only
// unscrolled, the last bin's number at the right end only when that end is in view,
// and the ticks every HistogramTickStep bins inside the graph, the last one without
// its label when it would run into the end label (`endLabelWidth` pixels).
struct HistogramAxisTick {
  int x;
  int value;
  bool labelled;
};
struct HistogramAxisLayout {
  bool zeroLabel = false;
  bool endLabel = false;
  std::vector<HistogramAxisTick> ticks;
};
HistogramAxisLayout LayoutHistogramAxis(int left, int width, int bins, int zoom, int scroll,
                                        int dpiY, int endLabelWidth);

// The statistics line: max, min, mean and deviation of each channel, then with a
// read-out bin (-1: none) its counts, as logarithms on the logarithmic axis.
QString HistogramStatisticsText(std::span<const uint32_t> counts, bool monochrome, bool linear,
                                int readoutBin);

class CHistogramCtrl : public QWidget {
 public:
  static constexpr int kMaxZoom = 10000;

  // Reads "Histogram" "Linear" and "Var" from the settings (null: defaults).
  explicit CHistogramCtrl(const ImageSettings* settings, QWidget* parent = nullptr);

  // User-interface thread: a new format (bits 0: none), zoom and scroll reset.
  void SetFormat(uint8_t bits, bool monochrome, bool queued);
  // A histogram of the current format (see HistogramQueues::Push).
  void PushHistogram(std::span<const uint32_t> counts) { queues_.Push(counts); }
  // The camera's thread: one histogram with its format word and count.
  void OnCameraHistogram(const uint32_t* counts, uint32_t format, uint32_t length) {
    queues_.OnCameraHistogram(counts, format, length);
  }

  void ZoomIn(bool horizontal);
  void ZoomOut(bool horizontal);
  void ClampScroll();
  // Both zoom factors 100 and both scroll offsets 0.
  void ResetZoom();

  // Draws onto any painter the widget's size, taking the oldest camera histogram first.
  void Paint(QPainter& painter);

  // The graph area: the client area without the axis band (and the statistics band
  // when shown); right and bottom exclusive as the drawing rules count them.
  QRect GraphRect() const;
  int StripHeight() const { return stripHeight_; }
  bool HasData() const { return !queues_.Shown().empty(); }
  std::span<const uint32_t> ShownCounts() const { return queues_.Shown(); }
  uint8_t Bits() const { return queues_.Bits(); }
  bool Monochrome() const { return queues_.Monochrome(); }
  bool Queued() const { return queues_.Queued(); }
  bool Panning() const { return panning_; }
  QPoint MousePosition() const { return mouse_; }

  // Read and written by the pane.
  bool linear = false;
  bool var = false;
  int horizontalZoom = 100;
  int verticalZoom = 100;
  int horizontalScroll = 0;
  int verticalScroll = 0;
  // Called when the format changes or a first histogram is shown (the pane's buttons).
  std::function<void()> stateChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  // The open hand while zoomed, the normal cursor otherwise.
  void UpdateCursor();
  void Zoom(bool horizontal, int factor);
  // Fills points_ for the shown counts; false when there is no curve to draw.
  bool BuildPoints(std::span<const uint32_t> counts, const QRect& g);
  void DrawAxis(QPainter& painter, const QRect& g) const;
  void DrawStatistics(QPainter& painter, const QRect& g, std::span<const uint32_t> counts) const;
  int ReadoutBin(const QRect& g) const;

  static constexpr QPoint kNoMouse{INT_MIN, INT_MIN};

  int stripHeight_ = 0;
  bool panning_ = false;
  bool tracking_ = false;
  bool hadData_ = false;  // at the last paint
  HistogramQueues queues_;
  std::vector<QPoint> points_;  // per format: the polyline vertices of every channel
  std::vector<double> logs_;
  QPoint panStart_;
  QPoint panScroll_;
  QPoint mouse_ = kNoMouse;
};
