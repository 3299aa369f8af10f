// The measurement panes as the layers and objects reach them: the pane notifier
// and the measurement list's row redraws. The panes code implements it; until the
// panes exist the pointer in LayerServices is null and nothing is redrawn.
#pragma once

#include <cstdint>

namespace kestrix {

class CLayerContainer;

// The payload of geometry events (12): one object of one layer.
struct PaneEvent {
  uint8_t tracking = 0;
  int32_t count = 1;
  int32_t layerIndex = -1;
  const int32_t* objectIndices = nullptr;
};

// The payload of appearance and completion events (13, 25): an object set.
struct ObjectSetEvent {
  int32_t zero = 0;
  int32_t count = 0;
  int32_t layerIndex = -1;
  int32_t reserved = 0;
  const int32_t* objectIndices = nullptr;
};

class LayerPanes {
 public:
  virtual ~LayerPanes() = default;
  // The layer pane, measurement list and property pane react to `event`.
  virtual void NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload) = 0;
  // The measurement list exists (its window was created).
  virtual bool MeasureListExists() const = 0;
  // Redraws one row of the measurement list; RedrawRowsFrom redraws `row` to the end.
  virtual void RedrawRow(int row) = 0;
  virtual void RedrawRowsFrom(int row) = 0;
  virtual bool PropertyPaneVisible() const = 0;
  // The property pane shows the selection's coordinates and values anew.
  virtual void RefreshGeometry(bool tracking) = 0;
};

}  // namespace kestrix
