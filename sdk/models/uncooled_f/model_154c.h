// Camera 154C (CPid154C, USB 2 twin 0x154D): camera 1293's 6224 x 4168 sensor (chip id
// 0x1291 at 0xFF00) in the same three readouts behind the newer FPGA that takes register
// triples (request 0x22) and numbers its registers otherwise: run 0x0100, readout mode
// 0x0400, frame length 0x0500 / 0x0600, window 0x0800-0x0B00, shutter ticks 0xEC30 /
// 0xEC31, line length 0x0700 and transfer wait 0x1A00, frame memory and the sequencer at
// 0xEC40-0xEC52. It adds a low-noise full readout (single-line shutter, its own tables and
// mode constant), a horizontal crop inside the sensor at the full readout, the sequencer
// and the trigger mix.
//
// The FPGA is the group-2 triple-list design's and the sensor its CM2812 model's, whose
// bodies serve here (gain, window and crop rows, frame memory, second frame-timing form,
// sequencer entries, trigger and cancel under the stream pause); what is this model's
// own: the readout tables it shares with camera 1293 (group_f_shared_1293.h), the
// exposure's eleven triples (camera 1293's arithmetic with the frame floor in place of the
// burst time), the grid (rows on 4, on 2 at readout 2, at least 128 wide), a depth change
// without a dummy frame, the start-up with the processor, the frame's stop and still forms,
// and a bandwidth that answers the first write the camera refused.
//
// Threads: as the group-2 design (not locked; the camera object serialises open, start,
// stop and settings; the timing members the exposure reads are relaxed atomics).
#pragma once

#include <cstdint>
#include <string>

#include "models/frame/hw_list.h"
#include "models/common/cm2812_driver.h"
#include "models/uncooled_f/group_f_shared_1293.h"

namespace ostrel::models::uncooled_f {

const group2::Cm2809Row& RowCPid154C();  // records 944-945

struct Inputs154C {
  bool single_line = false;  // readout 1, or readout 0 with low noise
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t precise = 0;
};
// The eleven exposure triples: camera 1293's shutter line, frame length and ticks on this
// FPGA's registers, then 0xEC24 = 0 and F = line length x minimum frame length (32 bits) at
// 0xEC0C / 0xEC25; the burst counter does not enter.
group2::Cm2811Exposure ExposureOf154C(uint32_t time_us, const Inputs154C& in);

class CPid154C : public group2::Cm2812Driver {
 public:
  using Cm2812Driver::Cm2812Driver;
  ~CPid154C() override;

  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  // The sequencer's entry count at 0xEC50; 0 re-applies exposure and gain.
  HRESULT SetSequencerMode(uint8_t count) override;

  void WriteModeTable() override;
  HRESULT FrameTimingStep(uint8_t percent, bool still);

 private:
  friend class FrameFormHooks6224<CPid154C>;
};

}  // namespace ostrel::models::uncooled_f
