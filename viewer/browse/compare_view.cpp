/*
 * Shows two to four pictures in panes that share one zoom and one scroll position, and adds the
 * frame around them and the command that picks them. SetImages takes borrowed view pointers and
 * sizes everything by the first pane; ForgetView clears a pointer once its view goes and asks for
 * the window to close when fewer than two remain. After a zoom or a resize the order is
 * UpdateScrollBars, ClampScroll, SetBarPositions, because bars take room from the viewport and the
 * viewport limits the scroll. Painting runs from paintEvent to DrawPane, which lets the capture
 * engine draw a live pane and draws a still from its view or a cached copy. RunCompare gathers
 * candidates, has them chosen, and hands the result to a new CCompareFrame.
 */
#include "browse/compare_view.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "app_services.h"
#include "browse/frame_close_commands.h"
#include "colorref.h"
#include "command_routing.h"
#include "compare_dlg.h"
#include "draw_helpers.h"
#include "imaging/memory_budget.h"
#include "main_frame.h"
#include "open_image_views.h"
#include "pixwork/pixwork.h"
#include "screen_dpi.h"
#include "status_bar_more_click.h"
#include "tab_group_area.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_file_commands.h"
#include "view/view_paint.h"
#include "view/view_services.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The frame width the split bars take, at 96 DPI.
constexpr int kSplitWidth96 = 4;
// The application-workspace grey the image views stand on too.
const QColor kWorkspace(171, 171, 171);

constexpr int kCmdZoomIn = 30981;
constexpr int kCmdZoomOut = 30982;
constexpr int kCmdActualSize = 30780;
// Reported as enabled and checked at all times; RunCommand takes it as handled and changes
// nothing.
constexpr int kCmdTrack = 30775;

// The zoom and fit commands: a fixed zoom, or a fit mode.
struct ZoomCommand {
  int id;
  int numerator;
  int denominator;
  int fit;  // 0: the fixed zoom
};
// Several ids may stand for one zoom, but each id appears once, as FindZoomCommand stops at the
// first match. Fit entries carry 0/0, which SetZoom refuses, so RunCommand has to test the fit
// field before it uses the ratio.
constexpr ZoomCommand kZoomCommands[] = {
    {230, 100, 100, 0},   {kCmdActualSize, 100, 100, 0}, {31179, 100, 100, 0}, {31425, 0, 0, -3},
    {30779, 0, 0, -3},    {31187, 0, 0, -3},             {31185, 0, 0, -1},    {31186, 0, 0, -2},
    {31384, 10, 100, 0},  {31385, 20, 100, 0},           {31176, 25, 100, 0},  {31177, 50, 100, 0},
    {31178, 75, 100, 0},  {31180, 150, 100, 0},          {31181, 200, 100, 0}, {31182, 300, 100, 0},
    {31183, 400, 100, 0}, {31412, 50, 100, 0},           {31411, 33, 100, 0},  {31413, 25, 100, 0},
    {31414, 20, 100, 0},
};

// The pointer leads into the constant table and so stays valid; null means the id is no zoom
// command.
const ZoomCommand* FindZoomCommand(int id) {
  for (const ZoomCommand& c : kZoomCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// The list of living comparison views in order of creation. The constructor adds to it and the
// destructor takes out, with no lock, so it belongs to the GUI thread like the widgets themselves.
std::vector<CCompareView*>& Views() {
  static std::vector<CCompareView*> views;
  return views;
}

bool IsDeep(int bits) { return DibIsDeepBitCount(bits); }

// Asked for at each paint rather than stored, so a change of theme shows with the next repaint.
QColor Background() { return IsSchemeStyle() ? ToQColor(GetThemeBackColor()) : kWorkspace; }

// The null test comes first because ForgetView leaves panes without a view.
bool ShowsLive(const ComparePane& pane) { return pane.view && IsLiveKind(pane.view->Kind()); }

// The size of a 24-bit picture whose rows are padded to four bytes: a width of 5 gives 15 bytes,
// padded to 16, times the height. The sum is done in 64 bits so that a large zoomed size can't
// overflow before it is compared with the memory budget.
uint64_t Rgb24Bytes(int width, int height) {
  return uint64_t((uint64_t(width) * 3 + 3) & ~uint64_t(3)) * uint64_t(height);
}

// Stands in for the compare dialog while it is set; when empty, RunCompare opens CCompareDlg.
std::function<std::vector<CScopeView*>(CScopeView&, const std::vector<CScopeView*>&)> g_chooser;

}  // namespace

// Splits the client area into two panes, or into a grid of four for any other count, so three
// pictures leave the last cell unused. Halves round down and the right and bottom panes run to the
// edge, taking the odd pixel: 405 wide with a split of 4 gives 200 on the left, the bar at 200 and
// 201 on the right.
CompareLayout ComparePaneLayout(const QRect& client, size_t count, int split) {
  CompareLayout out;
  const int l = client.left(), t = client.top(), w = client.width(), h = client.height();
  const int r = l + w, b = t + h;
  const int halfW = (w - split) / 2;
  const int halfH = (h - split) / 2;
  // Takes exclusive right and bottom edges, whereas QRect's own right() and bottom() lie one pixel
  // further in.
  const auto rect = [](int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
  };
  out.verticalBar = QRect(l + halfW, t, split, h);
  // The horizontal bar stays an empty rectangle here, which paintEvent skips.
  if (count == 2) {
    out.panes = {rect(l, t, l + halfW, b), rect(l + split + halfW, t, r, b)};
    return out;
  }
  out.panes = {rect(l, t, l + halfW, t + halfH), rect(l + split + halfW, t, r, t + halfH),
               rect(l, t + split + halfH, l + halfW, b), rect(l + split + halfW, t + split + halfH, r, b)};
  out.horizontalBar = QRect(l, t + halfH, w, split);
  return out;
}

// ---- The view ----

CCompareView::CCompareView(QWidget* parent, ViewServices* services)
    : QAbstractScrollArea(parent), services_(services), tracker_(new CScrollTracker(this, this)) {
  // Registered from the start, though a view counts as live only once SetImages has given it a
  // live pane.
  Views().push_back(this);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  // paintEvent covers the whole viewport itself, with panes, bands around the pictures and split
  // bars, so Qt need not fill it beforehand.
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnBarAction(bar, action); });
    // A bar moved by the user writes its value into the scroll position. While settingBars_ is set
    // the view is adjusting the bars itself, and writing back would replace the scroll position
    // with a value still bound by an old range.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      if (settingBars_) return;
      (bar == horizontalScrollBar() ? scrollX_ : scrollY_) = value;
      viewport()->update();
    });
  }
}

