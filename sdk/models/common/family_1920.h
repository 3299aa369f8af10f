// The 1920 x 1200 sensor (chip id 0x2110) on the later cooled board with the I/O block:
// the monochrome TB11 and the colour TB12, over the sensor's arithmetic (sensor_1920.h)
// and shared bodies (common/driver_1920.h), with the group-C open and stop bodies.
//
// Not a row of CCooledC04 (cooled_c/cooled_1920.h), which runs the same sensor bodies over
// its variant row: this class stands on group B's I/O frame with the cooling and board
// controls of its row, opens by the 0x2110 poll at 0xFF00 and has its own still switch.
//
// Threads: as Sensor1920Io.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/cooled_b_model.h"
#include "models/common/driver_1920.h"
#include "models/common/group_b_board_controls.h"
#include "models/common/sensor_1920.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_b {

// ---- Driver ----------------------------------------------------------------------------

struct Sensor1920Row {
  FrameRow frame{};
  const BoardControlRow* board = nullptr;
  cooled_c::Variant1920 variant{};  // TB12: the colour camera
};

extern const Sensor1920Row kTB11;
extern const Sensor1920Row kTB12;

class CTb1920 : public cooled_c::Sensor1920Io<CTb1920, CooledBIoFrame<CTb1920>> {
 public:
  CTb1920(const Sensor1920Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CTb1920() override;

  // The 0x2110 poll at 0xFF00, then the firmware byte and the version word.
  HRESULT OpenDevice();

  // ---- Handle operations -------------------------------------------------------------
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  // ---- What CooledModel and the sensor's bodies call ---------------------------------------
  // The sensor's stream held.
  void ShutdownCamera();
  const cooled_c::Variant1920& variant() const { return m_row.variant; }
  HRESULT InitColourIsp() { return InitIsp(2); }

  // What tests read back.
  const Sensor1920Row& row() const { return m_row; }

 private:
  const Sensor1920Row& m_row;
};

}  // namespace ostrel::models::cooled_b
