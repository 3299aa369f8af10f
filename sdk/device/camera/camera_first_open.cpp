// The camera's configuration around the device: first open (the pipeline base's
// table of supported pixel formats and camera-side processor state, the capability
// lines of the log, the configuration block in device storage, the still size and the
// pipeline base's restore of stored settings), the sizes stored at stop, and the
// export of the configuration to device storage or a file.
#include <array>
#include <charconv>
#include <climits>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/config/config_storage.h"
#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "base/usb/cusb.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {
namespace {

const char* TrueFalse(bool v) { return v ? "true" : "false"; }
const char* YesNo(bool v) { return v ? "yes" : "no"; }

// The configuration object reaches the device storage through the camera's user-area
// slots, with their range checks.
class UserAreaStorage final : public ConfigStorage {
 public:
  explicit UserAreaStorage(BaseImpl& camera) : camera_(camera) {}
  int32_t read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) override {
    return camera_.read_EEPROM(address, buffer, length);
  }
  int32_t write_EEPROM(uint32_t address, const uint8_t* data, uint32_t length) override {
    return camera_.write_EEPROM(address, data, length);
  }
  int32_t StorageSize() override { return camera_.get_DeviceWord(nullptr); }

 private:
  BaseImpl& camera_;
};

// One line per capability bit, in the order the log has always shown them.
constexpr struct {
  const char* name;
  int bit;
} kCapabilityLines[] = {{"reload", 0},         {"loop trigger", 6},   {"sequencer", 28},
                        {"sequencer expotime precise", 11}, {"hw percent", 7}, {"anti shutter", 8},
                        {"delay", 9},          {"global reset", 10},  {"low power", 12},
                        {"readout", 13},       {"hdrkb", 14},         {"hwdefect", 16},
                        {"hwfpnc", 15},        {"expo active mode", 18}, {"cds", 20},
                        {"zero offset", 22},   {"tail light", 4},     {"reset seq timestamp", 23},
                        {"trigger cancel mode", 24}, {"mechanical shutter", 25}, {"uptime", 26},
                        {"bit range", 27}};

// The version texts logged at first open; production dates are absent on many
// devices, so only the versions log a failure.
struct VersionLine {
  const char* name;
  const char* found;
  const char* failed;
};
constexpr VersionLine kVersionLines[] = {{"productiondate", "%s: production date = %s", nullptr},
                                         {"hwversion", "%s: hwver = %s", "%s: hwver, hr = 0x%08x"},
                                         {"fwversion", "%s: fwver = %s", "%s: fwver, hr = 0x%08x"},
                                         {"fpgaversion", "%s: fpgaver = %s", "%s: fpgaver, hr = 0x%08x"}};

constexpr uint64_t kFlagIspModel = 0x40000;
constexpr uint64_t kFlagPrecise = 1ull << 38;
constexpr uint64_t kFlagIoLines = 0x100000;

}  // namespace

void BaseImpl::FirstOpen() {
  const HRESULT status = EnsureOpen();
  OSTREL_TRACE("%s: hropen = 0x%08x", "FirstOpen", unsigned(status));
  if ((PrivateFlag() & kFlagSlowDevice) == 0 && SUCCEEDED(status) && device_ != nullptr) {
    OSTREL_TRACE("%s", "PlbFirstOpen1");
    PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
    if (base != nullptr) TakeDeviceFormats(*base);
    LogCapabilities();
    if ((ModelFlags() & kFlagAccessory) == 0) {
      if (base != nullptr) RestoreStoredSettings(*base);
      RestoreRoi();
      RestoreIo();
    }
    CreateLensController();
  }
  if (device_ != nullptr) device_->InitAfterOpen();
}

