/*
 * Keeps the measurement layers of image views: which layer is current, what is selected, how image
 * points map to the view and what is painted. A container enters the LayerServices list when built
 * and leaves it when destroyed, and the lookup by view, its cache and the active pointer depend on
 * that. Layers own their objects, while the selection and the current layer are plain pointers
 * into them, so code that frees objects has to drop those pointers too. Redraw paints nothing
 * itself: it asks the view for an update and sets a flag that LayoutLabels uses up later.
 */
#include "layer_container.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "deletion_log.h"
#include "handles_hit_tests.h"
#include "layer.h"
#include "measurement_module.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "scalebar_length.h"
#include "scalebar_object.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

int ViewMapping::Scale(int length) const { return MulDiv(length, numerator, denominator); }

// The origin is added after scaling, so it is in view pixels: at zoom 2/1 with origin (5, -10),
// image point (10, 20) becomes (20, 40) and then (25, 30).
QPoint ViewMapping::ToView(QPoint image) const { return QPoint(Scale(image.x()), Scale(image.y())) + origin; }

// Undoes ToView in reverse order: the origin comes off first, then the swapped ratio is applied,
// so (25, 30) goes back over (20, 40) to (10, 20). When zoomed out, several image points share one
// view pixel and the way back cannot tell them apart.
QPoint ViewMapping::ToImage(QPoint view) const {
  const QPoint p = view - origin;
  return {MulDiv(p.x(), denominator, numerator), MulDiv(p.y(), denominator, numerator)};
}

// ---- The program-wide list.

CLayerContainer* LayerServices::FindByView(const QWidget* view) {
  // Detached containers have a null view, so without this test the search would return one of them
  // for a null window.
  if (view == nullptr) return nullptr;
  // A hit is not checked against the list, so the destructor must drop the entry of a container
  // that goes away.
  if (view == foundView && foundContainer != nullptr) return foundContainer;
  foundView = nullptr;
  foundContainer = nullptr;
  for (CLayerContainer* c : containers) {
    if (c->view == view) {
      foundView = view;
      foundContainer = c;
      return c;
    }
  }
  return nullptr;
}

// The cast is needed because the interface is const, while a search writes the cache fields.
CLayerContainer* LayerServices::FindContainerOfView(const QWidget* view) const {
  return const_cast<LayerServices*>(this)->FindByView(view);
}

bool ClearLayers(LayerServices& services, bool objectsOnly, QWidget* parent) {
  CLayerContainer* c = services.active;
  if (c == nullptr) return false;
  const char* question = objectsOnly ? "ids_layerclearobj" : "ids_layerclear";
  if (!AskYesNoBox(parent, xlate_qstring(question), MessageIcon::Question)) return false;
  // The selection points into the layers: it goes before they do.
  c->selection.selected.clear();
  // Clearing objects only keeps the layers and the current one. Removing the layers frees the
  // current one too, so its pointer and index must go with them.
  if (objectsOnly) {
    for (const auto& layer : c->layers) layer->DeleteAll();
  } else {
    c->layers.clear();
    c->currentLayer = nullptr;
    c->currentIndex = -1;
  }
  c->selection.focused = -1;
  c->selection.activePart = -1;
  c->CallChanged();
  NotifyMeasurementPanes(*c, kAllClearedEvent, nullptr);
  c->Redraw();
  return true;
}

// ---- The container.

CLayerContainer::CLayerContainer(LayerServices& s, QWidget* v, std::function<void(QWidget*)> changed)
    : services(s), view(v), changeCallback(std::move(changed)) {
  selection.view = v;
  selection.container = this;
  // Reset tells the panes before the container is registered, so the list does not hold it yet
  // during that event.
  Reset();
  services.containers.push_back(this);
}

// The order matters: the objects are logged while they still exist, Clear frees them and tells the
// panes while the container is still listed, and only then is it taken out of the list.
CLayerContainer::~CLayerContainer() {
  if (services.deletionLog) {
    // A closing picture's objects are gone for the log as if deleted.
    std::vector<Mobj*> all;
    for (const auto& layer : layers) {
      for (const auto& object : layer->objects) all.push_back(object.get());
    }
    if (!all.empty()) AppendToDeletionLog(services, all);
  }
  Clear();
  std::erase(services.containers, this);
  // Otherwise FindByView would go on returning the destroyed container for its old window.
  if (services.foundContainer == this) {
    services.foundContainer = nullptr;
    services.foundView = nullptr;
  }
  if (services.active == this) services.active = nullptr;
}

