/*
 * Shows a folder's pictures as a scrolling grid of cells and turns mouse, keyboard, menu and drop
 * input into selection, sorting, opening and file commands. The list of items is shared with a
 * background loader: its reports are posted as events and handled in event(), so drawing and
 * layout stay on the user-interface thread. Reload and RefreshAgainstDisk lock the list, change
 * it, lay it out and hand it back through Release, in that order. Cells, hits and the selection
 * band are kept in logical coordinates, which Logical() reaches by adding the scroll position.
 * Commands go through CommandState, which decides whether an id is known and enabled, before
 * OnCommand runs them.
 */
#include "browse_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <mutex>

#include "browse_file_ops.h"
#include "shell/main_frame.h"
#include "shell/status_bar_more_click.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix::browse {
namespace {

// A cell the loader finished: repainted on the user-interface thread.
class RepaintItemEvent : public QEvent {
 public:
  explicit RepaintItemEvent(size_t index) : QEvent(Type()), index(index) {}
  static QEvent::Type Type() {
    // Registered once, on first use; initialising a function-local static is thread-safe, so the
    // first call may come from any thread.
    static const QEvent::Type type = RegisteredEventType("kestrix.browse.repaintItem");
    return type;
  }
  // The position when the event was posted. The list may have been replaced before delivery, so
  // the receiver checks it against the current size.
  const size_t index;
};

// The part after the last slash, or the whole path without one: "/a/b.png" gives "b.png".
QString FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Keeps the closing slash, so "/a/b.png" gives "/a/"; a path without a slash gives an empty
// string.
QString FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return QString::fromStdString(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

QImage ThumbnailImage(const Thumbnail& t) {
  if (t.empty() || t.width <= 0 || t.height <= 0) return {};
  // This image only borrows the thumbnail's memory. The mirrored image returned below has its own
  // pixels, so it may outlive `t`.
  const QImage rows(t.rows.data(), t.width, t.height, qsizetype(ThumbnailStride(t.width)), QImage::Format_BGR888);
  return rows.mirrored();  // bottom-up rows
}

// The context menu: an entry per command, 0 a separator; a negative id opens a popup
// (-1 "&Sort", -2 "&Icons") that the next entries fill up to the -3 that closes it.
struct MenuEntry {
  int id;
  const char* text;
};
// The menu builder keeps a stack of open popups and adds to the top one, so every -1 or -2 needs
// its own -3; a surplus -3 would pop the main menu itself. Every positive id must be known to
// CommandState, or its entry stays disabled.
constexpr MenuEntry kContextMenu[] = {
    {kCmdBrowseOpen, "&Open"},
    {0, nullptr},
    {kCmdBrowseCut, "Cu&t"},
    {kCmdBrowseCopy, "&Copy"},
    {kCmdBrowsePaste, "&Paste"},
    {kCmdBrowsePasteShortcut, "Paste &Shortcut"},
    {kCmdBrowseDelete, "&Delete"},
    {0, nullptr},
    {-1, "&Sort"},
    {kCmdSortByName + kSortName, "Sort by &Name"},
    {kCmdSortByName + kSortType, "Sort by &Type"},
    {kCmdSortByName + kSortSize, "Sort by &Size"},
    {kCmdSortByName + kSortWidth, "Sort by &Width"},
    {kCmdSortByName + kSortHeight, "Sort by &Height"},
    {0, nullptr},
    {kCmdSortAscending, "&Ascending"},
    {kCmdSortDescending, "&Descending"},
    {-3, nullptr},
    {-2, "&Icons"},
    {kCmdLargeIcons, "&Large Icons"},
    {kCmdSmallIcons, "&Small Icons"},
    {-3, nullptr},
    {0, nullptr},
    {kCmdBrowseRefresh, "&Refresh"},
    {0, nullptr},
    {kCmdBrowseProperties, "&Properties..."},
    {0, nullptr},
    {kCmdBrowseStitch, "S&titch..."},
    {-4, nullptr},  // the astronomy edition's menu ends here
    {0, nullptr},
    {kCmdBrowseHdr, "&High Dynamic Range (HDR)..."},
    {0, nullptr},
    {kCmdBrowseComposite, "Color Co&mposite..."},
    {kCmdBrowseEdf, "ED&F..."},
};

}  // namespace

BrowseCellMetrics BrowseCellsOf(const BrowserLayout& layout, bool large) {
  if (large) return {layout.ThumbCellWidth(), layout.ThumbCellHeight(), layout.ThumbMargin};
  return {layout.ListRowWidth(), layout.ListRowHeight(), layout.ListMargin};
}

// Whole thousands count: 999 items give 2000 ms, 1000 give 3000 ms, 2000 or more stay at 4000 ms.
uint32_t BrowseRefreshPeriodMs(size_t count) {
  return uint32_t(std::min<size_t>(2000 + 1000 * (count / 1000), 4000));
}

// Tries the full width first and gives up the scroll bar's width only when the rows overflow the
// height. Ten cells of 100 x 100 in 410 x 200 with a bar of 20: 4 columns need 3 rows, 300 high,
// so the width drops to 390, which makes 3 columns and 4 rows. An area narrower than one cell
// still gets one column.
BrowseGrid BrowseGridFor(size_t count, const BrowseCellMetrics& cell, int availableWidth, int availableHeight,
                         int scrollBarWidth) {
  if (count == 0 || cell.width <= 0 || cell.height <= 0) return {};
  // Division rounded up: 10 items in 4 columns need (10 + 3) / 4 = 3 rows.
  const auto rowsFor = [count](int columns) { return int((count + size_t(columns) - 1) / size_t(columns)); };
  BrowseGrid grid;
  grid.columns = std::max(availableWidth / cell.width, 1);
  grid.rows = rowsFor(grid.columns);
  // The product is formed in 64 bits because rows times cell height can exceed an int in a very
  // long list.
  if (int64_t(grid.rows) * cell.height > availableHeight) {
    grid.columns = std::max((availableWidth - scrollBarWidth) / cell.width, 1);
    grid.rows = rowsFor(grid.columns);
  }
  return grid;
}

namespace {
// Null when nothing or more than one item is selected. The position is written at the first
// selected item, before a second one can be found, so it counts only when the result is not null.
const BrowseItem* OnlySelected(const BrowseList& list, size_t* position) {
  const BrowseItem* only = nullptr;
  for (size_t i = 0; i < list.items.size(); ++i) {
    if (!list.items[i]->Selected()) continue;
    if (only) return nullptr;
    only = list.items[i].get();
    if (position) *position = i;
  }
  return only;
}
}  // namespace

QString BrowseNameText(const BrowseList& list) {
  const BrowseItem* item = OnlySelected(list, nullptr);
  if (!item) return {};
  QString text = FileNameOf(item->path);
  if (item->linkTarget.empty()) return text;
  // Folders are compared without regard to case. A target beside the link shows as its bare name,
  // any other with its full path.
  const bool sameFolder = FolderOf(item->linkTarget).compare(FolderOf(item->path), Qt::CaseInsensitive) == 0;
  return text + QStringLiteral(" --> ") +
         (sameFolder ? FileNameOf(item->linkTarget) : QString::fromStdString(item->linkTarget));
}

// With one item selected, its place counted from 1, as in "3/12"; otherwise the number selected
// and the total, as in "0, 12" or "5, 12".
QString BrowsePositionText(const BrowseList& list) {
  size_t position = 0;
  const int count = int(list.items.size());
  if (OnlySelected(list, &position)) return QStringLiteral("%1/%2").arg(int(position) + 1).arg(count);
  const auto selected = std::count_if(list.items.begin(), list.items.end(), [](const auto& i) { return i->Selected(); });
  return QStringLiteral("%1, %2").arg(int(selected)).arg(count);
}

QString BrowseSizeText(const BrowseList& list) {
  const BrowseItem* first = nullptr;
  // A difference is only noted, not returned at once, because a selected item further on may still
  // be loading and "Waiting..." takes precedence over the empty text.
  bool differ = false;
  for (const auto& item : list.items) {
    if (!item->Selected()) continue;
    if (!item->Done()) return QStringLiteral("Waiting...");
    if (!first) first = item.get();
    else if (item->width != first->width || item->height != first->height) differ = true;
  }
  if (!first || differ) return {};
  return QStringLiteral("%1 %2 %3").arg(first->width).arg(xlate_qstring("ids_mul")).arg(first->height);
}

BrowseItemsSnapshot SnapshotBrowseItems(const BrowseList& list) {
  BrowseItemsSnapshot snapshot;
  snapshot.reserve(list.items.size());
  for (const auto& item : list.items) snapshot.push_back({item->path, item->linkTarget, item->Selected()});
  return snapshot;
}

CBrowseView::CBrowseView(Browser& browser, const BrowserLayout& layout, QObject* mainFrame, QWidget* parent)
    : QAbstractScrollArea(parent), browser_(browser), layout_(layout), mainFrame_(mainFrame) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the viewport before painting, so paintEvent has to fill the whole exposed
  // area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAcceptDrops(true);
  batch.owner = this;
  batch.frame = qobject_cast<CMainFrame*>(mainFrame);
  // The stitching and focus-stacking wizards keep their sections in the user's settings.
  batch.profile = TheViewServices().profile;
  // Either callback may be unset, so each is tested before it is called.
  compositeOpen = [] {
    const ViewServices& views = TheViewServices();
    return (views.composite.imageOpen && views.composite.imageOpen()) ||
           (views.composite.liveOpen && views.composite.liveOpen());
  };
  refreshTimer_.setInterval(int(BrowseRefreshPeriodMs(0)));
  connect(&refreshTimer_, &QTimer::timeout, this, &CBrowseView::RefreshAgainstDisk);
  refreshTimer_.start();
  sweepTimer_.setInterval(int(kCacheSweepPeriodMs));
  connect(&sweepTimer_, &QTimer::timeout, this, [] { SweepCacheFolder(); });
  sweepTimer_.start();
  // Comes last: from here on the loader may call RepaintItem and PassComplete.
  if (browser_.loader) browser_.loader->SetSink(this);
}

