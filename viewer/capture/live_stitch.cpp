/*
 * Shows a live stitch while it grows and turns it into an ordinary picture when it ends. The
 * session's callbacks post events to the view, and event() handles them on the view's own thread,
 * updating the progress, the scroll position and the parts to be read again. Painting then brings
 * a buffer of the visible canvas region up to date and draws it, with the live frame on top.
 * Canvas rows in the progress records and session reads count from the bottom, while view
 * rectangles count from the top, so positions are flipped between the two. StopStitch ends this
 * mode and hands over to the base class.
 */
#include "live_stitch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>

#include <algorithm>
#include <new>
#include <numeric>
#include <utility>

#include "capture/live_calibration.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "imaging/memory_budget.h"
#include "live_edf_controller.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/view_paint.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr char kSection[] = "Stitch";
constexpr int kCentredThreshold = 16;  // canvas pixels a frame moves before the view follows
constexpr int kPenWidth = 2;           // logical pixels, scaled by the screen's dpi

// A plain pointer that owns nothing, returned by reference so that the constructor, the destructor
// and the take function can change it.
CStitchView*& Current() {
  static CStitchView* view = nullptr;
  return view;
}

// Numbers the live stitching windows of a run.
uint32_t NextStitchNumber() {
  static uint32_t counter = 0;
  return ++counter;
}

// Without a profile the fallback applies, so the view also works with no settings store.
int StoredInt(const ProfileStore* profile, const char* section, const char* key, int fallback) {
  return profile != nullptr ? profile->GetProfileInt(section, key, fallback) : fallback;
}

// Canvas pixels to screen pixels. StitchVisibleSpan goes the other way by swapping numerator and
// denominator.
int Scaled(int value, ZoomRatio zoom) { return MulDiv(value, zoom.numerator, zoom.denominator); }

// A span widened to whole steps of `step` canvas pixels, then kept inside the canvas:
// a region of whole steps of the zoom's denominator is shown at exactly the zoom, so
// that a part of it resamples as the whole does.
StitchSpan SnappedSpan(int start, int length, int step, int canvas) {
  // Start 10, length 5 and step 4 give 8 to 16. On a canvas of 14 the end is cut to 14, so the
  // last step may be a partial one.
  const int first = start / step * step;
  const int end = std::min(canvas, (start + length + step - 1) / step * step);
  return {first, std::max(0, end - first)};
}

bool IsPlacement(int32_t match) {
  return match == PIXWORK_STITCH_MATCHED || match == PIXWORK_STITCH_WEAK || match == PIXWORK_STITCH_FOUND_AGAIN;
}

// A progress record posted by the stitcher's worker; the view owns it once received.
class StitchProgressEvent : public QEvent {
 public:
  // event() casts by type number alone, so no other event class may be posted to the view under
  // this number.
  explicit StitchProgressEvent(const StitchProgress& p) : QEvent(QEvent::Type(kStitchProgressMessage)), progress(p) {}
  StitchProgress progress;
};

class StitchFailedEvent : public QEvent {
 public:
  explicit StitchFailedEvent(int32_t c) : QEvent(QEvent::Type(kStitchFailedMessage)), code(c) {}
  int32_t code;
};

