/*
 * Turns a window's picture or live camera into a scrolled, zoomed drawing and answers keys, wheel,
 * mouse and touch. Paint, zoom and ruler code start from Displayed and GetImageRect, which read
 * the shared live geometry for live kinds and picture_ with zoom_ for the others. Input ends in
 * SetZoom or in the scroll bars, whose changes come back through scrollContentsBy and OnScrolled
 * to tell the rulers the new origin. Work outside the view goes through optional hooks in
 * ViewServices, tested before they are called. The scaled cache, the scroll ranges and a running
 * segmentation depend on the current picture, so a change of picture or layout goes through
 * OnImageChanged or UpdateImageLayout, which bring them into line.
 */
#include "view/scope_view.h"

#include "view/scope_frame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QScreen>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>

#include "foundation/profile_store.h"
#include "imaging/ser_reader.h"
#include "foundation/screen_dpi.h"
#include "imaging/memory_budget.h"
#include "view/composite_dyeing.h"
#include "view/live_geometry.h"
#include "view/view_file_commands.h"
#include "view/zoom.h"
#include "win/clock.h"
#include "xlate.h"

namespace kestrix {

namespace {

// The workspace colour behind and around pictures.
const QColor kWorkspace(171, 171, 171);

// Without a profile the fallback is the answer, so callers need no null test of their own.
int ProfileInt(const ProfileStore* profile, const char* section, const char* value, int fallback) {
  return profile ? profile->GetProfileInt(section, value, fallback) : fallback;
}

}  // namespace

// One set of hooks for the program, made on the first call; views constructed without services of
// their own share it.
ViewServices& TheViewServices() {
  static ViewServices services;
  return services;
}

// The hooks called here receive the view before its grid is loaded, and a virtual call they make
// reaches this class's version, not a derived one's.
CScopeView::CScopeView(QWidget* frame, unsigned kind, ViewServices* services)
    : QAbstractScrollArea(frame), kind_(kind), frame_(frame), services_(services) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the viewport before a paint, so paintEvent must cover the whole area itself
  // with background bands and picture.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without this attribute no touch events would arrive and the touch cases of viewportEvent would
  // not run.
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  viewport()->setAutoFillBackground(false);
  const ViewServices& s = this->services();
  mouseMode_ = s.currentMouseMode;
  if (s.edition == Edition::kAstronomy) {
    // A stored value outside the range is pulled in: 5 becomes 2 and -1 becomes 0. Other editions
    // keep the member's initial 1.
    tftCompress_ = std::clamp(ProfileInt(s.profile, "Settings", "TftCompress", 1), 0, 2);
  }
  if (IsLiveKind(kind_)) {
    // A live view does not take over mode 6 from the program's current mode; it starts in mode 0.
    if (mouseMode_ == 6) mouseMode_ = 0;
  } else if (s.viewMade) {
    // Only views that are not live are announced, and the destructor's viewGone call has the same
    // condition, so the two calls pair up.
    s.viewMade(this, int(kind_));
  }
  // Every view, live ones too, holds measurements.
  if (s.measurement.attach) s.measurement.attach(this);
  gridMode_ = ReadGridMode(s.profile);
  gridLines_ = LoadGridLines(s.profile, gridMode_);
}

CScopeView::~CScopeView() {
  // The tool windows forget their view while the view is still whole.
  delete calibrationDialog_;
  ViewServices& s = services();
  // The engine's thread must not reach this view once it is gone, whoever closes first.
  if (IsLiveKind(kind_)) WithdrawLiveDyeing(*this);
  if (s.live.closeGuidePulse) s.live.closeGuidePulse(this);
  if (s.counting.closeWindows) s.counting.closeWindows(this);
  // A later view at this address must not find these steps.
  if (UndoStore* store = TheUndoStore()) store->RemoveUndoHistory(this);
  if (s.edition == Edition::kStandard && s.counting.releaseCountPane) s.counting.releaseCountPane(this);
  if (s.analysis.releaseProfile) s.analysis.releaseProfile(this);
  // This still calls counting hooks with the view through EndSegmentation, so it runs before the
  // measurements are detached and before viewGone.
  DropPicture();
  if (services().measurement.detach) services().measurement.detach(this);
  if (!IsLiveKind(kind_) && services().viewGone) services().viewGone(this);
  // The astronomy edition's live view keeps its reticle's place for the next start.
  if (s.edition == Edition::kAstronomy && kind_ == kVideoKind && s.profile && crossCirclePos_.x >= 0 &&
      crossCirclePos_.y >= 0) {
    // Written only when both coordinates are set; an unset place (-1) leaves the values stored
    // earlier as they are.
    s.profile->WriteProfileInt("Settings", "ptxDrawCrossCircle", crossCirclePos_.x);
    s.profile->WriteProfileInt("Settings", "ptyDrawCrossCircle", crossCirclePos_.y);
  }
}

