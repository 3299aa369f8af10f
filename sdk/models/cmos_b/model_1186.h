// The 3.1 MP cameras with the 8-bit-address sensor on the CCmos base: 1186, A310, F310
// and A312 (software and external trigger), one class over their rows. The sensor times
// the frames: exposure is its shutter width in lines, speed its clock divider with
// horizontal and vertical blanking, and three resolutions are its read modes (2048 x 1536,
// 1024 x 768, 680 x 510). Nothing is read from the sensor: no identity check.
//
// A speed change is deferred: the pipeline-side SetSpeed marks the region dirty and the
// pipeline applies region, clock and blanking before the next frame.
//
// The bodies several cameras of this sensor share live here as free functions:
// OpenUsb3m (the USB open with both optional steps), StopSensor3m (reset held) and
// PipelineExposure3m and ReexposeStillAtLevel0 (the exposure a still capture recomputes).
//
// Not a row of CModelF200 (the 1600 x 1200 sibling): the speed waits for the region write,
// whose blanking and width set the line length; A312 adds the trigger.
//
// Threads: the camera object serialises open, start, stop and settings; the fields the
// exposure shares with the region step (blanking, window width) are relaxed atomics:
// auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/sensor_3m_8bit.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

struct Row1186 {
  std::string_view label{};
  bool second_blanking = false;  // the blanking table of A310 and its siblings
  bool own_align = true;     // the sensor's alignment; else the base's
  bool open_both = false;    // the USB open with the alternate-interface step
  bool speed_answers_1 = false;  // SetSpeed answers 1 when the level is unchanged and not forced
  bool trigger = false;      // A312: trigger modes, the trigger pulse, stream reset after a region
  bool still_switch = true;  // the still window on a still capture
};

const Row1186& RowCModel1186();  // record 1051
const Row1186& RowCModelA310();  // 1093
const Row1186& RowCModelF310();  // 1115
const Row1186& RowCModelA312();  // 1094

// The USB open of A310 and its siblings: legacy start steps and the alternate interface,
// nothing read from the sensor.
HRESULT OpenUsb3m(CUsb& usb);
// The exposure time (us) a pipeline object holds.
uint32_t PipelineExposure3m(const PipelineRef& p);
// A still capture's exposure written again at speed level 0: `write(time_us, 0)` with the
// 8-bit pipeline's exposure, then on a model deeper than 8 bits the 16-bit one's, for each
// pipeline that exists; what the writes answer is not looked at.
template <class Write>
void ReexposeStillAtLevel0(const PlBase& pipelines, uint32_t max_depth, Write&& write) {
  if (const PipelineRef p = pipelines.pipeline8()) (void)write(PipelineExposure3m(p), uint16_t(0));
  if (max_depth > 8) {
    if (const PipelineRef p = pipelines.pipeline16()) (void)write(PipelineExposure3m(p), uint16_t(0));
  }
}
// Holds the sensor in reset (0x0D = 1); the write's result is not the stop's.
void StopSensor3m(CCmos& cmos);

class CModel1186 : public CCmos, public PlUsb<CModel1186> {
 public:
  CModel1186(const Row1186& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1186() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();
  HRESULT SetSpeed(uint16_t speed, bool force) override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT WriteShutterWidth(uint32_t time, uint16_t level);
  // The still window of the current index, then its blanking; the first failure is
  // answered and every write still runs.
  HRESULT SetStillWindow();
  HRESULT InitSensor();

  uint16_t hblank() const { return m_hblank.load(std::memory_order_relaxed); }
  uint16_t window_width() const { return m_width.load(std::memory_order_relaxed); }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  const Row1186& row() const { return m_row; }

 private:
  HRESULT WriteRows(const HwList& rows, bool stop_at_failure);

  const Row1186& m_row;
  int m_resolution_link = 0;
  std::atomic<uint16_t> m_hblank{0};
  std::atomic<uint16_t> m_width{0};
};

}  // namespace ostrel::models::cmos_b
