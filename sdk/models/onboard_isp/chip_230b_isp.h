// The colour 3072 x 2048 cameras with on-camera processing on the 0x230B sensor that
// programs it by its own 16-bit I2C addresses (the processing twins of Ua18): Oc10 is
// Ua18 without the accessories (its exposure on another frame-length base, its speed
// table with 344 at USB 3 level 2, its window with another column word), Oc11 the same
// with a precise frame rate (no speed: the line length follows the bandwidth, the frame
// length the precise value), sharpening and denoise in the camera, and Oc09 another
// processor board: its own line clock (30.857) and speeds, a binned window cropped in
// the FPGA only, and a version word that chooses trailer, Bayer codes and the readout
// register's writes. All share Ua18's open, sensor start table, gain and stop; Oc10 and
// Oc11 its sensor window pairs, Oc11 its camera window and still switch too.
//
// Not a row of CUa18 (chip_230b_i2c.h), the same sensor on the same I2C addresses: the
// exposure counts back from H + 80 (2 x H + 80 binned; Oc09 2200 past index 0, Oc11 the
// precise rate's frame length, at least H + 60) where Ua18 counts from H + 60; the line
// lengths are Oc09's own table, Ua18's with 344 at USB 3 level 2 (Oc10) or the bandwidth's
// (Oc11); the packing unit follows the version word; the start ends with the processor's
// set-up instead of the accessories' words; and it writes the black level, sharpening
// (Oc09, Oc11) and denoise (Oc11), which Ua18 lacks. Nor of COc03 (chip_334b_isp.h), the
// other sensor on its own I2C addresses, which holds its timing and window in the sensor.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, bandwidth or
// window: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "models/common/chip_230b_i2c.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::onboard_isp {

// Which processor board a member is.
enum class Board230b : uint8_t {
  kOc09,  // its own clock, speeds, window and version ranges; the model-written set-up
  kOc10,  // speed levels; the standard set-up
  kOc11,  // precise frame rate over the bandwidth; sharpening and denoise
};

struct Row230bIsp {
  FrameRow frame{};
  ProcessorRow processor{};          // Oc10, Oc11: IspInit's codes; Oc09: codes by index
  Board230b board = Board230b::kOc10;
  double line_clock = uncooled_a::kLineClock230bI2c;  // K, clocks per microsecond
  uint32_t initial_line = uncooled_a::kInitialLine230bI2c;
};

extern const Row230bIsp kOc09;
extern const Row230bIsp kOc10;
extern const Row230bIsp kOc11;

inline constexpr double kLineClockOc09 = 30.857;
inline constexpr uint32_t kMargin230bIsp = 8;
inline constexpr uint64_t kPreciseClock230bIsp = 432000000;  // 43.2 MHz x 10 for tenths of a frame per second
// The version words of Oc09's ranges.
inline constexpr uint16_t kReadoutEarlyOc09 = 0x0500;   // up to here 0x2000 is the index before the mode tables
inline constexpr uint16_t kSharpenBoardOc09 = 0x0600;   // from here 0xBE00 = 14 and the sharpening bit

// ---- Arithmetic -----------------------------------------------------------------------

// The frame-length base B: Oc09 H + 80 at index 0 and 2200 at any other; Oc10 H + 80,
// 2 x H + 80 binned; Oc11 the larger of 432,000,000 / (L x P) (the frame's zero-divisor
// rule: the minimum while L or P is 0) and the frame length minimum.
uint32_t FrameBase230bIsp(Board230b board, uint8_t index, uint32_t height, uint32_t line_length,
                          uint32_t precise, uint32_t frame_min);
// Lines = trunc(t x K / L + 0.5) counted back from B with margin 8.
uncooled_a::ShutterTiming Exposure230bIsp(uint32_t time_us, double clock, uint32_t line_length, uint32_t base);

// Oc09's line length of a level: USB 3 by index (the full frame's longer in high depth),
// USB 2 by index doubled in high depth; 2000 outside the table.
uint32_t LineLengthOc09(uint16_t level, bool usb3, uint8_t index, bool deep);
// Oc10's: Ua18's table with 344 (688 deep) at USB 3 level 2.
uint32_t LineLengthOc10(uint16_t level, bool usb3, uint8_t index, bool deep);

