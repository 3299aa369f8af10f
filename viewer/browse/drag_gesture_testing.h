// Test helper: the mouse gesture that starts a drag in an item view: a press, a move
// that arms the drag and one past the drag distance with the button held, a release.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace kestrix::testing {

inline void PlayDragGesture(QAbstractItemView* list, QPoint at) {
  QWidget* viewport = list->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  for (int step : {5, 30}) {
    const QPoint to = at + QPoint(step, 0);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(30, 0));
}

}  // namespace kestrix::testing
