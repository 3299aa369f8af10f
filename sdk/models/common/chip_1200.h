// The two colour cameras on the 0x12xx sensors: Ua20 (chip id 0x1200; 4000 x 3000 and the
// binned 2048 x 1080) and Ua25 (chip id 0x1252 or 0x1200; 5200 x 3888, 2 x 2 and 3 x 3
// binned). Every sensor register is written by its 16-bit address with one data byte
// through the camera's window (0x1000 | address >> 8, (address & 0xFF) << 8 | data); the
// camera itself keeps frame length 0x4000 / 0x5000, line length 0x8000, the stream switch
// 0x0A00 (1 runs, 0 stops), the readout mode 0x2000 and Ua25's window 0xA200-0xA800.
// Neither has a region of interest, a trigger input or a thermometer. One class over
// two rows: the rows carry the start, still and stop sequences, the line lengths, the
// frame bases of the exposure and the gain law.
//
// Not a row of COc12xx (onboard_isp/chip_1252_isp.h), whose Oc27 and Oc29 run Ua25's lists,
// exposure and gain: these have no processor set-up and no region, their trailers follow
// the frame row's version forms where those end every frame in the 60-byte trailer, and
// Ua20's still entry and Ua25's readout-mode body are this class's own.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or depth: the
// line length is a relaxed atomic, read once per call.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {

// ---- The 0x12xx sensor's own tables -----------------------------------------------------

// What the sensor of Ua20 takes at every start, on every camera built on it (the colour
// camera with on-camera processing on the 0x226A board too): its registers through the
// camera's window, the readout-mode bytes of the full and the binned readout, the mode
// list around them and the analogue tables G1 and G2.
namespace sensor1200 {

// A sensor register through the camera's window, as a row of a host-pair table: the same
// request WriteSensorReg8 sends.
constexpr ListTriple S8(uint16_t reg, uint8_t data) {
  return step::Pair(uint16_t(0x1000 | reg >> 8), uint16_t((reg & 0xFF) << 8 | data));
}

// A sensor table built row by row, so runs of zeros stand as ranges.
template <size_t kRows>
struct SensorTable {
  std::array<ListTriple, kRows> rows{};
  size_t count = 0;
  constexpr SensorTable& Set(uint16_t reg, uint8_t data) {
    rows[count++] = S8(reg, data);
    return *this;
  }
  constexpr SensorTable& Zeros(uint16_t first, uint16_t last) {
    for (uint16_t reg = first; reg <= last; ++reg) Set(reg, 0x00);
    return *this;
  }
  constexpr SensorTable& Pause(uint16_t ms) {
    rows[count++] = step::Sleep(ms);
    return *this;
  }
};

// The readout-mode bytes at 0x0003, 0x0004, 0x0005 and 0x00B6.
constexpr std::array<ListTriple, 4> ReadoutModeRows(bool binned) {
  return {S8(0x0003, binned ? 0x33 : 0x00), S8(0x0004, binned ? 0x89 : 0x00), S8(0x0005, binned ? 0x4D : 0x07),
          S8(0x00B6, binned ? 0x67 : 0x47)};
}

// The mode list: 0x0012 = 0, the readout-mode bytes, 0x0045 = 0 where the camera leaves
// the black level at 0 (`kBlackLevel`), then 0x0352, 0x0353, 0x0356 and 0x0357.
template <bool kBlackLevel>
constexpr std::array<ListTriple, kBlackLevel ? 10 : 9> ModeList(bool binned) {
  std::array<ListTriple, kBlackLevel ? 10 : 9> l{};
  size_t n = 0;
  l[n++] = S8(0x0012, 0x00);
  for (const ListTriple& t : ReadoutModeRows(binned)) l[n++] = t;
  if constexpr (kBlackLevel) l[n++] = S8(0x0045, 0x00);
  for (const ListTriple& t : {S8(0x0352, 0x3C), S8(0x0353, 0x00), S8(0x0356, 0x3B), S8(0x0357, 0x00)}) l[n++] = t;
  return l;
}

inline constexpr ListTriple kTableG1[] = {
    S8(0x004D, 0x10), S8(0x0054, 0x04), S8(0x0057, 0x24), S8(0x0210, 0x0A), S8(0x0211, 0x00), S8(0x0212, 0x31),
    S8(0x0213, 0x01), S8(0x021C, 0x64), S8(0x021D, 0x00), S8(0x021E, 0xEF), S8(0x021F, 0x00), S8(0x0222, 0x30),
    S8(0x0223, 0x01), S8(0x0313, 0x10), S8(0x0366, 0x01), S8(0x0371, 0x01), S8(0x0528, 0x0F), S8(0x0529, 0x0F),
    S8(0x052C, 0x1F), S8(0x052D, 0x01), S8(0x052E, 0x04), S8(0x0534, 0x10), S8(0x057A, 0x0B), S8(0x057B, 0x00),
    S8(0x057D, 0x0A), S8(0x057E, 0x00), S8(0x0582, 0x07), S8(0x0617, 0x10), S8(0x0650, 0x00), S8(0x065C, 0x07),
    S8(0x0700, 0x19), S8(0x0701, 0x19), step::Sleep(5)};
static_assert(std::size(kTableG1) == 33);

inline constexpr auto kTableG2 = [] {
  SensorTable<48> t;
  t.Set(0x0006, 0x00).Set(0x0007, 0x00).Set(0x001A, 0x00).Set(0x0026, 0x74).Set(0x0027, 0x74).Set(0x0028, 0x74);
  t.Set(0x007E, 0x20).Set(0x007F, 0x01);
  t.Zeros(0x0080, 0x0087).Zeros(0x0095, 0x009C).Zeros(0x00B7, 0x00CC);
  t.Set(0x00CE, 0x0E).Pause(5);
  return t;
}();
static_assert(kTableG2.count == 48);

}  // namespace sensor1200

