/*
 * Turns mouse and key messages into measurement objects: a click is checked and converted to
 * picture pixels, then either extends the object a tool holds or builds a new one in the
 * container's current layer. The layer owns the object. The tool keeps only a raw pointer in
 * object, mirrored in services_.tools.building, and lets go of it when the object is finished or
 * discarded. CMeaobjTool sits on top: it puts a step's type in currentTool, forwards the message
 * to that step's tool, and learns from the change in that tool's object whether the step is
 * complete. The CLayer methods collect the finished objects into a combination or take an open one
 * back.
 */
#include "shape_tools.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "angle_object.h"
#include "circle_object.h"
#include "layer.h"
#include "layer_container.h"
#include "line2_object.h"
#include "mobj.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "text_object.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Client points and cursors are the surface's (a scroll area's viewport).
bool InClient(QWidget* view, QPoint point) { return view == nullptr || ViewSurface(view)->rect().contains(point); }

void MeasuringCursor(LayerServices& s, QWidget* view) {
  if (view != nullptr && s.state != nullptr) ViewSurface(view)->setCursor(s.state->measuring_cursor);
}

void WarningBeep(LayerServices& s) {
  if (s.beep) s.beep();
}

// The point is taken by value because ToolViewToImage converts it in place; the caller's view
// point stays as it was, which matters where it is later stored in lastClick.
QPoint ToImage(LayerServices& s, QWidget* view, QPoint point) {
  ToolViewToImage(s, point, view);
  return point;
}

// The polygon kinds whose vertices a Control click inserts and a Shift or Control
// right click removes (the open curve only takes insertions).
bool InsertsVertices(int kind) { return kind == 6 || kind == 17 || kind == 22 || kind == 29; }
bool RemovesVertices(int kind) { return kind == 6 || kind == 22 || kind == 29; }

// The one selected polygon of an editable kind, or null.
Poly* SingleSelectedPoly(CLayerContainer* c, bool (*kinds)(int)) {
  // The selection must hold exactly one object. If that object is of another class the
  // dynamic_cast gives null, and a polygon whose kind fails the test is refused as well.
  if (c == nullptr || c->selection.selected.size() != 1) return nullptr;
  auto* poly = dynamic_cast<Poly*>(c->selection.selected.front());
  return poly != nullptr && kinds(poly->kind) ? poly : nullptr;
}

// Handle n (from 1) of a two-outline polygon names vertex n - 1 of the first outline,
// then of the second: the outline and the index in it; false past both.
bool VertexOfHandle(const Poly& poly, int handle, int& outline, int& index) {
  // With 4 points in the first outline and 3 in the second, handle 4 gives outline 0, index 3, and
  // handle 6 gives outline 1, index 6 - 4 - 1 = 1. Handle 8 is past both, since 8 - 4 exceeds 3.
  // On false, outline and index are left untouched.
  if (handle < 1) return false;
  const int first = int(poly.points.size());
  if (handle <= first) {
    outline = 0;
    index = handle - 1;
    return true;
  }
  if (!poly.HasTwoOutlines() || handle - first > int(poly.points2.size())) return false;
  outline = 1;
  index = handle - first - 1;
  return true;
}

}  // namespace

// ---- What the click tools share.

bool CShapeTool::BeginClick(QWidget* view, QPoint point, CLayerContainer*& container, QPoint& image) {
  // A point outside the surface is refused silently; only one inside the surface but off the
  // picture beeps. The container may still be null on success, so callers depend on Create, or on
  // a check of their own, to catch that.
  if (!InClient(view, point)) return false;
  container = CLayerContainer::FindByView(services_, view);
  if (!IsPointInImage(services_, point, view)) {
    WarningBeep(services_);
    return false;
  }
  image = ToImage(services_, view, point);
  return true;
}

// Any earlier object is let go first, so at most one is held. An object whose measure type lies
// outside the building table is still held by the tool, just without a slot there.
void CShapeTool::Hold(Mobj* built) {
  Release();
  object = built;
  if (built == nullptr) return;
  const int type = built->GetMeasureType();
  if (type >= 0 && type < kToolTypeCount) services_.tools.building[size_t(type)] = built;
}

// The slots are searched by pointer and not by measure type, so the object is found whatever type
// it reports by now. The object itself is not destroyed.
void CShapeTool::Release() {
  if (object != nullptr) {
    for (Mobj*& b : services_.tools.building) {
      if (b == object) b = nullptr;
    }
  }
  object = nullptr;
}

