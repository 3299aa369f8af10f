// The image view's grids: mode and lines, the Grids commands, drawing, merging and
// the guide lines dragged out of the rulers. The positions are grid_draw's.
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "screen_dpi.h"
#include "message_box_sink.h"
#include "view/area_edit.h"
#include "view/calibrate_dialog.h"
#include "view/grid_draw.h"
#include "view/grid_merge.h"
#include "view/ruler_draw.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

// Still and live views are reduced to the same three values here, so painting, ruler markers,
// guide drops and the calibration line can share one mapping. A live view takes its zoom as
// zoomView over zoomPicture; a still leaves the offset at its default.
CScopeView::GridPlace CScopeView::GridPlacement() const {
  GridPlace place;
  if (IsLiveKind(kind_)) {
    const LiveGeometry& g = TheLiveGeometry();
    place.zoom = {g.zoomView, g.zoomPicture};
    place.pictureSize = {GetLiveWidth(g), GetLiveHeight(g)};
    // Lines dropped on a live view keep the region of interest offset, so they stay
    // on the sensor point where they were dropped.
    place.offset = LiveLineOffset(g);
  } else {
    // A view without a picture gets a size of 0 by 0, so width() and height() are not asked of an
    // empty picture.
    place.zoom = zoom_;
    place.pictureSize = {int(picture_.empty() ? 0 : picture_.width()), int(picture_.empty() ? 0 : picture_.height())};
  }
  return place;
}

// The rulers belong to the frame, so they repaint only when the parent is a CScopeFrame. The
// viewport is updated in either case.
void CScopeView::GridChanged() {
  if (auto* frame = qobject_cast<CScopeFrame*>(parentWidget())) frame->RepaintRulersAndView();
  viewport()->update();
}

// The clamped mode is what gets applied and stored, so an out-of-range argument never reaches the
// profile.
void CScopeView::SetGridMode(int mode) {
  gridMode_ = ClampGridMode(mode);
  ApplyGridMode(gridMode_, gridLines_);
  WriteGridMode(services().profile, gridMode_);
  GridChanged();
}

// With save false the new lines live in this view only, and the stored ones stay as they were.
void CScopeView::SetGridLines(std::vector<GridLine> lines, bool save) {
  gridLines_ = std::move(lines);
  if (save) SaveGridLines(services().profile, gridLines_);
  GridChanged();
}

// Does nothing outside the manual and divided modes. Within them the empty list is saved too, so
// the lines do not return from the profile.
void CScopeView::RemoveAllGrids() {
  if (gridMode_ != kManualGrid && gridMode_ != kDividedGrid) return;
  SetGridLines({}, true);
}

// The mode is derived from the preset's lines and stored, but the lines themselves are not saved.
// SetGridLines has to come last: it replaces whatever ApplyGridMode leaves in gridLines_, and it
// triggers the repaint.
void CScopeView::ApplyGridPreset(const std::vector<GridLine>& lines) {
  const int mode = PresetGridMode(lines);
  gridMode_ = mode;
  ApplyGridMode(mode, gridLines_);
  WriteGridMode(services().profile, mode);
  SetGridLines(lines, false);
}

GridCommandState CScopeView::GridCommandStates(size_t presetCount) const {
  // A live view counts as holding a picture only if the engine hook is set and returns something;
  // a still needs a loaded image.
  const bool holds = IsLiveKind(kind_) ? (services().live.engine && services().live.engine(this)) : HasImage();
  return GridCommands(gridMode_, gridLines_.size(), holds, presetCount);
}

bool CScopeView::CanMergeGrid() const {
  if (IsLiveKind(kind_) || !HasImage() || !PictureTakesGrid(picture_)) return false;
  // The automatic grid computes its positions and needs no stored lines. The other two modes need
  // at least one.
  return gridMode_ == kAutoGrid || ((gridMode_ == kManualGrid || gridMode_ == kDividedGrid) && !gridLines_.empty());
}

// Changes the pixels of picture_ itself. The original is handed to the undo store before drawing,
// since afterwards it could no longer be taken; the undo step follows only once drawing succeeded,
// so a failed merge adds no step and leaves the modified flag alone.
bool CScopeView::MergeGridIntoPicture() {
  if (!CanMergeGrid()) return false;
  UndoStore* store = TheUndoStore();
  if (store) store->EnsureOriginalSnapshot(this, picture_);
  const uint32_t colour = CurrentGridPen().colour;
  // Manual lines are merged at a zoom of 1:1, in picture pixels, while the automatic grid receives
  // the view's current zoom.
  const bool drawn =
      gridMode_ == kAutoGrid
          ? MergeAutoGridIntoPicture(picture_, zoom_, resolution_, CurrentRulerUnit(), colour)
          : MergeManualGridIntoPicture(picture_, gridLines_, {1, 1}, services().edition, resolution_, colour);
  if (!drawn) return false;
  if (store) store->PushUndoStep(this, xlate_string("ids_gridm"), &picture_, kUndoSnapshot, 0);
  DropImageCaches();
  SetModified(true);
  UpdateHistogramPane(true);
  viewport()->update();
  return true;
}

void CScopeView::PaintGrid(QPainter& painter) {
  // An active guide counts even with no stored lines, otherwise the first line dragged out of a
  // ruler would be invisible until dropped.
  const bool lines = (gridMode_ == kManualGrid || gridMode_ == kDividedGrid) && (!gridLines_.empty() || guide_.active);
  if (gridMode_ != kAutoGrid && !lines) return;
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  // GetImageRect is in scrolled content coordinates and the painter in viewport ones. With r.left
  // 0 and a scroll of 120, the picture starts at -120.
  const RECT client{r.left - s.x, r.top - s.y, r.right - s.x, r.bottom - s.y};
  const GridPen pen = CurrentGridPen();
  if (gridMode_ == kAutoGrid) {
    if (IsLiveKind(kind_)) {
      DrawAutoGrid(painter, pen, client,
                   LiveAutoGridOffsets(TheLiveGeometry(), services().edition, CurrentRulerUnit(),
                                       client.right - client.left, client.bottom - client.top));
      return;
    }
    DrawAutoGrid(painter, pen, client,
                 AutoGridOffsets(zoom_, resolution_, CurrentRulerUnit(), client.right - client.left,
                                 client.bottom - client.top));
    return;
  }
  const GridPlace place = GridPlacement();
  DrawGridLines(painter, pen, client,
                ManualGridLines(gridLines_, place.zoom, client, place.pictureSize, services().edition, resolution_,
                                place.offset));
  if (guide_.active) {
    // The guide is stored with the scroll added, so it is taken off again here: position 500 at
    // scroll 120 is drawn at 380.
    const int at = (guide_.vertical ? guide_.position - s.x : guide_.position - s.y);
    // A guide on or beyond the picture's edge is not drawn, though the drag stays active.
    const bool inside = guide_.vertical ? (at > client.left && at < client.right) : (at > client.top && at < client.bottom);
    if (inside) {
      painter.save();
      // White combined by XOR inverts what lies beneath, so the guide shows on dark and light
      // pictures alike. The surrounding save and restore keep this mode from later drawing.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(QPen(Qt::white, 0));
      if (guide_.vertical)
        painter.drawLine(at, client.top, at, client.bottom - 1);
      else
        painter.drawLine(client.left, at, client.right - 1, at);
      painter.restore();
    }
  }
}

// Returns global screen coordinates, x for vertical lines and y for horizontal ones, which is also
// what the guide line methods take as input.
std::vector<int> CScopeView::GridMarkersOnScreen(bool vertical) const {
  const GridPlace place = GridPlacement();
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  const int offset = vertical ? place.offset.x : place.offset.y;
  std::vector<int> markers = GridMarkers(gridLines_, vertical, place.zoom, vertical ? r.left : r.top,
                                         vertical ? place.pictureSize.x : place.pictureSize.y,
                                         vertical ? s.x : s.y, offset);
  for (int& m : markers) {
    const QPoint global = viewport()->mapToGlobal(vertical ? QPoint(m, 0) : QPoint(0, m));
    m = vertical ? global.x() : global.y();
  }
  return markers;
}

// Must use the same picture size and offset as GridMarkersOnScreen, or a marker would resolve to
// the wrong line. Zoom and scroll play no part here.
int CScopeView::GridMarkerLineIndex(int marker, bool vertical) const {
  const GridPlace place = GridPlacement();
  return GridMarkerToLineIndex(gridLines_, marker, vertical, vertical ? place.pictureSize.x : place.pictureSize.y,
                               vertical ? place.offset.x : place.offset.y);
}

// Converts a global screen coordinate to content coordinates by adding the scroll. On a still, a
// start outside the picture is ignored and guide_ stays unchanged; a live view has no such check.
void CScopeView::BeginGuideLine(int screen, bool vertical) {
  const QPoint client = viewport()->mapFromGlobal(vertical ? QPoint(screen, 0) : QPoint(0, screen));
  const ViewPoint s = ScrollPosition();
  const int at = vertical ? client.x() + s.x : client.y() + s.y;
  if (!IsLiveKind(kind_)) {
    const RECT r = GetImageRect();
    if (vertical ? (at < r.left || at > r.right) : (at < r.top || at > r.bottom)) return;
  }
  guide_ = GuideDrag{true, vertical, at};
  viewport()->update();
}

