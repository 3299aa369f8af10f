// The mouse tools: one current for the whole program, chosen by the tool type (1 the
// selection tool, 44 the measure-object tool, other types the measurement type of
// the object a shape tool builds). The image view hands them its mouse and key
// input in client coordinates; they map it to the picture through the view's
// container. This module holds the tool types as data, the tool interface, the
// operations every tool shares and the selection tool; the shape tools and the
// measure-object tool are shape_tools.h's.
#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>

class QPainter;
class QWidget;

namespace kestrix {

class CLayerContainer;
class Mobj;
struct LayerServices;

// Mouse flags: the message's, plus the tools' own.
inline constexpr uint32_t kMkShift = 0x0004;
inline constexpr uint32_t kMkControl = 0x0008;
inline constexpr uint32_t kFreehandPoint = 0x1000;
inline constexpr uint32_t kKeyboardNudge = 0x2000;
inline constexpr uint32_t kToolButtonUp = 0x4000;

// Virtual keys the tools read.
inline constexpr int kVkDelete = 46;
inline constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
inline constexpr int kVkA = 65;

inline constexpr int kSelectToolType = 1;
inline constexpr int kMeasureObjectToolType = 44;

// The tool classes, in the order of their instances.
enum class ToolClass : uint8_t {
  kIdle, kSelect, kPoint, kAngle, kRect, kPoly, kText, kLine2, kCircle, kLine3p, kHline3p, kVline3p, kMeaobj,
};
inline constexpr size_t kToolClassCount = 13;

// The class a tool type belongs to and the subtype (or kind) of the object it
// builds; types outside 1..44 are the idle tool's.
struct ToolTypeRow {
  int type;
  ToolClass tool;
  int32_t subtype;
};
ToolTypeRow FindToolType(int type);

class CTool {
 public:
  explicit CTool(LayerServices& services) : services_(services) {}
  virtual ~CTool() = default;
  CTool(const CTool&) = delete;
  CTool& operator=(const CTool&) = delete;

  virtual void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point);
  virtual void OnLButtonUp(QWidget* view, uint32_t flags, QPoint point);
  virtual void OnMouseMove(QWidget* view, uint32_t flags, QPoint point);
  // Discards the object under construction, else toggles between the selection tool
  // and the last measuring tool.
  virtual void OnRButtonDown(QWidget* view, uint32_t flags, QPoint point);
  virtual void OnRButtonUp(QWidget* view, uint32_t flags, QPoint point);
  // Delete, Ctrl+A and the arrows; true when handled. `control`: the Control key is down.
  virtual bool OnKeyDown(QWidget* view, int key, int repeat, uint32_t keyFlags, bool control);
  // Drawn at the end of the view's paint.
  virtual void DrawFeedback(QPainter& painter);

  Mobj* object = nullptr;  // under construction; belongs to its layer

 protected:
  LayerServices& services_;
};

class CSelectTool final : public CTool {
 public:
  using CTool::CTool;
  void OnLButtonDown(QWidget* view, uint32_t flags, QPoint point) override;
  void OnLButtonUp(QWidget* view, uint32_t flags, QPoint point) override;
  void OnMouseMove(QWidget* view, uint32_t flags, QPoint point) override;
  void DrawFeedback(QPainter& painter) override;

  // Normalized band rectangle from start to end.
  QRect Band() const { return QRect(bandStart, bandEnd).normalized(); }

  bool dragging = false;
  bool bandShown = false;
  int32_t hitIndex = -1;
  uint32_t pressFlags = 0;
  int32_t dragMode = 0;  // 0 none, 1 band, 2 move, 3 handle, 4 part, 5 object label, 6 combination label
  QPoint bandStart, bandEnd;
  QPoint lastImage;
  Mobj* grabbed = nullptr;

 private:
  void SetDragMode(int mode);
};

class CMeaobjTool;

// The thirteen instances, one per class, and the operations they share.
class MouseTools {
 public:
  explicit MouseTools(LayerServices& services);
  ~MouseTools();

  // The instance for the current type; an empty slot answers the idle tool.
  CTool* GetCurrentTool();
  CTool* ToolOf(ToolClass tool);
  // The polygon tool forgets its last click; any type but 44 ends a running user type.
  void SetCurrentToolType(int type);
  // Puts another instance in a shape tool's slot.
  void SetTool(ToolClass tool, std::unique_ptr<CTool> instance);
  // The measure-object tool (null when its slot holds another tool) and whether it
  // runs a user measurement type.
  CMeaobjTool* MeasureObjectTool();
  bool PresetRunning();
  // The i-th user measurement type starts (type 44, step 0); false for none.
  bool StartPreset(int index);
  // Discards what each tool builds in the container's current layer.
  void CancelToolObjects(CLayerContainer* container);
  // Every tool's pointer to the object (and the drawing window) cleared.
  void ForgetToolObject(const Mobj* object);

  CSelectTool& Select() { return *select_; }

 private:
  LayerServices& services_;
  std::array<std::unique_ptr<CTool>, kToolClassCount> tools_;
  CSelectTool* select_;
};

// View to image through the window's container; unchanged without one.
void ToolViewToImage(LayerServices& services, QPoint& point, const QWidget* view);
// Inside the container's image rectangle, borders included; else the arrow cursor.
bool IsPointInImage(LayerServices& services, QPoint view, QWidget* window);
// A shape tool's object is complete: flagged, its caches emptied, told (25).
void FinishToolObject(Mobj* object, bool redraw);

}  // namespace kestrix
