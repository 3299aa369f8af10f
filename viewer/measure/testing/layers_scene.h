// The gallery's "layers" and "panes" scenes (layers_scene.cpp, panes_scene.cpp) and
// the picture they draw on.
#pragma once

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "layer_container.h"
#include "mouse_tools.h"

namespace kestrix {

// The picture with the container's drawing and the tool's feedback; the mouse goes
// to the selection tool.
class GalleryCanvas final : public QWidget {
 public:
  GalleryCanvas(QImage picture, CLayerContainer& container, MouseTools& tools)
      : picture_(std::move(picture)), container_(container), tools_(tools) {
    setFixedSize(640, 480);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
    const int zoom = container_.Mapping().numerator;
    painter.drawImage(QRect(0, 0, picture_.width() * zoom, picture_.height() * zoom), picture_);
    container_.LayoutLabels();
    container_.Draw(painter);
    tools_.GetCurrentTool()->DrawFeedback(painter);
  }
  void mousePressEvent(QMouseEvent* e) override { tools_.GetCurrentTool()->OnLButtonDown(this, Flags(e), Point(e)); }
  void mouseMoveEvent(QMouseEvent* e) override { tools_.GetCurrentTool()->OnMouseMove(this, Flags(e), Point(e)); }

 private:
  static uint32_t Flags(const QMouseEvent* e) {
    return ((e->modifiers() & Qt::ShiftModifier) ? kMkShift : 0) | ((e->modifiers() & Qt::ControlModifier) ? kMkControl : 0);
  }
  static QPoint Point(const QMouseEvent* e) { return e->position().toPoint(); }

  QImage picture_;
  CLayerContainer& container_;
  MouseTools& tools_;
};

// Shows the scene's window until the application ends; the application's answer.
int RunLayersScene(QImage picture, int zoom);
int RunPanesScene(QImage picture, int zoom);

}  // namespace kestrix
