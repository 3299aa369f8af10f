/*
 * Connects image views with their measurement containers. MeasurementViews keeps one container per
 * view, and the hooks installed here let the view draw, load, save and edit it without knowing its
 * type. Before a hook uses coordinates it lets the container follow the view's zoom, scroll
 * position and picture size; mouse and key events then go to the program's current tool. Changes
 * come back through a callback that marks the view as modified and queues an undo step, which is
 * taken only when no drag, drawing or run is under way. The hooks hold plain pointers, so the
 * MeasurementViews object must outlive their use.
 */
#include "view_connection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <span>

#include "layer.h"
#include "layer_dialogs.h"
#include "measurement_module.h"
#include "mobj.h"
#include "shape_tools.h"
#include "view/export_options_dialog.h"
#include "view/layer_commands.h"
#include "view/measurement_block.h"
#include "view/render_overlay.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/view_services.h"
#include "xlate.h"

namespace kestrix {

namespace {

// Image to client pixels as the view paints the picture: zoom, picture rectangle
// and scroll position.
ViewMapping MappingOf(const CScopeView& view) {
  // The origin is the picture's corner minus the scroll position. With the picture at left 20 and
  // a scroll of 50, image column 0 lies at client x = -30.
  const RECT r = view.GetImageRect();
  const ViewPoint s = view.ScrollPosition();
  const ZoomRatio z = view.Zoom();
  // A zoom part that is zero or negative is replaced by 1, so the mapping has a usable ratio even
  // before the view has a proper zoom.
  return {z.numerator > 0 ? z.numerator : 1, z.denominator > 0 ? z.denominator : 1,
          QPoint(int(r.left) - s.x, int(r.top) - s.y)};
}

// The container follows the view's picture size and mapping before it is used.
void Follow(CLayerContainer& c, const CScopeView& view) {
  // The mapping is set on each call, since scrolling or zooming may have changed it since the last
  // one.
  c.SetMapping(MappingOf(view));
  const Dib& picture = view.Picture();
  // Without a picture the container keeps its former rectangle instead of getting an inverted one
  // with -1 as its right and bottom edge.
  if (picture && picture.width() > 0 && picture.height() > 0) {
    // Right and bottom are the last pixels, not one past them: a picture of 64 by 48 gives {0, 0,
    // 63, 47}.
    const RectI rect{0, 0, int(picture.width()) - 1, int(picture.height()) - 1};
    // Compared first so that SetImageRect runs only on a real change, not at each paint or mouse
    // event.
    if (rect.right != c.imageRect.right || rect.bottom != c.imageRect.bottom || c.imageRect.left != 0 ||
        c.imageRect.top != 0) {
      c.SetImageRect(rect);
    }
  }
}

// Carries out a layer command on the current layer. Without one, most operations do nothing; paste
// can create a layer, and clearing the selection does not need one.
void RunLayerOperation(CLayerContainer& c, LayerOperation op, bool shiftHeld) {
  CLayer* layer = c.currentLayer;
  switch (op) {
    case LayerOperation::kCopy: {
      if (layer == nullptr) return;
      // A copy, because the whole layer may be added to it below and the real selection must not
      // change through copying.
      std::vector<Mobj*> list = c.selection.selected;
      // Nothing selected: the whole layer.
      if (list.empty()) {
        for (const auto& o : layer->objects) list.push_back(o.get());
      }
      CopyToClipboard(list);
      return;
    }
    case LayerOperation::kPaste:
      // A layer is created only when the container has none at all. If layers exist but none is
      // current, the paste does nothing.
      if (layer == nullptr && c.layers.empty()) c.AddLayer();
      // Reads the container again instead of the local pointer, which was taken before AddLayer
      // and is still null after it.
      if (c.currentLayer != nullptr) c.currentLayer->PasteFromClipboard();
      return;
    case LayerOperation::kCut:
      // Cut and Delete take the same path and differ only in the first argument.
      if (layer != nullptr) layer->DeleteSelection(true, true, shiftHeld);
      return;
    case LayerOperation::kDelete:
      if (layer != nullptr) layer->DeleteSelection(false, true, shiftHeld);
      return;
    case LayerOperation::kSelectAll:
      if (layer != nullptr) layer->SelectAll();
      return;
    case LayerOperation::kSelectNone:
      c.selection.Select(nullptr, true, false, false);
      return;
    case LayerOperation::kTop:
      if (layer != nullptr) layer->BringSelectionToTop();
      return;
    case LayerOperation::kBottom:
      if (layer != nullptr) layer->SendSelectionToBottom();
      return;
    case LayerOperation::kUp:
      if (layer != nullptr) layer->MoveSelectionUp();
      return;
    case LayerOperation::kDown:
      if (layer != nullptr) layer->MoveSelectionDown();
      return;
  }
}

// The frame's cancel-mode message (1144), sent to every window it holds.
constexpr int kCancelModeMessage = 1144;

// The tools' virtual key of a Qt key; 0 for keys they do not read.
int ToolKeyOf(int qtKey) {
  static constexpr std::pair<int, int> kKeys[] = {
      {Qt::Key_Delete, kVkDelete}, {Qt::Key_Left, kVkLeft}, {Qt::Key_Up, kVkUp},
      {Qt::Key_Right, kVkRight},   {Qt::Key_Down, kVkDown}, {Qt::Key_A, kVkA},
  };
  for (const auto& [qt, vk] : kKeys) {
    if (qt == qtKey) return vk;
  }
  // 0 also tells the event filter to leave the key to the view.
  return 0;
}

// What an image view hears before its own handlers: the cancel-mode message ends what
// the tools build, and a key the current tool handles goes no further (an arrow
// moves the selection instead of scrolling while objects are selected).
class ViewEventFilter : public QObject {
 public:
  explicit ViewEventFilter(MeasurementViews& views) : views_(views) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The message ends what the tools build, but the result is false, so the view still receives
    // it.
    if (event->type() == QEvent::Type(kCancelModeMessage)) {
      if (CLayerContainer* c = views_.Of(qobject_cast<QWidget*>(watched))) views_.tools.CancelToolObjects(c);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* view = qobject_cast<CScopeView*>(watched);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const int vk = ToolKeyOf(key->key());
    // The container is looked up only for a view and a key the tools know. Other keys leave at the
    // next line without touching the mapping.
    CLayerContainer* c = view != nullptr && vk != 0 ? views_.Of(view) : nullptr;
    if (c == nullptr) return false;
    // The key may come after a scroll or zoom that has not been painted yet, so the mapping is
    // brought up to date before the tool moves anything.
    Follow(*c, *view);
    const bool control = (key->modifiers() & Qt::ControlModifier) != 0;
    // The repeat count is at least 1, so a key press always stands for one step or more. A key the
    // tool does not handle goes on to the view, which may scroll.
    if (!views_.tools.GetCurrentTool()->OnKeyDown(view, vk, std::max(1, key->count()), 0, control)) return false;
    view->viewport()->update();
    return true;
  }