// A repaint asked from another thread; one waits at a time.
QEvent::Type RepaintEvent() {
  // The number is registered once, on first use; initialization of a function's static is
  // thread-safe, so any thread may come first.
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

QColor ColourOf(uint32_t rgb) { return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

}  // namespace

// When the match has no colour, *rgb is left untouched and DrawFrame draws neither outline nor
// text.
bool StitchMatchColour(int32_t match, uint32_t* rgb) {
  switch (match) {
    case PIXWORK_STITCH_MATCHED: *rgb = 0x00FF00; return true;
    case PIXWORK_STITCH_LOST: *rgb = 0xFF0000; return true;
    case PIXWORK_STITCH_WEAK:
    case PIXWORK_STITCH_FOUND_AGAIN: *rgb = 0xFFFF00; return true;
    default: return false;
  }
}

// Works on one axis, in screen pixels. With client 800, canvas 4000, frame 1000, place 1500,
// current 0 and zoom 1/2, the frame covers 750 to 1250 and is outside; the target is 750 - (800 -
// 500) / 2 = 600, within 0 to 1200. A viewport smaller than the frame keeps its position, since
// the frame could not fit anyway.
int StitchScrollTarget(int client, int canvas, int frame, int place, int current, ZoomRatio zoom, bool centre) {
  const int canvasOnScreen = Scaled(canvas, zoom);
  const int frameOnScreen = Scaled(frame, zoom);
  // Must come before the clamp, whose upper bound would otherwise be negative.
  if (client >= canvasOnScreen) return 0;
  if (client < frameOnScreen) return current;
  const int d = Scaled(place, zoom);
  const bool outside = d < current || d + frameOnScreen > current + client;
  const int target = centre || outside ? d - (client - frameOnScreen) / 2 : current;
  return std::clamp(target, 0, canvasOnScreen - client);
}

// The reverse of scaling: client 800 at zoom 1/2 shows 1600 canvas pixels, and scroll 1200 starts
// at 2400. A start that would run past the canvas, through rounding or an old scroll position, is
// pulled back so that the length is kept.
StitchSpan StitchVisibleSpan(int client, int canvas, int scroll, ZoomRatio zoom) {
  if (client >= Scaled(canvas, zoom)) return {0, canvas};
  const int length = std::min(canvas, MulDiv(client, zoom.denominator, zoom.numerator));
  int start = MulDiv(scroll, zoom.denominator, zoom.numerator);
  if (start + length > canvas) start = std::max(0, canvas - length);
  return {start, length};
}

StitchPartSpan StitchChangedPart(int region, int buffer, StitchSpan changed) {
  const int start = std::max(0, changed.start - 1);
  const int end = std::min(region, changed.start + changed.length + 1);
  if (region < 1 || buffer < 1 || changed.length < 1 || start >= end) return {};
  // Canvas and buffer pixel edges coincide once per period, so a part made of whole periods scales
  // exactly like the full region. For region 600, buffer 300 and a change of 10 pixels at 101, the
  // widened change is 100 to 112, the period 2 to 1, and the result is buffer 50 with length 6 and
  // canvas 100 with length 12. If the sizes share no factor, the part is the whole region.
  const int common = std::gcd(region, buffer);
  const int canvasPeriod = region / common;
  const int bufferPeriod = buffer / common;
  const int first = start / canvasPeriod;
  const int periods = (end + canvasPeriod - 1) / canvasPeriod - first;
  return {{first * bufferPeriod, periods * bufferPeriod}, {first * canvasPeriod, periods * canvasPeriod}};
}

// The canvas starts at four frames each way, and the last followed position at two frames, until
// progress records bring other values. The session's callbacks capture this view and do nothing
// but post events to it.
CStitchView::CStitchView(CScopeFrame* frame, StitchLiveSource source, StitchSettings settings, StitchViewHooks hooks,
                         ViewServices* services)
    : CScopeView(frame, kStitchKind, services),
      source_(source),
      settings_(settings),
      hooks_(std::move(hooks)),
      frameWidth_(GetLiveWidth()),
      frameHeight_(GetLiveHeight()),
      canvasWidth_(4 * frameWidth_),
      canvasHeight_(4 * frameHeight_),
      progress_(InitialStitchProgress(frameWidth_, frameHeight_)),
      lastScrollX_(2 * frameWidth_),
      lastScrollY_(2 * frameHeight_),
      session_(hooks_.calls,
               StitchStart{source.globalShutter, frameWidth_, frameHeight_, std::clamp(settings.background, 0, 2),
                           ImageMemoryBudget()},
               StitchEvents{
                   .progress =
                       [this](const StitchProgress& p) {
                         // The nothrow form gives null instead of throwing inside the callback,
                         // and the loss is then reported as a failure.
                         auto* e = new (std::nothrow) StitchProgressEvent(p);
                         if (e != nullptr) {
                           QCoreApplication::postEvent(this, e);
                         } else {
                           QCoreApplication::postEvent(this, new StitchFailedEvent(PIXWORK_STITCH_NO_MEMORY));
                         }
                       },
                   .failed = [this](int32_t code) { QCoreApplication::postEvent(this, new StitchFailedEvent(code)); },
                   .changed =
                       [this] {
                         // The flag stays set until event() handles the repaint, so a burst of
                         // changes puts one event in the queue.
                         if (!repaintPosted_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(RepaintEvent()));
                       },
               }) {
  const ProfileStore* profile = Services().profile;
  autoCrop_ = StoredInt(profile, kSection, "AutoCrop", 1) != 0;
  if (StoredInt(profile, kSection, "Res", 1) != 0) {
    // A copy: the calibration is read, the program's live geometry stays as it is.
    LiveGeometry g = TheLiveGeometry();
    SetResolution(ApplyLiveCalibration(g, Services().edition, TheLiveCalibrationSource()).resolution);
  }
  if (hooks_.activity) hooks_.activity(true);
  Current() = this;
  connect(this, &CScopeView::ZoomChanged, this, [this] {
    if (!IsStitching()) return;
    // Without a picture the view's own zoom change shows no zoom: the canvas's is shown here.
    ShowZoomInCombo();
    regionStale_ = true;
    ApplyCanvasLayout();
    viewport()->update();
  });
}

// The session is stopped while the members its callbacks use still exist. The current pointer is
// cleared just when it is still this view, as a newer one may have replaced it.
CStitchView::~CStitchView() {
  StopStitch(false);
  if (Current() == this) Current() = nullptr;
}

void CStitchView::OnInitialUpdate() {
  setWindowTitle(QStringLiteral("%1%2").arg(xlate_qstring("ids_stitch")).arg(NextStitchNumber()));
  SetPictureName(windowTitle());
  const ZoomRatio zoom =
      Services().fitZoom ? Services().fitZoom(2 * frameWidth_, 2 * frameHeight_) : ZoomRatio{1, 1};
  // The zoom is set first because the scroll ranges are computed from it. The fit is asked for two
  // frames each way, half the starting canvas in each direction.
  SetZoom(zoom.numerator, zoom.denominator);
  ApplyCanvasLayout();
  if (IsStitching() && source_.engine != nullptr) {
    // The hook function captures the engine pointer by value, not the view; the session calls it
    // with on or off to install or remove its frame hook.
    session_.HookFrames([engine = source_.engine](bool on, LiveStitchSession::FrameHookFunction hook, void* context) {
      vgrab_frame_pre(engine, on ? 1 : 0, hook, context);
    });
  }
  // Posted, so the first scroll to the frame runs from the event loop after this function has
  // returned.
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kStitchScrollMessage)));
}

