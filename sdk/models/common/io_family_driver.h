// The driver of the I/O family: the models whose sensor class derives from CSonyCmos,
// the I/O mix-in CIoUsb and its pipeline part, in that order. One class serves the
// 21 members; what tells them apart is the constexpr row (io_family_rows.h), whose
// variant letters select one body each here. The start-up sequences are data run by
// one interpreter (RunSteps).
//
// Not a row of CmosDriver: its members' sensors derive from CSonyCmos under the I/O
// mix-in and start through step lists, where the generic-CMOS rows reach their sensor
// through the FPGA's window with CCmos's requests.
//
// Group 2's Cm2806Driver runs D14's bodies on D14's board but is not a row: its still
// switch re-programs the sensor, a strobe delay keeps the other delay, and its I/O lines
// 2 and 3 are one-way (cm2806_driver.h).
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The strobe delay times are written on the I/O-control caller's thread and read by
// the exposure path, which also runs on the pipeline thread inside auto exposure; they
// and the timing members the exposure reads are relaxed atomics, and one exposure
// builds its register list from one snapshot of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/hw_list.h"
#include "models/common/io_family_rows.h"
#include "models/common/io_family_timing.h"
#include "models/frame/pl_usb.h"

namespace ostrel {

// The frame trailer of the family: 68 bytes, counter at 48, time stamp at 56 in
// hundredths of a microsecond.
inline constexpr TrailerForm kTrailerIo{.length = 68, .divisor = 100.0};

class IoFamilyDriver : public CSonyCmos, public CIoUsb, public PlUsb<IoFamilyDriver> {
 public:
  IoFamilyDriver(const IoFamilyRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~IoFamilyDriver() override;

  // ---- What PlUsb takes from the sensor class -----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations ----------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  // The still switch of the members with a separate still readout; the others keep
  // the empty default.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots --------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;  // the first push after the start-up
  void SetHighBitDepth(bool deep) override;
  void SetPixelFormat(uint8_t previous) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT ReloadSensor() override;
  IspStateList GetIspState() override;
  CapabilityList GetCapabilityList() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  // Conversion gain, black level, temperature, low noise and cooling by the member's
  // forms (io_family_sensor_controls.h); a member without one answers E_NOTIMPL.
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetHeat(int32_t level) override;
  HRESULT SetTecEnable(int32_t on) override;
  HRESULT SetTECTarget(int16_t target) override;
  HRESULT SetFanSpeed(int32_t speed) override;
  // Trigger mode changes while streaming (the argument is the previous mode) and the
  // trigger count with its software pulse: 0xFFFF continuous, 0 cancel.
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  // The exposure sequencer (io_family_sequencer.h); entry 0 is the normal exposure.
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- CIoUsb: the strobe delay in microseconds (kept for the exposure) ---------------
  HRESULT SetStrobeDelayTime(int32_t microseconds) override;

  // ---- Shared bodies --------------------------------------------------------------------
  // The trigger switch of the member (m 1 enters, 0 leaves).
  HRESULT ApplyTriggerSwitch(uint8_t m);
  // Readout mode of the current index, then the full window.
  void SetResolutionMode();
  void WriteSensorWindow(uint32_t width, uint32_t height, int32_t x, int32_t y);
  HRESULT ConfigDdrFrames(uint32_t width, uint32_t height);
  HRESULT RunSteps(std::span<const Step> steps);

  // What tests read back.
  const IoFamilyRow& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint16_t ring_count() const { return m_ring_count.load(std::memory_order_relaxed); }
  uint16_t version() const { return m_version; }
  bool new_firmware() const { return m_new_firmware; }
  uint32_t d16_word() const { return m_d16_word; }
  int16_t temperature_offset() const { return m_temperature_offset; }
  uint8_t resolution() const { return m_resolution; }
  bool cooler_on() const { return m_cooler_on; }

 private:
  int Member() const;  // the row's number (1 .. 21)
  const ResolutionEntry& Resolution() const;
  bool Usb3() const;
  bool Trigger() const { return m_trigger_mode.load(std::memory_order_relaxed) != 0; }
  ExposureInputs Snapshot(uint32_t time) const;
  uint32_t BaseLine() const;
  uint32_t MinFrameNow() const;
  uint16_t SourceValue(Src src) const;
  class Steps;  // the family's hooks of the frame's step lists
  HRESULT Send(const HwList& list);
  HRESULT SendTable(std::span<const IoTriple> table);
  HRESULT SendPairs(std::span<const IoTriple> table);
  HRESULT Pulse();
  HRESULT TriggerPulse();     // one software pulse in one transfer
  HRESULT PulseRule();        // the pulse when line mode 5 or the combined flag asks for it
  HRESULT SequencerOffAndResend();
  HRESULT FlushD20();
  HRESULT Strobe0(uint32_t time_us);
  HRESULT Strobe1(uint32_t time_us);
  void ApplyFormat(bool deep_argument);
  const WindowForm& WindowNow() const;
  RoiRect FullWhenEmpty(const RoiRect& rect) const;

  const IoFamilyRow& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  bool m_new_firmware = false;
  uint32_t m_d16_word = 0;
  int16_t m_temperature_offset = 0;
  uint8_t m_realtime = 0;
  bool m_cooler_on = false;  // set once the cooler was switched on (cooler.h)
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_base_line{0};
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_window_width;
  std::atomic<uint32_t> m_window_height;
  std::atomic<uint32_t> m_window_frame;
  std::atomic<uint16_t> m_ring_count{0};
  std::atomic<uint32_t> m_strobe0_us{0};
  std::atomic<uint32_t> m_strobe1_us{0};
};

}  // namespace ostrel