void CScopeView::MoveGuideLine(int /*oldScreen*/, int newScreen, bool vertical) {
  // Qt draws only while painting: the old line goes with the repaint.
  const QPoint client = viewport()->mapFromGlobal(vertical ? QPoint(newScreen, 0) : QPoint(0, newScreen));
  const ViewPoint s = ScrollPosition();
  // The whole drag state is replaced, so a move activates the guide even if BeginGuideLine turned
  // the start down. Positions outside the picture are accepted and merely not painted.
  guide_ = GuideDrag{true, vertical, vertical ? client.x() + s.x : client.y() + s.y};
  viewport()->update();
}

// Ends the drag, and DropGuideLine decides from the line index, position and inside flag what
// happens to the list. The profile is written only if it returns true, but the repaint is
// unconditional because the guide must vanish either way.
void CScopeView::EndGuideLine(int screen, int lineIndex, bool vertical) {
  guide_.active = false;
  const QPoint client = viewport()->mapFromGlobal(vertical ? QPoint(screen, 0) : QPoint(0, screen));
  const ViewPoint s = ScrollPosition();
  const RECT r = GetImageRect();
  const GridPlace place = GridPlacement();
  const int at = vertical ? client.x() + s.x : client.y() + s.y;
  const int edge = vertical ? r.left : r.top;
  const bool inside = vertical ? (at > r.left && at < r.right) : (at > r.top && at < r.bottom);
  // Undoes the zoom to get a picture position. With at 500, edge 100 and zoom 1:2 this is 400 * 2
  // / 1 = 800, to which a live view adds its region offset.
  const int picturePos = MulDiv(at - edge, place.zoom.denominator, place.zoom.numerator) +
                         (vertical ? place.offset.x : place.offset.y);
  if (DropGuideLine(gridLines_, lineIndex, vertical, picturePos, inside)) SaveGridLines(services().profile, gridLines_);
  GridChanged();
}

}  // namespace kestrix

// ---- The calibration dialog and its line ----
namespace kestrix {

CCalibrateDlg* CScopeView::CalibrationDialog() const { return qobject_cast<CCalibrateDlg*>(calibrationDialog_); }

// A calibration dialog that reports KeepOpen survives this call along with its line. The other two
// tools are closed regardless, each through a hook that may be unset.
void CScopeView::CloseToolDialogs() {
  // Deleted at once: the dialog's destruction resets the line, and a dialog opened
  // right after must not be forgotten by a late one going.
  if (CCalibrateDlg* dialog = CalibrationDialog(); dialog && !dialog->KeepOpen()) delete dialog;
  const ViewServices& s = services();
  if (s.live.closeGuidePulse) s.live.closeGuidePulse(this);
  if (s.counting.closeWindows) s.counting.closeWindows(this);
}

void CloseViewToolDialogs() {
  // Closing one view's tools may destroy another view, so the views are collected first as
  // QPointers, which turn null when their view goes.
  QList<QPointer<CScopeView>> views;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* view = qobject_cast<CScopeView*>(w)) views << view;
  for (const QPointer<CScopeView>& view : views)
    if (view && view->Interaction()) view->CloseToolDialogs();
}

