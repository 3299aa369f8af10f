// The colour 4000 x 3000 camera with on-camera processing on the 0x226A board (Oc21):
// the sensor of Ua20 (16-bit addresses below 0x0800, 8-bit data, written through the
// camera's window with request 0x0B) with its mode list and tables G1 and G2, two
// resolutions set by fixed camera-window tables (4000 x 3000 at index 0, the binned
// 2048 x 1080 at index 1) and no region of interest (the record lacks flag 0x8: the
// base AlignRoi answers an empty rectangle and the window is never rewritten). The line
// length is the camera's (0x8000, 42 clocks per microsecond), the frame length too
// (0x4000 / 0x5000). The FPGA version word chooses: from 0x0200 to 0x0FFF the 60-byte
// trailer with time stamp and sequence number and 0xEE00 after the processor's set-up
// (the 52-byte trailer outside); from 0x0500 the mode register write around the sensor
// tables and the 98.18 MHz time stamp (84.001 MHz below).
//
// Not a row of COc12xx (chip_1252_isp.h), whose 0x1252 cameras run the same sensor
// family: Oc21 has its own start (tables G1, G2 and C, the mode register by version),
// fixed camera windows without a region, a fixed count-back base by index and the
// integer-quotient gain.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or depth: the
// line length is a relaxed atomic, read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint16_t kChipIdOc21 = 0x226A;
// From this version word the board takes the mode register write (0x2000 = 2) around the
// sensor tables and stamps frames at 98.18 MHz.
inline constexpr uint16_t kFastBoardOc21 = 0x0500;
inline constexpr uint32_t kInitialLineOc21 = 530;
inline constexpr uint32_t kLineClockOc21 = 42;  // line-length clocks per microsecond

struct RowOc21 {
  FrameRow frame{};
  ProcessorRow processor{};
};

extern const RowOc21 kOc21;

// ---- Arithmetic -----------------------------------------------------------------------

// Lines = (t x 42 + L / 2) / L in 64 bits (1 for L 0, past 32 bits, or 0), counted back
// from F = 2275 at index 1, else 3120, with margin 10 (F = lines + 10 held at 32 bits).
uncooled_a::ShutterTiming ExposureOc21(uint32_t time_us, uint32_t line_length, uint8_t index);

// The line length of `level` on a USB 3 or USB 2 record at `index` (the binned column at
// index 1): USB 3 at index 0 has its own deep column, USB 2 doubles in deep mode; 880
// outside the table (doubled too on USB 2).
uint32_t LineLengthOc21(uint16_t level, bool usb3, uint8_t index, bool deep);

// The black level byte at sensor 0x0045: a quarter of the value in deep mode, else its
// low 6 bits times 4.
uint8_t BlackLevelOc21(int32_t level, bool deep);

// The camera-window pairs of `index` (index 1 binned, any other the full frame).
std::span<const ListTriple> CameraWindowOc21(uint8_t index);

// ---- Driver ----------------------------------------------------------------------------

class COc21 : public uncooled_a::UncooledModel<COc21>, public StepHooks {
 public:
  COc21(const RowOc21& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc21() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetBlackLevel(int32_t level) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor() { return PowerUpSensor(); }
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The start sequence after the pipeline's first step; it ends with the processor's
  // set-up.
  HRESULT PowerUpSensor();
  // The camera window of the index, 10 ms, then the speed again; nothing answered.
  HRESULT WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  // Every row of `list` through WriteRegister whatever the one before answered; the last
  // row's answer.
  HRESULT SendEach(const HwList& list);

  const RowOc21& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc21};
};

}  // namespace ostrel::models::onboard_isp
