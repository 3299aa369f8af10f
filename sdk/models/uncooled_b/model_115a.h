// Cameras 115A, 11CA (colour), 115C and 11CC (monochrome) as rows of CBoard230bModel
// (board_230b_model.h): the 3040 x 2048 cameras on the sensor with chip id 0x230B on the
// later board without I/O lines (0x3007 holds a group of writes for one frame).
// Resolution index 0 is the full frame, index 1 the half-size frame of 1520 x 1024; the
// FPGA's window counts columns in tens.
//
// 11CA and 11CC count the frame length from the window height + 60 (the others + 100),
// grow a region to at least 40 rows (the others 320) and read the board thermometer;
// 115C answers a refused first frame release of its start-up.
//
// The sensor's readout rows and the set-up rows after its start table are those of the
// directly addressed 0x230B cameras (model_10f6.h), as are the gain code, the shutter
// words and the black level's words.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/uncooled_b/board_230b_model.h"

namespace ostrel::models::uncooled_b {

extern const Board230bRow kCModel115A;
extern const Board230bRow kCModel11CA;
extern const Board230bRow kCModel115C;
extern const Board230bRow kCModel11CC;

inline constexpr uint32_t kWidth115A = 3040, kHeight115A = 2048;
inline constexpr uint32_t kInitialLine115A = 1008;
inline constexpr uint32_t kFrameMode1_115A = 2200;  // the half-size frame's length

// The sensor's start table: 88 rows written one by one, 0xFFFF pausing.
std::span<const uint16_t> StartTable115A();

// The line length of a speed by link, mode and depth; levels past 2 take 3750; USB 2
// doubles it deep.
uint32_t LineLength115A(uint16_t level, bool usb3, uint8_t mode, bool deep);
// Mode 0's sensor window: the enables, x + 10, y, w + 32, h + 16, each low byte first.
HwList SensorWindow115A(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

}  // namespace ostrel::models::uncooled_b
