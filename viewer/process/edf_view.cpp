/*
 * Shows a live fused picture with the camera's inset over it, and turns into a plain image view
 * when stacking stops. The controller's callbacks only post events to the view; event() then reads
 * results, repaints or reports a failure on the view's own thread. The constructor grabs a first
 * picture, OnInitialUpdate attaches it and only then hooks the camera's frames. StopEdf and the
 * destructor both end through the controller's Stop, whose answer decides whether the closing
 * steps run. The inset's corner changes by dragging and is written to the profile at the end.
 */
#include "edf_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <utility>

#include "capture/live_calibration.h"
#include "foundation/draw_helpers.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "pixwork/live/live_edf.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr char kSection[] = "EDF";

// Returns a reference to the pointer, so callers both read and assign the current view through it.
CEdfView*& Current() {
  static CEdfView* view = nullptr;
  return view;
}

// Numbers the live focus-stacking windows of a run.
uint32_t NextEdfNumber() {
  static uint32_t counter = 0;
  return ++counter;
}

int StoredInt(const ProfileStore* profile, const char* key, int fallback) {
  return profile != nullptr ? profile->GetProfileInt(kSection, key, fallback) : fallback;
}

// The engine's message with its code, posted to the view.
class EdfFailedEvent : public QEvent {
 public:
  explicit EdfFailedEvent(int32_t c) : QEvent(QEvent::Type(kEdfFailedMessage)), code(c) {}
  int32_t code;
};

// A camera frame went by: the inset shows it. One such event waits at a time.
QEvent::Type FrameSeenEvent() {
  // Registered once, on first use; the static keeps the same number for posting and for comparing
  // in event().
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

// Right and bottom are exclusive: a rectangle from 0 to 200 holds x = 199 but not x = 200.
bool Contains(const RECT& r, QPoint p) { return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom; }

}  // namespace

int32_t EdfInsetCornerOfPos(int pos) {
  if (pos == 0) return 1;
  return pos >= 1 && pos <= 4 ? pos : 4;
}

int32_t EdfInsetPercentOfSize(int size) {
  // The default index 3 gives 25, the same value an index outside the table gets.
  static constexpr int32_t kPercents[] = {40, 35, 30, 25, 20, 15, 10};
  return size >= 0 && size < int(std::size(kPercents)) ? kPercents[size] : 25;
}

int32_t GetEdfInsetPercent(const ProfileStore* profile) { return EdfInsetPercentOfSize(StoredInt(profile, "Size", 3)); }

// For an 800 x 600 client at 0,0 with 25 percent and a 1600 x 1200 live picture, w is 200 and h is
// 1200 * 200 / 1600 = 150, so corner 4 gives {600, 0, 800, 150}. A live width of 0 gives height 0
// instead of a division by zero, and an unknown corner gives an empty rectangle.
RECT EdfInsetRect(const RECT& client, int corner, int percent, int32_t liveWidth, int32_t liveHeight) {
  const int32_t w = (client.right - client.left) * percent / 100;
  const int32_t h = liveWidth > 0 ? MulDiv(liveHeight, w, liveWidth) : 0;
  switch (corner) {
    case 1: return {client.left, client.bottom - h, client.left + w, client.bottom};
    case 2: return {client.right - w, client.bottom - h, client.right, client.bottom};
    case 3: return {client.left, client.top, client.left + w, client.top + h};
    case 4: return {client.right - w, client.top, client.right, client.top + h};
    default: return {};
  }
}

CEdfView::CEdfView(CScopeFrame* frame, EdfLiveSource source, EdfViewHooks hooks, ViewServices* services)
    : CScopeView(frame, kEdfKind, services),
      source_(std::move(source)),
      hooks_(std::move(hooks)),
      controller_(std::clamp(StoredInt(Services().profile, "Method", 0), 0, 2), hooks_.feed,
                  LiveEdfEvents{
                      .resultReady =
                          [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kEdfResultReadyMessage))); },
                      .failed = [this](int32_t code) { QCoreApplication::postEvent(this, new EdfFailedEvent(code)); },
                      .frameSeen =
                          [this] {
                            // The exchange lets one frame event wait at a time: further frames
                            // find the flag set and post nothing, so a fast camera can't fill the
                            // event queue while the view is busy.
                            if (!framePosted_.exchange(true))
                              QCoreApplication::postEvent(this, new QEvent(FrameSeenEvent()));
                          },
                  }) {
  const ProfileStore* profile = Services().profile;
  insetPercent_ = GetEdfInsetPercent(profile);
  insetCorner_ = EdfInsetCornerOfPos(StoredInt(profile, "Pos", 1));
  // Switched off again by StopEdf or, if the view goes while still live, by the destructor.
  if (hooks_.activity) hooks_.activity(true);
  first_ = source_.grab ? source_.grab() : Dib();
  // With no frame to grab, a zeroed 24-bit picture of the live size stands in, so OnInitialUpdate
  // still has something to attach.
  if (first_.empty()) first_ = DibAllocateZeroed(GetLiveWidth(), GetLiveHeight(), 24);
  if (StoredInt(profile, "Res", 1) != 0) {
    // A copy: the calibration is read, the program's live geometry stays as it is.
    LiveGeometry g = TheLiveGeometry();
    SetResolution(ApplyLiveCalibration(g, Services().edition, TheLiveCalibrationSource()).resolution);
  }
  Info().monoFlag = source_.monochrome ? 1 : 0;
  Current() = this;
}

