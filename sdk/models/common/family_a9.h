// Family A9: the cooled 5280 x 3956 colour camera with five readouts (full, a 3952-wide
// square, 2 x 2, 3 x 3 and 9 x 9 line reduction), on the first board (CTecA9Color) and on
// the fourth board revision with the I/O mix-in (CTecA9ColorRev4).
//
// Both boards count the exposure in 1/36 us lines with a two-line minimum and write the
// same sensor tables. The first board writes every register singly, holds the stream
// (0xE800) around its window and packs lines in 512-byte blocks; a single triggered
// frame above 5 s runs a sequence on 0xE600 / 0xB600 / 0xB800 and leaves a flag that the
// next trigger clears with a 0xB800 pulse. The fourth revision sends tables as bulk
// triples, keeps frames in its frame memory, starts the stream in StartSensor, switches
// its readout in place for stills and runs its long frame on 0x1F03 with a flush.
//
// Not a row for cooled_b's TB45 (family_5280.h), which sends this family's start,
// conversion-gain and window lists: TB45 triggers by its frame counter 0x0A00 with the long
// sequence armed until any trigger, where A9's first board holds the stream at 0xE800 and
// clears the long flag with a 0xB800 pulse; the fourth revision's frame memory, in-place
// still readout and I/O mix-in (CTecA9Io) are A9's alone.
//
// Threads: not locked; the camera object serialises the settings. The exposure may run
// on the pipeline's thread while the caller changes speed or window: the members those
// paths share are relaxed atomics, each read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "base/sensor/cio_usb.h"
#include "models/common/cooled_model.h"
#include "models/common/sensor_5280_modes.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_a {

enum class A9Board : uint8_t { kFirst, kRev4 };

struct A9Row {
  FrameRow frame;
  A9Board board = A9Board::kFirst;
};

extern const A9Row kCTecA9Color;
extern const A9Row kCTecA9ColorRev4;

// A single triggered frame longer than this runs the long sequence.
inline constexpr uint32_t kA9LongSingleUs = 5000000;
// The fourth revision's I/O clock, ticks per microsecond.
inline constexpr double kA9IoClock = 49.005;

// ---- Arithmetic ------------------------------------------------------------------------

// The line length of speed `level` at resolution `index` (doubled for deep samples).
uint32_t A9LineLength(A9Board board, bool usb3, uint8_t index, bool deep, uint16_t level);

struct A9Exposure {
  uint32_t lines = 0;  // c, at least 2
  uint32_t frame = 0;  // V
  uint32_t shutter = 0;  // S
  HwList list;  // sensor 0x0207, 0x0208, then V high and low
};
// The exposure of `time_us` at line length `line` for a window `height` rows high at
// resolution `index`. A line length of 0 counts as no lines (then `min_lines`: the
// first board's two, one on the uncooled camera with this sensor).
A9Exposure A9ExposureOf(A9Board board, uint32_t time_us, uint32_t line, uint32_t height, uint8_t index,
                        uint32_t min_lines = 2);

// 4095 - 409500 / g: in integers on the first board, in double precision on the fourth
// revision (gains below 100 % as 100 %).
uint16_t A9GainCode(A9Board board, uint16_t gain_percent);
HwList A9GainList(A9Board board, uint16_t gain_percent);
// The conversion-gain table of the three largest readouts (8 sensor rows).
HwList A9ConversionGainList(bool high);
// The black level (v, or v x 16 + 8 at 8 bits): sensor 0x024A and 0x024B.
HwList A9BlackLevelList(uint16_t level, bool deep);

// The region rule: first board an even-row, 8-pixel grid at least 32 x 32; fourth
// revision a 4-row, 16-pixel grid at least 256 x 32; all zero the whole readout.
RoiRect A9AlignRoi(A9Board board, const RoiRect& rect, uint32_t width, uint32_t height);

// The window rows of readout `index`: the sensor's rows and the FPGA's output window.
HwList A9WindowList(A9Board board, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The readout's sensor table (the fourth revision's with its readout register).
HwList A9ModeList(A9Board board, uint8_t index);

// The start-up's sensor rows: the first board's 21 (`first_board_rows`), or the nine
// both boards write.
HwList A9StartList(bool first_board_rows);

// ---- First-board bodies ------------------------------------------------------------------
// The uncooled camera on this sensor and board (uncooled_b's CModel12CD) runs the same
// start-up, trigger, flush and window writer; it reaches them here.

struct A9Byte {
  uint16_t reg;
  uint8_t data;
};