bool CShapeTool::Create(QWidget* view, CLayerContainer* c, std::unique_ptr<Mobj> made) {
  // Without a current layer nobody would own the object.
  if (c == nullptr || c->currentLayer == nullptr || made == nullptr) return false;
  // The raw pointer is taken before the unique_ptr is moved into the layer. The drawing window and
  // the hold are set before the object is added, so code that runs during the add already finds it
  // marked as under construction.
  Mobj* built = made.get();
  services_.SetDrawingWindow(view);
  Hold(built);
  c->AddObjectToCurrentLayer(std::move(made));
  if (c->currentLayer != nullptr && !c->selection.Contains(built)) c->selection.Select(built, true, false, false);
  return true;
}

// The pointer is copied first because Release clears object. By the time FinishToolObject runs,
// neither the tool nor the building table refers to the object any more.
void CShapeTool::Finish() {
  Mobj* done = object;
  services_.SetDrawingWindow(nullptr);
  Release();
  FinishToolObject(done, true);
}

// Letting go comes before the deletion, so no pointer to a destroyed object stays in the tool or
// in the building table.
void CShapeTool::Discard() {
  Mobj* doomed = object;
  Release();
  services_.SetDrawingWindow(nullptr);
  // A tool's object is always in the layer it was added to.
  if (doomed != nullptr && doomed->layer != nullptr) doomed->layer->DeleteObject(doomed);
}

// True means the click was used, even when it finished the object and object is null again.
// Callers return on true, so the click that completes one object does not also start the next.
bool CShapeTool::NextPoint(QPoint image, uint32_t flags) {
  if (object == nullptr) return false;
  if (object->AddPoint(image, flags)) object->Invalidate();
  else Finish();
  return true;
}

// A move adds no point: TrackPoint gets the position and the object decides what follows it. With
// clientTest false, positions outside the surface still count as long as they map into the
// picture.
void CShapeTool::TrackMove(QWidget* view, uint32_t flags, QPoint point, bool clientTest) {
  if (clientTest && !InClient(view, point)) return;
  if (!IsPointInImage(services_, point, view)) return;
  MeasuringCursor(services_, view);
  if (object == nullptr) return;
  object->TrackPoint(ToImage(services_, view, point), flags);
  object->Invalidate();
}

void CShapeTool::OnMouseMove(QWidget* view, uint32_t flags, QPoint point) { TrackMove(view, flags, point, true); }

// ---- One click per point.

void CPointTool::OnMouseMove(QWidget* view, uint32_t, QPoint point) {
  if (InClient(view, point) && IsPointInImage(services_, point, view)) MeasuringCursor(services_, view);
}

void CPointTool::OnLButtonDown(QWidget* view, uint32_t, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  // The layer is checked before anything is built, because this method adds the point itself
  // instead of going through Create.
  if (!BeginClick(view, point, c, image) || c == nullptr || c->currentLayer == nullptr) return;
  auto made = std::make_unique<Point>(*services_.state, image);
  Point* p = made.get();
  c->AddObjectToCurrentLayer(std::move(made));
  if (!c->selection.Contains(p)) c->selection.Select(p, true, false, false);
  // A point is complete with its single click, so it is finished at once and never enters the
  // building table.
  FinishToolObject(p, true);
  // A running user type takes the point over from here.
  object = services_.mouseTools != nullptr && services_.mouseTools->PresetRunning() ? p : nullptr;
}

// ---- Tools whose objects say when they have all their points.


void CAngleTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  if (NextPoint(image, flags)) return;
  const bool fourPoint = services_.tools.currentTool == 4;
  Create(view, c, std::make_unique<Angle>(*services_.state, image, fourPoint));
}

void CCircleTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  if (NextPoint(image, flags)) return;
  // The type matters only when a new object is built; later clicks were used up by NextPoint
  // above. During a run BeginStep has set currentTool to the step's type, so the same lookup
  // serves both cases.
  const ToolTypeRow row = FindToolType(services_.tools.currentTool);
  if (row.tool != ToolClass::kCircle) return;
  Create(view, c, std::make_unique<Circle>(*services_.state, image, uint32_t(row.subtype)));
}

void CLine2Tool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  if (NextPoint(image, flags)) return;
  const int32_t subtype = Line2::SubtypeOfToolType(services_.tools.currentTool);
  if (subtype < 0) return;
  Create(view, c, std::make_unique<Line2>(*services_.state, subtype, image));
}

