// The measurement layers of one image view: the layers, the current one, the
// selection with the view's zoom and scroll origin, the image rectangle, the
// calibration and the change callback; its binary image is measurement_image.h's.
// The program-wide part (settings, panes, tools, the container list, the active
// container) is LayerServices. User-interface thread only.
#pragma once

#include <QApplication>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "draw_helpers.h"
#include "layer_panes.h"
#include "measurement_events.h"
#include "measurement_module.h"
#include "selection.h"
#include "tool_state.h"

class QPainter;

namespace kestrix {

class CLayer;
class Dib;
class MouseTools;
class Mobj;
struct ObjectGeometry;
struct MeasurementState;

// Everything one program shares among its containers. Not owned by them. It is the
// settings' registry of containers: the settings find a view's container through it.
struct LayerServices final : MeasurementContainers {
  MeasurementState* state = nullptr;  // the settings; not owned
  LayerPanes* panes = nullptr;        // null until the panes exist
  ToolState tools;
  std::vector<CLayerContainer*> containers;  // every live one, in construction order
  CLayerContainer* active = nullptr;         // the container the panes show
  bool shuttingDown = false;
  bool deletionLog = false;  // deleted objects go to the log, without asking
  QString deletionLogPath;   // the log's file; empty until the user chose one
  // The last window FindByView was asked for, and its container.
  const QWidget* foundView = nullptr;
  CLayerContainer* foundContainer = nullptr;

  MouseTools* mouseTools = nullptr;  // the tool instances; not owned
  // The warning beep of a click outside the picture (tests record it).
  std::function<void()> beep = [] { QApplication::beep(); };
  // The window a tool draws in: it alone takes input while set (the shell's lock).
  QPointer<QWidget> drawingWindow;
  void SetDrawingWindow(QWidget* window) {
    drawingWindow = window;
    if (state != nullptr && state->set_input_lock) state->set_input_lock(window);
  }

  // Null for a null window or one without container; a repeated window is answered
  // from the cache.
  CLayerContainer* FindByView(const QWidget* view);
  CLayerContainer* FindContainerOfView(const QWidget* view) const override;
  void SetCurrentContainer(CLayerContainer* container) override { active = container; }
};

namespace ShapeRecord {
// Empties a shape record: no shape (kind -1), its point and value buffers freed, no name.
void Clear(ObjectGeometry& record);
}  // namespace ShapeRecord

// The layer pane's clear commands on the active container: asks "ids_layerclearobj"
// (objects only) or "ids_layerclear"; Yes empties every layer, or removes every layer
// and leaves no current one (30). False without an active container or on No.
bool ClearLayers(LayerServices& services, bool objectsOnly, QWidget* parent = nullptr);

// Image to view: x' = MulDiv(x, numerator, denominator) + origin.
struct ViewMapping {
  int numerator = 1;
  int denominator = 1;
  QPoint origin;

  int Scale(int length) const;          // MulDiv by the zoom, no origin
  QPoint ToView(QPoint image) const;    // with the origin
  QPoint ToImage(QPoint view) const;    // MulDiv back, without rounding loss at zoom 1
};

// The widget that shows a view's picture and takes its mouse: a scroll area's viewport
// (the area's own update() paints nothing, and it drops mouse events sent to it), else
// the view itself. Null for null.
QWidget* ViewSurface(QWidget* view);

class CLayerContainer {
 public:
  CLayerContainer(LayerServices& services, QWidget* view, std::function<void(QWidget*)> changed = {});
  ~CLayerContainer();
  CLayerContainer(const CLayerContainer&) = delete;
  CLayerContainer& operator=(const CLayerContainer&) = delete;

  LayerServices& services;
  QWidget* view;                        // not owned; null for a detached container
  const Dib* statsImage = nullptr;      // not owned
  std::function<void(QWidget*)> changeCallback;
  std::vector<std::unique_ptr<CLayer>> layers;
  CLayer* currentLayer = nullptr;
  int32_t currentIndex = -1;
  RectI imageRect{0, 0, 0, 0};  // inclusive limits for points
  double resolution = 0;        // picture pixels per metre
  uint32_t reserved = 0;
  CSelection selection;
  bool relayout = true;
  QString calibrationName;  // at most 31 characters
  bool modified = false;
  std::optional<QFont> labelFont;

