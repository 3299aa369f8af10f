// The colour cameras with on-camera processing on the 5440 x 3648 sensor with chip id
// 0x183A: Oc28 (Ua24's sensor set-up, exposure and gain, its own line lengths by speed
// level, camera windows chosen by the FPGA version word, 0xBE00 from version 0x0600,
// the 52- or 60-byte trailer stamped at 85.092 MHz below 0x0500 and 98.18 MHz from it)
// and Oc30 (Ua01 without the frame memory and motors: the line length from the USB
// bandwidth percentage, the frame length from the precise frame rate at 480 MHz over
// L x V, Ua01's line packing, denoise, the 68-byte trailer at 107 MHz). Both open with
// the version byte and word, start with a 30 ms pause and Ua24's tables, and set up the
// processor last. Three fixed windows: full, 2 x 2 and 3 x 3 binned.
//
// Not a row of C230bIsp (chip_230b_isp.h), whose Oc11 also takes its line length from the
// bandwidth: the 0x183A sensor runs Ua24's tables, shutter and gain and Oc30's frame
// length follows the precise rate at 480 MHz, where 0x230B counts back from its members'
// frame-length bases with Ua18's laws at 432 MHz.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, bandwidth or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/onboard_isp.h"
#include "models/common/chip_183a.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::onboard_isp {

enum class Model183aIsp : uint8_t { kOc28, kOc30 };

struct Row183aIsp {
  FrameRow frame{};
  ProcessorRow processor{};
  Model183aIsp model = Model183aIsp::kOc28;
};

extern const Row183aIsp kOc28;
extern const Row183aIsp kOc30;

// Oc28's camera windows are in units of 4 columns from this version word (10 or 6 below).
inline constexpr uint16_t kWindowVersionOc28 = 0x0204;
// From this version word Oc28 stamps frames at 98.18 MHz (85.092 below).
inline constexpr uint16_t kFastClockOc28 = 0x0500;
// From this version word the processor takes 0xBE00 = 14 (Oc28) and caps carry 0x8 / 0x28.
inline constexpr uint16_t kLaterFirmware183aIsp = 0x0600;
inline constexpr uint32_t kRate183aIsp = 480000000;  // Oc30's frame-rate numerator (48 MHz x 10)

// ---- Arithmetic -----------------------------------------------------------------------

// Oc28's line length of a speed level at resolution `index`: the USB 3 values as they
// stand, the USB 2 ones doubled at high depth; 740 past level 2 (doubled at high depth
// on USB 2).
uint32_t LineLengthOc28(uint16_t level, bool usb3, uint8_t index, bool deep);

// Oc28's readout mode at `index` and FPGA version word `version`: `checked` stops at its
// first refused write, `single` goes out write by write, nothing answered.
struct ModeOc28 {
  HwList checked;
  HwList single;
};
ModeOc28 ModeListOc28(uint8_t index, uint16_t version);

// Oc30's line length at 100 % bandwidth at `index`.
uint32_t LineBaseOc30(uint8_t index, bool usb3, bool deep);

// Oc30's frame-rate bounds: 480,000,000 / (M x L) (0 while either is 0) and
// 480,000,000 / (B x 65520) + 1 (1 while B is 0).
uint32_t PreciseMaxOc30(uint32_t frame_min, uint32_t line_length);
uint32_t PreciseMinOc30(uint32_t line_base);

// Oc30's exposure: Ua24's lines (at least 4, 8 at index 2) counted back with margin 15
// from V0 = 480,000,000 / (L x min(P, Pmax)); V0 is M while L, M or P is 0.
uncooled_a::ShutterTiming ExposureOc30(uint32_t time_us, uint32_t line_length, uint32_t frame_min, uint32_t precise,
                                       uint8_t index);

// Oc30's readout mode: the ten pairs of `index` (full, 2 x 2, 3 x 3).
HwList ModeListOc30(uint8_t index);

// ---- Driver ----------------------------------------------------------------------------

class COc183a : public uncooled_a::UncooledModel<COc183a>, public StepHooks {
 public:
  COc183a(const Row183aIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc183a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetSharpen(int32_t strength) override;
  // Oc30 only (the others answer as the base does).
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The mode of the current index, then the speed (Oc28) or the bandwidth and the
  // exposure (Oc30).
  HRESULT WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row183aIsp& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t line_base() const { return m_line_base.load(std::memory_order_relaxed); }
  uint32_t frame_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  bool Oc30() const { return m_row.model == Model183aIsp::kOc30; }
  bool LaterFirmware() const { return m_version >= kLaterFirmware183aIsp && m_version <= kVersionUpper; }

  const Row183aIsp& m_row;
  std::atomic<uint32_t> m_line_length{uncooled_a::kInitialLine183a};
  std::atomic<uint32_t> m_line_base{uncooled_a::kInitialLine183a};
  std::atomic<uint32_t> m_frame_min{3728};
  std::atomic<uint32_t> m_window_w{uncooled_a::kWidth183a};
  std::atomic<uint32_t> m_window_h{uncooled_a::kHeight183a};
};

}  // namespace ostrel::models::onboard_isp