// This and the next three answers switch together: while stitching, the base class is told there
// is no picture to show or edit, and afterwards its own answers apply again.
bool CStitchView::HasImage() const { return !IsStitching() && CScopeView::HasImage(); }

bool CStitchView::IsEditable() const { return !IsStitching() && CScopeView::IsEditable(); }

bool CStitchView::DrawsPicture() const { return !IsStitching(); }

bool CStitchView::NeedsBufferedPaint() const { return IsStitching() || CScopeView::NeedsBufferedPaint(); }

void CStitchView::OnScrolled(bool forced) {
  CScopeView::OnScrolled(forced);
  if (!IsStitching()) return;
  const ViewPoint s = ScrollPosition();
  const ZoomRatio z = Zoom();
  const StitchSpan h = StitchVisibleSpan(viewport()->width(), canvasWidth_, s.x, z);
  const StitchSpan v = StitchVisibleSpan(viewport()->height(), canvasHeight_, s.y, z);
  // The buffered region reaches beyond the visible part, so short scrolls reuse it; it is read
  // again once the visible part leaves it.
  if (!regionRect_.contains(QRect(h.start, v.start, h.length, v.length))) regionStale_ = true;
}

void CStitchView::OnFreeze() {
  // While the session is not live, ScrollToFrame also stops following the frame.
  if (IsStitching()) session_.SetLive(!session_.Live());
}

bool CStitchView::QueryCloseWith(const std::function<bool()>& ask) {
  // Frames are held back while the question is open. A refusal resumes them; on agreement feeding
  // stays off. An empty function counts as agreement.
  session_.SetFeeding(false);
  const bool close = !ask || ask();
  if (!close) session_.SetFeeding(true);
  return close;
}

// While stitching the view has no picture of its own: the scroll range follows the
// canvas.
void CStitchView::ApplyCanvasLayout() {
  if (!IsStitching()) return;
  const ZoomRatio z = Zoom();
  const int width = Scaled(canvasWidth_, z);
  const int height = Scaled(canvasHeight_, z);
  // A canvas of 4000 at zoom 1/2 in a viewport of 800 scrolls from 0 to 1200. A canvas that fits
  // gets an empty range, and CanvasOrigin centres it.
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
}

void CStitchView::resizeEvent(QResizeEvent* e) {
  CScopeView::resizeEvent(e);
  if (!IsStitching()) return;
  // Runs after the base class has handled the resize, so that the canvas's scroll ranges are the
  // ones that stand.
  ApplyCanvasLayout();
  regionStale_ = true;
}

