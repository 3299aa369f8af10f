/*
 * Decides the fate of each event in eventFilter: a true result stops delivery, false lets it go
 * on. Two helpers handle the tab bars and the lock, and the steps are ordered so that an event the
 * lock swallows reaches neither the splash nor the F8 command. What they act on is set from
 * outside; the tabs and the locked window are held by QPointer and read as null once destroyed,
 * which switches their step off.
 */
#include "app_input_filter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include "splash_window.h"
#include "tab_group_area.h"

namespace kestrix {
namespace {

// Qt sends a double click in place of the second press, so it counts as a press here.
bool IsPress(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
         type == QEvent::MouseButtonDblClick || type == QEvent::NonClientAreaMouseButtonPress;
}

// The input the lock holds back: keys, mouse buttons, moves and wheels, on the
// client and the frame.
bool IsLockedInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: case QEvent::Wheel: case QEvent::ContextMenu:
    case QEvent::NonClientAreaMouseButtonPress: case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: case QEvent::NonClientAreaMouseMove:
      return true;
    default:
      return false;
  }
}

// Parents are followed across windows too, so a dialog whose parent is inside the locked window
// still takes input.
bool Within(const QObject* object, const QWidget* ancestor) {
  for (; object; object = object->parent())
    if (object == ancestor) return true;
  return false;
}

}  // namespace

bool AppInputFilter::CloseActiveChildOnDoubleClick(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonDblClick || !tabs_) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !qobject_cast<QTabBar*>(watched)) return false;
  QWidget* active = tabs_->ActiveChild();
  if (!active) return false;
  for (int i = 0; i < tabs_->GroupCount(); ++i) {
    if (tabs_->GroupBar(i) != watched || tabs_->Group(i)->currentWidget() != active) continue;
    // Posted, as the frame closes after the click is handled.
    QMetaObject::invokeMethod(tabs_, [tabs = tabs_, child = QPointer<QWidget>(active)] {
      // Either widget may be gone by the time the queued call runs.
      if (tabs && child) tabs->CloseChild(child);
    }, Qt::QueuedConnection);
    return true;
  }
  return false;
}

bool AppInputFilter::SwallowedByLock(QObject* watched, QEvent* event) {
  // The filter can also see events for objects that are not widgets, such as the application;
  // those pass.
  if (!locked_ || !watched->isWidgetType() || !IsLockedInput(event->type())) return false;
  if (Within(watched, locked_)) return false;
  if (QWidget* exempt = exempt_ ? exempt_() : nullptr) {
    if (Within(watched, exempt)) return false;
    // The drop-down list of the box is a window of its own.
    if (auto* combo = qobject_cast<QComboBox*>(exempt); combo && Within(watched, combo->view()->window()))
      return false;
  }
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::NonClientAreaMouseButtonPress) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    // Middle presses and double clicks are swallowed without a beep.
    if (button == Qt::LeftButton || button == Qt::RightButton) {
      if (beep_) beep_();
      else QApplication::beep();
    }
  }
  return true;
}

bool AppInputFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key repeats, with releases among the repeats, which would make the flag flicker.
    // Recorded ahead of the lock, so a release swallowed there still clears it.
    if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) space_held_ = type == QEvent::KeyPress;
  }
  CloseActiveChildOnDoubleClick(watched, event);
  if (SwallowedByLock(watched, event)) return true;
  if (IsPress(type)) {
    if (CSplashWnd* splash = CSplashWnd::Current()) {
      // Noted before close(), so nothing after it needs the splash to exist.
      const bool to_splash = watched == splash;
      splash->close();
      if (to_splash) return true;
    }
  }
  if (type == QEvent::KeyPress && f8_command_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F8) {
    f8_command_();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrix
