/*
 * Turns one view's mouse events into selections, tool calls, overlay drags, split strokes, panning
 * and cross lines. LButtonDown offers a press to one taker after another; the taker leaves its
 * mark in a member such as selectionHandle_, calibrationHandle_ or dragArmed_, or in the view's
 * live areas, and the move and release handlers read it to carry on the same drag. The positions
 * press_ and last_ are document coordinates, client plus scroll, so scrolling in mid-drag does not
 * shift them. Work outside the view goes through hooks in view_.Services(), which may be empty.
 */
#include "view/view_mouse.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "imaging/dib_mime.h"
#include "view/live_area_send.h"
#include "view/live_geometry.h"
#include "view/point_conversions.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "win/clock.h"
#include "xlate.h"

namespace kestrix {

namespace {

// DPI-scaled sizes at 96 DPI.
constexpr int kPictureMargin = 3;
// Half the side of the square around each end of the calibration line that counts as a hit.
constexpr int kCalibrationHalfSize = 6;
// Compared with the event type of what the parent frame receives; its arrival makes the cross line
// setting be read again.
constexpr int kRepaintMessage = 1136;
// Below this a drag step in picture pixels moves nothing.
constexpr double kMinStep = 0.01;
// Tool types whose release recomputes an open line profile.
constexpr int kProfileTools[] = {1, 5, 8, 19, 20, 24, 25, 27, 28, 29, 30, 34};

// Scales a 96 DPI size to the screen: at 144 DPI, 6 becomes 9.
int Scaled(int value) { return MulDiv(value, ScreenDpiX, 96); }

// Takes any two opposite corners, so a band may be drawn in every direction.
RECT Normalised(ViewPoint a, ViewPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

QString ReadoutText(int x, int y, unsigned red, unsigned green, unsigned blue) {
  // The weighted sum is cut to an integer, not rounded: red 10, green 20, blue 30 give 2.99 +
  // 11.74 + 3.42 = 18.15, shown as 18. Deep pictures pass their 16-bit samples unscaled, so the
  // grey is on that scale as well.
  const unsigned grey = unsigned(0.587 * green + 0.299 * red + 0.114 * blue);
  return QStringLiteral("XY: %1, %2; RGB: %3, %4, %5; %6: %7")
      .arg(x)
      .arg(y)
      .arg(red)
      .arg(green)
      .arg(blue)
      .arg(QString::fromUtf8(xlate_string("ids_gray")))
      .arg(grey);
}

}  // namespace

// Reads one pixel straight from the bitmap's memory and formats it. Coordinates count from the top
// left; an empty picture, a point outside it or a bit depth not handled below gives an empty
// string.
QString PixelReadout(const Dib& picture, int x, int y) {
  if (picture.empty() || x < 0 || y < 0 || x >= int(picture.width()) || y >= int(picture.height())) return {};
  // Rows are stored bottom-up: in a picture 50 high, y = 0 is stored row 49.
  const uint8_t* row = DibGetBits(picture) + DibStride(picture) * (picture.height() - 1 - size_t(y));
  const int bits = picture.bitCount();
  if (DibIsDeep(picture)) {
    const auto sample = [&](int channel) {
      // Deep pixels are three 16-bit samples, low byte first, in the order blue, green, red. Red
      // of x = 2 starts at byte 2 * 6 + 2 * 2 = 16 of the row.
      const uint8_t* p = row + size_t(x) * 6 + size_t(channel) * 2;
      return unsigned(p[0] | p[1] << 8);
    };
    return ReadoutText(x, y, sample(2), sample(1), sample(0));
  }
  if (bits == 24 || bits == 32) {
    const uint8_t* p = row + size_t(x) * size_t(bits / 8);
    return ReadoutText(x, y, p[2], p[1], p[0]);
  }
  if (bits == 1 || bits == 4 || bits == 8) {
    // Finds the byte first, then the bits in it; the leftmost pixel sits in the highest bits. With
    // 1 bit, x = 10 is byte 1 shifted right by 5; with 4 bits, x = 3 is the low half of byte 1.
    // The result indexes the colour table.
    unsigned index = row[size_t(x) * size_t(bits) / 8];
    if (bits == 1) index = (index >> (7 - x % 8)) & 1;
    if (bits == 4) index = (x % 2 == 0) ? index >> 4 : index & 0xf;
    const RGBQUAD& c = DibColours(picture)[index];
    return ReadoutText(x, y, c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  return {};
}

// Gives the lines across the whole client area for a pointer at p. A negative form has none, 0 is
// a single cross through p, and a larger form is a pair on each axis: form 3 at x = 100 puts
// verticals at 97 and 103.
std::vector<QLine> CrossLines(int form, QPoint p, const QRect& client) {
  std::vector<QLine> lines;
  if (form < 0) return lines;
  const auto vertical = [&](int x) { lines.emplace_back(x, client.top(), x, client.bottom()); };
  const auto horizontal = [&](int y) { lines.emplace_back(client.left(), y, client.right(), y); };
  if (form == 0) {
    vertical(p.x());
    horizontal(p.y());
  } else {
    vertical(p.x() - form);
    vertical(p.x() + form);
    horizontal(p.y() - form);
    horizontal(p.y() + form);
  }
  return lines;
}

int CrossLineSetting(const CScopeView& view) {
  const ProfileStore* profile = view.Services().profile;
  // Without a profile store or a stored value the lines are off (-1); stored values are forced
  // into -1..5, so 9 acts as 5.
  return std::clamp(profile ? profile->GetProfileInt("imgMouse", "hv", -1) : -1, -1, 5);
}

ViewMouse::ViewMouse(CScopeView& view) : QObject(&view), view_(view) {
  // Without tracking, Qt sends moves only while a button is down, and hover cursors, readout and
  // cross lines would not follow the pointer.
  view_.viewport()->setMouseTracking(true);
  crossForm_ = CrossLineSetting(view_);
  if (QWidget* frame = view_.parentWidget()) frame->installEventFilter(this);
  // Kept in a member so that it can be replaced, since exec blocks until the drop is over. The
  // QDrag takes ownership of the data.
  dragRunner = [this](QMimeData* data) {
    auto* drag = new QDrag(view_.viewport());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  };
}

// ---- Geometry of the view as the mouse reads it ----

ViewPoint ViewMouse::Document(ViewPoint client) const {
  // Adds the scroll position, which gives the coordinates that GetImageRect uses.
  const ViewPoint s = view_.ScrollPosition();
  return {client.x + s.x, client.y + s.y};
}

bool ViewMouse::OnPicture(ViewPoint client, int margin) const {
  return view_.HasContent() && PointInImage(view_.GetImageRect(), client, view_.ScrollPosition(), margin);
}

// Both parts are raised to at least 1, because callers divide by either of them. A live view takes
// its zoom from the shared live geometry, not from the view.
ZoomRatio ViewMouse::CurrentZoom() const {
  if (IsLiveKind(view_.Kind())) {
    const LiveGeometry& g = TheLiveGeometry();
    return {std::max(g.zoomView, 1), std::max(g.zoomPicture, 1)};
  }
  const ZoomRatio z = view_.Zoom();
  return {std::max(z.numerator, 1), std::max(z.denominator, 1)};
}

int ViewMouse::PictureWidth() const {
  if (IsLiveKind(view_.Kind())) return GetLiveWidth(TheLiveGeometry());
  return view_.HasImage() ? int(view_.Picture().width()) : 0;
}

int ViewMouse::PictureHeight() const {
  if (IsLiveKind(view_.Kind())) return GetLiveHeight(TheLiveGeometry());
  return view_.HasImage() ? int(view_.Picture().height()) : 0;
}

AreaExtent ViewMouse::Extent() const {
  return AreaEditExtent(IsLiveKind(view_.Kind()), true, PictureWidth(), PictureHeight(), TheLiveGeometry());
}

// The left or top is negative once the picture is scrolled: an image at 0 with scroll 80 starts at
// -80.
QRect ViewMouse::PictureInClient() const {
  const RECT r = view_.GetImageRect();
  const ViewPoint s = view_.ScrollPosition();
  return QRect(r.left - s.x, r.top - s.y, r.right - r.left, r.bottom - r.top);
}

// Converts a client point to a picture pixel counted from the top left. The value in pixel means
// something only when the result is true, since it is also written when the range test fails.
bool ViewMouse::PicturePixel(ViewPoint client, ViewPoint& pixel) const {
  if (!OnPicture(client)) return false;
  const RECT r = view_.GetImageRect();
  const ViewPoint d = Document(client);
  const ZoomRatio z = CurrentZoom();
  pixel = {MulDiv(d.x - r.left, z.denominator, z.numerator), MulDiv(d.y - r.top, z.denominator, z.numerator)};
  // MulDiv rounds to nearest, so the last screen pixel can land one past the end: at zoom 2/1 and
  // width 100, offset 199 gives 99.5, thus 100, and is refused here.
  return pixel.x >= 0 && pixel.y >= 0 && pixel.x < PictureWidth() && pixel.y < PictureHeight();
}

void ViewMouse::SetCursor(ViewCursor cursor) {
  // After a tool call the viewport may show the tool's own cursor, so cursor_ no longer tells what
  // is on screen and the cursor has to be set even when it looks unchanged.
  if (cursor == cursor_ && !toolCursor_) return;
  cursor_ = cursor;
  toolCursor_ = false;
  view_.viewport()->setCursor(MakeViewCursor(cursor));
}

// Marks a drag as running; it takes no Qt mouse grab. Calling it again during a drag does nothing.
void ViewMouse::Capture() {
  if (captured_) return;
  captured_ = true;
  // Losing the window to a modal dialog or another window ends the drag.
  if (QWidget* top = view_.window()) top->installEventFilter(this);
}

void ViewMouse::Release() {
  if (!captured_) return;
  captured_ = false;
  if (QWidget* top = view_.window()) {
    // When the top window is also the parent frame, the filter installed by the constructor has to
    // stay, or the cross line setting would no longer be reread.
    if (top != view_.parentWidget()) top->removeEventFilter(this);
  }
}

void ViewMouse::Redraw() { view_.viewport()->update(); }

// Called after changes of the selection or its flags, so that the hooks see the final state when
// they ask the view.
void ViewMouse::RefreshSegmentationRoi() {
  if (const auto& roi = view_.Services().counting.updateSegmentationRoi) roi(&view_);
  // The camera pane's ROI group shows the size of a live view's selection.
  if (IsLiveKind(view_.Kind()))
    if (const auto& shown = view_.Services().live.selectionChanged) shown(&view_);
}

void ViewMouse::RefreshProfile() {
  const auto& a = view_.Services().analysis;
  if (a.profileShows && a.profileShows(&view_) && a.updateProfile) a.updateProfile();
}

void ViewMouse::RunTool(ToolMouseEvent event, uint32_t flags, ViewPoint client) {
  const auto& mouse = view_.Services().tools.mouse;
  if (!mouse) return;
  mouse(&view_, event, flags, client);
  // The tool may have set a cursor of its own; this makes the next SetCursor apply
  // unconditionally.
  toolCursor_ = true;
}

// Only observes: it returns false throughout, so the watched windows still get their events. A
// blocked or deactivated window ends a running drag as if the button went up, but with released
// false, so the made-up position (0, 0) is not used as an end point.
bool ViewMouse::eventFilter(QObject* watched, QEvent* event) {
  const int type = int(event->type());
  if (watched == view_.parentWidget() && type == kRepaintMessage) RetakeCrossLineSetting();
  if (captured_ && watched == view_.window() &&
      (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)) {
    HandleLButtonUp(0, {}, false);
  }
  return false;
}

// ---- Selection ----

bool ViewMouse::SelectionValid() const { return (view_.Flags() & CScopeView::kSelectionFlag) != 0; }
bool ViewMouse::SelectionDrawing() const { return (view_.Flags() & CScopeView::kRubberBandFlag) != 0; }

// Stores a finished selection in picture pixels and ends any rubber band; the flags are set before
// the hooks run.
void ViewMouse::SetSelection(const AreaRect& rect) {
  selection_ = rect;
  view_.SetFlag(CScopeView::kRubberBandFlag, false);
  view_.SetFlag(CScopeView::kSelectionFlag, true);
  RefreshSegmentationRoi();
  Redraw();
}

void ViewMouse::DropSelection() {
  // Only the flag goes; selection_ keeps its old numbers, which count for nothing while the flag
  // is off.
  if (!SelectionValid()) return;
  view_.SetFlag(CScopeView::kSelectionFlag, false);
  RefreshSegmentationRoi();
  Redraw();
}

// Fits the selection to the present picture size and drops it when nothing is left. At width 100,
// 80..120 becomes 80..100, while 110..150 collapses to 100..100 and clears the flag. The caller
// has to repaint.
void ViewMouse::ClampSelection() {
  const float w = float(PictureWidth());
  const float h = float(PictureHeight());
  selection_.left = std::clamp(selection_.left, 0.0f, w);
  selection_.right = std::clamp(selection_.right, 0.0f, w);
  selection_.top = std::clamp(selection_.top, 0.0f, h);
  selection_.bottom = std::clamp(selection_.bottom, 0.0f, h);
  if (selection_.left >= selection_.right || selection_.top >= selection_.bottom) {
    view_.SetFlag(CScopeView::kSelectionFlag, false);
  }
  RefreshSegmentationRoi();
}

QRect ViewMouse::SelectionInClient() const {
  if (!SelectionValid()) return {};
  const ZoomRatio z = CurrentZoom();
  const float area[4] = {selection_.left, selection_.top, selection_.right, selection_.bottom};
  const AreaViewRect r = IsLiveKind(view_.Kind()) ? LiveAreaRectToView(TheLiveGeometry(), kAreaSelection, area)
                                                  : ImageAreaRectToView(z.numerator, z.denominator, area);
  // The area conversions give a rectangle relative to the picture's corner, so the picture's place
  // in the client area is added. The 1 is taken off because a QRect built from two points includes
  // its bottom right corner.
  const QRect picture = PictureInClient();
  return QRect(QPoint(r.left + picture.left(), r.top + picture.top()),
               QPoint(r.right + picture.left() - 1, r.bottom + picture.top() - 1));
}

int ViewMouse::SelectionHit(ViewPoint client) const {
  if (!SelectionValid()) return kHandleNone;
  const QRect s = SelectionInClient();
  const QRect p = PictureInClient();
  // Adds the 1 again, since RECT edges are exclusive.
  const RECT rect{s.left(), s.top(), s.right() + 1, s.bottom() + 1};
  const RECT reference{p.left(), p.top(), p.right() + 1, p.bottom() + 1};
  return HitTestAreaHandles(client, rect, reference, AreaHandleHalfSize(ScreenDpiX), std::nullopt, Extent());
}

// ---- Split pen, calibration line ----

void ViewMouse::SetSplitMode(bool on) {
  splitMode_ = on;
  splitPoints_.clear();
}

void ViewMouse::OpenCalibrationLine(const CalibrationLine& line) {
  calibration_ = line;
  calibrationOpen_ = true;
  Redraw();
}

void ViewMouse::CloseCalibrationLine() {
  calibrationOpen_ = false;
  // Clears the grabbed handle too; otherwise a drag in progress would go on moving a line that is
  // closed.
  calibrationHandle_ = kHandleNone;
  Redraw();
}

// Returns 0 or 1 for an end of the line, 2 for the line between them, or kHandleNone. The line is
// kept in picture pixels and scaled to the client area: x1 = 40 at 200/100 with the picture at 10
// gives 90.
int ViewMouse::CalibrationHit(ViewPoint client) const {
  if (!calibrationOpen_) return kHandleNone;
  const ZoomRatio z = CurrentZoom();
  const QRect picture = PictureInClient();
  const double scale = double(z.numerator) / z.denominator;
  const double x1 = calibration_.x1 * scale + picture.left(), y1 = calibration_.y1 * scale + picture.top();
  const double x2 = calibration_.x2 * scale + picture.left(), y2 = calibration_.y2 * scale + picture.top();
  const int half = Scaled(kCalibrationHalfSize);
  const auto near = [&](double x, double y) { return std::abs(client.x - x) <= half && std::abs(client.y - y) <= half; };
  // The ends are tested before the line, because a point at an end is close to the line as well
  // and could never stretch it.
  if (near(x1, y1)) return 0;
  if (near(x2, y2)) return 1;
  if (IsNearLine({double(client.x), double(client.y), x1, y1, x2, y2})) return 2;
  return kHandleNone;
}

void ViewMouse::DragCalibration(ViewPoint client) {
  const ViewPoint p = Document(client);
  const ZoomRatio z = CurrentZoom();
  // The screen step since the last applied move, in picture pixels: 3 at zoom 2/1 is 1.5.
  const double dx = double(p.x - last_.x) * z.denominator / z.numerator;
  const double dy = double(p.y - last_.y) * z.denominator / z.numerator;
  // Returning before last_ is updated keeps a tiny step from being lost; it adds to the next one.
  if (std::abs(dx) < kMinStep && std::abs(dy) < kMinStep) return;
  last_ = p;
  MoveCalibrationLine(calibrationHandle_, dx, dy, calibration_, Extent());
  if (const auto& tell = view_.Services().calibration.measuredLine) {
    tell(&view_, calibration_.x1, calibration_.y1, calibration_.x2, calibration_.y2);
  }
  Redraw();
}

// ---- Left button down ----

bool ViewMouse::ManualCountPress(ViewPoint client) {
  const auto& manualHook = view_.Services().mouseCounting.manual;
  ManualCount* count = manualHook ? manualHook(&view_) : nullptr;
  if (!count) return false;
  const QRect picture = PictureInClient();
  const ViewPoint origin{picture.left(), picture.top()};
  const bool changed =
      count->eraseMode
          ? EraseManualMarks(count->classes, client, origin, CurrentZoom(), ScreenDpiX) > 0
          : OnPicture(client) && AddManualMark(count->classes, count->currentClass,
                                               ManualClickToPixel(client, origin, CurrentZoom()), PictureWidth(),
                                               PictureHeight());
  if (changed) {
    if (count->changed) count->changed();
    Redraw();
  }
  return true;
}

// Lets a click on a live video picture choose a focus zone. The two camera kinds differ only in
// how the mode is read and the zone sent, so each branch fills in the grid size and two functions,
// and the steps after that are shared. False leaves the press to the next taker in LButtonDown.
bool ViewMouse::AfZoneClick(ViewPoint client) {
  if (view_.Kind() != kVideoKind) return false;
  const ViewServices& s = view_.Services();
  const LiveAreaCamera camera = view_.AreaCamera();
  int columns = 0, rows = 0;
  bool autoFocus = false;
  std::function<bool(int32_t&)> readMode;
  std::function<void(int32_t)> sendZone;
  if (camera.kind == 2 && camera.varnix.getPara && camera.varnix.putPara) {
    const std::array<uint32_t, 2> words =
        s.liveMouse.varnixZoneWords ? s.liveMouse.varnixZoneWords(&view_) : std::array<uint32_t, 2>{};
    const bool paneFlag = s.liveMouse.afGroupFlagSet && s.liveMouse.afGroupFlagSet(&view_);
    if (words[0] <= 2 || words[1] != 0 || paneFlag) return false;
    // The first word packs the grid: columns in bits 16 to 23, rows in the low 16 bits, so 0x70005
    // is 7 by 5.
    columns = int((words[0] >> 16) & 0xff);
    rows = int(words[0] & 0xffff);
    autoFocus = (camera.varnixFlags & 0x10000) != 0;
    const VarnixAreaEntries v = camera.varnix;
    readMode = [v, autoFocus](int32_t& mode) { return v.getPara(v.device, autoFocus ? 42 : 26, &mode) >= 0; };
    sendZone = [v](int32_t zone) { v.putPara(v.device, 27, zone); };
  } else if (camera.kind == 3 && camera.engine) {
    autoFocus = HasAutoFocus(camera);
    if (camera.engineLevel < 40 && !autoFocus) return false;
    if (s.liveAreas.afZoneGrid) std::tie(columns, rows) = s.liveAreas.afZoneGrid(&view_);
    HVgrab engine = camera.engine;
    readMode = [engine, autoFocus](int32_t& mode) { return vgrab_get_his(engine, autoFocus ? 54 : 34, &mode) >= 0; };
    sendZone = [engine](int32_t zone) { vgrab_put_his(engine, 35, zone); };
  } else {
    return false;
  }
  int32_t mode = 0;
  if (!readMode(mode)) return false;
  // With autoFocus, mode 2 or 3 lets the click through; without it, only mode 1 does.
  if (autoFocus ? (mode != 2 && mode != 3) : mode != 1) return false;
  if (!OnPicture(client)) return false;
  const RECT r = view_.GetImageRect();
  const ViewPoint d = Document(client);
  const ZoomRatio z = CurrentZoom();
  const ViewPoint live{MulDiv(d.x - r.left, z.denominator, z.numerator), MulDiv(d.y - r.top, z.denominator, z.numerator)};
  // Column and row stop at the grid's last cell: a click on a last partial
  // column must not name the next row's first zone.
  const int zone = AfZoneFromPoint(live, columns, rows, PictureWidth(), PictureHeight());
  if (zone < 0) return false;
  // The zone and its time are recorded before the camera is told; the time comes from the injected
  // clock where there is one.
  view_.LiveAreas().afZone = zone;
  view_.LiveAreas().afTime = s.tickCount ? s.tickCount() : win::TickCount();
  Redraw();
  sendZone(zone);
  return true;
}

// Prepares dragging the picture out of the view on a press with Shift or Ctrl. Nothing is dragged
// yet: RunDrag starts once the pointer has moved far enough. A grab held elsewhere, a pending
// still or a running recording refuses it.
bool ViewMouse::ArmDrag(uint32_t flags, ViewPoint client) {
  if (!(flags & (kMouseShift | kMouseControl)) || QWidget::mouseGrabber() != nullptr) return false;
  if (IsLiveKind(view_.Kind())) {
    const auto& live = view_.Services().liveMouse;
    if (!live.dragData) return false;
    if (live.stillSnapPending && live.stillSnapPending(&view_)) return false;
    if (live.recording && live.recording(&view_)) return false;
    HVgrab engine = view_.Services().live.engine ? view_.Services().live.engine(&view_) : nullptr;
    if (!engine) return false;
    // Shift prefers a still; when the engine cannot take one now, the test below may still arm the
    // drag with an ordinary frame.
    if ((flags & kMouseShift) && vgrab_can_grab_still(engine) > 0) {
      dragStill_ = true;
    } else if (vgrab_can_grab(engine, live.captureFormat ? live.captureFormat(&view_) : 0) > 0) {
      dragStill_ = false;
    } else {
      return false;
    }
  } else {
    dragStill_ = false;
  }
  dragArmed_ = true;
  dragOrigin_ = client;
  Capture();
  return true;
}

// Offers the press to what lies over the picture: the calibration line first, then the live areas.
// True means the press is used up.
bool ViewMouse::OverlayPress(ViewPoint client) {
  // The margin lets handles that stick out over the picture's edge be grabbed.
  if (!OnPicture(client, Scaled(kPictureMargin))) return false;
  // Clears drags left from an earlier press, so that the move handler cannot pick up an old
  // handle.
  EndLiveAreaDrag(view_);
  calibrationHandle_ = kHandleNone;
  if (view_.Services().tools.drawing && view_.Services().tools.drawing()) return false;
  const ViewPoint d = Document(client);
  if (calibrationOpen_) {
    const int hit = CalibrationHit(client);
    if (hit != kHandleNone) {
      calibrationHandle_ = hit;
      press_ = last_ = d;
      SetCursor(hit == 2 ? ViewCursor::kLineMove : ViewCursor::kSizeNWSE);
      Capture();
      return true;
    }
  }
  int kind = -1;
  int hit = kHandleNone;
  // While the centre area is shown it shuts out the other live areas: a miss also ends the press,
  // without starting a drag.
  if (view_.LiveAreas().shown[kAreaCentre]) {
    const int centre[] = {kAreaCentre};
    hit = LiveAreaHit(client, centre, 1, kind);
    if (hit == kHandleNone) return true;  // the centre area takes the press
  } else if (view_.Kind() == kVideoKind) {
    const LiveAreaCamera camera = view_.AreaCamera();
    const bool mono = camera.kind == 1 && (camera.modelFlags & 0x10);
    std::vector<int> kinds;
    if (!mono) kinds.push_back(kAreaWhiteBalance);
    kinds.insert(kinds.end(), {kAreaBlackBalance, kAreaAutoExposure, kAreaAutoFocus});
    // The order of this list decides which area gets the press where several overlap.
    if (TheLiveGeometry().roiSupported) kinds.push_back(kAreaRoi);
    hit = LiveAreaHit(client, kinds.data(), int(kinds.size()), kind);
  }
  if (hit == kHandleNone) return false;
  BeginLiveAreaDrag(view_, kind, hit, d);
  press_ = last_ = d;
  SetCursor(CursorForHitCode(hit));
  Capture();
  return true;
}

// Tries the kinds in the order given and returns the first hit; areas not shown are skipped.
// kindOut is written only on a hit.
int ViewMouse::LiveAreaHit(ViewPoint client, const int* kinds, int count, int& kindOut) const {
  const QRect picture = PictureInClient();
  const RECT reference{picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1};
  const AreaExtent liveExtent = AreaEditExtent(true, false, PictureWidth(), PictureHeight(), TheLiveGeometry());
  for (int i = 0; i < count; ++i) {
    const int kind = kinds[i];
    if (!view_.LiveAreas().shown[size_t(kind)]) continue;
    const std::optional<RECT> r = GetAreaRectInView(view_, kind);
    if (!r) continue;
    const RECT rect{r->left + picture.left(), r->top + picture.top(), r->right + picture.left(), r->bottom + picture.top()};
    const std::optional<AreaRect> area =
        kind == kAreaCentre ? std::nullopt : std::optional<AreaRect>(view_.LiveAreas().rect[size_t(kind)]);
    const int hit = HitTestAreaHandles(client, rect, reference, AreaHandleHalfSize(ScreenDpiX), area, liveExtent);
    if (hit != kHandleNone) {
      kindOut = kind;
      return hit;
    }
  }
  return kHandleNone;
}

// The last stop of a left press, reached when no special mode or overlay took it; what happens
// depends on the view's mouse mode.
void ViewMouse::ModePress(uint32_t flags, ViewPoint client) {
  const ViewServices& s = view_.Services();
  switch (view_.MouseMode()) {
    case CScopeView::kMouseModeTrack:
      // With both scroll ranges at 0 there is nowhere to pan, so the press is ignored.
      if (OnPicture(client) && (view_.horizontalScrollBar()->maximum() > 0 || view_.verticalScrollBar()->maximum() > 0)) {
        SetCursor(ViewCursor::kPan);
        view_.StartPanning(QPoint(client.x, client.y));
      }
      break;
    case CScopeView::kMouseModeImageSelect: {
      const int hit = SelectionHit(client);
      if (hit != kHandleNone) {
        selectionHandle_ = hit;
        press_ = last_ = Document(client);
        SetCursor(CursorForHitCode(hit));
        Capture();
      } else if (OnPicture(client)) {
        press_ = last_ = Document(client);
        // The old selection's flag stays on for now. SelectionMove clears it once the new band has
        // an area, so a plain click beside a selection does not lose it.
        view_.SetFlag(CScopeView::kRubberBandFlag, true);
        SetCursor(ViewCursor::kCross);
        Capture();
      }
      break;
    }
    case CScopeView::kMouseModeTool: {
      const int type = s.tools.currentType ? s.tools.currentType() : 0;
      if (type == 1 && s.layers.flushLabels) s.layers.flushLabels(&view_);
      // Asked again after the block below, since that may have just created or chosen the layer
      // that the tool needs.
      const auto index = [&] { return s.layers.currentIndex ? s.layers.currentIndex(&view_) : -1; };
      // Tool types 2 to 44 need a layer: if there are some but none is current, the first becomes
      // current; if there are none, one is added.
      if (index() < 0 && type >= 2 && type <= 44) {
        const int layers = s.layers.count ? s.layers.count(&view_) : 0;
        if (layers > 0 && s.layers.setCurrent) s.layers.setCurrent(&view_, 0);
        if (layers == 0 && s.layers.add) s.layers.add(&view_);
      }
      if (index() >= 0) {
        Capture();
        toolPressed_ = true;
        RunTool(ToolMouseEvent::kLeftDown, flags, client);
      }
      break;
    }
    default: break;
  }
}

// Offers the press to its takers in a fixed order. It returns false where one of them used the
// press, and true for a view without content or when the press got as far as ModePress.
bool ViewMouse::LButtonDown(uint32_t flags, ViewPoint client) {
  const ViewServices& s = view_.Services();
  if (!view_.HasContent()) return true;
  const auto& c = s.mouseCounting;
  if (c.colourPicking && c.colourPicking(&view_)) {
    ViewPoint pixel;
    if (PicturePixel(client, pixel) && c.colourAt) {
      const std::array<int, 3> rgb = c.colourAt(&view_, pixel);
      // A negative first channel means that no colour could be read, and no sample is added.
      if (rgb[0] >= 0 && c.addColourSample) c.addColourSample(&view_, rgb[0], rgb[1], rgb[2]);
    }
    return false;
  }
  if (ManualCountPress(client)) return false;
  if (c.autoSubDialog && c.autoSubDialog(&view_)) return false;
  if (splitMode_) {
    splitPoints_.clear();
    ViewPoint pixel;
    // Split points count y from the bottom: in a picture 100 high, the top row is 99. The drag
    // starts even off the picture, with no first point.
    if (PicturePixel(client, pixel)) splitPoints_.push_back({pixel.x, PictureHeight() - 1 - pixel.y});
    Capture();
    return false;
  }
  const int mode = view_.MouseMode();
  // Tool mode skips both, so Shift and Ctrl reach the tool as flags instead of starting a drag of
  // the picture.
  if (mode != CScopeView::kMouseModeTool) {
    if (AfZoneClick(client)) return false;
    if (ArmDrag(flags, client)) return false;
  }
  if (s.edition == Edition::kAstronomy && mode >= kMouseModeCrosshairs && mode <= kMouseModeCircleWithHole) {
    Capture();
    ViewPoint pixel;
    if (PicturePixel(client, pixel)) view_.SetCrossCircle(view_.CrossCircleMode(), pixel);
    Redraw();
    return false;
  }
  if (OverlayPress(client)) return false;
  ModePress(flags, client);
  return true;
}

// ---- Mouse move ----

bool ViewMouse::RunDrag(ViewPoint client) {
  if (!captured_) return true;
  const int dx = std::abs(client.x - dragOrigin_.x);
  const int dy = std::abs(client.y - dragOrigin_.y);
  const int distance = QApplication::startDragDistance();
  if (dx < distance && dy <= distance) return true;
  // Both flags are cleared before the drag runs: the runner blocks until the drop, and events
  // handled meanwhile must not find an armed drag.
  Release();
  dragArmed_ = false;
  QMimeData* data = nullptr;
  if (IsLiveKind(view_.Kind())) {
    const auto& make = view_.Services().liveMouse.dragData;
    data = make ? make(&view_, dragStill_) : nullptr;
  } else if (view_.HasImage()) {
    data = DibToClipboardMime(view_.Picture());
  }
  if (data && dragRunner) dragRunner(data);
  return true;
}

void ViewMouse::ShowReadout(ViewPoint client) {
  const auto& status = view_.Services().statusText;
  if (!status) return;
  ViewPoint pixel;
  // Off the picture an empty text replaces the last readout.
  status(PicturePixel(client, pixel) ? PixelReadout(view_.Picture(), pixel.x, pixel.y) : QString());
}

// Repaints only narrow strips, those of the old lines and of the new ones, instead of the whole
// viewport. With no lines shown yet, form -1 yields no old strips.
void ViewMouse::MoveCrossLines(ViewPoint client) {
  const QRect area = view_.viewport()->rect();
  QRegion strips;
  for (const QLine& l : CrossLines(crossShown_ ? crossForm_ : -1, crossPoint_, area)) strips += QRect(l.p1(), l.p2());
  crossPoint_ = QPoint(client.x, client.y);
  crossShown_ = true;
  for (const QLine& l : CrossLines(crossForm_, crossPoint_, area)) strips += QRect(l.p1(), l.p2());
  if (!strips.isEmpty()) view_.viewport()->update(strips);
}

void ViewMouse::PaintCrossLines(QPainter& painter) const {
  if (!crossShown_ || crossForm_ < 0 || view_.MouseMode() != CScopeView::kMouseModeTool) return;
  painter.save();
  // Inverts what is below: black negated is all ones, and XOR with that flips each colour bit, so
  // the lines show on dark and light pictures alike.
  painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  // Each line a one-pixel strip: the raster engine fills these without the line
  // stroker's cost, and inverts the same pixels.
  for (const QLine& l : CrossLines(crossForm_, crossPoint_, view_.viewport()->rect()))
    painter.fillRect(QRect(l.p1(), l.p2()), Qt::black);
  painter.restore();
}

void ViewMouse::PaintSelection(QPainter& painter) const {
  QRect r;
  if (SelectionDrawing()) {
    // The band is cut to the picture while still in document coordinates, and the scroll position
    // is taken off afterwards; this keeps its anchor on the same picture point when the view
    // scrolls.
    const RECT band = Intersect(Normalised(press_, last_), view_.GetImageRect());
    const ViewPoint s = view_.ScrollPosition();
    r = QRect(QPoint(band.left - s.x, band.top - s.y), QPoint(band.right - s.x - 1, band.bottom - s.y - 1));
  } else {
    r = SelectionInClient();
  }
  if (r.isEmpty()) return;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  // A solid white frame under a dotted black one stays visible on any background.
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(r);
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawRect(r);
  if (!SelectionDrawing()) {
    const int half = AreaHandleHalfSize(ScreenDpiX);
    // Three positions on each axis, without the middle one, make the eight handles. A band still
    // being drawn has none, as it cannot be resized yet.
    const int xs[] = {r.left(), r.center().x(), r.right() + 1};
    const int ys[] = {r.top(), r.center().y(), r.bottom() + 1};
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (i == 1 && j == 1) continue;
        painter.drawRect(QRect(xs[i] - half, ys[j] - half, 2 * half, 2 * half));
      }
    }
  }
  painter.restore();
}

void ViewMouse::RetakeCrossLineSetting() {
  const int form = CrossLineSetting(view_);
  if (form == crossForm_) return;
  crossForm_ = form;
  // Hides the lines until the next move in tool mode; the full repaint removes those of the old
  // form.
  crossShown_ = false;
  Redraw();
}

// Continues a drag in selection mode: it either stretches the new band, or moves or resizes the
// existing selection in picture pixels by the step since last_.
void ViewMouse::SelectionMove(ViewPoint client) {
  const ViewPoint p = Document(client);
  if (SelectionDrawing()) {
    last_ = p;
    const RECT band = Intersect(Normalised(press_, last_), view_.GetImageRect());
    if (band.right > band.left && band.bottom > band.top) {
      view_.SetFlag(CScopeView::kSelectionFlag, false);
      RefreshSegmentationRoi();
    }
    Redraw();
    return;
  }
  if (selectionHandle_ == kHandleNone) return;
  const ZoomRatio z = CurrentZoom();
  const float dx = float(p.x - last_.x) * float(z.denominator) / float(z.numerator);
  const float dy = float(p.y - last_.y) * float(z.denominator) / float(z.numerator);
  // As in DragCalibration, last_ is left alone here so that small steps add up.
  if (std::abs(dx) < kMinStep && std::abs(dy) < kMinStep) return;
  last_ = p;
  if (selectionHandle_ == kHandleInside) {
    MoveAreaRect(dx, dy, selection_, Extent());
  } else {
    ResizeAreaRectFlip(dx, dy, selectionHandle_, selection_, Extent());
    SetCursor(CursorForHitCode(selectionHandle_));
  }
  Redraw();
}

// Sets the cursor for an overlay part under the pointer. False means that nothing was hit and
// ModeMove should choose the cursor.
bool ViewMouse::HoverFeedback(ViewPoint client) {
  if (calibrationOpen_) {
    const int hit = CalibrationHit(client);
    if (hit != kHandleNone) {
      SetCursor(hit == 2 ? ViewCursor::kLineMove : ViewCursor::kSizeNWSE);
      return true;
    }
  }
  int kind = -1;
  const int centre[] = {kAreaCentre};
  int hit = LiveAreaHit(client, centre, 1, kind);
  if (hit == kHandleNone && view_.Kind() == kVideoKind) {
    const int order[] = {kAreaWhiteBalance, kAreaAutoExposure, kAreaAutoFocus, kAreaBlackBalance, kAreaRoi};
    hit = LiveAreaHit(client, order, 5, kind);
  }
  if (hit == kHandleNone) return false;
  SetCursor(CursorForHitCode(hit));
  return true;
}

// Sets the cursor for the mouse mode and continues its drag. With moved false the pointer stands
// still and only the mode has changed, so selection drags, readout and cross lines are left out.
void ViewMouse::ModeMove(bool moved, uint32_t flags, ViewPoint client) {
  const ViewServices& s = view_.Services();
  if (splitMode_) {
    SetCursor(ViewCursor::kSplitPen);
    return;
  }
  switch (view_.MouseMode()) {
    case CScopeView::kMouseModeTrack: SetCursor(ViewCursor::kTrack); break;
    case CScopeView::kMouseModeImageSelect:
      if (!captured_) {
        const int hit = SelectionHit(client);
        SetCursor(hit != kHandleNone ? CursorForHitCode(hit) : ViewCursor::kCross);
      } else if (moved) {
        SelectionMove(client);
      }
      break;
    case kMouseModePipette:
      SetCursor(OnPicture(client) ? ViewCursor::kPipette : ViewCursor::kTrack);
      if (moved && !IsLiveKind(view_.Kind()) && view_.HasImage()) ShowReadout(client);
      break;
    case CScopeView::kMouseModeTool: {
      const int type = s.tools.currentType ? s.tools.currentType() : 0;
      if (moved && type == 1 && s.layers.flushLabels) s.layers.flushLabels(&view_);
      RunTool(ToolMouseEvent::kMove, flags, client);
      if (moved && crossForm_ >= 0) MoveCrossLines(client);
      break;
    }
    default: break;
  }
}

// Handles a move, or with moved false just brings the cursor up to date after a change of mode.
// The checks run from the most specific state to the general one, each returning once it has dealt
// with the pointer; ModeMove gets what is left.
void ViewMouse::HandleMouseMove(bool moved, uint32_t flags, ViewPoint client) {
  const ViewServices& s = view_.Services();
  if (dragArmed_) {
    if (moved) RunDrag(client);
    return;
  }
  const bool near = OnPicture(client, Scaled(kPictureMargin));
  const bool on = near && OnPicture(client);
  if (near) {
    // In the margin around the picture the signal still goes out, but with (-1, -1) instead of a
    // screen position.
    const ViewPoint screen = on ? ViewPoint{view_.viewport()->mapToGlobal(QPoint(client.x, client.y)).x(),
                                            view_.viewport()->mapToGlobal(QPoint(client.x, client.y)).y()}
                                : ViewPoint{-1, -1};
    emit view_.PointerOnPicture(screen.x, screen.y);
  }
  const auto& c = s.mouseCounting;
  const bool picking = c.colourPicking && c.colourPicking(&view_);
  if (on) {
    if (picking || (c.autoSubDialog && c.autoSubDialog(&view_) && c.showPixelColour)) {
      SetCursor(ViewCursor::kPipette);
      ViewPoint pixel;
      if (c.colourAt && c.showPixelColour && PicturePixel(client, pixel)) {
        const std::array<int, 3> rgb = c.colourAt(&view_, pixel);
        c.showPixelColour(&view_, rgb[0], rgb[1], rgb[2]);
      }
      return;
    }
    if (ManualCount* count = c.manual ? c.manual(&view_) : nullptr) {
      if (count->eraseMode) {
        SetCursor(ViewCursor::kCountErase);
        return;
      }
      if (count->currentClass >= 0) {
        SetCursor(ViewCursor::kCountMark);
        return;
      }
    }
  } else if (picking && c.showPixelColour) {
    // Off the picture -1 stands for no colour, as in the test that LButtonDown makes on a sample.
    c.showPixelColour(&view_, -1, -1, -1);
  }
  const int mode = view_.MouseMode();
  if (s.edition == Edition::kAstronomy && mode >= kMouseModeCrosshairs && mode <= kMouseModeCircleWithHole && on) {
    SetCursor(ViewCursor::kCross);
    ViewPoint pixel;
    if (moved && captured_ && PicturePixel(client, pixel)) {
      view_.SetCrossCircle(view_.CrossCircleMode(), pixel);
      Redraw();
    }
    return;
  }
  if (captured_ && (splitMode_ || calibrationHandle_ != kHandleNone || DraggedLiveArea(view_) >= 0)) {
    if (splitMode_) {
      SetCursor(ViewCursor::kSplitPen);
      ViewPoint pixel;
      if (moved && PicturePixel(client, pixel)) {
        splitPoints_.push_back({pixel.x, PictureHeight() - 1 - pixel.y});
        const size_t n = splitPoints_.size();
        if (n >= 2 && c.drawLine && view_.HasImage()) {
          // The stroke is drawn into the picture itself, one segment per move, so cached images
          // made from it are out of date and have to be dropped before the repaint.
          c.drawLine(view_.MutablePicture(), splitPoints_[n - 2], splitPoints_[n - 1]);
          view_.DropImageCaches();
          Redraw();
        }
      }
    } else if (moved && calibrationHandle_ != kHandleNone) {
      DragCalibration(client);
    } else if (moved) {
      // Not negative here: the outer condition held without split mode or a calibration handle, so
      // a live area is being dragged. That makes it usable as an index below.
      const int kind = DraggedLiveArea(view_);
      if (kind == kAreaCentre) {
        DragCentreArea(view_, Document(client));
      } else {
        DragLiveArea(view_, Document(client), false);
      }
      const int handle = view_.LiveAreas().handle[size_t(kind)];
      if (handle != kHandleNone) SetCursor(CursorForHitCode(handle));
    }
    return;
  }
  const bool drawing = s.tools.drawing && s.tools.drawing();
  if (!captured_ && near && !drawing && HoverFeedback(client)) return;
  ModeMove(moved, flags, client);
}

// ---- Left button up ----

bool ViewMouse::HandleLButtonUp(uint32_t flags, ViewPoint client, bool released) {
  const ViewServices& s = view_.Services();
  const auto& c = s.mouseCounting;
  if ((c.manual && c.manual(&view_)) || (c.colourPicking && c.colourPicking(&view_))) return false;
  if (splitMode_) {
    Release();
    if (released && splitPoints_.size() >= 2 && view_.HasImage()) {
      // One number goes to both the stroke and its undo step, which ties the two together.
      const int counter = NextSplitCounter();
      if (c.splitStroke) c.splitStroke(view_.Segmentation(), view_.MutablePicture(), splitPoints_, counter);
      if (c.renderSegmentation) c.renderSegmentation(&view_);
      if (UndoStore* store = TheUndoStore()) {
        store->PushUndoStep(&view_, xlate_string("ids_objsplit"), nullptr, kUndoSegmentSplit, counter);
      }
      const auto& changed = s.counting.segmentationChanged;
      if (s.edition == Edition::kStandard && changed) changed(&view_);
    }
    splitPoints_.clear();
    return false;
  }
  const int mode = view_.MouseMode();
  if (s.edition == Edition::kAstronomy && mode >= kMouseModeCrosshairs && mode <= kMouseModeCircleWithHole) {
    Release();
    return false;
  }
  // An armed drag that never moved far enough ends here as a plain click.
  if ((!IsLiveKind(view_.Kind()) && !view_.HasImage()) || dragArmed_) {
    dragArmed_ = false;
    Release();
    return released;
  }
  const ViewPoint p = Document(client);
  if (calibrationHandle_ != kHandleNone) {
    if (released) DragCalibration(client);
    Release();
    calibrationHandle_ = kHandleNone;
    if (s.calibration.measuredLine) {
      s.calibration.measuredLine(&view_, calibration_.x1, calibration_.y1, calibration_.x2, calibration_.y2);
    }
    return false;
  }
  const int area = DraggedLiveArea(view_);
  if (area >= 0) {
    Release();
    if (released) {
      if (area == kAreaCentre) {
        DragCentreArea(view_, p);
      } else {
        // The last argument is true only for this final call; moves pass false.
        DragLiveArea(view_, p, true);
      }
    }
    EndLiveAreaDrag(view_);
    return false;
  }
  if (mode == CScopeView::kMouseModeImageSelect && captured_) {
    Release();
    if (SelectionDrawing()) {
      if (released) last_ = p;
      const RECT imageRect = view_.GetImageRect();
      const RECT band = Intersect(Normalised(press_, last_), imageRect);
      const ZoomRatio z = CurrentZoom();
      // Rounds to whole picture pixels: offset 51 at 200/100 is 25.5, stored as 26.
      const auto toPicture = [&](int offset) { return float(MulDiv(offset, z.denominator, z.numerator)); };
      const AreaRect rect{toPicture(band.left - imageRect.left), toPicture(band.top - imageRect.top),
                          toPicture(band.right - imageRect.left), toPicture(band.bottom - imageRect.top)};
      view_.SetFlag(CScopeView::kRubberBandFlag, false);
      // A band visible on screen can still round to nothing: at zoom 4/1, offsets 8 and 9 both
      // give 2, and no selection is made.
      if (released && rect.left < rect.right && rect.top < rect.bottom) SetSelection(rect);
      Redraw();
    } else if (selectionHandle_ != kHandleNone) {
      RefreshSegmentationRoi();
    }
    selectionHandle_ = kHandleNone;
    return false;
  }
  // Reset before the test, so that the flag does not outlive this release. It also lets the tool
  // get its release when the layer it was pressed on is no longer current.
  const bool toolPressed = std::exchange(toolPressed_, false);
  if (mode == CScopeView::kMouseModeTool && s.edition != Edition::kAstronomy &&
      (toolPressed || (s.layers.currentIndex && s.layers.currentIndex(&view_) >= 0))) {
    Release();
    // Read before the tool handles the release, so the profile check below is about the tool that
    // was current when the button went up.
    const int type = s.tools.currentType ? s.tools.currentType() : 0;
    if (type == 1 && s.layers.flushLabels) s.layers.flushLabels(&view_);
    if (released) RunTool(ToolMouseEvent::kLeftUp, flags, client);
    // A drag cut short (a modal window, another window active) leaves no grab behind.
    if (QWidget::mouseGrabber() == view_.viewport()) view_.viewport()->releaseMouse();
    if (std::find(std::begin(kProfileTools), std::end(kProfileTools), type) != std::end(kProfileTools)) {
      RefreshProfile();
    }
    return false;
  }
  Release();
  return false;
}

// ---- Right button ----

void ViewMouse::RButtonDown(uint32_t flags, ViewPoint client) {
  const ViewServices& s = view_.Services();
  const int mode = view_.MouseMode();
  const bool layer = s.layers.currentIndex && s.layers.currentIndex(&view_) >= 0;
  const int before = mode;
  if (mode == CScopeView::kMouseModeTrack) {
    // Not during a left button drag, which would otherwise end up in another mode than it began
    // in.
    if (QWidget::mouseGrabber() == nullptr && !captured_) view_.SelectTool(1);
  } else if (mode == CScopeView::kMouseModeImageSelect && SelectionValid()) {
    DropSelection();
    return;
  } else if (mode == CScopeView::kMouseModeTool && layer) {
    RunTool(ToolMouseEvent::kRightDown, flags, client);
    RefreshProfile();
    if (s.tools.currentType && s.tools.currentType() == 1) RunTool(ToolMouseEvent::kMove, flags, client);
    return;
  } else if (mode == CScopeView::kMouseModeImageSelect || mode == CScopeView::kMouseModeTool) {
    view_.OnTrackTool();
  }
  // The pointer has not moved, so without this call the old mode's cursor would stay until the
  // next move.
  if (view_.MouseMode() != before) HandleMouseMove(false, flags, client);
}

// Only a tool with a current layer hears of the release, which matches the press; other modes did
// their work on the way down.
void ViewMouse::RButtonUp(uint32_t flags, ViewPoint client) {
  const ViewServices& s = view_.Services();
  if (view_.MouseMode() != CScopeView::kMouseModeTool || s.edition == Edition::kAstronomy) return;
  if (!s.layers.currentIndex || s.layers.currentIndex(&view_) < 0) return;
  RunTool(ToolMouseEvent::kRightUp, flags, client);
  RefreshProfile();
}

}  // namespace kestrix