CBrowseView::~CBrowseView() {
  // No loader call reaches the view from here on (SetSink waits for one in progress).
  if (browser_.loader) browser_.loader->SetSink(nullptr);
  // LockBrowseItems leaves listLock held, hence the unlock by hand once the items are gone.
  list().LockBrowseItems();
  list().items.clear();
  list().listLock.unlock();
  list().loaderCommand.store(1);
  list().loadingComplete.store(0);
}

// Posting is thread-safe and the event queue owns the event, so the loader can report without
// touching the widget.
void CBrowseView::RepaintItem(size_t index) { QCoreApplication::postEvent(this, new RepaintItemEvent(index)); }

void CBrowseView::PassComplete() {
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kLoaderPassComplete)));
}

bool CBrowseView::event(QEvent* e) {
  if (e->type() == RepaintItemEvent::Type()) {
    const size_t index = static_cast<RepaintItemEvent*>(e)->index;
    // An index past the end belongs to a list that has since shrunk and is dropped. The cell is in
    // logical coordinates; subtracting the scroll position gives the viewport area to update.
    if (index < list().items.size()) viewport()->update(CellRect(*list().items[index]).translated(-Logical({})));
    // The size pane may be showing "Waiting..." for this very item.
    Changed();
    return true;
  }
  if (int(e->type()) == kLoaderPassComplete) {
    OnPassComplete();
    return true;
  }
  if (int(e->type()) == kBrowseDropMessage) {
    FileOpsHost host{this, {}, {}};
    HandleBrowseDrop(*static_cast<BrowseDropEvent*>(e), host);
    Reload();
    return true;
  }
  return QAbstractScrollArea::event(e);
}

