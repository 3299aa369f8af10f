#pragma once
// Test helper: acts on the next modal dialog once its event loop runs.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

inline void WhenModalOpens(std::function<void(QDialog*)> act) {
  QTimer::singleShot(0, [act] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) act(dialog);
  });
}
