// The program's one top-level window: caption, menu bar, main toolbar, the tab-group
// area of child frames, the docking panes it owns, and the status bar (idle form).
#pragma once

#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "branding.h"
#include "camera_panes.h"
#include "imaging/dib.h"
#include "main_toolbar.h"
#include "recent_file_list.h"
#include "settings_table.h"
#include "status_bar_more_click.h"
#include "tab_group_area.h"

namespace kestrix {

class CommandRouting;
class EngineEvent;

// The caption by preference: the branding's title for the language; the display
// name when the branding asks for it; "<company> <product>" when it asks for the
// company; else the product.
QString MainFrameTitle(const Branding& branding, const QString& language);

// The panes the main frame owns, by id.
inline constexpr int kCameraPane = 407;
inline constexpr int kFoldersPane = 421;
inline constexpr int kHistoryPane = 420;
inline constexpr int kCountPane = 489;
inline constexpr int kHistogramPane = 505;

// Private messages of the child frames (event type = message number).
inline constexpr int kChildClosedMessage = 1325;
inline constexpr int kOpenPathMessage = 1125;
// Posted at the end of start-up; their handlers come with the device and pane commands.
inline constexpr int kDeviceListChanged = 1426;
inline constexpr int kShowPane = 1927;  // wParam: a pane id, or kShowBars
inline constexpr uint64_t kShowBars = 0xFFFFFFFF;
inline constexpr int kConnectDatabase = 1170;
// Calibration changed (wParam 1: lists refilled); passed on to the live frame.
inline constexpr int kCalibrationChanged = 1138;
// Units changed: wParam 17 when the units table itself changed (the unit box refills),
// other codes only reselect.
inline constexpr int kUnitsChanged = 1230;
// Update every command state now (the live frame's freeze changed many at once): the
// frame and each descendant window are sent it.
inline constexpr int kUpdateCommandStates = 1145;
// Close every child frame but the one in wParam (its address; 0: none kept).
inline constexpr int kCloseOtherChildren = 1924;

// A private message with its two values.
class FrameMessage : public QEvent {
 public:
  FrameMessage(int message, uint64_t wparam, int64_t lparam = 0)
      : QEvent(QEvent::Type(message)), wparam(wparam), lparam(lparam) {}
  const uint64_t wparam;
  const int64_t lparam;
};

// Message 1125 to a new image frame: the path its view opens.
class OpenPathEvent : public QEvent {
 public:
  explicit OpenPathEvent(QString path) : QEvent(QEvent::Type(kOpenPathMessage)), path(std::move(path)) {}
  const QString path;
};

// Message 1141: a finished picture for a new image frame. The event owns the block
// from the moment it is posted; the new frame is sent the same event and takes the
// block out of it; when no frame can be made the block goes with the event.
inline constexpr int kPictureMessage = 1141;
class PictureEvent : public QEvent {
 public:
  explicit PictureEvent(Dib dib) : QEvent(QEvent::Type(kPictureMessage)), dib(std::move(dib)) {}
  Dib dib;
};

// The kind message a child frame class sends, and the status mode it stands for;
// 0 for classes without one.
int KindMessageOfClass(const QString& frame_class);
int StatusModeOfKindMessage(int message);

// The dynamic property that holds a child frame's class name.
inline constexpr char kFrameClassProperty[] = "kxFrameClass";

// Makes a child frame of a class (the frame classes belong to other parts of the
// program), or null.
using ChildFrameFactory = std::function<QWidget*(const QString& frame_class, int resource)>;

// What closing the program asks about: whether the live frame runs a time-lapse, and
// how many images the two time-lapse save queues still hold. The live frame and its
// save queues answer once they exist; empty: nothing running.
struct CloseConditions {
  std::function<bool()> timelapse_running;
  std::function<int()> queued_images;
};

struct MainFrameOptions {
  Edition edition = Edition::kStandard;
  QString help_document;  // empty: none
  bool first_run = true;  // no stored workspace yet
  // With both, the main toolbar is the edition's MainToolbar over these tables (the
  // caller keeps them alive as long as the frame); without, an empty toolbar.
  ProfileStore* profile = nullptr;
  ToolbarSources* toolbar_sources = nullptr;
};

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(const Branding& branding, const QString& language, const MainFrameOptions& options = {});
  ~CMainFrame() override;

