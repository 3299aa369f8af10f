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
#include "network/gcam.h"

namespace ostrel {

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

  // ---- Plain settings ------------------------------------------------------------
  HRESULT DeviceReset() override;
  HRESULT IspEn(bool on) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetExpoBothInternal(uint32_t time, uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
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
  HRESULT SetSequencerNumber(uint32_t count) override;
  int32_t GetHwEvent(uint16_t event) override;
  HRESULT EnableHwEvent(uint16_t event, uint8_t on) override;
  HRESULT SetTestPattern(uint16_t pattern) override;

  // ---- Storage -------------------------------------------------------------------
  int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length) override;
  int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) override;
  uint32_t GetEepromSize() override;
  uint32_t ReadDefectList(std::vector<uint8_t>& list) override;

  // ---- Named values ----------------------------------------------------------------
  HRESULT ReadNamedValue(const char* name, void* buffer, int32_t value) override;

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
