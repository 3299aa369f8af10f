// The device files of a card's DMA driver: `<prefix>_user` (register file) and
// `<prefix>_c2h_0` (card-to-host DMA) in a device directory, and the PCI device the
// node's sysfs class entry links to, which gives the interface path.
#pragma once

#include <memory>
#include <string>

#include "pcie/pci_backend.h"

namespace pcie {

// `device_dir` and `sysfs_root` default to OSTREL_PCIE_DEV_DIR (else /dev) and
// OSTREL_PCIE_SYSFS (else /sys).
std::unique_ptr<Backend> MakePosixBackend(std::string device_dir = {}, std::string sysfs_root = {});

// The interface path of a PCI device directory (vendor, device, subsystem_vendor,
// subsystem_device, revision files) at bus address `address`; empty when a file is
// missing or unreadable.
std::string InterfacePathOf(const std::string& pci_device_dir, const std::string& address);

}  // namespace pcie