  static CLayerContainer* FindByView(LayerServices& services, const QWidget* view) {
    return services.FindByView(view);
  }

  // Empties calibration and rectangle, no current layer; the layers stay (1).
  void Reset();
  // Every layer deleted, no current layer, an empty selection (0).
  void Clear();
  // A layer of this container, not yet in it.
  std::unique_ptr<CLayer> NewLayer() const;
  // Appends a layer (5) and makes it current.
  CLayer* AddLayer(const QString& name = {});
  // Refused (false) for the only layer, an index outside, the current layer, or a No
  // to the question; `ask` shows the messages and asks.
  bool RemoveLayer(int index, bool ask);
  // An index outside leaves no current layer; a hidden layer made current shows (8).
  void SetCurrentLayer(int index);
  // The active container's layer at `index`, not the current one (7).
  void ToggleLayerVisibility(int index);
  void AddObjectToCurrentLayer(std::unique_ptr<Mobj> object);
  int32_t GetObjectTotal() const;
  void SetResolution(double resolution);
  // Normalized; an empty rectangle is ignored (4).
  void SetImageRect(const RectI& rect);
  void ImageToViewRect(RectI& rect) const;
  // Every object moves by (-dx, -dy): a crop at (dx, dy) (24).
  void OffsetAllObjects(int dx, int dy);
  // One object, or exactly the members of one preset combination.
  bool HasSingleSelection() const;
  // The focused selected object's shape in `record` (cleared first) and its position
  // in the selection; -1 (the record empty) without a current layer or focus.
  int32_t GetFocusedObjectShape(ObjectGeometry& record) const;
  // Asks for the length and puts a scale bar at the image point; false when none.
  bool InsertScaleBar(QPoint position, QWidget* dialogParent = nullptr);
  // Each visible layer (every layer when burning in) draws its objects, the handles of
  // the selected ones (not when burning in) and its combination labels. Burning in
  // uses its own label font of `pointSize` and `weight` (0 normal, 1 bold, 2 black).
  void Draw(QPainter& painter, bool burnIn = false, int pointSize = 0, int weight = 0);
  // The current layer's labels, while the relayout flag is set.
  void LayoutLabels();
  // The burn-in label font's pixel height for a point size at the screen's DPI.
  static int BurnInFontHeight(int pointSize, int dpiY);

  // ---- The measurement image (measurement_image.cpp).
  // The exact length Serialize writes.
  uint32_t GetSerializedSize(bool withLayers = true) const;
  // Into `GetSerializedSize` bytes at `buffer`; false for null or a record that fails.
  bool Serialize(uint8_t* buffer, bool withLayers = true) const;
  std::vector<uint8_t> SerializeToVector(bool withLayers = true) const;
  // An image wholly in `image` (picture blocks, undo steps): its length field may not
  // reach past the bytes given. The messages and what is left are the file's rules.
  bool LoadFromBuffer(std::span<const uint8_t> image);
  // An image at the file's start; the file's length bounds it.
  bool LoadFromFile(const QString& path);
  // A temporary file beside the target renamed over it: a failure keeps the old file
  // and shows "ids_erropenfile" with the path.
  bool WriteImageFile(const QString& path) const;
  // Asks for a ".msm" path and writes the image there.
  void ExportToFile();
  // Clears, no current layer, "ids_errordata"; false.
  bool FailLoad();

  int GetLayerIndex(const CLayer* layer) const;
  bool IsSelected(const Mobj* object) const;
  ViewMapping Mapping() const;
  void SetMapping(const ViewMapping& mapping);
  // Pixels per unit of the current length unit; 1 when not calibrated.
  double PixelsPerUnit() const;
  bool IsCalibrated() const;
  // Nothing is told: loading, the astronomy edition, shutting down or no view.
  bool Silenced() const;
  // The panes may be told: not silenced and the panes exist.
  bool MayNotify() const;
  // The view shows the measurements anew and the labels are laid out again.
  void Redraw();
  // The view paints again (its surface); nothing without a view.
  void RepaintView() const;
  void CallChanged() {
    if (changeCallback) changeCallback(view);
  }
};

}  // namespace kestrix
