#pragma once
// The Histogram command's dialog: the picture's histogram of one channel with a
// colour strip under it, the pixel count, a read-out of the level under the mouse,
// and a range of levels selected by dragging with its count and share. It changes
// nothing and has no buttons. Counts and sums are 64-bit: a stitched or stacked
// picture can hold more than 2^31 pixels.
#include <QLabel>
#include <QWidget>

#include <array>
#include <cstdint>

#include "resizable_dialog.h"

class QComboBox;

namespace kestrix {
class Dib;
}

// The graph's data: histograms, their cumulative sums and largest counts in the
// order red, green, blue, luminosity (the dialog's channels are 0 luminosity, 1 red,
// 2 green, 3 blue: see HistogramIndex).
struct HistogramData {
  using Counts = std::array<int64_t, 256>;
  std::array<Counts, 4> counts{};
  std::array<Counts, 4> cumulative{};  // entry v: the counts of levels 0..v
  std::array<int64_t, 4> largest{};
};

// The array of a dialog channel (0 luminosity, 1 red, 2 green, 3 blue).
constexpr int HistogramIndex(int channel) { return (channel + 3) % 4; }

// Luminosity as the dialog counts it: 0.36 R + 0.53 G + 0.11 B in double precision,
// truncated.
int HistogramLuminosity(uint8_t red, uint8_t green, uint8_t blue);
// Counts every pixel of a 1-, 4-, 8- or 24-bit picture (palette pictures through
// their entries), then the largest counts and the cumulative sums. Other bit counts
// leave every count 0.
void ComputeHistograms(HistogramData& data, const kestrix::Dib& picture);
// The largest counts and cumulative sums of the counts as they stand.
void FinishHistograms(HistogramData& data);

// The pixels of levels lower..upper of a channel.
int64_t SelectionCount(const HistogramData& data, int channel, int lower, int upper);
// `count` as a share of `pixels` in percent; 0 without pixels.
double PixelShare(int64_t count, int64_t pixels);
// The level the read-out shows at client x of a graph `width` columns wide (x
// clamped to 0..width, 255 in the numerator: the last column reads 255).
int ReadoutLevel(int x, int width);
// The level that column i of `width` columns paints (256 in the numerator).
int ColumnLevel(int column, int width);

class CHisDlg;

// The histogram graph: one black bar per column of the selected channel inside a
// sunken frame, the selection band inverted while it is dragged.
class CHisGraph : public QWidget {
 public:
  CHisGraph(CHisDlg* dialog, QWidget* parent);
  HistogramData& Data() { return data_; }
  const HistogramData& Data() const { return data_; }
  // The area inside the frame; its width and height are the Part's W and H.
  QRect Inner() const;
  // Draws onto any painter, so tests render it into a picture.
  void Paint(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CHisDlg* dialog_;  // owns this widget
  HistogramData data_;
  bool dragging_ = false;
  int pressX_ = 0;
  int lastX_ = 0;
};

// The colour strip: which intensity of the selected channel each column stands for.
class CRefGraph : public QWidget {
 public:
  CRefGraph(CHisDlg* dialog, QWidget* parent);
  QRect Inner() const;
  void Paint(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  CHisDlg* dialog_;
};

class CHisDlg : public CResizableDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 500;
  static constexpr char kTemplateName[] = "IDD_HISTOGRAM";
  static constexpr int kChannelComboId = 1143;
  static constexpr int kGraphId = 1088;
  static constexpr int kStripId = 1014;
  static constexpr int kLevelId = 1021;
  static constexpr int kCountId = 1033;
  static constexpr int kPixelsId = 1096;
  static constexpr int kPercentileId = 1105;

  // The dialog keeps no reference to the picture: the histograms are counted here.
  explicit CHisDlg(const kestrix::Dib& picture, QWidget* parent = nullptr);

  int Channel() const { return channel_; }
  void SetChannel(int channel);
  int64_t PixelCount() const { return pixels_; }
  int Anchor() const { return anchor_; }
  int Lower() const { return lower_; }
  int Upper() const { return upper_; }
  int64_t SelectedCount() const { return selected_; }
  double SelectedShare() const { return share_; }

  CHisGraph* Graph() const { return graph_; }
  CRefGraph* Strip() const { return strip_; }
  QComboBox* ChannelCombo() const { return combo_; }
  QLabel* Readout(int id) const;

  // What the graph's mouse does, in the graph's client x.
  void ShowLevelAt(int x);
  void StartSelection(int x);
  void ExtendSelection(int x);
  void EndSelection();
  void ClearReadouts();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ShowSelection();

  int64_t pixels_ = 0;
  int channel_ = 0;
  int anchor_ = 0, lower_ = 0, upper_ = 0;
  int64_t selected_ = 0;
  double share_ = 0;
  QComboBox* combo_ = nullptr;
  CHisGraph* graph_ = nullptr;
  CRefGraph* strip_ = nullptr;
  QLabel* level_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* pixelsText_ = nullptr;
  QLabel* percentile_ = nullptr;
};

// The Histogram command: the dialog on the picture, modal over `owner`.
void ShowHistogramDialog(const kestrix::Dib& picture, QWidget* owner);
