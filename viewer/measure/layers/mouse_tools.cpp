/*
 * Maps numeric tool types to tool classes, keeps one instance per class, and implements the idle
 * and selection tools along with the operations drawing tools share. The current type in the
 * shared tool state picks the instance through GetCurrentTool, and input given to it acts on the
 * container found for the view. The selection tool turns a press into a drag mode, applies each
 * move according to that mode, and commits on release, so press, move and release must arrive in
 * that order. Tools hold raw pointers to objects owned by layers; ForgetToolObject, registered as
 * a callback by the constructor, clears those pointers when an object goes away.
 */
#include "mouse_tools.h"

#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "layer.h"
#include "layer_container.h"
#include "mobj.h"
#include "shape_tools.h"

namespace kestrix {

namespace {

using TC = ToolClass;

// Every tool type with its class and the subtype or kind of what it builds.
constexpr std::array<ToolTypeRow, 44> kToolTypes = {{
    {1, TC::kSelect, 0},   {2, TC::kPoint, 0},    {3, TC::kAngle, 3},    {4, TC::kAngle, 4},
    {5, TC::kRect, 3},     {6, TC::kRect, 0},     {7, TC::kRect, 2},     {8, TC::kPoly, 6},
    {9, TC::kText, 0},     {10, TC::kLine2, 0},   {11, TC::kLine2, 1},   {12, TC::kCircle, 3},
    {13, TC::kCircle, 0},  {14, TC::kCircle, 1},  {15, TC::kCircle, 2},  {16, TC::kCircle, 4},
    {17, TC::kCircle, 8},  {18, TC::kLine2, 2},   {19, TC::kRect, 4},    {20, TC::kRect, 5},
    {21, TC::kCircle, 6},  {22, TC::kCircle, 5},  {23, TC::kLine2, 3},   {24, TC::kPoly, 16},
    {25, TC::kPoly, 17},   {26, TC::kRect, 6},    {27, TC::kLine3p, 7},  {28, TC::kVline3p, 8},
    {29, TC::kHline3p, 9}, {30, TC::kPoly, 19},   {31, TC::kPoly, 5},    {32, TC::kPoly, 5},
    {33, TC::kPoly, 3},    {34, TC::kPoly, 26},   {35, TC::kLine2, 4},   {36, TC::kCircle, 7},
    {37, TC::kPoly, 22},   {38, TC::kLine2, 5},   {39, TC::kLine2, 6},   {40, TC::kLine2, 7},
    {41, TC::kLine2, 8},   {42, TC::kPoly, 29},   {43, TC::kPoly, 30},   {44, TC::kMeaobj, 0},
}};

CLayerContainer* ContainerOf(LayerServices& services, const QWidget* view) { return services.FindByView(view); }

// On the surface: a scroll area's viewport covers the area with a cursor of its own.
void SetCursor(QWidget* view, const QCursor& cursor) {
  if (QWidget* surface = ViewSurface(view)) surface->setCursor(cursor);
}

// Falls back to the stock four-way cursor when there is no program state to supply one.
QCursor MoveCursor(const LayerServices& s) { return s.state != nullptr ? s.state->move_cursor : QCursor(Qt::SizeAllCursor); }
QCursor LabelCursor() { return QCursor(Qt::OpenHandCursor); }

QCursor HandleCursor(const LayerServices& s, const Mobj& object, int handle) {
  const Qt::CursorShape shape = object.GetHandleCursor(handle);
  // The program's own move cursor stands for the bitmap shape.
  if (shape == Qt::BitmapCursor) return MoveCursor(s);
  return QCursor(shape);
}

// Client points are the surface's.
bool InClient(QWidget* view, QPoint point) { return view == nullptr || ViewSurface(view)->rect().contains(point); }

}  // namespace

// The type doubles as a position, so row n of the table must hold type n + 1: type 5 reads index
// 4, the rectangle row with subtype 3. A type outside 1 to 44 is handed back unchanged with the
// idle class, so an unknown type does nothing instead of failing.
ToolTypeRow FindToolType(int type) {
  if (type >= 1 && type <= int(kToolTypes.size())) return kToolTypes[size_t(type - 1)];
  return {type, TC::kIdle, 0};
}

// ---- The shared operations.

void ToolViewToImage(LayerServices& services, QPoint& point, const QWidget* view) {
  // Without a view or a container the point stays in view coordinates; callers get no sign that
  // the conversion was skipped.
  const CLayerContainer* c = view != nullptr ? ContainerOf(services, view) : nullptr;
  if (c == nullptr) return;
  point = c->Mapping().ToImage(point);
}

// A failed test also resets the window's cursor to the arrow, so this is not a pure query. A null
// window or one without a container counts as outside.
bool IsPointInImage(LayerServices& services, QPoint view, QWidget* window) {
  const CLayerContainer* c = window != nullptr ? ContainerOf(services, window) : nullptr;
  if (c != nullptr) {
    const QPoint p = c->Mapping().ToImage(view);
    const RectI& r = c->imageRect;
    // All four edges are inclusive: with left 0 and right 99, both x = 0 and x = 99 are inside.
    if (p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom) return true;
  }
  SetCursor(window, QCursor(Qt::ArrowCursor));
  return false;
}

// The object is marked complete before the redraw and the completion notice, so whatever responds
// to either sees a finished object. Cached values are dropped before the notice for the same
// reason.
void FinishToolObject(Mobj* object, bool redraw) {
  if (object == nullptr) return;
  object->bComplete = true;
  if (redraw) object->Invalidate();
  object->valueCache.clear();
  object->NotifyStyleChanged(kObjectCompletedEvent);
}

// Null commits the whole selection; a given object is committed alone, and only while it is still
// selected.
void CSelection::CommitEdit(Mobj* object) {
  if (selected.empty()) return;
  if (object != nullptr) {
    if (!Contains(object)) return;
    object->Invalidate();
    object->OnGeometryChanged(false, true);
    return;
  }
  // True only for a selection of exactly one, since empty was ruled out above. With three objects
  // selected, each gets false, and the code below then refreshes the panes once and raises one
  // event carrying the count 3.
  const bool each = selected.size() < 2;
  for (Mobj* o : selected) {
    o->Invalidate();
    o->OnGeometryChanged(false, each);
  }
  if (each || container == nullptr || container->Silenced()) return;
  LayerPanes* panes = container->services.panes;
  if (panes != nullptr) {
    if (container->services.active == container && panes->MeasureListExists()) panes->RedrawRowsFrom(0);
    if (panes->PropertyPaneVisible()) panes->RefreshGeometry(false);
  }
  const ObjectSetEvent payload{0, int32_t(selected.size()), -1, 0, nullptr};
  if (container->services.state->event_hook) container->services.state->event_hook(12, container->view, &payload);
}

// ---- The idle tool: what every tool does unless it says otherwise.

void CTool::OnLButtonDown(QWidget*, uint32_t, QPoint) {}
void CTool::OnLButtonUp(QWidget*, uint32_t, QPoint) {}
void CTool::OnMouseMove(QWidget*, uint32_t, QPoint) {}
void CTool::OnRButtonUp(QWidget*, uint32_t, QPoint) {}
void CTool::DrawFeedback(QPainter&) {}

// While an object is being drawn, a right press discards it and keeps the tool. Otherwise it
// toggles between selection and the last drawing tool: from type 5 it switches to 1 and remembers
// 5, and the next right press brings 5 back.
void CTool::OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = ContainerOf(services_, view);
  if (object != nullptr) {
    if (c != nullptr && c->currentLayer != nullptr) {
      Mobj* doomed = object;
      // The tool lets go before the deletion, because deleting can call back into
      // ForgetToolObject, which would otherwise still find this pointer.
      object = nullptr;
      services_.SetDrawingWindow(nullptr);
      doomed->layer->DeleteObject(doomed);
    }
    return;
  }
  if (c == nullptr) return;
  ToolState& t = services_.tools;
  if (t.currentTool <= kSelectToolType) {
    // Types below 2 are not drawing tools, so there is nothing to return to.
    if (t.previousTool < 2) return;
    t.currentTool = t.previousTool;
    t.previousTool = kSelectToolType;
    // Replays the position as a mouse move to the restored tool, so it can react at once instead
    // of waiting for the next real movement.
    if (services_.mouseTools != nullptr) services_.mouseTools->GetCurrentTool()->OnMouseMove(c->selection.view, flags, point);
    return;
  }
  t.previousTool = t.currentTool;
  t.currentTool = kSelectToolType;
}