ViewServices& CScopeView::services() const { return services_ ? *services_ : TheViewServices(); }

// The tickCount hook, when set, replaces the system clock for the paint timing.
uint32_t CScopeView::Ticks() const {
  return services().tickCount ? services().tickCount() : win::TickCount();
}

int CScopeView::ClientWidth() const { return viewport()->width(); }
int CScopeView::ClientHeight() const { return viewport()->height(); }

ViewPoint CScopeView::ScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Live kinds take their size from the shared live geometry, so picture_ and zoom_ have no effect
// on their layout or scroll ranges.
DisplayedSize CScopeView::Displayed() const {
  if (IsLiveKind(kind_)) {
    const LiveGeometry& g = TheLiveGeometry();
    return {GetLiveScaledWidth(g), GetLiveScaledHeight(g), true};
  }
  return DisplayedPictureSize(int(picture_.empty() ? 0 : picture_.width()),
                              int(picture_.empty() ? 0 : picture_.height()), zoom_, HasImage());
}

RECT CScopeView::GetImageRect() const { return ImageRect(Displayed(), ClientWidth(), ClientHeight()); }

// The old picture goes first because DropPicture also resets path, flags and crop origin; a caller
// sets those afterwards. Zoom and resolution survive, and 255 has both layout bits set, so the
// resolution held at this moment is passed on to the measurements and the rulers.
void CScopeView::SetPicture(Dib picture) {
  DropPicture();
  picture_ = std::move(picture);
  UpdateImageLayout(255);
}

void CScopeView::DropPicture() {
  picture_.reset();
  cropOrigin_ = {};
  ser_.reset();
  DropImageCaches();
  path_.clear();
  // Clears the selection and both modified marks together, without a title update.
  flags_ = 0;
  EndSegmentation();
}

void CScopeView::DropImageCaches() { cache_ = ScaledCache{}; }

// A missing counting hook counts as no counting window, so it does not block editing.
bool CScopeView::IsEditable() const {
  if (!HasImage() || kind_ == kSerKind || segmentation_ != 0) return false;
  const ViewServices& s = services();
  if (s.counting.autoCountAttached && s.counting.autoCountAttached(this)) return false;
  return !(s.mouseCounting.manual && s.mouseCounting.manual(this));
}

void CScopeView::OnImageChanged(bool markModified) {
  DropImageCaches();
  if (markModified) SetModified(true);
  viewport()->update();
  const ViewServices& s = services();
  if (s.analysis.profileShows && s.analysis.profileShows(this) && s.analysis.updateProfile) s.analysis.updateProfile();
  if (s.edition == Edition::kStandard && s.measurement.pictureChanged) s.measurement.pictureChanged(this);
  // The comparison views drop their copies of the old picture.
  if (s.browsing.refreshComparison) s.browsing.refreshComparison(this);
  // A view outside the active tab leaves the histogram pane alone, as the pane then belongs to
  // another view. Without the hook the view counts as active.
  if (!s.inActiveTab || s.inActiveTab(this)) UpdateHistogramPane(true);
  // A refresh of the segmentation's own display (the selection's labels) keeps it.
  if (markModified) EndSegmentation();
}

namespace {
int g_splitCounter = 0;  // the program's split identifiers
}  // namespace

// Mouse interaction: a finished split stroke takes the next identifier.
int NextSplitCounter() { return ++g_splitCounter; }

// Does nothing while a segmentation runs, as a handle other than 0 marks one. The identifier is
// taken only after segmentationInit succeeds, so a failed start uses up no number.
void CScopeView::BeginSegmentation() {
  if (segmentation_ != 0 || !HasImage()) return;
  UndoStore* store = TheUndoStore();
  // Split strokes are drawn into the picture itself, so the store must get the picture before the
  // segmentation starts.
  if (store) store->EnsureOriginalSnapshot(this, picture_);
  const auto& c = services().counting;
  if (!c.segmentationInit) return;
  segmentation_ = c.segmentationInit(picture_);
  if (segmentation_ == 0) return;
  ++g_splitCounter;
  if (c.splitAdd) c.splitAdd(segmentation_, picture_, g_splitCounter);
  if (store) {
    // The undo step carries the same number as the splitAdd call above, which ties the step to its
    // entry in the segmentation.
    store->SetSerialCounter(g_splitCounter);
    store->PushUndoStep(this, xlate_string("ids_objcount"), nullptr, kUndoSegmentStart, g_splitCounter);
  }
}

