/*
 * Attaches a helper object to a main frame as both its child and its event filter. Escape and the
 * full-screen bar's button both trigger the frame's full-screen action, and FollowFullScreen then
 * brings the bar into line with the window state. The cancel-mode message goes to the frame's
 * descendants when Escape is pressed outside full screen or the window is deactivated. The free
 * functions at the end only read the frame's tabs and geometry.
 */
#include "frame_window_commands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include "command_routing.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "message_box_sink.h"
#include "result_messages.h"
#include "tab_group_area.h"
#include "xlate_qt.h"

namespace kestrix {

FrameWindowCommands::FrameWindowCommands(CMainFrame* frame) : QObject(frame), frame_(frame) {
  // Escape leaves full-screen mode; otherwise it ends what the tools are drawing, as a
  // click elsewhere would, and the menu bar stays.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), frame);
  connect(escape, &QShortcut::activated, this, [this] {
    if (frame_->isFullScreen())
      frame_->Action(kCmdFullScreen)->trigger();
    else
      SendCancelMode();
  });
  // After the frame's own toggle (its handler joined first), whether or not the window
  // system reports the state change.
  HandleCommand(frame, kCmdFullScreen, this, [this] { FollowFullScreen(); });
  frame->installEventFilter(this);
  // Toolbar() may be null, and then no zoom requests are connected. The active child is looked up
  // at each request, so one made with no tab open is dropped.
  if (MainToolbar* toolbar = frame->Toolbar())
    connect(toolbar, &MainToolbar::ZoomRequested, this, [frame](ZoomRequest request) {
      if (QWidget* child = frame->TabGroups()->ActiveChild()) {
        ZoomRequestEvent zoom(request);
        QCoreApplication::sendEvent(child, &zoom);
      }
    });
}

QEvent::Type ZoomRequestEvent::EventType() {
  // registerEventType hands out a new number at each call, so the static keeps one for the whole
  // run and senders and receivers can compare it.
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}

bool FrameWindowCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != frame_) return false;
  switch (int(event->type())) {
    case QEvent::WindowStateChange:
      FollowFullScreen();
      return false;
    case QEvent::WindowDeactivate:
      // Another program or a modal dialog took the activation: tools being drawn end.
      SendCancelMode();
      return false;
    case kFocusStackingOutcome: {
      const auto* outcome = static_cast<FocusStackingOutcomeEvent*>(event);
      FrameMessage update(kUpdateCommandStates, 0);
      QCoreApplication::sendEvent(frame_, &update);
      if (const auto box = FocusStackingOutcomeBox(outcome->code, outcome->file))
        ShowMessageBox(frame_, box->text, box->icon.value_or(MessageIcon::Information));
      // Consumed here, while the two window events above return false so that the frame still
      // handles them itself.
      return true;
    }
    default:
      return false;
  }
}

// Acts only when the bar and the window state disagree, so two calls for one change, from the
// command and from WindowStateChange, add or remove the bar once.
void FrameWindowCommands::FollowFullScreen() {
  const bool full = frame_->isFullScreen();
  if (full && !full_screen_bar_) {
    full_screen_bar_ = new QToolBar(frame_);
    full_screen_bar_->setObjectName(QStringLiteral("FullScreenBar"));
    const QString title = xlate_qstring("ids_fscr");
    if (!title.isEmpty()) full_screen_bar_->setWindowTitle(title);
    QAction* leave = full_screen_bar_->addAction(xlate_qstring("ids_xfscr"));
    connect(leave, &QAction::triggered, frame_, [this] { frame_->Action(kCmdFullScreen)->trigger(); });
    frame_->addToolBar(Qt::TopToolBarArea, full_screen_bar_);
  } else if (!full && full_screen_bar_) {
    // Its own button may be what is running now.
    QToolBar* bar = full_screen_bar_;
    // Cleared first, so full_screen_bar() is null at once although the object lives on until the
    // event loop deletes it.
    full_screen_bar_ = nullptr;
    frame_->removeToolBar(bar);
    bar->deleteLater();
  }
}

void FrameWindowCommands::SendCancelMode() {
  // A handler may delete other widgets while the message goes round; their guarded pointers turn
  // null and are skipped.
  QList<QPointer<QWidget>> descendants;
  for (QWidget* w : frame_->findChildren<QWidget*>()) descendants << w;
  for (const QPointer<QWidget>& w : descendants) {
    if (!w) continue;
    FrameMessage cancel(kCancelModeMessage, 0, 0);
    QCoreApplication::sendEvent(w, &cancel);
  }
}

bool IsViewInActiveTab(const TabGroupArea* tabs, const QWidget* view) {
  for (int g = 0; g < tabs->GroupCount(); ++g) {
    const QTabWidget* group = tabs->Group(g);
    for (int i = 0; i < group->count(); ++i) {
      const QWidget* child = group->widget(i);
      // The view may be the tab's page itself or sit deeper in it. The answer concerns the page's
      // own group, whichever group is active.
      if (child == view || child->isAncestorOf(view)) return group->currentIndex() == i;
    }
  }
  return false;
}

FitRatio CalcFitZoom(const CMainFrame* frame, int picture_width, int picture_height, bool allow_twentieth) {
  FitArea area;
  const QWidget* client = frame->TabGroups();
  area.client_width = client->width();
  area.client_height = client->height();
  // Without a screen the fallback size and the dpi keep FitArea's initial values.
  if (const QScreen* screen = frame->screen()) {
    area.fallback_width = screen->availableGeometry().width();
    area.fallback_height = screen->availableGeometry().height();
    area.dpi = int(screen->logicalDotsPerInchX());
  }
  area.caption_height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return CalcFitZoom(area, picture_width, picture_height, allow_twentieth);
}

}  // namespace kestrix
