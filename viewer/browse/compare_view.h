// The comparison window: two or four open pictures of one size side by side, each in
// its pane, at one zoom and one scroll position, so the same detail of each shows at
// once. One pane may show the running live picture, which the capture engine draws
// into it. The frame (`CCompareFrame`, resource 184) holds one `CCompareView`; any
// number may be open, at most one of them showing the live picture. Everything runs on
// the user-interface thread.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "child_command_states.h"
#include "imaging/dib.h"
#include "view/view_geometry.h"
#include "view/view_input.h"

class QScrollBar;

namespace kestrix {

class CMainFrame;
class CScopeView;
class CScrollTracker;
class OpenImageViews;
struct ViewServices;

inline constexpr int kCompareFrameResource = 184;
inline constexpr int kCompareActivatedMessage = 1166;
inline constexpr int kCompareZoomPane = 152;
inline constexpr int kCompareSizePane = 154;

// One pane: the view whose picture it shows (not owned; null once that view went) and
// the picture cached for drawing (a 24-bit copy at the zoom, or the whole picture
// converted to 24 bits; empty: none).
struct ComparePane {
  CScopeView* view = nullptr;
  Dib picture;
  // Drops the cached picture.
  void ReleaseImageSlot() { picture.reset(); }
};

// The rectangles of the panes and split bars of a client area (left, top, width,
// height) for `count` panes (2, or 4 for any other count), with split bars `split`
// wide.
struct CompareLayout {
  std::vector<QRect> panes;
  QRect verticalBar;
  QRect horizontalBar;  // empty with two panes
};
CompareLayout ComparePaneLayout(const QRect& client, size_t count, int split);

class CCompareView : public QAbstractScrollArea, public IScroll {
  Q_OBJECT
 public:
  // `services` null: the program's view services.
  explicit CCompareView(QWidget* parent = nullptr, ViewServices* services = nullptr);
  ~CCompareView() override;

  // Takes over the panes (views, nothing cached). The reference size is the first
  // view's: the live size for a live view, else its picture's. A live pane makes this
  // the live comparison view. Then fits the zoom (mode -4) and repaints.
  void SetImages(std::vector<ComparePane> panes);

  // Fit zooms: -1 fit to width, -2 to height, -3 the smaller, -4 the smaller unless it
  // is above 100 %. A reference side of 0 (a live picture not known yet) keeps the zoom.
  void ZoomToFit(int mode);
  void SetZoom(int numerator, int denominator);
  // The view became the active one: the main toolbar's zoom box shows its zoom.
  void OnActivateView();
  // One step of the zoom-step table in (+1) or out (-1); nothing at its ends.
  void ZoomStep(int direction);
  // The pictures follow a movement of (dx, dy): the scroll position moves by the
  // opposite, each side limited at 0 and at its end.
  void ScrollBy(ViewPoint delta) override;

  ZoomRatio Zoom() const { return {zoomNumerator_, zoomDenominator_}; }
  ViewPoint Scroll() const { return {scrollX_, scrollY_}; }
  QSize ReferenceSize() const { return {referenceWidth_, referenceHeight_}; }
  const std::vector<ComparePane>& Panes() const { return panes_; }
  bool IsLiveCompareView() const;
  // The width of the split bars (the frame width at 96 DPI, scaled).
  static int SplitWidth();
  CompareLayout Layout() const;

  // The status panes: 152 "Zoom: n%", 154 "w x h".
  QString ZoomPaneText() const;
  QString SizePaneText() const;

  // A view went: its first pane forgets it and every pane drops its cached picture; the
  // frame closes when fewer than two panes still have a view. True when a pane showed it.
  bool ForgetView(const QObject* view);
  // A view's picture changed: its first pane drops its cached picture and repaints.
  bool PictureChanged(const CScopeView* view);
  // A live frame was drawn: the live pane alone repaints.
  void RefreshLivePane();

  // The commands the view answers (zoom and fit commands, Track); nullopt for others.
  std::optional<bool> CommandEnabled(int command) const;
  std::optional<bool> CommandChecked(int command) const;
  bool RunCommand(int command);

  // Every comparison view of the process, and the one showing the live picture.
  static const std::vector<CCompareView*>& All();
  static CCompareView* LiveCompareView();

 signals:
  void ZoomChanged();
  // Fewer than two panes still have a view: the frame closes.
  void CloseRequested();
  // A double click on a pane: its view's frame becomes the active child.
  void ActivateViewFrame(QWidget* frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  ViewServices& services() const;
  int PaneWidth() const;
  int PaneHeight() const;
  QSize Zoomed() const;
  bool PicturesFit() const;
  QRect PictureRect(const QRect& pane) const;
  // The visible part of a w x h picture in its pixels, top-down.
  RECT VisibleSource(int width, int height, const QRect& picture) const;
  bool PaneShowsPicture(const ComparePane& pane) const;
  void DrawPane(QPainter& painter, ComparePane& pane, const QRect& rect, bool liveOnly);
  void MakeCache(ComparePane& pane);
  void ClampScroll();
  void UpdateScrollBars();
  void SetBarPositions();
  void OnBarAction(QScrollBar* bar, int action);
  void DropPictures();
  void FinishZoom();

  ViewServices* services_;
  int referenceWidth_ = 0;
  int referenceHeight_ = 0;
  int zoomNumerator_ = 1;
  int zoomDenominator_ = 1;
  int scrollX_ = 0;
  int scrollY_ = 0;
  std::vector<ComparePane> panes_;
  CScrollTracker* tracker_;
  bool settingBars_ = false;
};

// The MDI child holding one comparison view. It answers the view's commands, Close
// and Close All But This, tells the main frame (1166) when it becomes the active
// child, fills the zoom and size panes while active, and posts 1325 when it goes.
class CCompareFrame : public QWidget, public ChildCommandHandler {
  Q_OBJECT
 public:
  // `main` may be null (no status bar, no other children).
  explicit CCompareFrame(CMainFrame* main, ViewServices* services = nullptr, QWidget* parent = nullptr);
  ~CCompareFrame() override;

  CCompareView* View() const { return view_; }
  std::optional<bool> CommandEnabled(int command) const override;
  std::optional<bool> CommandChecked(int command) const override;
  void RunCommand(int command) override;
  // Writes the zoom and size panes when this is the active child.
  void ShowStatusPanes();

 private:
  // Closes as its tab's close button does (outside a main frame: goes).
  void CloseFrame();

  QPointer<CMainFrame> main_;
  CCompareView* view_;
  bool closing_ = false;
};

// The frame classes made here: "CCompareFrame" of resource 184; null for others.
QWidget* MakeCompareFrame(CMainFrame* main, const QString& frameClass, int resource);

// Joins the comparison views to the image views: views that go (the list's listener
// for image views; live views as they are destroyed), changed pictures, and live
// frames drawn. Hooks already set are kept and run first.
void InstallCompareHooks(ViewServices& services, OpenImageViews* views);

// The image view's Compare command (31625, Ctrl+M): enabled while the view has
// candidates of its size; runs the choice dialog and opens a comparison frame with
// the view first.
inline constexpr int kCmdCompare = 31625;
bool CompareCommandAvailable(CMainFrame* main, CScopeView& view);
bool RunCompare(CMainFrame* main, CScopeView& view);
// The command's action (Ctrl+M) and its handler on the active image frame's view.
void InstallCompareCommand(CMainFrame* main);
// The choice of the compare dialog (tests answer it); empty: the dialog itself.
std::function<std::vector<CScopeView*>(CScopeView& current, const std::vector<CScopeView*>& candidates)>&
CompareChooser();

}  // namespace kestrix
