// Camera 6121 (record 1178): the 1280 x 960 0x2402 sensor in an older shape on the CCmos
// base. The start loads the whole sensor set-up from one table (the sequencer programme,
// analogue and timing words, the clock dividers, the window), then the speed and legacy
// step 3; the speed is chosen by vendor request 0x0A (index 1 at level 1: 48 sensor
// clocks a microsecond; index 0 at level 0: 24), with 2308 clocks a line. The gain is the
// 1.3 MP camera A131's global gain at 0x35 (model_a131.h). No chip id, no FPGA; frames
// are width x height bytes; no stop or still routine of its own.
//
// Not a row of CModelF132 (same sensor): one 324-entry table holds the whole set-up, the
// speed picks the clock by request 0x0A; one resolution, no chip id or still.
//
// Threads: the camera object serialises open, start and settings; the class keeps no
// state of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

inline constexpr uint32_t kLineClocks6121 = 2308;
inline constexpr uint8_t kClockRequest6121 = 0x0A;

struct Row6121 {
  std::string_view label;
  std::span<const uint16_t> start{};  // {register, value} words, register 0xFFFF a sleep
};
const Row6121& RowCModel6121();  // record 1178

// The start table: 324 entries.
std::span<const uint16_t> StartTable6121();

// Sensor clocks a microsecond at speed `level` (any level but 0 runs the fast clock).
uint32_t ClocksPerUs6121(uint16_t level);
// 0x3012 of `time_us` at `level`: (t x clocks + 1154) / 2308, 0 past 32 bits, 16 bits kept.
uint16_t ExposureLines6121(uint32_t time_us, uint16_t level);

class CModel6121 : public CCmos, public PlUsb<CModel6121> {
 public:
  CModel6121(const Row6121& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel6121() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -------------------------------------------------------------
  // The camera has one resolution: the index is not used.
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;

  const Row6121& row() const { return m_row; }

 private:
  const Row6121& m_row;
  int m_resolution_link = 0;
};

}  // namespace ostrel::models::cmos_b
