// CUsb: the USB half of every USB camera's sensor-side object. It finds and opens the
// device (WinUSB road: a device path, shared through UsbHandleTable; kernel-driver
// road: a "%u-%04x" name, opened exclusively), runs the open-time check and
// challenge, carries every vendor request (VenReq) and owns the block buffers and
// events of the frame read.
//
// CUsb extends Cam (cam.h) with the USB slots 139 to 160 and gives the USB defaults
// of the Cam slots (cam_usb_slots.cpp). The sensor bases and the model drivers
// derive from it; slot numbers continue Cam's (slot s at vtable index s + 1).
//
// Threads: not locked. Open and close run on the caller's thread; VenReq may be
// called from several threads at once (the bus serialises control transfers); the
// frame read runs on the grab thread. The camera object serialises open, close and
// start.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/isp_level_range.h"
#include "usb/usb_device.h"
#include "win/event.h"
#include "win/hresult.h"

namespace ostrel {

struct ModelRecord;
class CUsb;
class Implcfg;
struct GrabPlan;
class UsbRegisterPort;

// The setup record handed to VenReq.
struct VenSetup {
  uint8_t direction;  // 0 OUT, non-zero IN
  uint8_t request;
  uint16_t value;
  uint16_t index;
};

inline constexpr uint32_t kMaxBlocks = 26;
inline constexpr uint16_t kCurrentFirmwareRevision = 256;

using ChallengeBlock = std::array<uint8_t, 16>;
using ChallengeAnswerOf = ChallengeBlock (*)(const ChallengeBlock& challenge);
using ChallengeSender = HRESULT (*)(CUsb& usb, const uint8_t* bytes, uint32_t length);

// The open-time challenge of either protocol: 16 random bytes go out through `send`;
// the answer is read on a code of the answer range (the first code while verbose
// logging is on, else one drawn from the tick count XOR `code_salt`) and must equal
// `answer_of(challenge)`, E_CRC_MISMATCH otherwise.
HRESULT RunChallenge(CUsb& usb, ChallengeAnswerOf answer_of, ChallengeSender send, uint32_t code_salt);

// The open-time check of either protocol: `ask` sends one check request and sets
// `ready` when the camera answered ready. Asked every 200 ms for 2 s, then 10 ms for
// the camera to settle; E_ACCESSDENIED when it never was ready, a failing request's
// result at once.
HRESULT PollUntilReady(const std::function<HRESULT(bool& ready)>& ask);

// The bulk block size from the model's transfer size `t` and the "usbblocksize"
// percentage: percent x t / 100 rounded up to whole 512-byte units (1024 on USB3);
// 100 % and a result below one unit keep t.
uint32_t UsbBlockSize(uint32_t t, uint32_t percent, bool usb3);

class CUsb : public Cam {
 public:
  // Model constructor. `model` and `config` may be null (then t = 0, percentage 100).
  CUsb(int* resolution_index, uint8_t endpoint, const ModelRecord* model, Implcfg* config,
       const std::string& path, uint32_t block_count, uint8_t c2630);
  // Without model or configuration (guide helper).
  CUsb(int* resolution_index, const std::string& path);
  ~CUsb() override;
  CUsb(const CUsb&) = delete;
  CUsb& operator=(const CUsb&) = delete;

  HRESULT bOpenUSB(bool legacy_start, bool select_alternate, const void* trace_context = nullptr);
  HRESULT NewHandle();
  void DelHandle();
  uint16_t GetRevision();

  HRESULT VenReq(const VenSetup& setup, void* data, uint32_t length, uint32_t* transferred, bool notify);
  // The register forms of this object as the sensor service routines take them.
  RegisterPort& Port();