// Leaves layers and selection alone but makes no layer current, so a container that has layers
// needs SetCurrentLayer before it accepts objects again.
void CLayerContainer::Reset() {
  calibrationName.clear();
  currentLayer = nullptr;
  currentIndex = -1;
  imageRect = {0, 0, 0, 0};
  resolution = 0;
  reserved = 0;
  NotifyMeasurementPanes(*this, kContainerResetEvent, this);
}

// The event goes out first, while the layers still exist; then the pointers into them are dropped
// before the layers are freed. The resolution and the image rectangle keep their values.
void CLayerContainer::Clear() {
  if (services.active == this) services.active = nullptr;
  NotifyMeasurementPanes(*this, kContainerClearedEvent, this);
  currentLayer = nullptr;
  currentIndex = -1;
  calibrationName.clear();
  selection.selected.clear();
  while (!layers.empty()) layers.pop_back();
  selection.focused = -1;
  selection.activePart = -1;
}

std::unique_ptr<CLayer> CLayerContainer::NewLayer() const {
  return std::make_unique<CLayer>(const_cast<CLayerContainer*>(this), QString());
}

// The added event comes before the layer is current, so listeners get it ahead of the event for
// the change of current layer. Its payload is the address of the layer pointer, not the pointer
// itself.
CLayer* CLayerContainer::AddLayer(const QString& name) {
  layers.push_back(std::make_unique<CLayer>(this, name));
  CLayer* added = layers.back().get();
  NotifyMeasurementPanes(*this, kLayerAddedEvent, &added);
  SetCurrentLayer(int(layers.size()) - 1);
  return added;
}

// The checks run in a fixed order: number of layers, range, current layer, then the question. An
// index outside the range is refused without a message even when `ask` is set.
bool CLayerContainer::RemoveLayer(int index, bool ask) {
  // A container without layers takes no measurements: the last one stays.
  if (layers.size() <= 1) {
    if (ask) ShowMessageBox(view, xlate_qstring("ids_only1layer"), MessageIcon::Error);
    return false;
  }
  if (index < 0 || size_t(index) >= layers.size()) return false;
  if (index == currentIndex) {
    if (ask) ShowMessageBox(view, xlate_qstring("ids_removecurrent"), MessageIcon::Error);
    return false;
  }
  if (ask && !AskYesNoBox(view, xlate_qstring("ids_removelayer"), MessageIcon::Question)) return false;
  // A hidden layer shows nothing in the view, so removing it needs no repaint.
  if (layers[size_t(index)]->bVisible != 0) Redraw();
  CLayer* removed = layers[size_t(index)].get();
  // Must run before the erase, because it reads the layer pointer of each selected object.
  std::erase_if(selection.selected, [removed](const Mobj* o) { return o->layer == removed; });
  layers.erase(layers.begin() + index);
  // With three layers and index 2 current, removing 0 makes the current index 1. The currentLayer
  // pointer stays valid, since erasing moves the owning pointers and not the layers.
  if (currentIndex > index) --currentIndex;
  int32_t removedIndex = index;
  NotifyMeasurementPanes(*this, kLayerRemovedEvent, &removedIndex);
  CallChanged();
  return true;
}

// Choosing the index that is already current does nothing and tells nobody. An index past the end
// while there is no current layer still runs the callback and sends the pair {-1, -1}.
void CLayerContainer::SetCurrentLayer(int index) {
  if (index == currentIndex) return;
  const int32_t old = currentIndex;
  if (currentLayer != nullptr) {
    // Runs while currentLayer still points to the layer being left.
    if (!selection.selected.empty()) selection.Select(nullptr, true, false, false);
    Redraw();
  }
  if (index < 0 || size_t(index) >= layers.size()) {
    currentLayer = nullptr;
    currentIndex = -1;
  } else {
    currentLayer = layers[size_t(index)].get();
    currentIndex = index;
    currentLayer->bVisible = 1;
    Redraw();
  }
  CallChanged();
  const int32_t pair[2] = {old, currentIndex};
  NotifyMeasurementPanes(*this, kCurrentLayerEvent, pair);
}

// Works on the active container, which need not be the one it is called on. The current layer is
// skipped, which keeps it visible as SetCurrentLayer made it.
void CLayerContainer::ToggleLayerVisibility(int index) {
  CLayerContainer* active = services.active;
  if (active == nullptr) return;
  if (index < 0 || size_t(index) >= active->layers.size() || index == active->currentIndex) return;
  CLayer& layer = *active->layers[size_t(index)];
  layer.bVisible = layer.bVisible != 0 ? 0 : 1;
  active->Redraw();
  active->CallChanged();
  int32_t at = index;
  NotifyMeasurementPanes(*active, kLayerVisibilityEvent, &at);
}

