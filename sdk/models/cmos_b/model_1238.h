// Camera 1238 (record 1049): the 1280 x 960 line-count exposure sensor of 11FC and 1207
// behind the C2630 interface chip, which crops a 4-pixel margin off a sensor window 8
// pixels larger each way. The sensor's arithmetic and tables are 11FC's (model_11fc.h);
// the line lengths by speed level are 6000, 3000 and 1900 (1900 above). No chip id, no
// FPGA; frames are width x height bytes in the chip's packets. Two resolutions: 1280 x
// 960 and 1280 x 720.
//
// The start: the packet format, legacy step 2 and the chip's older programme (the first
// failure ends it), soft reset, the sensor and analogue tables, the line length of the
// speed level with the exposure over it, the enlarged window, the chip's frame timing,
// then 0x3228 = 0.
//
// Not a row of CModel11FC (same sensor on CCmos): the C2630 base, whose programme, packet
// format and frame timing join the start and which crops a larger window.
//
// Threads: the camera object serialises open, start, stop and settings; the line lengths
// are relaxed atomics because auto exposure runs on the pipeline thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor_bases/c2630.h"
#include "models/common/bridge.h"
#include "models/cmos_b/model_11fc.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

// The camera's row of the sensor's rows: no preset line length, the gain as two writes.
const Row11FC& RowCModel1238();  // record 1049

// The interface chip's frame timing for an output of `width` x `height` at line length
// `line` (the one last written): crops 4 and 4, blankings line - width - 8 and 40, frame
// length height + 48.
cmos_a::BridgeTiming InterfaceTiming1238(uint16_t width, uint16_t height, uint16_t line);

class CModel1238 : public C2630, public PlUsb<CModel1238> {
 public:
  CModel1238(const Row11FC& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1238() override;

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
