#pragma once
// The profile graph: one data set of up to 524,288 samples plotted as red, green,
// blue and luminance curves against the sample index, with two arrowed axes, numbered
// ticks over a dotted grid and an optional statistics line. Dragging with the left
// button pans; the wheel scrolls the value window; the owner zooms each axis. The
// owner reaches the control only through IGraph. Everything runs on the user-interface
// thread.
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "colorref.h"
#include "imaging/dib.h"

// One profile sample: red, green, blue (the view's sample form).
using COLORREF16 = std::array<uint16_t, 3>;

inline constexpr int kMaxGraphSamples = 524288;

// The graph as its owner sees it. No destructor slot: the widget tree owns the
// control once it is attached.
struct IGraph {
  // Takes the place of the owner's placeholder control: the graph fills it and grows
  // with it, and receives its mouse input.
  virtual void Attach(QWidget* placeholder) = 0;
  // The graph as painted, as a packed bottom-up 24-bit picture of the client size;
  // empty when the control has no size.
  virtual kestrix::Dib RenderToDib() = 0;
  virtual void Redraw() = 0;
  virtual void SetBackColor(COLORREF colour) = 0;
  virtual COLORREF GetBackColor() = 0;
  // Copies `count` samples of each array; `maximum` 0 keeps the value range. True when
  // the view was reset (a new count or maximum); false, nothing changed, for more than
  // 524,288 samples.
  virtual bool SetData(const int* red, const int* green, const int* blue, const int* luminance, int count,
                       int maximum, uint64_t context) = 0;
  virtual void ZoomOut(bool xAxis) = 0;
  virtual void ZoomIn(bool xAxis) = 0;
  virtual bool CanZoomOut(bool xAxis) = 0;
  virtual bool CanZoomIn(bool xAxis) = 0;
  virtual bool HasData() = 0;
  virtual bool GetShowStats() = 0;
  virtual void SetShowStats(bool show) = 0;
  virtual void ResetView() = 0;
  // Appends one sample per data point (channels cut to 16 bits).
  virtual void GetData(std::vector<COLORREF16>& samples, int& maximum, uint64_t& context) = 0;

 protected:
  ~IGraph() = default;
};

// The statistics of one channel; the deviation is the population form. `count` > 0.
void ChannelStats(const int* values, int count, int& maximum, int& minimum, double& mean, double& deviation);

// The profile's luminance: trunc((0.587 G + 0.299 R) + 0.114 B) in double precision.
int ProfileLuminance(const COLORREF16& sample);

// Splits the samples into the four channel arrays and hands them to SetData; its
// answer. False, the graph unchanged, for more than 524,288 samples or when the
// scratch block of a long profile cannot be allocated.
bool GraphSetRgbProfile(IGraph& graph, const COLORREF16* samples, int count, int maximum, uint64_t context);

// Where the scratch block of profiles above 8,192 samples comes from (count ints;
// null when there is no memory). Null restores the heap. For tests of a failing heap.
using GraphScratchAllocator = int* (*)(size_t count);
void SetGraphScratchAllocator(GraphScratchAllocator allocate);

class CGraphImpl : public QWidget, public IGraph {
 public:
  explicit CGraphImpl(bool showStats, QWidget* parent = nullptr);

  void Attach(QWidget* placeholder) override;
  kestrix::Dib RenderToDib() override;
  void Redraw() override;
  void SetBackColor(COLORREF colour) override { back_ = colour; }
  COLORREF GetBackColor() override { return back_; }
  bool SetData(const int* red, const int* green, const int* blue, const int* luminance, int count, int maximum,
               uint64_t context) override;
  void ZoomOut(bool xAxis) override;
  void ZoomIn(bool xAxis) override;
  bool CanZoomOut(bool xAxis) override;
  bool CanZoomIn(bool xAxis) override;
  bool HasData() override { return count_ > 0; }
  bool GetShowStats() override { return showStats_; }
  void SetShowStats(bool show) override;
  void ResetView() override;
  void GetData(std::vector<COLORREF16>& samples, int& maximum, uint64_t& context) override;

  // What the painting reads, for tests and the owner's read-outs.
  struct Window {
    int x0, x1, y0, y1;
    bool operator==(const Window&) const = default;
  };
  Window View() const { return {x0_, x1_, y0_, y1_}; }
  int Maximum() const { return maximum_; }
  // The area between the axes (a RECT: right and bottom are the axes' far ends).
  QRect PlotRect() const { return QRect(plotLeft_, plotTop_, plotRight_ - plotLeft_, plotBottom_ - plotTop_); }
  int TickStep(bool xAxis) const { return xAxis ? tickX_ : tickY_; }
  // The tick values and their positions (x for the sample axis, y for the values).
  struct Tick {
    int value;
    int position;
  };
  std::vector<Tick> Ticks(bool xAxis) const;
  // The points of one channel's curve (0 red .. 3 luminance) before clipping.
  std::vector<QPoint> CurvePoints(int channel) const;
  // The stored values of a channel (0 red .. 3 luminance); only the first count are data.
  const std::vector<int>& Channel(int channel) const;
  // Red differs from green or blue somewhere.
  bool IsColour() const;
  // The statistics line as shown (empty without data or with the line off).
  QString StatisticsText() const;
  // Draws the graph into a client rectangle of this size, as on screen.
  void Draw(QPainter& painter, QSize client) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Losing the window's activation ends a drag, as losing the mouse capture does.
  void changeEvent(QEvent* event) override;

 private:
  void Layout();
  void UpdateTickSteps();
  void Pan();
  void CancelDrag();
  void UpdateCursor(QPoint at);
  // The zoomed window of an axis as (low, high), without storing it.
  std::pair<int, int> ZoomedIn(bool xAxis) const;
  int CurveY(int value) const;

  QPoint start_, current_;
  bool dragging_ = false;
  Window saved_{0, 0, 0, 0};
  COLORREF back_ = 0xFFFFFF;
  COLORREF grid_ = 0x969696;
  COLORREF axis_ = 0x000000;
  int marginLeft_, marginTop_, marginRight_, marginBottom_;
  int arrow_, labelGap_;
  int lineHeight_ = 0;
  bool showStats_;
  QFont font_;
  int labelWidth_ = 0;
  int bottomArea_ = 0;
  int plotLeft_ = 0, plotTop_ = 0, plotRight_ = 0, plotBottom_ = 0;
  uint64_t context_ = 0;
  int x0_ = 0, x1_ = 0;
  int minimum_ = 0, maximum_ = 255;
  int y0_ = 0, y1_ = 255;
  int tickX_ = -1, tickY_ = -1;
  int count_ = 0, last_ = -1;
  std::array<std::vector<int>, 4> data_;  // red, green, blue, luminance
};