// Skips the surface test that the other click tools make, so the line keeps following the mouse
// wherever the position still maps into the picture.
void CLine2Tool::OnMouseMove(QWidget* view, uint32_t flags, QPoint point) { TrackMove(view, flags, point, false); }

void CLine2Tool::OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  if (!InClient(view, point)) return;
  if (object == nullptr) {
    CTool::OnRButtonDown(view, flags, point);
    return;
  }
  auto* line = dynamic_cast<Line2*>(object);
  // The fixed forms end by their clicks.
  if (line == nullptr || !line->IsAnyPoint()) return;
  // The last entry is dropped before counting. Four points leave three, and the line is finished;
  // three leave two, and it is discarded. The geometry update has to follow the drop, so that it
  // works on the points that remain.
  if (!line->pointList.empty()) line->pointList.pop_back();
  if (line->pointList.size() >= 3) {
    line->Invalidate();
    line->OnGeometryChanged(false, true);
    Finish();
  } else {
    Discard();
  }
}

void CLine3pTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  if (NextPoint(image, flags)) return;
  // Any orientation other than 1 or 2 gives the free line.
  const uint32_t subtype = orientation == 1 ? Rect::kHorizontalLine3 : orientation == 2 ? Rect::kVerticalLine3 : Rect::kLine3;
  Create(view, c, std::make_unique<Rect>(*services_.state, subtype, image));
}

// ---- Two corners.

void CRectTool::OnLButtonDown(QWidget* view, uint32_t, QPoint point) {
  // The surface and the tool type are tested before BeginClick, so a current type that is not a
  // rectangle's ends here without a beep.
  if (!InClient(view, point)) return;
  const ToolTypeRow row = FindToolType(services_.tools.currentTool);
  if (row.tool != ToolClass::kRect) return;
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  // The second corner is where the moves put it, not where the button went down.
  if (object != nullptr) {
    // The click must still have passed BeginClick: a second press off the picture beeps and leaves
    // the rectangle under construction.
    Finish();
    return;
  }
  Create(view, c, std::make_unique<Rect>(*services_.state, uint32_t(row.subtype), image));
}

void CTextTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  if (object == nullptr) {
    Create(view, c, std::make_unique<Text>(*services_.state, image));
    return;
  }
  // The local pointer is needed because Finish clears object. Finish runs before the dialog opens,
  // so the drawing window and the tool state are already released while the user types.
  auto* text = static_cast<Text*>(object);
  text->TrackPoint(image, flags);
  Finish();
  if (c == nullptr) return;
  const bool ok = text->EditInDialog();
  // A box without text is not worth keeping.
  if (!ok || text->text.isEmpty()) {
    if (text->layer != nullptr) text->layer->DeleteObject(text);
  }
}

// ---- Polygons and curves.

void CPolyTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CLayerContainer* c = nullptr;
  QPoint image;
  if (!BeginClick(view, point, c, image)) return;
  // Three cases follow: a held polygon takes the click, a Control click without one inserts a
  // vertex into the selected polygon, and any other click starts a new object.
  buttonDown = true;
  if (object != nullptr) {
    auto* poly = static_cast<Poly*>(object);
    if (point == lastClick) return;  // the second press of a double click
    if (poly->IsFreehand()) {
      if (poly->AddPoint(image, flags | kFreehandPoint)) {
        lastClick = point;
        poly->Invalidate();
      }
      return;
    }
    // The click first fixes the point that has been following the mouse. The handle count is
    // tested before AddPoint, so a kind that is now complete ends without gaining another
    // following point; the other kinds get one and go on.
    poly->TrackPoint(image, flags);
    const int handles = poly->GetHandleCount();
    const bool threePointEllipse = poly->kind == 5 && (poly->options & Poly::kThreePoint) != 0;
    if ((threePointEllipse && handles == 3) || (poly->kind == 5 && handles == 5) || (poly->kind == 3 && handles == 3)) {
      poly->Invalidate();
      Finish();
      return;
    }
    poly->AddPoint(image, flags);
    lastClick = point;
    poly->Invalidate();
    // A second outline just begun also gets the point that follows the mouse.
    if ((poly->kind == 22 || poly->kind == 29) && poly->secondOutline && poly->points2.size() == 1) {
      poly->AddPoint(image, flags);
      poly->Invalidate();
    }
    return;
  }
  if ((flags & kMkControl) != 0) {
    // Vertex insertion; a Control click never starts an object.
    Poly* poly = SingleSelectedPoly(c, InsertsVertices);
    if (poly == nullptr) return;
    const int handle = poly->HitTestHandle(image);
    // A nonzero draggedVertex makes the following mouse moves drag that handle, until the button
    // is released.
    draggedVertex = handle;
    int outline = 0, index = 0;
    if (!VertexOfHandle(*poly, handle, outline, index)) return;
    poly->GrowPoints(outline);
    std::vector<QPoint>& v = outline == 0 ? poly->points : poly->points2;
    // The new vertex goes right after the one that was hit. Handle 2 names index 1, so the point
    // is inserted at index 2 and its own handle is 3, which is why draggedVertex becomes handle +
    // 1. The same sum holds in the second outline, because both outlines share one handle
    // numbering.
    v.insert(v.begin() + index + 1, image);
    if (!poly->UpdateBounds()) poly->Invalidate();
    // c cannot be null here, since SingleSelectedPoly returned a polygon from its selection.
    c->CallChanged();
    poly->OnGeometryChanged(false, true);
    draggedVertex = handle + 1;
    return;
  }
  const ToolTypeRow row = FindToolType(services_.tools.currentTool);
  // When the current type does not belong to the polygon tool, kind 6 is built.
  const int32_t kind = row.tool == ToolClass::kPoly ? row.subtype : 6;
  const uint32_t options = services_.tools.currentTool == 32 ? Poly::kThreePoint : 0;
  // Stored in view coordinates, like the points it is compared with. A second press, or a move
  // reported at this very spot, then adds nothing to the new object.
  lastClick = point;
  if (!Create(view, c, std::make_unique<Poly>(*services_.state, kind, image, options))) return;
  auto* poly = static_cast<Poly*>(object);
  poly->AddPoint(image, flags);
  poly->Invalidate();
  // The click kinds place the first point twice: the last point follows the mouse.
  if (!poly->IsFreehand()) {
    poly->AddPoint(image, flags);
    poly->Invalidate();
  }
}

void CPolyTool::OnMouseMove(QWidget* view, uint32_t flags, QPoint point) {
  if (!InClient(view, point) || !IsPointInImage(services_, point, view)) return;
  MeasuringCursor(services_, view);
  const QPoint image = ToImage(services_, view, point);
  if (object != nullptr) {
    // A move that reports the position of the last click is no movement, and would otherwise add
    // or shift a point there.
    if (point == lastClick) return;
    auto* poly = static_cast<Poly*>(object);
    if (!poly->IsFreehand()) {
      poly->TrackPoint(image, flags);
      poly->Invalidate();
      return;
    }
    // For the freehand kinds the button decides: with it down every accepted move adds a point,
    // with it up the move only goes to TrackPoint. A refused point returns early, leaving
    // lastClick and the display as they were.
    if (!buttonDown) {
      poly->TrackPoint(image, flags);
    } else if (!poly->AddPoint(image, flags)) {
      return;
    }
    lastClick = point;
    poly->Invalidate();
    return;
  }
  CLayerContainer* c = CLayerContainer::FindByView(services_, view);
  Poly* poly = SingleSelectedPoly(c, InsertsVertices);
  if (poly == nullptr) return;
  if (draggedVertex != 0) {
    poly->MoveHandle(draggedVertex, image, flags);
    return;
  }
  if ((flags & (kMkShift | kMkControl)) != 0) {
    // Shows where a Control click would insert a vertex.
    const int handle = poly->HitTestHandle(image);
    if (handle > 0 && view != nullptr) ViewSurface(view)->setCursor(QCursor(poly->GetHandleCursor(handle)));
  }
}

void CPolyTool::OnLButtonUp(QWidget* view, uint32_t flags, QPoint point) {
  // AfterCancel sends a release with this flag and the point (-1, -1). Returning here keeps it
  // from beeping or adding a point.
  if ((flags & kToolButtonUp) != 0) return;
  buttonDown = false;
  if (!IsPointInImage(services_, point, view)) {
    WarningBeep(services_);
    draggedVertex = 0;
    return;
  }
  // An object of kind 16 also takes the place where the button was released as a point. A release
  // off the picture has returned above, so it adds none.
  if (object != nullptr && object->GetKind() == 16) {
    if (object->AddPoint(ToImage(services_, view, point), flags | kFreehandPoint)) {
      lastClick = point;
      object->Invalidate();
    }
  }
  draggedVertex = 0;
}

