#pragma once
// The folder browser's view: the items of the browser's list (browse_list.h) as cells
// with their thumbnail and file name, large or small, painted with QPainter in a
// scroll area. The loader (browse_loader.h) reaches it only through posted events:
// a repaint of one cell, and 1129 when a pass ended.
//
// The list is read here without its lock (drawing, hit tests, status texts); every
// change of the array goes through LockBrowseItems/ReleaseBrowseItems.
#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "browse_file_ops_batch.h"
#include "browse_loader.h"
#include "drag_data.h"
#include "foundation/viewer_globals.h"
#include "process/edf_progress_dialog.h"

class QMenu;

namespace kestrix {
class CMFCStatusBarMoreClick;
}

namespace kestrix::browse {

// Commands of the view.
inline constexpr int kCmdBrowseOpen = 31440;
inline constexpr int kCmdSortByName = 31248;  // .. 31252: the five keys in SortKey order
inline constexpr int kCmdSortAscending = 31253;
inline constexpr int kCmdSortDescending = 31254;
inline constexpr int kCmdLargeIcons = 31255;
inline constexpr int kCmdSmallIcons = 31256;
inline constexpr int kCmdBrowseRefresh = 31257;
inline constexpr int kCmdSelectAll = 30778;
inline constexpr int kCmdSelectNone = 30777;
inline constexpr int kCmdClearThumbnailCache = 31258;

// Status panes the view fills while its frame is active.
inline constexpr int kBrowseNamePane = 141;
inline constexpr int kBrowsePositionPane = 142;
inline constexpr int kBrowseSizePane = 144;

// A cell of one mode: its size and the margin its inner rectangle leaves.
struct BrowseCellMetrics {
  int width = 0;
  int height = 0;
  int margin = 0;
};
BrowseCellMetrics BrowseCellsOf(const BrowserLayout& layout, bool large);

// The refresh timer's period for `count` items: 2000 ms, 1000 ms more per thousand
// items, at most 4000 ms.
uint32_t BrowseRefreshPeriodMs(size_t count);

// Columns and rows of the grid. `availableWidth`/`availableHeight` include the room a
// shown scroll bar takes; when the rows do not fit the height, the vertical bar's
// width is taken off and the columns are counted again. At least one column.
struct BrowseGrid {
  int columns = 0;
  int rows = 0;
};
BrowseGrid BrowseGridFor(size_t count, const BrowseCellMetrics& cell, int availableWidth, int availableHeight,
                         int scrollBarWidth);

// The three status texts of the list's selection.
QString BrowseNameText(const BrowseList& list);
QString BrowsePositionText(const BrowseList& list);
QString BrowseSizeText(const BrowseList& list);

// The items as the file jobs read them: path, resolved link target and selected flag,
// in display order.
BrowseItemsSnapshot SnapshotBrowseItems(const BrowseList& list);

class CBrowseView : public QAbstractScrollArea, public BrowseLoaderSink {
  Q_OBJECT
 public:
  // `browser` outlives the view; `mainFrame` receives the open requests (1125).
  CBrowseView(Browser& browser, const BrowserLayout& layout, QObject* mainFrame, QWidget* parent = nullptr);
  ~CBrowseView() override;

  // The folder (with trailing '/') shown from now on, empty for none; reloads.
  void ShowFolder(const std::string& folder);
  // Lists the current folder again ("&Refresh").
  void Reload();
  // The refresh timer's pass: the change check of every item and new files at the end.
  void RefreshAgainstDisk();
  void LayOut();

  // The commands the view serves: true when handled. `enabled`/`checked` for the
  // update handlers; false from CommandState for a command that is not the view's.
  bool OnCommand(int id);
  bool CommandState(int id, bool* enabled, bool* checked) const;

  // The text of status pane 141, 142 or 144; fills the three in `bar`.
  QString StatusText(int pane) const;
  void UpdateStatusPanes(CMFCStatusBarMoreClick* bar) const;
  void SetStatusBar(CMFCStatusBarMoreClick* bar) { statusBar_ = bar; }

  int Columns() const { return grid_.columns; }
  int Rows() const { return grid_.rows; }
  BrowseCellMetrics Cell() const { return BrowseCellsOf(layout_, list().largeMode != 0); }
  // An item's cell of the current mode, in scrolled coordinates.
  QRect CellRect(const BrowseItem& item) const;
  QRect InnerRect(const BrowseItem& item) const;
  // The first item whose inner rectangle holds `logical`, or null.
  BrowseItem* ItemAt(QPoint logical) const;
  uint32_t RefreshPeriod() const { return uint32_t(refreshTimer_.interval()); }
  bool NeedsResort() const { return resort_; }
  QRect Band() const { return QRect(bandAnchor_, bandEnd_).normalized(); }

  // BrowseLoaderSink (the loader thread): posted to the view.
  void RepaintItem(size_t index) override;
  void PassComplete() override;

  // Shows the context menu in tests; empty: at the cursor.
  std::function<void(QMenu& menu)> contextMenuRunner;
  // Runs the drag of the selected files (tests record it); empty: the system's loop.
  DragRunner dragRunner;
  // What the batch commands need (the main frame, the profile, test seams); whether a
  // colour composite dialog is open (empty: none).
  BrowseBatchServices batch;
  std::function<bool()> compositeOpen;
  // The astronomy edition's menu ends after "S&titch...".
  bool astronomyMenu = false;
  // True while a drag that started here runs.
  bool Dragging() const { return dragging_; }
  // The items as the batch commands read them, in display order.
  std::vector<BatchItem> BatchItems() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  BrowseList& list() const { return browser_.list; }
  QPoint Logical(QPoint viewportPoint) const;
  // Hands the list back to the loader (cleared completion, start at the first row).
  void Release();
  void OnPassComplete();
  // Band selection over the band so far; `finish` for the button release.
  void ApplyBand(bool ctrl, bool finish);
  void SelectOnly(BrowseItem* item);
  // The drag of the selected files from a press at `at` (viewport coordinates).
  void DragSelection(QPoint at);
  bool AcceptDrag(QDropEvent* e);
  void SortNow();
  void OpenSelected();
  void Changed();
  // The paths of the selected items (own paths, links as links).
  QStringList SelectedPaths() const;
  int SelectedCount() const;

  Browser& browser_;
  BrowserLayout layout_;
  QObject* mainFrame_;
  CMFCStatusBarMoreClick* statusBar_ = nullptr;
  BrowseGrid grid_;
  QTimer refreshTimer_;
  QTimer sweepTimer_;
  QPoint bandAnchor_;
  QPoint bandEnd_;
  bool banding_ = false;
  bool dragging_ = false;
  QPoint pressAt_;  // a press on the selection: a drag once the pointer leaves the start area
  bool dragArmed_ = false;
  bool resort_ = false;
  bool active_ = true;
};

}  // namespace kestrix::browse
