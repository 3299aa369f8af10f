// The arithmetic of the 16 MP cameras with three fixed readout modes on the CSonyCmos
// base: 107D (USB 2 twin 107F) and 107C (107E). The sensor's 16-bit registers go one by
// one as pairs through the FPGA window; the FPGA counts the frame length at
// 0x4000/0x5000 in lines of the line length at 0x8000 and selects the readout mode at
// 0x2000/0x1200. Free functions answering register lists (HwList: sensor rows are pair
// writes, FPGA rows camera registers by WriteRegister, waits host sleeps).
//
// Rules kept: a gain below 100 % counts as 100 % (the log would go negative and the
// code fall below unity); an exposure of more lines than 32 bits hold is one line.
//
// Threads: pure functions.
#pragma once

#include <cstdint>

#include "models/cmos_b/sensor_113c_1189.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

inline constexpr uint32_t kPresetLine107D = 2600;  // also every level above 2
inline constexpr uint16_t kWake107D = 0x0011;
inline constexpr uint16_t kFrameOutput107D = 0x0A00;
inline constexpr uint16_t kSampleDepth107D = 0x0200;
inline constexpr uint16_t kLineLength107D = 0x8000;
inline constexpr uint16_t kChipReg107D = 0xFFFF;
inline constexpr uint16_t kChipId107D = 0x1200;
inline constexpr uint16_t kVersionReg107D = 0xFEFF;

// Lines n, frame length F and shutter value S of one exposure (the frame and shutter
// rule of the second 16 MP sensor, sensor_113c_1189.h).
using Exposure107D = Exposure113C;
Exposure107D ExposureOf107D(uint8_t index, uint32_t time_us, uint32_t line);
// Sensor 0x0056 = 0, 0x0057 = S (13 bits), camera 0x4000/0x5000 = F.
HwList ExposureList107D(const Exposure107D& e);

// The 10-bit gain code of a gain in percent (100 % -> 256, 3200 % and up 576): 0.09375 dB
// steps from 256, kept to the sensor's range; and its row.
uint16_t GainCode107D(uint16_t percent);
HwList GainList107D(uint16_t percent);

// The line length of a speed level at a resolution index on the record's link, doubled
// for deep samples on USB 2.
uint32_t SpeedLine107D(bool usb3, uint16_t level, uint8_t index, bool deep);

// The FPGA's readout mode of an index (0x2000, 0x1200), then a 50 ms wait.
HwList ReadoutModeList107D(uint8_t index);

}  // namespace ostrel::models::cmos_b
