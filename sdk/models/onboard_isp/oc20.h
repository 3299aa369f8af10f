// The colour 3008 x 3000 camera with on-camera processing on the 0x533B sensor (Oc20):
// the sensor behind the camera's window registers (0x1000 + page, address << 8 |
// data), four resolutions (full, a 2608 x 1956 crop, and 2 x 2 and 3 x 3 readouts that
// bin or skip as the pipeline's selection says), a low-noise readout at the two
// full-size resolutions, lines packed into 1024-byte blocks, its own gamma upload,
// exposure and gain in one bulk request each, and a pixel-format change that runs the
// whole start again. It reads no version word at open (the version query reads it
// anew) and every frame ends with the 68-byte trailer: sequence number 20 bytes before
// the end, time stamp at 107 MHz 12 bytes before it.
//
// Not a row of COc13 (oc13.h): four resolutions that bin or skip as the pipeline says, the
// low-noise readouts, 1024-byte line blocks, its own gamma upload, exposure and gain in
// one bulk request each and a format change that runs the start again.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// members the exposure and speed read (line length, window) are relaxed atomics.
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

struct RowOc20 {
  FrameRow frame{};
  ProcessorRow processor{};
};

extern const RowOc20 kOc20;

inline constexpr uint16_t kChipIdOc20 = 0x533B;
inline constexpr uint32_t kInitialLineOc20 = 1000;
inline constexpr size_t kModeRowsOc20 = 81;

// What a readout depends on: the resolution index (0 full, 1 crop, 2 and 3 the reduced
// readouts), the sample depth, low noise and the pipeline's bin/skip selection.
struct ReadoutOc20 {
  uint8_t index = 0;
  bool deep = false;
  bool low_noise = false;
  bool skip = false;  // false: binning
};

// ---- Arithmetic -----------------------------------------------------------------------

// The eight readout modes; each has its table of 81 pairs whose first sets page 0
// register 0x01.
enum class ModeOc20 : uint8_t { kDeep, kDeepLowNoise, k8, k8LowNoise, kBin2, kSkip2, kSkip3, kBin3 };
// The mode of a readout: the full-size indexes by depth and low noise, 2 and 3 by the
// bin/skip selection; an index past 3 reads as index 0.
ModeOc20 ModeOfOc20(const ReadoutOc20& r);
// The mode's table as (register, value) pairs.
std::span<const uint16_t> ModeTableOc20(ModeOc20 mode);
// The camera's readout select 0x2000: 0 at the full-size indexes, 1 at index 2, 2 at 3.
uint16_t ReadoutSelectOc20(uint8_t index);

// The line length of `level` (past 3 as 3) on a USB 3 or USB 2 record.
uint32_t LineLengthOc20(uint16_t level, bool usb3, const ReadoutOc20& r);

// lines = (72 t + L / 2) / L in 64 bits (1 for L 0, past 32 bits or 0), F = H + 48; from
// F - 3 lines F = lines + 3 with shutter 3, else the shutter F - lines or half of it by
// readout (whole at the full-size indexes in low noise and binned at index 2). An index
// past 3 keeps F with shutter 3.
uncooled_a::ShutterTiming ExposureOc20(uint32_t time_us, uint32_t line_length, uint32_t window_height,
                                       const ReadoutOc20& r);
// The four pairs of the exposure's bulk request: shutter at page 0 0x16 / 0x17 (7 bits),
// frame length at 0x4000 (high word) / 0x5000.
HwList ExposureListOc20(const uncooled_a::ShutterTiming& timing);

// The window rows of `index` (past 3 as index 0): the sensor's readout start and rows,
// then the camera's window 0xA200-0xA800.
HwList WindowListOc20(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Top and bottom on 12 rows, left and right on 16 columns, at least 32 x 32 inside the
// index's `width` x `height`, all zero the whole frame.
RoiRect AlignRoiOc20(const RoiRect& rect, uint32_t width, uint32_t height);

// ---- Driver ----------------------------------------------------------------------------

class COc20 : public uncooled_a::UncooledModel<COc20>, public StepHooks {
 public:
  COc20(const RowOc20& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc20() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Handle and anatomy ------------------------------------------------------------
  HRESULT InitSensor();  // the power-up
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT WriteReadoutMode();
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint8_t index() const { return uint8_t(m_resolution_link); }
  ReadoutOc20 readout() const;
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  HRESULT WriteModeTable();
  // The current readout's mode table again, then the speed with force; the first failure.
  HRESULT RewriteMode();

  const RowOc20& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc20};
  std::atomic<uint32_t> m_window_w{3008};
  std::atomic<uint32_t> m_window_h{3000};
};

}  // namespace ostrel::models::onboard_isp
