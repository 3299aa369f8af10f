// Tests of the measurement objects: the real settings (factory values, built-in
// unit texts, name prefixes over a memory store), one container with a view and a
// layer, and a pane interface that records what it is told.
#pragma once

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "layer.h"
#include "layer_container.h"
#include "measurement_module.h"
#include "mobj.h"
#include "object_record.h"
#include "profile_store.h"

namespace kestrix::measure_test {

// The record the object writes at the current version, without a write offset.
inline std::string WrittenRecord(const Mobj& object) {
  std::vector<uint8_t> bytes;
  RecordWriter out(bytes);
  object.WriteRecord(out, 0, 0);
  return std::string(bytes.begin(), bytes.end());
}

// The object's label lines.
inline QString LabelValueText(const Mobj& object) {
  QString text;
  object.GetLabelValueText(text);
  return text;
}

struct PaneCall {
  std::string what;  // "notify", "row", "rows-from", "geometry"
  int value = 0;
};

class RecordingPanes final : public LayerPanes {
 public:
  void NotifyMeasurementPanes(CLayerContainer&, int event, const void*) override { calls.push_back({"notify", event}); }
  bool MeasureListExists() const override { return true; }
  void RedrawRow(int row) override { calls.push_back({"row", row}); }
  void RedrawRowsFrom(int row) override { calls.push_back({"rows-from", row}); }
  bool PropertyPaneVisible() const override { return true; }
  void RefreshGeometry(bool tracking) override { calls.push_back({"geometry", tracking ? 1 : 0}); }
  std::vector<PaneCall> calls;
};

// One event the hook received, with the payload copied out.
struct HookEvent {
  int event = 0;
  QWidget* view = nullptr;
  int tracking = -1;
  int count = 0;
  int layerIndex = -1;
  int objectIndex = -1;
};

class MeasureFixture {
 public:
  MeasureFixture() {
    ResetMeasurementDrawDefaults(state, QApplication::font(), 96, 96);
    FillBuiltInUnitTexts(state.units);
    state.prefixes = std::make_unique<NamePrefixTable>(store);
    state.handle_cursors = HandleCursorTable();
    services.state = &state;
    container = std::make_unique<CLayerContainer>(services, &view);
    container->imageRect = {0, 0, 639, 479};
    layer = container->AddLayer();
  }
  // The container tells its end to the recorders: it goes first.
  ~MeasureFixture() { container.reset(); }
  MeasureFixture(const MeasureFixture&) = delete;
  MeasureFixture& operator=(const MeasureFixture&) = delete;

  // Panes and hook that record; the container becomes the active one.
  void RecordNotifications() {
    services.panes = &panes;
    services.active = container.get();
    state.event_hook = [this](int event, QWidget* v, const void* payload) {
      HookEvent e{event, v};
      if (event == kGeometryChangedEvent && payload != nullptr) {
        const auto* p = static_cast<const PaneEvent*>(payload);
        e = {event, v, p->tracking, p->count, p->layerIndex, p->objectIndices ? *p->objectIndices : -1};
      } else if (payload != nullptr && (event == kStyleChangedEvent || event == kObjectCompletedEvent)) {
        const auto* p = static_cast<const ObjectSetEvent*>(payload);
        e = {event, v, -1, p->count, p->layerIndex, p->objectIndices ? *p->objectIndices : -1};
      }
      hooked.push_back(e);
    };
  }

  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    return static_cast<T*>(layer->AddObject(std::make_unique<T>(state, std::forward<Args>(args)...)));
  }

  MemoryProfileStore store;
  MeasurementState state;
  LayerServices services;
  QWidget view;
  std::unique_ptr<CLayerContainer> container;
  CLayer* layer = nullptr;
  RecordingPanes panes;
  std::vector<HookEvent> hooked;
};

}  // namespace kestrix::measure_test
