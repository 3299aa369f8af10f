#include "browse/thumbnail_strip.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "browse/browse_thumbnail.h"
#include "browse/drag_data.h"
#include "browse/frame_close_commands.h"
#include "browse/strip_commands.h"
#include "capture/live_frame.h"
#include "colorref.h"
#include "main_frame.h"
#include "open_image_views.h"
#include "pixwork/pixwork.h"
#include "screen_dpi.h"
#include "status_bar_more_click.h"
#include "tab_group_area.h"
#include "vgrab/vgrab.h"
#include "view/hand_on.h"
#include "view/live_geometry.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_paint.h"
#include "view/view_services.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr int kCmdSelectAll = 30778;
constexpr int kCmdSelectNone = 30777;
// The source kind of a video file played as live.
constexpr uint32_t kVideoFileSource = 4;

CThumbnailView* g_strip = nullptr;

QColor Background(const QWidget* w) {
  return IsSchemeStyle() ? ToQColor(GetThemeBackColor()) : w->palette().color(QPalette::Base);
}
QColor TextColour(const QWidget* w) {
  return IsSchemeStyle() ? ToQColor(GetThemeTextColor()) : w->palette().color(QPalette::Text);
}

bool Listed(const CScopeView* view) {
  const unsigned k = view->Kind();
  return k == kImageKind || k == kStitchKind || k == kEdfKind;
}

QString WithoutFolders(const QString& path) { return QFileInfo(path).fileName(); }

// Rectangles meet; a band of zero width or height counts as its top-left point.
bool BandMeets(const QRect& band, const QRect& hit) {
  if (band.width() <= 1 || band.height() <= 1) return hit.contains(band.topLeft());
  return band.intersects(hit);
}

}  // namespace

// ---- Geometry ----

StripGeometry StripGeometry::AtDpi(int dpi, int textHeight) {
  StripGeometry g;
  g.picture = MulDiv(128, dpi, 96);
  g.margin = MulDiv(4, dpi, 96);
  g.caption = textHeight + g.margin;
  return g;
}

int StripGeometry::Columns(int width) const { return std::max(1, width / CellWidth()); }

QRect StripGeometry::Cell(int index, int columns) const {
  return QRect((index % columns) * CellWidth(), (index / columns) * CellHeight(), CellWidth(), CellHeight());
}

QRect StripGeometry::HitArea(const QRect& cell) const { return cell.adjusted(margin, margin, -margin, -margin); }

QRect StripGeometry::CaptionBand(const QRect& cell) const {
  return QRect(cell.left() + margin, cell.top() + margin + picture, cell.width() - 2 * margin, caption);
}

QRect StripGeometry::FittedPicture(const QRect& cell, int width, int height) const {
  // The browser's fitting: a side above T makes the picture as large as T allows.
  const browse::ThumbnailSize s = browse::FitThumbnail(width, height, picture, picture);
  return QRect(cell.left() + margin + (picture - s.width) / 2, cell.top() + margin + (picture - s.height) / 2,
               s.width, s.height);
}

// ---- The view ----

CThumbnailView::CThumbnailView(QWidget* parent, OpenImageViews* views, StripLiveSource live,
                               ViewServices* services)
    : QAbstractScrollArea(parent), services_(services), live_(std::move(live)) {
  g_strip = this;
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  // Drops on the strip are drops on the main window: Qt hands a drag to the nearest
  // widget up the chain that takes drops, and the main window's drop target opens the
  // files and pictures (and refuses the strip's own cells).
  viewport()->setAcceptDrops(false);
  geometry_ = StripGeometry::AtDpi(ScreenDpiY, QFontMetrics(QApplication::font()).height());
  if (CScopeView* lv = live_.view ? live_.view() : nullptr) AddItem(lv);
  if (views) {
    for (QWidget* w : views->Views()) {
      auto* v = qobject_cast<CScopeView*>(w);
      if (v && Listed(v) && v->HasImage()) AddItem(v);
    }
  }
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  RecalcLayout();
}

CThumbnailView::~CThumbnailView() {
  if (g_strip == this) g_strip = nullptr;
}

CThumbnailView* CThumbnailView::Current() { return g_strip; }

ViewServices& CThumbnailView::Services() const { return services_ ? *services_ : TheViewServices(); }

bool CThumbnailView::IsLiveItem(const TThumbnail& item) const { return item.view && IsLiveKind(item.view->Kind()); }