// Only keys from kSortSize upwards are sorted here, as they rest on what the loader finds out;
// Reload has already sorted by name or type.
void CBrowseView::OnPassComplete() {
  // A pass that started since (a refresh handed the list back) sorts on its own 1129.
  if (!active_ || !list().loadingComplete.load() || list().sortBy < kSortSize) return;
  bool moved;
  {
    std::lock_guard lock(list().listLock);
    moved = SortBrowseItems(list().items, list().sortBy, list().sortDescending != 0);
  }
  // Cell rectangles are stored in the items and move with them, so a new order needs a new layout.
  if (moved) LayOut();
  Changed();
}

void CBrowseView::ShowFolder(const std::string& folder) {
  list().browseFolder = folder;
  Reload();
}

// Rereads the folder from scratch. The list stays locked from here until the unlock of the empty
// case or the Release at the end; a new exit in between has to give it back too.
void CBrowseView::Reload() {
  BrowseList& l = list();
  l.LockBrowseItems();
  if (l.browseFolder.empty()) {
    l.items.clear();
    l.listLock.unlock();
    l.loaderCommand.store(1);
    // active_ keeps its value here; it is the zero in loadingComplete that makes the refresh timer
    // and OnPassComplete return early.
    l.loadingComplete.store(0);
    LayOut();
    Changed();
    return;
  }
  // Replaces the whole list, so BrowseItem pointers obtained earlier must not be used after this.
  l.items = ListBrowseFolder(l.browseFolder, browser_.browsable);
  if (l.sortBy == kSortName || l.sortBy == kSortType) SortBrowseItems(l.items, l.sortBy, l.sortDescending != 0);
  // Has to precede Release, which works out the first visible item from the new grid and scroll
  // position.
  LayOut();
  Release();
  active_ = true;
  Changed();
}