// May be called at any time: the selected ids are cleared and segmentationEnded is told even when
// nothing runs, while the rest needs a live handle.
void CScopeView::EndSegmentation() {
  segmentSelection_.clear();
  if (services().counting.segmentationEnded) services().counting.segmentationEnded(this);
  if (segmentation_ == 0) return;
  if (services().counting.segmentationFini) services().counting.segmentationFini(segmentation_);
  // Zeroed before the store and the change hook are called, so whoever asks the view from there
  // finds no segmentation and no handle that has been released.
  segmentation_ = 0;
  if (UndoStore* store = TheUndoStore()) store->DropSegmentationSteps(this);
  if (services().edition == Edition::kStandard && services().counting.segmentationChanged)
    services().counting.segmentationChanged(this);
}

// Moves the shared panes and dialogs over to this view. The count pane is given null for a live
// view, so it does not stay on the view that was active before.
void CScopeView::OnActivateView() {
  if (services().counting.moveManualCount) services().counting.moveManualCount(this);
  if (services().counting.refreshOtherCountDialogs) services().counting.refreshOtherCountDialogs(this);
  if (UndoStore* store = TheUndoStore()) store->ShowUndoHistory(this);
  if (services().measurement.activate) services().measurement.activate(this);
  if (services().edition == Edition::kStandard && services().counting.pointCountPane) {
    services().counting.pointCountPane(IsLiveKind(kind_) ? nullptr : this);
  }
  if (services().analysis.pointProfileWindow) services().analysis.pointProfileWindow(this);
  if (ShowsZoom()) ShowZoomInCombo();
  UpdateHistogramPane(true);
}

void CScopeView::UpdateHistogramPane(bool refresh) {
  // Live views feed the pane from their camera.
  if (IsLiveKind(kind_) || !services().analysis.histogram) return;
  // With `refresh` false an empty feed is sent, so the pane does not go on showing another
  // picture's histogram.
  services().analysis.histogram(refresh ? ComputeHistogramFeed(picture_) : HistogramFeed{});
}

// The range is what does not fit: a width of 2000 in a client of 800 gives 0 to 1200. A picture
// that fits gives 0 to 0, which also forces the scroll position to 0.
void CScopeView::SetScrollSizes(int width, int height) {
  horizontalScrollBar()->setRange(0, std::max(0, width - ClientWidth()));
  verticalScrollBar()->setRange(0, std::max(0, height - ClientHeight()));
}

// A size of 2000 gives pages of 200 and lines of 20. Callers run UpdateScrollSteps after this, so
// these steps last only where the client side is under 20 pixels.
void CScopeView::SetDefaultScrollSteps(int width, int height) {
  // A tenth of the size a page, a tenth of a page a line.
  const auto apply = [](QScrollBar* bar, int size) {
    bar->setPageStep(std::max(1, size / 10));
    bar->setSingleStep(std::max(1, size / 100));
  };
  apply(horizontalScrollBar(), width);
  apply(verticalScrollBar(), height);
}

void CScopeView::UpdateScrollSteps() {
  // Pages under 20 pixels keep the previous steps.
  const auto apply = [](QScrollBar* bar, int page) {
    // At 20 pixels the line step is just 1; below that the division would give 0 and the line keys
    // would not move the picture.
    if (page < 20) return;
    bar->setPageStep(page / 2);
    bar->setSingleStep(page / 20);
  };
  apply(horizontalScrollBar(), ClientWidth());
  apply(verticalScrollBar(), ClientHeight());
}

// The origin is negative once the picture's corner has left the client area: a rectangle starting
// at 0 and scrolled by 300 reports -300.
void CScopeView::NotifyOrigin() {
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  emit RulerOffsetChanged(r.left - s.x, r.top - s.y);
}

