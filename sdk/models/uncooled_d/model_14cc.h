// Cameras 14CC (monochrome, USB 2 twin 0x14CD) and 14CE (colour, twin 0x14CF): the second
// register generation of the 4096 x 3000 sensor-port cameras, on chip id 0x304B, read in
// full (4096 x 3000), 2 x 2 (2048 x 1500) or 4 x 4 binned (1008 x 750 monochrome, 1024 x
// 750 colour).
//
// Both run camera 1522's design (uncooled_c/model_1522.h): the O2 open, the exposure with
// the 8-line margin and the readout wait of at least 11 lines, gain, the start groups,
// trigger sync and modes, counts, sequencer, thermometer, region and the still switch.
// 14CC is that camera on its own frame row. 14CE (CPid14CE) writes its own way:
// - the exposure adds the shutter line at 0xEC30 / 0xEC31 and keeps it and the frame
//   length for the strobe slots, which count the delay back from the shutter line + 4 and
//   cut the duration to the frame less 1 us in video mode (1359's strobe bodies);
// - its window: the sensor window with the FPGA start (2, 11) at full frame, the FPGA crop
//   from the 2 x 2 image in the binned resolutions (Window14ce);
// - the frame memory always in the line-block form (ring form B), the line length at 100 %
//   by depth only (1595 at full frame when deep over USB 3, else 1041);
// - table C ending 0x36C0, the run group with 0xEC32 = 1, the processor started (Bayer 4,
//   demosaic 2) after it, the 4 x 4 mode with 0x0400 = 3, 0x0E00 = 1, the processor off for
//   a raw still, and the six-entry ISP state.
//
// Threads: as camera 1522's driver; the shutter line and frame length the strobe slots
// read are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>

#include "models/common/model_1522.h"

namespace ostrel::models::uncooled_d {

// Records 528-529 and 532-533.
const uncooled_c::Row1522& RowCPid14CC();
const uncooled_c::Row1522& RowCPid14CE();

// 14CE's readout-mode group and window group at a resolution.
HwList ReadoutMode14ce(uint8_t resolution);
HwList Window14ce(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y);
// 14CE's line length at 100 %.
uint32_t LineLengthBase14ce(bool usb3, uint8_t resolution, bool deep);
// 14CE's 15 exposure rows: 1522's 13 and the shutter line at 0xEC30 / 0xEC31.
HwList ExposureList14ce(const uncooled_c::Exposure1522& e);

class CPid14CE : public uncooled_c::CModel1522 {
 public:
  CPid14CE(const uncooled_c::Row1522& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid14CE() override;

  HRESULT SetStrobeDelayTime(int32_t microseconds) override;
  HRESULT SetStrobeDuration(int32_t microseconds) override;
  IspStateList GetIspState() override;

  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h) override;
  HwList ReadoutModeList() const override;
  HwList WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y) const override;
  uint32_t LineLengthBase() const override;
  HRESULT SendExposure(const uncooled_c::Exposure1522& e) override;
  HRESULT AfterRun() override;
  void StillEnd(uint8_t still, uint8_t flag) override;

  uint32_t shutter_line() const { return m_shs.load(std::memory_order_relaxed); }
  uint32_t frame_lines() const { return m_vmax.load(std::memory_order_relaxed); }
  uint32_t strobe_delay() const { return m_strobe_delay.load(std::memory_order_relaxed); }
  uint32_t strobe_duration() const { return m_strobe_duration.load(std::memory_order_relaxed); }

 private:
  HRESULT WriteTicks14ce(uint16_t high, uint32_t ticks);

  std::atomic<uint32_t> m_shs{10};
  std::atomic<uint32_t> m_vmax{0};
  std::atomic<uint32_t> m_strobe_delay{0};
  std::atomic<uint32_t> m_strobe_duration{0};
};

}  // namespace ostrel::models::uncooled_d