void CBrowseView::Release() {
  list().ReleaseBrowseItems(FirstVisibleIndex(verticalScrollBar()->value(), Cell().height, grid_.columns));
}

void CBrowseView::RefreshAgainstDisk() {
  BrowseList& l = list();
  // While a pass is running the list is left alone; the timer tries again at its next tick.
  if (!active_ || !l.loadingComplete.load()) return;
  l.LockBrowseItems();
  BrowseLoader* loader = browser_.loader.get();
  const RefreshResult result = RefreshBrowseItems(
      l.items, [loader](BrowseItem& item) { return loader ? int(loader->CheckItemChanged(item)) : kItemUnchanged; },
      l.browseFolder, browser_.browsable);
  if (result.addedOrRemoved) {
    LayOut();
    // New items are not sorted in at once. The flag lets the user choose the current sort key
    // again and have it take effect, which OnCommand would otherwise skip.
    resort_ = true;
  } else if (result.changed) {
    viewport()->update();
  }
  // Reached whether or not anything changed, because the list was locked above.
  Release();
  Changed();
}

void CBrowseView::LayOut() {
  const BrowseCellMetrics cell = Cell();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Adds back the width of a visible scroll bar, so the grid is computed from the same area
  // whether or not the bar is showing. Showing or hiding a bar resizes the viewport and leads back
  // here; without this the column count could flip between two values.
  const int width = viewport()->width() + (verticalScrollBar()->isVisible() ? bar : 0);
  const int height = viewport()->height() + (horizontalScrollBar()->isVisible() ? bar : 0);
  BrowseItems& items = list().items;
  // Set before the scroll ranges: a shrinking range can move the scroll value, and
  // scrollContentsBy then reads grid_.
  grid_ = BrowseGridFor(items.size(), cell, width, height, bar);
  const bool large = list().largeMode != 0;
  // Cells fill row by row. With 4 columns of 100 x 120 cells, item 6 sits in column 2, row 1: left
  // 200, top 120, right 300, bottom 240. Only the rectangle of the current mode is written, so a
  // change of mode needs a layout before anything is drawn or hit.
  for (size_t n = 0; n < items.size(); ++n) {
    const int left = int(n % size_t(grid_.columns)) * cell.width;
    const int top = int(n / size_t(grid_.columns)) * cell.height;
    (large ? items[n]->largeCell : items[n]->smallCell) = {left, top, left + cell.width, top + cell.height};
  }
  const int totalWidth = grid_.columns * cell.width, totalHeight = grid_.rows * cell.height;
  horizontalScrollBar()->setRange(0, std::max(totalWidth - viewport()->width(), 0));
  verticalScrollBar()->setRange(0, std::max(totalHeight - viewport()->height(), 0));
  // A page step is one cell, not one screenful, so Page Up and Page Down move by one row of cells.
  horizontalScrollBar()->setPageStep(cell.width);
  verticalScrollBar()->setPageStep(cell.height);
  horizontalScrollBar()->setSingleStep(std::max(cell.width / 10, 1));
  verticalScrollBar()->setSingleStep(std::max(cell.height / 10, 1));
  const int period = int(BrowseRefreshPeriodMs(items.size()));
  // Setting the interval restarts a running timer; doing so on each layout would keep putting off
  // the refresh while the window is being resized.
  if (refreshTimer_.interval() != period) refreshTimer_.setInterval(period);
  viewport()->update();
}

