// The 16 MP cameras 1168 (also 1169) and 11C8 (11C9) on the CSonyCmos base, one class over
// their rows. The open waits up to 2 s for camera identity 0x1200 at 0xFFFF. The start
// wakes the sensor, selects the readout mode, writes the window (whose forced speed
// writes the line length and the exposure), finishes the mode and starts the frame
// output. Frames are the format's byte count plus 4; a still reads twice. Stop: frame
// output 0, sensor 0x0000 = 0.
//
// Not a row of CModel113E (same sensor and base): a depth change reprograms the full
// modes, a still restarts the sensor, the window follows the depth.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and touches none of the fields. The line length and window height are
// relaxed atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/csony.h"
#include "models/cmos_b/model_1168_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

// Sensor rows of `rows` as register pairs, FPGA rows as camera registers (request 0x0B),
// waits by the host clock. `stop_at_failure`: the first failure ends the list; else every
// row runs. Answers the first failure or the last write's result.
HRESULT WritePairRows(CUsb& usb, const HwList& rows, bool stop_at_failure = false);

struct Row1168 {
  std::string_view label;
  Kind1168 kind = Kind1168::k1168;
};

const Row1168& RowCModel1168();  // records 1037, 1038
const Row1168& RowCModel11C8();  // 1039, 1040

class CModel1168 : public CSonyCmos, public PlUsb<CModel1168> {
 public:
  CModel1168(const Row1168& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1168() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override { (void)ApplyRoi(rect); }
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // The region write with its result: all zero is the whole frame of the current mode.
  HRESULT ApplyRoi(const RoiRect& rect);
  // Stores the window, writes its rows, then the forced speed (line length and exposure),
  // whose result it answers.
  HRESULT SetReadoutWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint16_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }
  bool usb3() const;
  bool deep() const { return PlbIsHighDepth(); }

 private:
  HRESULT SensorStartup();
  HRESULT WriteRows(const HwList& rows, bool stop_at_failure = false) { return WritePairRows(*this, rows, stop_at_failure); }
  uint8_t Index() const { return uint8_t(m_resolution_link); }

  const Row1168& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{kStartLine1168};
  uint16_t m_window_w = 0, m_window_x = 0, m_window_y = 0;
  std::atomic<uint16_t> m_window_h{kStartHeight1168};
};

}  // namespace ostrel::models::cmos_b
