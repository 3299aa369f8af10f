// The device parts of the four accessories: each is a USB device part (CCmos or CUsb)
// and its own pipeline base (PlUsb), like a camera model's driver, but it never
// streams. What they add is the device check at open, settings kept in the device's
// configuration block, and the focuser's and the filter wheel's own interfaces.
//
// Threads: not locked; the camera object runs every call on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor_bases/ccmos.h"
#include "device/accessory/accessory_interfaces.h"
#include "device/accessory/filter_wheel.h"
#include "device/accessory/focuser.h"
#include "models/frame/pl_usb.h"

namespace ostrel {

template <class Usb, class Self>
class AccessoryDevice : public Usb, public PlUsb<Self>, public AccessoryPart {
 public:
  AccessoryDevice(const ModelRecord* model, Implcfg* config, const std::string& path)
      : Usb(&resolution_, 2, model, config, path, 4, 0), PlUsb<Self>(model, config) {
    PlBase::m_sensor = this;
  }

  // Nothing streams: the camera object never starts an accessory.
  FrameReadPlan FrameRead() { return {}; }
  HRESULT StartCamera(uint8_t) { return E_NOTIMPL; }
  HRESULT StopCamera() { return S_OK; }

  bool BlockLoaded() const override { return block_loaded_; }

 protected:
  bool block_loaded_ = false;

 private:
  int resolution_ = 0;
};

// The LED light source and the device in firmware-update mode: the USB open with its
// start-up request, then the chip id until it is the expected one, then the version
// word, which slot 143 answers from then on.
struct ChipCheckedKind {
  uint16_t chip_id;
  bool by_fpga_read;  // FPGA read (request 0x0C) or register read (request 0x0A)
  uint16_t id_register;
  uint16_t version_register;
};
inline constexpr ChipCheckedKind kLedLightSource{0x326A, true, 0xFFFF, 0xFEFF};
inline constexpr ChipCheckedKind kFirmwareUpdateDevice{0x331B, false, 0xFF00, 0xFE00};

template <const ChipCheckedKind& kKind>
class ChipCheckedDevice : public AccessoryDevice<CCmos, ChipCheckedDevice<kKind>> {
 public:
  using AccessoryDevice<CCmos, ChipCheckedDevice<kKind>>::AccessoryDevice;

  HRESULT OpenDevice();
  HRESULT ReadFpgaVersion(uint16_t* version) override;

 private:
  HRESULT ReadWord(uint16_t reg, uint16_t* value);
  uint16_t version_ = 0;
};

using CLEDLIGHTSOURCE = ChipCheckedDevice<kLedLightSource>;
using CFwUpdator = ChipCheckedDevice<kFirmwareUpdateDevice>;

// The motor focuser: its settings are configuration block 2, saved at close when they
// changed; every request goes through IFovo.
class CFOCUSER : public AccessoryDevice<CUsb, CFOCUSER>, public IFovo {
 public:
  using AccessoryDevice::AccessoryDevice;

  HRESULT OpenDevice();
  void CloseUSB() override;
  HRESULT FocuserDispatch(int32_t code, int32_t value, int32_t* result) override;
  IFovo* Fovo() override { return this; }

 private:
  struct Registers : accessory::FocuserRegisters {
    explicit Registers(CUsb& usb) : usb(usb) {}
    HRESULT Read(uint16_t reg, uint16_t* value) override;
    HRESULT Write(uint16_t reg, uint16_t value) override;
    CUsb& usb;
  };
  Registers registers_{*this};
  accessory::Focuser focuser_{registers_};
};

// The filter wheel: its slot count is configuration block 1.
class CFILTERWHEEL : public AccessoryDevice<CUsb, CFILTERWHEEL>, public IFILTERWHEEL {
 public:
  using AccessoryDevice::AccessoryDevice;

  HRESULT OpenDevice();
  HRESULT FilterWheelSetPosition(int32_t value) override;
  HRESULT FilterWheelGetPosition() override;
  HRESULT FilterWheelSetSlot(int32_t count) override;
  HRESULT FilterWheelGetSlotCount() override;
  IFILTERWHEEL* Wheel() override { return this; }

 private:
  struct Registers : accessory::WheelRegisters {
    explicit Registers(CUsb& usb) : usb(usb) {}
    HRESULT Write(uint16_t reg, uint16_t value) override;
    HRESULT ReadReply(uint16_t reg, std::array<uint8_t, 4>& reply) override;
    CUsb& usb;
  };
  Registers registers_{*this};
  accessory::FilterWheel wheel_{registers_, false};
};

}  // namespace ostrel
