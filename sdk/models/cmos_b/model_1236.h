// Camera 1236 on the C2630 base: the 5.1 MP sensor of cameras 1187 and F510 behind the
// older interface chip, on a USB 2 record. Its window table, clock multipliers, exposure
// factors, start table, colour gains and 8-bit look-up table are camera 120F's on its USB 2
// record, so the class is 120F's with its own frame row; 0x18 in the high byte of
// register 0x00 is waited for at every sensor start, for at most 2 s.
//
// A region restarts the sensor for its window. Unlike 120F's, a region whose identity never
// comes logs the time-out and still runs the closing steps (the exposure and gain again,
// the sensor's restart 0x0B = 1 and legacy step 3), so the stream the restart held goes on.
//
// Threads: as CModel120F; the region's result is written where the region is written
// (the grab thread while streaming): a relaxed atomic.
#pragma once

#include <atomic>
#include <string>

#include "models/common/model_120f.h"

namespace ostrel::models::cmos_b {

const cmos_a::OlderBridgeRow& RowCModel1236();  // record 1055

class CModel1236 : public cmos_a::CModel120F {
 public:
  CModel1236(const cmos_a::OlderBridgeRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1236() override;

  void WriteRoiRegisters(const RoiRect& rect) override;
  // The first failure of the identity wait (0x8007001F), the restart and legacy step 3.
  HRESULT ApplyRoi(const RoiRect& rect);

  HRESULT region_result() const { return m_region_result.load(std::memory_order_relaxed); }

 private:
  std::atomic<HRESULT> m_region_result{S_OK};
};

}  // namespace ostrel::models::cmos_b