void CPolyTool::OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  if (!InClient(view, point)) return;
  CLayerContainer* c = CLayerContainer::FindByView(services_, view);
  if (object != nullptr) {
    auto* poly = static_cast<Poly*>(object);
    const int kind = poly->kind;
    // While the second outline is being drawn, a right click drops its last point and finishes if
    // DropLastPoint reports true. Still in the first outline, it takes back one point and discards
    // the polygon once DropLastPoint reports false.
    if (poly->HasTwoOutlines()) {
      if (poly->secondOutline) {
        if (poly->DropLastPoint()) Finish();
      } else if (!poly->DropLastPoint()) {
        Discard();
      }
      return;
    }
    if (kind == 3 || kind == 5) {
      // For these two kinds a right click is one step back. The point that is now last is moved to
      // the mouse, so drawing goes on from the cursor; when DropLastPoint reports false the object
      // is discarded.
      if (poly->DropLastPoint()) {
        poly->TrackPoint(ToImage(services_, view, point), flags);
        poly->Invalidate();
      } else {
        Discard();
      }
      return;
    }
    // The remaining kinds end on a right click. Finish clears object, so the local poly is used
    // afterwards to drop the last point and, if that reports false, to delete the polygon. During
    // a run StepCheck then no longer finds it in the layer and cancels.
    Finish();
    if (!poly->DropLastPoint() && poly->layer != nullptr) poly->layer->DeleteObject(poly);
    return;
  }
  if ((flags & (kMkShift | kMkControl)) == 0) {
    CTool::OnRButtonDown(view, flags, point);
    return;
  }
  Poly* selected = SingleSelectedPoly(c, RemovesVertices);
  if (selected == nullptr) return;
  int outline = 0, index = 0;
  if (VertexOfHandle(*selected, selected->HitTestHandle(ToImage(services_, view, point)), outline, index)) {
    selected->RemovePointAt(index, outline);
  }
}

bool CPolyTool::OnKeyDown(QWidget* view, int key, int repeat, uint32_t keyFlags, bool control) {
  // Delete is reported as handled even when nothing is under construction, so it does not reach
  // the base class.
  if (key != kVkDelete) return CTool::OnKeyDown(view, key, repeat, keyFlags, control);
  CLayerContainer* c = CLayerContainer::FindByView(services_, view);
  if (c != nullptr && services_.mouseTools != nullptr) services_.mouseTools->CancelToolObjects(c);
  return true;
}

// ---- The measure-object tool.

const UserMeasureType* CMeaobjTool::Preset() const {
  if (!running_ || services_.state == nullptr) return nullptr;
  const UserMeasureTypeList& list = services_.state->presets.UserMeasureTypeList;
  if (!list) return nullptr;
  const auto it = std::find_if(list->begin(), list->end(), [&](const UserMeasureType& t) { return t.guid == presetKey_; });
  // The result points into the settings' list and holds only while that list is unchanged, so it
  // is fetched again for each message and not stored.
  return it == list->end() ? nullptr : &*it;
}

bool CMeaobjTool::Start(int index) {
  const UserMeasureTypeList& list = services_.state->presets.UserMeasureTypeList;
  // Everything is checked before the first assignment, so a refused start leaves the current tool
  // and any earlier run untouched.
  if (!list || index < 0 || size_t(index) >= list->size() || (*list)[size_t(index)].vec.empty()) return false;
  ToolState& t = services_.tools;
  if (t.currentTool >= 2) t.previousTool = t.currentTool;
  t.currentTool = kMeasureObjectToolType;
  if (auto* poly = dynamic_cast<CPolyTool*>(services_.mouseTools->ToolOf(ToolClass::kPoly))) poly->ResetLastClick();
  running_ = true;
  step_ = 0;
  presetKey_ = (*list)[size_t(index)].guid;
  ++generation_;
  return true;
}

// Touches neither currentTool nor the objects already placed. The new generation tells a handler
// still in progress that its step check no longer applies.
void CMeaobjTool::Stop() {
  running_ = false;
  presetKey_.clear();
  step_ = 0;
  ++generation_;
}

