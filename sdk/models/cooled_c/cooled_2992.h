// The cooled 2992 x 3000 pair of this group (chip id 0x1291): CCooledC08 (monochrome)
// and CCooledC09 (colour, the camera's image processor set up at start with Bayer 4,
// demosaic 2), one class over two rows on the sensor's shared bodies (driver_2992.h).
// Their variant: the dummy frame counts at least one frame per trigger and gives the
// earlier trigger source back, the external trigger mode arms the engine as the
// software one does, and the trigger cancel of each camera keeps its own order and last
// sleep (monochrome 50 ms, colour 10 ms). The group frame's stop and still forms (the
// sensor standby and the cooler off; the mode table under standby), its cooler
// registers 0x4000-0x4E00 without the switch itself: these cameras answer E_NOTIMPL to
// the cooler switch. Time stamps at 180 MHz up to FPGA version 0x0420, 150 MHz from
// 0x0421.
//
// Not a row of CTb2992Io (the same sensor and bodies, Sensor2992Io): another variant and
// another frame, GroupCModel's trigger block and fixed cooler registers against the
// group-B row's controls of CooledBIoFrame; a row would take one frame for both groups.
//
// Threads: as Sensor2992Io.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/driver_2992.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_c {

struct Cooled2992Row {
  FrameRow frame{};
  Variant2992 variant{};
};

extern const Cooled2992Row kC08;
extern const Cooled2992Row kC09;

class CCooledC08 : public Sensor2992Io<CCooledC08, GroupCModel<CCooledC08>> {
 public:
  static constexpr uint32_t kCaps = 0;  // the base's bits only

  CCooledC08(const Cooled2992Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC08() override;

  // ---- Cam slots ---------------------------------------------------------------------
  // The cooler is not switched by these cameras' driver.
  HRESULT SetTecEnable(int32_t /*on*/) override { return E_NOTIMPL; }
  // The base's switch 0xB000; the ring's frames follow the flag at the next window.
  HRESULT SetRealtime(uint8_t mode) override;
  HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the group frame and the sensor's bodies call ------------------------------
  // The still forms' resolution routine: the mode table of the stored index.
  HRESULT ResolutionRoutine() {
    WriteModeTable2992();
    return S_OK;
  }
  const Variant2992& variant() const { return m_row.variant; }
  HRESULT InitColourIsp() { return InitIsp(4, 2); }

  bool colour() const { return m_row.variant.colour; }

 private:
  const Cooled2992Row& m_row;
};

}  // namespace ostrel::models::cooled_c
