// The 1.3 MP and VGA cameras with 8-bit sensor register addresses (16-bit values) on
// the CCmos base, one class over their rows: A131 and 6131 (1280 x 1024, one global
// gain at 0x35), F130 (1280 x 1024 and its binned 640 x 512 and 320 x 256, four gains at
// 0x2B-0x2E, a register page at 0xF0) and 6035 (640 x 480 and 320 x 240, four gains,
// chip id 0x8243 at register 0x00). A131, 6131 and F130 read their sensor by request
// 0x12 and write it by 0x13; 6035 keeps the base's 0x0A and 0x0B. Vendor request 0x0A
// out (no data) selects the clocking of A131, 6131 and F130. No camera FPGA in the
// frame path: frames are width x height bytes, no trailer; no trigger.
//
// Not a row of another class here: these 1.3 MP and VGA sensors are no other class's;
// camera 6121 only borrows A131's global gain.
//
// Threads: the camera object serialises open, start, stop and settings; the rows are
// constant data and the class keeps no state of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/gain_codes.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

// Sensor clocks a microsecond and line length in clocks.
struct ClockA131 {
  uint16_t clocks_per_us = 24;
  uint16_t line = 0;
};

// The four-gain code function: q = x * mul / 100 is kept from `low` to 127, halved past
// 127 (+128) and quartered past 255 (+384) up to `top`; any other q gives `unity`.
struct QuadGainA131 {
  uint16_t mul = 0;
  uint16_t low = 1;
  uint16_t top = 511;
  uint16_t unity = 0;
  uint16_t green2 = 100;  // 0x2C takes g * green2 / 100
  uint16_t red = 100;     // 0x2D takes g * red / 100
};

enum class GainFormA131 : uint8_t {
  kGlobal,      // A131 (and 6121): q = g / 5 kept 1..64, q / 2 + 64 for 65..128, else 20
  kGlobal6131,  // q kept 1..31, q / 2 + 64 below 62, else 96
  kQuad,        // 0x2B..0x2E by `quad`
};

enum class SpeedFormA131 : uint8_t {
  kRequestOnOff,       // A131: request 0x0A index 1 at a level above 0, else 0
  kRequestBlanking,    // 6131: request 0x0A index 0, then 0x05 = 48 (level > 0) or 1472
  kRequestByLevel,     // F130: request 0x0A index 1, 2, 3 for levels 0, 1 and above
  kReadoutRegister,    // 6035: 0x0A = 2, 1, 0 for levels 0, 1 and above; always 0
};

struct RowA131 {
  std::string_view label;
  bool own_requests = true;  // reads by 0x12, writes by 0x13
  bool select_alternate = false;  // the USB open's interface-selection step
  bool page = false;              // 0xF0 = 0 before the exposure and gain writes
  bool clocks_by_index = false;   // clocks[index][level], else clocks[0][level]
  uint8_t levels = 2;             // levels with their own clock; higher ones take `other_level`
  uint8_t other_level = 0;
  ClockA131 clocks[2][3]{};
  GainFormA131 gain = GainFormA131::kGlobal;
  QuadGainA131 quad{};
  SpeedFormA131 speed = SpeedFormA131::kRequestOnOff;
  // The start, in order: the pipeline's first step (at index 0 where `start_index` is
  // clear), the chip id (where `chip_id`), `table` (a failure ends the start and is
  // answered), `window` (a failure ends it silently), the read-mode words of the index
  // (results unused), the pipeline's speed at the current level, `speed_wait_ms`, and
  // the legacy step 3, whose result is the start's. {register, value} words, register
  // 0xFFFF a sleep.
  bool start_index = true;
  bool chip_id = false;
  std::span<const uint16_t> table{};
  std::span<const uint16_t> window{};
  std::span<const uint16_t> modes[3]{};
  uint16_t speed_wait_ms = 0;
  std::span<const uint16_t> stop{};  // written whatever they answer
};

const RowA131& RowCModelA131();  // record 1092
const RowA131& RowCModel6131();  // 1180
const RowA131& RowCModelF130();  // 1113
const RowA131& RowCModel6035();  // 1177

inline constexpr uint16_t kChipId6035 = 0x8243;

// ---- Arithmetic (free functions) ------------------------------------------------------

// The clocking of (index, level).
ClockA131 ClockOfA131(const RowA131& row, uint8_t index, uint16_t level);
// The shutter lines of `time_us`: (t * K + L / 2) / L; 0 when the line length is 0 or the
// quotient passes 32 bits.
uint32_t ShutterLinesA131(uint64_t time_us, const ClockA131& clock);
// The shutter lines the exposure writes to 0x09 at (index, level), kept to 16 bits.
uint16_t ExposureLinesA131(const RowA131& row, uint8_t index, uint16_t level, uint32_t time_us);
// The global gain codes, q = g x 20 / 100 with gains below 100 % as 100 %: q up to 64 as it
// is and halved up to 128 (64 + q / 2), else 20; on 6131 q up to 31, halved below 62, else 96.
inline constexpr SegmentGain kGlobalGainCodeA131{.floor = 100,
                                             .scale = 20,
                                             .segments = {{{.first = 1, .last = 64, .base = 0, .shift = 0},
                                                           {.first = 65, .last = 128, .base = 64, .shift = 1},
                                                           {},
                                                           {},
                                                           {}}},
                                             .count = 2,
                                             .beyond = 20};
inline constexpr SegmentGain kGlobalGainCode6131{.floor = 100,
                                             .scale = 20,
                                             .segments = {{{.first = 1, .last = 31, .base = 0, .shift = 0},
                                                           {.first = 0, .last = 61, .base = 64, .shift = 1},
                                                           {},
                                                           {},
                                                           {}}},
                                             .count = 2,
                                             .beyond = 96};
uint16_t QuadCodeA131(const QuadGainA131& quad, uint32_t x);
// The gain rows in the order (page,) 0x2B, 0x2C, 0x2D, 0x2E, or 0x35 alone.
HwList GainListA131(const RowA131& row, uint16_t gain);

class CModelA131 : public CCmos, public PlUsb<CModelA131> {
 public:
  CModelA131(const RowA131& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelA131() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  uint8_t GetReadRequest() override { return m_row.own_requests ? 0x12 : CCmos::GetReadRequest(); }
  uint8_t GetWriteRequest() override { return m_row.own_requests ? 0x13 : CCmos::GetWriteRequest(); }
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  const RowA131& row() const { return m_row; }

 private:
  HRESULT ClockRequest(uint16_t index);
  HRESULT WriteWords(std::span<const uint16_t> words, bool stop_at_failure);
  HRESULT CheckChipId6035();

  const RowA131& m_row;
  int m_resolution_link = 0;
};

}  // namespace ostrel::models::cmos_b
