// The camera part that implements Cam by reading and writing the named features of
// the camera's description, written once for every transport that describes its
// cameras this way. A transport derives from it, supplies the port binding and its
// own open, close and stream operations.
//
// No lock of its own: each operation takes the binding once (shared references keep
// the descriptions alive while it runs) and calls the ports directly; the camera
// object and the pipeline base serialise what must not overlap.
#pragma once

#include <memory>

#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/sensor/cio.h"
#include "description/register_access.h"
#include "description/tl_dev_xml.h"

namespace ostrel {

// What an operation works through: the camera description and its port, and
// optionally a frame grabber's device module with its own description and port.
struct FeatureBinding {
  std::shared_ptr<const TLDevXml> description;
  PortRead read;
  PortWrite write;
  std::shared_ptr<const TLXml> module_description;
  PortRead module_read;
  PortWrite module_write;
  // Producer kinds whose device module repeats geometry writes and takes the tap
  // geometry.
  bool frame_grabber = false;
};

class FeatureMappedCam : public Cam, public PlBase, public CIo {
 public:
  FeatureMappedCam(const ModelRecord* model, Implcfg* config, const TLDevXml* description);
  ~FeatureMappedCam() override;

  // ---- Cam slots the mapping serves (canonical names) ----------------------------
  HRESULT bWriteRoi(const RoiRect& rect) override;
  uint32_t GetCaps() override;
  bool IsOpen() override { return true; }
  HRESULT InitAfterOpen() override;
  HRESULT DeviceReset() override;
  HRESULT IspEn(bool on) override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  uint32_t ReadDefectList(std::vector<uint8_t>& list) override;
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t format) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length) override;
  int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) override;
  uint32_t GetEepromSize() override;
  int32_t RwcFlash(uint32_t command, uint32_t address, uint32_t length, void* buffer) override;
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
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetHwPercent(int32_t percent) override;
  HRESULT SetAntiShutter(int32_t mode) override;
  HRESULT SetExposurePostDelay(uint32_t delay) override;
  HRESULT SetExposurePreDelay(uint32_t delay) override;
  HRESULT SetLinePostDelay(uint32_t delay) override;
  HRESULT SetLinePreDelay(uint32_t delay) override;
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
  int32_t WriteUart(const uint8_t* data, uint16_t length) override;
  int32_t ReadUart(uint8_t* buffer, uint16_t length) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetHdrThreshold(uint16_t threshold) override;
  HRESULT SetOverclock(int32_t value) override;
  HRESULT SetBitRange(int32_t bits) override;
  uint8_t HasOverClock() override;
  HRESULT ResetDefect() override;
  HRESULT SetLowPower(int32_t mode) override;
  HRESULT SetDefectHW(int32_t on) override;
  HRESULT SetReadoutMode(uint8_t mode) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT ReadNamedValue(const char* name, void* buffer, int32_t value) override;
  HRESULT SetCDS(int32_t value) override;
  HRESULT SetMechanicalShutter(uint8_t mode) override;
  HRESULT GetUptime(uint32_t* seconds) override;
  uint32_t GetActualExposureTime(uint32_t requested) override;
  NameList GetBinningList() override;
  NameList GetBinningMethodList() override;
  HRESULT ApplyBinning() override;

  // ---- CIo ---------------------------------------------------------------------
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;
  HRESULT SetTriggerSourceStored(uint8_t source) override;
  int32_t UartWrite(const uint8_t* bytes, uint16_t length) override;
  int32_t UartRead(uint8_t* out, uint16_t length) override;

  // ---- The three appliers of a start ---------------------------------------------
  // Writes "PixelFormat" for the pipeline's format (1 and nothing written when the
  // camera offers at most one format).
  HRESULT ApplyPixelFormat();
  HRESULT ApplyRoi();

 protected:
  // The binding of one operation; an empty description when the camera has none.
  virtual FeatureBinding Binding() = 0;
  // True while the transport streams (format changes are then not written).
  virtual bool Streaming() = 0;

 private:
  // The feature-level operations of one binding, mirroring only for frame grabbers.
  static FeaturePort Port(const FeatureBinding& b);
  HRESULT WriteU32(const char* name, uint32_t value, uint32_t offset = 0);
  HRESULT WriteI32(const char* name, int32_t value);
  HRESULT WriteBool(const char* name, bool on);
  HRESULT WriteCommand(const char* name);
  HRESULT WriteEnum(const char* name, const char* entry);
  HRESULT WriteData(const char* name, const void* data, uint32_t length);
  HRESULT ReadU32(const char* name, uint32_t* value, uint32_t offset = 0);
  HRESULT ReadI32(const char* name, int32_t* value);
  HRESULT WriteWords(const char* name, std::initializer_list<uint32_t> words);
  HRESULT ApplyTapGeometry(const FeatureBinding& b);

  int resolution_index_ = 0;  // Cam's view of the pipeline base's resolution
};

}  // namespace ostrel