CCompareView::~CCompareView() {
  std::vector<CCompareView*>& views = Views();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

// The reference is to the living list, so a caller whose calls may create or destroy comparison
// views must walk a copy.
const std::vector<CCompareView*>& CCompareView::All() { return Views(); }

// With several live comparisons open this is the oldest one.
CCompareView* CCompareView::LiveCompareView() {
  for (CCompareView* v : Views())
    if (v->IsLiveCompareView()) return v;
  return nullptr;
}

bool CCompareView::IsLiveCompareView() const { return std::any_of(panes_.begin(), panes_.end(), ShowsLive); }

// A view made without services of its own falls back on the application's shared ones, so callers
// need no null test.
ViewServices& CCompareView::services() const { return services_ ? *services_ : TheViewServices(); }

int CCompareView::SplitWidth() { return ScaleX(kSplitWidth96); }

CompareLayout CCompareView::Layout() const {
  return ComparePaneLayout(viewport()->rect(), panes_.size(), SplitWidth());
}

// The width of the left pane, the narrower one when the split leaves an odd pixel; zoom, clamping
// and fitting all use it so that both panes scroll alike.
int CCompareView::PaneWidth() const { return (viewport()->width() - SplitWidth()) / 2; }

int CCompareView::PaneHeight() const {
  const int h = viewport()->height();
  return panes_.size() == 2 ? h : (h - SplitWidth()) / 2;
}

// The reference size at the current zoom, rounded by MulDiv: 641 wide at 50/100 becomes 321. All
// panes use this one size, whatever their own pictures measure.
QSize CCompareView::Zoomed() const {
  return {MulDiv(referenceWidth_, zoomNumerator_, zoomDenominator_),
          MulDiv(referenceHeight_, zoomNumerator_, zoomDenominator_)};
}

// Counts two pictures and the split across, and the same downwards in the grid of four. While this
// holds there is nothing to drag, so the cursor stays an arrow and a press starts no tracking.
bool CCompareView::PicturesFit() const {
  const QSize z = Zoomed();
  const int g = SplitWidth(), w = viewport()->width(), h = viewport()->height();
  const bool across = w >= g + 2 * z.width();
  return panes_.size() == 2 ? across && h >= z.height() : across && h >= g + 2 * z.height();
}

void CCompareView::SetImages(std::vector<ComparePane> panes) {
  panes_.swap(panes);
  // Live views stand in no list of views; any view is forgotten at the latest as it
  // is destroyed (only its address is compared then).
  for (const ComparePane& p : panes_)
    if (p.view) connect(p.view, &QObject::destroyed, this, [this](QObject* gone) { ForgetView(gone); });
  // The size stays 0 x 0 if the first pane has no view or no picture, and ZoomToFit then leaves
  // the zoom alone.
  referenceWidth_ = referenceHeight_ = 0;
  if (!panes_.empty() && panes_.front().view) {
    const CScopeView* first = panes_.front().view;
    if (IsLiveKind(first->Kind())) {
      referenceWidth_ = GetLiveWidth();
      referenceHeight_ = GetLiveHeight();
    } else if (first->HasImage()) {
      referenceWidth_ = int(first->Picture().width());
      referenceHeight_ = int(first->Picture().height());
    }
  }
  // Mode -4 returns early when the pictures already fit or the size is unknown, and SetZoom
  // returns early on an equal ratio. The bars and the scroll must therefore be brought up to date
  // below in any case.
  ZoomToFit(-4);
  UpdateScrollBars();
  ClampScroll();
  SetBarPositions();
  viewport()->update();
}

// Mode -1 fits the width, -2 the height and -3 both, enlarging if need be; -4 fits both but never
// enlarges. Percentages are cut, not rounded, so the result does not outgrow the pane: 640 x 480
// in a 200 x 200 pane gives 31 and 41, and at 31 % the picture is 198 wide.
void CCompareView::ZoomToFit(int mode) {
  // A live picture whose size is not known yet has nothing to fit.
  if (referenceWidth_ <= 0 || referenceHeight_ <= 0) return;
  const auto fitWidth = int(float(PaneWidth()) / float(referenceWidth_) * 100.0f);
  const auto fitHeight = int(float(PaneHeight()) / float(referenceHeight_) * 100.0f);
  int percent = 0;
  switch (mode) {
    case -1: percent = fitWidth; break;
    case -2: percent = fitHeight; break;
    case -3: percent = std::min(fitWidth, fitHeight); break;
    case -4:
      percent = std::min(fitWidth, fitHeight);
      if (percent > 100) return;
      break;
    default: return;
  }
  // A window smaller than a hundredth of the picture still shows it at 1 %.
  SetZoom(std::max(1, percent), 100);
}

// Changes the zoom about the middle of the visible part. Non-positive terms are refused, since the
// ratio is also used inverted as a divisor.
void CCompareView::SetZoom(int numerator, int denominator) {
  if (numerator <= 0 || denominator <= 0) return;
  // Compares the ratios by cross-multiplying in 64 bits, so 50/100 and 1/2 count as equal and an
  // unchanged zoom keeps its cached pictures.
  if (int64_t(numerator) * zoomDenominator_ == int64_t(denominator) * zoomNumerator_) return;
  const QSize before = Zoomed();
  // The middle of what is shown, in unzoomed picture pixels. With a 200 wide pane on a 1000 wide
  // picture at 100 % and a scroll of 300 it is 100 + 300 = 400; at 200 % that point lies at 800,
  // so the new scroll is 800 - 100 = 700.
  const int centreX = MulDiv(std::min(before.width(), PaneWidth()) / 2 + scrollX_, zoomDenominator_, zoomNumerator_);
  const int centreY = MulDiv(std::min(before.height(), PaneHeight()) / 2 + scrollY_, zoomDenominator_, zoomNumerator_);
  zoomNumerator_ = numerator;
  zoomDenominator_ = denominator;
  // Scaled copies are made for one zoom, so they go before anything can be painted at the new one.
  DropPictures();
  // Must precede the new scroll position: a bar that comes or goes changes the viewport, and
  // PaneWidth and PaneHeight with it.
  UpdateScrollBars();
  const QSize after = Zoomed();
  scrollX_ = std::max(0, MulDiv(centreX, numerator, denominator) - std::min(after.width(), PaneWidth()) / 2);
  scrollY_ = std::max(0, MulDiv(centreY, numerator, denominator) - std::min(after.height(), PaneHeight()) / 2);
  ClampScroll();
  FinishZoom();
}

void CCompareView::FinishZoom() {
  SetBarPositions();
  if (services().showZoom) services().showZoom({zoomNumerator_, zoomDenominator_});
  emit ZoomChanged();
  viewport()->update();
}

// Reports the zoom again when the frame's tab becomes active, because the display it goes to may
// have been showing another view's zoom.
void CCompareView::OnActivateView() {
  if (services().showZoom) services().showZoom({zoomNumerator_, zoomDenominator_});
}

// At the end of the zoom steps NextZoomStep gives nothing and the zoom stays as it is.
void CCompareView::ZoomStep(int direction) {
  if (const std::optional<ZoomRatio> next = NextZoomStep(Zoom(), direction))
    SetZoom(next->numerator, next->denominator);
}

// The delta is how far the picture moves, the opposite of the scroll position: a delta of -50 at
// scroll 100 leads to 150. Negative positions stop at 0 here and the far end is left to
// ClampScroll, so callers may overshoot.
void CCompareView::ScrollBy(ViewPoint delta) {
  const int x = std::max(0, scrollX_ - delta.x);
  const int y = std::max(0, scrollY_ - delta.y);
  if (x == scrollX_ && y == scrollY_) return;
  scrollX_ = x;
  scrollY_ = y;
  ClampScroll();
  SetBarPositions();
  viewport()->update();
}

// Pulls the scroll back so that no empty space shows past the far edge: 500 zoomed pixels in a 200
// wide pane allow at most 300. A picture smaller than the pane ends at 0 and is centred by
// PictureRect instead.
void CCompareView::ClampScroll() {
  const QSize z = Zoomed();
  const int visibleWidth = std::min(z.width(), PaneWidth());
  const int visibleHeight = std::min(z.height(), PaneHeight());
  if (scrollX_ + visibleWidth > z.width()) scrollX_ = std::max(0, z.width() - visibleWidth);
  if (scrollY_ + visibleHeight > z.height()) scrollY_ = std::max(0, z.height() - visibleHeight);
}

// Decides which bars are needed, then sets their pages and ranges. The scroll position itself is
// left for ClampScroll and SetBarPositions.
void CCompareView::UpdateScrollBars() {
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int g = SplitWidth();
  const bool hadHorizontal = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool hadVertical = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  // The viewport as it would be without bars. Deciding from the present size would let a bar that
  // is already shown argue for itself.
  const int w0 = viewport()->width() + (hadVertical ? thickness : 0);
  int h0 = viewport()->height() + (hadHorizontal ? thickness : 0);
  const QSize z = Zoomed();
  const bool across = w0 >= g + 2 * z.width();
  bool horizontal = true, vertical = true;
  if (panes_.size() == 2) {
    // With two panes, a horizontal bar may bring the vertical one along by taking height. At 200
    // high with 17 pixel bars, a picture 190 high fits alone, but not once the bar has taken its
    // share, as 200 < 190 + 17. If neither direction fits, both bars stay on.
    if (z.height() <= h0 || across) {
      horizontal = !across;
      vertical = across ? h0 < z.height() : h0 < z.height() + thickness;
    }
  } else {
    const bool down = h0 >= g + 2 * z.height();
    if (across) {
      horizontal = false;
      vertical = !down;
    } else if (down) {
      vertical = h0 < thickness + 2 * z.height() + g;
    }
  }
  // From here on h0 is the height left beside the horizontal bar; the width is reduced for the
  // vertical bar where its page is worked out.
  if (horizontal) h0 -= thickness;
  settingBars_ = true;
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // One page is one pane, not the whole viewport. The floor of 1 keeps the page valid in a window
  // smaller than its split bars.
  const int verticalPage = std::max(1, panes_.size() == 2 ? h0 : (h0 - g) / 2);
  const int horizontalPage = std::max(1, (vertical ? w0 - g - thickness : w0 - g) / 2);
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // The bar spans the zoomed picture; its largest position leaves one page shown.
  h->setPageStep(horizontalPage);
  h->setRange(0, horizontal ? std::max(0, z.width() - horizontalPage) : 0);
  v->setPageStep(verticalPage);
  v->setRange(0, vertical ? std::max(0, z.height() - verticalPage) : 0);
  if (!horizontal) h->setValue(0);
  if (!vertical) v->setValue(0);
  settingBars_ = false;
}

// Moves only the bars that are shown; a hidden bar has the range 0 to 0 and stays there.
void CCompareView::SetBarPositions() {
  settingBars_ = true;
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) horizontalScrollBar()->setValue(scrollX_);
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) verticalScrollBar()->setValue(scrollY_);
  settingBars_ = false;
}

