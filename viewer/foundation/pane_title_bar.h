#pragma once
// The title bar the program gives its docking panes: caption, window-position
// (pane menu), auto-hide and close buttons with translated tooltips; the camera
// pane also has back, forward and other-panes buttons. Qt's docks cannot
// auto-hide, so that button and menu entry stay disabled.
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDockWidget;
class QLabel;
class QToolButton;

// Tooltip of caption button `toolId` (1 close, 2 auto-hide, 3 window position;
// 4-6 back, forward, other panes on the camera pane); empty for other ids.
QString PaneTooltipText(int toolId, bool cameraPane, bool ctrlDown, bool autoHideAllAllowed);

// Before a pane menu is shown: drops its third entry and, unless the language is
// English, sets the texts of entries 0-3 from "ids_panefloating",
// "ids_panedocking", "ids_paneautohide" and "ids_panehide" (a key without text
// keeps the old one). Commands and states stay.
void TranslatePaneMenu(QMenu* menu);

// The pane menu of a dock (floating, docking, auto-hide, hide), translated as it is
// about to be shown; owned by `parent`.
QMenu* CreateDockPaneMenu(QDockWidget* dock, QWidget* parent);

class PaneTitleBar : public QWidget {
  Q_OBJECT
 public:
  PaneTitleBar(QDockWidget* dock, bool cameraPane);

  QToolButton* Button(int toolId) const;
  // A fresh pane menu for the dock, translated as it is about to be shown, with the
  // entries the pane's owner appends (`menuExtension`). The window-position button
  // and a right click on the caption show it.
  QMenu* CreatePaneMenu();
  std::function<void(QMenu& menu)> menuExtension;
  bool AutoHideAllAllowed() const { return autoHideAll_; }
  void SetAutoHideAllAllowed(bool allowed) { autoHideAll_ = allowed; }

 signals:
  void backClicked();
  void forwardClicked();
  void otherPanesClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* AddButton(int toolId, const QString& glyph);

  QDockWidget* dock_;
  bool camera_;
  bool autoHideAll_ = true;
  QLabel* caption_;
  std::vector<QToolButton*> buttons_;  // by tool id - 1
};

// Gives the dock the program's title bar.
PaneTitleBar* InstallPaneTitleBar(QDockWidget* dock, bool cameraPane);