CEdfView::~CEdfView() {
  // The window goes: the engine and the hook go first, the picture with the window.
  if (controller_.Stop(nullptr)) {
    if (hooks_.activity) hooks_.activity(false);
    if (Services().profile) Services().profile->WriteProfileInt(kSection, "Pos", insetCorner_);
  }
  // A newer view may have become the current one, and its pointer must stay.
  if (Current() == this) Current() = nullptr;
}

void CEdfView::OnInitialUpdate() {
  const QString title = QStringLiteral("%1%2").arg(xlate_qstring("ids_edf")).arg(NextEdfNumber());
  const ZoomRatio zoom = Services().fitZoom ? Services().fitZoom(GetLiveWidth(), GetLiveHeight()) : ZoomRatio{};
  AttachImage(std::move(first_), {}, zoom.denominator, zoom.numerator, QLatin1Char('*') + title, true, Resolution());
  if (HasImage() && source_.engine != nullptr) {
    // Hooked after AttachImage, so that frames start to flow only when there is a picture for the
    // results. The lambda copies the engine handle and does not capture the view.
    controller_.HookFrames([engine = source_.engine](bool on, LiveEdfController::FrameHookFunction hook, void* context) {
      vgrab_frame_pre(engine, on ? 1 : 0, hook, context);
    });
  }
}

void CEdfView::StopEdf(bool show) {
  // A repeated call ends here, so the activity bit and the stopped hook are not triggered a second
  // time.
  if (!controller_.Stop(&MutablePicture())) return;
  const ViewServices& s = Services();
  if (s.edition == Edition::kStandard) {
    // The measurements take the fused picture's rectangle and calibration.
    const LiveCalibrationSource& calibration = TheLiveCalibrationSource();
    SetCalibrationName(calibration.name ? QString::fromStdString(calibration.name()) : QString());
    if (s.measurement.setCalibrationName) s.measurement.setCalibrationName(this, CalibrationName());
    UpdateImageLayout(255);
  } else {
    DropImageCaches();
  }
  viewport()->update();
  if (hooks_.activity) hooks_.activity(false);
  if (hooks_.stopped) hooks_.stopped(show);
  if (s.profile) s.profile->WriteProfileInt(kSection, "Pos", insetCorner_);
}

bool CEdfView::IsEditable() const { return !IsLive() && CScopeView::IsEditable(); }

bool CEdfView::NeedsBufferedPaint() const { return IsLive() || CScopeView::NeedsBufferedPaint(); }

void CEdfView::OnFreeze() {
  if (IsLive()) controller_.SetRunning(!controller_.Running());
}

bool CEdfView::QueryCloseWith(const std::function<bool()>& ask) {
  // Frames are refused before the question appears, since the camera keeps running while the user
  // decides. They are accepted again only if the answer is no; without an ask function the view
  // closes unasked.
  controller_.SetAccepting(false);
  const bool close = !ask || ask();
  if (!close) controller_.SetAccepting(true);
  return close;
}

RECT CEdfView::GetInsetRect(int corner) const {
  const QRect c = viewport()->rect();
  // QRect::right() is left + width - 1, so the exclusive edges are computed from the width and
  // height.
  return EdfInsetRect({c.left(), c.top(), c.left() + c.width(), c.top() + c.height()}, corner, insetPercent_,
                      GetLiveWidth(), GetLiveHeight());
}

int CEdfView::GetOverlayExcludeRect(RECT* rect) const {
  *rect = IsLive() ? GetInsetRect(insetCorner_) : RECT{};
  return IsLive() ? insetCorner_ : 0;
}

int CEdfView::CornerAt(QPoint client) const {
  // In a low client the insets can overlap, and the lower number wins. With a 1000 x 300 client,
  // 40 percent and a 4:3 picture each inset is 400 x 300, so corners 1 and 3 coincide and 1 is
  // answered.
  for (int corner = 1; corner <= 4; ++corner)
    if (Contains(GetInsetRect(corner), client)) return corner;
  return 0;
}

bool CEdfView::event(QEvent* e) {
  const int type = int(e->type());
  if (e->type() == FrameSeenEvent()) {
    // Cleared before the repaint is requested, so a frame arriving from now on can post the next
    // event. It is cleared even when the view is no longer live.
    framePosted_ = false;
    if (IsLive()) viewport()->update();
    return true;
  }
  if (type == kEdfResultReadyMessage) {
    OnResultReady();
    return true;
  }
  if (type == kEdfFailedMessage) {
    OnEngineFailed(static_cast<EdfFailedEvent*>(e)->code);
    return true;
  }
  if (type == kEdfInsetSizeMessage) {
    insetPercent_ = GetEdfInsetPercent(Services().profile);
    viewport()->update();
    return true;
  }
  return CScopeView::event(e);
}