QRect CBrowseView::CellRect(const BrowseItem& item) const {
  const RECT& r = list().largeMode ? item.largeCell : item.smallCell;
  // The right and bottom of the stored RECT are exclusive, while a QRect made from two points
  // includes both: 200 to 300 becomes 200 to 299, still 100 wide.
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The cell without its margin. It is both the highlighted area and the area that takes clicks, so
// a press in the margin counts as empty space.
QRect CBrowseView::InnerRect(const BrowseItem& item) const {
  const int m = Cell().margin;
  return CellRect(item).adjusted(m, m, -m, -m);
}

BrowseItem* CBrowseView::ItemAt(QPoint logical) const {
  for (const auto& item : list().items)
    if (InnerRect(*item).contains(logical)) return item.get();
  return nullptr;
}

// From viewport to logical coordinates. Called with a zero point it gives the scroll offset
// itself, as painting and updating use it.
QPoint CBrowseView::Logical(QPoint p) const {
  return p + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CBrowseView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  LayOut();
}

void CBrowseView::scrollContentsBy(int, int) {
  viewport()->update();
  list().Scrolled(FirstVisibleIndex(verticalScrollBar()->value(), Cell().height, grid_.columns));
}

void CBrowseView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  p.fillRect(e->rect(), palette().base());
  const QPoint offset = Logical({});
  const QRect region = e->rect().translated(offset);
  const bool large = list().largeMode != 0;
  const int m = Cell().margin;
  const int box = large ? layout_.ThumbSize : layout_.ListIconSize;
  p.translate(-offset);
  for (const auto& item : list().items) {
    const QRect cell = CellRect(*item);
    if (!cell.intersects(region)) continue;
    const bool selected = item->Selected();
    if (selected) p.fillRect(InnerRect(*item), palette().highlight());
    p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
    QRect caption;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (large) {
      // Both corners are included, so the caption gets exactly ThumbCaptionHeight rows: cell
      // bottom 239, margin 4 and height 16 give rows 220 to 235.
      caption = QRect(QPoint(cell.left() + m, cell.bottom() + 1 - m - layout_.ThumbCaptionHeight),
                      QPoint(cell.right() - m, cell.bottom() - m));
      flags |= Qt::AlignHCenter;
    } else {
      caption = QRect(QPoint(cell.left() + 2 * m + box, cell.top() + m), QPoint(cell.right() - m, cell.bottom() - m));
      flags |= Qt::AlignLeft;
    }
    const QString name = FileNameOf(item->path);
    p.drawText(caption, flags, p.fontMetrics().elidedText(name, Qt::ElideRight, caption.width()));
    // An unfinished item shows only its caption; its thumbnail is not read before Done() says so.
    if (!item->Done()) continue;
    const Thumbnail& t = large ? item->large : item->small;
    const QImage image = ThumbnailImage(t);
    // The image is centred in its box: 96 x 64 in a box of 96 starts 16 pixels down.
    if (!image.isNull())
      p.drawImage(QPoint(cell.left() + m + (box - t.width) / 2, cell.top() + m + (box - t.height) / 2), image);
  }
  // The band is drawn in viewport coordinates, so that its moving corner can be held inside the
  // visible area.
  p.resetTransform();
  if (banding_) {
    QPen pen(palette().text().color(), 0, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPoint a = bandAnchor_ - offset;
    // Keeps the moving edge visible when the pointer leaves the viewport. The inner maximum of 1
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    const QPoint b(std::clamp(bandEnd_.x() - offset.x(), 1, std::max(viewport()->width() - 1, 1)),
                   std::clamp(bandEnd_.y() - offset.y(), 1, std::max(viewport()->height() - 1, 1)));
    p.drawRect(QRect(a, b).normalized());
  }
}

// A null hit deselects everything, which is how a click on empty space clears the selection.
void CBrowseView::SelectOnly(BrowseItem* hit) {
  for (const auto& item : list().items) {
    if (item.get() == hit) {
      if (!item->Selected()) list().Select(*item);
    } else {
      item->SetSelected(false);
    }
  }
}

void CBrowseView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = Logical(e->position().toPoint());
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  BrowseItem* item = ItemAt(at);
  if (item && item->Selected()) {
    if (ctrl) item->SetSelected(false);
    else {
      // The selection is left as it is, so that several items can be dragged together; only enough
      // movement turns the press into a drag.
      dragArmed_ = true;
      pressAt_ = e->position().toPoint();
    }
    viewport()->update();
    Changed();
    return;
  }
  if (item && ctrl) list().Select(*item);
  else if (item) SelectOnly(item);
  // A band starts on an unselected item as well as on empty space. A plain press on empty space
  // clears nothing yet; that happens in ApplyBand on the first move or on release.
  bandAnchor_ = bandEnd_ = at;
  banding_ = true;
  viewport()->update();
  Changed();
}