QPoint CStitchView::CanvasOrigin() const {
  const ZoomRatio z = Zoom();
  const ViewPoint s = ScrollPosition();
  const int width = Scaled(canvasWidth_, z);
  const int height = Scaled(canvasHeight_, z);
  const int cw = viewport()->width();
  const int ch = viewport()->height();
  // Each axis is decided by itself: a canvas 800 wide in a viewport of 1000 starts at 100, while a
  // taller one is shifted by its scroll position.
  return {width < cw ? (cw - width) / 2 : -s.x, height < ch ? (ch - height) / 2 : -s.y};
}

QRect CStitchView::FrameRect() const {
  const ZoomRatio z = Zoom();
  const QPoint o = CanvasOrigin();
  const int left = Scaled(progress_.frameX, z);
  const int top = Scaled(canvasHeight_ - progress_.frameY - frameHeight_ - 1, z);
  return QRect(o.x() + left, o.y() + top, Scaled(frameWidth_, z), Scaled(frameHeight_, z));
}

bool CStitchView::event(QEvent* e) {
  const int type = int(e->type());
  if (e->type() == RepaintEvent()) {
    // Cleared before the update, so that a change arriving from now on can post its own repaint.
    repaintPosted_ = false;
    if (IsStitching()) viewport()->update();
    return true;
  }
  if (type == kStitchScrollMessage) {
    ScrollToFrame();
    return true;
  }
  if (type == kStitchProgressMessage) {
    OnProgress(static_cast<StitchProgressEvent*>(e)->progress);
    return true;
  }
  if (type == kStitchFailedMessage) {
    OnFailed(static_cast<StitchFailedEvent*>(e)->code);
    return true;
  }
  return CScopeView::event(e);
}

void CStitchView::OnProgress(const StitchProgress& p) {
  // Records still queued when the stitch ends are dropped here.
  if (!IsStitching()) return;
  progress_ = p;
  const bool grown = p.canvasWidth > 0 && p.canvasHeight > 0 &&
                     (p.canvasWidth != canvasWidth_ || p.canvasHeight != canvasHeight_);
  if (grown) {
    canvasWidth_ = p.canvasWidth;
    canvasHeight_ = p.canvasHeight;
    // The scroll ranges must grow before ScrollToFrame runs below, because a scroll bar clamps a
    // value to its current range.
    ApplyCanvasLayout();
    regionStale_ = true;
  }
  if (p.contentChanged != 0) {
    SetModified(true);
    // A placed frame changed its own rectangle only; anything else the whole canvas.
    if (grown || !IsPlacement(p.match)) {
      regionStale_ = true;
    } else {
      // Several frames may be placed before the next paint, so their rectangles are united. With
      // canvas height 4000, frameY 1500 and frame height 1000, the top is 1500.
      changedRect_ |= QRect(p.frameX, canvasHeight_ - p.frameY - frameHeight_, frameWidth_, frameHeight_);
    }
  }
  const int threshold = settings_.scrollMode ? kCentredThreshold : 0;
  // In scroll mode a move from 2000 to 2016 is let pass and 2017 scrolls. The distance is measured
  // from the last real scroll, so slow drift adds up. Otherwise any move is checked, but the view
  // shifts just when the frame leaves it.
  if (p.finished != 0 || std::abs(p.frameX - lastScrollX_) > threshold || std::abs(p.frameY - lastScrollY_) > threshold)
    ScrollToFrame();
  if (hooks_.statusIcon) hooks_.statusIcon(p.match);
  viewport()->update();
}

void CStitchView::ScrollToFrame() {
  if (!IsStitching() || !session_.Feeding() || !session_.Live()) return;
  const ZoomRatio z = Zoom();
  const ViewPoint s = ScrollPosition();
  const int x = StitchScrollTarget(viewport()->width(), canvasWidth_, frameWidth_, progress_.frameX, s.x, z,
                                   settings_.scrollMode);
  const int y = StitchScrollTarget(viewport()->height(), canvasHeight_, frameHeight_,
                                   canvasHeight_ - progress_.frameY - frameHeight_ - 1, s.y, z, settings_.scrollMode);
  // Returns without recording the position, so the distance keeps counting from the last scroll
  // that moved the view.
  if (x == s.x && y == s.y) return;
  lastScrollX_ = progress_.frameX;
  lastScrollY_ = progress_.frameY;
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  OnScrolled(true);
  viewport()->update();
}

