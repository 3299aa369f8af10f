// Camera B310: the older code shape of the 3.1 MP 16-bit-register sensor on the CCmos
// base (model_c310_arithmetic.h), at the full window and its 2 x 2-skipped read. The open
// runs only the legacy start step; the start powers the sensor up, writes its clock and
// start-up table and the window of the resolution, then the forced speed writes the line
// length and, through the pipeline, the exposure. Exposure counts 20 clocks a
// microsecond, truncated; the line length is the 0x300C value itself. Black level at
// 0x301E. No still readout of its own. Frames of width x height bytes on endpoint 2.
//
// Not a row of CModelC310 (same sensor and base): no still or clock multiplier; 20 clocks
// a microsecond, truncated, over the line length as written; a black level.
//
// Threads: the camera object serialises open, start, stop and settings. The line-length
// fields are relaxed atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/model_c310_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowB310 {
  std::string_view label;
};

const RowB310& RowCModelB310();  // record 1088

class CModelB310 : public CCmos, public PlUsb<CModelB310> {
 public:
  CModelB310(const RowB310& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelB310() override;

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
  HRESULT SetBlackLevel(int32_t level) override;

  // What tests read back.
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }

 private:
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{2000};
  std::atomic<uint32_t> m_written{2000};
};

}  // namespace ostrel::models::cmos_b