 private:
  MeasurementViews& views_;
};

// What a capture's block makers read of a container.
MeasurementContainerView BlockViewOf(const CLayerContainer& c) {
  // The two functions stored in the result keep a plain pointer to the container, so the result
  // may be used only while that container lives.
  MeasurementContainerView out;
  out.layerCount = int(c.layers.size());
  out.objectCount = c.GetObjectTotal();
  out.resolution = c.resolution;
  const MeasurementState* state = c.services.state;
  const UnitEntry* unit = nullptr;
  // An index outside the table leaves the unit null; the ratio then counts as not positive and the
  // name can come only from the calibration.
  if (state != nullptr && state->units.CurrentUnit >= 0 && state->units.CurrentUnit < kUnitCount) {
    unit = &state->units.table[size_t(state->units.CurrentUnit)];
  }
  out.unitRatioPositive = unit != nullptr && unit->ratio > 0;
  // A loaded image names its unit; otherwise the unit the values are shown in.
  const QString name = !c.calibrationName.isEmpty() ? c.calibrationName : unit != nullptr ? unit->name : QString();
  out.unitName = name.toStdString();
  const CLayerContainer* held = &c;
  out.serializedSize = [held](bool withObjects) { return held->GetSerializedSize(withObjects); };
  out.serialize = [held](bool withObjects, std::span<uint8_t> block) {
    // The size is checked before anything is written: a block that is too small gives false and
    // stays as it was.
    return block.size() >= held->GetSerializedSize(withObjects) && held->Serialize(block.data(), withObjects);
  };
  return out;
}

// The label point size of a burn-in: the export options' size, else 16 points per
// 1,024 picture rows scaled by their font zoom in percent, as the options dialog
// computes it; at least one point.
int BurnInPointSize(int pictureRows, const OverlayOptions& options) {
  // With no fixed size, a base of 16 and a zoom of 150 give 16 * 150 / 100 = 24 points. The
  // product is formed in 64 bits, so a large zoom cannot overflow it, and a negative zoom counts
  // as 0.
  const int64_t size = options.fontSize > 0 ? options.fontSize
                                            : int64_t(std::max(options.fontZoom, 0)) * ExportFontBase(pictureRows) / 100;
  // The lower bound catches a zoom or a small picture whose division gives 0.
  return int(std::clamp<int64_t>(size, 1, 4096));
}

// Every layer burnt into a picture drawn at scale 1, the view's mapping kept.
void BurnIn(CLayerContainer& c, QPainter& painter, int pictureRows, const OverlayOptions& options) {
  // Kept to be put back at the end, because the container is the live one that the view goes on
  // drawing.
  const ViewMapping viewMapping = c.Mapping();
  c.SetMapping({1, 1, QPoint(0, 0)});
  // Label positions depend on the mapping and the font size, so they have to be worked out again
  // for scale 1. The flag is set a second time below, or the view would show labels placed for the
  // burn-in.
  c.relayout = true;
  c.Draw(painter, true, BurnInPointSize(pictureRows, options), std::clamp(options.fontWeight, 0, 2));
  c.SetMapping(viewMapping);
  c.relayout = true;
}

}  // namespace

// Queues one undo step for a view. A view already in the set has a timer running, so a series of
// changes in one handler ends in a single step.
void MeasurementUndo::Changed(QWidget* view) {
  if (view == nullptr || !pending_.insert(view).second) return;
  // A delay of 0 runs the check from the event loop, after the code that reported the change has
  // finished.
  SettleLater(view, 0);
}

// Waits for a quiet moment before recording. The QPointer becomes null if the view is destroyed
// first, and with this object as context the timer does not fire once it is gone.
void MeasurementUndo::SettleLater(QPointer<QWidget> view, int delayMs) {
  QTimer::singleShot(delayMs, this, [this, view] {
    // A view taken out of the set meanwhile, by a settle or by Detach, needs no step any more.
    if (view.isNull() || pending_.count(view.data()) == 0) return;
    // Still being dragged or drawn: looked at again shortly.
    const CTool* tool = views_.tools.GetCurrentTool();
    const CMeaobjTool* preset = views_.tools.MeasureObjectTool();
    // A held mouse button, an object being built or a run past its first step all mean that the
    // measurements are half changed. The view stays in the set and is looked at again after 100
    // ms.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || (tool != nullptr && tool->object != nullptr) ||
        (preset != nullptr && preset->Running() && preset->Step() > 0)) {
      SettleLater(view, 100);
      return;
    }
    Settle(view.data());
  });
}

