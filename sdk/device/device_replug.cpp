#include "device/device_replug.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "base/usb/usb_backend_select.h"
#include "device/camera_id.h"
#include "device/camera_road.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel {
namespace {

struct CrMapping {
  uint32_t cr;
  HRESULT hr;
};
// Configuration-manager results to result codes; anything else is E_FAIL.
constexpr CrMapping kCrToHResult[] = {
    {0, S_OK},
    {2, E_OUTOFMEMORY},
    {3, E_POINTER},
    {13, E_INVALIDARG},
    {30, E_INVALIDARG},
    {36, E_INVALIDARG},
    {39, E_ACCESSDENIED},
    {51, E_ACCESSDENIED},
    {54, E_BUSY},
};

struct ErrnoToCr {
  int error_number;
  uint32_t cr;
};
// What a refused sysfs operation means in the same terms.
constexpr ErrnoToCr kErrnoToCr[] = {
    {0, kCrSuccess},
    {ENOMEM, kCrOutOfMemory},
    {ENOENT, kCrNoSuchDevnode},
    {ENODEV, kCrNoSuchDevnode},
    {ENXIO, kCrNoSuchDevnode},
    {EACCES, kCrAccessDenied},
    {EPERM, kCrAccessDenied},
    {EROFS, kCrAccessDenied},
    {EBUSY, kCrDeviceBusy},
};

// Waits of the re-plug, in milliseconds.
constexpr uint32_t kNameFormSettleMs = 200;
constexpr uint32_t kDisabledMs = 1200;
constexpr uint32_t kPathFormReappearMs = 1800;
constexpr uint32_t kNameFormReappearMs = 2000;

// The option that tells a freshly re-plugged camera to reset.
constexpr uint32_t kOptionDeviceReset = 0x22;

std::optional<uint16_t> ReadHexAttribute(const UsbDeviceTree& tree, const std::string& node,
                                         std::string_view attribute) {
  const std::optional<std::string> text = tree.Read(node, attribute);
  if (!text) return std::nullopt;
  std::string_view digits(*text);
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  uint16_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The node's first hardware identifier, in the system's usual forms.
std::optional<std::string> HardwareId(const UsbDeviceTree& tree, const std::string& node) {
  char text[64];
  const auto vid = ReadHexAttribute(tree, node, "idVendor");
  const auto pid = ReadHexAttribute(tree, node, "idProduct");
  if (vid && pid) {
    if (const auto rev = ReadHexAttribute(tree, node, "bcdDevice"))
      std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X&REV_%04X", *vid, *pid, *rev);
    else
      std::snprintf(text, sizeof text, "USB\\VID_%04X&PID_%04X", *vid, *pid);
    return text;
  }
  const auto ven = ReadHexAttribute(tree, node, "vendor");
  const auto dev = ReadHexAttribute(tree, node, "device");
  if (ven && dev) {
    std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X", *ven, *dev);
    return text;
  }
  return std::nullopt;
}

// One level of the stack: "name[provider;version;date;manufacturer;hwid]" (the driver
// fields only when any is known).
std::string DescribeNode(const UsbDeviceTree& tree, const std::string& node,
                         const std::string& hardware_id) {
  std::string name = tree.Read(node, "product").value_or("");
  if (name.empty()) name = std::filesystem::path(node).filename().string();  // description
  std::string manufacturer = tree.Read(node, "manufacturer").value_or("");
  if (manufacturer.size() >= 2 && manufacturer.front() == '(' && manufacturer.back() == ')')
    manufacturer = manufacturer.substr(1, manufacturer.size() - 2);
  const std::string provider = tree.Driver(node).value_or("");
  // sysfs knows no driver version or date: those fields stay empty.
  std::string text = name + "[";
  if (!manufacturer.empty() || !provider.empty()) text += provider + ";;;" + manufacturer;
  text += ";" + hardware_id + "]";
  return text;
}

std::atomic<const CameraRoad*> g_camera_road{nullptr};

}  // namespace

void RegisterCameraRoad(const CameraRoad* road) {
  g_camera_road.store(road, std::memory_order_release);
}
const CameraRoad* RegisteredCameraRoad() { return g_camera_road.load(std::memory_order_acquire); }

HRESULT CrToHResult(uint32_t cr) {
  for (const CrMapping& m : kCrToHResult)
    if (m.cr == cr) return m.hr;
  return E_FAIL;
}

uint32_t CrFromErrno(int error_number) {
  for (const ErrnoToCr& m : kErrnoToCr)
    if (m.error_number == error_number) return m.cr;
  return kCrFailure;
}

HRESULT GetDevInst(const UsbDeviceTree& tree, std::string_view bare_identifier,
                   std::vector<std::string>& nodes) {
  const std::optional<UsbIdentifier> id = ParseUsbIdentifier(bare_identifier);
  if (!id) return E_INVALIDARG;
  for (const std::string& node : tree.Devices()) {
    const auto vid = ReadHexAttribute(tree, node, "idVendor");
    const auto pid = ReadHexAttribute(tree, node, "idProduct");
    if (!vid || !pid || *vid == 0 || *pid == 0) continue;
    if (*vid != id->vendor_id || *pid != id->product_id) continue;
    nodes.push_back(node);
    if (id->form == UsbIdentifier::Form::Path) break;  // a path names one device
  }
  OSTREL_TRACE("%s: num = %u", "GetDevInst", unsigned(nodes.size()));
  return nodes.empty() ? E_INVALIDARG : S_OK;
}

HRESULT ReplugNode(UsbDeviceTree& tree, const std::string& node, const std::string& bare_identifier) {
  const bool path_form = IsUsbPathIdentifier(bare_identifier);
  if (!path_form) win::SleepMs(kNameFormSettleMs);

  const uint32_t disable = CrFromErrno(tree.Write(node, "authorized", "0"));
  OSTREL_TRACE("%s: disable = %u", "replug", disable);
  if (disable != kCrSuccess) return CrToHResult(disable);
  win::SleepMs(kDisabledMs);
  const uint32_t enable = CrFromErrno(tree.Write(node, "authorized", "1"));
  OSTREL_TRACE("%s: enable = %u", "replug", enable);
  if (enable != kCrSuccess) return CrToHResult(enable);
  win::SleepMs(path_form ? kPathFormReappearMs : kNameFormReappearMs);

  const CameraRoad* road = RegisteredCameraRoad();
  if (road == nullptr) return E_NOTIMPL;
  const std::string reopen = bare_identifier + ";updatefw";
  HOstrel camera = road->open(reopen.c_str());
  if (camera == nullptr) return E_POINTER;
  OSTREL_TRACE("%s: device reset", "replug");
  const HRESULT hr = road->put_option(camera, kOptionDeviceReset, 1);
  OSTREL_TRACE("%s: device reset, hr = 0x%08x", "replug", unsigned(hr));
  road->close(camera);
  return hr;
}

HRESULT Replug(UsbDeviceTree& tree, const char* identifier) {
  OSTREL_TRACE("%s%s: arg = (%s)", kExportPrefix, "_Replug", identifier ? identifier : "(null)");
  if (identifier == nullptr || *identifier == '\0') return E_INVALIDARG;
  const std::string bare = StripCamId(identifier);
  if (bare.empty() || bare.front() == '~') return E_NOTIMPL;
  // A simulated camera has no node in the system's device tree: its simulator
  // re-plugs it.
  if (const uint32_t e = ReplugSimulatedDevice(bare); e != ERROR_FILE_NOT_FOUND) {
    OSTREL_TRACE("%s: simulated, errno = %u", "replug", e);
    return e == 0 ? 1 : HRESULT_FROM_WIN32(e);
  }
  std::vector<std::string> nodes;
  if (const HRESULT hr = GetDevInst(tree, bare, nodes); FAILED(hr)) return hr;
  HRESULT replugged = 0;
  for (const std::string& node : nodes) {
    const HRESULT hr = ReplugNode(tree, node, bare);
    OSTREL_TRACE("%s: hr = 0x%08x", "replug", unsigned(hr));
    if (SUCCEEDED(hr)) ++replugged;
  }
  return replugged;
}

std::vector<std::string> DumpStack(const UsbDeviceTree& tree, const char* identifier,
                                   size_t max_levels) {
  std::vector<std::string> texts;
  if (identifier == nullptr || *identifier == '\0') return texts;
  std::vector<std::string> nodes;
  if (FAILED(GetDevInst(tree, StripCamId(identifier), nodes))) return texts;
  std::string node = nodes.front();
  while (texts.size() < max_levels) {
    const std::optional<std::string> parent = tree.Parent(node);
    if (!parent) break;
    const std::optional<std::string> hardware_id = HardwareId(tree, *parent);
    if (!hardware_id) break;
    texts.push_back(DescribeNode(tree, *parent, *hardware_id));
    if (hardware_id->starts_with("ACPI")) break;
    node = *parent;
  }
  return texts;
}

namespace {

// Copies `text` into a caller buffer of OSTREL_DUMPSTACK_TEXT_SIZE bytes, cut on a
// UTF-8 character boundary.
void CopyBounded(const std::string& text, char* buffer) {
  size_t length = std::min(text.size(), size_t(OSTREL_DUMPSTACK_TEXT_SIZE - 1));
  if (length < text.size())
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace
}  // namespace ostrel

extern "C" OSTREL_API HRESULT Ostrel_Replug(const char* identifier) {
  try {
    return ostrel::Replug(ostrel::CurrentUsbDeviceTree(), identifier);
  } catch (...) {
    return E_FAIL;
  }
}

extern "C" OSTREL_API HRESULT DllReplug(const char* identifier) { return Ostrel_Replug(identifier); }

extern "C" OSTREL_API void DllDumpStack(const char* identifier, char* texts[]) {
  if (texts == nullptr) return;
  try {
    const std::vector<std::string> stack =
        ostrel::DumpStack(ostrel::CurrentUsbDeviceTree(), identifier, OSTREL_DUMPSTACK_MAX_TEXTS);
    size_t i = 0;
    for (; i < stack.size() && texts[i] != nullptr; ++i) ostrel::CopyBounded(stack[i], texts[i]);
    // An empty text after the last level tells the caller where the stack ends.
    if (!stack.empty() && i < OSTREL_DUMPSTACK_MAX_TEXTS && texts[i] != nullptr) texts[i][0] = '\0';
  } catch (...) {
  }
}