// Returns true when the key was consumed. Delete and Ctrl+A count as consumed even without a
// current layer, while an arrow key with nothing selected does not.
bool CTool::OnKeyDown(QWidget* view, int key, int repeat, uint32_t, bool control) {
  CLayerContainer* c = ContainerOf(services_, view);
  if (c == nullptr) return false;
  if (key == kVkDelete) {
    if (c->currentLayer != nullptr) c->currentLayer->DeleteSelection(false, object == nullptr, false);
    return true;
  }
  if (key == kVkA && control) {
    if (c->currentLayer != nullptr) c->currentLayer->SelectAll();
    return true;
  }
  // The repeat count scales the step, so a left arrow with repeat 3 moves the selection by (-3, 0)
  // in a single call per object.
  QPoint offset;
  switch (key) {
    case kVkLeft: offset = QPoint(-repeat, 0); break;
    case kVkUp: offset = QPoint(0, -repeat); break;
    case kVkRight: offset = QPoint(repeat, 0); break;
    case kVkDown: offset = QPoint(0, repeat); break;
    default: return false;
  }
  if (offset.isNull() || c->selection.selected.empty()) return false;
  for (Mobj* o : c->selection.selected) o->Move(offset, kKeyboardNudge);
  return true;
}

// ---- The selection tool.

