// Right clicks on the main frame's bars outside the main toolbar (which answers its
// own): the menu bar and the empty dock area beside the toolbar take the toolbar
// context menu as loaded, with the "Add or Remove Buttons" popup; other bars and the
// panes take it without its last two items. While the toolbar is customised nothing is
// shown (a locked bar beeps), and nothing in full-screen mode.
#pragma once

#include <QObject>
#include <QPoint>

#include "main_toolbar.h"

class QMenu;

namespace kestrix {

class CMainFrame;

// Which bar a click at `pos` (frame coordinates) is on; nullopt when it is on none
// (the tab area, the status bar) or on the main toolbar itself.
std::optional<ClickedBar> BarAt(const CMainFrame* frame, const QPoint& pos);

class BarContextMenus : public QObject {
  Q_OBJECT
 public:
  explicit BarContextMenus(CMainFrame* frame);
  int beeps() const { return beeps_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMainFrame* frame_;
  int beeps_ = 0;
};

}  // namespace kestrix