void BaseImpl::TakeDeviceFormats(PlBase& base) {
  const CapabilityList formats = device_->GetCapabilityList();
  const uint16_t count = std::min<uint16_t>(formats.count, uint16_t(formats.values.size()));
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t format = formats.values[i];
    if (format >= base.m_supported.size()) continue;
    // A format the model flags already offer is counted once: the count decides
    // whether the camera switches formats at all.
    if (base.m_supported[format] == 0) {
      base.m_supported[format] = 1;
      ++base.m_format_count;
    }
    if (record_ != nullptr && format == record_->defpixelformat) base.m_pixel_format = format;
  }
  if ((ModelFlags() & kFlagIspModel) != 0) {
    const IspStateList state = device_->GetIspState();
    if (state.count != 0) base.m_isp_origin = IspStateFilled(state) ? 1 : 0;
  }
}

void BaseImpl::RestoreStoredSettings(PlBase& base) {
  if (config_ != nullptr && config_->has_tree()) {
    UserAreaStorage storage(*this);
    config_->init_eeprom(storage);
    if (model_ != nullptr && model_->still > 1) {
      still_index_ = config_->CfgGetByte("StillSize", still_index_, 0, uint8_t(model_->still - 1));
    }
  }
  base.PlbFirstOpen2();
}

void BaseImpl::LogCapabilities() {
  const uint64_t flags = ModelFlags();
  if ((flags & kFlagAccessory) != 0 || !LogNormal() || device_ == nullptr) return;
  const uint32_t caps = device_->GetCaps();
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  OSTREL_TRACE("%s: sensor = %s", "log", (flags & kFlagMonochrome) != 0 ? "mono" : "color");
  OSTREL_TRACE("%s: preview = %u, still = %u", "log", model_->preview, model_->still);
  std::array<char, kNamedValueOutSize> named{};
  if (SUCCEEDED(device_->ReadNamedValue("revision", named.data(), 0))) {
    int32_t revision = 0;
    std::memcpy(&revision, named.data(), sizeof revision);
    OSTREL_TRACE("%s: revision = %d", "log", revision);
  }
  if (base != nullptr) {
    std::array<char, 64> serial{};
    if (SUCCEEDED(base->CopySerialNumber(serial.data()))) OSTREL_TRACE("%s: sn = %s", "log", serial.data());
  }
  for (const VersionLine& line : kVersionLines) {
    std::array<char, 64> text{};
    const HRESULT hr = query_Name(line.name, text.data(), uint32_t(text.size() - 1));
    if (SUCCEEDED(hr)) {
      OSTREL_TRACE(line.found, "log", text.data());
    } else if (line.failed != nullptr) {
      OSTREL_TRACE(line.failed, "log", unsigned(hr));
    }
  }
  if ((caps & kCapOemId) != 0) {
    named.fill(0);
    const HRESULT hr = device_->ReadNamedValue("oemid", named.data(), 0);
    uint32_t oem = 0;
    std::memcpy(&oem, named.data(), sizeof oem);
    if (SUCCEEDED(hr)) {
      OSTREL_TRACE("%s: oemid = %u", "log", oem);
    } else {
      OSTREL_TRACE("%s: oemid, hr = 0x%08x", "log", unsigned(hr));
    }
  }
  const char* multiplicity = (flags & kFlagSingleTrigger) != 0 ? "single" : "multiple";
  const bool soft = (flags & 0x80000) != 0, external = (flags & 0x100000) != 0;
  if (soft && external) {
    OSTREL_TRACE("%s: trigger = software, external, %s", "log", multiplicity);
  } else if (soft) {
    OSTREL_TRACE("%s: trigger = software, %s", "log", multiplicity);
  } else if (external) {
    OSTREL_TRACE("%s: trigger = external, %s", "log", multiplicity);
  } else {
    OSTREL_TRACE("%s: trigger = na", "log");
  }
  OSTREL_TRACE("%s: loop trigger = %s", "log", TrueFalse((caps & 0x40) != 0));
  if ((flags & kFlagIoLines) != 0) {
    OSTREL_TRACE("%s: ioctrol = %u", "log", model_->ioctrol);
    OSTREL_TRACE("%s: triggermix = %s", "log", TrueFalse((caps & kCapMixedTrigger) != 0));
    OSTREL_TRACE("%s: uart = %s", "log", TrueFalse((caps & kCapIoSerial) != 0));
  }
  OSTREL_TRACE("%s: ddr = %s", "log", YesNo((flags & kFlagDdr) != 0));
  if ((flags & kFlagPrecise) != 0) {
    OSTREL_TRACE("%s: precise frame rate", "log");
  } else {
    OSTREL_TRACE("%s: frame speed = [0, %u]", "log", model_->maxspeed);
  }
  OSTREL_TRACE("%s: roi = %s", "log", (flags & 0x8) != 0 ? "hardware" : "software");
  OSTREL_TRACE("%s: max roin = %hu", "log", record_ != nullptr ? record_->roinum : uint16_t(0));
  const bool isp = (flags & kFlagIspModel) != 0;
  OSTREL_TRACE("%s: isp = %s", "log", YesNo(isp));
  const IspStateList state = isp ? device_->GetIspState() : IspStateList{};
  OSTREL_TRACE("%s: isp offset = %hu", "log", uint16_t(2 * state.count));
  OSTREL_TRACE("%s: lut = %s", "log", !isp || (caps & 0x4) != 0 ? "software" : "hardware");
  OSTREL_TRACE("%s: usm = %s", "log", (caps & kCapSharpen) != 0 ? "hardware" : "software");
  OSTREL_TRACE("%s: denoise = %s", "log", (caps & kCapDenoise) != 0 ? "hardware" : "na");
  for (const auto& c : kCapabilityLines) OSTREL_TRACE("%s: %s = %s", "log", c.name, TrueFalse((caps >> c.bit) & 1u));
  if (usb_ != nullptr) {
    OSTREL_TRACE("%s: 2630 = %s", "log", TrueFalse(usb_->c2630()));
    OSTREL_TRACE("%s: %s", "log", (flags & 0x40) != 0 ? "USB3" : ((flags & 0x100) != 0 ? "USB3 over USB2" : "USB2"));
  }
}

}  // namespace ostrel

