#pragma once
// The Range and Binary commands: a histogram plot on which the user drags the range
// bounds or the threshold, edit boxes for the values and "Best Fit" for automatic
// ones. Every change rebuilds the preview from the picture as the command found it,
// so previews never accumulate.
#include <QDialog>
#include <QFont>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "resizable_dialog.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace kestrix {
class Dib;
}

using LevelHistograms = std::array<std::array<int32_t, 256>, 4>;  // luminance, red, green, blue

struct RangeEditData {
  kestrix::Dib* picture = nullptr;  // the view's, changed in place
  int64_t reserved = 0;
  int32_t low = 0, high = 255;
  int32_t grey = 0;  // a palette picture whose entries are all grey
  LevelHistograms histograms{};  // the colour ones only for colour pictures
  using Callback = std::function<void(RangeEditData&)>;
  Callback change, bestFit, invert, update;
};

struct ThresholdEditData {
  kestrix::Dib* slot = nullptr;  // binarisation replaces the view's picture block
  int64_t reserved = 0;
  int32_t threshold = 255;
  int32_t grey = 0;
  LevelHistograms histograms{};
  using Callback = std::function<void(ThresholdEditData&)>;
  Callback apply, automatic;
};

// Set for 1-, 4- and 8-bit pictures whose palette entries all have red = green = blue.
bool IsGreyPalettePicture(const kestrix::Dib& picture);
// The luminance histogram and, for colour pictures, the red, green and blue ones.
// The picture is not changed.
LevelHistograms PictureHistograms(const kestrix::Dib& picture, bool grey);

// The plot area of a control of size `size`: inset 72 left, 6 top, 16 right and 20
// bottom at 96 DPI; right and bottom exclusive as GDI takes them.
struct PlotBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  double Step() const { return (right - left) / 255.0; }
  int LevelX(int level) const { return left + int(level * (right - left) / 255); }
  // The level of x: int((x - left) / step), clamped to 0..255.
  int LevelAt(int x) const;
};
PlotBox PlotBoxOf(QSize size);

unsigned LargestCount(const std::array<int32_t, 256>& counts);
// Ticks and labels at the left and bottom edges of the plot.
void DrawHistogramAxes(QPainter& painter, unsigned largest, const PlotBox& plot, const QFont& font);
// A polyline of the counts scaled to `largest`; a line along the bottom when it is 0.
void DrawHistogramCurve(QPainter& painter, const PlotBox& plot, unsigned largest,
                        const std::array<int32_t, 256>& counts, const QColor& colour);
// A marker at `level`: a green line 2 pixels left of its x and a blue one 3 to its
// right, from the plot's top to 16 below its bottom.
void DrawLevelMarker(QPainter& painter, const PlotBox& plot, int level);
// The 8-point thin label font of the plots.
QFont PlotLabelFont();

// An up-down pair stepping its buddy's integer within 0..255.
class CLevelSpin : public QWidget {
  Q_OBJECT
 public:
  CLevelSpin(QLineEdit* buddy, QWidget* parent);
  void Step(int steps);

 private:
  QLineEdit* buddy_;
};

// The range plot: one histogram (kind 1, in red) or four (kind 4: luminance black,
// red, green, blue) with the low and the high marker; other kinds show nothing and
// ignore the mouse.
class CRangeCtrl : public QWidget {
 public:
  explicit CRangeCtrl(QWidget* parent = nullptr);
  void Bind(RangeEditData* data, QLineEdit* lowEdit, QLineEdit* highEdit);
  void SetKind(int kind) { kind_ = kind; update(); }
  int Kind() const { return kind_; }
  int Low() const { return low_; }
  int High() const { return high_; }
  void SetBounds(int low, int high);
  int Drag() const { return drag_; }  // 0 none, 1 low, 2 high, 3 the band
  // Sets one bound (0 low, 1 high) as typed: puts the bounds in order (the edits
  // too), stores them in the record and runs its change callback when it changed.
  void SetRangeBound(int which, int value);
  void UpdateRangeEdits();
  void NotifyRangeChanged();
  // The x at which the high marker stands: one level right while low equals high.
  int HighMarkerLevel() const { return low_ == high_ ? high_ + 1 : high_; }

  void Paint(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Track(int x);
  void UpdateCursor(int x);

  int kind_ = 0;
  int low_ = 0, high_ = 255;
  int drag_ = 0;
  int dragStartX_ = 0, dragLow_ = 0, dragHigh_ = 0;
  QLineEdit* lowEdit_ = nullptr;
  QLineEdit* highEdit_ = nullptr;
  RangeEditData* data_ = nullptr;  // the command's
  QFont font_;
};

// The threshold plot: the histograms as in the range plot with one marker.
class CThresholdCtrl : public QWidget {
 public:
  explicit CThresholdCtrl(QWidget* parent = nullptr);
  void Bind(ThresholdEditData* data, QLineEdit* edit);
  void SetKind(int kind) { kind_ = kind; update(); }
  int Kind() const { return kind_; }
  int Threshold() const { return threshold_; }
  void SetThreshold(int threshold);
  bool Dragging() const { return dragging_; }
  void UpdateThresholdEdit();
  void Paint(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int kind_ = 0;
  int threshold_ = 255;
  bool dragging_ = false;
  QLineEdit* edit_ = nullptr;
  ThresholdEditData* data_ = nullptr;
  QFont font_;
};

class CRangeDlg : public CResizableDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 137;
  static constexpr char kTemplateName[] = "IDD_RANGE";
  CRangeDlg(RangeEditData& data, QWidget* parent = nullptr);

  CRangeCtrl* Control() const { return control_; }
  QLineEdit* LowEdit() const { return lowEdit_; }
  QLineEdit* HighEdit() const { return highEdit_; }
  QPushButton* Button(int id) const;
  void Reset();
  void BestFit();

  void accept() override;

 private:
  void EditChanged(int which);

  RangeEditData& data_;
  bool initialised_ = false;
  CRangeCtrl* control_ = nullptr;
  QLineEdit* lowEdit_ = nullptr;
  QLineEdit* highEdit_ = nullptr;
};

class CThresholdDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 150;
  static constexpr char kTemplateName[] = "IDD_THRESHOLD";
  CThresholdDlg(ThresholdEditData& data, QWidget* parent = nullptr);

  CThresholdCtrl* Control() const { return control_; }
  QLineEdit* Edit() const { return edit_; }
  QPushButton* Button(int id) const;
  void BestFit();
  // Keeps the control's top-left corner, its right and bottom edges 4 pixels inside.
  void FitThresholdControl();

  void accept() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void EditChanged();

  ThresholdEditData& data_;
  bool initialised_ = false;
  CThresholdCtrl* control_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

using PictureRefresh = std::function<void(void* view)>;
// The commands: 1 when an undo step was recorded, else 0. Dialogs are modal over
// `owner`.
int AdjustRangeOnImage(kestrix::Dib& slot, void* view, const PictureRefresh& refresh, QWidget* owner);
int BinarizeViewImage(kestrix::Dib& slot, void* view, const PictureRefresh& refresh, QWidget* owner);
