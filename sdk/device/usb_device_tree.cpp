/*
 * Serves the USB device tree from sysfs, or from a tree that a test installed. Devices() hands out
 * resolved folder paths, and the other methods take such a path back as the node. Parent()
 * compares paths as text with the resolved devices root, so a node given as its bus/usb/devices
 * link has no parent here.
 */
#include "device/usb_device_tree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace ostrel {
namespace {

std::atomic<UsbDeviceTree*> g_test_tree{nullptr};

// sysfs attributes are short; this bounds what a hostile or odd file can cost.
constexpr size_t kMaxAttributeBytes = 4096;

}  // namespace

SysfsUsbTree::SysfsUsbTree(std::string root) : root_(std::move(root)) {
  std::error_code ec;
  // Resolved once so that it shares its prefix with the canonical node paths, even when the root
  // lies behind a symbolic link. If it can't be resolved, the plain path stands in.
  const fs::path devices = fs::canonical(fs::path(root_) / "devices", ec);
  devices_root_ = ec ? (fs::path(root_) / "devices").string() : devices.string();
}

std::vector<std::string> SysfsUsbTree::Devices() const {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(fs::path(root_) / "bus/usb/devices", ec);
  if (ec) return out;
  for (const fs::directory_entry& entry : it) {
    std::error_code link_ec;
    const fs::path node = fs::canonical(entry.path(), link_ec);
    if (link_ec || !fs::exists(node / "idVendor", link_ec)) continue;  // interfaces, hubs' ports
    out.push_back(node.string());
  }
  // Directory order is unspecified; sorting makes it repeatable. The order is textual, so "1-10"
  // comes before "1-2".
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> SysfsUsbTree::Read(const std::string& node,
                                              std::string_view attribute) const {
  std::ifstream in(fs::path(node) / attribute, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(kMaxAttributeBytes, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  // An attribute shorter than the buffer sets eof and fail, which is the normal case; only bad
  // means a read error.
  if (in.bad()) return std::nullopt;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

int SysfsUsbTree::Write(const std::string& node, std::string_view attribute,
                        std::string_view value) {
  const fs::path path = fs::path(node) / attribute;
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return errno != 0 ? errno : EIO;
  // sysfs reports a refused write at the flush, so both results count.
  int error = 0;
  if (std::fwrite(value.data(), 1, value.size(), file) != value.size()) error = errno;
  // Closes after a failed write too, and keeps the first error.
  if (std::fclose(file) != 0 && error == 0) error = errno;
  return error;
}

std::optional<std::string> SysfsUsbTree::Parent(const std::string& node) const {
  const fs::path parent = fs::path(node).parent_path();
  // The top of the hierarchy is devices/ itself; nothing above it is a device.
  const std::string text = parent.string();
  // With /sys/devices as the root, a parent equal to it is not longer, so the climb ends there.
  if (text.size() <= devices_root_.size() || text.compare(0, devices_root_.size(), devices_root_) != 0)
    return std::nullopt;
  return text;
}

std::optional<std::string> SysfsUsbTree::Driver(const std::string& node) const {
  std::error_code ec;
  // The link is read but not followed: a target ending in drivers/usb gives "usb".
  const fs::path target = fs::read_symlink(fs::path(node) / "driver", ec);
  if (ec) return std::nullopt;
  return target.filename().string();
}

UsbDeviceTree& CurrentUsbDeviceTree() {
  // Pairs with the release store below, so a thread that sees the test tree also sees it fully
  // built.
  if (UsbDeviceTree* tree = g_test_tree.load(std::memory_order_acquire)) return *tree;
  static SysfsUsbTree sysfs;
  return sysfs;
}

void SetUsbDeviceTreeForTesting(UsbDeviceTree* tree) {
  g_test_tree.store(tree, std::memory_order_release);
}

}  // namespace ostrel