// A readout table of N rows: `head` (the board's own rows), then the rest of the
// sensor's mode-table registers in their order (sensor_5280_modes.h: the rows whose
// values the cameras show take them, the sensor's trims the same values as the 5280
// cameras' tables; the binned tables leave out the full modes' rows), the low
// conversion-gain pair (0x03DE = `low_cg`, 0x03DF = 0x01) and the six conversion-gain
// rows 0x0500-0x050D = 0 last.
inline constexpr uint16_t kA9CgTail[] = {0x0500, 0x0502, 0x050A, 0x050B, 0x050C, 0x050D};
template <size_t N>
constexpr std::array<A9Byte, N> A9ModeTable(std::span<const A9Byte> head, uint8_t low_cg, bool binned) {
  std::array<A9Byte, N> t{};
  size_t i = 0;
  for (const A9Byte& b : head) t[i++] = b;
  for (const uint16_t reg : cooled_b::kModeRegisters5280) {
    if (binned && cooled_b::FullModesOnly5280(reg)) continue;
    bool in_head = false;
    for (const A9Byte& b : head) in_head = in_head || b.reg == reg;
    if (in_head) continue;
    uint8_t value = cooled_b::Placeholder5280(reg);
    for (const cooled_b::KnownRow5280& k : cooled_b::kKnownRows5280)
      if (k.reg == reg) value = binned ? k.binned : k.full;
    t[i++] = {reg, value};
  }
  t[i++] = {0x03DE, low_cg};
  t[i++] = {0x03DF, 0x01};
  for (const uint16_t r : kA9CgTail) t[i++] = {r, 0x00};
  return t;
}
HwList A9SensorList(std::span<const A9Byte> rows);

// The first board's start-up as steps, and the bodies and sources its hooks answer.
namespace a9_first {
inline constexpr uint16_t kBodyStart21 = 1;
inline constexpr uint16_t kBodyStart9 = 2;
inline constexpr uint16_t kBodyModeSetup = 3;
inline constexpr uint16_t kBodyConversionGain = 4;
inline constexpr uint16_t kBodyRun = 5;
inline constexpr uint8_t kSrcConversionGain = 1;  // 1 while the conversion gain is high
inline constexpr uint8_t kSrcSmallIndex = 2;      // 1 at resolution index 2 or below
}  // namespace a9_first
std::span<const Step> A9FirstInitSteps();

// Sensor rows one by one through the sensor write (FPGA rows through WriteRegister);
// the first failure ends them.
HRESULT WriteSensorRowsA9(CUsb& usb, const HwList& rows);

// The first board's window rows of readout `index`, then the line packing inside the
// stream hold (0xE800). Results not looked at: the caller's speed set follows.
void WriteWindowA9First(CUsb& usb, uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool deep);

// The first board's counted trigger with the exposure in force `exposure_us`: a single
// frame above 5 s runs the long sequence and sets `long_exposure`; any other trigger
// clears it, with the 0xB800 pulse when it was set (a single frame always pulses).
HRESULT TriggerA9First(CUsb& usb, uint16_t count, uint32_t exposure_us, bool& long_exposure);

// The first board's flush: 0xE800 = 1 in the guarded form, 1 ms, stream reset, 30 ms,
// 0xE800 = 0, 1 ms; the first failure, the release sent on every exit.
HRESULT DdrFlushA9First(CUsb& usb);

// ---- Driver ----------------------------------------------------------------------------

class CTecA9 : public CooledModel<CTecA9> {
 public:
  CTecA9(const A9Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA9() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT DdrFlush() override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What CooledModel calls ---------------------------------------------------------
  BoardControls Controls() const;
  HRESULT InitSensor();
  void ShutdownCamera();

  // ---- Family operations ---------------------------------------------------------------
  HRESULT WriteModeSetupA9();
  HRESULT SetSensorWindowA9(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

  // What tests read back.
  const A9Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long_exposure; }
  uint16_t ring_depth() const { return m_ring_depth; }

 private:
  class Steps;
  bool Rev4() const { return m_row.board == A9Board::kRev4; }
  uint8_t Index() const { return uint8_t(m_resolution); }
  HRESULT WriteSensorRows(const HwList& rows);
  HRESULT WriteConversionGainTable();
  HRESULT TriggerFirst(uint16_t count);

  const A9Row& m_row;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_w;
  std::atomic<uint32_t> m_window_h;
  uint32_t m_window_x = 0;
  uint32_t m_window_y = 0;
  bool m_long_exposure = false;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_byte = 0;
};

// The fourth revision: the same driver with the camera's I/O block.
class CTecA9Io : public CTecA9, public CIoUsb {
 public:
  CTecA9Io(const A9Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTecA9Io() override;
};

}  // namespace ostrel::models::cooled_a