// Lines move a twentieth of the page, pages half of it; the thumb and the ends as Qt
// has set them.
void CCompareView::OnBarAction(QScrollBar* bar, int action) {
  // Qt sends actionTriggered after it has moved the slider position but before that becomes the
  // value, so setting the position again replaces Qt's own step. With a page of 200 a line moves
  // 10 and a page click 100.
  const int page = bar->pageStep();
  const int from = bar->value();
  int to = bar->sliderPosition();
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: to = from + page / 20; break;
    case QAbstractSlider::SliderSingleStepSub: to = from - page / 20; break;
    case QAbstractSlider::SliderPageStepAdd: to = from + page / 2; break;
    case QAbstractSlider::SliderPageStepSub: to = from - page / 2; break;
    default: return;
  }
  bar->setSliderPosition(std::clamp(to, bar->minimum(), bar->maximum()));
}

void CCompareView::scrollContentsBy(int, int) {
  // The scroll position follows the bars' values (see the constructor).
}

// Copies are built again by DrawPane when a pane is next painted, so dropping them costs time but
// loses nothing.
void CCompareView::DropPictures() {
  for (ComparePane& p : panes_) p.ReleaseImageSlot();
}

QString CCompareView::ZoomPaneText() const {
  return QStringLiteral("%1: %2%").arg(xlate_qstring("ids_zoom")).arg(MulDiv(zoomNumerator_, 100, zoomDenominator_));
}