// The line packing's unit: 16 bytes from version 0x0500, 8 below.
uint32_t PackingUnitShift230bIsp(uint16_t version);

// Oc11's bandwidth: base 340 on USB 3, else 3000 (index 0) or 748 (index 1), doubled in
// high depth; L = base x 100 / percent (a percent of 0 taken as 1), at most 0xFFFE, 2
// for 0, odd values one up.
uint32_t BandwidthBaseOc11(bool usb3, uint8_t index, bool deep);
uint32_t BandwidthLineOc11(uint32_t base, uint8_t percent);
// The frame length minimum: H + 60, 2 x H + 60 at index 1.
uint32_t FrameMinOc11(uint8_t index, uint32_t height);
// 432,000,000 / (frame minimum x L), 0 for a zero divisor; and
// 432,000,000 / (base x 131070) + 1 (1 for a zero base).
uint32_t PreciseMaxOc11(uint32_t frame_min, uint32_t line_length);
uint32_t PreciseMinOc11(uint32_t base);

// Oc09's sensor window, each pair written alone: the start column, the start row (y + 8
// on devices of version byte 49 or less at the full height, else 4088 - y), the sizes
// with their margin of 16.
HwList SensorWindowOc09(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t device_version);
// Oc09's FPGA window: width / 8 and height, then 2 and 24 at index 0, the crop
// (x + 8) / 8 and y + 20 at any other.
HwList CameraWindowOc09(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index);
// Oc10's FPGA window: Ua18's with column word 2 at index 0 and 1 at any other.
HwList CameraWindowOc10(uint32_t w, uint32_t h, uint8_t index);

// Oc09's region: rows on 2, columns on 8; at index 0 all zero the whole frame and at
// least 360 x 320 inside 3072 x 2048, at any other index the rounding alone.
RoiRect AlignRoiOc09(const RoiRect& rect, uint8_t index);

// The black level pairs 0x3015 (low byte) and 0x3016 (bits 8-11); outside high depth
// the level times 16.
HwList BlackLevel230bIsp(int32_t level, bool deep);

// ---- Driver ----------------------------------------------------------------------------

class C230bIsp : public uncooled_a::UncooledModel<C230bIsp>, public StepHooks {
 public:
  using Base = uncooled_a::UncooledModel<C230bIsp>;
  C230bIsp(const Row230bIsp& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~C230bIsp() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  // Oc11: the line length and packing of the bandwidth; the first failed write is
  // answered (the pipeline keeps the percentage for the next start).
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The mode's sensor tables (Oc09) or binning switches (Oc10, Oc11), then the index's
  // whole frame at (0, 0); nothing answered.
  HRESULT SetUpMode();
  // The size kept, the sensor's and the FPGA's window, then the speed (Oc09, Oc10) or the
  // packing and the frame-memory flush (Oc11).
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row230bIsp& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  uint32_t frame_min() const { return m_frame_min.load(std::memory_order_relaxed); }
  uint32_t base_line() const { return m_base_line.load(std::memory_order_relaxed); }
  bool in_range() const { return VersionInRange(m_row.processor, m_version); }

 private:
  const OstrelResolution& IndexSize() const;
  bool Oc09() const { return m_row.board == Board230b::kOc09; }
  bool Oc11() const { return m_row.board == Board230b::kOc11; }
  // The height the frame-length base counts: Oc09's full-frame window at index 0.
  uint32_t BaseHeight() const;
  HRESULT WritePacking();
  HRESULT IspSetupOc09();

  const Row230bIsp& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w{3072};
  std::atomic<uint32_t> m_window_h{2048};
  std::atomic<uint32_t> m_binned_w{1536};  // Oc09: the window at index 1
  std::atomic<uint32_t> m_binned_h{1024};
  std::atomic<uint32_t> m_frame_min{2108};
  std::atomic<uint32_t> m_base_line{uncooled_a::kInitialLine230bI2c};
};

}  // namespace ostrel::models::onboard_isp
