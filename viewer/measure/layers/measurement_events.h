// The numbered measurement events: what each one carries and which panes react to
// it, as one table that the container, the layer list and the hook follow.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrix {

class CLayerContainer;

enum MeasurementEvent : int {
  kContainerClearedEvent = 0,
  kContainerResetEvent = 1,
  kContainerLoadedEvent = 2,
  kResolutionSetEvent = 3,
  kImageRectSetEvent = 4,
  kLayerAddedEvent = 5,  // also a layer renamed
  kLayerRemovedEvent = 6,
  kLayerVisibilityEvent = 7,
  kCurrentLayerEvent = 8,
  kDrawingOrderEvent = 9,
  kObjectsAddedEvent = 10,
  kObjectsDeletedEvent = 11,
  kSelectionChangedEvent = 14,
  kSelectionNotEmptyEvent = 15,
  kStatsImageEvent = 22,
  kAllObjectsShiftedEvent = 24,
  kAllClearedEvent = 30,
};

// What the payload pointer points at.
enum class EventPayload : uint8_t {
  kNone,           // null
  kContainer,      // the CLayerContainer
  kRect,           // the stored RectI
  kLayerPointer,   // a CLayer* (added) or, renamed, an int32 index: see kLayerAddedEvent
  kIndex,          // one int32
  kIndexPair,      // two int32: old, new
  kObjectSet,      // ObjectSetEvent, or null
  kGeometry,       // PaneEvent
  kView,           // the view window
};

// Pane reactions, one bit each.
enum PaneReaction : uint32_t {
  kLayerListAppendRow = 1u << 0,
  kLayerListDeleteRow = 1u << 1,
  kLayerListRedraw = 1u << 2,
  kLayerListReset = 1u << 3,
  kMeasureListReset = 1u << 4,
  kMeasureListRedrawRows = 1u << 5,
  kMeasureListSyncRows = 1u << 6,
  kMeasureListShowSelected = 1u << 7,
  kPropertyShowSelection = 1u << 8,
  kPropertyUnitRefresh = 1u << 9,
  kPropertyGeometryRefresh = 1u << 10,
};

struct MeasurementEventInfo {
  int event;
  EventPayload payload;
  uint32_t reactions;  // PaneReaction bits
};

// The entry of `event`; nullopt for a number the table does not hold.
std::optional<MeasurementEventInfo> FindMeasurementEvent(int event);

// The notification procedure: nothing while loading, in the astronomy edition or
// for a container without a view; else the panes (when they exist) react, then the
// event hook is called with the event, the view and the payload.
void NotifyMeasurementPanes(CLayerContainer& container, int event, const void* payload);

}  // namespace kestrix
