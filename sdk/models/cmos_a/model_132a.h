// Camera 132A: a 720 x 540 sensor on the CCmos base that the host reaches only through
// the FPGA's bridge registers 0x1002 (timing, shutter 0x20-0x22, gain 0x14, group hold
// 0x01, standby 0x03), 0x1003 and 0x1006 (fpga_bridge_sensor.h). The FPGA's window is
// fixed (180 x 4 pixels by 540 lines at 4, 13); it runs the frame output (0x0A00), the
// frame length (0x4000 high, 0x5000 low) and the line length (0x8000) in 27 MHz clocks.
// Open (FPGA identity 0x307A, 30 tries, then the version word), plain frame read and stop
// are the frame row's; there is no still step and no region of its own (the base's).
//
// Rules kept: a line length of 0 exposes one line; a gain below 100 % counts as 100 %; a
// failed exposure list still releases the sensor's group hold (register 0x01), so later
// timing is not ignored, and answers its failure.
//
// Not a row of CModel117D: one fixed window, no readout modes, region or still step; a
// failed exposure list still releases the hold (0x01).
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// line length is a relaxed atomic: the exposure may run on the pipeline thread while the
// caller changes the speed.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "models/cmos_a/fpga_bridge_sensor.h"
#include "models/common/ccmos_frame_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint32_t kStartLine132A = 432;
inline constexpr uint32_t kFrame132A = 1250;  // frame length while the exposure fits in it

struct Row132A {
  std::string_view label = "CModel132A";
};
const Row132A& RowCModel132A();  // record 408
const FrameRow& FrameRowOf(const Row132A& row);

// ---- Arithmetic -------------------------------------------------------------------------

// Exposure of `time_us` at line length `line` (0 included): lines, frame length D,
// shutter S, and the list {hold, S in three rows, 0x4000 / 0x5000 D, release}.
struct Exposure132A {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  HwList list;
};
Exposure132A ExposureOf132A(uint32_t line, uint32_t time_us);
uint16_t GainWord132A(uint16_t percent);  // the 0x1002 word of sensor register 0x14
uint16_t LineLength132A(uint16_t level);
// The start's five tables (the fifth is the fixed window).
std::span<const FpgaRow> StartTable132A(size_t table);

// ---- Driver -------------------------------------------------------------------------------

class CModel132A : public CCmosFrameModel<CModel132A> {
 public:
  CModel132A(const Row132A& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel132A() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  // The version word read at open.
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  HRESULT SetupStep() { return E_NOTIMPL; }  // no still form calls it

  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> m_line_length{kStartLine132A};
};

}  // namespace ostrel::models::cmos_a
