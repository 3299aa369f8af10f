// The shape tools, which build new measurement objects from clicks in an image view
// (one class per family of objects), and the measure-object tool, which runs a user
// measurement type: its steps' tools one after the other, gathering their objects
// into one combination of the layer. What the points mean and how many an object
// takes is the object's: a tool calls AddPoint on a click and TrackPoint on a move,
// and finishes the object when AddPoint says it has all it needs.
#pragma once

#include <QPoint>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "mouse_tools.h"

class QMenu;

namespace kestrix {

struct UserMeasureType;

// What the click tools share: the steps every button-down begins with, and how an
// object is created, finished and discarded.
class CShapeTool : public CTool {
 public:
  using CTool::CTool;
  void OnMouseMove(QWidget* view, uint32_t flags, QPoint point) override;

 protected:
  // The click is inside the client rectangle and the picture (else a warning beep):
  // its container (may be null) and the point in picture pixels; false when refused.
  bool BeginClick(QWidget* view, QPoint point, CLayerContainer*& container, QPoint& image);
  // The object joins the current layer and is selected alone; the tool holds it and
  // the drawing window is the view. False (nothing made) without a current layer.
  bool Create(QWidget* view, CLayerContainer* container, std::unique_ptr<Mobj> made);
  // The object is complete, or deleted; either way the drawing window is released.
  void Finish();
  void Discard();
  // With an object: its next point, finishing it when it needs no more; false
  // without one.
  bool NextPoint(QPoint image, uint32_t flags);
  // Holds or lets go of the object under construction (the tool state follows).
  void Hold(Mobj* built);
  void Release();
  // The move shared by the click tools: measuring cursor, then the object follows.
  void TrackMove(QWidget* view, uint32_t flags, QPoint point, bool clientTest);
};

class CPointTool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  void OnMouseMove(QWidget* view, uint32_t flags, QPoint point) override;
};

class CAngleTool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
};

// Two clicks: a corner and the opposite corner (lines, rectangles, ellipses, arrows).
class CRectTool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
};

// Two clicks for the box, then the text dialog.
class CTextTool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
};

class CLine2Tool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  void OnMouseMove(QWidget* view, uint32_t flags, QPoint point) override;
  // The any-point forms end on a right click once they hold a measured point.
  void OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
};

class CCircleTool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
};

// The three-point lines: 0 the free one, 1 horizontal, 2 vertical.
class CLine3pTool : public CShapeTool {
 public:
  CLine3pTool(LayerServices& services, int32_t orientation = 0) : CShapeTool(services), orientation(orientation) {}
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;

  const int32_t orientation;
};
class CHline3pTool final : public CLine3pTool {
 public:
  explicit CHline3pTool(LayerServices& services) : CLine3pTool(services, 1) {}
};
class CVline3pTool final : public CLine3pTool {
 public:
  explicit CVline3pTool(LayerServices& services) : CLine3pTool(services, 2) {}
};

class CPolyTool final : public CShapeTool {
 public:
  using CShapeTool::CShapeTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  void OnLButtonUp(QWidget* view, uint32_t flags, QPoint point) override;
  void OnMouseMove(QWidget* view, uint32_t flags, QPoint point) override;
  void OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  // Delete discards what is being built and never deletes the selection.
  bool OnKeyDown(QWidget* view, int key, int repeat, uint32_t keyFlags, bool control) override;

  // No click counts as a repeat of the last one.
  void ResetLastClick() { lastClick = QPoint(INT_MIN, INT_MIN); }

  bool buttonDown = false;
  QPoint lastClick{INT_MIN, INT_MIN};
  int32_t draggedVertex = 0;  // the handle of the vertex a Control click inserted
};

// Runs a user measurement type. The running type is held by its key, looked up in
// the settings' list on every use, so an edited list never leaves it pointing at a
// freed entry; a key the list no longer holds ends the run.
class CMeaobjTool final : public CTool {
 public:
  using CTool::CTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  void OnLButtonUp(QWidget* view, uint32_t flags, QPoint point) override;
  void OnMouseMove(QWidget* view, uint32_t flags, QPoint point) override;
  void OnRButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  void OnRButtonUp(QWidget* view, uint32_t flags, QPoint point) override;
  bool OnKeyDown(QWidget* view, int key, int repeat, uint32_t keyFlags, bool control) override;

  // The i-th user measurement type starts at step 0; false (nothing changes) for an
  // index the list does not hold or a type without steps.
  bool Start(int index);
  // The run ends without discarding anything (another tool was chosen).
  void Stop();
  bool Running() const { return running_; }
  // The running type's entry, or null (not running, or its key is gone).
  const UserMeasureType* Preset() const;
  const std::string& PresetKey() const { return presetKey_; }
  int32_t Step() const { return step_; }

  // The step check after the step tool had `remembered` under construction.
  void StepCheck(Mobj* remembered, CTool* stepTool, QWidget* view);
  // Discards the open combination and what the tools build; restarts a run past its
  // first step, ends one at its first step.
  void CancelRun();
  // After the tools' objects were cancelled: the current step's tool ends its button
  // press and the step check runs for what it held before.
  CTool* CurrentStepTool();
  void AfterCancel(QWidget* view, CTool* stepTool, Mobj* heldBefore);

 private:
  // The current step's tool, with the current type set to the step's; null when not
  // running (a run whose type is gone, or whose step names no shape tool, ends).
  CTool* BeginStep();
  void EndRun();
  // The message goes to the step tool, then the step check for what it held.
  template <typename Message>
  void PassOn(CTool* stepTool, QWidget* view, Message message);

  bool running_ = false;
  std::string presetKey_;
  int32_t step_ = 0;
  uint64_t generation_ = 0;  // changes with every advance or cancel
};

// The instance of a shape tool class (and of the measure-object tool); null for the
// idle and selection classes.
std::unique_ptr<CTool> MakeShapeTool(ToolClass tool, LayerServices& services);

// The drop-down of the measure-object button: one item per user measurement type, its
// command 32000 + i, "&" doubled; grey without a view having a current layer; checked
// when `tickRunning` and that type runs. Without types, one disabled "ids_none".
inline constexpr int kFirstMeasureObjectCommand = 32000;
void FillCombinationPresetMenu(QMenu& menu, LayerServices& services, const QWidget* view, bool tickRunning);

}  // namespace kestrix