// Selects what the band touches. Without Ctrl, items outside it are deselected; with Ctrl, items
// are only added, so one the band has touched stays selected when the band shrinks again.
void CBrowseView::ApplyBand(bool ctrl, bool finish) {
  // A band without width or height counts as a point, and the item under its end is taken instead
  // of an intersection.
  const bool zero = bandAnchor_.x() == bandEnd_.x() || bandAnchor_.y() == bandEnd_.y();
  BrowseItem* under = zero ? ItemAt(bandEnd_) : nullptr;
  if (finish && zero) {
    // A plain click ends here and selects just the item under it, or nothing. With Ctrl, the press
    // has already done the work.
    if (!ctrl) SelectOnly(under);
    return;
  }
  const QRect band = Band();
  for (const auto& item : list().items) {
    const bool hit = zero ? item.get() == under : InnerRect(*item).intersects(band);
    if (hit && !item->Selected()) list().Select(*item);
    else if (!hit && !ctrl) item->SetSelected(false);
  }
}

void CBrowseView::mouseMoveEvent(QMouseEvent* e) {
  if (dragArmed_ && (e->buttons() & Qt::LeftButton)) {
    // A drag that never leaves the start area does nothing.
    if ((e->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
      // Disarmed first, because the drag runs its own event loop and must not be started a second
      // time.
      dragArmed_ = false;
      DragSelection(pressAt_);
    }
    return;
  }
  if (!banding_) return;
  // Kept in logical coordinates, so the band stays attached to the cells when the view scrolls.
  bandEnd_ = Logical(e->position().toPoint());
  ApplyBand(e->modifiers() & Qt::ControlModifier, false);
  viewport()->update();
  Changed();
}

void CBrowseView::mouseReleaseEvent(QMouseEvent* e) {
  dragArmed_ = false;
  const QPoint at = Logical(e->position().toPoint());
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (e->button() == Qt::LeftButton && banding_) {
    banding_ = false;
    bandEnd_ = at;
    ApplyBand(ctrl, true);
  } else if (e->button() == Qt::RightButton) {
    BrowseItem* item = ItemAt(at);
    // A right click on a selected item keeps the whole selection for the menu. Elsewhere it
    // selects just the item hit, or clears the selection on empty space; with Ctrl it only adds.
    if (!(item && item->Selected())) {
      if (!ctrl) SelectOnly(item);
      else if (item) list().Select(*item);
    }
    viewport()->update();
    Changed();
    QMenu menu(this);
    std::vector<QMenu*> menus{&menu};
    for (const MenuEntry& entry : kContextMenu) {
      if (entry.id == -4) {
        if (astronomyMenu) break;
      } else if (entry.id == 0) menus.back()->addSeparator();
      else if (entry.id == -3) menus.pop_back();
      else if (entry.id < 0) menus.push_back(menus.back()->addMenu(QString::fromUtf8(entry.text)));
      else {
        // The English text stands until the language table names the command.
        QAction* action = menus.back()->addAction(QString::fromUtf8(entry.text));
        // The name carries the command id, so code that is handed only the menu can tell its
        // entries apart.
        action->setObjectName(QString::number(entry.id));
        bool enabled = false, checked = false;
        CommandState(entry.id, &enabled, &checked);
        action->setEnabled(enabled);
        // Only entries with a mark become checkable, so the others show no empty check box.
        action->setCheckable(checked);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, [this, id = entry.id] { OnCommand(id); });
      }
    }
    xlate_menu(&menu);
    if (contextMenuRunner) contextMenuRunner(menu);
    else menu.exec(e->globalPosition().toPoint());
    return;
  }
  viewport()->update();
  Changed();
}

void CBrowseView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The first click of the pair has already settled the selection; a double click on empty space
  // finds it cleared and opens nothing.
  if (SelectedCount() == 1) OpenSelected();
}

void CBrowseView::keyPressEvent(QKeyEvent* e) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  if (e->matches(QKeySequence::SelectAll)) {
    OnCommand(kCmdSelectAll);
    Changed();
    return;
  }
  switch (e->key()) {
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Home: h->setValue(h->minimum()); break;
    case Qt::Key_End: h->setValue(h->maximum()); break;
    case Qt::Key_Delete:
      if (SelectedCount() > 0) {
        FileOpsHost host{this, {}, {}};
        // Passes on the state of Shift, where the menu's Delete command passes false. The folder
        // is reread whatever the outcome, so the view shows what is really left.
        DeleteFiles(SelectedPaths(), e->modifiers() & Qt::ShiftModifier, host);
        Reload();
      }
      break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
  }
}