// Pushes an undo step if the measurements differ from those of the current step, and returns
// whether one was stored.
bool MeasurementUndo::Settle(QWidget* widget) {
  // Taken out first, so a change reported while the step is being stored starts a new wait instead
  // of being swallowed.
  pending_.erase(widget);
  auto* view = qobject_cast<CScopeView*>(widget);
  const CLayerContainer* c = views_.Of(widget);
  UndoStore* store = TheUndoStore();
  if (view == nullptr || c == nullptr || store == nullptr) return false;
  const UndoHistory& h = store->FindUndoHistory(view);
  // Without an owner or a valid current step there is nothing to compare with, so no step is
  // recorded.
  if (h.owner == nullptr || h.current < 0 || h.current >= int(h.steps.size())) return false;
  // Compares the serialized bytes. An object moved away and back to its place gives the same bytes
  // and leaves no empty step in the history.
  if (c->SerializeToVector(true) == h.steps[size_t(h.current)].measurements) return false;
  return store->PushUndoStep(view, xlate_string("ids_measurement"), nullptr, kUndoMeasurements, 0) != 0;
}

MeasurementViews::MeasurementViews(MeasurementState& state)
    : cancelMode_(std::make_unique<ViewEventFilter>(*this)), undo_(std::make_unique<MeasurementUndo>(*this)) {
  services.state = &state;
  // Lets code that has only the measurement state find the container services; the destructor
  // takes this link back.
  state.containers = &services;
}

