// The 1280 x 960 cameras with the 0x2402 sensor and a table-driven start on the CCmos base,
// F132 and 6122: one class over their rows. Two resolutions: 1280 x 960 and the sensor's
// 2 x 2 mode, 640 x 480; stills run at the slowest speed. No FPGA; frames are width x
// height bytes.
//
// The start checks the chip id 0x2402 at register 0x3000 (five reads, 30 ms between): a
// camera with another sensor is not programmed as this one; the start ends with
// 0x8007001F and the time-out line, nothing written after it (the private flag 0x80000
// still accepts any id). Then the reset, the clock table, the set-up table and the window.
//
// Not a row of CModel1002 (same sensor): no region, trigger or flow request; the start
// runs its clock and set-up tables, and a still runs at level 0.
//
// Threads: the camera object serialises open, start, stop and settings; the stored line
// length (6122) is a relaxed atomic because auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/model_f132_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowF132 {
  std::string_view label;
  SpeedsF132 speeds = SpeedsF132::kF132;
  uint16_t divider = 5;       // 0x302A of the clock table
  uint32_t preset_line = 0;   // the stored line length before any speed (6122: 2100)
};

const RowF132& RowCModelF132();  // record 1112
const RowF132& RowCModel6122();  // record 1179

class CModelF132 : public CCmos, public PlUsb<CModelF132> {
 public:
  CModelF132(const RowF132& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelF132() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  HRESULT InitSensor();
  HRESULT SetReadoutWindow();
  // The exposure at speed `level` as 0x3012.
  HRESULT ExposureAt(uint32_t time, uint16_t level);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  const RowF132& row() const { return m_row; }

 private:
  const RowF132& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{0};
};

}  // namespace ostrel::models::cmos_b
