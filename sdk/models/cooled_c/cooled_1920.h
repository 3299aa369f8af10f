// The cooled 1920 x 1200 pair of this group (chip id 0x2110): CCooledC04 (monochrome)
// and CCooledC05 (colour, the camera's image processor set up after the stream enable),
// one class over two rows on the sensor's shared bodies (driver_1920.h). The colour
// camera stretches its line by the rounded form and takes its fewest rows from the high
// conversion gain alone; the monochrome camera reports the HDR capability bit. The group
// frame's open (the firmware byte, then the version word), stop (the sensor's stream
// held) and still switch (the sensor table, the stream held, the whole readout's window,
// the flush); the cooler registers 0x4000-0x4E00, the target after 40 ms.
//
// Not a row of CTb1920 (the same sensor and bodies, Sensor1920Io): the bodies run over
// another frame, GroupCModel's trigger block and fixed cooler registers against the
// group-B row's controls of CooledBIoFrame; a row would take one frame for both groups.
//
// Threads: as Sensor1920Io.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/driver_1920.h"
#include "models/common/group_c_model.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_c {

struct Cooled1920Row {
  FrameRow frame{};
  Variant1920 variant{};
};

extern const Cooled1920Row kC04;
extern const Cooled1920Row kC05;

class CCooledC04 : public Sensor1920Io<CCooledC04, GroupCModel<CCooledC04>> {
 public:
  static constexpr uint32_t kCaps = 0x30000803;       // the common word
  static constexpr uint32_t kCapsMono = 0x30004803;   // with the HDR bit

  CCooledC04(const Cooled1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledC04() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override { return CUsb::GetCaps() | (colour() ? kCaps : kCapsMono); }
  HRESULT SetTECTarget(int16_t target) override;

  // ---- What the group frame and the sensor's bodies call ------------------------------
  // The still form's resolution routine and window routine.
  HRESULT ResolutionRoutine() { return WriteModeTable1920(); }
  HRESULT WindowOfIndex() {
    FullWindow();
    return S_OK;
  }
  const Variant1920& variant() const { return m_row.variant; }
  HRESULT InitColourIsp() { return InitIsp(4, 2); }

  bool colour() const { return m_row.variant.colour; }

 private:
  const Cooled1920Row& m_row;
};

}  // namespace ostrel::models::cooled_c
