// The two uncooled colour 1920 x 1200 cameras on the sensor whose register 0x3010 reads
// 0x39: Ua09 keeps frame and line length in the sensor, checks the sensor at each start,
// rewrites it around still captures and opens the device with its own routine; Ua32
// keeps them in the camera's FPGA (0x4000, 0x5000, 0x8000), checks the sensor at open
// and adds software and external triggering through the frame count 0x0A00. Index 1 is
// the 2 x 2 binned read-out.
//
// Not a row of CUa08 (ua08.h), the other 1920 x 1200 sensor: this one takes its own I2C
// addresses and its two members differ in where frame and line length live and in the
// trigger, where 0x174A is written by page through the camera's window under the
// I/O-line timing engine.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes the speed: the line
// length is a relaxed atomic, read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

enum class Model3010 : uint8_t { kUa09, kUa32 };

struct Row3010 {
  FrameRow frame{};
  Model3010 model = Model3010::kUa09;
};

extern const Row3010 kUa09;
extern const Row3010 kUa32;

inline constexpr uint16_t kChipIdReg3010 = 0x3010;
inline constexpr uint16_t kChipId3010 = 0x39;
inline constexpr uint32_t kInitialLine3010 = 3750;

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure in lines: Ua09 trunc((t - 3.85) x 150.5 / L), Ua32 t x 147.727... / L
// + 0.5; 0 past 32 bits, below zero and for L 0, then at least 1.
uint32_t ExposureLines3010(Model3010 model, uint32_t time_us, uint32_t line_length);
// V0 = 660 at index 1, else 1320; below V0 lines counted back (V0 - lines - 1), from it
// shutter 0 and frame lines + 1, at most 0x1FFFF (Ua09) or 0xFFFFFFFF (Ua32).
ShutterTiming Exposure3010(Model3010 model, uint32_t time_us, uint32_t line_length, uint8_t index);
// Ua09's one list: frame length 0x3018-0x301A and shutter 0x3020-0x3022 inside the hold.
HwList ExposureList3010Ua09(const ShutterTiming& timing);
// Ua32's shutter pairs (0x3020-0x3022) and the FPGA's list: 0x4000, 0x5000, 0x1002 = 0x0100.
HwList ShutterList3010Ua32(uint32_t shutter);
HwList FrameList3010Ua32(uint32_t frame);

// The line length of a speed level (the table of both models).
uint32_t LineLength3010(uint16_t level, bool usb3, uint8_t index, bool deep);
// Ua09's line-length list inside the hold; Ua32 writes 0x8000, halved at index 1.
HwList LineList3010Ua09(uint32_t line_length);
uint16_t LineRegister3010Ua32(uint32_t line_length, uint8_t index);

// The read-out mode of an index: Ua09's sensor list with the frame length, Ua32's
// sensor words (0x3005, 0x3006) and FPGA frame length; empty past index 1.
HwList ReadoutList3010Ua09(uint8_t index);
HwList ReadoutSensorList3010Ua32(uint8_t index);
HwList ReadoutCameraList3010Ua32(uint8_t index);

// ---- Start tables ------------------------------------------------------------------------

// The sensor's start lists of both models as (register, value) pairs (0xFFFF pauses):
// the 104 pairs of the first, the four of the second and the run lists.
std::span<const uint16_t> StartList1Of3010();
std::span<const uint16_t> StartList2Of3010();
std::span<const uint16_t> RunListOf3010(Model3010 model);
// Ua09's still-capture lists around the gain.
std::span<const uint16_t> StillRunListOf3010();
std::span<const uint16_t> StillCloseListOf3010();

// ---- Driver ----------------------------------------------------------------------------

class CUa3010 : public UncooledModel<CUa3010>, public StepHooks {
 public:
  CUa3010(const Row3010& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa3010() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  // Ua09: the USB open without the legacy start, then the legacy step 0; Ua32: the
  // USB open, then the sensor's identification (2 s).
  HRESULT OpenDevice();
  HRESULT InitSensor();
  void ShutdownCamera();
  // Ua09 rewrites the sensor for the new index and, entering a still, scales the
  // exposure by the read-out's area; Ua32 changes nothing.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row3010& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  HRESULT WriteList(std::span<const uint16_t> pairs) { return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size())); }
  void WriteReadoutMode();

  const Row3010& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine3010};
  bool m_identified = false;  // Ua09: the last start found the sensor
};

}  // namespace ostrel::models::uncooled_a