QString CCompareView::SizePaneText() const {
  return QStringLiteral("%1 %2 %3").arg(referenceWidth_).arg(xlate_qstring("ids_mul")).arg(referenceHeight_);
}

// ---- Views that go and pictures that change ----

bool CCompareView::ForgetView(const QObject* view) {
  // Compares addresses only, since the object may already be in its destructor. Both the list of
  // open views and the destroyed signal can report the same view; the second report finds no pane
  // and does nothing.
  auto it = std::find_if(panes_.begin(), panes_.end(), [view](const ComparePane& p) { return p.view == view; });
  if (it == panes_.end()) return false;
  it->view = nullptr;
  DropPictures();
  const auto left = std::count_if(panes_.begin(), panes_.end(), [](const ComparePane& p) { return p.view != nullptr; });
  // A comparison needs two pictures: losing one of two asks for the close, losing one of four
  // leaves its pane as plain background.
  if (left < 2) {
    emit CloseRequested();
  } else {
    viewport()->update();
  }
  return true;
}

// The reference size is not taken anew, so a picture that has changed its size is drawn as
// background from now on. The result tells whether this window shows the view at all.
bool CCompareView::PictureChanged(const CScopeView* view) {
  auto it = std::find_if(panes_.begin(), panes_.end(), [view](const ComparePane& p) { return p.view == view; });
  if (it == panes_.end()) return false;
  it->ReleaseImageSlot();
  viewport()->update();
  return true;
}

// Marks just the live panes for repainting; paintEvent then skips the stills, which keeps a stream
// of frames from redrawing them.
void CCompareView::RefreshLivePane() {
  const CompareLayout layout = Layout();
  for (size_t i = 0; i < panes_.size() && i < layout.panes.size(); ++i)
    if (ShowsLive(panes_[i])) viewport()->update(layout.panes[i]);
}

// ---- Drawing ----

QRect CCompareView::PictureRect(const QRect& pane) const {
  const QSize z = Zoomed();
  QRect r = pane;
  if (z.width() < pane.width()) r = QRect(pane.left() + (pane.width() - z.width()) / 2, r.top(), z.width(), r.height());
  if (z.height() < pane.height())
    r = QRect(r.left(), pane.top() + (pane.height() - z.height()) / 2, r.width(), z.height());
  return r;
}

// Turns the scrolled window into picture pixels by undoing the zoom: at 50/100, scroll 100 and 200
// shown pixels give columns 200 to 600. The final limits catch rounding that would reach past the
// picture, so a width of 500 ends the part at 500.
RECT CCompareView::VisibleSource(int width, int height, const QRect& picture) const {
  int x0 = scrollX_, x1 = scrollX_ + picture.width();
  int y0 = scrollY_, y1 = scrollY_ + picture.height();
  if (zoomNumerator_ != zoomDenominator_) {
    x0 = MulDiv(x0, zoomDenominator_, zoomNumerator_);
    x1 = MulDiv(x1, zoomDenominator_, zoomNumerator_);
    y0 = MulDiv(y0, zoomDenominator_, zoomNumerator_);
    y1 = MulDiv(y1, zoomDenominator_, zoomNumerator_);
  }
  return RECT{std::min(x0, width), std::min(y0, height), std::min(x1, width), std::min(y1, height)};
}