  // Status-bar layout (StatusMode); 0 idle: one pane with the program title.
  int StatusMode() const { return status_mode_; }
  QString IdlePaneText() const { return status_bar_->PaneText(122); }
  CMFCStatusBarMoreClick* StatusBar() const { return status_bar_; }
  int LayoutBuilds() const { return layout_builds_; }
  void SetStatusMetrics(const StatusMetrics& metrics) { metrics_ = metrics; }
  // The live camera reports a temperature (the video layout's temperature pane has room).
  void SetCameraReportsTemperature(bool on) { metrics_.camera_reports_temperature = on; }

  // Progress in pane 31263 of the video layout: mode > 0 shows the bar at `percent`
  // with the text over it; otherwise the text alone.
  void ShowStatusProgress(const QString& text, int mode, int percent);
  // The live-stitch state (0..4) in pane 151, while the stitch layout is shown.
  void SetStitchStatusIcon(unsigned state) {
    if (status_mode_ == kStatusStitch) status_bar_->ShowStitchState(state);
  }
  // The context menu of a status pane (translated), or null; the caller owns it.
  QMenu* MakePaneMenu(int pane);

  // The maintenance commands (31585, 31586, 31678) act only while the space bar is held
  // (`space_held` asks the application's input filter); 31586 and 31678 also need a live
  // frame showing an Ostrel camera (`live_ostrel_camera`, answered by the live frame
  // once it exists). Their dialogs belong to the maintenance part of the program.
  void SetMaintenanceConditions(std::function<bool()> space_held, std::function<bool()> live_ostrel_camera);
  bool MaintenanceCommandAllowed(int command) const;

  // Child frames are made only here: through the factory, into the tab-group area;
  // with `post` the frame's kind message (activated) follows once it exists.
  void SetChildFrameFactory(ChildFrameFactory factory);
  // Frame classes another part of the program makes (the live frames): asked when
  // the factory makes nothing of a class.
  void AddChildFrameClasses(ChildFrameFactory more);
  QWidget* CreateChildFrame(const QString& frame_class, int resource, bool post);
  // Whether child frames can be made at all (a factory was given).
  bool CanCreateChildFrames() const { return bool(factory_) || !more_factories_.empty(); }

  // The one action of a command (objectName = its id), made on first use. Its handlers
  // join through the routing (HandleCommand); without one it stays disabled.
  QAction* Action(int id);
  // The commands of every action made so far, ascending.
  std::vector<int> CommandIds() const;
  CommandRouting& Routing() const { return *routing_; }
  // The application-wide shortcut of hot key 0..2.
  QAction* HotKey(int index) const { return hot_keys_[size_t(index)]; }
  QToolBar* MainToolBar() const { return toolbar_; }
  // The edition's toolbar when the frame was given its tables, else null.
  MainToolbar* Toolbar() const { return main_toolbar_; }
  TabGroupArea* TabGroups() const { return tabs_; }
  // A docking pane by id, or null. Panes other parts of the program make register
  // here, with the command that shows and hides them (0: none).
  QDockWidget* Pane(int id) const;
  void AddPane(int id, QDockWidget* pane, int toggle_command);
  // Whether the help document exists; opens it when asked to.
  bool OpenHelpDocument(bool open);

  // Closing: the time-lapse and save-queue questions, then every child frame is
  // closed (as SetCloseChildFrames says); false keeps the program running.
  void SetCloseConditions(CloseConditions conditions) { close_conditions_ = std::move(conditions); }
  bool PrepareToClose();
  // How closing and message 1924 close the child frames: every one but `keep`, true
  // when none else is left. Unset: the tab area closes each (each asks on its own).
  void SetCloseChildFrames(std::function<bool(QWidget* keep)> close) { close_children_ = std::move(close); }