// Works in three steps: choose the region if it is stale, match the buffer to its size on screen,
// then read all of it or just the changed part.
void CStitchView::PrepareRegion() {
  const ZoomRatio z = Zoom();
  if (regionStale_) {
    const ViewPoint s = ScrollPosition();
    const StitchSpan h = StitchVisibleSpan(viewport()->width(), canvasWidth_, s.x, z);
    const StitchSpan v = StitchVisibleSpan(viewport()->height(), canvasHeight_, s.y, z);
    visibleRect_ = QRect(h.start, v.start, h.length, v.length);
    // Half a frame is added on each side, within the canvas, so that following the frame does not
    // force a full read at each small scroll.
    const QRect around = visibleRect_.adjusted(-frameWidth_ / 2, -frameHeight_ / 2, frameWidth_ / 2, frameHeight_ / 2)
                             .intersected(QRect(0, 0, canvasWidth_, canvasHeight_));
    // The reduced denominator: 2 for zoom 1/2 or 2/4, and 1 for whole enlargements.
    const int step = std::max(1, z.denominator / std::gcd(z.numerator, z.denominator));
    const StitchSpan x = SnappedSpan(around.left(), around.width(), step, canvasWidth_);
    const StitchSpan y = SnappedSpan(around.top(), around.height(), step, canvasHeight_);
    regionRect_ = QRect(x.start, y.start, x.length, y.length);
  }
  const int sw = Scaled(regionRect_.width(), z);
  const int sh = Scaled(regionRect_.height(), z);
  if (!region_.empty() && (int(region_.width()) != sw || int(region_.height()) != sh)) region_.reset();
  if (region_.empty() && sw > 0 && sh > 0) {
    region_ = DibAllocateZeroed(sw, sh, 24);
    if (region_.empty()) {
      // Posted and not handled at once, because OnFailed stops the stitch and shows a message,
      // which must not happen in the middle of painting.
      QCoreApplication::postEvent(this, new StitchFailedEvent(PIXWORK_STITCH_NO_MEMORY));
      return;
    }
    // A new buffer holds zeros, so it needs a full read even if the region has not moved.
    regionStale_ = true;
  }
  if (regionStale_ && !region_.empty()) {
    regionStale_ = false;
    // The full read covers any pending change, so the smaller one is dropped.
    changedRect_ = QRect();
    ++regionReads_;
    session_.ReadRegion(region_, regionRect_.left(), canvasHeight_ - (regionRect_.top() + regionRect_.height()),
                        regionRect_.width(), regionRect_.height());
  } else if (!changedRect_.isEmpty()) {
    ReadChangedPart();
  }
}

// Renders again only the part of the region buffer the placed frames changed.
void CStitchView::ReadChangedPart() {
  const QRect changed = std::exchange(changedRect_, QRect());
  if (region_.empty()) return;
  const int regionEnd = regionRect_.top() + regionRect_.height();  // buffer rows count from here upwards
  const StitchPartSpan h = StitchChangedPart(regionRect_.width(), int(region_.width()),
                                             {changed.left() - regionRect_.left(), changed.width()});
  // Measured from the region's bottom: with the region ending at 3000 and a change from 1500 to
  // 2500, the start is 500. On a canvas of 4000 the read is then based at 4000 - 3000 + 500 =
  // 1500, before the widening.
  const StitchPartSpan v = StitchChangedPart(regionRect_.height(), int(region_.height()),
                                             {regionEnd - (changed.top() + changed.height()), changed.height()});
  // A change wholly outside the buffered region leaves nothing to read; it will be fetched when
  // that part is scrolled in.
  if (h.buffer.length < 1 || v.buffer.length < 1) return;
  ++regionReads_;
  session_.ReadRegionPart(region_, h.buffer.start, v.buffer.start, h.buffer.length, v.buffer.length,
                          regionRect_.left() + h.canvas.start, canvasHeight_ - regionEnd + v.canvas.start,
                          h.canvas.length, v.canvas.length);
}

void CStitchView::paintEvent(QPaintEvent* e) {
  CScopeView::paintEvent(e);
  if (!IsStitching()) return;
  QPainter painter(viewport());
  PrepareRegion();
  if (!region_.empty()) {
    const ZoomRatio z = Zoom();
    const QPoint o = CanvasOrigin();
    const QRect s(o.x() + Scaled(regionRect_.left(), z), o.y() + Scaled(regionRect_.top(), z), int(region_.width()),
                  int(region_.height()));
    // The target has the buffer's own size, so the picture is not scaled a second time.
    DrawDibPart(painter, region_, RECT{0, 0, int32_t(region_.width()), int32_t(region_.height())}, s);
  }
  // Drawn last so that the live frame covers the canvas, and drawn even when there is no region
  // buffer.
  DrawFrame(painter);
}

