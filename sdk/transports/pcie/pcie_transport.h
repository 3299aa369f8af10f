// The PCIe transport as the library starts, lists, opens and stops it. The manager
// lives from the first DllInitPci to the unload step.
#pragma once

#include <string>
#include <vector>

#include "catalogue/model_table.h"
#include "ostrel.h"
#include "pcie/pci_backend.h"

namespace ostrel {

struct ICam;
class PciMngr;

// Starts the manager once (later calls answer 1 and drop their callback).
int32_t StartPci(void (*callback)(void*), void* context, pcie::Backend& backend, ModelTable& models);
// "pcicam_fini": the manager's shut-down, when it exists.
void FiniPci();
// The listed PCIe cameras (nothing while the transport is not started).
void EnumPciList(std::vector<CameraDevice>& list);
// The camera object for '|' followed by a card id; null when it does not open.
ICam* new_pcicam(const std::string& id, const std::string& params);
// The running manager, or null.
PciMngr* PciManager();

// The camera object's row for '|' identifiers.
void RegisterPciTransport();
// Tests: after FiniPci, lets the next StartPci start a manager again.
void ResetPciForTesting();

}  // namespace ostrel