void CThumbnailView::AddItem(CScopeView* view) {
  auto item = std::make_shared<TThumbnail>();
  item->view = view;
  item->key = view;
  items_.push_back(item);
  // Live views stand in no list of views: they are forgotten as they are destroyed.
  connect(view, &QObject::destroyed, this, [this](QObject* gone) { RemoveViewItem(gone); });
}

void CThumbnailView::RefreshViewItem(CScopeView* view) {
  if (!view || view->Kind() == kSerKind) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->key != view) continue;
    items_[i]->thumbnail.reset();
    RepaintItem(i);
    return;
  }
  AddItem(view);
  RecalcLayout();
}

void CThumbnailView::RemoveViewItem(const QObject* view) {
  const auto it = std::find_if(items_.begin(), items_.end(), [view](const ThumbnailItem& item) {
    return item->key == view;
  });
  if (it == items_.end()) return;
  items_.erase(it);
  RecalcLayout();
  emit SelectionChanged();
}

void CThumbnailView::RefreshLiveItems() {
  for (size_t i = 0; i < items_.size(); ++i)
    if (IsLiveItem(*items_[i])) RepaintItem(i);
}

int CThumbnailView::Columns() const { return geometry_.Columns(viewport()->width()); }

void CThumbnailView::RecalcLayout() {
  const int c = Columns();
  const int rows = int((items_.size() + size_t(c) - 1) / size_t(c));
  const QSize total(c * geometry_.CellWidth(), rows * geometry_.CellHeight());
  const QSize page(geometry_.CellWidth(), geometry_.CellHeight());
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, std::max(0, total.width() - viewport()->width()));
  v->setRange(0, std::max(0, total.height() - viewport()->height()));
  h->setPageStep(page.width());
  v->setPageStep(page.height());
  h->setSingleStep(std::max(1, page.width() / 10));
  v->setSingleStep(std::max(1, page.height() / 10));
  viewport()->update();
}

QRect CThumbnailView::CellRect(size_t index) const {
  return geometry_.Cell(int(index), Columns()).translated(-horizontalScrollBar()->value(),
                                                          -verticalScrollBar()->value());
}