void CStitchView::DrawFrame(QPainter& painter) {
  const QRect f = FrameRect();
  const VgrabRect target{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
  VgrabDrawRecord record;
  record.area = &target;
  record.destination = &target;
  record.live_width = frameWidth_;
  record.live_height = frameHeight_;
  record.zoom_numerator = Zoom().numerator;
  record.zoom_denominator = Zoom().denominator;
  if (source_.engine != nullptr) vgrab_draw_gdi(source_.engine, &painter, &record, nullptr);
  uint32_t rgb = 0;
  if (!StitchMatchColour(progress_.match, &rgb)) return;
  // Two pixels at 96 dpi become four at 192.
  const int pen = MulDiv(kPenWidth, ScreenDpiX, 96);
  painter.setPen(QPen(ColourOf(rgb), pen));
  painter.setBrush(Qt::NoBrush);
  // Moved outwards by half the pen, so that the outline surrounds the live picture and does not
  // cover its edge.
  painter.drawRect(f.adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2));
  const bool growing = session_.EngineState() == PIXWORK_STITCH_GROWING;
  if (!growing && !(progress_.percent > 0)) return;
  const QFontMetrics metrics(font());
  // The text box ends at the viewport's edge when the frame reaches beyond it.
  const int right = std::min(f.right() + 1, viewport()->width());
  QRect box(f.left(), f.top() - metrics.height(), std::max(0, right - f.left()), metrics.height());
  painter.setFont(font());
  if (progress_.percent > 0) {
    painter.setPen(ColourOf(rgb));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     QString::asprintf("%s: %.1f%%", xlate_qstring("ids_srp").toUtf8().constData(),
                                       double(progress_.percent)));
  }
  if (growing) {
    // One line higher, so that both texts can be shown together.
    box.translate(0, -metrics.height());
    painter.setPen(ColourOf(0xFF0000));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, xlate_qstring("ids_stitchexpand"));
  }
}

void CStitchView::OnFailed(int32_t code) {
  if (!IsStitching()) return;
  // Keeps what has been stitched so far, and comes before the message so that the stitch is
  // already over while it is shown.
  StopStitch(true);
  ShowMessageBox(this,
                 xlate_qstring(code == PIXWORK_STITCH_NO_MEMORY || code == PIXWORK_STITCH_CANVAS_LIMIT ? "ids_memory"
                                                                                                       : "ids_errgeneric"),
                 MessageIcon::Warning);
}

void CStitchView::StopStitch(bool keep) {
  Dib result;
  // When the session reports nothing to stop, neither the hooks nor the picture are touched.
  if (!session_.Stop(keep, autoCrop_, &result)) return;
  // The stitching buffer and cached images go before the result is attached, so that no old canvas
  // content is shown with the new picture.
  region_.reset();
  DropImageCaches();
  progress_.match = 0;
  progress_.percent = -1.0f;
  session_.ResetEngineState();
  if (hooks_.statusIcon) hooks_.statusIcon(0);
  if (hooks_.activity) hooks_.activity(false);
  if (keep) {
    // An empty result is reported to the user just when it was meant to be kept; a discarded
    // stitch ends silently.
    if (!result.empty()) {
      const int dpi = StoredInt(Services().profile, "Settings", "CaptureDPI", 0);
      result.header().biXPelsPerMeter = dpi;
      result.header().biYPelsPerMeter = dpi;
      // A new history whose first step is "ids_open".
      AttachImage(std::move(result), {}, Zoom().denominator, Zoom().numerator, QLatin1Char('*') + windowTitle(), false,
                  Resolution());
    } else {
      ShowMessageBox(this, xlate_qstring("ids_stitchfail"), MessageIcon::Warning);
    }
  }
  UpdateImageLayout(255);
  viewport()->update();
  // Called last, when the picture and its layout are in place for whoever reacts to it.
  if (hooks_.stopped) hooks_.stopped();
}

CStitchView* CurrentLiveStitchView() { return Current(); }

// Clears the pointer without deleting the view, so the next caller gets null until another
// stitching view is created.
CStitchView* TakeCurrentLiveStitchView() { return std::exchange(Current(), nullptr); }

}  // namespace kestrix