void CSelectTool::SetDragMode(int mode) {
  // The mode is mirrored into the shared tool state, so change it only through here. 0 is none, 1
  // the rubber band, 2 the selected objects, 3 a handle, 4 one part of an object, 5 an object
  // label, 6 a combination label.
  dragMode = mode;
  services_.tools.selectMode = mode;
}

// Targets are tried in a fixed order: handles of selected objects, object bodies, object labels,
// combination labels, then empty space. Each stage runs only while the mode is still 0, so a
// handle lying over another object's body wins.
void CSelectTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  if (!InClient(view, point)) return;
  CLayerContainer* c = ContainerOf(services_, view);
  CLayer* layer = c != nullptr ? c->currentLayer : nullptr;
  QPoint image = point;
  ToolViewToImage(services_, image, view);
  hitIndex = -1;
  SetDragMode(0);
  grabbed = nullptr;
  CSelection* selection = c != nullptr ? &c->selection : nullptr;
  if (layer != nullptr && !selection->selected.empty()) {
    for (Mobj* o : selection->selected) {
      const int handle = o->HitTestHandle(image);
      if (handle > 0) {
        grabbed = o;
        hitIndex = handle;
        SetDragMode(3);
        o->BeginHandleDrag(handle, flags);
        break;
      }
    }
  }
  if (dragMode == 0 && layer != nullptr) {
    // Walks backwards so that, where objects overlap, the one added last to the list is hit first.
    for (auto it = layer->objects.rbegin(); it != layer->objects.rend(); ++it) {
      Mobj* o = it->get();
      if (!o->HitTest(image)) continue;
      grabbed = o;
      // Ctrl tries to pick a part of the object; if SelectAt finds none, the press falls through
      // to an ordinary move.
      if ((flags & kMkControl) != 0 && selection->SelectAt(o, image) >= 0) {
        SetDragMode(4);
      } else {
        SetDragMode(2);
        // Pressing an object that is already selected leaves the selection alone, which lets a
        // group be dragged by any of its members.
        if (!selection->Contains(o)) selection->Select(o, true, (flags & kMkShift) != 0, true);
      }
      break;
    }
  }
  if (dragMode == 0 && layer != nullptr) {
    int label = -1;
    // Labels are tested with the view point, unlike handles and bodies, which use the image point.
    if (Mobj* o = layer->HitTestObjectLabel(point, &label)) {
      grabbed = o;
      hitIndex = label;
      SetDragMode(5);
      if (!selection->Contains(o)) selection->Select(o, true, false, false);
    }
  }
  if (dragMode == 0 && layer != nullptr) {
    if (CCombination* comb = layer->HitTestCombinationLabel(point)) {
      std::vector<Mobj*> members;
      // The cast is unchecked, so a combination may hold only Mobj members.
      for (IPropertyObject* m : comb->members) members.push_back(static_cast<Mobj*>(m));
      const bool all = !members.empty() && std::all_of(members.begin(), members.end(),
                                                       [&](const Mobj* m) { return selection->Contains(m); });
      if (!all) selection->SelectList(members);
      // In this mode hitIndex is the position of the first member within the selection, not a
      // handle or label number. 0 is therefore valid and -1 means not found.
      hitIndex = -1;
      if (!members.empty()) {
        const auto at = std::find(selection->selected.begin(), selection->selected.end(), members.front());
        if (at != selection->selected.end()) hitIndex = int32_t(at - selection->selected.begin());
      }
      SetDragMode(6);
    }
  }
  if (dragMode == 0) {
    // Shift on empty space keeps the selection, so a band can be started without losing it.
    if (layer != nullptr && (flags & kMkShift) == 0 && !selection->selected.empty()) {
      selection->Select(nullptr, true, false, false);
    }
    SetDragMode(1);
  }
  // Drags are measured in image coordinates, but the band is kept in view coordinates.
  lastImage = image;
  pressFlags = flags;
  bandStart = bandEnd = point;
  dragging = true;
  services_.tools.selectDragging = true;
  // The surface takes the grab: a scroll area drops the mouse events sent to it, and
  // a grab there would hold every other window's clicks until the program ends.
  if (QWidget* surface = ViewSurface(view)) surface->grabMouse();
}

