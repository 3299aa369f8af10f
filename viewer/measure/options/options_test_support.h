// Shared by the option page tests: measurement panes that record what they are told,
// and an event hook that records the events raised.
#pragma once

#include <string>
#include <vector>

#include "measurement_module.h"

namespace kestrix::options_test {

class RecordingPanes final : public MeasurementPanes {
 public:
  void ResetLayerRows() override { calls.push_back("layer-rows"); }
  void ResetMeasureRows() override { calls.push_back("rows"); }
  void ShowSelectedObject() override { calls.push_back("selected"); }
  void RedrawAllRows() override { calls.push_back("redraw"); }
  void CreateColumns() override { calls.push_back("columns"); }
  void SaveColumnWidths() override { calls.push_back("widths"); }
  bool PropertyPaneVisible() const override { return property_pane_visible; }
  void ShowSelection() override { calls.push_back("selection"); }
  void RefreshAfterUnitChange() override { calls.push_back("unit-values"); }
  void RefreshAttributes() override { calls.push_back("attributes"); }
  bool property_pane_visible = false;
  std::vector<std::string> calls;
};

// Connects `panes` and an event recorder to `state`.
inline void RecordInto(MeasurementState& state, RecordingPanes& panes, std::vector<int>& events) {
  state.panes = &panes;
  state.event_hook = [&events](int event, QWidget*, const void*) { events.push_back(event); };
}

}  // namespace kestrix::options_test