// Used when the type is gone or its step cannot build anything: besides stopping, it makes the
// selection tool current.
void CMeaobjTool::EndRun() {
  Stop();
  ToolState& t = services_.tools;
  t.currentTool = kSelectToolType;
  t.previousTool = kMeasureObjectToolType;
  if (auto* poly = dynamic_cast<CPolyTool*>(services_.mouseTools->ToolOf(ToolClass::kPoly))) poly->ResetLastClick();
}

// The mouse and key handlers start here. A side effect is that currentTool holds the step's type
// while the message is handled, because the step tools read it to choose what to build; StepCheck
// or CancelRun sets it back afterwards.
CTool* CMeaobjTool::BeginStep() {
  if (!running_ || services_.mouseTools == nullptr) return nullptr;
  const UserMeasureType* preset = Preset();
  if (preset == nullptr || preset->vec.empty()) {
    EndRun();
    return nullptr;
  }
  // The list may have been edited during the run, so a step past the end of a shortened type
  // starts over at 0.
  if (step_ < 0 || size_t(step_) >= preset->vec.size()) step_ = 0;
  const int type = preset->vec[size_t(step_)];
  // A step must build something: a stored type of the selection or this very tool
  // would loop.
  const ToolClass tool = FindToolType(type).tool;
  if (tool == ToolClass::kIdle || tool == ToolClass::kSelect || tool == ToolClass::kMeaobj) {
    EndRun();
    return nullptr;
  }
  services_.tools.currentTool = type;
  return services_.mouseTools->GetCurrentTool();
}

void CMeaobjTool::StepCheck(Mobj* remembered, CTool* stepTool, QWidget* view) {
  // A step is over when its tool held an object before the message and holds none after it. If the
  // object is still in the layer it was finished, otherwise it was discarded.
  if (remembered != nullptr && stepTool != nullptr && stepTool->object == nullptr) {
    CLayerContainer* c = services_.active;
    CLayer* layer = c != nullptr ? c->currentLayer : nullptr;
    const UserMeasureType* preset = Preset();
    if (layer != nullptr && preset != nullptr) {
      if (layer->IndexOf(remembered) < 0) {
        CancelRun();  // it was discarded
      } else {
        layer->AddToPresetCombination(remembered, *preset);
        ++step_;
        ++generation_;
        // step_ has already been advanced. With three steps, the first two objects leave it at 1
        // and 2 and the run stays locked; the third makes it 3, and the combination is closed.
        if (size_t(step_) < preset->vec.size()) {
          // The rest of the program stays locked until the run is over.
          services_.SetDrawingWindow(view);
        } else {
          // back() is valid because AddToPresetCombination has just put the object into the last
          // combination. Setting bLabel closes it, so the next object opens a new one.
          CCombination& done = layer->combinations.back();
          done.bLabel = true;
          Mobj* last = done.members.empty() ? nullptr : static_cast<Mobj*>(done.members.back());
          c->selection.Select(last, true, false, true);
          c->Redraw();
          NotifyMeasurementPanes(*c, 27, nullptr);
          // running_ stays true, so the same type begins again at its first step with the next
          // click.
          step_ = 0;
          presetKey_ = preset->guid;
          services_.SetDrawingWindow(nullptr);
        }
      }
    }
  }
  // Undoes the change BeginStep made to currentTool. If the run was cancelled or ended to the
  // selection tool, that choice is kept.
  if (services_.tools.currentTool != kSelectToolType && running_) services_.tools.currentTool = kMeasureObjectToolType;
}

void CMeaobjTool::CancelRun() {
  if (!running_) return;
  // Handlers further up the call compare this counter after the step tool returns and skip their
  // own step check when it has changed.
  ++generation_;
  // Read first, so that the choice between restarting and stopping rests on the step at which the
  // cancel arrived.
  const bool pastFirst = step_ > 0;
  CLayerContainer* c = services_.active;
  if (c != nullptr && c->currentLayer != nullptr) c->currentLayer->DiscardOpenCombination();
  if (services_.mouseTools != nullptr) services_.mouseTools->CancelToolObjects(c);
  services_.SetDrawingWindow(nullptr);
  if (services_.tools.currentTool == kSelectToolType) return;
  if (pastFirst) {
    services_.tools.currentTool = kMeasureObjectToolType;
    step_ = 0;
  } else {
    Stop();
    services_.tools.currentTool = kSelectToolType;
  }
}

