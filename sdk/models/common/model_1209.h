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
#include <utility>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"
#include "models/common/chip_264a.h"
#include "models/common/model_120b.h"
#include "models/common/model_14d5.h"
#include "models/common/model_14e5.h"
#include "models/common/sensor_port_window.h"

namespace ostrel::models::uncooled_c {

// The window and band rows (the minimum region width: 64 on 1209, 256 on the others).
// 1209's window goes through WindowList1209; its row's form says only that it counts in
// units of 4 whatever the FPGA's age.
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

namespace tables1209 {
// The sensor clocks: 1209 as 120B, the others as 10C8.
inline constexpr ListTriple kClocksA1209[] = {
    step::Pair(0x1002, 0x89B0), step::Pair(0x1002, 0x8A0F), step::Pair(0x1002, 0x8BB0),
    step::Pair(0x1002, 0x8C0C), step::Sleep(10)};
// A table's rows, then a host pause of `ms`.
template <size_t N>
constexpr std::array<ListTriple, N + 1> ThenPause1209(const ListTriple (&rows)[N], uint16_t ms) {
  std::array<ListTriple, N + 1> t{};
  for (size_t i = 0; i < N; ++i) t[i] = rows[i];
  t[N] = step::Sleep(ms);
  return t;
}
inline constexpr auto kClocksA123F = ThenPause1209(uncooled_a::kPrefix264a, 10);

inline constexpr ListTriple kSetUpB1209[] = {
    step::Pair(0x100C, 0x0080), step::Pair(0x1012, 0x0E58), step::Pair(0x1012, 0x141C),
    step::Pair(0x1004, 0x1A00), step::Pair(0x1004, 0x2602), step::Pair(0x100A, 0x32F5),
    step::Pair(0x100A, 0x3300), step::Pair(0x1012, 0x412A), step::Pair(0x100F, 0x48A3),
    step::Pair(0x100F, 0x4900), step::Pair(0x100F, 0x4A85), step::Pair(0x100F, 0x4B00),
    step::Pair(0x1009, 0x58A3), step::Pair(0x1009, 0x5900), step::Pair(0x1009, 0x5A85),
    step::Pair(0x1009, 0x5B00), step::Pair(0x1003, 0x6500), step::Pair(0x1003, 0x6910),
    step::Pair(0x1003, 0x6A02), step::Pair(0x1002, 0x7908), step::Pair(0x100A, 0xA2F6),
    step::Pair(0x1012, 0xA206), step::Pair(0x100A, 0xA300), step::Pair(0x1002, 0xAF0D),
    step::Pair(0x1012, 0xC1F6), step::Pair(0x1012, 0xC70F), step::Pair(0x1012, 0xC800),
    step::Pair(0x1003, 0xC8F3), step::Pair(0x1003, 0xD0F4)};

// The long tables' given heads (the rest are placeholders).
inline constexpr ListTriple kHeadB123F[] = {step::Pair(0x1002, 0x01C0), step::Pair(0x100F, 0x026E),
                                            step::Pair(0x100F, 0x04E3), step::Pair(0x1010, 0x049D),
                                            step::Pair(0x100F, 0x0500), step::Pair(0x1012, 0x05FF)};
inline constexpr ListTriple kHeadB1260[] = {step::Pair(0x1002, 0x01D0), step::Pair(0x1002, 0x02AA),
                                            step::Pair(0x1002, 0x1028), step::Pair(0x1002, 0x1106),
                                            step::Pair(0x1002, 0x144E), step::Pair(0x1002, 0x1503)};
inline constexpr ListTriple kHeadB1262[] = {step::Pair(0x1002, 0x01D0), step::Pair(0x1002, 0x02AA),
                                            step::Pair(0x100F, 0x026E), step::Pair(0x1012, 0x0355),
                                            step::Pair(0x100F, 0x04E3), step::Pair(0x1010, 0x049D)};
inline constexpr auto kSetUpB123F = SetUpTable120B<188>(kHeadB123F);
inline constexpr auto kSetUpB1260 = SetUpTable120B<200>(kHeadB1260);
inline constexpr auto kSetUpB123D = SetUpTable120B<186>(kHeadB123F);
inline constexpr auto kSetUpB1262 = SetUpTable120B<194>(kHeadB1262);

inline constexpr ListTriple kFixedC1209[] = {
    step::Pair(0x1002, 0x0501), step::Pair(0x1002, 0x0C00), step::Pair(0x1002, 0x0E01),
    step::Pair(0x1002, 0x1600), step::Pair(0x1002, 0x1B00), step::Pair(0x1002, 0x1C10),
    step::Pair(0x1002, 0xB000), step::Pair(0x1002, 0x22F0), step::Pair(0x1004, 0x5410),
    step::Pair(0x1004, 0x5500), step::Pair(0x1004, 0x1208), step::Pair(0x1002, 0x36C0)};
inline constexpr ListTriple kFixedC123F[] = {
    step::Pair(0x1002, 0x0510), step::Pair(0x1002, 0x0B00), step::Pair(0x1002, 0x0D00),
    step::Pair(0x1002, 0x0C01), step::Pair(0x1002, 0x0E01), step::Pair(0x1002, 0x1601),
    step::Pair(0x1002, 0x1900), step::Pair(0x1002, 0x1B00), step::Pair(0x1002, 0x1C10),
    step::Pair(0x1002, 0x9E0A), step::Pair(0x1002, 0xA008), step::Pair(0x1004, 0x5410),
    step::Pair(0x1004, 0x5500), step::Pair(0x1004, 0x1208), step::Pair(0x1002, 0x36C0),
    step::Pair(0x1002, 0xAF0E)};
// 123F's rows with page 2 0x16 before 0x0E.
inline constexpr std::array<ListTriple, 16> kFixedC123D = [] {
  std::array<ListTriple, 16> t{};
  for (size_t i = 0; i < t.size(); ++i) t[i] = kFixedC123F[i];
  std::swap(t[4], t[5]);
  return t;
}();
inline constexpr ListTriple kFixedC1260[] = {
    step::Pair(0x1002, 0x0B00), step::Pair(0x1002, 0x0D00), step::Pair(0x1002, 0x0E01),
    step::Pair(0x1002, 0x1900), step::Pair(0x1002, 0x9E08), step::Pair(0x1002, 0xA004),
    step::Pair(0x1004, 0x5410), step::Pair(0x1004, 0x5500), step::Pair(0x1004, 0x1208),
    step::Pair(0x1002, 0x36C0), step::Pair(0x1002, 0xAF0E)};

}  // namespace tables1209

inline constexpr StartTables1209 kStartTables1209{tables1209::kClocksA1209, tables1209::kSetUpB1209,
                                            tables1209::kFixedC1209};
inline constexpr StartTables1209 kStartTables123F{tables1209::kClocksA123F, tables1209::kSetUpB123F,
                                            tables1209::kFixedC123F};
inline constexpr StartTables1209 kStartTables1260{tables1209::kClocksA123F, tables1209::kSetUpB1260,
                                            tables1209::kFixedC1260};
inline constexpr StartTables1209 kStartTables123D{tables1209::kClocksA123F, tables1209::kSetUpB123D,
                                            tables1209::kFixedC123D};
inline constexpr StartTables1209 kStartTables1262{tables1209::kClocksA123F, tables1209::kSetUpB1262,
                                            tables1209::kFixedC1260};

}  // namespace ostrel::models::uncooled_c