// A still must have the reference size exactly, as the shared scroll and zoom would otherwise
// point at different places in the panes.
bool CCompareView::PaneShowsPicture(const ComparePane& pane) const {
  return pane.view && !IsLiveKind(pane.view->Kind()) && pane.view->HasImage() &&
         int(pane.view->Picture().width()) == referenceWidth_ && int(pane.view->Picture().height()) == referenceHeight_;
}

// The cache a pane's picture gets: the live comparison view converts deep pictures
// only; the others scale 24-bit and deep pictures to the zoom while it is at most 2
// and the copy fits the memory budget, else convert deep pictures whole.
void CCompareView::MakeCache(ComparePane& pane) {
  const Dib& picture = pane.view->Picture();
  const int bits = picture.bitCount();
  const QSize z = Zoomed();
  const int w = int(picture.width()), h = int(picture.height());
  const bool zoomed = z.width() != w || z.height() != h;
  // The test on the width keeps the zoom at 2 or less: a picture 1000 wide gets a scaled copy up
  // to 2000, and beyond that it is stretched while drawing.
  const bool scale = !IsLiveCompareView() && zoomed && 2 * w >= z.width() &&
                     Rgb24Bytes(z.width(), z.height()) <= ImageMemoryBudget() && (bits == 24 || IsDeep(bits));
  if (!scale) {
    // A 24-bit picture gets no copy on this path; DrawPane then draws straight from the view.
    if (IsDeep(bits)) pane.picture = Dib48To24(picture);
    return;
  }
  Dib converted;
  const Dib* from = &picture;
  // Deep pictures are brought to 24 bits first, because the scaled target is 24-bit. Any failure
  // from here on leaves the cache empty, and DrawPane uses the view's own picture.
  if (IsDeep(bits)) {
    converted = Dib48To24(picture);
    if (converted.empty()) return;
    from = &converted;
  }
  Dib scaled = DibAllocateLike(*from, size_t(z.width()), size_t(z.height()), 24);
  if (scaled.empty() || pixwork_resizeV1(&from->header(), &scaled.header(), PIXWORK_RESIZE_AUTO) != 0) return;
  pane.picture = std::move(scaled);
}

void CCompareView::DrawPane(QPainter& painter, ComparePane& pane, const QRect& rect, bool liveOnly) {
  const QColor background = Background();
  const QRect picture = PictureRect(rect);
  const auto fillAround = [&] {
    for (const QRect& band : BackgroundBands(rect, picture, QRect())) painter.fillRect(band, background);
  };
  if (ShowsLive(pane)) {
    // The engine is looked up at each paint rather than kept, so a pane whose live view has none
    // simply shows background.
    const HVgrab engine = services().live.engine ? services().live.engine(pane.view) : nullptr;
    // The camera's size can change after SetImages. The source rectangle is worked out from the
    // reference size, so with differing sizes nothing is drawn.
    if (!engine || GetLiveWidth() != referenceWidth_ || GetLiveHeight() != referenceHeight_) {
      painter.fillRect(rect, background);
      return;
    }
    fillAround();
    const RECT s = VisibleSource(referenceWidth_, referenceHeight_, picture);
    const VgrabRect target{picture.left(), picture.top(), picture.left() + picture.width(),
                           picture.top() + picture.height()};
    const VgrabRect source{s.left, s.top, s.right, s.bottom};
    // The record holds pointers to the local rectangles, which must live until the draw call
    // returns.
    VgrabDrawRecord record;
    record.area = &target;
    record.destination = &target;
    record.source = &source;
    record.live_width = GetLiveWidth();
    record.live_height = GetLiveHeight();
    record.zoom_numerator = zoomNumerator_;
    record.zoom_denominator = zoomDenominator_;
    if (vgrab_draw_gdi(engine, &painter, &record, nullptr) != 0) painter.fillRect(picture, background);
    return;
  }
  if (liveOnly) return;
  if (!PaneShowsPicture(pane)) {
    painter.fillRect(rect, background);
    return;
  }
  fillAround();
  // Built on first need and kept until the zoom or the picture changes.
  if (pane.picture.empty()) MakeCache(pane);
  const Dib& own = pane.view->Picture();
  const QSize z = Zoomed();
  // Tells a copy made at the zoom from a deep picture converted whole: the first has the zoomed
  // size, and that differs from the picture's own. Scroll positions are already in zoomed pixels,
  // so this path needs no conversion and no stretching.
  if (!pane.picture.empty() && int(pane.picture.width()) == z.width() && int(pane.picture.height()) == z.height() &&
      (z.width() != int(own.width()) || z.height() != int(own.height()))) {
    // The copy at the zoom: the visible part 1:1.
    const RECT s{scrollX_, scrollY_, std::min(z.width(), scrollX_ + picture.width()),
                 std::min(z.height(), scrollY_ + picture.height())};
    // The target takes its size from the source part, so pixels map one to one even where the part
    // is cut short at the copy's edge.
    DrawDibPart(painter, pane.picture, s, QRect(picture.topLeft(), QSize(s.right - s.left, s.bottom - s.top)));
    return;
  }
  const Dib& drawn = pane.picture.empty() ? own : pane.picture;
  DrawDibPart(painter, drawn, VisibleSource(int(drawn.width()), int(drawn.height()), picture), picture);
}

