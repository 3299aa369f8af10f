// CUsb: the USB half of every USB camera's sensor-side object. It finds and opens the
// device (WinUSB road: a device path, shared through UsbHandleTable; kernel-driver
// road: a "%u-%04x" name, opened exclusively), runs the open-time check and
// challenge, carries every vendor request (VenReq) and owns the block buffers and
// events of the frame read.
//
// The sensor interface will sit underneath this class: the members marked "sensor
// part" below (device status, resolution pointer, and the virtual hooks EvtCallback,
// SetTecEnable, SetFanSpeed and the overridable protocol steps) then come from that
// base with the same meaning, and nothing else here changes.
//
// Threads: not locked. Open and close run on the caller's thread; VenReq may be
// called from several threads at once (the bus serialises control transfers); the
// frame read runs on the grab thread. The camera object serialises open, close and
// start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "usb/usb_device.h"
#include "win/event.h"
#include "win/hresult.h"

namespace ostrel {

struct ModelRecord;
class Implcfg;

// The setup record handed to VenReq.
struct VenSetup {
  uint8_t direction;  // 0 OUT, non-zero IN
  uint8_t request;
  uint16_t value;
  uint16_t index;
};

inline constexpr uint32_t kMaxBlocks = 26;
inline constexpr uint16_t kCurrentFirmwareRevision = 256;

class CUsb {
 public:
  // Model constructor. `model` and `config` may be null (then t = 0, percentage 100).
  CUsb(int* resolution_index, uint8_t endpoint, const ModelRecord* model, Implcfg* config,
       const std::string& path, uint32_t block_count, uint8_t c2630);
  // Without model or configuration (guide helper).
  CUsb(int* resolution_index, const std::string& path);
  virtual ~CUsb();
  CUsb(const CUsb&) = delete;
  CUsb& operator=(const CUsb&) = delete;

  HRESULT bOpenUSB(bool legacy_start, bool select_alternate, const void* trace_context = nullptr);
  virtual void CloseUSB();
  HRESULT NewHandle();
  void DelHandle();
  uint16_t GetRevision();
  bool IsOpen() const { return device_ != nullptr && m_status >= 0; }

  HRESULT VenReq(const VenSetup& setup, void* data, uint32_t length, uint32_t* transferred, bool notify);

  // Open-time protocol steps (overridden by the C2630 base).
  virtual HRESULT bCheckSelf();
  virtual HRESULT bCheckCRC();
  virtual HRESULT SendChallenge(const uint8_t* bytes, uint32_t length);
  virtual HRESULT bLegacyInit(uint8_t step);
  virtual HRESULT bLegacyFini();
  virtual uint8_t GetEepromReadRequest() const { return 0xEF; }
  virtual uint8_t GetEepromWriteRequest() const { return 0xEE; }

  // Sensor part hooks.
  virtual void EvtCallback(HRESULT /*event*/) {}
  virtual HRESULT SetTecEnable(int /*on*/) { return E_NOTIMPL; }
  virtual HRESULT SetFanSpeed(int /*speed*/) { return E_NOTIMPL; }

  void ResetPort();
  int64_t ReadPipe(uint32_t pipe, void* buffer, uint32_t size, win::Event* cancel);
  int64_t WritePipe(uint32_t pipe, const void* buffer, uint32_t size);
  HRESULT FeedPipe(uint32_t pipe);
  float ReadBoardTemperature();
  HRESULT ResetHW();

  // Device storage. Addresses are 16-bit on the wire: a transfer reaching past
  // 0x10000 or past the size GetEepromSize learnt is refused with E_INVALIDARG.
  int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length);
  int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length);
  HRESULT GetEepromSize(uint32_t& size);
  uint32_t bDPRead(void* buffer, uint32_t size, uint32_t address);
  uint32_t ReadDefect(uint32_t length, void* buffer);
  uint32_t WriteDefect(uint32_t length, const void* buffer);

  // Accessors for the register forms and tests.
  uint16_t token() const { return token_; }
  uint16_t revision() const { return revision_; }
  bool legacy_firmware() const { return revision_ < kCurrentFirmwareRevision; }
  bool c2630() const { return c2630_ != 0; }
  bool kernel_driver() const { return kernel_driver_ != 0; }
  uint32_t block_size() const { return block_size_; }
  uint32_t block_count() const { return block_count_; }
  uint64_t model_flags() const;
  uint16_t vendor_id() const { return vendor_id_; }
  uint16_t product_id() const { return product_id_; }

  // Sensor part members.
  int32_t m_status = int32_t(0x8000FFFFu);
  int* m_resolution_index;

 protected:
  const ModelRecord* model_ = nullptr;
  Implcfg* config_ = nullptr;

  // Members in the documented order.
  uint32_t block_count_ = 0;
  uint32_t block_size_ = 0;
  uint8_t endpoint_ = 0;
  uint8_t c2630_ = 0;
  uint8_t legacy_close_ = 1;
  uint8_t device_gone_ = 0;
  std::string path_;
  uint16_t token_ = 0;
  uint16_t vendor_id_ = 0;
  uint16_t product_id_ = 0;
  uint16_t revision_ = 0;
  uint32_t frame_retries_ = 0;
  uint32_t blocks_ = 0;
  uint32_t bad_blocks_ = 0;
  uint8_t kernel_driver_ = 1;
  uint8_t trivial_ = 0;
  std::shared_ptr<usb::Device> device_;  // device handle; on the WinUSB road shared via UsbHandleTable
  std::array<uint8_t*, kMaxBlocks> buffers_{};
  std::unique_ptr<win::Event> pipe_event_;
  std::array<std::unique_ptr<win::Event>, kMaxBlocks> block_events_{};
  int32_t resubmit_budget_ = 0;
  uint8_t model_variant_ = 0;
  uint8_t feature_level_ = 0;

  uint32_t eeprom_size_ = 0;  // learnt by GetEepromSize; 0 unknown

 private:
  void CommonInit(uint32_t transfer_size);
  void FreeBlocks();
};

}  // namespace ostrel
