// The 800 x 620 monochrome camera 1264 on the sensor with chip id 0x433A, one resolution:
// a row of CModel120B (kCModel1264 in model_120b.h), as its colour twin 1266 is. The
// sensor is written one register at a time through the FPGA's page bridge (0x1000 + page,
// address << 8 | data): start-up lists pair by pair, the exposure and gain as one
// request-0xDA pair list inside the sensor's hold (page 2 address 0x34). Lines count a
// 74.25 MHz sensor clock; the FPGA's exposure, readout and sequencer counters run at
// 48.001 MHz on the older FPGA interface (12-byte trailer behind the request's own, time
// stamps divided by 96.002). The sensor's window origin is counted from the bottom edge.
//
// What this file holds is the sensor's and the camera's own data: the open (OpenUsb1264),
// the feature word (Caps1264), the thermometer (GetTemperature1264) and the lower
// frame-rate bound (MinPrecise1264), which 120B's rows on this sensor take, the start-up
// lists A to D (1266 runs A to C too) and 1264's window list (its FPGA output counts 2
// pixels, where 1266 runs 120B's writer over kWindow1266).
#pragma once

#include <cstdint>
#include <span>

#include "base/sensor/register_port.h"
#include "base/usb/cusb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/model_14d5.h"
#include "models/common/sensor_port_timing.h"
#include "models/common/sensor_port_window.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint64_t kFrameNumerator1264 = 742500000;  // the clock in Hz x 10
inline constexpr uint32_t kWidth1264 = 800;
inline constexpr uint32_t kHeight1264 = 620;
inline constexpr uint64_t kLargestFrame1264 = 16777214;  // lines the slowest frame may have

// ---- Bodies of the sensor, taken by 120B's rows on it ------------------------------------

// The open: the row's form (chip id 0x433A polled at 0xFFFF every 100 ms for 2 s, the
// revision byte, the version word at 0xFEFF), the version word kept in `*version`. The
// form's result; 0x8007001F after the time-out, nothing written to the camera.
HRESULT OpenUsb1264(CUsb& usb, const FrameRow& row, uint16_t* version);

// The feature word: the base word of the sensor part (`base`) and, from FPGA 0x0200, the
// mixed external and software trigger (0x2) and the sequencer's bits (0x30000000).
inline constexpr uint16_t kCapsVersion1264 = 0x0200;
inline constexpr uint32_t kCaps1264 = 0x30000002;
constexpr uint32_t Caps1264(uint32_t base, uint16_t fpga_version) {
  return base | (fpga_version >= kCapsVersion1264 ? kCaps1264 : 0);
}

// The sensor's thermometer: page 7 address 0x88 = 0x31 then 0x30, the reading at 0x428A
// (low byte) and 0x428B (high byte), (246.312 - raw x 0.304) x 10 tenths of a degree. The
// first failed request is answered; a reading below -273.0 degrees (no sensor behind the
// bridge) is refused with E_FAIL. Either way `out` is left as it was.
HRESULT GetTemperature1264(RegisterPort& port, int16_t* out);
// A thermometer read's answer: its failure, or E_FAIL for a reading below -273.0 degrees
// (no sensor answering); only a sound reading reaches `out`.
HRESULT TemperatureAboveAbsoluteZero(HRESULT read, int16_t tenths, int16_t* out);

// The lower frame-rate bound: 742,500,000 / (base x 16,777,214) + 1 in 64 bits (1 for every
// base of these cameras; a base of 0 answers 1).
uint32_t MinPrecise1264(uint32_t base_line);

// ---- Window and start-up -------------------------------------------------------------------

// Exposure, gain, the trigger switch and the sequencer's ticks are the sensor-port
// design's bodies over its 800 x 620 row (kTiming1266), the bandwidth 14D5's register-pair
// body over that row's band (kWindow1266.band): the monochrome and colour cameras on this
// sensor share them. The window is 1264's own: its FPGA output counts 2 pixels.

// 1264's window: page 3 from 0x20 (x, y, w + 16, h + 8, low byte first), then 0xA200 = w / 2,
// 0xA400 = h, 0xA600 = 2, 0xA800 = 32.
HwList WindowList1264(uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// The start-up's pair lists, written pair by pair (0xFFFF rows are host pauses): A (5
// pairs), B (111), C (16) before the window, D (4) after it.
std::span<const ListTriple> StartListA1264();
std::span<const ListTriple> StartListB1264();
std::span<const ListTriple> StartListC1264();
std::span<const ListTriple> StartListD1264();

}  // namespace ostrel::models::uncooled_c