// The flag is raised before the containers go, so whatever runs during their destruction can see
// that the program part is closing. Clearing them here, in the body, happens while the other
// members still exist.
MeasurementViews::~MeasurementViews() {
  services.shuttingDown = true;
  containers_.clear();
  // Cleared only if it still points here, so a link set by another instance is left alone.
  if (services.state != nullptr && services.state->containers == &services) services.state->containers = nullptr;
}

CLayerContainer* MeasurementViews::Of(const QWidget* view) const {
  const auto it = containers_.find(view);
  return it == containers_.end() ? nullptr : it->second.get();
}

// Gives the view's container, creating it on the first call. A second call returns the existing
// one, so its measurements are kept.
CLayerContainer& MeasurementViews::Attach(QWidget* view) {
  if (CLayerContainer* c = Of(view)) return *c;
  auto changed = [undo = undo_.get()](QWidget* w) {
    auto* v = qobject_cast<CScopeView*>(w);
    if (v == nullptr) return;
    undo->Changed(v);
    // The title is renewed only when the flag goes from clear to set, not with each change of a
    // drag.
    const bool was = (v->Flags() & CScopeView::kMeasurementsModified) != 0;
    v->SetFlag(CScopeView::kMeasurementsModified, true);
    if (!was) v->UpdateTitle();
  };
  // The filter is shared by all views; it finds the container from the watched object at each
  // event.
  view->installEventFilter(cancelMode_.get());
  auto& slot = containers_[view];
  slot = std::make_unique<CLayerContainer>(services, view, changed);
  return *slot;
}

// Removes a view's container. The order keeps the rest from reaching a view that is going away.
void MeasurementViews::Detach(const QWidget* view) {
  const auto it = containers_.find(view);
  if (it == containers_.end()) return;
  // Drops the pending undo entry, so a timer that is still running finds nothing to settle.
  undo_->Forget(view);
  // Both links are cleared before the container is destroyed, because its destruction must not
  // call back into the view.
  it->second->view = nullptr;
  it->second->selection.view = nullptr;
  // The state may still name this container as the last one shown. Both fields go together, as a
  // view without its container would look like a repeated activation.
  if (services.state != nullptr && services.state->last_container == it->second.get()) {
    services.state->last_container = nullptr;
    services.state->last_view = nullptr;
  }
  containers_.erase(it);
}