void CScopeView::ShowZoomInCombo() {
  if (!services().showZoom) return;
  if (IsLiveKind(kind_)) {
    const LiveGeometry& g = TheLiveGeometry();
    services().showZoom({g.zoomView, g.zoomPicture});
  } else {
    services().showZoom(zoom_);
  }
}

// Bit 1 renews ranges, steps, origin and zoom box; bit 2 hands the resolution to the measurements
// and rulers. Whatever the flags, the caches are dropped and a running segmentation ends, so this
// is no call for a mere repaint.
void CScopeView::UpdateImageLayout(int flags) {
  DropImageCaches();
  // The measurements' statistics read the picture as it is now.
  if (services().measurement.pictureChanged) services().measurement.pictureChanged(this);
  if (services().browsing.refreshComparison) services().browsing.refreshComparison(this);
  if ((flags & 2) && HasImage() && services().edition == Edition::kStandard) {
    if (services().measurement.setResolution) services().measurement.setResolution(this, resolution_);
    // A parent that is not a CScopeFrame gives null here, and such a view has no rulers to scale.
    if (auto* frame = qobject_cast<CScopeFrame*>(parentWidget())) frame->SetRulerScale(resolution_);
  }
  // Mouse interaction: a selection stays inside the picture.
  if ((flags & 1) && (flags_ & kSelectionFlag)) mouse_->ClampSelection();
  // The ranges come before NotifyOrigin, because shrinking a range can move the scroll position
  // the origin is computed from.
  if (flags & 1) {
    const DisplayedSize d = Displayed();
    SetScrollSizes(d.width, d.height);
    SetDefaultScrollSteps(d.width, d.height);
    UpdateScrollSteps();
    NotifyOrigin();
    ShowZoomInCombo();
  }
  viewport()->update();
  EndSegmentation();
}

void CScopeView::SetZoom(int numerator, int denominator) {
  const ZoomRatio zoom = ClampZoom({numerator, denominator});
  if (IsLiveKind(kind_)) {  // the zoom commands set the live zoom, centre kept
    // SetLiveZoom takes picture units first and view units second, so the two arguments change
    // places here.
    SetLiveZoom(denominator, numerator, false);
    return;
  }
  if (HasImage()) {
    const int w = int(picture_.width());
    const int h = int(picture_.height());
    const ViewPoint s = ScrollPosition();
    // The picture point at the window's centre has to be worked out with the old zoom and scroll
    // position, before zoom_ changes.
    const int cx = CentrePicturePoint(w, ClientWidth(), s.x, zoom_);
    const int cy = CentrePicturePoint(h, ClientHeight(), s.y, zoom_);
    const DisplayedSize before = Displayed();
    zoom_ = zoom;
    const DisplayedSize after = Displayed();
    // Two ratios can show the same size, as 1:1 and 100:100 do; then only zoom_ is replaced and
    // the signal sent.
    if (before.width != after.width || before.height != after.height) {
      DropImageCaches();
      // A scroll bar limits its value to its range, so the new ranges must be in place before the
      // centre is restored below.
      SetScrollSizes(after.width, after.height);
      SetDefaultScrollSteps(after.width, after.height);
      UpdateScrollSteps();
      horizontalScrollBar()->setValue(ScrollForCentre(cx, w, ClientWidth(), zoom_));
      verticalScrollBar()->setValue(ScrollForCentre(cy, h, ClientHeight(), zoom_));
      scrollOrigin_ = ScrollPosition();
      // Sent even if the scroll position ended where it was, since a new displayed size can move
      // the picture's corner by itself.
      NotifyOrigin();
      ShowZoomInCombo();
      viewport()->update();
    }
  } else {
    // Without a picture the ratio is kept and applies to the next one.
    zoom_ = zoom;
  }
  emit ZoomChanged(zoom_.numerator, zoom_.denominator);
}

void CScopeView::FitZoom(int mode) {
  int pw = 0, ph = 0;
  if (IsLiveKind(kind_)) {
    pw = GetLiveWidth();
    ph = GetLiveHeight();
  } else if (HasImage()) {
    pw = int(picture_.width());
    ph = int(picture_.height());
  }
  if (pw <= 0 || ph <= 0) return;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  FitInput in{.pictureWidth = pw, .pictureHeight = ph, .availableWidth = ClientWidth(),
              .availableHeight = ClientHeight(), .verticalBarWidth = bar, .horizontalBarHeight = bar};
  // The client area without scroll bars.
  if (horizontalScrollBar()->isVisible()) in.availableHeight += horizontalScrollBar()->height();
  if (verticalScrollBar()->isVisible()) in.availableWidth += verticalScrollBar()->width();
  const int p = FitZoomPercent(in, mode);
  // An answer of 0 or less leaves the zoom as it is.
  if (p > 0) SetZoom(p, 100);
}