// Takes ownership in any case: without a current layer the object is destroyed on return and no
// change is reported.
void CLayerContainer::AddObjectToCurrentLayer(std::unique_ptr<Mobj> object) {
  if (currentLayer == nullptr || object == nullptr) return;
  currentLayer->AddObject(std::move(object));
  CallChanged();
}

// Adds up in 64 bits and caps the result, so a huge count cannot wrap to a negative number.
int32_t CLayerContainer::GetObjectTotal() const {
  int64_t total = 0;
  for (const auto& layer : layers) total += int64_t(layer->objects.size());
  return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

// Takes the value as it comes; whether it counts as a calibration is decided in IsCalibrated, so 0
// makes the container uncalibrated.
void CLayerContainer::SetResolution(double value) {
  resolution = value;
  Redraw();
  NotifyMeasurementPanes(*this, kResolutionSetEvent, this);
}

// Corners may come in any order: {10, 5, 2, 1} is stored as {2, 1, 10, 5}. With zero width or
// height the old rectangle stays and no event is sent.
void CLayerContainer::SetImageRect(const RectI& r) {
  if (r.left == r.right || r.top == r.bottom) return;
  imageRect = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
  NotifyMeasurementPanes(*this, kImageRectSetEvent, &imageRect);
}

void CLayerContainer::ImageToViewRect(RectI& r) const {
  const ViewMapping m = Mapping();
  const QPoint a = m.ToView(QPoint(r.left, r.top));
  const QPoint b = m.ToView(QPoint(r.right, r.bottom));
  r = {a.x(), a.y(), b.x(), b.y()};
}

void CLayerContainer::OffsetAllObjects(int dx, int dy) {
  if (layers.empty() || (dx == 0 && dy == 0)) return;
  for (const auto& layer : layers) {
    for (const auto& object : layer->objects) object->ShiftOrigin(dx, dy);
  }
  // Only the labels are marked for a new layout; no repaint is requested here.
  relayout = true;
  NotifyMeasurementPanes(*this, kAllObjectsShiftedEvent, this);
}

bool CLayerContainer::HasSingleSelection() const {
  if (currentLayer == nullptr || selection.selected.empty()) return false;
  if (selection.selected.size() == 1) return true;
  // With equal sizes, finding each member in the selection is enough to show that both hold the
  // same objects. Combinations without a key are passed over.
  for (const CCombination& c : currentLayer->combinations) {
    if (!c.HasKey() || c.members.size() != selection.selected.size()) continue;
    const bool same = std::all_of(c.members.begin(), c.members.end(), [this](const IPropertyObject* m) {
      return selection.Contains(static_cast<const Mobj*>(m));
    });
    if (same) return true;
  }
  return false;
}

namespace ShapeRecord {
// Swapping with empty vectors frees the buffers, whereas clear() would keep their capacity.
void Clear(ObjectGeometry& record) {
  record.kind = -1;
  std::vector<QPoint>().swap(record.points);
  std::vector<double>().swap(record.values);
  record.name.clear();
}
}  // namespace ShapeRecord

int32_t CLayerContainer::GetFocusedObjectShape(ObjectGeometry& record) const {
  ShapeRecord::Clear(record);
  const int32_t focused = selection.focused;
  if (currentLayer == nullptr || focused < 0 || size_t(focused) >= selection.selected.size()) return -1;
  selection.selected[size_t(focused)]->GetGeometry(record);
  return focused;
}

// The calibration decides the question: a length in metres when calibrated, a number of pixels
// otherwise. Nothing is changed until the dialog is accepted, so cancelling does not leave a new
// empty layer behind.
bool CLayerContainer::InsertScaleBar(QPoint position, QWidget* dialogParent) {
  if (services.state == nullptr) return false;
  double metres = 0;
  int32_t pixels = 0;
  if (IsCalibrated()) {
    CScalebarlenDlg dialog(*services.state, 0, dialogParent);
    // Written as a negated comparison so that a NaN length is refused as well.
    if (CScalebarlenDlg::Runner()(dialog) != 1 || !(dialog.length > kLengthEpsilon)) return false;
    metres = dialog.length;
  } else {
    CScalebarpxdlg dialog(100, dialogParent);
    if (CScalebarpxdlg::Runner()(dialog) != 1 || dialog.pixelLength <= 0) return false;
    pixels = dialog.pixelLength;
  }
  if (currentLayer == nullptr) {
    if (!layers.empty()) {
      SetCurrentLayer(0);
    } else {
      AddLayer();
    }
  }
  if (currentLayer == nullptr) return false;
  auto bar = std::make_unique<Scalebar>(*services.state, position);
  // Exactly one measure is in force: a pixel bar has length 0, a metric bar has pixelLength -1.
  if (pixels > 0) {
    bar->length = 0;
    bar->pixelLength = pixels;
  } else {
    bar->length = metres;
    bar->pixelLength = -1;
  }
  Mobj* added = currentLayer->AddObject(std::move(bar));
  if (!selection.Contains(added)) selection.Select(added, true, false, false);
  CallChanged();
  return true;
}

// 12 points at 96 DPI give 12 * 96 / 72 = 16, returned as -16; Draw turns the sign back for Qt.
int CLayerContainer::BurnInFontHeight(int pointSize, int dpiY) { return -MulDiv(pointSize, dpiY, 72); }

void CLayerContainer::Draw(QPainter& painter, bool burnIn, int pointSize, int weight) {
  if (!painter.isActive()) return;
  const ViewMapping mapping = Mapping();
  std::optional<QFont> saved = labelFont;
  if (burnIn) {
    QFont font = services.state != nullptr ? services.state->label_font : QGuiApplication::font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpiY = screen != nullptr ? int(screen->logicalDotsPerInchY()) : 96;
    // Qt accepts only positive pixel sizes, and the default point size of 0 would give 0.
    font.setPixelSize(std::max(1, -BurnInFontHeight(pointSize, dpiY)));
    font.setWeight(weight == 1 ? QFont::Bold : weight == 2 ? QFont::Black : QFont::Normal);
    labelFont = font;
  }
  for (const auto& layer : layers) {
    if (!burnIn && layer->bVisible == 0) continue;
    for (const auto& object : layer->objects) {
      // The labels are laid out again here because their size depends on the burn-in font set
      // above.
      if (burnIn) object->LayoutLabel(mapping);
      object->Draw(painter, mapping, 0);
      if (!burnIn && IsSelected(object.get())) object->DrawHandles(painter, mapping);
    }
    for (CCombination& c : layer->combinations) {
      QString text;
      if (layer->BuildCombinationLabel(text, c)) layer->DrawCombinationLabel(c, painter, text, burnIn ? 1 : 0);
    }
  }
  if (burnIn) {
    // The labels are still laid out for the burn-in font, so besides restoring the old font the
    // view needs a new layout.
    labelFont = saved;
    relayout = true;
  }
}

void CLayerContainer::LayoutLabels() {
  if (currentLayer == nullptr || !relayout) return;
  relayout = false;
  const ViewMapping mapping = Mapping();
  for (const auto& object : currentLayer->objects) object->LayoutLabel(mapping);
}

int CLayerContainer::GetLayerIndex(const CLayer* layer) const {
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].get() == layer) return int(i);
  }
  return -1;
}

