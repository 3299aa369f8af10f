// Cameras 10C1 and 1596 (and their USB 2 twins 10CE and 1597): the colour 1280 x 960
// sensor that reads 0x67 at its own register 0x3054, on the same board as Ua04, whose
// driver they run over their own rows (1596 with its own build of the sensor). No I/O part: no trigger, strobe or sequencer.
//
// 10C1 writes the sensor over its own I2C bus and identifies it at 0x3054; its open
// reads nothing of the camera, the version word is read at 0xFEFF on every call and the
// trailer is always four bytes, never decoded. Index 1 (640 x 480) is binned or, with
// the bin/skip choice, skipped by the sensor and cropped by the FPGA.
//
// 1596 writes the sensor through the FPGA's bridge (0x1002 / 0x1003 / 0x1004 for the
// sensor's 0x30xx / 0x31xx / 0x32xx, value address low byte << 8 | data) and identifies
// it at FPGA register 0xFF00 (0x230B) with the sensor held in standby; its open reads
// the version word at 0xFE00, answered from then on; 12 bytes follow the pixels, never
// decoded. Index 1 is always the half-size read-out, without a bin/skip choice.
//
// Every start waits up to 2 s for the identification.
//
// Threads: as Ua04's driver.
#pragma once

#include <cstdint>

#include "models/common/chip_3054.h"

namespace ostrel::models::uncooled_c {

extern const uncooled_a::Row3054 kCModel10C1;
extern const uncooled_a::Row3054 kCModel1596;

// Sensor register `reg` = `data` as the 1596 bridge's FPGA row.
HwTriple SensorBridge1596(uint16_t reg, uint8_t data);

}  // namespace ostrel::models::uncooled_c
