#include "layer_container.h"

#include <QWidget>
#include <algorithm>
#include <limits>

#include "layer.h"
#include "measurement_module.h"
#include "mobj.h"
#include "screen_dpi.h"

namespace kestrix {

int ViewMapping::Scale(int length) const { return MulDiv(length, numerator, denominator); }

QPoint ViewMapping::ToView(QPoint image) const { return QPoint(Scale(image.x()), Scale(image.y())) + origin; }

QPoint ViewMapping::ToImage(QPoint view) const {
  const QPoint p = view - origin;
  return {MulDiv(p.x(), denominator, numerator), MulDiv(p.y(), denominator, numerator)};
}

CLayerContainer::CLayerContainer(LayerServices& s, QWidget* v) : services(s), view(v) {
  selection.view = v;
  selection.container = this;
  services.containers.push_back(this);
}

CLayerContainer::~CLayerContainer() {
  selection.selected.clear();
  currentLayer = nullptr;
  layers.clear();
  if (services.active == this) services.active = nullptr;
  std::erase(services.containers, this);
}

CLayer* CLayerContainer::AddLayer(const QString& name) {
  layers.push_back(std::make_unique<CLayer>(this, name));
  currentLayer = layers.back().get();
  currentIndex = int32_t(layers.size() - 1);
  return currentLayer;
}

int CLayerContainer::GetLayerIndex(const CLayer* layer) const {
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].get() == layer) return int(i);
  }
  return -1;
}

bool CLayerContainer::IsSelected(const Mobj* object) const {
  if (currentLayer == nullptr) return false;
  return std::find(selection.selected.begin(), selection.selected.end(), object) != selection.selected.end();
}

ViewMapping CLayerContainer::Mapping() const {
  return {selection.zoomNumerator, selection.zoomDenominator, QPoint(selection.originX, selection.originY)};
}

void CLayerContainer::SetMapping(const ViewMapping& mapping) {
  selection.zoomNumerator = mapping.numerator;
  selection.zoomDenominator = mapping.denominator;
  selection.originX = mapping.origin.x();
  selection.originY = mapping.origin.y();
}

bool CLayerContainer::IsCalibrated() const {
  if (!(resolution > std::numeric_limits<double>::epsilon()) || services.state == nullptr) return false;
  const UnitSettings& units = services.state->units;
  if (units.CurrentUnit < 0 || units.CurrentUnit >= kUnitCount) return false;
  return units.table[size_t(units.CurrentUnit)].ratio > 0;
}

double CLayerContainer::PixelsPerUnit() const {
  if (!IsCalibrated()) return 1.0;
  return resolution / services.state->units.table[size_t(services.state->units.CurrentUnit)].ratio;
}

bool CLayerContainer::MayNotify() const {
  const MeasurementState* state = services.state;
  return state != nullptr && !state->astronomy && !state->PaneSuspended && !services.shuttingDown &&
         view != nullptr && services.panes != nullptr;
}

void NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload) {
  if (!container.MayNotify()) return;
  container.services.panes->NotifyMeasurementPanes(container, event, payload);
  if (container.services.state->event_hook) container.services.state->event_hook(event, container.view, payload);
}

}  // namespace kestrix