// Negative values are fit modes, not percentages; others are taken over 100, so 150 becomes
// 150:100.
void CScopeView::SetZoomPercent(int percent) {
  if (percent < 0) {
    FitZoom(percent);
  } else {
    SetZoom(percent, 100);
  }
}

bool CScopeView::GestureZoom(int distance, int screenHeight) {
  if (screenHeight <= 0) return false;
  // Half the screen height is worth 100 percent, cut to whole tens. On a screen 1080 high a spread
  // of 100 gives 18 and so 10; a spread of 50 gives 9 and so 0, which is reported as no step.
  const int step = (distance * 200 / screenHeight / 10) * 10;
  if (step == 0) return false;
  double ratio = double(zoom_.numerator) / zoom_.denominator;
  if (IsLiveKind(kind_)) {
    const LiveGeometry& g = TheLiveGeometry();
    // A picture part of 0 is replaced by 1 to avoid dividing by zero.
    ratio = double(g.zoomView) / (g.zoomPicture == 0 ? 1 : g.zoomPicture);
  }
  const int current = int(int64_t(ratio * 10000) / 100);
  // A sum of 0 or less is not passed on, as SetZoomPercent would read a negative one as a fit
  // mode. The step still counts as taken and true is returned.
  if (step + current > 0) SetZoomPercent(step + current);
  return true;
}

void CScopeView::ScrollByDelta(ViewPoint delta) {
  // A direction can be panned when its range is not empty; whether the bar is visible plays no
  // part.
  const bool hBar = horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum();
  const bool vBar = verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
  const ViewPoint p = PanScrollPosition(ScrollPosition(), delta, hBar, vBar);
  if (delta == ViewPoint{}) return;
  horizontalScrollBar()->setValue(p.x);
  verticalScrollBar()->setValue(p.y);
  // Usually finds nothing left to do, because setValue has already come through scrollContentsBy.
  OnScrolled(false);
}

// scrollOrigin_ is the last position reported, so the several paths that lead here do not repeat
// the same origin to the rulers; `forced` sends it regardless.
void CScopeView::OnScrolled(bool forced) {
  const ViewPoint s = ScrollPosition();
  if (!forced && s == scrollOrigin_) return;
  scrollOrigin_ = s;
  NotifyOrigin();
}

void CScopeView::scrollContentsBy(int, int) {
  viewport()->update();
  OnScrolled(false);
}

void CScopeView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const DisplayedSize d = Displayed();
  SetScrollSizes(d.width, d.height);
  // The default steps are not renewed here, since they depend on the picture's size and not on the
  // window's.
  UpdateScrollSteps();
  NotifyOrigin();
}

// Only image, stitch and EDF views carry the mark, and the title is renewed only when the mark
// really changes. Turning it on repaints views of every kind.
void CScopeView::SetModified(bool on) {
  if (kind_ == kImageKind || kind_ == kStitchKind || kind_ == kEdfKind) {
    const uint32_t before = flags_;
    flags_ = on ? (flags_ | kPictureModified) : (flags_ & ~kPictureModified);
    if (flags_ != before) UpdateTitle();
  }
  if (on) viewport()->update();
}

bool CScopeView::NeedsBufferedPaint() const {
  // Works on a copy, so the states filled in below do not stay behind in overlays_.
  OverlayState s = overlays_;
  s.selection = (flags_ & kSelectionFlag) != 0;
  s.rubberBand = (flags_ & kRubberBandFlag) != 0;
  s.liveCamera = kind_ == kVideoKind;
  s.gridMode = gridMode_;
  s.astronomyEdition = services().edition == Edition::kAstronomy;
  if (services().measurement.visibleObjects) s.layerObjects = services().measurement.visibleObjects(this);
  // The namespace is needed: the bare name would find this member function, which takes no
  // arguments.
  return kestrix::NeedsBufferedPaint(s);
}