QPoint CThumbnailView::ToDocument(QPoint client) const {
  return client + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

int CThumbnailView::HitItem(QPoint document) const {
  const int c = Columns();
  for (size_t i = 0; i < items_.size(); ++i)
    if (geometry_.HitArea(geometry_.Cell(int(i), c)).contains(document)) return int(i);
  return -1;
}

QString CThumbnailView::Caption(const TThumbnail& item) const {
  if (!item.view) return {};
  if (IsLiveItem(item)) {
    const auto [name, kind] = live_.source ? live_.source() : std::pair<QString, uint32_t>{};
    return QStringLiteral("%1 [%2]").arg(xlate_qstring("ids_video"), kind == kVideoFileSource ? WithoutFolders(name) : name);
  }
  if (!item.view->HasImage()) return {};
  QString text = item.view->Path();
  if (text.isEmpty()) text = item.view->property("path").toString();
  if (text.isEmpty() && item.view->parentWidget()) text = item.view->parentWidget()->windowTitle();
  return WithoutFolders(text);
}

QString CThumbnailView::StatusText() const {
  const auto selected = std::count_if(items_.begin(), items_.end(), [](const ThumbnailItem& i) { return i->selected; });
  return QStringLiteral("%1/%2").arg(unsigned(selected)).arg(unsigned(items_.size()));
}

void CThumbnailView::Select(TThumbnail& item) {
  item.selected = true;
  item.selectionOrder = ++selectionCounter_;
}

void CThumbnailView::SelectAll() {
  bool changed = false;
  for (const ThumbnailItem& i : items_) {
    if (i->selected) continue;
    Select(*i);
    changed = true;
  }
  if (!changed) return;
  viewport()->update();
  emit SelectionChanged();
}

void CThumbnailView::SelectNone() {
  bool changed = false;
  for (const ThumbnailItem& i : items_) {
    changed = changed || i->selected;
    i->selected = false;
  }
  if (!changed) return;
  viewport()->update();
  emit SelectionChanged();
}

void CThumbnailView::RepaintItem(size_t index) { viewport()->update(CellRect(index)); }

// ---- Drawing ----

void CThumbnailView::DrawPicture(QPainter& painter, TThumbnail& item, const QRect& fitted) {
  CScopeView* view = item.view;
  if (IsLiveItem(item)) {
    const HVgrab engine = Services().live.engine ? Services().live.engine(view) : nullptr;
    if (!engine || GetLiveWidth() <= 0) return;
    const VgrabRect target{fitted.left(), fitted.top(), fitted.left() + fitted.width(), fitted.top() + fitted.height()};
    VgrabDrawRecord record;
    record.area = &target;
    record.destination = &target;
    record.source = nullptr;
    record.live_width = GetLiveWidth();
    record.live_height = GetLiveHeight();
    record.zoom_numerator = fitted.width();
    record.zoom_denominator = GetLiveWidth();
    vgrab_draw_gdi(engine, &painter, &record, nullptr);
    return;
  }
  const Dib& own = view->Picture();
  if (DibIsDeepBitCount(own.bitCount()) && item.thumbnail.empty()) {
    // Made once; the cell keeps it until the picture changes.
    const Dib converted = Dib48To24(own);
    if (converted.empty()) return;
    Dib reduced = DibAllocateLike(converted, size_t(fitted.width()), size_t(fitted.height()), 24);
    if (reduced.empty() || pixwork_resizeV1(&converted.header(), &reduced.header(), PIXWORK_RESIZE_AUTO) != 0) return;
    item.thumbnail = std::move(reduced);
  }
  const Dib& drawn = item.thumbnail.empty() ? own : item.thumbnail;
  if (DibIsDeepBitCount(drawn.bitCount())) return;
  DrawDibPart(painter, drawn, RECT{0, 0, int(drawn.width()), int(drawn.height())}, fitted);
}

void CThumbnailView::DrawItems(QPainter& painter, const QRect& rect) {
  if (rect.isEmpty() || items_.empty()) return;
  const QColor background = Background(this);
  for (size_t i = 0; i < items_.size(); ++i) {
    TThumbnail& item = *items_[i];
    const QRect cell = CellRect(i);
    if (!cell.intersects(rect)) continue;
    QColor captionColour = TextColour(this);
    if (item.selected) {
      painter.fillRect(geometry_.HitArea(cell), palette().color(QPalette::Highlight));
      captionColour = palette().color(QPalette::HighlightedText);
    } else {
      painter.fillRect(cell, background);
    }
    if (!item.view || (!IsLiveItem(item) && !item.view->HasImage())) continue;
    const QSize size = IsLiveItem(item) ? QSize(GetLiveWidth(), GetLiveHeight())
                                        : QSize(int(item.view->Picture().width()), int(item.view->Picture().height()));
    if (size.width() > 0 && size.height() > 0)
      DrawPicture(painter, item, geometry_.FittedPicture(cell, size.width(), size.height()));
    const QString caption = Caption(item);
    if (caption.isEmpty()) continue;
    const QRect band = geometry_.CaptionBand(cell);
    painter.setPen(captionColour);
    painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, band.width()));
  }
}

void CThumbnailView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), Background(this));
  DrawItems(painter, viewport()->rect());
  if (banding_ && anchor_ != bandPoint_) {
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(anchor_ - scroll, bandPoint_ - scroll).normalized());
  }
}

void CThumbnailView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  RecalcLayout();
}

void CThumbnailView::scrollContentsBy(int, int) { viewport()->update(); }

// ---- Selection ----

void CThumbnailView::ApplyBand(QPoint point, bool ctrl) {
  const QRect band = QRect(anchor_, point).normalized();
  const int c = Columns();
  for (size_t i = 0; i < items_.size(); ++i) {
    TThumbnail& item = *items_[i];
    const bool meets = BandMeets(band, geometry_.HitArea(geometry_.Cell(int(i), c)));
    if (meets && !item.selected) {
      Select(item);
      RepaintItem(i);
    } else if (!meets && item.selected && !ctrl) {
      item.selected = false;
      RepaintItem(i);
    }
  }
}

void CThumbnailView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = ToDocument(event->position().toPoint());
  const int hit = HitItem(at);
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (event->button() == Qt::RightButton) {
    const bool onSelected = hit >= 0 && items_[size_t(hit)]->selected;
    if (!onSelected) {
      for (size_t i = 0; i < items_.size(); ++i) {
        if (int(i) == hit || !items_[i]->selected) continue;
        items_[i]->selected = false;
        RepaintItem(i);
      }
      if (hit >= 0) Select(*items_[size_t(hit)]);
      if (hit >= 0) RepaintItem(size_t(hit));
    }
    emit SelectionChanged();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (hit >= 0 && ctrl && items_[size_t(hit)]->selected) {
    // A toggle off: it still takes the counter, and no band starts.
    items_[size_t(hit)]->selected = false;
    items_[size_t(hit)]->selectionOrder = ++selectionCounter_;
    RepaintItem(size_t(hit));
    emit SelectionChanged();
    return;
  }
  if (hit >= 0 && !ctrl) {
    // A press on a cell already selected may drag it out; elsewhere a band starts.
    if (items_[size_t(hit)]->selected) dragStart_ = at;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i]->selected || int(i) == hit) continue;
      items_[i]->selected = false;
      RepaintItem(i);
    }
    Select(*items_[size_t(hit)]);
    RepaintItem(size_t(hit));
  } else if (hit >= 0) {
    Select(*items_[size_t(hit)]);
    RepaintItem(size_t(hit));
  }
  banding_ = true;
  anchor_ = bandPoint_ = at;
  emit SelectionChanged();
}

