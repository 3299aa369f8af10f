// Cameras 14FF (colour) and 1500 (monochrome): one 1920 x 1080 sensor behind the FPGA of
// the CMOS cameras, reached through the FPGA's bridge registers 0x1002-0x1006 (value =
// sensor register << 8 | data; the register map of camera 132A's sensor). The FPGA runs
// the frames: output 0x0A00 (0 stops, 0xFFFF runs, n sends n frames), frame length
// 0x4000 / 0x5000, line length 0x8000 in 27 MHz clocks, window 0xA200-0xA800, frame size
// 0x5A00-0x5E00, frame-memory flush 0xB200, realtime 0xB600, LED 0xC000. Beyond exposure,
// gain, speed and region: the transfer depth (request 0x22), the software trigger with
// the frame count, conversion gain, black level, the ST4 guide port (requests 0x82-0x86)
// and the LED. The open waits for FPGA identity 0x462A (50 ms apart, 30 tries or 2 s)
// and reads the FPGA version, which tells whether a tail light is fitted. Deep samples
// arrive with their nibbles turned and are turned back after each whole frame.
//
// The class is one over two rows: the cameras differ only in their records.
//
// Not a row of CModel10FF, which shares its FPGA map and bridge: no legacy generation, and
// the LED, the tail light and an identity (0x462A) of its own.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs
// on the grab thread while a software trigger may come from the caller's. The fields
// the settings share (line length, window, realtime flag) are relaxed atomics: auto
// exposure runs the exposure on the pipeline thread while the speed setter may change
// the line length.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/frame_row.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

// ---- Arithmetic ----------------------------------------------------------------------

inline constexpr uint16_t kFpgaId14FF = 0x462A;
inline constexpr uint32_t kWidth14FF = 1920;
inline constexpr uint32_t kHeight14FF = 1080;
inline constexpr uint32_t kStartLineLength14FF = 3400;
inline constexpr uint16_t kTailLightVersion14FF = 0x0101;  // the first FPGA with a tail light

// FPGA {register, value} words.
template <size_t kPairs>
using FpgaWords = std::array<uint16_t, 2 * kPairs>;

// The exposure of `time_us` at line length `line_length` in a window `height` lines
// high: lines, the shutter the sensor counts from the frame's end, the frame length,
// and the seven pairs (hold, the shutter's three bytes, frame length, release).
struct Exposure14FF {
  uint32_t lines = 0;
  uint32_t shutter = 0;
  uint32_t frame = 0;
  FpgaWords<7> words{};
};
Exposure14FF Exposure14FFOf(uint32_t time_us, uint32_t line_length, uint32_t height);

// The gain word of sensor register 0x14 (0.3 dB steps) for `percent`.
uint16_t GainWord14FF(uint16_t percent);

// The line length of speed level `level`, doubled for deep samples.
uint16_t LineLength14FF(uint16_t level, bool deep);

// The FPGA's realtime switch and frame size in 4-pixel groups of a `width` x `height`
// window.
FpgaWords<4> FrameSize14FF(uint32_t width, uint32_t height, bool realtime);

// The black level `level` (in units of the deepest format) as the sensor's 9-bit value
// in registers 0x0A / 0x0B between hold and release.
FpgaWords<4> BlackLevel14FF(uint32_t level, bool deep);

// The sensor window (eight rows) and the FPGA's output window (four) of a `width` x
// `height` window at (`x`, `y`); all 16-bit.
FpgaWords<12> Window14FF(uint16_t width, uint16_t height, uint16_t x, uint16_t y);

// The guide pulse of `duration_ms` in `direction` (0-3, 4 stops): request 0x82 +
// direction, the pulse counted in half milliseconds as 30-unit steps (value) and the
// rest (index). False, with nothing to send, for a direction above 4, a pulse of 0 ms
// in a direction, or a pulse whose steps do not fit the 16-bit value.
struct GuideRequest14FF {
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  friend bool operator==(const GuideRequest14FF&, const GuideRequest14FF&) = default;
};
bool GuideRequest14FFOf(uint32_t direction, uint32_t duration_ms, GuideRequest14FF& out);
// The longest pulse the request carries: 0xFFFF steps of 15 ms and 14.5 ms more.
inline constexpr uint32_t kLongestGuide14FF = (0xFFFFu * 30 + 29) / 2;

// The region the window takes: edges on 16-pixel multiples, at least 368 x 304, grown
// toward the side with room; all zero is the whole frame. Negative coordinates count as 0.
RoiRect AlignRoi14FF(const RoiRect& in);

// The sensor's start-up tables: the base table (49 rows) and the second table (10 rows),
// {register, value} words, register 0xFFFF a wait.
std::span<const uint16_t> BaseTable14FF();
std::span<const uint16_t> SecondTable14FF();

// ---- Rows ----------------------------------------------------------------------------

struct Row14FF {
  std::string_view label;  // the frame row's label in this folder's frame rows
};
const Row14FF& RowCModel14FF();  // record 460
const Row14FF& RowCModel1500();  // record 461
// The open: request 0x0C at 0xFFFF until FPGA identity 0x462A, then the version word.
extern const OpenForm kOpen14FF;

// ---- Driver --------------------------------------------------------------------------

class CModel14FF : public CCmos, public PlUsb<CModel14FF>, private StepHooks {
 public:
  CModel14FF(const Row14FF& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel14FF() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) override;
  HRESULT SetTaillight(int32_t on) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // The window: sensor and FPGA window, then the speed (line length, frame size and
  // exposure for it) and a flush, whose result it answers.
  HRESULT ProgramWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y);

  // What tests read back.
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_height.load(std::memory_order_relaxed); }
  uint16_t fpga_version() const { return m_version; }

 private:
  HRESULT InitSensor();
  HRESULT DepthRequest(uint16_t value, uint16_t index);
  HRESULT Led(int32_t state);
  // StepHooks: the conversion gain and the bodies the start-up runs.
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const FrameRow& m_frame;
  int m_resolution_link = 0;
  uint16_t m_version = 0;  // written by the open only
  std::atomic<uint32_t> m_width{kWidth14FF};
  std::atomic<uint32_t> m_height{kHeight14FF};
  std::atomic<uint32_t> m_line_length{kStartLineLength14FF};
  std::atomic<uint8_t> m_realtime{0};
};

// One class over both rows.
using CModel1500 = CModel14FF;

}  // namespace ostrel::models::cmos_a
