#include "pane_sizes.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

#include "screen_dpi.h"

namespace kestrix {
namespace {

// Less content than this across its dock area shows nothing useful (pixels at 96 DPI).
constexpr int kLeastContentExtent = 64;
// A default size across the dock area takes at most a third of the frame, and along it
// half: the documents and the neighbouring panes keep the rest.
constexpr int kFrameShareAcross = 3;
constexpr int kFrameShareAlong = 2;

int Extent(const QSize& size, Qt::Orientation direction) {
  return direction == Qt::Horizontal ? size.width() : size.height();
}

int ScaleFor(Qt::Orientation direction, int length) {
  return direction == Qt::Horizontal ? ScaleX(length) : ScaleY(length);
}

// Gives its pane room each time the pane is shown docked without enough of it.
// Owned by the pane.
class PaneRoomKeeper final : public QObject {
 public:
  PaneRoomKeeper(QMainWindow* frame, QDockWidget* pane) : QObject(pane), frame_(frame), pane_(pane) {
    pane->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The frame's layout places a shown pane afterwards: look once it has.
    if (watched == pane_ && event->type() == QEvent::Show)
      QMetaObject::invokeMethod(this, &PaneRoomKeeper::GiveRoom, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }

 private:
  void GiveRoom();

  QPointer<QMainWindow> frame_;
  QDockWidget* pane_;
};

void PaneRoomKeeper::GiveRoom() {
  if (!frame_ || !pane_->isVisible() || pane_->isFloating()) return;
  const Qt::DockWidgetArea area = frame_->dockWidgetArea(pane_);
  if (area == Qt::NoDockWidgetArea) return;
  frame_->layout()->activate();

  const QWidget* content = pane_->widget();
  const QSize content_size = content ? content->size() : QSize(0, 0);
  // An invalid hint (content without a layout) asks for nothing.
  const QSize content_least =
      content ? content->minimumSizeHint().expandedTo(content->minimumSize()).expandedTo(QSize(0, 0)) : QSize(0, 0);
  const QSize chrome = pane_->size() - content_size;  // title bar and frame
  const Qt::Orientation across =
      area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
  const Qt::Orientation along = across == Qt::Vertical ? Qt::Horizontal : Qt::Vertical;
  const auto default_extent = [&](Qt::Orientation direction, int frame_share) {
    return std::min(ScaleFor(direction, Extent(kPaneDefaultSize, direction)),
                    Extent(frame_->size(), direction) / frame_share);
  };

  const int least_across =
      std::max(Extent(content_least, across), ScaleFor(across, kLeastContentExtent)) + Extent(chrome, across);
  if (Extent(pane_->size(), across) < least_across)
    frame_->resizeDocks({pane_}, {std::max(least_across, default_extent(across, kFrameShareAcross))}, across);

  // Beside another pane in the same row: its content, and the whole title in its title bar.
  int least_along = Extent(content_least, along) + Extent(chrome, along);
  if (along == Qt::Horizontal)
    least_along = std::max(least_along, pane_->minimumSizeHint().width() +
                                            pane_->fontMetrics().horizontalAdvance(pane_->windowTitle()));
  if (Extent(pane_->size(), along) < least_along)
    frame_->resizeDocks({pane_}, {std::max(least_along, default_extent(along, kFrameShareAlong))}, along);
}

}  // namespace

void KeepRoomForPane(QMainWindow* frame, QDockWidget* pane) { new PaneRoomKeeper(frame, pane); }

}  // namespace kestrix
