// The gallery's "panes" scene: the measurement, layer and property panes docked
// around the test picture as the program docks them, over a layer of five objects
// of several kinds with the six statistic rows and a custom column a script fills;
// the property pane shows the selected polygon with its segment list.
#include <QApplication>
#include <QMainWindow>

#include "circle_object.h"
#include "custom_sheet_lists.h"
#include "layer.h"
#include "layers_scene.h"
#include "measure_list.h"
#include "measurement_panes.h"
#include "point_object.h"
#include "poly_object.h"
#include "profile_store.h"
#include "property_list.h"
#include "rect_object.h"
#include "segment_export.h"
#include "viewer_globals.h"
#include "xlate.h"

namespace kestrix {
namespace {

// BuildObjects writes this key into both the column definition and the calculation's customColumn.
// The two must stay equal, or the script has no column to fill.
constexpr char kSidesColumn[] = "9a11e500-0000-4000-8000-0000000000c1";

// Owns the settings, services and container that the docked panes work on, so the order of
// construction and teardown matters here.
class PanesWindow final : public QMainWindow {
 public:
  // The settings are filled and services_.state is set before the container is built on the
  // services. The objects and the custom column exist before the panes are created.
  PanesWindow(QImage picture, int zoom) : tools_(services_) {
    setWindowTitle(QStringLiteral("Measurement gallery"));
    ResetMeasurementDrawDefaults(state_, QFont(QStringLiteral("DejaVu Sans"), 9), 96, 96);
    FillBuiltInUnitTexts(state_.units);
    state_.prefixes = std::make_unique<NamePrefixTable>(store_);
    state_.label_font = QFont(QStringLiteral("DejaVu Sans"), 10);
    services_.state = &state_;
    SyncStatisticRows(state_.presets.CustomRowList, {true, true, true, true, true, true});
    // Taken before the picture is moved into the canvas, because the image rectangle below still
    // needs it.
    const QSize size = picture.size();
    container_ = std::make_unique<CLayerContainer>(services_, nullptr);
    canvas_ = new GalleryCanvas(std::move(picture), *container_, tools_);
    container_->view = canvas_;
    container_->selection.view = canvas_;
    // Right and bottom name the last pixel, so a 640 x 480 picture gives {0, 0, 639, 479}.
    container_->imageRect = {0, 0, size.width() - 1, size.height() - 1};
    container_->SetMapping({zoom, 1, QPoint(0, 0)});
    services_.active = container_.get();
    setCentralWidget(canvas_);
    Poly* polygon = BuildObjects();
    docks_ = CreateMeasurementPanes(services_, *this, nullptr, false, std::make_unique<QtSegmentExportHost>());
    resizeDocks({docks_->layers}, {300}, Qt::Horizontal);
    resizeDocks({docks_->sheet}, {250}, Qt::Vertical);
    // The selection is assigned straight to the field, so the calls below bring the lists up to
    // date by hand.
    container_->selection.selected = {polygon};
    docks_->measurement->List().ResetRows();
    docks_->measurement->List().ShowSelectedObject();
    docks_->property->List()->ShowSelection();
    tools_.SetCurrentToolType(kSelectToolType);
  }
  // The panes go before the settings they show.
  ~PanesWindow() override {
    // The QMainWindow destructor, which deletes child widgets, runs only after the members are
    // gone, so the docks are deleted here while state_ and services_ still exist.
    docks_->Disconnect();
    delete docks_->sheet;
    delete docks_->layers;
    delete docks_->property;
  }

 private:
  // Fills the layer and returns the polygon for the caller to select; the layer keeps ownership.
  Poly* BuildObjects() {
    // A custom column with the number of a polygon's sides.
    state_.presets.CustomColumnList = std::vector<CustomColumnType>{{kSidesColumn, QStringLiteral("Sides"), true}};
    CLayer* layer = container_->AddLayer(QStringLiteral("Cells"));
    const auto pen = [](Mobj* o, uint32_t colour) {
      o->logpen = LOGPEN{0, 2, 0, colour};
      o->labelMix = 0;
      o->bComplete = true;
    };
    auto rect = std::make_unique<Rect>(state_, Rect::kRectangle, QPoint(40, 40));
    rect->bounds = {40, 40, 160, 120};
    rect->options = 0;
    pen(layer->AddObject(std::move(rect)), 0x0000FF);
    auto poly = std::make_unique<Poly>(state_, 6, QPoint(220, 60), 0);
    // The points are replaced directly, so UpdateBounds must follow. These span x 210 to 380 and y
    // 40 to 200.
    poly->points = {{220, 60}, {330, 40}, {380, 150}, {300, 200}, {210, 170}};
    poly->UpdateBounds();
    Poly* polygon = static_cast<Poly*>(layer->AddObject(std::move(poly)));
    pen(polygon, 0x00A000);
    CustomCalculation sides;
    sides.guid = "9a11e500-0000-4000-8000-0000000000d1";
    sides.objectType = polygon->GetMeasureType();
    sides.customColumn = kSidesColumn;
    // In Lua, # applies to the whole o[1].segmentlength, so the script returns the number of
    // entries, not a length.
    sides.code = "function main(o) return #o[1].segmentlength end";
    state_.presets.CustomCalculationList = std::vector<CustomCalculation>{sides};
    // Needs CustomColumnList filled above; the titles are resolved after the columns have been
    // appended.
    AppendShownCustomColumns(state_.layout, state_.presets.CustomColumnList, 96);
    ResolveMeasureListTitles(state_.layout, state_.presets.CustomColumnList);
    pen(layer->AddObject(std::make_unique<Point>(state_, QPoint(90, 220))), 0xFF0000);
    auto circle = std::make_unique<Circle>(state_, QPoint(480, 120), 0);
    circle->P(circle->PointOfEntry(1)) = QPoint(540, 120);
    circle->options = 0;
    pen(layer->AddObject(std::move(circle)), 0xFF00FF);
    auto line = std::make_unique<Rect>(state_, Rect::kLine, QPoint(60, 300));
    line->bounds = {60, 300, 420, 380};
    line->options = 0;
    line->arrow1 = line->arrow2 = 0;
    pen(layer->AddObject(std::move(line)), 0x008080);
    return polygon;
  }

  // tools_ is constructed from services_ and must stay declared after it. Destruction runs in
  // reverse, so container_ goes before the services and state it uses.
  MemoryProfileStore store_;
  MeasurementState state_;
  LayerServices services_;
  MouseTools tools_;
  std::unique_ptr<CLayerContainer> container_;
  GalleryCanvas* canvas_ = nullptr;
  std::unique_ptr<MeasurementPaneDocks> docks_;
};

}  // namespace

int RunPanesScene(QImage picture, int zoom) {
  if (!xlate_init(KX_XLATE_DIR, "en")) return 2;
  // Declared before the window so that it outlives it.
  ViewerGlobals globals;  // the property grid's shared parts
  PanesWindow window(std::move(picture), zoom);
  window.resize(1280, 860);
  window.show();
  return QApplication::exec();
}

}  // namespace kestrix
