/*
 * Supplies the two camera records and the few operations this board does its own way: stop, still
 * switch and conversion gain. Both stop and still switch close the frame output before putting the
 * sensor in standby; only the still switch wakes the sensor and opens the output again.
 */
#include "models/cooled_b/family_2992_io.h"

#include "base/usb/vendor_request.h"
#include "models/common/group_b_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

using cooled_c::kFrameOutput2992;

// Both lookups must find the name: the frame row is dereferenced and copied here, the board row
// stays a pointer that the constructor dereferences.
const Sensor2992IoRow kTB14{.frame = *FrameRowOf("TB14"),
                            .board = BoardControlRowOf("TB14"),
                            .variant = {.window = {.full = 19, .full_low_noise = 17, .bin2 = 11, .bin3 = 13,
                                                   .bin3_plain_x_from_0501 = true},
                                        .colour = false,
                                        .mirror_from_0501 = true,
                                        .trigger_settle_ms = 50}};
const Sensor2992IoRow kTB15{.frame = *FrameRowOf("TB15"),
                            .board = BoardControlRowOf("TB15"),
                            .variant = {.window = {.full = 18, .full_low_noise = 16, .bin2 = 10, .bin3 = 12},
                                        .colour = true,
                                        .trigger_settle_ms = 10}};

// Keeps a reference to the row, so the row must outlive the camera object.
CTb2992Io::CTb2992Io(const Sensor2992IoRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : Sensor2992Io(row.frame, *row.board, cooled_c::kIoClock2992, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = cooled_c::kIoClock2992;
  m_trigger_source = 5;  // the software trigger
  StoreLineLength(1000);
  StoreWindow(2992, 3000);
}

CTb2992Io::~CTb2992Io() = default;

// ---- Stop, still ---------------------------------------------------------------------------

void CTb2992Io::ShutdownCamera() {
  (void)WriteSensor2992(0x0002, 0x10);
  (void)WriteSensor2992(0x019E, 0x01);
  (void)WriteRegister(this, kFrameOutput2992, 0);
  (void)WriteSensor2992(0x0000, 0x01);  // standby
  // The cooler goes off with the sensor: a restart leaves it off until switched on.
  m_cooler_mode = 0;
  (void)WriteRegister(this, 0x4200, 0);
  (void)WriteRegister(this, 0x4A00, 0);
  (void)WriteRegister(this, 0x4500, 0);
}

HRESULT CTb2992Io::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  m_resolution = resolution;
  m_resolution_link = resolution;
  (void)WriteRegister(this, kFrameOutput2992, 0);
  win::SleepMs(10);
  (void)WriteSensor2992(0x0000, 0x01);
  // Takes no arguments, so the new resolution has to be stored before this call.
  WriteModeTable2992();
  (void)CallExpoProcGain();
  (void)WriteSensor2992(0x0000, 0x00);
  win::SleepMs(50);
  // Only this last write's result reaches the caller.
  return WriteRegister(this, kFrameOutput2992, 0xFFFF);
}

HRESULT CTb2992Io::SetConversionGain(int32_t gain) {
  // Any nonzero gain, negative included, selects 1 and sends 0x2D01.
  return WriteRegister(this, 0x1000, uint16_t(0x2D00 | (gain != 0 ? 1 : 0)));  // sensor 0x2D
}

HRESULT CTb2992Io::WriteSensor2992(uint16_t reg, uint8_t data) {
  // The register's high byte selects the address and its low byte shares the value with the data:
  // 0x019E with 0x01 goes to 0x1001 as 0x9E01.
  return WriteRegister(this, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

}  // namespace ostrel::models::cooled_b
