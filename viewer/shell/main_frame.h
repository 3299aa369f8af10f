// The program's one top-level window: caption, menu bar, main toolbar, the tab-group
// area of child frames, the docking panes it owns, and the status bar (idle form).
#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include <functional>
#include <map>
#include <vector>

#include "branding.h"
#include "settings_table.h"
#include "tab_group_area.h"

namespace kestrix {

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

struct MainFrameOptions {
  Edition edition = Edition::kStandard;
  QString help_document;  // empty: none
  bool first_run = true;  // no stored workspace yet
};

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  CMainFrame(const Branding& branding, const QString& language, const MainFrameOptions& options = {});

  // Status-bar layout: 0 idle (one pane with the program icon and title).
  int StatusMode() const { return status_mode_; }
  QString IdlePaneText() const { return idle_pane_->text(); }

  // The one action of a command (objectName = its id), made on first use.
  QAction* Action(int id);
  QToolBar* MainToolBar() const { return toolbar_; }
  TabGroupArea* TabGroups() const { return tabs_; }
  // A docking pane by id, or null. Panes other parts of the program make register
  // here, with the command that shows and hides them (0: none).
  QDockWidget* Pane(int id) const;
  void AddPane(int id, QDockWidget* pane, int toggle_command);
  // Whether the help document exists; opens it when asked to.
  bool OpenHelpDocument(bool open);

  // A path another start of the program handed over, to be opened here.
  void RequestCopyDataOpen(const QString& path) { emit CopyDataOpenRequested(path); }
  // Restores the window when minimised and asks the desktop to bring it forward
  // (the desktop may refuse).
  void BringForward();

 signals:
  void CopyDataOpenRequested(const QString& path);
  // The About command; the About box belongs to another part of the program.
  void AboutRequested();
  // One of the branding's extra documents, by index.
  void ExtraDocumentRequested(int index);

 private:
  void CreatePanes(const MainFrameOptions& options);
  // Shows the command's pane when hidden, hides it when shown.
  void TogglePane(int command);
  void ToggleFullScreen();

  int status_mode_ = 0;
  QLabel* idle_pane_;
  QToolBar* toolbar_;
  TabGroupArea* tabs_;
  QString help_document_;
  std::map<int, QAction*> actions_;
  std::map<int, QDockWidget*> panes_;
  std::map<int, int> toggle_panes_;  // toggle command -> pane id
};

}  // namespace kestrix