namespace ostrel {

void BaseImpl::StoreSizes() {
  if (config_ == nullptr || model_ == nullptr) return;
  if (model_->preview > 1) {
    config_->CfgPutByte("PreviewSize", pipeline_ != nullptr ? pipeline_->ResolutionIndex() : 0);
    if (model_->still > 1) config_->CfgPutByte("StillSize", still_index_);
  }
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || device_ == nullptr) return;
  if (device_->GetBinningList().count > 1) {
    config_->CfgPutByte("BinValue", base->m_bin_index);
    if (device_->GetBinningMethodList().count > 1) config_->CfgPutByte("BinMethod", base->m_bin_method);
  }
  base->PlbSaveCurrentBlackBalance(base->m_pixel_format);
}

HRESULT BaseImpl::WriteConfig() {
  UserAreaStorage storage(*this);
  return config_->dump(storage);
}

HRESULT BaseImpl::export_Cfg(const char* text) {
  if (config_ == nullptr || !config_->has_tree()) return E_NOTIMPL;
  if (text == nullptr) return E_POINTER;
  const std::string_view target(text);
  if (target.empty()) return E_INVALIDARG;
  StoreSizes();
  UserAreaStorage storage(*this);
  // "*": the block goes where the configuration came from (the start of the user area
  // when it did not come from device storage).
  if (target == "*") return config_->dump_to_eeprom(storage, config_->source_kind() == 'e' ? -1 : 0);
  if (target.size() > 2 && target[0] == '0' && (target[1] == 'x' || target[1] == 'X')) {
    uint32_t address = 0;
    const auto [end, ec] = std::from_chars(target.data() + 2, target.data() + target.size(), address, 16);
    // Text that is not a whole hexadecimal number, or beyond the signed range the
    // block writer takes, names no address.
    if (ec != std::errc{} || end != target.data() + target.size() || address > INT32_MAX) return E_INVALIDARG;
    return config_->dump_to_eeprom(storage, int32_t(address));
  }
  return config_->dump_to_file(std::string(target));
}

}  // namespace ostrel
