// The 3.1 MP cameras with the 16-bit-register sensor on the CCmos base: C310 (also D310)
// and 3310 (4310), one class over their rows (2048 x 1534 and 1024 x 770), and the
// 1920 x 1080 crop 3312 (4312: 1920 x 1080 and 1280 x 720, its frames four rows longer
// where its window reads them, no newer-firmware byte). The sensor
// owns the frame timing (model_c310_arithmetic.h); the start writes the power-up and clock
// table, the window and line length, then the forced speed writes the clock multiplier and
// the exposure. A still switches resolution, line length and the slowest clock and
// recomputes the exposure at level 0; its end restores the level's clock.
//
// Not a row of CModelB310 (the sensor's older shape): the speed writes the clock
// multiplier, a still takes the slowest clock, and the timing is the sensor arithmetic's.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and reads only the newer-firmware flag (atomic). The line-length fields
// are relaxed atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/model_c310_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowC310 {
  std::string_view label;
  KindC310 kind = KindC310::kC310;
};

const RowC310& RowCModelC310();  // records 1098, 1099
const RowC310& RowCModel3310();  // 1151, 1152
const RowC310& RowCModel3312();  // 1153, 1154

class CModelC310 : public CCmos, public PlUsb<CModelC310> {
 public:
  CModelC310(const RowC310& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelC310() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  // What tests read back.
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  bool newer_firmware() const { return m_newer.load(std::memory_order_relaxed); }
  bool usb3() const;

 private:
  HRESULT WriteShutterWidth(uint32_t time, uint16_t level);
  void SetLineLength();
  void SetResolutionWindow();
  HRESULT WriteStartTable();

  const RowC310& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{2300};
  std::atomic<uint32_t> m_written{2300};
  std::atomic<bool> m_newer{false};
};

}  // namespace ostrel::models::cmos_b
