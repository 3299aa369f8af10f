// GImpl: the device part of a network camera. It is the camera's Cam (the sensor
// side), its pipeline base and its I/O part, and turns the sensor-side operations
// into commands of the camera's connection GCam. It also carries the frame path: the
// stream engine hands over a frame (as packets, or a front buffer a packet driver
// filled), and the part checks its length, reads the per-frame values from its
// trailer into the frame header and hands the buffer to the camera object.
//
// Threads: the operations run on their callers' threads; the frame path runs on the
// engine's receive thread. The open stores the camera object's supplier and receiver
// before the session opens and the connection's frame callbacks only after, and the
// close clears those callbacks (waiting for one that runs) before it lets go of the
// connection, so the frame path never sees a half-built or a closed part. The
// connection and the description are read by the frame path through `frame_cam_`,
// which lives as long as the part.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/sensor/cio.h"
#include "network/discovery_record.h"
#include "network/frame_delivery.h"
#include "network/frame_rate_bounds.h"
#include "network/gcam.h"

namespace ostrel {

// What a setting needs before anything is sent: a para listed in the description, a
// bit of its flag word or of the model flags, or a capability bit.
struct GGate {
  enum Kind : uint8_t { kNone, kListed, kFlag, kModelFlag, kCaps } kind = kNone;
  uint32_t arg = 0;
};
// One setting's para and needs (both must hold).
struct GPutRow {
  uint32_t para;
  GGate gate{};
  GGate also{};
};

class GImpl : public Cam, public PlBase, public CIo {
 public:
  GImpl(std::shared_ptr<GCam> channel, const DiscoveryRecord* description, const ModelRecord* model,
        Implcfg* config);
  ~GImpl() override;

  // ---- Open, close, stream -----------------------------------------------------
  bool IsOpen() override;
  HRESULT OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver) override;
  void CloseCam() override;
  HRESULT EnableAcquisition(FrontBuffer* buffers, uint32_t count) override;
  HRESULT RequeueBuffers(FrontBuffer* const* buffers, uint32_t count) override;
  bool InterruptGrab(bool enter) override;
  HRESULT bWriteRoi(const RoiRect& rect) override;
  void SetTriggerMode(uint8_t mode) override;