namespace {

// The Layer menu, the measurement data commands and the custom measurement entries.
void InstallLayerMenuHooks(ViewServices& hooks, MeasurementViews& views) {
  // The closures copy this pointer rather than a reference to the parameter, and ask for the
  // container at each call, so a view that was detached simply has none.
  MeasurementViews* m = &views;
  const auto of = [m](const CScopeView* v) { return m->Of(v); };
  ViewServices::LayerMenu& menu = hooks.layerMenu;
  menu.objectTotal = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr ? int(c->GetObjectTotal()) : 0;
  };
  // The dialogs sit over the main window.
  menu.newLayer = [m](CScopeView* v) { NewLayerCommand(m->services, v->window()); };
  menu.removeLayer = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v)) RemoveLayerDialogCommand(*c, v->window());
  };
  menu.chooseCurrent = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v)) CurrentLayerDialogCommand(*c, v->window());
  };
  menu.showHide = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v)) ShowHideLayersCommand(*c, v->window());
  };
  menu.rename = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v); c != nullptr && c->currentIndex >= 0)
      RenameLayerCommand(*c, v->window(), c->currentIndex);
  };
  menu.selectionCombined = [of](const CScopeView* v) {
    CLayerContainer* c = of(v);
    if (c == nullptr || c->currentLayer == nullptr) return false;
    // One member of a combination in the selection is enough; the whole selection need not belong
    // to it.
    return std::any_of(c->selection.selected.begin(), c->selection.selected.end(),
                       [c](const Mobj* o) { return c->currentLayer->FindCombinationOf(o) != nullptr; });
  };
  menu.canUncombine = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr && c->currentLayer != nullptr && c->currentLayer->CanUncombine();
  };
  menu.combine = [of](CScopeView* v, bool combine) {
    CLayerContainer* c = of(v);
    if (c != nullptr && c->currentLayer != nullptr) c->currentLayer->CombineSelection(combine);
  };
  menu.exportFile = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v)) c->ExportToFile();
  };
  menu.importFile = [of](CScopeView* v, const QString& path) {
    CLayerContainer* c = of(v);
    if (c == nullptr) return false;
    // An imported file never changes the picture's calibration.
    const double resolution = c->resolution;
    const bool loaded = c->LoadFromFile(path);
    c->resolution = resolution;
    c->Redraw();
    return loaded;
  };
  menu.customCount = [m] {
    const MeasurementState* state = m->services.state;
    const auto& list = state != nullptr ? state->presets.UserMeasureTypeList : UserMeasureTypeList{};
    const size_t count = list ? list->size() : 0;
    // The menu has a fixed range of command numbers, so types beyond that range are not offered.
    return int(std::min<size_t>(count, kCmdLastCustomMeasurement - kCmdFirstCustomMeasurement + 1));
  };
  // The entry the measure-object tool runs, found by its key (-1: none runs).
  menu.customCurrent = [m] {
    const CMeaobjTool* tool = m->tools.MeasureObjectTool();
    const MeasurementState* state = m->services.state;
    // No running tool, no state and no list all answer -1, the same as a key that is no longer in
    // the list.
    if (tool == nullptr || !tool->Running() || state == nullptr || !state->presets.UserMeasureTypeList) return -1;
    const auto& list = *state->presets.UserMeasureTypeList;
    // Compared by key and not by position, because the list can be edited while the type runs.
    const auto it = std::find_if(list.begin(), list.end(), [&](const UserMeasureType& t) { return t.guid == tool->PresetKey(); });
    return it == list.end() ? -1 : int(it - list.begin());
  };
  // The view's tool command came first and remembered the type before 44: starting
  // the entry must not make 44 the previous type.
  menu.armCustom = [m](int index) {
    ToolState& t = m->services.tools;
    // With tool 6 chosen before the command, the previous type is 6 here. StartPreset would
    // overwrite it with 44, so 6 is kept and put back, but only if the run really started.
    const int previous = t.previousTool;
    if (m->tools.StartPreset(index)) t.previousTool = previous;
  };
}

}  // namespace

void FillCustomMeasurementMenu(QMenu& menu, MeasurementViews& views, const CScopeView* active) {
  // An entry can be ticked only while the view is in tool mode; in another mouse mode the run is
  // not what the mouse does.
  const bool measuring = active != nullptr && active->MouseMode() == CScopeView::kMouseModeTool;
  FillCombinationPresetMenu(menu, views.services, active, measuring);
}