void CScopeView::PaintPicture(QPainter& painter) {
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  const int pw = int(picture_.width());
  const int ph = int(picture_.height());
  const VisiblePart part =
      ComputeVisiblePart(r.right - r.left, r.bottom - r.top, pw, ph, zoom_, ClientWidth(), ClientHeight(), s);
  // The visible part is measured from the image rectangle's corner; adding that corner and
  // subtracting the scroll position gives client coordinates. With a corner of 0 and a scroll of
  // 300, a part starting at 300 lands at 0.
  const QRect destination(part.destination.left + r.left - s.x, part.destination.top + r.top - s.y,
                          part.destination.right - part.destination.left,
                          part.destination.bottom - part.destination.top);
  if (scaledCacheEnabled_) {
    // A cache of the whole picture serves any scroll position, a partial one only the very same
    // source rectangle. Zoom and pixels are not compared, so code that changes either must call
    // DropImageCaches.
    const bool reusable = cache_.valid() && (cache_.whole || (cache_.source.left == part.source.left &&
                                                              cache_.source.top == part.source.top &&
                                                              cache_.source.right == part.source.right &&
                                                              cache_.source.bottom == part.source.bottom));
    if (!reusable) {
      cache_ = BuildScaledCache(picture_, part.source, destination.width(), destination.height(),
                                services().imageInterp, ImageMemoryBudget());
    }
  }
  DrawPictureWithCache(painter, picture_, scaledCacheEnabled_ ? &cache_ : nullptr, part.source, destination);
}

bool CScopeView::HasContent() const {
  if (IsLiveKind(kind_)) return services().live.engine && services().live.engine(this) != nullptr;
  return HasImage();
}

// The engine draws the newest frame straight into the paint; before the first
// frame the picture area is black.
void CScopeView::PaintLive(QPainter& painter, HVgrab engine) {
  const LiveGeometry& g = TheLiveGeometry();
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  const VisiblePart part = ComputeVisiblePart(r.right - r.left, r.bottom - r.top, GetLiveWidth(g), GetLiveHeight(g),
                                              {g.zoomView, g.zoomPicture}, ClientWidth(), ClientHeight(), s);
  // Right and bottom are shifted as well, because this rectangle holds edges where PaintPicture's
  // QRect holds a width and height.
  const VgrabRect destination{part.destination.left + r.left - s.x, part.destination.top + r.top - s.y,
                              part.destination.right + r.left - s.x, part.destination.bottom + r.top - s.y};
  const VgrabRect source{part.source.left, part.source.top, part.source.right, part.source.bottom};
  VgrabDrawRecord record;
  // The record points to local rectangles, so it is valid only during the draw call below.
  record.area = &destination;
  record.destination = &destination;
  record.source = &source;
  record.live_width = GetLiveWidth(g);
  record.live_height = GetLiveHeight(g);
  record.zoom_numerator = g.zoomView;
  record.zoom_denominator = g.zoomPicture;
  record.mode = 1;
  if (vgrab_draw_gdi(engine, &painter, &record, nullptr) == 1) {
    // The edges are exclusive but a QRect built from two points includes its last pixel, hence the
    // -1: edges 0 and 800 fill pixels 0 to 799.
    painter.fillRect(QRect(QPoint(destination.left, destination.top), QPoint(destination.right - 1, destination.bottom - 1)),
                     Qt::black);
  }
}

// Paints from back to front: background, picture or live frame, grid, calibration, overlays,
// measurements, counting marks, then selection and cross lines. Moving a step changes what covers
// what.
void CScopeView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  // Runs before the tab test, so a live view's mirrors are refreshed even when the view itself is
  // not in the active tab.
  if (IsLiveKind(kind_) && services().browsing.refreshMirrors) services().browsing.refreshMirrors(this);
  if (services().inActiveTab && !services().inActiveTab(this)) return;
  const uint32_t t0 = Ticks();
  const RECT r = GetImageRect();
  const ViewPoint s = ScrollPosition();
  // Without content the picture rectangle is empty, leaving the whole viewport to the workspace
  // colour.
  const QRect picture =
      HasContent() ? QRect(r.left - s.x, r.top - s.y, r.right - r.left, r.bottom - r.top) : QRect();
  for (const QRect& band : BackgroundBands(viewport()->rect(), picture, QRect())) {
    painter.fillRect(band, kWorkspace);
  }
  if (IsLiveKind(kind_)) {
    if (HVgrab engine = services().live.engine ? services().live.engine(this) : nullptr) PaintLive(painter, engine);
  } else if (HasImage() && DrawsPicture()) {
    PaintPicture(painter);
  }
  if (HasContent()) PaintGrid(painter);
  if (HasContent()) PaintCalibration(painter);
  // Live areas and reticles.
  if (HasContent()) PaintViewOverlays(painter, *this);
  if (NeedsBufferedPaint() && services().measurement.draw) services().measurement.draw(this, painter);
  if (HasContent() && services().mouseCounting.drawManualMarks) {
    // The marks are drawn relative to the picture's corner; the restore keeps the shift away from
    // the selection and cross lines that follow.
    painter.save();
    painter.translate(r.left - s.x, r.top - s.y);
    services().mouseCounting.drawManualMarks(this, painter, mouse_->CurrentZoom());
    painter.restore();
  }
  // Mouse interaction: the cross lines over everything.
  mouse_->PaintSelection(painter);
  mouse_->PaintCrossLines(painter);
  if (services().debugLevel >= 1) timing_.Record(t0, Ticks(), services().debugLevel);
}

