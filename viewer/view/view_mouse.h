#pragma once
// The image view's answer to the mouse: the left button's down, move and up
// workers and the right button, over one view's state. Overlays (counting,
// the split pen, the calibration line, the centre and live areas, the
// autofocus zone, drag and drop) take the pointer before the mouse mode does.
// Qt's implicit grab between press and release is the capture; losing it to a
// modal dialog or another window ends a drag as a release that commits nothing.

#include <QLine>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/dib.h"
#include "view/area_edit.h"
#include "view/cursors.h"
#include "view/view_geometry.h"
#include "view/view_services.h"

class QMimeData;
class QPainter;

namespace kestrix {

class CScopeView;

// Key bits of a mouse message.
inline constexpr uint32_t kMouseShift = 4;
inline constexpr uint32_t kMouseControl = 8;

// Mouse modes beyond those the view names.
inline constexpr int kMouseModeCrosshairs = 3;
inline constexpr int kMouseModeCircle = 4;
inline constexpr int kMouseModeCircleWithHole = 5;
inline constexpr int kMouseModePipette = 6;

// The program's next segmentation split identifier.
int NextSplitCounter();

// The pixel read-out of picture pixel (x, y) (y from the top); empty for bit
// counts without one or a pixel outside the picture.
QString PixelReadout(const Dib& picture, int x, int y);

// The cross lines of form `form` ("imgMouse" "hv": -1 none, 0 one line each
// way, N two lines each way N pixels beside the point) over `client`.
std::vector<QLine> CrossLines(int form, QPoint point, const QRect& client);
// "imgMouse" "hv" clamped to -1..5 (-1 without settings).
int CrossLineSetting(const CScopeView& view);

class ViewMouse : public QObject {
 public:
  explicit ViewMouse(CScopeView& view);

  // The workers; points in client coordinates, flags kMouseShift / kMouseControl.
  // Each answers whether the message goes on to the default handling.
  bool LButtonDown(uint32_t flags, ViewPoint client);
  // The zoom the picture shows at (a live view's is the live geometry's).
  ZoomRatio CurrentZoom() const;
  void HandleMouseMove(bool moved, uint32_t flags, ViewPoint client);
  bool HandleLButtonUp(uint32_t flags, ViewPoint client, bool released);
  void RButtonDown(uint32_t flags, ViewPoint client);
  void RButtonUp(uint32_t flags, ViewPoint client);

  // The view holds the capture for a drag.
  bool Captured() const { return captured_; }
  ViewCursor Cursor() const { return cursor_; }

  // The image selection in picture pixels (valid: the view's selection flag).
  const AreaRect& Selection() const { return selection_; }
  bool SelectionValid() const;
  bool SelectionDrawing() const;
  int SelectionHandle() const { return selectionHandle_; }
  void SetSelection(const AreaRect& rect);
  // Drops a valid selection (segmentation region refreshed, redraw).
  void DropSelection();
  // Keeps the selection inside the picture; an empty one becomes invalid.
  void ClampSelection();
  // The selection in client coordinates (empty when not valid or being drawn).
  QRect SelectionInClient() const;

  // The object-split pen of segmentation and its stroke (y from the bottom row).
  bool SplitMode() const { return splitMode_; }
  void SetSplitMode(bool on);
  const std::vector<ViewPoint>& SplitPoints() const { return splitPoints_; }

  // The calibration line while the view's calibration dialog is open.
  void OpenCalibrationLine(const CalibrationLine& line);
  void CloseCalibrationLine();
  bool CalibrationOpen() const { return calibrationOpen_; }
  const CalibrationLine& Calibration() const { return calibration_; }
  int CalibrationHandle() const { return calibrationHandle_; }

  // Drag and drop: armed, for a still, and the runner (default: QDrag with
  // copy, move and link; tests record the data).
  bool DragArmed() const { return dragArmed_; }
  bool DragStill() const { return dragStill_; }
  std::function<void(QMimeData*)> dragRunner;

  // The cross lines: their form (retaken on message 1136), last point, shown.
  int CrossForm() const { return crossForm_; }
  void RetakeCrossLineSetting();
  bool CrossLinesShown() const { return crossShown_; }
  void HideCrossLines() { crossShown_ = false; }
  // Draws the cross lines over the client area (NOT-XOR) when they are shown.
  void PaintCrossLines(QPainter& painter) const;
  // Draws the band being drawn, or the valid selection with its eight handles.
  void PaintSelection(QPainter& painter) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ViewPoint Document(ViewPoint client) const;
  bool OnPicture(ViewPoint client, int margin = 0) const;
  int PictureWidth() const;
  int PictureHeight() const;
  AreaExtent Extent() const;
  QRect PictureInClient() const;
  bool PicturePixel(ViewPoint client, ViewPoint& pixel) const;
  void SetCursor(ViewCursor cursor);
  void Capture();
  void Release();
  void Redraw();
  void RefreshSegmentationRoi();

  bool ManualCountPress(ViewPoint client);
  bool AfZoneClick(ViewPoint client);
  bool ArmDrag(uint32_t flags, ViewPoint client);
  bool OverlayPress(ViewPoint client);
  void ModePress(uint32_t flags, ViewPoint client);
  bool RunDrag(ViewPoint client);
  bool HoverFeedback(ViewPoint client);
  void ModeMove(bool moved, uint32_t flags, ViewPoint client);
  void SelectionMove(ViewPoint client);
  void DragCalibration(ViewPoint client);
  void ShowReadout(ViewPoint client);
  void MoveCrossLines(ViewPoint client);
  int CalibrationHit(ViewPoint client) const;
  int LiveAreaHit(ViewPoint client, const int* kinds, int count, int& kindOut) const;
  int SelectionHit(ViewPoint client) const;
  void RunTool(ToolMouseEvent event, uint32_t flags, ViewPoint client);
  void RefreshProfile();

  CScopeView& view_;
  ViewCursor cursor_ = ViewCursor::kArrow;
  bool captured_ = false;
  // The current tool took the left press: it gets the release too, whatever the
  // layers became meanwhile (it may hold the mouse).
  bool toolPressed_ = false;
  // A tool set the surface's cursor itself: the next SetCursor applies even when
  // it names the cursor last set here.
  bool toolCursor_ = false;
  bool dragArmed_ = false;
  bool dragStill_ = false;
  ViewPoint dragOrigin_;
  ViewPoint press_;
  ViewPoint last_;
  AreaRect selection_;
  int selectionHandle_ = kHandleNone;
  int calibrationHandle_ = kHandleNone;
  bool calibrationOpen_ = false;
  CalibrationLine calibration_;
  bool splitMode_ = false;
  std::vector<ViewPoint> splitPoints_;
  int crossForm_ = -1;
  QPoint crossPoint_;
  bool crossShown_ = false;
};

}  // namespace kestrix
