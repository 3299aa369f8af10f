// The uncooled camera on the large sensor with chip id 0x294A (Ua28, 8176 x 5616): eight
// readout modes by resolution index, each with its own sensor mode list and window
// formulas, grouped into the full modes (0, 2, 4), the half modes (1, 3, 5) and the small
// modes (6, 7). The sensor is written on its own 16-bit addresses (single writes by
// request 0x26, lists by request 0xDB); the camera's registers by WriteRegister. Lines of
// L clocks at 54 per microsecond (41.94 with the low-noise clock on FPGA versions from
// 0x0401), the frame length in the sensor (0x30A9-0x30AB, 20 bits), a long-exposure mode
// past 0xFFFF lines, and a 68-byte trailer with the counter and a 100 MHz tick count.
//
// Not a row of CModel294a (cmodel_294a.h), the same sensor and window rows: the low-noise
// clock from version 0x0401 and the one gain code (1 - 100 / g) x 2048 (which only 138E of
// those takes), where those members band the gain and set up the processor. CUa27
// (uncooled_a/chip_492a.h) runs these bodies.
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

#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId294a = 0x294A;

struct Row294a {
  FrameRow frame{};
};

extern const Row294a kUa28;

inline constexpr uint32_t kInitialLine294a = 2320;
inline constexpr uint32_t kInitialWidth294a = 8176;
inline constexpr uint32_t kInitialHeight294a = 5616;
inline constexpr uint8_t kModes294a = 8;

enum class Group294a : uint8_t { kFull, kHalf, kSmall };
// Indices 0, 2, 4 full; 1, 3, 5 half; 6, 7 (and anything past them) small.
Group294a GroupOf294a(uint8_t index);

// ---- Arithmetic -----------------------------------------------------------------------

// The exposure's sensor timing: lines, frame length V, shutter S and whether the sensor's
// long-exposure mode (0x300E = 0xE7, 0x300F = 3) carries it.
struct Timing294a {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  bool long_exposure = false;
  friend bool operator==(const Timing294a&, const Timing294a&) = default;
};

// The clock constant: 41.94 with the low-noise clock (FPGA version 0x0401 or later), else 54.
double LineClock294a(uint16_t fpga_version, bool low_noise);

// lines = trunc(t x k / L + 0.5) (0 past 32 bits and at L 0), at least 4; V0 = H + 100
// (full), H / 2 + 100 (half) or 1200 (small), margin 12 (full) or 8. Past 0xFFFF lines
// V = lines / 1000 with the long-exposure pair and S = margin; otherwise the count-back,
// V capped at 0xFFFF from 0xFFF7 lines on.
Timing294a Exposure294a(uint32_t time_us, double k, uint32_t line_length, uint8_t index, uint32_t window_h);
// The timing of `lines` (already at least 4) from the base frame length V0 with `margin`:
// past 0xFFFF lines V = lines / 1000 with the long-exposure pair and S = margin,
// otherwise the count-back with V capped at 0xFFFF from 0xFFF7 lines on.
Timing294a FrameTiming294a(uint32_t lines, uint32_t min_frame, uint32_t margin);
// The nine sensor pairs of an exposure inside the hold 0x302B.
HwList ExposureList294a(const Timing294a& timing);

// The gain code (1 - 100 / g) x 2048 (gains below 100 % taken as 100 %) at 0x300A /
// 0x300B inside the hold.
HwList GainList294a(uint32_t gain_percent);

// The line length of a speed level on a USB 3 or other record; levels 3 and above 736.
uint32_t LineLength294a(uint16_t level, bool usb3, uint8_t index, bool deep);
// The eight sensor pairs that carry the line length three times inside the hold.
HwList LineLengthList294a(uint32_t line_length);

// The transfer blocks of a window: 0x5A00 = r x 256 + q, 0x5C00 / 0x5E00 = h x B (the
// high word masked by `high_mask`), in units of 2^unit_shift bytes (half that deep) and
// blocks of 64 units.
HwList LinePackingList294a(uint32_t w, uint32_t h, bool deep, uint32_t unit_shift = 4, uint16_t high_mask = 0xFFFF);

