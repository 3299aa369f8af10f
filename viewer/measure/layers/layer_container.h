// The measurement layers of one image view (first form: what the measurement objects
// use): the layers, the current one, the selection with the view's zoom and scroll
// origin, the image rectangle, the calibration and the change callback. The
// program-wide part (settings, panes, tools, the active container) is LayerServices.
// User-interface thread only.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "draw_helpers.h"
#include "layer_panes.h"
#include "tool_state.h"

class QWidget;

namespace kestrix {

class CLayer;
class Dib;
class Mobj;
struct MeasurementState;

// Everything one program shares among its containers. Not owned by them.
struct LayerServices {
  MeasurementState* state = nullptr;  // the settings; not owned
  LayerPanes* panes = nullptr;        // null until the panes exist
  ToolState tools;
  std::vector<CLayerContainer*> containers;  // every live one, in construction order
  CLayerContainer* active = nullptr;         // the container the panes show
  bool shuttingDown = false;
  bool deletionLog = false;  // deleted objects go to the log, without asking
};

// Image to view: x' = MulDiv(x, numerator, denominator) + origin.
struct ViewMapping {
  int numerator = 1;
  int denominator = 1;
  QPoint origin;

  int Scale(int length) const;          // MulDiv by the zoom, no origin
  QPoint ToView(QPoint image) const;    // with the origin
  QPoint ToImage(QPoint view) const;    // MulDiv back, without rounding loss at zoom 1
};

struct CSelection {
  QWidget* view = nullptr;                // not owned
  CLayerContainer* container = nullptr;   // the owner
  int32_t zoomNumerator = 1;
  int32_t zoomDenominator = 1;
  int32_t originX = 0;
  int32_t originY = 0;
  std::vector<Mobj*> selected;  // not owned; in selection order
  int32_t focused = -1;
  int32_t activePart = -1;
};

class CLayerContainer {
 public:
  CLayerContainer(LayerServices& services, QWidget* view);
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

  // Appends a layer and makes it current.
  CLayer* AddLayer(const QString& name = {});
  int GetLayerIndex(const CLayer* layer) const;
  bool IsSelected(const Mobj* object) const;
  ViewMapping Mapping() const;
  void SetMapping(const ViewMapping& mapping);
  // Pixels per unit of the current length unit; 1 when not calibrated.
  double PixelsPerUnit() const;
  bool IsCalibrated() const;
  // The panes may be told: not loading, not the astronomy edition, a view exists.
  bool MayNotify() const;
};

// The generic notification: the panes react, then the event hook is called.
void NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload);

}  // namespace kestrix