void InstallMeasurementViewHooks(ViewServices& hooks, MeasurementViews& views) {
  MeasurementViews* m = &views;
  const auto of = [m](const CScopeView* v) { return m->Of(v); };
  hooks.measurement.attach = [m](QWidget* view) {
    // A new window ends what the tools were building in the active one.
    m->tools.CancelToolObjects(m->services.active);
    m->Attach(view);
  };
  hooks.measurement.detach = [m](QWidget* view) { m->Detach(view); };
  hooks.measurement.activate = [m](CScopeView* view) {
    MeasurementState* state = m->services.state;
    if (state == nullptr) return;
    // The panes may have let go of this view's container meanwhile (it was cleared):
    // its activation shows it again rather than being taken for a repeat.
    if (m->services.active != m->Of(view)) {
      state->last_view = nullptr;
      state->last_container = nullptr;
    }
    ActivateViewMeasurements(*state, view);
  };

  hooks.measurement.visibleObjects = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    int n = 0;
    if (c != nullptr) {
      // A hidden layer adds 0, so the result counts only objects that can be seen.
      for (const auto& layer : c->layers) n += layer->bVisible != 0 ? int(layer->objects.size()) : 0;
    }
    return n;
  };
  hooks.measurement.draw = [of, m](CScopeView* v, QPainter& painter) {
    CLayerContainer* c = of(v);
    if (c == nullptr) return;
    // The mapping comes first, as both the label layout and the drawing use it. The current tool
    // draws its feedback last, on top of the objects.
    Follow(*c, *v);
    c->LayoutLabels();
    c->Draw(painter);
    m->tools.GetCurrentTool()->DrawFeedback(painter);
  };
  hooks.measurement.setResolution = [of](CScopeView* v, double resolution) {
    if (CLayerContainer* c = of(v)) c->SetResolution(resolution);
  };
  hooks.measurement.loadBlock = [of](CScopeView* v, const std::vector<uint8_t>& block) {
    CLayerContainer* c = of(v);
    if (c == nullptr) return false;
    // A block that cannot be loaded returns before the calibration is touched.
    if (!c->LoadFromBuffer(block)) return false;
    // The picture takes the calibration its measurements were made with.
    if (c->resolution > 0) v->SetResolution(c->resolution);
    return true;
  };
  hooks.measurement.pictureChanged = [of](CScopeView* v) {
    CLayerContainer* c = of(v);
    if (c == nullptr) return;
    // The container keeps only a pointer to the view's picture, so it has to be set again, or
    // cleared, whenever the picture changes.
    c->statsImage = v->HasImage() ? &v->Picture() : nullptr;
    // Values read from the old picture are read again.
    for (const auto& layer : c->layers) {
      for (const auto& object : layer->objects) {
        // The count of -1 marks the statistics as not yet read, and the emptied cache makes the
        // shown values be worked out again when next needed.
        object->stats.count = -1;
        object->valueCache.clear();
      }
    }
  };
  hooks.measurement.offsetAll = [of](CScopeView* v, int dx, int dy) {
    if (CLayerContainer* c = of(v)) c->OffsetAllObjects(dx, dy);
  };
  hooks.measurement.image = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr ? c->SerializeToVector(true) : std::vector<uint8_t>{};
  };
  hooks.measurement.restoreImage = [of](CScopeView* v, const std::vector<uint8_t>& image) {
    CLayerContainer* c = of(v);
    return c != nullptr && c->LoadFromBuffer(image);
  };
  hooks.measurement.hasCurrentLayer = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr && c->currentLayer != nullptr;
  };

  hooks.layers.count = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr ? int(c->layers.size()) : 0;
  };
  hooks.layers.currentIndex = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr ? c->currentIndex : -1;
  };
  hooks.layers.setCurrent = [of](CScopeView* v, int index) {
    if (CLayerContainer* c = of(v)) c->SetCurrentLayer(index);
  };
  hooks.layers.add = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v)) c->AddLayer();
  };
  hooks.layers.flushLabels = [of](CScopeView* v) {
    if (CLayerContainer* c = of(v)) {
      // Labels can be asked for before the view has painted, so the mapping is taken over here as
      // well.
      Follow(*c, *v);
      c->LayoutLabels();
    }
  };
  hooks.layers.selectedObjects = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr && c->currentLayer != nullptr ? int(c->selection.selected.size()) : 0;
  };
  hooks.layers.currentLayerObjects = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr && c->currentLayer != nullptr ? int(c->currentLayer->objects.size()) : 0;
  };
  hooks.layers.focusedShape = [of](CScopeView* v, int& shape, std::vector<ViewPoint>& points) {
    CLayerContainer* c = of(v);
    // Only a single selected object has a shape to report. It is made the focused one by its index
    // 0 before its geometry is read.
    if (c == nullptr || c->currentLayer == nullptr || c->selection.selected.size() != 1) return false;
    c->selection.focused = 0;
    ObjectGeometry g;
    // A negative result means no shape. The caller's shape and points are written only after this
    // check and stay unchanged otherwise.
    if (c->GetFocusedObjectShape(g) < 0) return false;
    shape = g.kind;
    points.clear();
    for (const QPoint& p : g.points) points.push_back({p.x(), p.y()});
    return true;
  };
  hooks.layers.singleSelection = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    return c != nullptr && c->HasSingleSelection();
  };
  hooks.layers.pictureRectEmpty = [of](const CScopeView* v) {
    CLayerContainer* c = of(v);
    if (c == nullptr) return true;
    // Asked by the tool commands' enabling, which can come before anything drew.
    Follow(*c, *v);
    return c->imageRect.left == c->imageRect.right || c->imageRect.top == c->imageRect.bottom;
  };
  hooks.layers.clipboardHasObjects = [] {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    return data != nullptr && data->hasFormat(QString::fromLatin1(kMeasurementClipboardFormat));
  };
  hooks.layers.run = [of](CScopeView* v, LayerOperation op, bool shiftHeld) {
    if (CLayerContainer* c = of(v)) {
      // The operation may paste or move objects, so it must work with the zoom and scroll position
      // shown now.
      Follow(*c, *v);
      RunLayerOperation(*c, op, shiftHeld);
    }
  };
  hooks.layers.insertScaleBar = [of](CScopeView* v, ViewPoint at) {
    if (CLayerContainer* c = of(v)) {
      Follow(*c, *v);
      c->InsertScaleBar(QPoint(at.x, at.y), v);
    }
  };

  // What a live view's capture takes along: the block of its container and its layers
  // burnt in; a picture without a view gets its calibration from a detached container.
  hooks.capture.container = [of](const CScopeView* v) {
    const CLayerContainer* c = of(v);
    // A view without a container gives the default block view, in which the two serializing
    // functions are not set.
    return c != nullptr ? BlockViewOf(*c) : MeasurementContainerView{};
  };
  hooks.capture.draw = [of](CScopeView* v, QPainter& painter, const OverlayOptions& options) {
    CLayerContainer* c = of(v);
    if (c == nullptr || painter.device() == nullptr) return;
    BurnIn(*c, painter, painter.device()->height(), options);
  };
  hooks.capture.calibrationBlock = [m](double resolution) {
    // Declared before the container that uses it, so it is destroyed after it. Its own services
    // keep the temporary container out of the program's tools and active view.
    LayerServices detached;
    detached.state = m->services.state;
    CLayerContainer holder(detached, nullptr);
    holder.resolution = resolution;
    // Written without objects: the block carries the resolution set above but no measurements.
    return holder.SerializeToVector(false);
  };

  InstallLayerMenuHooks(hooks, views);

  // The tool type is the program's; the tools that build objects come with them.
  hooks.tools.currentType = [m] { return m->services.tools.currentTool; };
  hooks.tools.setCurrentType = [m](int type) { m->tools.SetCurrentToolType(type); };
  hooks.tools.setPreviousType = [m](int type) { m->services.tools.previousTool = type; };
  // The polygon forgets its last click and a running user type ends.
  hooks.tools.resetPending = [m] {
    // The last click is kept to recognise the second press of a double click. Left in place, it
    // could swallow a first click at the same point after a tool change.
    if (auto* poly = dynamic_cast<CPolyTool*>(m->tools.ToolOf(ToolClass::kPoly))) poly->ResetLastClick();
    if (CMeaobjTool* tool = m->tools.MeasureObjectTool()) tool->Stop();
  };
  hooks.tools.mouse = [of, m](CScopeView* v, ToolMouseEvent event, uint32_t flags, ViewPoint client) {
    CLayerContainer* c = of(v);
    if (c == nullptr) return;
    // The tools turn client points into picture points, so the mapping must match the view before
    // the event is passed on.
    Follow(*c, *v);
    // Read anew for each event, because the one before may have ended a run and changed the tool.
    CTool* tool = m->tools.GetCurrentTool();
    const QPoint at(client.x, client.y);
    switch (event) {
      case ToolMouseEvent::kLeftDown: tool->OnLButtonDown(v, flags, at); break;
      case ToolMouseEvent::kLeftUp: tool->OnLButtonUp(v, flags, at); break;
      case ToolMouseEvent::kMove: tool->OnMouseMove(v, flags, at); break;
      case ToolMouseEvent::kRightDown: tool->OnRButtonDown(v, flags, at); break;
      case ToolMouseEvent::kRightUp: tool->OnRButtonUp(v, flags, at); break;
    }
  };
  hooks.tools.drawing = [m] {
    const ToolState& t = m->services.tools;
    // Looks through all tool types and not only the current one: during a run the object is built
    // by a shape tool while the current type stays that of the runner.
    return std::any_of(t.building.begin(), t.building.end(), [](const Mobj* o) { return o != nullptr; });
  };
}

}  // namespace kestrix