// Points outside the surface are ignored, even during a drag. Since lastImage then stays put, the
// first move back inside covers the whole gap in one offset.
void CSelectTool::OnMouseMove(QWidget* view, uint32_t, QPoint point) {
  if (!InClient(view, point)) return;
  CLayerContainer* c = ContainerOf(services_, view);
  QPoint image = point;
  ToolViewToImage(services_, image, view);
  // With no button drag in progress, the cursor previews what a press would grab, testing in the
  // same order as OnLButtonDown.
  if (!dragging) {
    if (c == nullptr) return;
    CLayer* layer = c->currentLayer;
    if (layer != nullptr) {
      for (Mobj* o : c->selection.selected) {
        const int handle = o->HitTestHandle(image);
        if (handle > 0) {
          SetCursor(view, HandleCursor(services_, *o, handle));
          return;
        }
      }
      for (auto it = layer->objects.rbegin(); it != layer->objects.rend(); ++it) {
        if ((*it)->HitTest(image)) {
          SetCursor(view, MoveCursor(services_));
          return;
        }
      }
      int label = -1;
      if (layer->HitTestObjectLabel(point, &label) != nullptr || layer->HitTestCombinationLabel(point) != nullptr) {
        SetCursor(view, LabelCursor());
        return;
      }
    }
    SetCursor(view, QCursor(Qt::ArrowCursor));
    return;
  }
  if (dragMode == 1) {
    // The band is always drawn by the paint pass.
    bandShown = true;
    // update() only queues a paint, so the band is drawn after bandEnd has been set at the bottom
    // of this method.
    if (QWidget* surface = ViewSurface(view)) surface->update();
  } else if (c != nullptr) {
    // Offsets are incremental: image positions (10,10), (14,10), (15,12) give (4,0) and then
    // (1,2). This relies on lastImage being advanced after every step.
    const QPoint offset = image - lastImage;
    CSelection& selection = c->selection;
    switch (dragMode) {
      case 2:
        selection.MoveSelected(offset, pressFlags);
        SetCursor(view, MoveCursor(services_));
        break;
      case 3:
        if (grabbed != nullptr && selection.Contains(grabbed)) {
          // Handles follow the absolute image position, so no offset is accumulated here.
          grabbed->MoveHandle(hitIndex, image, pressFlags);
          SetCursor(view, HandleCursor(services_, *grabbed, hitIndex));
        }
        break;
      case 4:
        if (selection.activePart >= 0 && !selection.selected.empty()) {
          selection.selected.front()->MovePart(offset, selection.activePart, pressFlags);
        }
        SetCursor(view, MoveCursor(services_));
        break;
      case 5:
        if (!offset.isNull() && grabbed != nullptr && selection.Contains(grabbed)) grabbed->MoveLabel(offset, hitIndex);
        SetCursor(view, LabelCursor());
        break;
      case 6:
        if (!offset.isNull() && c->currentLayer != nullptr) {
          QPoint moved = offset;
          selection.MoveCombinationLabel(moved, hitIndex);
        }
        SetCursor(view, LabelCursor());
        break;
      default: break;
    }
    lastImage = image;
  }
  bandEnd = point;
}

