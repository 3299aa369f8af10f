// The sensor of the 5280 x 3956 cameras (also behind family A9's boards): the registers
// of its readout mode tables and the rows whose values the cameras show.
#pragma once

#include <cstdint>
#include <iterator>

namespace ostrel::models::cooled_b {

// The registers of the mode tables, in the tables' order; `binned` rows (modes 3 and 4)
// leave out 0x023B, 0x0266, 0x02A4 and 0x02A6. The telling rows (readout mode, 0x0234,
// 0x023C, 0x0256-0x0263 and the conversion-gain group at its low values) are the
// cameras'; the rest are sensor trim settings not known here: placeholder values kept
// clear of every register the driver itself writes (window, shutter, gain, state,
// conversion gain). Replace them with the sensor maker's settings when a real camera is
// at hand; the simulator takes any value.
inline constexpr uint16_t kModeRegisters5280[] = {
    0x0201, 0x0234, 0x023B, 0x023C, 0x0256, 0x0257, 0x0258, 0x025A, 0x025C, 0x0260, 0x0263, 0x0266,
    0x02A4, 0x02A6, 0x02AC, 0x02EF, 0x02F0, 0x02F1, 0x02F2, 0x02F3, 0x033D,
    0x03C2, 0x03C4, 0x03C6, 0x03C8, 0x03F0, 0x03F2, 0x03F4, 0x03F8, 0x0435, 0x0439,
    0x0470, 0x0472, 0x0474, 0x0476, 0x0480, 0x0482, 0x0484, 0x0486,
    0x04A0, 0x04A2, 0x04A4, 0x04A6, 0x04A8, 0x04A9, 0x04AA, 0x04AB};
static_assert(std::size(kModeRegisters5280) + 8 == 55);  // and the conversion-gain group

constexpr bool FullModesOnly5280(uint16_t reg) { return reg == 0x023B || reg == 0x0266 || reg == 0x02A4 || reg == 0x02A6; }

constexpr uint8_t Placeholder5280(uint16_t reg) { return uint8_t((reg * 37u + 0x11u) & 0xFF); }

inline constexpr uint8_t kModeValue5280[5] = {0x01, 0x01, 0x01, 0x0B, 0x0F};

// The rows whose values are known, in the full modes (0-2) and the binned ones (3, 4);
// 0x023B is written in the full modes only.
struct KnownRow5280 {
  uint16_t reg;
  uint8_t full, binned;
};
inline constexpr KnownRow5280 kKnownRows5280[] = {{0x0234, 0xF9, 0xF3}, {0x023B, 0x10, 0x10}, {0x023C, 0x03, 0x00}, {0x0256, 0x00, 0x05},
                                           {0x0257, 0x00, 0x01}, {0x0258, 0x00, 0x15}, {0x025A, 0x42, 0x12},
                                           {0x0260, 0x0A, 0x04}, {0x0263, 0x04, 0x00}};

}  // namespace ostrel::models::cooled_b