void CCompareView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QColor background = Background();
  const QRect client = viewport()->rect();
  const int g = SplitWidth();
  // With no room beyond the split bar the pane sizes would be zero or negative, so only background
  // is painted.
  if (panes_.empty() || client.width() <= g || client.height() <= g) {
    painter.fillRect(event->rect(), background);
    return;
  }
  const CompareLayout layout = Layout();
  const QColor face = palette().color(QPalette::Button);
  for (const QRect& bar : {layout.verticalBar, layout.horizontalBar}) {
    if (bar.isEmpty()) continue;
    painter.fillRect(bar, face);
    // QRect's right() and bottom() are inclusive; one is added to get the outer edge.
    Draw3dRectD2D(painter, {bar.left(), bar.top(), bar.right() + 1, bar.bottom() + 1},
                  ToColorRef(palette().color(QPalette::Light)), ToColorRef(palette().color(QPalette::Dark)));
  }
  for (size_t i = 0; i < panes_.size() && i < layout.panes.size(); ++i)
    if (event->rect().intersects(layout.panes[i])) DrawPane(painter, panes_[i], layout.panes[i], false);
}

// The zoom is kept when the window changes size; only the bars and the scroll limits follow.
void CCompareView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  ClampScroll();
  SetBarPositions();
}

// ---- Wheel, keys and mouse ----

void CCompareView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // Without the ctrlZoom setting the wheel always zooms; with it, zooming takes the Ctrl key and
  // the plain wheel scrolls.
  if (!services().ctrlZoom || (event->modifiers() & Qt::ControlModifier)) {
    if (delta != 0) ZoomStep(delta > 0 ? 1 : -1);
    event->accept();
    return;
  }
  const bool vertical = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool horizontal = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  if (!vertical && !horizontal) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // The wheel scrolls sideways when only the horizontal bar is shown.
  const QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
  const int lines = QApplication::wheelScrollLines();
  const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int page = bar->pageStep();
  // One notch of 120 with 3 lines and a 17 pixel bar makes -51, which ScrollBy receives as +51,
  // moving the picture down. The limit of one page keeps a fast wheel from skipping past parts
  // never shown.
  const int amount = std::clamp(MulDiv(-delta, lines, 120) * arrow, -page, page);
  ScrollBy(vertical ? ViewPoint{0, -amount} : ViewPoint{-amount, 0});
  event->accept();
}

// Scrolling keys act only while the matching bar is shown, but are consumed either way. The keypad
// flag separates keys that share a code: 0 and 1 work on the main row, asterisk, slash and plus on
// the keypad.
void CCompareView::keyPressEvent(QKeyEvent* event) {
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  const bool vertical = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const bool horizontal = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  const int vPage = verticalScrollBar()->pageStep();
  const int hPage = horizontalScrollBar()->pageStep();
  switch (event->key()) {
    case Qt::Key_PageUp:
      if (vertical) ScrollBy({0, vPage / 2});
      return;
    case Qt::Key_PageDown:
      if (vertical) ScrollBy({0, -vPage / 2});
      return;
    case Qt::Key_Home: ScrollBy({scrollX_, 0}); return;
    // Overshoots on purpose by the full zoomed width; ClampScroll stops at the right end.
    case Qt::Key_End: ScrollBy({-Zoomed().width(), 0}); return;
    case Qt::Key_Left:
      if (horizontal) ScrollBy({hPage / 20, 0});
      return;
    case Qt::Key_Right:
      if (horizontal) ScrollBy({-hPage / 20, 0});
      return;
    case Qt::Key_Up:
      if (vertical) ScrollBy({0, vPage / 20});
      return;
    case Qt::Key_Down:
      if (vertical) ScrollBy({0, -vPage / 20});
      return;
    case Qt::Key_0:
      if (!keypad) ZoomToFit(-3);
      return;
    case Qt::Key_Asterisk:
      if (keypad) ZoomToFit(-3);
      return;
    case Qt::Key_1:
      if (!keypad) SetZoom(100, 100);
      return;
    case Qt::Key_Slash:
      if (keypad) SetZoom(100, 100);
      return;
    case Qt::Key_2: SetZoom(50, 100); return;
    case Qt::Key_3: SetZoom(33, 100); return;
    case Qt::Key_4: SetZoom(25, 100); return;
    case Qt::Key_5: SetZoom(20, 100); return;
    case Qt::Key_Plus:
      if (keypad) ZoomStep(1);
      return;
    case Qt::Key_Equal: ZoomStep(1); return;
    case Qt::Key_Minus: ZoomStep(-1); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

// Mouse tracking is on, so this runs without a button held and the cursor follows a zoom at the
// next move.
void CCompareView::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(PicturesFit() ? Qt::ArrowCursor : Qt::OpenHandCursor);
  QAbstractScrollArea::mouseMoveEvent(event);
}

void CCompareView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || PicturesFit()) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  viewport()->setCursor(Qt::ClosedHandCursor);
  tracker_->TrackRubberBand(viewport(), event->position().toPoint());
}