// Ua25's open: either chip id at 0xFFFF, read at once and every 30 ms for 2 s, then the
// version word at 0xFEFF, whose read decides the open.
inline constexpr uint16_t kChipId1252 = 0x1252;
extern const OpenForm kOpenUsb1252;

enum class GainLaw1200 : uint8_t {
  kIntegerQuotient,  // Ua20: -204800 / g and (2048 - 204800 / g) >> 8 in integers
  kDoubleQuotient,   // Ua25: v = trunc(2048 - 204800 / g), v & 0xFF and (v >> 8) & 7
};

// The line lengths of one link: [level 0-2][resolution 0-2].
using LineTable1200 = std::array<std::array<uint16_t, 3>, 3>;

struct Row1200 {
  FrameRow frame{};
  uint32_t initial_line = 0;
  // The exposure: lines = (t x 72 + kL / 2) / (kL) at line length L, counted back from V0
  // (`frame_at_special` at `special_index`, else `frame_base`) with margin 10; the frame
  // length never passes `frame_limit`.
  uint32_t line_factor = 1;
  uint32_t frame_base = 0;
  uint32_t frame_at_special = 0;
  uint8_t special_index = 0;
  uint32_t frame_limit = 0xFFFFFFFFu;
  GainLaw1200 gain = GainLaw1200::kIntegerQuotient;
  // Line lengths on USB 3 and other links; levels past 2 take `fast` (0: the level-2 row)
  // and indices past 2 the last column.
  LineTable1200 usb3{};
  LineTable1200 usb2{};
  uint16_t fast = 0;
  bool version_each_call = false;  // the FPGA version read anew (else the open's word)
  std::span<const Step> start{};
  std::span<const Step> still{};
  std::span<const Step> stop{};
};

extern const Row1200 kUa20;
extern const Row1200 kUa25;

// ---- Arithmetic -----------------------------------------------------------------------

// The row's line length of `level` at `resolution` on a USB 3 or other link; doubled at
// high depth off USB 3.
uint32_t LineLength1200(const Row1200& row, uint16_t level, bool usb3, uint8_t resolution, bool deep);

// The row's exposure of `time_us` at line length `line_length` in `resolution`.
ShutterTiming Exposure1200(const Row1200& row, uint32_t time_us, uint32_t line_length, uint8_t resolution);

// The shutter's two sensor bytes at 0x000B / 0x000C, then the frame length at
// 0x4000 / 0x5000.
HwList ExposureList1200(const ShutterTiming& timing);

// The gain's two sensor bytes at 0x0009 and 0x000A by the row's law (gains below 100 %
// taken as 100 %).
HwList GainList1200(GainLaw1200 law, uint32_t gain_percent);

// Ua25's readout mode of `resolution`: 0x2000 (0 for indices other than 1 and 2) and
// the five sensor bytes 0x0003-0x0007.
HwList ReadoutModeList1252(uint8_t resolution);

// The camera-window constants of one readout index: the width divisor of an FPGA outside
// 0x0500-0x0FFF (a current one counts in fours), and the offsets 0xA600 / 0xA800 on a
// current and an older FPGA.
struct WindowOffsets1252 {
  uint16_t old_divisor;
  uint16_t column_new, column_old;
  uint16_t row_new, row_old;
};
// By index 0-2; other indices take index 0's.
using WindowTable1252 = std::array<WindowOffsets1252, 3>;
inline constexpr WindowTable1252 kWindowUa25 = {{{10, 34, 12, 40, 40}, {6, 16, 11, 14, 14}, {4, 11, 11, 14, 14}}};

// The camera window of a `w` x `h` resolution: 0xA200 = w / 4 (an FPGA outside
// 0x0500-0x0FFF: w / 10 at index 0, w / 6 at index 1), 0xA400 = h, and the offsets
// 0xA600 / 0xA800 of the index from `offsets` (Ua25's by default).
HwList WindowList1252(uint8_t resolution, uint32_t w, uint32_t h, uint16_t version,
                      const WindowTable1252& offsets = kWindowUa25);

// Bodies the start, still and stop lists of the rows call by number; a driver running a
// row's lists answers them.
inline constexpr uint16_t kBody1200Speed = 1;        // the pipeline's speed at the current level, forced
inline constexpr uint16_t kBody1200ReadoutMode = 2;  // Ua25's readout mode, window and speed
inline constexpr uint16_t kBody1200StillEntry = 3;   // Ua20's line length and exposure entering still capture

// ---- Driver ----------------------------------------------------------------------------

class CUa1200 : public UncooledModel<CUa1200>, public StepHooks {
 public:
  CUa1200(const Row1200& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa1200() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // Ua25: the readout mode, the camera window of the resolution and the speed again.
  HRESULT WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row1200& row() const { return m_row; }
  uint8_t resolution() const { return uint8_t(m_resolution_link); }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  // Every row of `list` through WriteRegister whatever the one before answered; the
  // last row's answer.
  HRESULT SendEach(const HwList& list);
  // The still entry's line length and exposure (Ua20).
  HRESULT EnterStill();

  const Row1200& m_row;
  std::atomic<uint32_t> m_line_length;
  bool m_still_on = false;  // while a still switch enters still capture
};

}  // namespace ostrel::models::uncooled_a