void CThumbnailView::mouseMoveEvent(QMouseEvent* event) {
  if (!banding_) return;
  const QPoint at = ToDocument(event->position().toPoint());
  // A press on a cell that moves past the system's distance drags that cell out.
  if (dragStart_ && (at - *dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
    const int hit = HitItem(*dragStart_);
    dragStart_.reset();
    banding_ = false;
    if (hit >= 0) StartDrag(size_t(hit));
    return;
  }
  if (dragStart_) return;
  bandPoint_ = at;
  ApplyBand(bandPoint_, event->modifiers() & Qt::ControlModifier);
  viewport()->update();
  emit SelectionChanged();
}

void CThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit ContextMenuRequested(event->globalPosition().toPoint());
    return;
  }
  if (!banding_ || event->button() != Qt::LeftButton) return;
  banding_ = false;
  dragStart_.reset();
  const QPoint at = ToDocument(event->position().toPoint());
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const QRect band = QRect(anchor_, at).normalized();
  viewport()->update();
  if (band.width() <= 1 || band.height() <= 1) {
    // A click, or a purely horizontal or vertical drag: the cell at its top-left end.
    if (ctrl) return;
    for (const ThumbnailItem& i : items_) i->selected = false;
    const int hit = HitItem(band.topLeft());
    if (hit >= 0) Select(*items_[size_t(hit)]);
  } else {
    ApplyBand(at, ctrl);
  }
  emit SelectionChanged();
}

void CThumbnailView::mouseDoubleClickEvent(QMouseEvent* event) {
  const int hit = HitItem(ToDocument(event->position().toPoint()));
  if (hit < 0 || !items_[size_t(hit)]->view) return;
  emit ActivateViewFrame(items_[size_t(hit)]->view->parentWidget());
}

void CThumbnailView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_Home: h->setValue(h->minimum()); return;
    case Qt::Key_End: h->setValue(h->maximum()); return;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

void CThumbnailView::StartDrag(size_t index) {
  const ThumbnailItem item = items_[index];  // held alive through the drag
  if (!item->view || IsLiveItem(*item) || !item->view->HasImage()) return;
  const Dib& drawn = item->thumbnail.empty() ? item->view->Picture() : item->thumbnail;
  CIDataObject* data = PictureDragData(drawn);
  if (!data) return;
  dragging_ = true;
  RunCopyDrag(viewport(), data, viewport()->grab(geometry_.HitArea(CellRect(index))), dragRunner_);
  dragging_ = false;
}

// ---- The frame ----

