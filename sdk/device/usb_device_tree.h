// The USB device tree as the re-plug and device-stack functions see it: device nodes,
// their attributes, their parents. On Linux the tree is sysfs; tests give a fake
// tree in a temporary folder (or a subclass that fails on purpose).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class UsbDeviceTree {
 public:
  virtual ~UsbDeviceTree() = default;
  // The present USB devices (nodes carrying idVendor), in a stable order.
  virtual std::vector<std::string> Devices() const = 0;
  // An attribute's text without the trailing newline; nullopt when it is missing.
  virtual std::optional<std::string> Read(const std::string& node,
                                          std::string_view attribute) const = 0;
  // Writes an attribute; returns 0 or the errno of the failure.
  virtual int Write(const std::string& node, std::string_view attribute,
                    std::string_view value) = 0;
  // The node's parent in the device hierarchy; nullopt at the top.
  virtual std::optional<std::string> Parent(const std::string& node) const = 0;
  // The name of the driver bound to the node; nullopt when none is bound.
  virtual std::optional<std::string> Driver(const std::string& node) const = 0;
};

// sysfs below `root` ("/sys" on a running system): devices from bus/usb/devices,
// nodes are the resolved folders under devices/.
class SysfsUsbTree final : public UsbDeviceTree {
 public:
  explicit SysfsUsbTree(std::string root = "/sys");
  std::vector<std::string> Devices() const override;
  std::optional<std::string> Read(const std::string& node,
                                  std::string_view attribute) const override;
  int Write(const std::string& node, std::string_view attribute, std::string_view value) override;
  std::optional<std::string> Parent(const std::string& node) const override;
  std::optional<std::string> Driver(const std::string& node) const override;

 private:
  std::string root_;
  std::string devices_root_;  // resolved root/devices: nodes live below it
};

// The tree the exports use: sysfs unless a test installed another one.
UsbDeviceTree& CurrentUsbDeviceTree();
// Installs `tree` (not owned; null restores sysfs). Tests only.
void SetUsbDeviceTreeForTesting(UsbDeviceTree* tree);

}  // namespace ostrel