void CCompareView::mouseDoubleClickEvent(QMouseEvent* event) {
  const CompareLayout layout = Layout();
  const QPoint at = event->position().toPoint();
  for (size_t i = 0; i < panes_.size() && i < layout.panes.size(); ++i) {
    if (panes_[i].view && layout.panes[i].contains(at)) {
      // The view's parent is taken as its frame; CCompareFrame ignores the signal if there is
      // none.
      emit ActivateViewFrame(panes_[i].view->parentWidget());
      return;
    }
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

// ---- Commands ----

std::optional<bool> CCompareView::CommandEnabled(int command) const {
  // This id is in the zoom table too, so it must be tested first or it would be reported as
  // enabled even at full size.
  if (command == kCmdActualSize) return zoomNumerator_ != zoomDenominator_;
  if (FindZoomCommand(command) || command == kCmdZoomIn || command == kCmdZoomOut || command == kCmdTrack) return true;
  // No value means the command is not this view's, and the frame goes on to ask the close
  // commands.
  return std::nullopt;
}

std::optional<bool> CCompareView::CommandChecked(int command) const {
  if (command == kCmdTrack) return true;
  return std::nullopt;
}

// Returns whether the command belongs to the view, not whether anything changed; on false the
// frame tries its own commands.
bool CCompareView::RunCommand(int command) {
  if (const ZoomCommand* c = FindZoomCommand(command)) {
    if (c->fit != 0)
      ZoomToFit(c->fit);
    else
      SetZoom(c->numerator, c->denominator);
    return true;
  }
  if (command == kCmdZoomIn || command == kCmdZoomOut) {
    ZoomStep(command == kCmdZoomIn ? 1 : -1);
    return true;
  }
  return command == kCmdTrack;
}

// ---- The frame ----

CCompareFrame::CCompareFrame(CMainFrame* main, ViewServices* services, QWidget* parent)
    : QWidget(parent), main_(main), view_(new CCompareView(this, services)) {
  setWindowTitle(xlate_qstring("ids_compare"));
  setProperty(kFrameClassProperty, QStringLiteral("CCompareFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->setObjectName(QStringLiteral("59648"));
  // Not while the going view is still being taken apart.
  connect(view_, &CCompareView::CloseRequested, this,
          [this] { QMetaObject::invokeMethod(this, [this] { CloseFrame(); }, Qt::QueuedConnection); });
  connect(view_, &CCompareView::ZoomChanged, this, &CCompareFrame::ShowStatusPanes);
  // Without a main window the frame still shows and zooms its pictures, but has no tabs or status
  // bar to serve.
  if (!main_) return;
  connect(view_, &CCompareView::ActivateViewFrame, this, [this](QWidget* frame) {
    if (main_ && main_->TabGroups() && frame) main_->TabGroups()->Activate(frame);
  });
  if (TabGroupArea* tabs = main_->TabGroups()) {
    // The signal comes for every change of tab, so the frame first checks that it is the one now
    // active.
    connect(tabs, &TabGroupArea::ActiveChildChanged, this, [this] {
      if (!main_ || main_->TabGroups()->ActiveChild() != this) return;
      QCoreApplication::postEvent(main_, new FrameMessage(kCompareActivatedMessage, 1));
      view_->OnActivateView();
      ShowStatusPanes();
    });
  }
  connect(main_, &CMainFrame::StatusLayoutChanged, this, &CCompareFrame::ShowStatusPanes);
}

CCompareFrame::~CCompareFrame() {
  // Posted rather than sent, so the main window handles it after this destructor has finished; Qt
  // deletes the event once it is delivered.
  if (main_) QCoreApplication::postEvent(main_, new FrameMessage(kChildClosedMessage, 0));
}

void CCompareFrame::CloseFrame() {
  // Both views of two may go before the queued close runs.
  if (closing_) return;
  closing_ = true;
  CloseChildFrame(main_, this);
}

void CCompareFrame::ShowStatusPanes() {
  // Zoom changes can reach a frame in the background, which must not write over the panes of the
  // active one.
  if (!main_ || !main_->TabGroups() || main_->TabGroups()->ActiveChild() != this) return;
  if (CMFCStatusBarMoreClick* bar = main_->StatusBar()) {
    bar->SetPaneText(kCompareZoomPane, view_->ZoomPaneText());
    bar->SetPaneText(kCompareSizePane, view_->SizePaneText());
  }
}

std::optional<bool> CCompareFrame::CommandEnabled(int command) const {
  if (const std::optional<bool> state = view_->CommandEnabled(command)) return state;
  return FrameCloseCommandEnabled(main_, command);
}

std::optional<bool> CCompareFrame::CommandChecked(int command) const { return view_->CommandChecked(command); }

void CCompareFrame::RunCommand(int command) {
  if (view_->RunCommand(command)) return;
  if (command == kCmdCloseFrame)
    CloseFrame();
  else
    RunFrameCloseCommand(main_, this, command);
}

// Both the class name and the resource must match; null tells the caller that the request is for
// some other frame.
QWidget* MakeCompareFrame(CMainFrame* main, const QString& frameClass, int resource) {
  if (frameClass != QLatin1String("CCompareFrame") || resource != kCompareFrameResource) return nullptr;
  return new CCompareFrame(main);
}

// ---- Joining the image views ----

void InstallCompareHooks(ViewServices& services, OpenImageViews* views) {
  const auto forget = [](const QObject* view) {
    // A copy: a view may close its frame while the list is walked.
    const std::vector<CCompareView*> all = CCompareView::All();
    for (CCompareView* v : all) v->ForgetView(view);
  };
  if (views) views->AddViewGoneListener([forget](QWidget* view) { forget(view); });
  // The earlier hook is moved into the new one and still runs first, so installing adds to the
  // chain instead of replacing it. An empty earlier hook is allowed for.
  auto refresh = std::move(services.browsing.refreshComparison);
  services.browsing.refreshComparison = [refresh](CScopeView* view) {
    bool shown = refresh && refresh(view);
    // PictureChanged stands on the left of the or, so each comparison drops its outdated copy even
    // after one has already answered true.
    for (CCompareView* v : CCompareView::All()) shown = v->PictureChanged(view) || shown;
    return shown;
  };
  auto mirrors = std::move(services.browsing.refreshMirrors);
  services.browsing.refreshMirrors = [mirrors](CScopeView* view) {
    if (mirrors) mirrors(view);
    if (CCompareView* live = CCompareView::LiveCompareView()) live->RefreshLivePane();
  };
}

// ---- The image view's Compare command ----

namespace {

// Width and height keep their defaults for a still view that has no picture.
CompareEntry EntryOf(const CScopeView* view, const QString& title) {
  CompareEntry e{view, title};
  if (IsLiveKind(view->Kind())) {
    e.width = GetLiveWidth();
    e.height = GetLiveHeight();
    e.live = true;
  } else if (view->HasImage()) {
    e.width = int(view->Picture().width());
    e.height = int(view->Picture().height());
  }
  return e;
}

QString TitleOf(const CScopeView* view) {
  if (!view->Path().isEmpty()) return view->Path();
  return view->parentWidget() ? view->parentWidget()->windowTitle() : QString();
}

CScopeView* LiveViewOf(CMainFrame* main) {
  const auto* frame = main ? qobject_cast<CScopeFrame*>(main->LiveFrame().frame) : nullptr;
  return frame ? frame->View() : nullptr;
}

// Views without a picture are left out. The live view is added separately because it is not among
// the open image views, and CollectCompareCandidates is also told whether a live comparison
// already exists.
std::vector<CScopeView*> Candidates(CMainFrame* main, CScopeView& current) {
  std::vector<CompareEntry> open;
  if (OpenImageViews* views = OpenImageViews::Current())
    for (QWidget* w : views->Views())
      if (auto* v = qobject_cast<CScopeView*>(w); v && v->HasImage()) open.push_back(EntryOf(v, TitleOf(v)));
  CScopeView* liveView = LiveViewOf(main);
  const CompareEntry live = liveView ? EntryOf(liveView, TitleOf(liveView)) : CompareEntry{};
  std::vector<CScopeView*> out;
  for (const CompareEntry& e : CollectCompareCandidates(EntryOf(&current, TitleOf(&current)), open,
                                                        liveView ? &live : nullptr,
                                                        CCompareView::LiveCompareView() != nullptr))
    out.push_back(const_cast<CScopeView*>(static_cast<const CScopeView*>(e.view)));
  return out;
}

}  // namespace

// Returned by reference so that a caller can set a chooser, or clear it to get the dialog back.
std::function<std::vector<CScopeView*>(CScopeView&, const std::vector<CScopeView*>&)>& CompareChooser() {
  return g_chooser;
}

// Gathers the candidates afresh at each call, so the answer follows views as they open and close.
bool CompareCommandAvailable(CMainFrame* main, CScopeView& view) { return !Candidates(main, view).empty(); }

// Runs the whole command: candidates, choice, then a new frame filled with the chosen views. The
// order of the chosen images matters, since the first one sets the reference size in SetImages.
bool RunCompare(CMainFrame* main, CScopeView& view) {
  if (!main) return false;
  std::vector<CompareCandidate> candidates;
  for (CScopeView* v : Candidates(main, view)) candidates.push_back({v, TitleOf(v), nullptr});
  const CompareCandidate current{&view, TitleOf(&view), nullptr};
  const auto choose = [&view](const std::vector<CompareCandidate>& offered) {
    if (g_chooser) {
      std::vector<CScopeView*> views;
      for (const CompareCandidate& c : offered) views.push_back(static_cast<CScopeView*>(c.view));
      std::vector<CompareCandidate> chosen;
      for (CScopeView* v : g_chooser(view, views)) chosen.push_back({v, TitleOf(v), nullptr});
      return chosen;
    }
    CCompareDlg dialog(offered, TitleOf(&view), view.window());
    // A cancelled dialog is passed on as an empty choice.
    return dialog.exec() == QDialog::Accepted ? dialog.Checked() : std::vector<CompareCandidate>{};
  };
  return RunCompareCommand(candidates, current, choose, [main](const std::vector<CompareCandidate>& images) {
    auto* frame = qobject_cast<CCompareFrame*>(
        main->CreateChildFrame(QStringLiteral("CCompareFrame"), kCompareFrameResource, true));
    // CreateChildFrame may yield no comparison frame; the choice is then dropped without opening
    // anything.
    if (!frame) return;
    std::vector<ComparePane> panes;
    for (const CompareCandidate& c : images) panes.push_back({static_cast<CScopeView*>(c.view), {}});
    frame->View()->SetImages(std::move(panes));
  });
}

void InstallCompareCommand(CMainFrame* main) {
  QAction* action = main->Action(kCmdCompare);
  action->setText(QStringLiteral("Co&mpare..."));
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  // The action is added to the window itself so that its shortcut works there without a menu being
  // open.
  main->addAction(action);
  // Looked up at each use, as the active tab changes. A comparison frame is no CScopeFrame, so the
  // command has no view to start from while one is active.
  const auto current = [main]() -> CScopeView* {
    auto* frame = main->TabGroups() ? qobject_cast<CScopeFrame*>(main->TabGroups()->ActiveChild()) : nullptr;
    return frame ? frame->View() : nullptr;
  };
  HandleCommand(
      main, kCmdCompare, main,
      [main, current] {
        if (CScopeView* view = current()) RunCompare(main, *view);
      },
      [main, current] {
        CScopeView* view = current();
        return view && CompareCommandAvailable(main, *view);
      });
}

}  // namespace kestrix
