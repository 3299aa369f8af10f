// The 1280 x 960 cameras with the line-count exposure sensor on the CCmos base, 11FC and
// 1207: one class over their rows. The sensor (16-bit addresses, 8-bit values) is written
// directly by the CMOS write request; no chip id, no FPGA. Frames are width x height
// bytes without a trailer. Two resolutions: 1280 x 960 and 1280 x 720.
//
// The start: soft reset, the sensor table, the analogue table, the window, the line
// length of the speed level (which re-applies the exposure), then 0x3228 = 0.
//
// Not a row of CModel1238, the same sensor behind the C2630 chip: a driver derives from
// its base, and 1238 adds the chip's programme, format and larger window.
//
// Threads: the camera object serialises open, start, stop and settings; the line lengths
// are relaxed atomics because auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/model_11fc_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct Row11FC {
  std::string_view label;
  uint32_t preset_line = 0;    // the base line length before any speed is set
  bool gain_as_list = true;    // 0x3E08/0x3E09 as one list; else two single writes
};

const Row11FC& RowCModel11FC();  // record 1058
const Row11FC& RowCModel1207();  // record 954

// The sensor table (121 pairs, 0xFFFF a sleep) and the analogue table that follows it.
std::span<const uint16_t> SensorTable11FC();
std::span<const uint16_t> AnalogueTable11FC();

// ---- What the sensor's drivers share (11FC and 1207 on CCmos, 1238 on C2630) ---------

// The line lengths a driver keeps: the base one of the speed level and the one last
// written to 0x320C-0x320D. Relaxed atomics: auto exposure runs on the pipeline thread.
struct LineLengths11FC {
  explicit LineLengths11FC(uint32_t preset) : base(preset) {}
  std::atomic<uint32_t> base{0};
  std::atomic<uint32_t> written{0};
};

// Soft reset (its result passed over) and 10 ms.
void SoftReset11FC(CCmos& cmos);
// The sensor table and the analogue table; the first failed write ends them and is answered.
HRESULT WriteSensorTables11FC(CCmos& cmos);
// The line length of speed `level` from `table`, kept as both line lengths and written as
// two single writes; answers the second.
HRESULT WriteSpeed11FC(CCmos& cmos, LineLengths11FC& lines, Speeds11FC table, uint16_t level);
// The exposure over the base line length: the line length first where the halving
// changed it (results passed over), then the lines and frame length as one list, answered.
HRESULT WriteExposure11FC(CCmos& cmos, LineLengths11FC& lines, uint32_t time_us);
// The gain as one list, or as two single writes answering the second.
HRESULT WriteGain11FC(CCmos& cmos, uint16_t percent, bool as_list);

class CModel11FC : public CCmos, public PlUsb<CModel11FC> {
 public:
  CModel11FC(const Row11FC& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel11FC() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  HRESULT InitSensor();

  uint32_t base_line() const { return m_lines.base.load(std::memory_order_relaxed); }
  uint32_t written_line() const { return m_lines.written.load(std::memory_order_relaxed); }
  const Row11FC& row() const { return m_row; }

 private:
  const Row11FC& m_row;
  int m_resolution_link = 0;
  LineLengths11FC m_lines;
};

}  // namespace ostrel::models::cmos_b