template <typename Message>
void CMeaobjTool::PassOn(CTool* stepTool, QWidget* view, Message message) {
  // The held object and the generation are noted before the message, because the step tool clears
  // its object when it finishes and a cancel may happen inside the call.
  Mobj* remembered = stepTool->object;
  const uint64_t generation = generation_;
  message();
  // A cancel on the way has settled the run already.
  if (generation == generation_) StepCheck(remembered, stepTool, view);
}

void CMeaobjTool::OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CTool* st = BeginStep();
  if (st == nullptr) return;
  CTool* pointTool = services_.mouseTools->ToolOf(ToolClass::kPoint);
  // The point tool completes in one click, so "held before, none after" cannot be seen from
  // outside. Its object is cleared first, so a refused click leaves null; a placed point is then
  // taken as the remembered object and cleared, which StepCheck reads as a finished step.
  if (st == pointTool) st->object = nullptr;
  Mobj* remembered = st->object;
  const uint64_t generation = generation_;
  st->OnLButtonDown(view, flags, point);
  if (st == pointTool) {
    remembered = st->object;
    st->object = nullptr;
  }
  if (generation == generation_) StepCheck(remembered, st, view);
}

void CMeaobjTool::OnLButtonUp(QWidget* view, uint32_t flags, QPoint point) {
  if (CTool* st = BeginStep()) PassOn(st, view, [&] { st->OnLButtonUp(view, flags, point); });
}

void CMeaobjTool::OnMouseMove(QWidget* view, uint32_t flags, QPoint point) {
  if (CTool* st = BeginStep()) PassOn(st, view, [&] { st->OnMouseMove(view, flags, point); });
}

void CMeaobjTool::OnRButtonUp(QWidget* view, uint32_t flags, QPoint point) {
  if (CTool* st = BeginStep()) PassOn(st, view, [&] { st->OnRButtonUp(view, flags, point); });
}

void CMeaobjTool::OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) {
  CTool* st = BeginStep();
  if (st == nullptr) return;
  // A right click between steps cancels the run; while an object is being built it belongs to the
  // step tool.
  if (st->object == nullptr) {
    CancelRun();
    return;
  }
  PassOn(st, view, [&] { st->OnRButtonDown(view, flags, point); });
}

bool CMeaobjTool::OnKeyDown(QWidget* view, int key, int repeat, uint32_t keyFlags, bool control) {
  CTool* st = BeginStep();
  if (st == nullptr) return false;
  // Only a Delete with nothing under construction cancels the run, and it is reported as not
  // handled. Otherwise the step tool answers for the key.
  if (key == kVkDelete && st->object == nullptr) {
    CancelRun();
    return false;
  }
  bool handled = false;
  PassOn(st, view, [&] { handled = st->OnKeyDown(view, key, repeat, keyFlags, control); });
  return handled;
}

// heldBefore has to be noted before the cancel, since the tool has let go of it by now. If it has
// also left the layer, StepCheck cancels the run.
void CMeaobjTool::AfterCancel(QWidget* view, CTool* stepTool, Mobj* heldBefore) {
  if (stepTool == nullptr) return;
  stepTool->OnLButtonUp(view, kToolButtonUp, QPoint(-1, -1));
  StepCheck(heldBefore, stepTool, view);
}

CTool* CMeaobjTool::CurrentStepTool() { return BeginStep(); }

// ---- The layer's side of a run.

void CLayer::AddToPresetCombination(Mobj* object, const UserMeasureType& preset) {
  // Only the last combination can be open, marked by bLabel being false. For a type of three steps
  // the first object creates it and the other two join it. The type's key, label colour and
  // enabled labels are copied in at creation, so later edits to the type do not alter this
  // combination.
  if (combinations.empty() || combinations.back().bLabel) {
    CCombination fresh;
    fresh.typeKey = preset.guid;
    if (container != nullptr && container->services.state != nullptr)
      fresh.labelColor = container->services.state->defaults.Label_Color;
    fresh.bMemberLabels = preset.showsublabel;
    for (const LabelItem& item : preset.label) {
      if (item.enable) fresh.labelKeys.push_back(item.guid);
    }
    combinations.push_back(std::move(fresh));
  }
  combinations.back().members.push_back(object);
}

