// Camera 1189 (record 1050): the second 16 MP sensor on the CCmos base, USB 2, 8-bit
// frames of exactly width x height bytes from bulk IN pipe 2. The open waits for the
// FPGA identity 0x1600 (request 0x0C, an answer whose status byte is not 8 counts as a
// mismatch) and ends with 0x8007001F and the time-out line after 2 s. The start writes
// the sensor's two tables around the mode registers, its long start table, the FPGA mode
// table of the index (window and readout mode) and the forced speed, then lets the
// frames go with 0x0A00 = 1. A still switch runs at the level-0 line length of its index
// with the exposure carried over by the binning factors; its end restores the level
// through the pipeline. Stop: 0x0A00 = 0, sensor 0x0000 = 0.
//
// Not a row of CModel113C (same sensor tables and rules): the CCmos base, 8-bit frames
// without a trailer, and no FPGA generations.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and touches none of the fields. The line length is a relaxed atomic:
// auto exposure runs on the pipeline thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/sensor_113c_1189.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

inline constexpr uint32_t kPresetLine1189 = 7440;
inline constexpr uint16_t kFpgaIdentity1189 = 0x1600;

// The sensor start table: 268 register rows from 0x0021 to 0x030A in ascending order,
// then a 5 ms wait.
std::span<const HwTriple> StartTable1189();

// The line length of a speed level at an index (levels past 2: 7416; indexes past 2:
// index 2's).
uint32_t SpeedLine1189(uint16_t level, uint8_t index);

// The FPGA mode table of an index (0xA200, 0xA400, 0xA600, 0xA800, 0x2000, 0x1200);
// empty past 2.
std::span<const HwTriple> ModeTable1189(uint8_t index);

struct Row1189 {
  std::string_view label;
};
const Row1189& RowCModel1189();  // record 1050

class CModel1189 : public CCmos, public PlUsb<CModel1189> {
 public:
  CModel1189(const Row1189& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1189() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }

 private:
  // Sensor rows as pairs, FPGA rows as camera registers, waits by the host clock.
  // `stop_at_failure`: the first failed write ends the list and answers; else the last
  // write's result.
  HRESULT WriteRows(std::span<const HwTriple> rows, bool stop_at_failure);
  HRESULT WriteSensorTables();
  void SelectReadoutMode();
  HRESULT WriteLine(uint32_t line);

  [[maybe_unused]] const Row1189& m_row;  // no member reads it yet
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{kPresetLine1189};
};

}  // namespace ostrel::models::cmos_b
