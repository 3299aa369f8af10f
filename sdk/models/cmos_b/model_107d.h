// The 16 MP cameras with three fixed readout modes on the CSonyCmos base: 107D (also
// 107F) and 107C (107E), one class over their rows; they differ only in that 107C
// answers the FPGA version query. No region of their own: the bases' alignment and
// window. The open waits for the camera identity 0x1200 at 0xFFFF, read at once and then
// every 30 ms for 2 s. The start wakes the sensor (its first write ends the start on
// failure), selects the readout mode of the index, forces the speed (line length, then
// the exposure) and lets the frames go with 0x0A00 = 0xFFFF; a still switch selects the
// new index's mode and line length while the output is held. Frames carry 4 bytes more
// than the format's count; a still reads twice. Stop: 0x0A00 = 0, sensor 0x0000 = 0.
//
// Not a row of CModel113C, whose frame and shutter rule it uses: no sensor tables, window,
// region or FPGA generations; the FPGA selects three fixed modes.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and touches none of the fields. The line length is a relaxed atomic:
// auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/csony.h"
#include "models/cmos_b/model_107d_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct Row107D {
  std::string_view label;
  bool answers_version = false;  // ReadFpgaVersion reads 0xFEFF (else not implemented)
};

const Row107D& RowCModel107D();  // records 1035, 1036
const Row107D& RowCModel107C();  // 1173, 1174

class CModel107D : public CSonyCmos, public PlUsb<CModel107D> {
 public:
  CModel107D(const Row107D& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel107D() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  bool usb3() const;

 private:
  HRESULT WriteRows(const HwList& rows);

  const Row107D& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{kPresetLine107D};
};

}  // namespace ostrel::models::cmos_b