  // ---- Settings ----------------------------------------------------------------------
  HRESULT DeviceReset() override;
  HRESULT IspEn(bool on) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetExpoBothInternal(uint32_t time, uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT IspSetWB(int32_t red, int32_t green, int32_t blue) override;
  HRESULT IspSetBB(uint16_t red, uint16_t green, uint16_t blue) override;
  HRESULT IspSetMatrix(const double* matrix) override;
  HRESULT IspSetAWBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;
  HRESULT IspSetAERect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;
  HRESULT IspSetABBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT Pause(int32_t on) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetFrameRate(uint32_t value) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetHwPercent(int32_t percent) override;
  HRESULT SetAntiShutter(int32_t mode) override;
  HRESULT SetExposurePostDelay(uint32_t delay) override;
  HRESULT SetExposurePreDelay(uint32_t delay) override;
  HRESULT SetLinePostDelay(uint32_t delay) override;
  HRESULT SetLinePreDelay(uint32_t delay) override;
  IspStateList GetIspState() override;
  HRESULT GetPower(int32_t* power) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT GetSequencerMode(uint8_t* mode) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerNumber(uint32_t count) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  int32_t GetHwEvent(uint16_t event) override;
  HRESULT EnableHwEvent(uint16_t event, uint8_t on) override;
  HRESULT SetTestPattern(uint16_t pattern) override;
  HRESULT GetChamberHT(int32_t* value) override;
  HRESULT GetEnvHT(int32_t* value) override;
  int32_t GetTecVoltage() override;
  HRESULT SetTecVoltage(int32_t value) override;
  HRESULT SetLightSource(int32_t value) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetHdrThreshold(uint16_t threshold) override;
  HRESULT SetHdrGain(uint16_t first, uint16_t second) override;
  HRESULT SetOverclock(int32_t value) override;
  HRESULT SetBitRange(int32_t bits) override;
  HRESULT SetModeSeqTimestamp(int32_t mode) override;
  uint8_t HasOverClock() override;
  HRESULT ResetSensor() override;
  HRESULT ResetSeqTimestamp(int32_t value) override;
  FormatList GetExcludedFormats(uint8_t resolution) override;
  CapabilityList GetCapabilityList() override;
  HRESULT SetXY(int32_t x, int32_t y) override;
  HRESULT ResetDefect() override;
  HRESULT SetLowPower(int32_t mode) override;
  HRESULT WriteFpgaRegister(uint16_t reg, uint16_t value) override;
  HRESULT ReadFpgaRegister(uint16_t reg, uint16_t* value) override;
  HRESULT SetDefectHW(int32_t on) override;
  HRESULT SetReadoutMode(uint8_t mode) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT SetCDS(int32_t value) override;
  HRESULT SetTriggerCancelMode(uint8_t mode) override;
  HRESULT SetMechanicalShutter(uint8_t mode) override;
  uint32_t GetLineTime() override;
  HRESULT GetUptime(uint32_t* seconds) override;
  uint32_t GetCaps() override;

  // ---- Storage -------------------------------------------------------------------
  int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length) override;
  int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) override;
  uint32_t GetEepromSize() override;
  int32_t RwcFlash(uint32_t command, uint32_t address, uint32_t length, void* buffer) override;
  uint32_t ReadDefect(uint32_t length, void* buffer) override;
  uint32_t WriteDefect(uint32_t length, const void* buffer) override;
  uint32_t ReadDefectList(std::vector<uint8_t>& list) override;
  // The pipeline base's store of the defect list it read: kept with the connection.
  void OnRawDefect(const uint8_t* bytes, uint32_t length) override;

  // ---- I/O lines and the UART --------------------------------------------------------
  int32_t WriteUart(const uint8_t* data, uint16_t length) override;
  int32_t ReadUart(uint8_t* buffer, uint16_t length) override;
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;
  HRESULT SetTriggerSourceStored(uint8_t source) override;
  int32_t UartWrite(const uint8_t* bytes, uint16_t length) override;
  int32_t UartRead(uint8_t* out, uint16_t length) override;

  // ---- Named values ----------------------------------------------------------------
  // A value by name into `buffer` (`size` bytes; 0 or less: kNamedValueOutSize), and
  // a write by name with its data and number. Texts and blocks never pass the room: a
  // text that does not fit answers 0x800700EA, a block is cut to it.
  HRESULT ReadNamedValue(const char* name, void* buffer, int32_t size) override;
  HRESULT WriteNamedValue(const char* name, const void* data, int32_t value) override;

  // ---- The frame path (the engine's receive thread) ----------------------------------
  // A frame as the engine's packets of one frame, in packet order.
  void OnPackets(GPkt* const* packets, uint32_t count);
  // A frame a packet driver wrote into `buffer`.
  void OnDriverFrame(FrontBuffer* buffer, uint32_t received);

  // The connection (empty after close) and what the part keeps of its own.
  std::shared_ptr<GCam> channel() const;
  const DiscoveryRecord* description() const { return description_.load(); }
  std::atomic<uint8_t> trigger_source_{255};
  std::atomic<int32_t> wait_percent_override_{-1};

 protected:
  // The sensor start and stop of the camera object (its slots 194 and 195).
  HRESULT SensorStart(uint8_t resolution);
  HRESULT SensorStop();

 private:
  bool Allows(const GGate& gate);
  // The row's put of val0 = value (or of the value words), E_NOTIMPL when a need
  // fails, before the connection is looked at.
  HRESULT Put(const GPutRow& row, int32_t value);
  HRESULT PutValue(const GPutRow& row, std::initializer_list<uint32_t> words);
  RateInputs Rates() const;
  // A plain put of val0 = value, waited; E_UNEXPECTED without a connection.
  HRESULT PutPlain(uint32_t para, int32_t value);
  HRESULT PutWords(uint32_t para, std::initializer_list<uint32_t> words);
  bool Listed(uint32_t para) const;
  // The geometry of the current settings for the frame checks; the buffer takes
  // its pixel format and region from it.
  FrameGeometry Prepare(FrontBuffer& buffer) const;
  // The length to use and its trailer bytes (length 0: the buffer went back as not
  // filled).
  FrameLength FixLength(FrontBuffer& buffer, const FrameGeometry& g, uint32_t received);
  void onframe(FrontBuffer& buffer, uint32_t length, uint32_t trailer);

  // Until close (the camera object's callers).
  mutable std::mutex channel_mutex_;
  std::shared_ptr<GCam> channel_;
  std::atomic<const DiscoveryRecord*> description_;
  // The frame path's own reference: the connection, and so its description, live as
  // long as the part.
  const std::shared_ptr<GCam> frame_cam_;
  const DiscoveryRecord* const frame_description_;
  FrontBufferSupplier supplier_;
  FrontBufferReceiver receiver_;
  int resolution_index_ = 0;  // Cam's view of the pipeline base's resolution
};

}  // namespace ostrel