// Returns true only once the dialog is shown. Each refusal or declined question returns before
// other tool dialogs are closed or a line is opened, so backing out changes nothing.
bool CScopeView::OpenCalibrateDlg(int objectiveIndex, const QString& objectiveName) {
  if (calibrationDialog_) return false;
  ViewServices& s = services();
  ViewPoint size;
  ZoomRatio zoom = zoom_;
  if (IsLiveKind(kind_)) {
    const LiveGeometry& g = TheLiveGeometry();
    // A calibration holds for the sensor's full resolution: a camera-library camera at
    // a reduced resolution, or a HIS device whose video is not the sensor's size, is
    // calibrated at full resolution only.
    const LiveAreaCamera camera = AreaCamera();
    const bool reduced =
        (camera.kind == 1 && g.ratioNum != g.ratioDen) ||
        (camera.kind == 3 && camera.engineLevel != 0 &&
         (g.videoWidth != g.sensorWidth || g.videoHeight != g.sensorHeight || g.sensorWidth < 1 || g.sensorHeight < 1));
    if (reduced) {
      ShowMessageBox(this,
                     xlate_qformat("ids_videocalibratemax1", g.videoWidth, g.videoHeight, g.sensorWidth, g.sensorHeight),
                     MessageIcon::Information);
      return false;
    }
    // A digitalBin of 0 counts as 1 so that it cannot zero the product: engine bins 2 and 1 with
    // digitalBin 0 report 2.
    const int bin = std::max(g.engineBinX, g.engineBinY) * std::max(1, g.digitalBin);
    if (g.digitalBin > 1 || g.engineBinX > 1 || g.engineBinY > 1) {
      ShowMessageBox(this, xlate_qformat("ids_calibratebin", bin), MessageIcon::Information);
      return false;
    }
    // MulDiv rounds to the nearest integer, so 1:3 asks with 33 percent, while 399:400 rounds to
    // 100 and asks nothing. The still branch compares the ratio exactly.
    const int percent = MulDiv(g.zoomView, 100, g.zoomPicture);
    if (percent < 100 && !AskYesNoBox(this, xlate_qformat("ids_videozoomint", percent), MessageIcon::Question))
      return false;
    size = {GetLiveWidth(g), GetLiveHeight(g)};
    zoom = {g.zoomView, g.zoomPicture};
  } else {
    if (!HasImage()) return false;
    if (zoom_.numerator < zoom_.denominator &&
        !AskYesNoBox(this, xlate_qformat("ids_videozoomfloat", 100.0 * zoom_.numerator / zoom_.denominator),
                     MessageIcon::Question))
      return false;
    size = {int(picture_.width()), int(picture_.height())};
  }
  const RECT r = GetImageRect();
  CloseViewToolDialogs();
  // The line has to exist before the dialog does, since SetMeasuredLine below reads it for the
  // first result.
  mouse_->OpenCalibrationLine(DefaultCalibrationLine(size, zoom, ScrollPosition(), {ClientWidth(), ClientHeight()},
                                                     {r.left, r.top}));
  const CalibrationSources& sources = TheCalibrationSources();
  auto* dialog = new CCalibrateDlg(this, sources.table, objectiveIndex, objectiveName, CurrentUnitSettings(),
                                   sources.decimals ? sources.decimals() : 2, s.profile, this);
  dialog->setWindowFlag(Qt::Window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->magnificationStored = sources.stored;
  connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  // Each way of closing the dialog ends in its destruction, so the cleanup sits here. Clearing the
  // pointer is what lets OpenCalibrateDlg succeed again.
  connect(dialog, &QObject::destroyed, this, [this] {
    calibrationDialog_ = nullptr;
    mouse_->CloseCalibrationLine();
    viewport()->update();
  });
  calibrationDialog_ = dialog;
  dialog->SetMeasuredLine(mouse_->Calibration());
  dialog->show();
  viewport()->update();
  return true;
}

void CScopeView::PaintCalibration(QPainter& painter) {
  const CCalibrateDlg* dialog = CalibrationDialog();
  if (!dialog || !mouse_->CalibrationOpen()) return;
  const GridPlace place = GridPlacement();
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  const CalibrationLine& l = mouse_->Calibration();
  // The line's ends are kept in picture coordinates and mapped at each paint, so they follow zoom
  // and scroll. At 1:2, x 101 gives 50 after truncation; with r.left 10 and scroll 20 it lands at
  // 40.
  auto toClient = [&](double x, double y) {
    return QPoint(int(place.zoom.numerator * x / place.zoom.denominator) + r.left - s.x,
                  int(place.zoom.numerator * y / place.zoom.denominator) + r.top - s.y);
  };
  const QPoint a = toClient(l.x1, l.y1), b = toClient(l.x2, l.y2);
  painter.save();
  painter.setPen(QPen(QColor(255, 0, 0), 0));
  painter.drawLine(a, b);
  PaintCalibrationEnds(painter, a, b, QRect(QPoint(r.left - s.x, r.top - s.y), QPoint(r.right - s.x, r.bottom - s.y)),
                       CalibrationEndPointStyle(), AreaHandleHalfSize(ScreenDpiX));
  const QPoint middle = (a + b) / 2;
  // The box is centred on the line's middle and ends there, so the bottom-aligned text sits just
  // above it.
  const QRect label(middle.x() - ScaleX(400), middle.y() - ScaleY(80), 2 * ScaleX(400), ScaleY(80));
  painter.drawText(label, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, dialog->FormatResultText());
  painter.restore();
}

}  // namespace kestrix