void CBrowseView::DragSelection(QPoint) {
  std::unique_ptr<QMimeData> files(MakeFileClipboardData(SelectedPaths(), false));
  if (!files) return;
  auto* data = new CIDataObject;
  data->TakeFormats(*files);
  QDrag drag(this);
  // The drag takes ownership of the data object, which is why it is created with a bare new.
  drag.setMimeData(data);
  const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  // Set only while the drag runs, so that AcceptDrag can tell a drag from this view from one that
  // comes from outside.
  dragging_ = true;
  if (dragRunner) dragRunner(drag, allowed);
  else drag.exec(allowed, Qt::CopyAction);
  dragging_ = false;
}

// Shared by enter, move and drop. The action is worked out afresh each time from the current
// modifier keys, so pressing or releasing one changes it in mid-drag.
bool CBrowseView::AcceptDrag(QDropEvent* e) {
  const Qt::DropAction action =
      BrowseDropAction(e->mimeData(), !list().browseFolder.empty(), dragging_, e->modifiers());
  if (action == Qt::IgnoreAction) {
    e->ignore();
    return false;
  }
  e->setDropAction(action);
  e->accept();
  return true;
}

void CBrowseView::dragEnterEvent(QDragEnterEvent* e) { AcceptDrag(e); }
void CBrowseView::dragMoveEvent(QDragMoveEvent* e) { AcceptDrag(e); }

void CBrowseView::dropEvent(QDropEvent* e) {
  // Must run before the drop is built, since it sets the action that e->dropAction() returns
  // below.
  if (!AcceptDrag(e)) return;
  // The transfer runs after the drag source's loop has ended (it may be this view).
  if (auto drop = MakeBrowseDrop(e->mimeData(), QString::fromStdString(list().browseFolder), e->dropAction()))
    QCoreApplication::postEvent(this, drop.release());
}

// Copies the whole list, selected or not, in display order, so the batch commands work on values
// and not on the live items.
std::vector<BatchItem> CBrowseView::BatchItems() const {
  std::vector<BatchItem> items;
  items.reserve(list().items.size());
  for (const auto& item : list().items) {
    BatchItem b;
    b.path = QString::fromStdString(item->path);
    b.link_target = QString::fromStdString(item->linkTarget);
    b.selected = item->Selected();
    b.selection_order = uint32_t(item->selectionOrder);
    b.done = item->Done();
    // Picture properties are filled in only for finished items; the rest keep the defaults of
    // BatchItem.
    if (b.done) {
      b.bit_count = item->bitCount;
      b.grey = (item->kindFlags & kKindGrey) != 0;
      b.width = item->width;
      b.height = item->height;
    }
    items.push_back(std::move(b));
  }
  return items;
}

int CBrowseView::SelectedCount() const {
  return int(std::count_if(list().items.begin(), list().items.end(), [](const auto& i) { return i->Selected(); }));
}

QStringList CBrowseView::SelectedPaths() const {
  QStringList paths;
  for (const auto& item : list().items)
    if (item->Selected()) paths << QString::fromStdString(item->path);
  return paths;
}

void CBrowseView::OpenSelected() {
  if (!mainFrame_) return;
  for (const auto& item : list().items)
    if (item->Selected())
      QCoreApplication::postEvent(mainFrame_, new OpenPathEvent(QString::fromStdString(item->SourcePath())));
}

// The caller stores the new key or direction first. The lock covers only the reordering and is
// released before the layout.
void CBrowseView::SortNow() {
  bool moved;
  {
    std::lock_guard lock(list().listLock);
    moved = SortBrowseItems(list().items, list().sortBy, list().sortDescending != 0);
  }
  if (moved) LayOut();
}

// Returns false for an id that is not a browser command, and then leaves the outputs untouched;
// either output may be null.
bool CBrowseView::CommandState(int id, bool* enabled, bool* checked) const {
  BrowseList& l = list();
  const bool complete = l.loadingComplete.load() != 0;
  bool on = false, mark = false;
  if (id >= kCmdSortByName && id <= kCmdSortByName + kSortHeight) {
    // Sorting waits for the end of the loading pass.
    on = complete;
    mark = l.sortBy == id - kCmdSortByName;
  } else if (id == kCmdSortAscending || id == kCmdSortDescending) {
    on = complete;
    // The mark goes to the entry that agrees with the current direction: with sortDescending 0,
    // Ascending compares false with false and is marked, Descending is not.
    mark = (l.sortDescending != 0) == (id == kCmdSortDescending);
  } else if (id == kCmdLargeIcons || id == kCmdSmallIcons) {
    on = true;
    mark = (l.largeMode != 0) == (id == kCmdLargeIcons);
  } else if (id == kCmdBrowseOpen || id == kCmdSelectNone) {
    on = SelectedCount() > 0;
  } else if (id == kCmdSelectAll || id == kCmdBrowseRefresh || id == kCmdClearThumbnailCache) {
    on = true;
  } else if (auto job = BatchCommandEnabled(id, BatchItems(), compositeOpen && compositeOpen())) {
    // The condition tests whether the optional holds a value, meaning that the id is a batch
    // command; the value itself, which may be false, says whether it is enabled.
    on = *job;
  } else if (auto file = BrowseFileCommandEnabled(
                 id, {SelectedCount(), !l.browseFolder.empty(), QApplication::clipboard()->mimeData()})) {
    on = *file;
  } else {
    return false;
  }
  if (enabled) *enabled = on;
  if (checked) *checked = mark;
  return true;
}

