/*
 * Finds the bar under a right click on the frame and opens the toolbar's context menu for it. The
 * filter sits on the frame itself, so it handles context-menu events that reach the frame and
 * turns their position into a bar through BarAt.
 */
#include "bar_context_menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "main_frame.h"

namespace kestrix {

std::optional<ClickedBar> BarAt(const CMainFrame* frame, const QPoint& pos) {
  const QWidget* toolbar = frame->MainToolBar();
  // Climbs from the innermost widget, and the first match wins. The main toolbar is tested first
  // because it would otherwise count as kOther.
  for (const QWidget* w = frame->childAt(pos); w && w != frame; w = w->parentWidget()) {
    if (w == toolbar) return std::nullopt;
    if (qobject_cast<const QMenuBar*>(w)) return ClickedBar::kMainDock;
    if (qobject_cast<const QToolBar*>(w) || qobject_cast<const QDockWidget*>(w)) return ClickedBar::kOther;
    if (w == frame->centralWidget() || w == frame->statusBar()) return std::nullopt;
  }
  // The frame itself: the dock area around the toolbar rows, above the tab area.
  const QWidget* central = frame->centralWidget();
  if (central && pos.y() < central->geometry().top()) return ClickedBar::kMainDock;
  return std::nullopt;
}

BarContextMenus::BarContextMenus(CMainFrame* frame) : QObject(frame), frame_(frame) {
  frame->installEventFilter(this);
}

bool BarContextMenus::eventFilter(QObject* watched, QEvent* event) {
  // False lets the event go on to the frame; true below ends it there.
  if (watched != frame_ || event->type() != QEvent::ContextMenu) return false;
  auto* e = static_cast<QContextMenuEvent*>(event);
  const std::optional<ClickedBar> clicked = BarAt(frame_, e->pos());
  MainToolbar* toolbar = frame_->Toolbar();
  if (!clicked || !toolbar) return false;
  if (frame_->isFullScreen()) return true;
  if (toolbar->customising()) {
    // A toolbar that cannot be moved is locked.
    const QToolBar* bar = nullptr;
    for (const QWidget* w = frame_->childAt(e->pos()); w && w != frame_ && !bar; w = w->parentWidget())
      bar = qobject_cast<const QToolBar*>(w);
    // Movable bars, and clicks with no toolbar under them, are swallowed silently.
    if (bar && !bar->isMovable()) {
      QApplication::beep();
      ++beeps_;
    }
    return true;
  }
  QMenu* menu = toolbar->MakeContextMenu(*clicked, frame_);
  // popup() returns at once, so the menu must outlive this call and deletes itself when closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
  return true;
}

}  // namespace kestrix