  // ---- USB defaults of Cam slots ---------------------------------------------------
  HRESULT bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding) override;  // 1
  HRESULT bWriteRoi(const RoiRect& rect) override;                                                // 2
  uint32_t GetCaps() override;                                                                    // 3
  bool IsOpen() override;                                                                         // 4
  HRESULT DeviceReset() override;                                                                 // 11
  HRESULT IspEn(bool on) override;                                                                // 12
  uint32_t ReadDefect(uint32_t length, void* buffer) override;                                    // 17
  uint32_t ReadDefectList(std::vector<uint8_t>& list) override;                                   // 18
  RoiRect AlignRoi(const RoiRect& rect) override;                                                 // 25
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;                   // 26
  // 27, 28: addresses are 16-bit on the wire: a transfer reaching past 0x10000 or past
  // the size GetEepromSize learnt is refused with E_INVALIDARG.
  int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length) override;
  int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) override;
  uint32_t GetEepromSize() override;                                                              // 29
  int32_t RwcFlash(uint32_t command, uint32_t address, uint32_t length, void* buffer) override;   // 30
  HRESULT IspSetWB(int32_t red, int32_t green, int32_t blue) override;                            // 41
  HRESULT IspSetBB(uint16_t red, uint16_t green, uint16_t blue) override;                         // 42
  HRESULT IspSetMatrix(const double* matrix) override;                                            // 43
  HRESULT IspSetAWBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;        // 44
  HRESULT IspSetAERect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;         // 45
  HRESULT IspSetABBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;        // 46
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;                         // 47
  HRESULT Pause(int32_t on) override;                                                             // 48
  HRESULT DdrFlush() override;                                                                    // 49
  HRESULT SetRealtime(uint8_t mode) override;                                                     // 50
  HRESULT ReloadSensor() override;                                                                // 57
  HRESULT GetSequencerMode(uint8_t* mode) override;                                               // 67
  HRESULT SetSequencerNumber(uint32_t count) override;                                            // 69
  HRESULT GetHeartbeat(uint16_t* value) override;                                                 // 72
  HRESULT SetHeartbeat(uint16_t value) override;                                                  // 73
  int32_t GetHwEvent(uint16_t event) override;                                                    // 74
  HRESULT EnableHwEvent(uint16_t event, uint8_t on) override;                                     // 75
  HRESULT SetTestPattern(uint16_t pattern) override;                                              // 76
  HRESULT bEnableLevelRange(uint8_t on) override;                                                 // 77
  HRESULT bWriteLevelRange(uint16_t mode, const RoiRect* rect, const uint8_t* low,
                           const uint8_t* high) override;                                         // 80
  HRESULT FeedPipe(uint32_t pipe) override;                                                       // 86
  int64_t ReadPipe(uint32_t pipe, void* buffer, uint32_t size, win::Event* cancel) override;      // 87
  int64_t WritePipe(uint32_t pipe, const void* buffer, uint32_t size) override;                   // 88
  int32_t WriteUart(const uint8_t* data, uint16_t length) override;                               // 89
  int32_t ReadUart(uint8_t* buffer, uint16_t length) override;                                    // 90
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) override;                           // 91
  int32_t St4PlusGuideState() override;                                                           // 92
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;                                              // 98
  HRESULT SetHdrThreshold(uint16_t threshold) override;                                           // 99
  uint32_t WriteDefect(uint32_t length, const void* buffer) override;                             // 102
  HRESULT WriteFpgaRegister(uint16_t reg, uint16_t value) override;                               // 117
  HRESULT ReadFpgaRegister(uint16_t reg, uint16_t* value) override;                               // 118
  HRESULT SetReadoutMode(uint8_t mode) override;                                                  // 120
  HRESULT ReadNamedValue(const char* name, void* buffer, int32_t value) override;                 // 125
  HRESULT WriteNamedValue(const char* name, const void* buffer, int32_t value) override;          // 126

  // ---- Slots of CUsb (139..160) ------------------------------------------------------
  virtual void CloseUSB();                                              // 139: ends the use of the device
  virtual HRESULT bLegacyInit(uint8_t step);                            // 140: legacy start/stop step
  virtual void Reserved141();                                           // 141: none, no caller
  virtual uint8_t GetModelVariant();                                    // 142: the model variant byte
  virtual HRESULT ReadFpgaVersion(uint16_t* version);                   // 143: NI
  virtual HRESULT GetTecTarget(int16_t* target);                        // 144: NI (callers keep theirs)
  virtual bool OnGrabPacket(GrabPlan& plan, uint32_t index);            // 145: frame read packet check
  virtual uint8_t GetEepromWriteRequest() const { return 0xEE; }        // 146
  virtual uint8_t GetEepromReadRequest() const { return 0xEF; }         // 147
  virtual HRESULT bLegacyFini();                                        // 148: legacy close
  virtual HRESULT bCheckSelf();                                         // 149: open-time check
  virtual HRESULT bCheckCRC();                                          // 150: open-time challenge
  virtual HRESULT SendChallenge(const uint8_t* bytes, uint32_t length); // 151
  // 152, 153: the model's register part of a region (list) write. none.
  virtual void WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding);
  virtual void WriteRoiRegisters(const RoiRect& rect);
  virtual void GetLevelRangeRegisters(LevelRangeRegisters& regs);       // 154: flag bit 4 only
  virtual bool FlashBusy();                                             // 155: register 0x2E00 non-zero
  virtual uint32_t FlashZoneSize(uint8_t zone);                         // 156: 0
  virtual int32_t FlashBlockOf(uint8_t zone, uint32_t address);         // 157: -1
  virtual HRESULT FlashBlockWrite(int32_t block, const void* data, uint32_t length);  // 158
  virtual int32_t FlashBlockRead(int32_t block, void* buffer, uint32_t length);       // 159: 0
  virtual HRESULT FlashBlockErase(int32_t block, uint32_t length);                    // 160

  void ResetPort();
  float ReadBoardTemperature();
  HRESULT ResetHW();
  // The EEPROM size in bytes (request 0x2B), remembered for the range checks.
  HRESULT GetEepromSize(uint32_t& size);
  uint32_t bDPRead(void* buffer, uint32_t size, uint32_t address);
  // The feature-level byte a driver read at initialisation (request 0x10).
  void SetFeatureLevel(uint8_t level) { feature_level_ = level; }
  uint8_t feature_level() const { return feature_level_; }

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

  // The stored camera name of a device by its identifier, through a temporary
  // object that opens only the device handle.
  static HRESULT ReadNameByPath(const std::string& path, char* out);

 protected:
  // Members in the documented order (after Cam's).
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
  std::unique_ptr<UsbRegisterPort> port_;  // this object's register forms

 private:
  void CommonInit(uint32_t transfer_size);
  void FreeBlocks();

  // Frame read (usb_frame_read.h): the reader works on the members above, and keeps
  // its transfer records here, with the device, so a read still in flight never
  // outlives the record it completes into.
  friend class UsbFrameReader;
  std::shared_ptr<void> frame_read_state_;
};

}  // namespace ostrel