  // The recent-file items of the File menu come from `list` (not owned; it outlives
  // the frame), brought up to date each time the menu opens; choosing one emits
  // RecentFileChosen with its index.
  void SetRecentFiles(RecentFileListEx* list);
  QMenu* FileMenu() const;

  // The live frame's view of itself (empty: no live frame yet).
  void SetLiveFrameQuery(LiveFrameQuery query) { live_frame_ = std::move(query); }
  LiveFrameView LiveFrame() const { return live_frame_ ? live_frame_() : LiveFrameView{}; }
  // The capture engine's events meant for one frame or view (a target id) are handed
  // here; without a handler they are dropped.
  void SetTargetedEventHandler(std::function<bool(const EngineEvent&)> handler) {
    targeted_events_ = std::move(handler);
  }
  // The live frame hands a started camera to the camera pane and, in the astronomy
  // edition, the histogram pane; and each camera event to the camera pane.
  void AttachCameraToPanes(const LiveCameraInfo& camera);
  void ForwardCameraEvent(int code, int64_t value);

  // A path another start of the program handed over, to be opened here.
  void RequestCopyDataOpen(const QString& path) { emit CopyDataOpenRequested(path); }
  // Restores the window when minimised and asks the desktop to bring it forward
  // (the desktop may refuse).
  void BringForward();

 signals:
  void CopyDataOpenRequested(const QString& path);
  void RecentFileChosen(int index);
  // Message 1145: the frame's own command states are due now.
  void CommandStatesDue();
  // The status bar took the arrangement of `mode`: its panes start empty.
  void StatusLayoutChanged(int mode);
  // The About command; the About box belongs to another part of the program.
  void AboutRequested();
  // One of the branding's extra documents, by index.
  void ExtraDocumentRequested(int index);
  // Hot key 0 (Ctrl+Alt+Shift+F8), 1 (F6) or 2 (F4), in the order of the frame's hot-key
  // ids; the live frame's actions for them come with the live view.
  void HotKeyPressed(int index);
  // A maintenance command allowed to open its dialog.
  void MaintenanceDialogRequested(int command);
  // A status pane's context menu was made (before translation): its owners add popups.
  void PaneMenuMade(int pane, QMenu* menu);

 protected:
  void customEvent(QEvent* event) override;
  // A receiver of About or of the extra documents arriving gives their commands a handler.
  void connectNotify(const QMetaMethod& signal) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnKindMessage(int message, uint64_t wparam);
  void OnPaneCommand(int pane);
  void SetStatusLayout(int mode);
  void CreatePanes(const MainFrameOptions& options);
  // Shows the command's pane when hidden, hides it when shown.
  void TogglePane(int command);
  // The content of a pane when it shows a live camera, else null.
  CameraPaneClient* CameraClientOf(int pane) const;
  void ToggleFullScreen();
  void CreateToolbar(const MainFrameOptions& options);
  // Message 1138 to the live frame, when there is one.
  void TellLiveFrame(uint64_t wparam, int64_t lparam);

  Edition edition_;
  int status_mode_ = 0;
  int layout_builds_ = 0;
  bool creating_child_ = false;
  StatusMetrics metrics_;
  ChildFrameFactory factory_;
  std::vector<ChildFrameFactory> more_factories_;
  std::function<bool(const EngineEvent&)> targeted_events_;
  std::function<bool()> space_held_;
  std::function<bool()> live_ostrel_camera_;
  CloseConditions close_conditions_;
  std::function<bool(QWidget* keep)> close_children_;
  LiveFrameQuery live_frame_;
  CMFCStatusBarMoreClick* status_bar_;
  QToolBar* toolbar_ = nullptr;
  MainToolbar* main_toolbar_ = nullptr;
  TabGroupArea* tabs_;
  QString help_document_;
  std::map<int, QAction*> actions_;
  std::map<int, QDockWidget*> panes_;
  std::array<QAction*, 3> hot_keys_{};
  std::map<int, int> toggle_panes_;  // toggle command -> pane id
  CommandRouting* routing_ = nullptr;
};

}  // namespace kestrix