// The release point is not used; the band ends at the last move inside the surface. This lets
// CancelToolObjects end a drag with a dummy point.
void CSelectTool::OnLButtonUp(QWidget* view, uint32_t flags, QPoint) {
  CLayerContainer* c = ContainerOf(services_, view);
  if (dragMode == 1) {
    bandShown = false;
    const QRect band = Band();
    // A band no more than one pixel wide or high is treated as a plain click and selects nothing.
    if (!band.isEmpty() && band.width() > 1 && band.height() > 1) {
      if (QWidget* surface = ViewSurface(view)) surface->update();
      if (c != nullptr && c->currentLayer != nullptr) {
        c->currentLayer->SelectInRect({band.left(), band.top(), band.right(), band.bottom()},
                                      (flags & kMkControl) == 0);
      }
    }
  } else if (dragMode != 0) {
    if (QWidget* surface = ViewSurface(view)) surface->update();
  }
  if (c != nullptr) {
    // Body and part drags commit the whole selection, while a handle drag commits just the grabbed
    // object. A combination label leaves grabbed null and so skips both branches.
    if (dragMode == 2 || dragMode == 4) {
      c->selection.CommitEdit(nullptr);
    } else if (grabbed != nullptr && hitIndex > 0) {
      c->selection.CommitEdit(grabbed);
    }
    // Moves with a null offset are filtered out during the drag, so a null offset reaches the
    // label calls only here, at the end of it.
    if (dragMode == 5 && grabbed != nullptr && c->selection.Contains(grabbed)) grabbed->MoveLabel(QPoint(), hitIndex);
    if (dragMode == 6 && hitIndex >= 0) {
      QPoint none;
      c->selection.MoveCombinationLabel(none, hitIndex);
    }
  }
  // Reset comes after the commits, which still need the mode, the grabbed object and the index.
  SetDragMode(0);
  grabbed = nullptr;
  hitIndex = -1;
  dragging = false;
  services_.tools.selectDragging = false;
  // Release only a grab this surface still holds, since another widget may have taken it
  // meanwhile.
  if (QWidget* surface = ViewSurface(view); surface != nullptr && QWidget::mouseGrabber() == surface) {
    surface->releaseMouse();
  }
}

void CSelectTool::DrawFeedback(QPainter& painter) {
  if (!bandShown) return;
  const QRect band = Band();
  if (band.isEmpty()) return;
  painter.save();
  QPen pen(Qt::white, 1, Qt::DotLine);
  // A cosmetic pen stays one pixel wide whatever transform the painter carries.
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // An outline drawn by drawRect reaches one pixel past the rectangle's width and height, so the
  // size is reduced by one to stay within the band.
  painter.drawRect(band.adjusted(0, 0, -1, -1));
  painter.restore();
}

// ---- The instances.

MouseTools::MouseTools(LayerServices& services) : services_(services) {
  tools_[size_t(TC::kIdle)] = std::make_unique<CTool>(services);
  auto select = std::make_unique<CSelectTool>(services);
  // This raw pointer stays valid because SetTool refuses to replace the selection tool.
  select_ = select.get();
  tools_[size_t(TC::kSelect)] = std::move(select);
  for (size_t i = size_t(TC::kPoint); i < kToolClassCount; ++i) tools_[i] = MakeShapeTool(ToolClass(i), services);
  services.mouseTools = this;
  // The callback captures this, so the destructor has to remove it.
  services.tools.forgetInTools = [this](const Mobj* object) { ForgetToolObject(object); };
}

MouseTools::~MouseTools() {
  // If another instance has registered itself since, its registration must be left alone.
  if (services_.mouseTools != this) return;
  services_.mouseTools = nullptr;
  services_.tools.forgetInTools = nullptr;
}

// An empty slot falls back to the idle tool, which the constructor creates and SetTool cannot
// replace, so the result is never null.
CTool* MouseTools::ToolOf(ToolClass tool) {
  CTool* t = tools_[size_t(tool)].get();
  return t != nullptr ? t : tools_[size_t(TC::kIdle)].get();
}