CThumbnailFrame::CThumbnailFrame(CMainFrame* main, OpenImageViews* views, StripLiveSource live,
                                 ViewServices* services, QWidget* parent)
    : QWidget(parent), main_(main), view_(new CThumbnailView(this, views, std::move(live), services)) {
  setWindowTitle(xlate_qstring("ids_thumbnail"));
  setProperty(kFrameClassProperty, QStringLiteral("CThumbnailFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->setObjectName(QStringLiteral("59648"));
  connect(view_, &CThumbnailView::SelectionChanged, this, &CThumbnailFrame::ShowStatusPane);
  connect(view_, &CThumbnailView::ContextMenuRequested, this, &CThumbnailFrame::ShowContextMenu);
  if (!main_) return;
  connect(view_, &CThumbnailView::ActivateViewFrame, this, [this](QWidget* frame) {
    if (main_ && main_->TabGroups() && frame) main_->TabGroups()->Activate(frame);
  });
  if (TabGroupArea* tabs = main_->TabGroups()) {
    connect(tabs, &TabGroupArea::ActiveChildChanged, this, [this] {
      if (!main_ || main_->TabGroups()->ActiveChild() != this) return;
      QCoreApplication::postEvent(main_, new FrameMessage(kThumbnailActivatedMessage, 1));
      ShowStatusPane();
    });
  }
  connect(main_, &CMainFrame::StatusLayoutChanged, this, &CThumbnailFrame::ShowStatusPane);
}

CThumbnailFrame::~CThumbnailFrame() {
  if (main_) QCoreApplication::postEvent(main_, new FrameMessage(kChildClosedMessage, 0));
}

void CThumbnailFrame::ShowStatusPane() {
  if (!main_ || !main_->TabGroups() || main_->TabGroups()->ActiveChild() != this) return;
  if (CMFCStatusBarMoreClick* bar = main_->StatusBar()) bar->SetPaneText(kThumbnailStatusPane, view_->StatusText());
}

void CThumbnailFrame::ShowContextMenu(QPoint global) {
  const std::unique_ptr<QMenu> menu(MakeStripContextMenu(
      this, view_->Services().edition, [this](int command) { return CommandEnabled(command); },
      [this](int command) { RunCommand(command); }, ReportTemplates(view_->Services())));
  if (menuRunner_)
    menuRunner_(*menu);
  else
    menu->exec(global);
}

std::optional<bool> CThumbnailFrame::CommandEnabled(int command) const {
  if (const std::optional<bool> state = StripCommandEnabled(*view_, command)) return state;
  const auto anySelected = std::any_of(view_->Items().begin(), view_->Items().end(),
                                       [](const ThumbnailItem& i) { return i->selected; });
  if (command == kCmdSelectAll) return true;
  if (command == kCmdSelectNone) return anySelected;
  return FrameCloseCommandEnabled(main_, command);
}

void CThumbnailFrame::RunCommand(int command) {
  if (RunStripCommand(*view_, main_, command)) return;
  if (command == kCmdSelectAll) {
    view_->SelectAll();
  } else if (command == kCmdSelectNone) {
    view_->SelectNone();
  } else {
    RunFrameCloseCommand(main_, this, command);
  }
}

// ---- Joining the program ----

StripLiveSource MainFrameLiveSource(CMainFrame* main) {
  const QPointer<CMainFrame> frame = main;
  const auto liveFrame = [frame]() -> CScopeFrame* {
    return frame ? qobject_cast<CScopeFrame*>(frame->LiveFrame().frame) : nullptr;
  };
  StripLiveSource live;
  live.view = [liveFrame]() -> CScopeView* {
    CScopeFrame* f = liveFrame();
    return f ? f->View() : nullptr;
  };
  live.source = [liveFrame]() -> std::pair<QString, uint32_t> {
    CScopeFrame* f = liveFrame();
    const auto* source = f ? dynamic_cast<const LiveFrameSource*>(f->LiveHolder()) : nullptr;
    if (!source) return {};
    const CaptureSourceRecord& r = source->Source();
    return {r.displayName.isEmpty() ? r.identifier : r.displayName, r.kind};
  };
  return live;
}

QWidget* MakeThumbnailFrame(CMainFrame* main, const QString& frameClass, int resource) {
  if (frameClass != QLatin1String("CThumbnailFrame") || resource != kThumbnailStripResource) return nullptr;
  if (CThumbnailView::Current()) return nullptr;
  return new CThumbnailFrame(main, OpenImageViews::Current(), MainFrameLiveSource(main));
}

void InstallThumbnailStripHooks(ViewServices& services, OpenImageViews* views) {
  if (views)
    views->AddViewGoneListener([](QWidget* view) {
      if (CThumbnailView* strip = CThumbnailView::Current()) strip->RemoveViewItem(view);
    });
  auto refresh = std::move(services.browsing.refreshComparison);
  services.browsing.refreshComparison = [refresh, views](CScopeView* view) {
    const bool shown = refresh && refresh(view);
    // Views inside dialogs stand in no list: only the program's windows are cells.
    const bool window = IsLiveKind(view->Kind()) || !views || views->TypeOf(view) >= 0;
    if (CThumbnailView* strip = CThumbnailView::Current(); strip && window) strip->RefreshViewItem(view);
    return shown;
  };
  auto mirrors = std::move(services.browsing.refreshMirrors);
  services.browsing.refreshMirrors = [mirrors](CScopeView* view) {
    if (mirrors) mirrors(view);
    if (CThumbnailView* strip = CThumbnailView::Current()) strip->RefreshLiveItems();
  };
}

bool ThumbnailStripDragging() {
  const CThumbnailView* strip = CThumbnailView::Current();
  return strip && strip->Dragging();
}

}  // namespace kestrix
