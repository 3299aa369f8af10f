// The cooled 4128 x 2808 pair of this group (chip id 0x294A): CCooledC10 (monochrome)
// and CCooledC11 (colour: the camera's image processor set up after the stream-on
// table with Bayer 4 and demosaic 1, and the gamma upload), one class over two rows.
// The sensor's own registers travel as bulk triples on target 0x0120 beside the camera
// rows, the sensor's register hold around every group of timing writes; the I/O block
// counts in ticks of 48 MHz. The readouts are 4128 x 2808, a 4096 x 2160 window and the
// 2 x 2 and 3 x 3 binned 2048 x 1080 and 1360 x 720. The arithmetic and the sensor
// tables are those of the group-B board of this sensor (common/family_4128_io.h);
// this pair adds the global-reset shutter (the shutter at the frame's margin and each
// trigger counted 2n - 1), the sequencer steps, the mixed external trigger and the
// reload strobe. The group frame's stop (sensor standby, the trigger stopped and armed
// again) and still switch (the whole start-up in the new readout), the cooler registers
// 0x4000-0x4E00.
//
// Not a row of CTb4128Io (the same sensor arithmetic and tables, common/family_4128_io.h):
// the global-reset shutter with counts sent as 2n - 1, the sequencer, the mixed external
// trigger, the reload strobe and the group-C frame's stop and still forms are this
// pair's own; a row there would need those paths and the group frame in common.
//
// Threads: as GroupCModel.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/family_4128_io.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_c {

struct Cooled4128Row {
  FrameRow frame{};
  bool colour = false;
  // 0x0B00 of the window in readouts 1 and 2 (+ 4 in readout 0, + the top in readout 3).
  uint16_t output_top_base = 10;
};

extern const Cooled4128Row kC10;
extern const Cooled4128Row kC11;

// ---- Arithmetic -------------------------------------------------------------------------

// A sequencer step's exposure: 0xEC52 = step, the ticks (0xEC44-0xEC46), the shutter
// 0xEC48, the frame length 0xEC49 / 0xEC4A and the shutter's ticks 0xEC40 / 0xEC41.
HwList SequencerExposureList4128(uint32_t step, const cooled_b::Exposure4128& e,
                                 uint32_t line_length);

// The readout's table (0x0400 = mode, then the sensor rows): the group-A board's tables
// of this sensor, except that readout 3 leaves 0x3068 at 0x00 where that board writes
// 0x44. Nothing above readout 3.
HwList ModeTableList4128(uint8_t mode, bool deep);

// ---- Driver ------------------------------------------------------------------------------

class CCooledC10 : public GroupCModel<CCooledC10> {
 public:
  static constexpr uint32_t kCaps = 0;  // the base's bits only

  CCooledC10(const Cooled4128Row& row, const ModelRecord* model, Implcfg* config,
             const std::string& path);
  ~CCooledC10() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetConversionGain(int32_t gain) override;
  // The colour camera's gamma; the monochrome camera keeps the base's.
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT ReloadSensor() override;
  // Refused (E_INVALIDARG) with nothing written, and the pipeline's flag taken back,
  // while no trigger count was ever set.
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  // n frames a trigger (2n - 1 under global reset); 0 is refused before any write.
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- What CooledModel and the group frame call ----------------------------------------
  HRESULT InitSensor();
  HRESULT ResolutionRoutine() {
    WriteSensorMode();
    return S_OK;
  }

  // ---- Model routines --------------------------------------------------------------------
  // The readout's table and its whole window; nothing is reported.
  void WriteSensorMode();
  // The window w x h, `right` columns from the frame's right edge and `top` rows down;
  // the speed again, whose result is answered.
  HRESULT WriteSensorWindow(uint32_t w, uint32_t h, uint32_t right, uint32_t top);
  // The frame ring of w x h and the transfer layout; the last write's result.
  HRESULT ConfigDdrFrames(uint32_t w, uint32_t h);

  bool colour() const { return m_row.colour; }
  bool global_reset() const { return PlBase::m_global_reset != 0; }

 private:
  uint8_t Mode() const { return uint8_t(m_resolution); }
  // 0xEC00 = 0, the flush, 0x0100 = 0xFFFF, each only after the one before succeeded.
  HRESULT RunFree();
  // 0x0100 = 0, the flush, 0xEC00 = 1, the same way.
  HRESULT Arm();
  HRESULT Strobe();
  HRESULT EncodeCount(uint16_t count);

  const Cooled4128Row& m_row;
};

}  // namespace ostrel::models::cooled_c
