// The 2992 x 3000 sensor (chip id 0x1291) on the later cooled board with the I/O block:
// the monochrome TB14 and the colour TB15, over the sensor's shared bodies
// (common/driver_2992.h) with this board's variant: the dummy frame counts the
// remembered frames as they are and leaves the software source selected, only the
// software trigger mode arms the engine, and the monochrome camera mirrors its window
// from FPGA version 0x0501. The resolution index is the sensor's readout (2992 x 3000,
// 2 x 2 binned 1488 x 1500, 3 x 3 binned 992 x 998).
//
// The stop switches the cooler off as well (flag cleared, 0x4200, 0x4A00, 0x4500 = 0):
// a restart leaves the cooler off until it is switched on again.
//
// Not a row of CCooledC08 (the same sensor and bodies, Sensor2992Io): another variant and
// another frame, CooledBIoFrame with the group-B row's controls against GroupCModel's
// trigger block and fixed cooler registers, and a stop that switches the cooler off; a
// row would take one frame for both groups.
//
// Threads: as Sensor2992Io.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor/cio_usb.h"
#include "models/common/cooled_b_model.h"
#include "models/common/driver_2992.h"
#include "models/common/group_b_board_controls.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_b {

struct Sensor2992IoRow {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  cooled_c::Variant2992 variant{};
};

extern const Sensor2992IoRow kTB14;
extern const Sensor2992IoRow kTB15;

// The FPGA version from which the monochrome camera mirrors its window horizontally.
inline constexpr uint16_t kMirrorFpga2992 = 0x0501;

class CTb2992Io : public cooled_c::Sensor2992Io<CTb2992Io, CooledBIoFrame<CTb2992Io>> {
 public:
  CTb2992Io(const Sensor2992IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb2992Io() override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetConversionGain(int32_t gain) override;

  // ---- What CooledModel and the sensor's bodies call ---------------------------------------
  void ShutdownCamera();
  const cooled_c::Variant2992& variant() const { return m_row.variant; }
  HRESULT InitColourIsp() { return InitIsp(2); }

  // What tests read back.
  const Sensor2992IoRow& row() const { return m_row; }

 private:
  HRESULT WriteSensor2992(uint16_t reg, uint8_t data);

  const Sensor2992IoRow& m_row;
};

}  // namespace ostrel::models::cooled_b
