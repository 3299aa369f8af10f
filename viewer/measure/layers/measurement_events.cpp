/*
 * Holds the table that ties a measurement event number to its payload kind and pane reactions, and
 * sends events out. FindMeasurementEvent looks a number up. NotifyMeasurementPanes does the
 * sending without reading the table, so a number that has no row still reaches the panes and the
 * hook.
 */
#include "measurement_events.h"

#include <array>

#include "layer_container.h"
#include "measurement_module.h"

namespace kestrix {

namespace {

// Both bits, 1 | 4 = 5, because one event number covers a new layer and a renamed one.
constexpr uint32_t kLayerRows = kLayerListAppendRow | kLayerListRedraw;

// The rows need no order, as 30 standing before 28 shows, but a second row for a number would
// never be found. Adding a row means raising the array size too. Zero reactions mark a known event
// to which no pane reacts.
constexpr std::array<MeasurementEventInfo, 22> kEvents = {{
    {kContainerClearedEvent, EventPayload::kContainer, kLayerListReset | kMeasureListReset | kPropertyShowSelection},
    {kContainerResetEvent, EventPayload::kContainer, kPropertyShowSelection},
    {kContainerLoadedEvent, EventPayload::kContainer, kLayerListReset | kMeasureListReset | kPropertyShowSelection},
    {kResolutionSetEvent, EventPayload::kContainer, kMeasureListRedrawRows | kPropertyUnitRefresh},
    {kImageRectSetEvent, EventPayload::kRect, 0},
    {kLayerAddedEvent, EventPayload::kLayerPointer, kLayerRows | kPropertyShowSelection},
    {kLayerRemovedEvent, EventPayload::kIndex, kLayerListDeleteRow | kLayerListRedraw | kPropertyShowSelection},
    {kLayerVisibilityEvent, EventPayload::kIndex, kLayerListRedraw},
    {kCurrentLayerEvent, EventPayload::kIndexPair, kLayerListRedraw | kMeasureListReset | kPropertyShowSelection},
    {kDrawingOrderEvent, EventPayload::kIndex, kMeasureListReset},
    {kObjectsAddedEvent, EventPayload::kNone, kMeasureListSyncRows | kPropertyShowSelection},
    {kObjectsDeletedEvent, EventPayload::kObjectSet, kMeasureListSyncRows | kPropertyShowSelection},
    {12, EventPayload::kGeometry, kMeasureListRedrawRows | kPropertyGeometryRefresh},
    {13, EventPayload::kObjectSet, kMeasureListRedrawRows | kPropertyShowSelection},
    {kSelectionChangedEvent, EventPayload::kView, kMeasureListShowSelected | kPropertyShowSelection},
    {kSelectionNotEmptyEvent, EventPayload::kNone, 0},
    {kStatsImageEvent, EventPayload::kNone, kMeasureListRedrawRows},
    {kAllObjectsShiftedEvent, EventPayload::kContainer, kMeasureListRedrawRows | kPropertyGeometryRefresh},
    {25, EventPayload::kObjectSet, kMeasureListRedrawRows},
    {27, EventPayload::kNone, kMeasureListReset},
    {kAllClearedEvent, EventPayload::kNone, kLayerListReset | kMeasureListReset | kPropertyShowSelection},
    {28, EventPayload::kNone, kMeasureListRedrawRows},
}};

}  // namespace

// Returns a copy of the first matching row, so the caller holds no reference into the table.
std::optional<MeasurementEventInfo> FindMeasurementEvent(int event) {
  for (const MeasurementEventInfo& info : kEvents) {
    if (info.event == event) return info;
  }
  return std::nullopt;
}

void NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload) {
  if (container.Silenced()) return;
  // The panes are told first, so the hook runs after them; without panes the hook is still called.
  if (container.services.panes != nullptr) container.services.panes->NotifyMeasurementPanes(container, event, payload);
  if (container.services.state->event_hook) container.services.state->event_hook(event, container.view, payload);
}

}  // namespace kestrix
