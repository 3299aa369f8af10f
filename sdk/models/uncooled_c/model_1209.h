// The image-processor members of the sensor-port design: cameras 1209 (1440 x 1080, the
// 120B sensor), 123F (2048 x 1536, 10C8's), 1260 (2048 x 1536, 125C's), 123D (2448 x 2048,
// 10CA's) and 1262 (2448 x 2048, 125E's), each binned 2 x 2 at index 1. They take the
// sensor-port cameras' exposure, gain, trigger and sequencer unchanged; what differs is
// given here as data and free functions over the sensor-port bodies (sensor_port_window.h,
// model_14d5.h): each camera's window and band row (line lengths by link, index and depth,
// the binned frame minimum, the 0xEC28 words, the smallest region), 1209's own window
// writer (the sensor always reads 1456 columns, the FPGA alone crops), and the start-up
// tables the cameras are known to receive. 1262 keeps frames in its memory from FPGA
// version 0x0600 on: its ring and whole-frame blocks are camera 14E5's 512-byte layout
// with the 4104-byte margin (RingOf14E5).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/uncooled_c/model_120b.h"
#include "models/uncooled_c/model_14d5.h"
#include "models/uncooled_c/model_14e5.h"
#include "models/uncooled_c/sensor_port_window.h"

namespace ostrel::models::uncooled_c {

// The window and band rows (the minimum region width: 64 on 1209, 256 on the others).
// 1209's window goes through WindowList1209: its row's form is not used.
extern const Window120B kWindow1209;
extern const Window120B kWindow123F;  // 10C8's window writer
extern const Window120B
    kWindow1260;  // units of 4, binned crop from x + 8, binned row y + 10 on a new FPGA
extern const Window120B kWindow123D;  // units by the FPGA's age, binned crop from x + 8
extern const Window120B kWindow1262;  // as 1260

// 1209's window. Full: page 5 from 0x10 the horizontal start 0, the vertical start y, the
// width 1456 (0x05B0) and the height h + 8; then 0xA200 = w / 4, 0xA400 = h, 0xA600 =
// (x + 8) / 4, 0xA800 = 10 (12 pairs). Binned: 0xA200 = w / 4, 0xA400 = h, 0xA600 =
// (x + 4) / 4, 0xA800 = y + 10.
HwList WindowList1209(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// From this FPGA version on, 1262 keeps frames in its memory.
inline constexpr uint16_t kFrameMemoryVersion1262 = 0x0600;
// 1262's frame memory for a w x h window from kFrameMemoryVersion1262 on: the ring of
// frames of w x h (x 2 deep) + 4104 bytes (0xB600 0 in realtime mode), then the frame in
// 512-byte blocks ((pixels + 64) / 512, deep (pixels + 32) / 256) at 0x5C00 / 0x5E00 with
// the rest at 0x5A00.
Ring14E5 FrameMemory1262(uint32_t w, uint32_t h, bool deep, bool realtime);

// The start-up tables (register, value; pause rows as host sleeps): A the sensor clocks
// and 10 ms, B the sensor set-up (1209's 29 rows as given; the long ones with their given
// head and placeholder rows, SetUpTable120B), C the fixed rows after it.
struct StartTables1209 {
  std::span<const ListTriple> a, b, c;
};
extern const StartTables1209 kStart1209;
extern const StartTables1209 kStart123F;
extern const StartTables1209 kStart1260;
extern const StartTables1209 kStart123D;
extern const StartTables1209 kStart1262;

}  // namespace ostrel::models::uncooled_c