bool CBrowseView::OnCommand(int id) {
  bool enabled = false;
  if (!CommandState(id, &enabled, nullptr)) return false;
  // A known but disabled command counts as handled: the result is true, yet nothing runs.
  if (!enabled) return true;
  BrowseList& l = list();
  FileOpsHost host{this, {}, {}};
  const QString folder = QString::fromStdString(l.browseFolder);
  switch (id) {
    case kCmdBrowseOpen: OpenSelected(); break;
    case kCmdSortAscending:
    case kCmdSortDescending: {
      const int descending = id == kCmdSortDescending;
      if (l.sortDescending == descending) break;
      l.sortDescending = descending;
      SortNow();
      break;
    }
    case kCmdLargeIcons:
    case kCmdSmallIcons: {
      const int large = id == kCmdLargeIcons;
      if (l.largeMode != large) {
        l.largeMode = large;
        LayOut();
      }
      break;
    }
    case kCmdBrowseRefresh: Reload(); break;
    case kCmdSelectAll:
      for (const auto& item : l.items) l.Select(*item);
      viewport()->update();
      break;
    case kCmdSelectNone:
      for (const auto& item : l.items) item->SetSelected(false);
      viewport()->update();
      break;
    case kCmdClearThumbnailCache: ClearThumbnailCache(); break;
    case kCmdBrowseCopy:
    case kCmdBrowseCut: PutFilesOnClipboard(SelectedPaths(), id == kCmdBrowseCut); break;
    case kCmdBrowsePaste:
    case kCmdBrowsePasteShortcut:
      PasteFiles(folder, id == kCmdBrowsePasteShortcut, host);
      Reload();
      break;
    case kCmdBrowseDelete:
      DeleteFiles(SelectedPaths(), false, host);
      Reload();
      break;
    case kCmdBrowseStitch: RunBrowseStitch(batch, BatchItems()); break;
    case kCmdBrowseHdr: RunBrowseHdr(batch, BatchItems()); break;
    case kCmdBrowseEdf: RunBrowseEdf(batch, BatchItems()); break;
    case kCmdBrowseComposite: RunBrowseComposite(batch, BatchItems()); break;
    case kCmdBrowseProperties: {
      const QStringList paths = SelectedPaths();
      // With several items selected, the first in display order is used.
      if (!paths.isEmpty()) ShowBrowseProperties(this, paths.front());
      break;
    }
    default:  // the five sort keys
      // Choosing the current key again does nothing, unless a refresh has added or removed items
      // since this branch last ran.
      if (id - kCmdSortByName != l.sortBy || resort_) {
        l.sortBy = id - kCmdSortByName;
        SortNow();
        LayOut();
      }
      resort_ = false;
      break;
  }
  Changed();
  return true;
}

QString CBrowseView::StatusText(int pane) const {
  switch (pane) {
    case kBrowseNamePane: return BrowseNameText(list());
    case kBrowsePositionPane: return BrowsePositionText(list());
    case kBrowseSizePane: return BrowseSizeText(list());
    default: return {};
  }
}

void CBrowseView::UpdateStatusPanes(CMFCStatusBarMoreClick* bar) const {
  if (!bar) return;
  for (int pane : {kBrowseNamePane, kBrowsePositionPane, kBrowseSizePane}) bar->SetPaneText(pane, StatusText(pane));
}

// Recomputes all three status texts from the list; call it after a change of selection, order,
// contents or loading state. It does nothing without a status bar.
void CBrowseView::Changed() { UpdateStatusPanes(statusBar_); }

}  // namespace kestrix::browse
