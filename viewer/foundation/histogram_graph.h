#pragma once
// A small histogram control for dialogs: the histogram of one channel (or of the
// three colour channels) with a low and a high level marker the user drags. The
// control owns no levels: it asks its owner for them whenever it draws or hit-tests
// and hands a dropped marker's value back to the owner.
#include <QFrame>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// The owner of a CHistogramGraph. Arrays are indexed by channel 0 blue, 1 green,
// 2 red, 3 grey; an owner that has only colour channels may leave entry 3 alone.
class IHistogramGraph {
 public:
  virtual void GetLevelRange(uint16_t low[4], uint16_t high[4]) = 0;
  // A marker was dropped: store the bounds (and apply them).
  virtual void SetLevelRange(const uint16_t low[4], const uint16_t high[4]) = 0;

 protected:
  ~IHistogramGraph() = default;
};

// The labels of the axis: four ticks chosen by the bit count, then "0" and the
// largest bin index at the two ends.
struct HistogramAxisLabels {
  std::array<unsigned, 4> ticks;
  QString right;
};
HistogramAxisLabels AxisLabelsForBits(int bits);

// A marker (1 low, 2 high) dropped at `value` of channel `channel` (4: the three
// colour channels): only the dropped bound changes for all three colours; a single
// channel swaps a crossed pair and spreads an equal pair to value - 1 and value + 1
// within [0, max].
void DropLevelMarker(int marker, int value, uint8_t channel, int max, uint16_t low[4],
                     uint16_t high[4]);

class CHistogramGraph : public QFrame {
 public:
  CHistogramGraph(int bits, IHistogramGraph* owner, QWidget* parent = nullptr);

  // Four consecutive blocks of bins() values: grey, red, green, blue. Repaints.
  void SetHistogram(const float* data);

  // 0 none, 1 the low marker, 2 the high marker under a client point.
  int HitTestMarker(QPoint point) const;

  int bits() const { return bits_; }
  int max() const { return max_; }
  int bins() const { return bins_; }
  int StripHeight() const { return stripHeight_; }
  // The graph area: the client area above the label strip.
  QRect GraphRect() const;
  // The bins of channel 0 blue, 1 green, 2 red, 3 grey.
  const std::vector<float>& Bins(int channel) const;
  bool Dragging() const { return draggingLow_ || draggingHigh_; }

  // Set by the owner, which repaints the control itself.
  uint8_t channel = 4;  // 0 blue, 1 green, 2 red, 3 grey, 4 all three colours
  bool monochrome = false;  // only channel 3 can be dragged; otherwise all but 3
  bool interactive = false;
  bool curveShown = false;
  bool showAll = false;  // the three colour curves whatever the channel
  bool linear = true;    // else base-10 logarithm of the counts

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool Draggable() const;
  // The channel whose single bounds the control uses (4 for all colours).
  uint8_t ChannelInUse() const { return channel > 4 ? 4 : channel; }
  void FetchLevels(uint16_t low[4], uint16_t high[4]) const;
  int MarkerX(int value, bool high) const;

  int bits_;
  int max_;
  int bins_;
  IHistogramGraph* owner_;  // not owned
  bool draggingLow_ = false;
  bool draggingHigh_ = false;
  bool captured_ = false;  // a drag holds the mouse from press to release
  QPoint dragPosition_;
  std::vector<float> greyBins_, redBins_, greenBins_, blueBins_;
  int stripHeight_ = 0;
};
