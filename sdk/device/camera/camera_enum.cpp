// Enumeration of attached cameras. Every present USB device of the vendor is listed
// once, by its device path (the kernel-driver name form "%u-%04x" opens the same
// device and is not listed a second time); the network, PCIe and GenTL transports
// registered in the transport table follow.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log/trace_log.h"
#include "base/usb/cusb.h"
#include "base/usb/usb_backend_select.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_models.h"
#include "device/camera/camera_open.h"
#include "device/camera/text_field.h"
#include "device/transport_roads.h"
#include "kernels/bayer_arrangement.h"
#include "ostrel.h"

namespace ostrel {
namespace {

constexpr size_t kTextField = sizeof(CameraDevice::displayname);

bool OtherTransport(const CameraDevice& e) {
  return e.model != nullptr && (e.model->flag & (kFlagsOtherTransport | kFlagsNoUsbBlock)) != 0;
}

// Equal display names: a camera of another transport gets "(<its address>)" when the
// network look-up knows one, any other " #n" with its running number.
void AddSuffixes(std::vector<CameraDevice>& list) {
  if (list.size() < 2) return;
  const TransportRoad* network = TransportFor('~');
  std::vector<std::string> names;
  for (const CameraDevice& d : list) names.emplace_back(d.displayname);
  for (size_t i = 0; i < list.size(); ++i) {
    const size_t equal = size_t(std::count(names.begin(), names.end(), names[i]));
    if (equal < 2) continue;
    char label[64] = {};
    if (OtherTransport(list[i]) && network != nullptr && network->label != nullptr &&
        network->label(list[i].id, label, sizeof label) == 0 && label[0] != '\0') {
      CopyTextField(list[i].displayname, names[i] + "(" + label + ")");
      continue;
    }
    const size_t before = size_t(std::count(names.begin(), names.begin() + ptrdiff_t(i), names[i]));
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " #%u", unsigned(before + 1));
    CopyTextField(list[i].displayname, names[i] + suffix);
  }
}

// "GMCY": the sensor's own mosaic on the complementary-colour models, whose record's
// Bayer code names the RGGB mosaic the library converts their frames into.
constexpr uint32_t kComplementaryMosaic = 0x59434D47;

// The simulated sensors read their scene as the model records say the real ones do.
bool RecordedSensorLayout(uint16_t vendor_id, uint16_t product_id, bool* mono, uint32_t* bayer_code) {
  if (vendor_id != kModelVendorId) return false;
  const ModelRecord* record = FindCameraModel(product_id);
  if (record == nullptr) return false;
  *mono = (record->info.flag & kFlagMonochrome) != 0 || record->bayer > 3;
  *bayer_code = (record->info.flag & (kFlagGmcy8 | kFlagGmcy12)) != 0 ? kComplementaryMosaic
                                                                       : kBayerFourcc[record->bayer & 3];
  return true;
}

}  // namespace

std::vector<CameraDevice> CollectCameras(EnumKind kind) {
  std::vector<CameraDevice> list;
  SetSimulatedSensorLayout(&RecordedSensorLayout);
  for (const usb::DeviceInfo& d : UsbBackend().Enumerate(kModelVendorId)) {
    const ModelRecord* record = FindCameraModel(d.product_id);
    // An identifier that does not fit its field could not be opened again from it.
    if (record == nullptr || d.path.empty() || d.path.size() >= kTextField) continue;
    if (std::any_of(list.begin(), list.end(), [&](const CameraDevice& e) { return d.path == e.id; })) continue;
    CameraDevice entry{};
    CopyTextField(entry.displayname, record->info.name != nullptr ? record->info.name : "");
    CopyTextField(entry.id, d.path);
    entry.model = &record->info;
    list.push_back(entry);
  }
  // Then the network, PCIe and GenTL cameras.
  AppendTransportCameras(list);
  OSTREL_TRACE_VERBOSE("%s: %u", "EnumBottomHalf", unsigned(list.size()));
  if (list.empty()) {
    OSTREL_TRACE_VERBOSE("%s: empty", "EnumBottomHalf");
    return list;
  }
  if (kind != EnumKind::kAll) {
    std::erase_if(list, [](const CameraDevice& e) { return (e.model->flag & kFlagAccessory) != 0; });
  }
  if (kind == EnumKind::kWithNames) {
    for (CameraDevice& e : list) {
      if (OtherTransport(e)) continue;  // they keep the names their transport gave
      std::array<char, 256> name{};
      if (SUCCEEDED(CUsb::ReadNameByPath(e.id, name.data())) && name[0] != '\0') {
        name.back() = '\0';
        CopyTextField(e.displayname, name.data());
      }
    }
  }
  AddSuffixes(list);
  return list;
}

unsigned EnumerateInto(CameraDevice* devices, EnumKind kind) {
  std::vector<CameraDevice> list = CollectCameras(kind);
  // The caller's array holds OSTREL_MAX_CAMERAS entries: never write past it.
  if (list.size() > OSTREL_MAX_CAMERAS) list.resize(OSTREL_MAX_CAMERAS);
  if (devices != nullptr) std::copy(list.begin(), list.end(), devices);
  OSTREL_TRACE_VERBOSE("%s: %u", "EnumBottomHalf", unsigned(list.size()));
  return unsigned(list.size());
}

}  // namespace ostrel

extern "C" {

OSTREL_API unsigned Ostrel_EnumV2(CameraDevice devices[OSTREL_MAX_CAMERAS]) {
  try {
    return ostrel::EnumerateInto(devices, ostrel::EnumKind::kAll);
  } catch (...) {
    return 0;
  }
}

OSTREL_API unsigned DllEnumV2(CameraDevice devices[OSTREL_MAX_CAMERAS]) { return Ostrel_EnumV2(devices); }

OSTREL_API unsigned Ostrel_EnumWithName(CameraDevice devices[OSTREL_MAX_CAMERAS]) {
  try {
    return ostrel::EnumerateInto(devices, ostrel::EnumKind::kWithNames);
  } catch (...) {
    return 0;
  }
}

OSTREL_API unsigned DllEnumCamera(CameraDevice devices[OSTREL_MAX_CAMERAS]) {
  try {
    return ostrel::EnumerateInto(devices, ostrel::EnumKind::kCamerasOnly);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
