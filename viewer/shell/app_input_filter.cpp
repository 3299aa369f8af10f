#include "app_input_filter.h"

#include <QKeyEvent>

#include "splash_window.h"

namespace kestrix {
namespace {

bool IsPress(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
         type == QEvent::MouseButtonDblClick || type == QEvent::NonClientAreaMouseButtonPress;
}

}  // namespace

bool AppInputFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) space_held_ = type == QEvent::KeyPress;
  }
  if (IsPress(type)) {
    if (CSplashWnd* splash = CSplashWnd::Current()) {
      const bool to_splash = watched == splash;
      splash->close();
      if (to_splash) return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrix
