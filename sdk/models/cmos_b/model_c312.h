// The 3.1 MP cameras on the CSonyCmos base: C312 (also D312), 3314 (4314) and F312, one
// class over their rows. Every sensor register goes through the FPGA's short-address
// window (model_c312_arithmetic.h); the readout mode also selects the FPGA's mode at
// 0x2000. The start writes the set-up around the readout mode and the forced speed (line
// length, then the exposure); a still falls back to the level-0 line length and rescales
// the exposure by the change of resolution; its end restores the level. Stop: 0x0D = 1.
//
// Not a row of CModelC310 (the 3.1 MP cameras on CCmos): the CSonyCmos base, every sensor
// register through the FPGA's short-address window.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and touches none of the fields. The line-length fields are relaxed
// atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/csony.h"
#include "models/cmos_b/model_c312_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct RowC312 {
  std::string_view label;
  KindC312 kind = KindC312::kC312;
};

const RowC312& RowCModelC312();  // records 1100, 1101
const RowC312& RowCModel3314();  // 1155, 1156
const RowC312& RowCModelF312();  // 1116

class CModelC312 : public CSonyCmos, public PlUsb<CModelC312> {
 public:
  CModelC312(const RowC312& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModelC312() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t written_line_length() const { return m_written.load(std::memory_order_relaxed); }
  bool usb3() const;

 private:
  HRESULT SensorStartup();
  HRESULT WriteRows(const HwList& rows);
  HRESULT WriteReadoutMode();

  const RowC312& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{kLevel0LineC312};
  std::atomic<uint32_t> m_written{kLevel0LineC312};
};

}  // namespace ostrel::models::cmos_b
