// Services of the application object to the main frame and the views: the capture
// device list, the units menu, the images that can be compared with one, the help
// documents and the Reset Window Layout command. User-interface thread only.
#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "branding.h"
#include "main_frame_open.h"
#include "toolbar_combos.h"  // UnitEntry, kUnitCount

class ProfileStore;
class QMenu;
class QWidget;
struct VgrabDevice;

namespace kestrix {

// The capture engine's devices: an array ended by a record with a null id (null: none),
// released with `free`.
struct DeviceSource {
  std::function<VgrabDevice*()> enumerate;
  std::function<void(VgrabDevice*)> release;
};
// The engine's own (vgrab_enum_device / vgrab_free_dsvi).
DeviceSource EngineDeviceSource();

// Rebuilds `devices` from the engine; a kind-3 device whose id contains a key of the
// branding's device-name table (first match, non-empty name) shows that name. True
// when the (id, name) pairs changed.
bool RefreshDeviceList(std::vector<CaptureDeviceEntry>& devices,
                       const std::vector<std::pair<QString, QString>>& branding_names, const DeviceSource& source);

inline constexpr int kFirstUnitCmd = 31162;
inline constexpr int kCustomizeToolbarCmd = 31175;
inline constexpr int kAngleUnitCmd = 30233;
// Unit 0, a separator, the units in use from 1 on ("name (abbr)", "&" doubled), the
// current one checked, then the customise and angle-unit items.
void BuildUnitMenu(QMenu& menu, const std::vector<UnitEntry>& units, int current);

// A view that can be compared: its picture size, or the live size of a live view.
struct CompareEntry {
  const void* view = nullptr;
  QString title;
  int width = 0, height = 0;
  bool live = false;
};
// The other views showing a picture of the reference's size; the live view first when
// no comparison already shows it. Empty when the reference has no size.
std::vector<CompareEntry> CollectCompareCandidates(const CompareEntry& reference, const std::vector<CompareEntry>& open_views,
                                                   const CompareEntry* live_view, bool live_pane_in_use);

// The help document of command 30700 + index beside the program: the program's folder's
// parent, then the 64-bit path (or the 32-bit one when that is empty). Empty for an
// index beyond the documents or without a program path.
QString HelpDocumentPath(const QString& program_path, const std::vector<HelpDocument>& documents, int index);

// Reset Window Layout: asks (OK/Cancel); OK stores "Ui" "ResetLayout" = 0x12345678 for
// the next start. True when stored.
bool OnResetLayout(QWidget* parent, ProfileStore& profile);
inline constexpr int kResetLayoutValue = 305'419'896;

}  // namespace kestrix
