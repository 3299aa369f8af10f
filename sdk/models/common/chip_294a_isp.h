// The colour 2800 x 2800 camera with on-camera processing on the 0x294A sensor (Oc12, the
// processor-board counterpart of Ua28): three square readouts (full, 2 x 2 and 4 x 4 by
// resolution index) on the sensor's own 16-bit addresses, the open, stop, thermometer and
// realtime switch of Ua28, but its own start sequence (no low-noise clock, no conversion
// gain in it, the processor set-up at its end), the exposure counted from half the window
// at 54 clocks a microsecond, a gain split into a digital step and an analogue code, line
// lengths written to the sensor only, the line packing chosen by the version word, its own
// gamma upload and the 68-byte trailer at 100 MHz at every version word.
//
// Not a row of CUa28 (chip_294a.h), whose open and stop it runs: the start, the exposure
// from half the window, the split gain, sensor-only line lengths and the gamma upload are
// its own, where CModel294a (cmodel_294a.h) has the processor in the FPGA and bands the
// gain.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed, window or
// depth: the members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/chip_294a.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint8_t kModesOc12 = 3;
inline constexpr uint32_t kInitialLineOc12 = 2320;
inline constexpr uint32_t kLineClockOc12 = 54;
// The version word from which the lines go in 1024-byte blocks (512 below).
inline constexpr uint16_t kWidePackingOc12 = 0x0200;

struct RowOc12 {
  FrameRow frame{};
  ProcessorRow processor{};
  std::array<uncooled_a::WindowRow294a, kModesOc12> windows{};
};

extern const RowOc12 kOc12;

// ---- Arithmetic -----------------------------------------------------------------------

// lines = (54 t + L / 2) / L (0 at L 0 and past 32 bits), at least 4; V0 = B + 52 with B
// the window height at index 2 and half of it at the others, margin 8, and the long
// exposure past 0xFFFF lines as on Ua28.
uncooled_a::Timing294a ExposureOc12(uint32_t time_us, uint32_t line_length, uint8_t index, uint32_t window_h);

// The digital step and analogue code of a gain (below 100 % taken as 100 %): x = gain x
// `factor`, steps at 20, 40 and 80 times, the code 2048 - 2048 / x of what is left, 11
// bits. The eight-mode boards on this sensor read their binned modes with factor 0.01115.
struct GainOc12 {
  uint8_t step = 0;
  uint16_t code = 0;
  friend bool operator==(const GainOc12&, const GainOc12&) = default;
};
GainOc12 GainCodeOc12(uint32_t gain_percent, double factor = 0.01);
// The five pairs inside the hold 0x302B: the code at 0x300A / 0x300B, the step at 0x3012.
HwList GainListOc12(uint32_t gain_percent);

// The line length of a level on a USB 3 or other record; levels 3 and above 736.
uint32_t LineLengthOc12(uint16_t level, bool usb3, uint8_t index, bool deep);

// The transfer blocks of a window: 512-byte blocks below version word 0x0200 (the 0x492A
// camera's form), 1024-byte ones from it (Ua28's).
HwList LinePackingOc12(uint16_t version, uint32_t w, uint32_t h, bool deep);

// The 20-pair mode list: index 0 at 8 bits, index 0 deep, the binned indices.
std::span<const uint16_t> ModeListOc12(uint8_t index, bool deep);

// The sensor's window pairs and the camera's crop words of an index below 3, x counted
// from the right edge; nothing past index 2.
HwList SensorWindowOc12(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList CameraWindowOc12(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Columns on 16, rows on 4, at least 160 x 64 inside the index's frame; all zero the whole
// frame.
RoiRect AlignRoiOc12(const RoiRect& rect, int32_t width, int32_t height);

// The sensor's set-up list (145 pairs).
std::span<const uint16_t> SetUpListOc12();

// ---- Driver ----------------------------------------------------------------------------

class COc12 : public uncooled_a::UncooledModel<COc12> {
 public:
  COc12(const RowOc12& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~COc12() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The start sequence; the first failing checked step is answered.
  HRESULT PowerUpSensor();
  // The index's mode list (its failure not reported), then its whole window.
  void WriteReadoutMode();
  // The size kept, the sensor's and the camera's window, then the speed with force; the
  // writes' failures are not reported.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  void WriteLinePacking();

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint16_t version() const { return m_version; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;

  const RowOc12& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineOc12};
  std::atomic<uint32_t> m_window_w{2800};
  std::atomic<uint32_t> m_window_h{2800};
};

}  // namespace ostrel::models::onboard_isp
