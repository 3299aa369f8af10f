#include "device/accessory/accessory_devices.h"

#include <array>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "device/accessory/chip_check.h"

namespace ostrel {

namespace {

// Configuration-block versions and the most each may take in the device's storage.
constexpr uint8_t kFocuserBlockVersion = 2;
constexpr uint32_t kFocuserBlockMax = 128;
constexpr uint8_t kWheelBlockVersion = 1;
constexpr uint32_t kWheelBlockMax = 192;

// An FPGA register read (request 0x0C) whose answer counts when its status byte is 8, or
// always on legacy firmware, which sends no status.
HRESULT ReadFpgaWord(CUsb& usb, uint16_t reg, uint16_t* value) {
  std::array<uint8_t, 4> reply{};
  if (const HRESULT hr = usb.VenReq({1, 0x0C, 0, reg}, reply.data(), 4, nullptr, true); FAILED(hr)) return hr;
  *value = uint16_t(reply[0] << 8 | reply[1]);
  if (reply[2] == 8 || usb.legacy_firmware()) return S_OK;
  OSTREL_TRACE_ERROR("%s: err, 0x%02hhx", "bReadFPGA", reply[2]);
  return E_FAIL;
}

}  // namespace

// ---- LED light source, firmware-update device ---------------------------------------

template <const ChipCheckedKind& kKind>
HRESULT ChipCheckedDevice<kKind>::ReadWord(uint16_t reg, uint16_t* value) {
  return kKind.by_fpga_read ? ReadFpgaWord(*this, reg, value) : ReadRegister(this, reg, value);
}

template <const ChipCheckedKind& kKind>
HRESULT ChipCheckedDevice<kKind>::OpenDevice() {
  if (const HRESULT hr = this->bOpenUSB(true, false); FAILED(hr)) return hr;
  const HRESULT checked = accessory::WaitForChipId(
      [this](uint16_t& id) { return SUCCEEDED(ReadWord(kKind.id_register, &id)); }, kKind.chip_id,
      (PrivateFlag() & kFlagSlowDevice) != 0);
  if (FAILED(checked)) return checked;
  return ReadWord(kKind.version_register, &version_);
}

template <const ChipCheckedKind& kKind>
HRESULT ChipCheckedDevice<kKind>::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = version_;
  return S_OK;
}

template class ChipCheckedDevice<kLedLightSource>;
template class ChipCheckedDevice<kFirmwareUpdateDevice>;

// ---- Motor focuser ------------------------------------------------------------------

HRESULT CFOCUSER::Registers::Read(uint16_t reg, uint16_t* value) { return bReadFPGA(&usb, reg, value); }
HRESULT CFOCUSER::Registers::Write(uint16_t reg, uint16_t value) { return bWriteFPGA(&usb, reg, value); }

HRESULT CFOCUSER::OpenDevice() {
  if (const HRESULT hr = bOpenUSB(false, false); FAILED(hr)) return hr;
  const CfgBlock block = LoadEEPROMCfg();
  const HRESULT hr = focuser_.Open(block.bytes, block.version);
  block_loaded_ = focuser_.BlockLoaded();
  return hr;
}

void CFOCUSER::CloseUSB() {
  if (m_status.load() == S_OK) {
    if (const auto changed = focuser_.SettingsToSave()) {
      SaveEEPROMCfg(kFocuserBlockVersion, changed->data(), uint32_t(changed->size()), kFocuserBlockMax);
      // Close runs twice on current firmware: the second finds nothing new to keep.
      focuser_.MarkSaved();
    }
  }
  CUsb::CloseUSB();
}

HRESULT CFOCUSER::FocuserDispatch(int32_t code, int32_t value, int32_t* result) {
  return focuser_.Dispatch(uint32_t(code), value, result);
}

// ---- Filter wheel -------------------------------------------------------------------

HRESULT CFILTERWHEEL::Registers::Write(uint16_t reg, uint16_t value) { return bWriteFPGA(&usb, reg, value); }

HRESULT CFILTERWHEEL::Registers::ReadReply(uint16_t reg, std::array<uint8_t, 4>& reply) {
  return usb.VenReq({1, 0x0C, 0, reg}, reply.data(), uint32_t(reply.size()), nullptr, true);
}

HRESULT CFILTERWHEEL::OpenDevice() {
  if (const HRESULT hr = bOpenUSB(false, false); FAILED(hr)) return hr;
  wheel_.SetLegacy(legacy_firmware());
  const CfgBlock block = LoadEEPROMCfg();
  const HRESULT hr = wheel_.Open(block.bytes, block.version);
  block_loaded_ = wheel_.BlockLoaded();
  return hr;
}

HRESULT CFILTERWHEEL::FilterWheelSetPosition(int32_t value) { return wheel_.SetPosition(value); }

HRESULT CFILTERWHEEL::FilterWheelGetPosition() { return wheel_.GetPosition(); }

HRESULT CFILTERWHEEL::FilterWheelSetSlot(int32_t count) {
  OSTREL_TRACE("%s: %d", "SetSlot", count);
  const HRESULT hr = wheel_.SetSlot(count);
  if (hr == E_INVALIDARG) return hr;
  const std::array<uint8_t, 4> stored = wheel_.StoredCount();
  SaveEEPROMCfg(kWheelBlockVersion, stored.data(), uint32_t(stored.size()), kWheelBlockMax);
  return hr;
}

HRESULT CFILTERWHEEL::FilterWheelGetSlotCount() { return wheel_.SlotCount(); }

}  // namespace ostrel