void CLayer::DiscardOpenCombination() {
  // A closed combination is a completed measurement and is left alone.
  if (combinations.empty() || combinations.back().bLabel) return;
  // Out of the list first: removing a member must not take another combination.
  const CCombination open = std::move(combinations.back());
  combinations.pop_back();
  std::vector<int32_t> positions;
  positions.reserve(open.members.size());
  for (IPropertyObject* member : open.members) {
    auto* o = static_cast<Mobj*>(member);
    // Each position is looked up just before its own member is removed, so it refers to the list
    // as the earlier removals left it.
    const int at = IndexOf(o);
    positions.push_back(at);
    // A member the list does not hold is not this layer's to destroy.
    if (at < 0) continue;
    // Deselected before the removal, so the selection does not keep a pointer to an object the
    // layer has given up.
    if (container != nullptr) container->selection.Deselect(o);
    RemoveObject(o);
  }
  Invalidate();
  if (container == nullptr) return;
  container->relayout = true;
  // The payload points into the local positions vector, so it is valid only during the
  // notification below.
  const ObjectSetEvent payload{0, int32_t(positions.size()), container->GetLayerIndex(this), 0,
                               positions.empty() ? nullptr : positions.data()};
  NotifyMeasurementPanes(*container, kObjectsDeletedEvent, &payload);
}

// ---- The instances.

std::unique_ptr<CTool> MakeShapeTool(ToolClass tool, LayerServices& services) {
  switch (tool) {
    case ToolClass::kPoint: return std::make_unique<CPointTool>(services);
    case ToolClass::kAngle: return std::make_unique<CAngleTool>(services);
    case ToolClass::kRect: return std::make_unique<CRectTool>(services);
    case ToolClass::kPoly: return std::make_unique<CPolyTool>(services);
    case ToolClass::kText: return std::make_unique<CTextTool>(services);
    case ToolClass::kLine2: return std::make_unique<CLine2Tool>(services);
    case ToolClass::kCircle: return std::make_unique<CCircleTool>(services);
    case ToolClass::kLine3p: return std::make_unique<CLine3pTool>(services);
    case ToolClass::kHline3p: return std::make_unique<CHline3pTool>(services);
    case ToolClass::kVline3p: return std::make_unique<CVline3pTool>(services);
    case ToolClass::kMeaobj: return std::make_unique<CMeaobjTool>(services);
    case ToolClass::kIdle:
    case ToolClass::kSelect: return nullptr;
  }
  // Reached only by a value that matches none of the enumerators above.
  return nullptr;
}

// ---- The measure-object button's menu.

void FillCombinationPresetMenu(QMenu& menu, LayerServices& services, const QWidget* view, bool tickRunning) {
  const UserMeasureTypeList* list = services.state != nullptr ? &services.state->presets.UserMeasureTypeList : nullptr;
  if (list == nullptr || !*list || (*list)->empty()) {
    // This copy of the action list keeps its indices while actions are removed from the menu. The
    // loop starts at 1 because the first action is kept and turned into the disabled entry.
    const QList<QAction*> items = menu.actions();
    for (qsizetype i = 1; i < items.size(); ++i) {
      menu.removeAction(items[i]);
      delete items[i];
    }
    QAction* first = items.isEmpty() ? menu.addAction(QString()) : items.front();
    first->setText(xlate_qstring("ids_none"));
    first->setObjectName(QString::number(kFirstMeasureObjectCommand));
    first->setCheckable(false);
    first->setEnabled(false);
    return;
  }
  menu.clear();
  const CLayerContainer* c = view != nullptr ? services.FindByView(view) : nullptr;
  const bool enabled = c != nullptr && c->currentLayer != nullptr;
  const CMeaobjTool* running = nullptr;
  if (services.mouseTools != nullptr) {
    running = dynamic_cast<const CMeaobjTool*>(services.mouseTools->ToolOf(ToolClass::kMeaobj));
  }
  int command = kFirstMeasureObjectCommand;
  for (const UserMeasureType& type : **list) {
    QString text = type.name;
    // Qt takes a single "&" in an action's text as a shortcut marker, so a type named "A&B" is
    // passed as "A&&B" and shows as typed.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* item = menu.addAction(text);
    // The command number is carried in the object name; the third type gets "32002".
    item->setObjectName(QString::number(command++));
    item->setEnabled(enabled);
    // The match is by key and not by position, so the tick stays with the running type when the
    // list is reordered. Only the ticked item is made checkable.
    const bool ticked = tickRunning && enabled && running != nullptr && running->Running() && running->PresetKey() == type.guid;
    item->setCheckable(ticked);
    item->setChecked(ticked);
  }
}

}  // namespace kestrix