CTool* MouseTools::GetCurrentTool() { return ToolOf(FindToolType(services_.tools.currentTool).tool); }

// Takes ownership and destroys the previous instance. A null instance empties the slot, which
// ToolOf then answers with the idle tool.
void MouseTools::SetTool(ToolClass tool, std::unique_ptr<CTool> instance) {
  if (tool == TC::kIdle || tool == TC::kSelect) return;
  tools_[size_t(tool)] = std::move(instance);
}

void MouseTools::SetCurrentToolType(int type) {
  ToolState& t = services_.tools;
  // Only drawing tools are remembered: going from 5 to 1 stores 5, and going on from 1 to 10 keeps
  // it. The right-button toggle depends on this.
  if (t.currentTool >= 2) t.previousTool = t.currentTool;
  t.currentTool = type;
  if (auto* poly = dynamic_cast<CPolyTool*>(tools_[size_t(TC::kPoly)].get())) poly->ResetLastClick();
  if (type != kMeasureObjectToolType) {
    if (CMeaobjTool* m = MeasureObjectTool()) m->Stop();
  }
}

CMeaobjTool* MouseTools::MeasureObjectTool() { return dynamic_cast<CMeaobjTool*>(tools_[size_t(TC::kMeaobj)].get()); }

bool MouseTools::PresetRunning() {
  const CMeaobjTool* m = MeasureObjectTool();
  return m != nullptr && m->Running();
}

bool MouseTools::StartPreset(int index) {
  CMeaobjTool* m = MeasureObjectTool();
  return m != nullptr && m->Start(index);
}

// The object may be in the middle of being destroyed, so its address is only compared and never
// followed.
void MouseTools::ForgetToolObject(const Mobj* object) {
  if (object == nullptr) return;
  for (auto& tool : tools_) {
    if (tool != nullptr && tool->object == object) {
      tool->object = nullptr;
      services_.SetDrawingWindow(nullptr);
    }
  }
  if (select_->grabbed == object) select_->grabbed = nullptr;
}

// Abandons unfinished work on the container's current layer: a selection drag is ended as if
// released, and half-drawn objects are deleted.
void MouseTools::CancelToolObjects(CLayerContainer* container) {
  if (container == nullptr || container->currentLayer == nullptr) return;
  if (select_->dragging) select_->OnLButtonUp(container->view, 0, QPoint(-1, -1));
  // The point tool merely lets go of its object, whereas the loop below deletes what the other
  // tools hold.
  if (CTool* point = tools_[size_t(TC::kPoint)].get()) point->object = nullptr;
  // The snapshot must precede the deletions, which clear the tools' pointers; AfterCancel needs to
  // know what the step's tool was holding.
  std::array<Mobj*, kToolClassCount> heldBefore{};
  for (size_t i = 0; i < kToolClassCount; ++i) heldBefore[i] = tools_[i] != nullptr ? tools_[i]->object : nullptr;
  for (size_t i = size_t(TC::kAngle); i < kToolClassCount; ++i) {
    CTool* tool = tools_[i].get();
    if (tool == nullptr || tool->object == nullptr) continue;
    Mobj* doomed = tool->object;
    // An object being drawn on another layer is left with its tool.
    if (doomed->layer != container->currentLayer) continue;
    // Its end clears the tool's pointer and the drawing window (ForgetToolObject).
    container->currentLayer->DeleteObject(doomed);
    tool->object = nullptr;
  }
  if (auto* poly = dynamic_cast<CPolyTool*>(tools_[size_t(TC::kPoly)].get())) poly->draggedVertex = 0;
  // A running user type ends its step's press and learns its object is gone.
  CMeaobjTool* m = MeasureObjectTool();
  if (m == nullptr || !m->Running()) return;
  CTool* step = m->CurrentStepTool();
  if (step == nullptr) return;
  const auto slot = std::find_if(tools_.begin(), tools_.end(), [&](const auto& t) { return t.get() == step; });
  // The pointer passed may belong to an object deleted just above, so it serves only to tell
  // whether something was held and which one.
  m->AfterCancel(container->view, step, slot != tools_.end() ? heldBefore[size_t(slot - tools_.begin())] : nullptr);
}

}  // namespace kestrix
