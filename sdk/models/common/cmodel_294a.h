// The five colour cameras on the 0x294A sensor with the image processor in the camera's
// FPGA: CModel1312 and CModel1324 (three square readouts: the full crop, 2 x 2 and the
// 2 x 2 readout windowed at twice the size), CModel1300, CModel1322 and CModel138E (the
// eight readout modes of the sensor: full, 2 x 2 and cropped ones). One driver over a
// row per member: the first generation (1312, 1300) moves lines in 512-byte blocks and
// ends a line-length change with 0x1E00 = 6000; the second (1324, 1322, 138E) uses
// 1024-byte blocks, 0x1E00 = 9000, 0xBE00 = 14 at the start and sharpens and denoises in
// the camera. CModel138E switches the processor off outside the full modes, reports an
// ISP state on version words 0x0103-0x0FFF and bypasses the processor for raw stills.
//
// The sensor is written on its own 16-bit addresses (single writes and bulk lists), the
// camera's registers by WriteRegister; the exposure counts lines of L clocks at 54 a
// microsecond, the frame length lives in the sensor, and every frame ends with the
// 68-byte trailer at 100 MHz whatever the version word (the roster's frame row).
//
// Not a row of CUa28 (chip_294a.h), whose window rows it takes: the banded gain (bands at
// 20, 40 and 80 times, the fine flag; 138E takes Ua28's code), line blocks of 512 or
// 1024 bytes by generation and the processor's set-up, sharpening and denoise; the clock is
// 54 at every version word.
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
#include <string_view>

#include "base/sensor/cam.h"
#include "models/common/chip_294a.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::onboard_isp {

inline constexpr uint32_t kInitialLineCModel294a = 2320;
inline constexpr uint32_t kLineClockCModel294a = 54;
inline constexpr uint8_t kMaxModesCModel294a = 8;

// What a member is; everything else is the same on all five. The frame row is the
// roster's (CModelFrameRow), copied when the row is built.
struct RowCModel294a {
  FrameRow frame{};
  uint8_t modes = 8;                        // 3: the square readouts; 8: the sensor's modes
  bool second_generation = false;           // 1024-byte blocks, 0xBE00 = 14, sharpening and denoise
  bool line_to_camera = false;              // 0x8000 = L after the sensor's line length
  bool wake_checked = true;                 // the start's three wake writes answered
  bool own_processor = false;               // CModel138E: processor by mode, ISP state, raw-still bypass,
                                            // single-register gain, 0x3092 with the mode table
  bool fixed_margin = false;                // exposure margin 12 in every mode
  IspCodes codes{};                         // IspInit's Bayer and demosaic codes
  uint32_t caps_bits = 0;                   // added to the USB base's capability word ...
  uint16_t caps_from_version = 0;           // ... from this version word on (0: always)
  std::array<uncooled_a::WindowRow294a, kMaxModesCModel294a> windows{};
  std::array<uint16_t, kMaxModesCModel294a> column_grid{};  // the region's column step by mode
  uint16_t min_width = 96;                  // the narrowest region
  uint32_t window_w = 0, window_h = 0;      // the window before the first start
};

extern const RowCModel294a kCModel1312;
extern const RowCModel294a kCModel1324;
extern const RowCModel294a kCModel1300;
extern const RowCModel294a kCModel1322;
extern const RowCModel294a kCModel138E;

// ---- Arithmetic -----------------------------------------------------------------------

// The full readouts: 0, 2 and 4 on the eight-mode members, 0 on the three-mode ones.
// They read the gain's fine factor and count back with margin 12.
bool FullReadoutCModel294a(const RowCModel294a& row, uint8_t index);

// lines = (54 t + L / 2) / L (0 at L 0 and past 32 bits), at least 4; V0 = H + 100 in the
// full readouts (and mode 2 of the three-mode members), H / 2 + 100 in the 2 x 2 ones and
// 1200 in modes 6 and 7; past 0xFFFF lines V = lines / 1000 with the long-exposure pair.
uncooled_a::Timing294a ExposureCModel294a(const RowCModel294a& row, uint32_t time_us, uint32_t line_length,
                                          uint8_t index, uint32_t window_h);