void CScopeView::keyPressEvent(QKeyEvent* event) {
  // Noted before the key is classified, so keys handed on to the base class are tracked too.
  sideKeys_.Press(event->nativeScanCode());
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  const ViewKeyAction action = ClassifyViewKey(event->key(), keypad, ctrl);
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  switch (action) {
    // Returns at once, so the base class decides whether the event is accepted; the other cases
    // reach the accept at the end.
    case ViewKeyAction::kDefault: QAbstractScrollArea::keyPressEvent(event); return;
    case ViewKeyAction::kSwallow: break;
    case ViewKeyAction::kPageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case ViewKeyAction::kPageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case ViewKeyAction::kLineUp: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case ViewKeyAction::kLineDown: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case ViewKeyAction::kLineLeft: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case ViewKeyAction::kLineRight: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case ViewKeyAction::kHome: v->setValue(0); break;
    case ViewKeyAction::kEnd: v->setValue(v->maximum()); break;
    case ViewKeyAction::kFitWindow: FitZoom(kFitWindow); break;
    case ViewKeyAction::kZoomIn:
    case ViewKeyAction::kZoomOut:
      if (services().zoomStep) services().zoomStep(this, action == ViewKeyAction::kZoomIn ? 1 : -1);
      break;
    default:
      // The remaining actions are the fixed zooms, whose percentage FixedZoomPercent supplies.
      if (HasImage()) SetZoom(FixedZoomPercent(action), 100);
      break;
  }
  event->accept();
}

void CScopeView::keyReleaseEvent(QKeyEvent* event) {
  sideKeys_.Release(event->nativeScanCode());
  QAbstractScrollArea::keyReleaseEvent(event);
}

// Once focus is gone the releases go to another widget, so keys still held would otherwise stay
// marked as pressed.
void CScopeView::focusOutEvent(QFocusEvent* event) {
  sideKeys_.Clear();
  QAbstractScrollArea::focusOutEvent(event);
}

// With ctrlZoom off the wheel zooms in any case; with it on, only together with Ctrl, and a plain
// turn scrolls.
void CScopeView::wheelEvent(QWheelEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (!services().ctrlZoom || ctrl) {
    const int delta = event->angleDelta().y();
    // Only the sign counts: deltas of 120 and 240 are both one step in. A purely horizontal turn
    // has 0 here and is accepted without effect.
    if (delta != 0 && services().zoomStep) services().zoomStep(this, delta > 0 ? 1 : -1);
    event->accept();
    return;
  }
  // Qt scrolls differently when modifiers are held, by pages with Shift for example, so the base
  // class gets a copy without them.
  QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                    event->buttons(), Qt::NoModifier, event->phase(), event->inverted());
  QAbstractScrollArea::wheelEvent(&plain);
  // The base class answered on the copy; its answer has to go back to the real event so that an
  // unused turn can pass to the parent.
  event->setAccepted(plain.isAccepted());
}

// Mouse interaction.
namespace {
uint32_t MouseKeyFlags(const QMouseEvent* e) {
  return uint32_t(e->modifiers() & Qt::ShiftModifier ? kMouseShift : 0) |
         uint32_t(e->modifiers() & Qt::ControlModifier ? kMouseControl : 0);
}
}  // namespace

