// Enumeration and the open road: the list of attached cameras, identifier parsing,
// transport routing and the model factory call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/camera_id.h"
#include "ostrel.h"

namespace ostrel {

struct ICam;

enum class EnumKind { kAll, kCamerasOnly, kWithNames };

// Every present device as enumeration lists it (not cut to the caller's array).
std::vector<CameraDevice> CollectCameras(EnumKind kind);
// Copies at most OSTREL_MAX_CAMERAS entries into `devices` (null: none); answers
// the count written (or that a non-null array would get).
unsigned EnumerateInto(CameraDevice* devices, EnumKind kind);

// Opens the identifier (markers and tail as Ostrel_Open takes them); null when no
// camera opens.
ICam* OpenInternal(std::string_view identifier);

// Registers the open road for the functions that open a camera by identifier
// (re-plug's last step).
void RegisterOpenRoad();

}  // namespace ostrel
