// The colour 4928 x 4928 camera with on-camera processing on the square 0x511A sensor
// (CModel13AD): three readouts (full, 2 x 2 and 3 x 3 binned by resolution index) whose
// sensor registers have 16-bit addresses and 8-bit data behind the camera's window
// (sensor a = d is the pair 0x1000 | a >> 8, (a & 0xFF) << 8 | d), sent mixed with the
// camera's own registers in one bulk pair request. The open checks the chip id and reads
// the version byte, no version word; every frame ends in the 68-byte trailer with its
// sequence number and a 115.2 MHz tick count. The start leaves frames flowing (0x0A00 =
// 0xFFFF) and the processor set up (Bayer and demosaic code 4) before 0xEE00; the still
// switch rewrites the readout in standby and carries the exposure across the readouts'
// line periods. No thermometer, no trigger input, no frame-rate control.
//
// Not a row of COc12xx (chip_1252_isp.h): its count-back base depends on the readout
// (H / 2 + 55, 35 or 27), its sensor and camera writes share one bulk pair request, and
// its still switch carries the exposure across the readouts' line periods.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: line
// length and window height are relaxed atomics, each read once per call.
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

inline constexpr uint8_t kModes13AD = 3;
inline constexpr uint32_t kInitialLine13AD = 1000;
inline constexpr uint32_t kInitialWindow13AD = 4928;

struct Row13AD {
  FrameRow frame{};  // the roster's row
  IspCodes codes{};  // the processor's Bayer and demosaic codes
};

extern const Row13AD kCModel13AD;

// ---- Arithmetic -----------------------------------------------------------------------

// lines = (t x 72 + L / 2) / L in 64 bits (0 at L 0 and past 32 bits), at least 1, counted
// back from V0 = H / 2 + 55, 35 or 27 in readout 0, 1 or 2 (H + 48 in any other): below
// V0 - 9 lines the shutter is V0 - lines, from there V = lines + 12 and shutter 12.
uncooled_a::ShutterTiming Exposure13AD(uint32_t time_us, uint32_t line_length, uint8_t mode, uint32_t window_height);
// The shutter twice (0x0010 / 0x0011 and 0x0018 / 0x0019, low byte and bits 8-14), then the
// frame length at 0x4000 / 0x5000.
HwList ExposureList13AD(const uncooled_a::ShutterTiming& timing);

// The code twice: 0x0600 / 0x0601 and 0x0602 / 0x0603 (low byte, bits 8-11).
HwList GainList13AD(uint32_t gain_percent);

// The level / 4 deep, x 4 at 8 bits (16 bits), twice: 0x0080 / 0x0081 and 0x0082 / 0x0083.
uint16_t BlackLevel13AD(uint32_t level, bool deep);
HwList BlackLevelList13AD(uint32_t level, bool deep);

// The line length of a speed level on a USB 3 or other record, readout and depth; levels
// past 2 take level 2's, readouts past 2 readout 0's.
uint32_t LineLength13AD(uint16_t level, bool usb3, uint8_t mode, bool deep);
// The sensor's line period of a readout for line length L: deep 4000, 2480, 1600; at 8 bits
// 2380, 1224 at L 1224 (else 1500), 840 at L 840 (else 900).
uint32_t LinePeriod13AD(uint8_t mode, bool deep, uint32_t line_length);
// The period at 0x1C02 / 0x1C03, then the camera's 0x1E00 = 6000 and 0x8000 = L.
HwList LineTimingList13AD(uint32_t period, uint32_t line_length);

// The window of a `w` x `h` region at column `x` (from the readout's right edge) and row
// `t`: the sensor's twelve window pairs (start, width and rows of both axes), then the
// processor's 0xA200 = w / 4, 0xA400 = h, 0xA600 = 4 and the readout's offset at 0xA800.
HwList WindowList13AD(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t t);

// Columns on 16, rows on 8, at least 32 x 32 inside the readout's frame; all zero the
// whole frame.
RoiRect AlignRoi13AD(const RoiRect& rect, int32_t width, int32_t height);

// The readout's word at 0x2000 (0, 1 or 2; any other readout 0) and its 53-row table.
uint16_t ModeWord13AD(uint8_t mode);
std::span<const ListTriple> ModeTable13AD(uint8_t mode);

// The still switch's exposure: t x f(from) / f(to), truncated, with f 2 in the 2 x 2
// readout (any index with a bit outside 0x02) and 1 in the others.
uint32_t ModeSwitchExposure13AD(uint32_t time_us, uint8_t from, uint8_t to);

// The sensor's two start tables (38 and 10 rows), sent in one bulk request each.
std::span<const ListTriple> StartTable13AD(bool second);

// ---- Driver ----------------------------------------------------------------------------

class C13AD : public uncooled_a::UncooledModel<C13AD>, public StepHooks {
 public:
  C13AD(const Row13AD& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~C13AD() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT SetBlackLevel(int32_t level) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // The readout's word and table (their failures not reported), then its whole window.
  void WriteReadoutMode();
  // The size kept, the window in one bulk request (not checked), then the speed with
  // force, which is answered.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t t);

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  uint8_t mode() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  // The readout's frame from the record (index 0's past the table).
  const OstrelResolution& ModeSize() const;

  const Row13AD& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine13AD};
  std::atomic<uint32_t> m_window_w{kInitialWindow13AD};
  std::atomic<uint32_t> m_window_h{kInitialWindow13AD};
};

}  // namespace ostrel::models::onboard_isp