// A mode's window formulas: with a sensor window the seventeen pairs at 0x3034-0x3133
// (H = x_mul x + h_add, E = w_mul w + x_mul x + e_add, Y = y / y_div + y_add,
// Z = (z_base - h) h_mul / z_div, 0x30E2 = e2, P, A = h_mul h + a_add, C = h_mul h +
// c_add; signed divisions) and the fixed crop codes a600 / a800; without one only the
// crop, at x / 4 + a600 and y + a800. The sibling 0x492A sensor has the same map with
// rows of its own; the multipliers serve the processor board's binned readouts.
struct WindowRow294a {
  bool sensor = false;
  int32_t h_add = 0, e_add = 0;
  int32_t y_div = 1, y_add = 0;
  int32_t z_base = 0, z_div = 1;
  uint8_t p = 0;
  int32_t a_add = 0, c_add = 0;
  uint16_t a600 = 0, a800 = 0;
  int32_t x_mul = 1, w_mul = 1, h_mul = 1;
  uint8_t e2 = 0;
};
// The window rows of the eight modes: six with a sensor window, two with the camera's
// crop codes from the offsets. The processor-board cameras on this sensor take them too.
inline constexpr std::array<WindowRow294a, kModes294a> kWindows294a = {{
    {true, 96, 184, 8, 0, 5616, 8, 0x20, 78, 46, 13, 31},
    {true, 48, 136, 4, 1, 2808, 4, 0x08, 24, 16, 7, 16},
    {true, 96, 184, 8, 0, 5556, 8, 0x20, 48, 16, 13, 31},
    {true, 48, 136, 4, 0, 2778, 4, 0x10, 32, 16, 7, 17},
    {true, 96, 176, 8, 0, 4320, 8, 0x20, 48, 16, 17, 31},
    {true, 48, 128, 4, 0, 2160, 4, 0x08, 24, 16, 7, 9},
    {.sensor = false, .a600 = 2, .a800 = 8},
    {.sensor = false, .a600 = 1, .a800 = 8},
}};
HwList SensorWindowOf(const WindowRow294a& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// 0xA200 = w / 4, 0xA400 = h and the crop codes.
HwList CameraWindowOf(const WindowRow294a& row, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The sensor's window pairs (none in the small modes) and the camera's crop words of the
// index, x counted from the sensor image's right edge.
HwList SensorWindow294a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
HwList CameraWindow294a(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// Rows on 4, columns on 96 (indices 1, 2, 3, 5) or 16; at least 96 x 64; all zero the
// whole frame.
RoiRect AlignRoi294a(const RoiRect& rect, uint8_t index, int32_t width, int32_t height);

// The unsharp-mask threshold byte: v / 3.
uint16_t UsmThreshold294a(uint16_t v);
// The 29 denoise pairs of a level (0-100).
HwList DenoiseList294a(uint8_t level);
// The black level at 0x3042: v / 4 deep, v x 4 at 8 bits (low byte).
uint16_t BlackLevel294a(uint16_t v, bool deep);

// t x from / to, truncated.
uint32_t ScaledExposure(uint32_t time_us, double from, double to);
// The still switch's exposure: t x f(old) / f(new), f = 1.125 in the full modes, else
// 4.56 with the conversion gain set and 1 without.
uint32_t StillExposure294a(uint32_t time_us, uint8_t from, uint8_t to, bool cg);

// A sensor list of `kPairs` (address, value) pairs: the camera's head rows, then
// placeholder writes of 0 into sensor registers from `fill`, clear of every register the
// driver writes itself (0x3000-0x3133, 0x31E8/0x31E9, 0x35E5, 0x3A43). The simulator takes
// any value; replace the placeholders with the sensor maker's values when a real camera
// is at hand.
template <size_t kPairs, size_t kHeadWords>
constexpr std::array<uint16_t, 2 * kPairs> SensorList(const std::array<uint16_t, kHeadWords>& head, uint16_t fill) {
  static_assert(kHeadWords % 2 == 0 && kHeadWords / 2 <= kPairs);
  std::array<uint16_t, 2 * kPairs> t{};
  size_t n = 0;
  for (uint16_t w : head) t[n++] = w;
  for (uint16_t i = 0; n < t.size(); ++i) t[n++] = uint16_t(fill + i), t[n++] = 0;
  return t;
}

// The eleven-pair prologue of the start sequence, the same on the sibling sensor.
extern const std::array<uint16_t, 22> kPrologue294a;
// The start's single writes (0xFFFF pauses) after the prologue (out of standby) and after
// the readout mode (the stream).
extern const std::array<uint16_t, 6> kWake294a;
extern const std::array<uint16_t, 16> kStream294a;

// One request 0xDB of the pairs; an empty list sends nothing.
HRESULT SendSonyBulk294a(CUsb& usb, std::span<const uint16_t> pairs);
HRESULT SendSonyBulk294a(CUsb& usb, const HwList& list);

// The sensor's set-up list (205 pairs) and the mode list of each index.
std::span<const uint16_t> SetUpList294a();
std::span<const uint16_t> ModeList294a(uint8_t index);

// ---- Driver ----------------------------------------------------------------------------

class CUa28 : public UncooledModel<CUa28> {
 public:
  CUa28(const Row294a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa28() override;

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
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The start sequence; the first failing checked step is answered.
  HRESULT PowerUpSensor();
  // The index's mode list, then its whole window; nothing answered.
  void WriteReadoutMode();
  // The size kept, the sensor's and the camera's window, the speed with force; write
  // failures are not reported.
  void WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  bool LowNoiseClock() const { return m_version >= 0x0401; }
  // One request 0xDB of the list's pairs.
  HRESULT SendSonyBulk(const HwList& list);
  HRESULT SendSonyBulk(std::span<const uint16_t> pairs);

  std::atomic<uint32_t> m_line_length{kInitialLine294a};
  std::atomic<uint32_t> m_window_w{kInitialWidth294a};
  std::atomic<uint32_t> m_window_h{kInitialHeight294a};
};

}  // namespace ostrel::models::uncooled_a