// The banded gain of every member but CModel138E: in the full readouts x = gain x 0.01
// with the fine flag and, on a USB 3 record at level 2 in 8 bits, the offset
// 4 x trunc(24 (gain - 100) / 4000); elsewhere x = gain x 0.01115. Bands at 20, 40 and
// 80 times, code 2048 - 2048 / x of what is left (gains below 100 % are 100 %).
struct GainCModel294a {
  uint16_t code = 0;
  uint8_t band = 0;
  uint8_t offset = 0;
  uint8_t fine = 0;
  friend bool operator==(const GainCModel294a&, const GainCModel294a&) = default;
};
GainCModel294a BandedGainCModel294a(const RowCModel294a& row, uint32_t gain_percent, uint8_t index, bool usb3,
                                    uint16_t level, bool deep);
// The seven pairs inside the hold 0x302B: code, band at 0x3012, offset at 0x3042, the fine
// flag at 0x3092. CModel138E: its four pairs of the code (1 - 100 / g) x 2048.
HwList GainListCModel294a(const RowCModel294a& row, uint32_t gain_percent, uint8_t index, bool usb3,
                          uint16_t level, bool deep);

// The line length of a level, record link, index and depth; levels 3 and above 736.
uint32_t LineLengthCModel294a(const RowCModel294a& row, uint16_t level, bool usb3, uint8_t index, bool deep);

// 512-byte blocks on the first generation, 1024-byte ones on the second.
TransferBlock TransferBlockOf(const RowCModel294a& row);

// The readout-mode table of an index: T0-T7 on the eight-mode members, T0, T1, T1 on the
// three-mode ones; none past the member's modes.
std::span<const uint16_t> ModeTableCModel294a(const RowCModel294a& row, uint8_t index);
// The sensor's start-up table (205 pairs).
std::span<const uint16_t> SetUpListCModel294a();

// The sensor's seventeen window pairs (none in modes 6 and 7 and past the member's modes)
// and the processor's window words, x counted from the right edge of the mode's frame.
HwList SensorWindowCModel294a(const RowCModel294a& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                              uint32_t y);
HwList CameraWindowCModel294a(const RowCModel294a& row, uint8_t index, uint32_t w, uint32_t h, uint32_t x,
                              uint32_t y);

// Rows on 4, columns on the member's grid of the mode; at least the member's width x 64
// rows, grown toward the larger margin; all zero the whole frame.
RoiRect AlignRoiCModel294a(const RowCModel294a& row, const RoiRect& rect, uint8_t index, int32_t width,
                           int32_t height);

// CModel138E's ISP state: one zero offset pair for every resolution on version words
// 0x0103-0x0FFF, none elsewhere.
IspStateList IspStateCModel138E(uint16_t version);
// Whether the camera reports an ISP state: its word count (without the top bit) is not 0,
// whatever the offsets; CModel138E's zero pair counts. (The pipeline's own test of the
// state looks for a non-zero offset: it decides the defect positions, not the demosaic.)
bool IspStateInUse(const IspStateList& state);
// CModel138E's processor enable: the rule's answer in the full readouts, off elsewhere.
uint16_t IspEnableCModel138E(const RowCModel294a& row, uint8_t index, uint16_t rule);

// ---- Driver ----------------------------------------------------------------------------

class CModel294a : public uncooled_a::UncooledModel<CModel294a> {
 public:
  CModel294a(const RowCModel294a& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel294a() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  IspStateList GetIspState() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT SetSharpen(int32_t strength) override;
  HRESULT SetDenoise(uint8_t strength) override;
  HRESULT DdrFlush() override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The mode table of the index (its failure not reported), then its whole window.
  void WriteResolutionTable();
  // The size kept; in the member's modes the sensor's window and the processor's; then
  // the speed with force, whose result answers.
  HRESULT SetWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  const RowCModel294a& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  const OstrelResolution& IndexSize() const;
  void SetIndex(uint8_t resolution);
  // The start's processor step: IspInit by the rule, or CModel138E's own.
  HRESULT SetUpProcessor();

  const RowCModel294a& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLineCModel294a};
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
};

}  // namespace ostrel::models::onboard_isp
