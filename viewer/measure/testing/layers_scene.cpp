// The gallery's "layers" scene: the layer pane docked beside the test picture with
// three layers (one hidden, the last current), the visible layers' objects, two of
// them selected with their handles, and the selection tool's band in the middle of
// a drag made by synthetic mouse events.
#include "layers_scene.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include "layer.h"
#include "layer_container.h"
#include "layer_pane.h"
#include "measurement_module.h"
#include "mouse_tools.h"
#include "point_object.h"
#include "profile_store.h"
#include "rect_object.h"
#include "xlate.h"

namespace kestrix {
namespace {

class LayersWindow final : public QWidget {
 public:
  LayersWindow(QImage picture, int zoom) : tools_(services_) {
    setWindowTitle(QStringLiteral("Measurement gallery"));
    ResetMeasurementDrawDefaults(state_, QFont(QStringLiteral("DejaVu Sans"), 9), 96, 96);
    FillBuiltInUnitTexts(state_.units);
    state_.prefixes = std::make_unique<NamePrefixTable>(store_);
    state_.label_font = QFont(QStringLiteral("DejaVu Sans"), 10);
    services_.state = &state_;
    const QSize size = picture.size();
    canvas_ = new GalleryCanvas(std::move(picture), *(container_ = std::make_unique<CLayerContainer>(services_, nullptr)), tools_);
    container_->view = canvas_;
    container_->selection.view = canvas_;
    container_->imageRect = {0, 0, size.width() - 1, size.height() - 1};
    container_->SetMapping({zoom, 1, QPoint(0, 0)});
    services_.active = container_.get();
    BuildLayers();
    pane_ = new CLayerPane(services_, this);
    pane_->setFixedWidth(220);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pane_);
    layout->addWidget(canvas_);
    pane_->List().Model().ResetRows();
    pane_->AdjustLayout();
    tools_.SetCurrentToolType(kSelectToolType);
  }

  // The band: a press on empty space and a move, as the mouse would send them.
  void DragBand() {
    const QPoint from(330, 40), to(560, 200);
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas_->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QApplication::sendEvent(canvas_, &press);
    QMouseEvent move(QEvent::MouseMove, to, canvas_->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(canvas_, &move);
    // The capture would hold the mouse for the whole screen; the picture is taken
    // from outside, so the tool lets it go.
    if (QWidget::mouseGrabber() == canvas_) canvas_->releaseMouse();
  }

 private:
  Rect* AddRect(CLayer* layer, RectI bounds, uint32_t colour) {
    auto r = std::make_unique<Rect>(state_, 0, QPoint(bounds.left, bounds.top));
    r->bounds = bounds;
    r->logpen.lopnColor = colour;
    r->logpen.lopnWidthX = 2;
    r->labelMix = 0;
    return static_cast<Rect*>(layer->AddObject(std::move(r)));
  }

  void BuildLayers() {
    CLayer* cells = container_->AddLayer(QStringLiteral("Cells"));
    Rect* a = AddRect(cells, {40, 40, 140, 120}, 0x0000FF);
    Rect* b = AddRect(cells, {170, 60, 260, 150}, 0x00C000);
    cells->AddObject(std::make_unique<Point>(state_, QPoint(90, 200)));
    CLayer* hidden = container_->AddLayer(QStringLiteral("Hidden"));
    AddRect(hidden, {60, 260, 200, 320}, 0xFF00FF);
    CLayer* nuclei = container_->AddLayer(QStringLiteral("Nuclei"));
    AddRect(nuclei, {360, 250, 470, 330}, 0x00FFFF);
    container_->ToggleLayerVisibility(1);
    // The two rectangles of the first layer are selected; it is made current for that
    // and the last layer becomes current again, keeping them drawn with handles.
    container_->SetCurrentLayer(0);
    container_->selection.selected = {a, b};
    container_->currentLayer = nuclei;
    container_->currentIndex = 2;
    nuclei->bVisible = 1;
  }

  MemoryProfileStore store_;
  MeasurementState state_;
  LayerServices services_;
  MouseTools tools_;
  std::unique_ptr<CLayerContainer> container_;
  GalleryCanvas* canvas_ = nullptr;
  CLayerPane* pane_ = nullptr;
};

}  // namespace

int RunLayersScene(QImage picture, int zoom) {
  // The program's English texts, for the list's rows, titles and commands.
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  LayersWindow window(std::move(picture), zoom);
  window.show();
  QTimer::singleShot(0, &window, [&window] { window.DragBand(); });
  return QApplication::exec();
}

}  // namespace kestrix