bool CLayerContainer::IsSelected(const Mobj* object) const {
  if (currentLayer == nullptr) return false;
  return selection.Contains(object);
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

// The negated comparison also rejects NaN. The unit index is checked before it is used on the
// table, and the positive ratio lets PixelsPerUnit divide.
bool CLayerContainer::IsCalibrated() const {
  if (!(resolution > std::numeric_limits<double>::epsilon()) || services.state == nullptr) return false;
  const UnitSettings& units = services.state->units;
  if (units.CurrentUnit < 0 || units.CurrentUnit >= kUnitCount) return false;
  return units.table[size_t(units.CurrentUnit)].ratio > 0;
}

// With 1e6 pixels per metre and a ratio of 1000, the result is 1000 pixels per unit.
double CLayerContainer::PixelsPerUnit() const {
  if (!IsCalibrated()) return 1.0;
  return resolution / services.state->units.table[size_t(services.state->units.CurrentUnit)].ratio;
}

bool CLayerContainer::Silenced() const {
  const MeasurementState* state = services.state;
  // The null test must stay first, since the next two read through the pointer.
  return state == nullptr || state->astronomy || state->PaneSuspended || services.shuttingDown || view == nullptr;
}

bool CLayerContainer::MayNotify() const { return !Silenced() && services.panes != nullptr; }

QWidget* ViewSurface(QWidget* view) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) return area->viewport();
  return view;
}

void CLayerContainer::RepaintView() const {
  if (QWidget* surface = ViewSurface(view)) surface->update();
}

void CLayerContainer::Redraw() {
  RepaintView();
  relayout = true;
}

}  // namespace kestrix
