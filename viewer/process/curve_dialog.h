#pragma once
// The Curves command: a 256 x 256 tone-curve editor for the master channel and the
// red, green and blue channels, in spline mode (control points with an interpolating
// B-spline through them) or pencil mode (drawn freehand). Every finished edit
// previews on the view's picture from the copy the command saved; Apply records the
// result as an undo step and keeps the dialog open; OK applies and records; Cancel
// puts the view's current undo step back.
#include <QAbstractButton>
#include <QDialog>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestrix {
class Dib;
}

class QCheckBox;
class QPainter;
class QPushButton;

struct CurveEditPoint {
  int32_t column = 0;
  int32_t value = 0;  // 0 at the bottom
  bool operator==(const CurveEditPoint&) const = default;
};

using CurveTables = std::array<std::array<uint32_t, 256>, 4>;  // master, red, green, blue

// What the command, the dialog and the editor share while the command runs.
struct CurveEditData {
  kestrix::Dib* picture = nullptr;
  // A missing picture or a palette picture whose entries are all grey: only the
  // master channel is edited.
  bool grey = false;
  bool grid = true;
  int mode = 0;     // 0 spline, 1 pencil
  int channel = 0;  // 0 master, 1 red, 2 green, 3 blue
  CurveTables pencil{};
  std::array<std::vector<CurveEditPoint>, 4> points;  // ascending columns
  CurveTables spline{};
  std::function<void(CurveEditData&)> changed;  // after every finished edit
  std::function<void(CurveEditData&)> apply;    // the Apply button; none: hidden

  // Two points (0, 0) and (255, 255) a channel, identity tables, grid on.
  explicit CurveEditData(kestrix::Dib* picture = nullptr);
  // The tables of the current mode, as the toolkit takes them.
  const CurveTables& Tables() const { return mode == 0 ? spline : pencil; }
};

// Whether only the master channel of `picture` can be edited.
bool IsGreyForCurves(const kestrix::Dib* picture);
// The rows (0 at the top) the curve of `channel`'s points runs through, column by
// column; false when the curve cannot be rasterised (rows left as they were).
bool CurveChannelRows(const std::vector<CurveEditPoint>& points, std::array<uint32_t, 256>& rows);

class CCurve3Ctrl : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kId = 1130;
  explicit CCurve3Ctrl(CurveEditData& data, QWidget* parent = nullptr);

  // The current channel's spline table from its points, as rows; false when the
  // curve cannot be rasterised (the table stays as it was).
  bool BuildChannelTable();
  // Spline mode: every channel's table, as values; false at the first channel that
  // fails, the current channel kept. Pencil mode: true at once.
  bool BuildTables();
  void NotifyChanged();

  // Editing in spline mode, in points (column, value 0 at the bottom).
  bool HitTestPoint(int column, int value);
  void AddOrMovePoint(int column, int value);
  void DragPoint(int column, int value);
  void DeleteSelectedPoint();
  int Selected() const { return selected_; }

  // The mouse as the widget receives it, in client pixels.
  void LeftButtonDown(QPoint at);
  void MouseMoveWithLeftButton(QPoint at);
  void LeftButtonUp();
  void RightButtonUp(QPoint at);

  void SetGrid(bool grid) { grid_ = grid; }
  // Paints the control into `rect` (its client area) on any painter.
  void Draw(QPainter& painter, const QRect& rect) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  int ToLogical(int pixels) const;
  std::vector<CurveEditPoint>& Points() { return data_.points[size_t(data_.channel)]; }

  CurveEditData& data_;
  int selected_ = -1;
  QPoint lastPencil_;  // (column, row)
  bool dragging_ = false;
  bool endMoved_ = false;  // the press moved an end point
  bool grid_ = true;
};

// A push-button frame around a channel colour or a mode glyph, checked while it
// stands for the current channel or mode.
class CCurveButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum Face { kColour, kSplineGlyph, kPencilGlyph };
  CCurveButton(Face face, QColor colour, QWidget* parent = nullptr);
  void Draw(QPainter& painter, const QRect& rect) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Face face_;
  QColor colour_;
};

class CCurve3Dlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 112;
  static constexpr char kTemplateName[] = "IDD_CURVE";
  static constexpr std::array<int, 4> kChannelIds = {1266, 1274, 1284, 1293};
  static constexpr int kSplineId = 1092, kPencilId = 1101;

  explicit CCurve3Dlg(CurveEditData& data, QWidget* parent = nullptr);

  CCurve3Ctrl* Curve() const { return curve_; }
  CurveEditData& Data() { return data_; }
  void OnChannel(int channel);
  void OnMode(int mode);
  void OnGrid();
  void OnReset();
  void OnApply();
  // Builds the tables (whether they could be built or not) and closes with OK.
  void accept() override;

 private:
  void LayoutControls();
  void CheckButtons();

  CurveEditData& data_;
  CCurve3Ctrl* curve_ = nullptr;
  QCheckBox* grid_ = nullptr;
  std::array<CCurveButton*, 4> channels_{};
  std::array<CCurveButton*, 2> modes_{};
  QPushButton* reset_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The command: 1 when an edit was recorded as an undo step (by OK or by Apply),
// else 0. `refresh` repaints the view after each change of the picture.
int AdjustCurvesOnImage(kestrix::Dib& slot, void* view, const std::function<void(void* view)>& refresh,
                        QWidget* owner);