void CEdfView::OnResultReady() {
  bool resized = false;
  // On a false answer the view stays as it is. Otherwise the caches built from the old pixels must
  // go before the repaint, and a changed size needs a new layout first.
  if (!controller_.ReadResult(MutablePicture(), &resized)) return;
  if (resized) UpdateImageLayout(255);
  DropImageCaches();
  viewport()->update();
}

void CEdfView::OnEngineFailed(int32_t code) {
  // The event was queued, so stacking may have stopped before it is delivered; no message is shown
  // then.
  if (!IsLive()) return;
  // Stopping comes before the message, so the view is already an ordinary image window while the
  // box is open.
  StopEdf(true);
  ShowMessageBox(this, xlate_qstring(code == PIXWORK_EDF_NO_MEMORY ? "ids_memory" : "ids_errgeneric"),
                 MessageIcon::Warning);
}

void CEdfView::paintEvent(QPaintEvent* e) {
  // The base class paints the picture first; the inset has to lie on top of it.
  CScopeView::paintEvent(e);
  if (!IsLive()) return;
  QPainter painter(viewport());
  DrawInset(painter);
}

void CEdfView::DrawInset(QPainter& painter) {
  const RECT r = GetInsetRect(insetCorner_);
  const VgrabRect inset{r.left, r.top, r.right, r.bottom};
  VgrabDrawRecord record;
  record.area = &inset;
  record.destination = &inset;
  record.live_width = GetLiveWidth();
  record.live_height = GetLiveHeight();
  record.zoom_numerator = Zoom().numerator;
  record.zoom_denominator = Zoom().denominator;
  // Before the camera's first frame the inset is black.
  if (source_.engine == nullptr || vgrab_draw_gdi(source_.engine, &painter, &record, nullptr) != 0)
    painter.fillRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), Qt::black);
  if (!dragging_ || hoverCorner_ == 0) return;
  if (!pen_) {
    pen_ = std::make_unique<QPen>(StrokeStyles()[0]);
    pen_->setColor(Qt::red);
    // A cosmetic pen of width 0 draws one pixel wide under any painter scaling.
    pen_->setWidth(0);
    pen_->setCosmetic(true);
  }
  const RECT h = GetInsetRect(hoverCorner_);
  const QPoint outline[] = {{h.left, h.top}, {h.right, h.top}, {h.right, h.bottom}, {h.left, h.bottom}, {h.left, h.top}};
  painter.setPen(*pen_);
  painter.drawPolyline(outline, int(std::size(outline)));
}

void CEdfView::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton && IsLive() && insetCorner_ != 0 && Contains(GetInsetRect(insetCorner_), p)) {
    viewport()->setCursor(Qt::ClosedHandCursor);
    // Starting on the inset's own corner means a click without movement leaves it where it is.
    hoverCorner_ = insetCorner_;
    dragging_ = true;
    viewport()->update();
    return;
  }
  CScopeView::mousePressEvent(e);
}

void CEdfView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (dragging_) {
    const int under = CornerAt(p);
    // Outside every inset the target falls back to the present corner. Dragging from corner 1 over
    // corner 4 outlines 4; moving on to the middle outlines 1 again, and a release there changes
    // nothing.
    const int hover = under != 0 ? under : insetCorner_;
    if (hover != hoverCorner_) {
      hoverCorner_ = hover;
      viewport()->update();
    }
    return;
  }
  if (IsLive() && Contains(GetInsetRect(insetCorner_), p)) {
    viewport()->setCursor(Qt::OpenHandCursor);
    return;
  }
  CScopeView::mouseMoveEvent(e);
}

void CEdfView::EndDrag(bool keep) {
  dragging_ = false;
  viewport()->setCursor(Qt::OpenHandCursor);
  // hoverCorner_ must be taken over before it is reset to 0 below.
  if (keep) insetCorner_ = hoverCorner_;
  hoverCorner_ = 0;
  viewport()->update();
}

void CEdfView::mouseReleaseEvent(QMouseEvent* e) {
  if (dragging_ && e->button() == Qt::LeftButton) {
    EndDrag(true);
    return;
  }
  CScopeView::mouseReleaseEvent(e);
}

void CEdfView::keyPressEvent(QKeyEvent* e) {
  // Any key cancels a drag: the inset keeps its corner and the key is not passed on.
  if (dragging_) {
    EndDrag(false);
    return;
  }
  CScopeView::keyPressEvent(e);
}

CEdfView* CurrentLiveEdfView() { return Current(); }

CEdfView* TakeCurrentLiveEdfView() { return std::exchange(Current(), nullptr); }

}  // namespace kestrix
