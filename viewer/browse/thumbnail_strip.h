// The thumbnail strip: every open picture window of the program, and the running live
// window, as a cell of a grid with a reduced picture and a caption. The user selects
// cells and works on the selected pictures together. There is at most one strip
// (`CThumbnailFrame`, resource 117, holding one `CThumbnailView`). Everything runs on
// the user-interface thread.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

class QDrag;
class QMenu;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "child_command_states.h"
#include "imaging/dib.h"

namespace kestrix {

class CMainFrame;
class CScopeView;
class OpenImageViews;
struct ViewServices;

inline constexpr int kThumbnailStripResource = 117;
inline constexpr int kThumbnailActivatedMessage = 1161;
inline constexpr int kThumbnailStatusPane = 169;

// The cells' sizes: picture side T, margin M and caption height L, in pixels.
struct StripGeometry {
  int picture = 128;
  int margin = 4;
  int caption = 0;

  // T = 128 and M = 4 at 96 DPI, scaled to `dpi`; L = the text height + M.
  static StripGeometry AtDpi(int dpi, int textHeight);
  int CellWidth() const { return picture + 2 * margin; }
  int CellHeight() const { return picture + 2 * margin + caption; }
  // Columns of a client `width` wide: at least one.
  int Columns(int width) const;
  // Cell `index` of a grid of `columns` columns, in document coordinates.
  QRect Cell(int index, int columns) const;
  // The cell shrunk by the margin: the picture and caption band, where clicks land.
  QRect HitArea(const QRect& cell) const;
  QRect CaptionBand(const QRect& cell) const;
  // A w x h picture in the cell's T x T area: reduced to fit when a side exceeds T,
  // centred.
  QRect FittedPicture(const QRect& cell, int width, int height) const;
};

// One cell: the view it stands for (not owned; null once it went), the reduced 24-bit
// copy of a deep picture (made once, dropped when the picture changes), the selected
// flag and the selection counter's value when it was last selected or toggled.
struct TThumbnail {
  QPointer<CScopeView> view;
  const QObject* key = nullptr;  // the view's address, to forget it while it goes
  Dib thumbnail;
  bool selected = false;
  int selectionOrder = 0;
};
using ThumbnailItem = std::shared_ptr<TThumbnail>;

// Where the strip finds the live window: its view (null: none) and the name and kind
// of the live frame's source (kind 4: a video file, the name its path).
struct StripLiveSource {
  std::function<CScopeView*()> view;
  std::function<std::pair<QString, uint32_t>()> source;
};

class CThumbnailView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Lists the live view first, then the image, live-stitching and live-stacking views
  // of `views` that hold a picture. `services` null: the program's view services.
  CThumbnailView(QWidget* parent, OpenImageViews* views, StripLiveSource live, ViewServices* services = nullptr);
  ~CThumbnailView() override;

  // The one strip of the process, or null.
  static CThumbnailView* Current();

  // A view's picture or title changed, or it was made: its cell drops its reduced
  // picture and repaints, or a new cell is appended. SER views are never listed.
  void RefreshViewItem(CScopeView* view);
  // The view went: its cell goes and the cells after it move up.
  void RemoveViewItem(const QObject* view);
  // A live frame was drawn: the live cells alone repaint.
  void RefreshLiveItems();
  void RecalcLayout();

  const std::vector<ThumbnailItem>& Items() const { return items_; }
  const StripGeometry& Geometry() const { return geometry_; }
  int Columns() const;
  // The cell's rectangle in client coordinates.
  QRect CellRect(size_t index) const;
  // The caption of a cell: the live source inside the "ids_video" format, else the
  // view's path or title without its folders.
  QString Caption(const TThumbnail& item) const;
  // "selected/all" for the status pane 169.
  QString StatusText() const;
  // Whether the strip is dragging one of its own cells out (the main frame's drop
  // refuses it then).
  bool Dragging() const { return dragging_; }
  // The drag loop a cell dragged out runs in (empty: the system's).
  void SetDragRunner(std::function<void(QDrag&, Qt::DropActions)> run) { dragRunner_ = std::move(run); }

  // The view services the strip and its commands work with.
  ViewServices& Services() const;

  // Select all (30778) and none (30777).
  void SelectAll();
  void SelectNone();

 signals:
  void SelectionChanged();
  // A double click on a cell: its view's frame becomes the active child.
  void ActivateViewFrame(QWidget* frame);
  // The right button went up at `global` (screen coordinates), the selection settled.
  void ContextMenuRequested(QPoint global);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  bool IsLiveItem(const TThumbnail& item) const;
  QPoint ToDocument(QPoint client) const;
  int HitItem(QPoint document) const;
  void Select(TThumbnail& item);
  // Applies the band from anchor to point (document coordinates).
  void ApplyBand(QPoint point, bool ctrl);
  void RepaintItem(size_t index);
  void DrawItems(QPainter& painter, const QRect& rect);
  void DrawPicture(QPainter& painter, TThumbnail& item, const QRect& fitted);
  void AddItem(CScopeView* view);
  void StartDrag(size_t index);

  ViewServices* services_;
  StripLiveSource live_;
  StripGeometry geometry_;
  std::vector<ThumbnailItem> items_;
  int selectionCounter_ = 0;
  bool banding_ = false;
  QPoint anchor_;
  QPoint bandPoint_;
  bool dragging_ = false;
  std::optional<QPoint> dragStart_;
  std::function<void(QDrag&, Qt::DropActions)> dragRunner_;
};

// The MDI child holding the strip. It tells the main frame (1161) when it becomes the
// active child, fills the status pane 169 while active, answers Close and Close All But
// This, and posts 1325 when it goes.
class CThumbnailFrame : public QWidget, public ChildCommandHandler {
  Q_OBJECT
 public:
  CThumbnailFrame(CMainFrame* main, OpenImageViews* views, StripLiveSource live, ViewServices* services = nullptr,
                  QWidget* parent = nullptr);
  ~CThumbnailFrame() override;

  CThumbnailView* View() const { return view_; }
  std::optional<bool> CommandEnabled(int command) const override;
  void RunCommand(int command) override;
  void ShowStatusPane();
  // The context menu at `global` with the commands' states; `runner` (tests) runs it
  // in place of the menu's own loop.
  void ShowContextMenu(QPoint global);
  void SetContextMenuRunner(std::function<void(QMenu&)> runner) { menuRunner_ = std::move(runner); }

 private:
  QPointer<CMainFrame> main_;
  CThumbnailView* view_;
  std::function<void(QMenu&)> menuRunner_;
};

// The live window of the main frame's live frame, and its source's name and kind.
StripLiveSource MainFrameLiveSource(CMainFrame* main);

// "CThumbnailFrame" of resource 117 over the program's views; null for others.
QWidget* MakeThumbnailFrame(CMainFrame* main, const QString& frameClass, int resource);

// Joins the strip to the image views: views that go, changed pictures and live frames
// drawn reach the strip while it exists. Hooks already set are kept and run first.
void InstallThumbnailStripHooks(ViewServices& services, OpenImageViews* views);

// Whether the strip drags its own cell now (the main frame's drop refuses it).
bool ThumbnailStripDragging();

}  // namespace kestrix