// The middle button alone fits the picture to the window; with Shift or Ctrl it shows it at 100
// percent.
void CScopeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
      if (HasImage()) SetZoom(100, 100);
    } else {
      FitZoom(kFitWindow);
    }
    event->accept();
    return;
  }
  // Mouse interaction.
  const ViewPoint client{event->position().toPoint().x(), event->position().toPoint().y()};
  // False from LButtonDown means the press is used up; true lets it go on to the base class.
  // HandleLButtonUp answers the same way on release.
  if (event->button() == Qt::LeftButton && !mouse_->LButtonDown(MouseKeyFlags(event), client)) {
    event->accept();
    return;
  }
  if (event->button() == Qt::RightButton) mouse_->RButtonDown(MouseKeyFlags(event), client);
  QAbstractScrollArea::mousePressEvent(event);
}

void CScopeView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  mouse_->HandleMouseMove(true, MouseKeyFlags(event), {p.x(), p.y()});
  event->accept();
}

void CScopeView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (!mouse_->HandleLButtonUp(MouseKeyFlags(event), {p.x(), p.y()}, true)) {
      event->accept();
      return;
    }
  } else if (event->button() == Qt::RightButton) {
    mouse_->RButtonUp(MouseKeyFlags(event), {p.x(), p.y()});
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

// This message is sent to the view itself, so it arrives here and not in viewportEvent, which sees
// the viewport's events.
bool CScopeView::event(QEvent* event) {
  if (event->type() == QEvent::Type(kViewCancelModeMessage)) {
    OnCancelMode(*this);
    return true;
  }
  return QAbstractScrollArea::event(event);
}

bool CScopeView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
      const auto* touch = static_cast<QTouchEvent*>(event);
      std::vector<QPointF> points;
      for (const QEventPoint& p : touch->points()) {
        // Lifted fingers are left out, so when one of two goes up the gesture continues with a
        // single point.
        if (p.state() != QEventPoint::Released) points.push_back(p.position());
      }
      const TouchGestures::Action a = touch_.Update(points, event->type() == QEvent::TouchBegin);
      if (a.kind == TouchGestures::Action::kPan) ScrollByDelta(a.delta);
      if (a.kind == TouchGestures::Action::kZoom) {
        const QScreen* s = screen();
        // The spread is marked as taken only when it made a step, so a slow pinch is not used up
        // by updates too small to zoom.
        if (s && GestureZoom(a.distance, s->geometry().height())) touch_.ZoomTaken();
      }
      // A touch begin that is not accepted gets no further updates from Qt, and mouse events would
      // be made from it instead.
      event->accept();
      return true;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      touch_.End();
      event->accept();
      return true;
    default:
      return QAbstractScrollArea::viewportEvent(event);
  }
}

void CScopeView::StartPanning(QPoint start) { panTracker_.TrackRubberBand(viewport(), start); }

void CScopeView::ShowSelection(bool shown) {
  // An unchanged state returns early and saves a repaint.
  if (shown == ((flags_ & kSelectionFlag) != 0)) return;
  flags_ = shown ? (flags_ | kSelectionFlag) : (flags_ & ~kSelectionFlag);
  viewport()->update();
}

void CScopeView::OnMeasurementEvent(int event) {
  const ViewServices& s = services();
  if (event == kCurrentLayerChangedEvent) {
    // A missing hook counts as no current layer.
    const bool layer = s.measurement.hasCurrentLayer && s.measurement.hasCurrentLayer(this);
    if (!layer) {
      // The tool has nothing to work on any more.
      if (mouseMode_ == kMouseModeTool) mouseMode_ = kMouseModeTrack;
    } else {
      // A current layer and a picture selection exclude each other: select mode falls back to
      // tracking and a shown selection is cleared.
      if (mouseMode_ == kMouseModeImageSelect) {
        if (s.clearPendingSelection) s.clearPendingSelection();
        mouseMode_ = kMouseModeTrack;
      }
      if (flags_ & kSelectionFlag) {
        // Cleared before the hook below runs, so the counting region is renewed with the selection
        // already gone.
        flags_ &= ~kSelectionFlag;
        if (s.counting.updateSegmentationRoi) s.counting.updateSegmentationRoi(this);
      }
    }
    viewport()->update();
  }
  // Changed objects skip the mode handling above and come straight here; both events renew the
  // profile, but only while it shows this view.
  if ((event == kObjectsChangedEvent || event == kCurrentLayerChangedEvent) && s.analysis.profileShows &&
      s.analysis.profileShows(this) && s.analysis.updateProfile) {
    s.analysis.updateProfile();
  }
}

}  // namespace kestrix
