// Start-up tables of the eight-mode sensor (0x492A), as sensor I2C pairs.
//
// Their order and lengths are the camera's; their contents are sensor settings known
// here only by their telling rows (readout mode, hold-free analogue set-up, line-length
// and window defaults). Each table carries those rows and fills the rest with
// placeholder trim writes in the 0x3D00 (table B) and 0x3E00 (mode tables) ranges,
// clear of every register the driver itself writes (standby, hold, shutter, gain,
// window, line length, black level, conversion gain). Replace the placeholder rows with
// the sensor maker's settings when a real camera is at hand; the simulator takes any
// value.
#include <array>

#include "models/common/cm2805_driver.h"

namespace ostrel::models::group2 {
namespace {

using step::Pair;

// `n` rows: `head`, placeholder rows from `filler` on, then `tail`.
template <size_t N>
constexpr std::array<ListTriple, N> WithPlaceholders(std::initializer_list<ListTriple> head, uint16_t filler,
                                                     std::initializer_list<ListTriple> tail) {
  std::array<ListTriple, N> rows{};
  size_t at = 0;
  for (const ListTriple& r : head) rows[at++] = r;
  const size_t fill = N - head.size() - tail.size();
  for (size_t i = 0; i < fill; ++i) {
    rows[at++] = Pair(uint16_t(filler + i), uint16_t((i * 37 + 11) & 0xFF));
  }
  for (const ListTriple& r : tail) rows[at++] = r;
  return rows;
}

constexpr ListTriple kTableA[] = {Pair(0x31E8, 0x20), Pair(0x31E9, 0x01), Pair(0x3122, 0x02), Pair(0x3129, 0x90),
                                  Pair(0x312A, 0x02), Pair(0x311F, 0x00), Pair(0x3123, 0x00), Pair(0x3124, 0x00),
                                  Pair(0x3125, 0x01), Pair(0x3127, 0x02), Pair(0x312D, 0x02)};
static_assert(std::size(kTableA) == 11);

constexpr auto kTableB = WithPlaceholders<205>(
    {Pair(0x3047, 0x01), Pair(0x304E, 0x0B), Pair(0x304F, 0x2A), Pair(0x3062, 0x25), Pair(0x3064, 0x78),
     Pair(0x375B, 0x01), Pair(0x3C00, 0x01), Pair(0x3C01, 0x01)},
    0x3D00, {Pair(0x3EF6, 0x00), Pair(0x3EF8, 0x10), Pair(0x3EFA, 0x00), Pair(0x3EFC, 0x10)});

// Every mode table: the readout registers, 0x357F = 0x0C, 0x3580 = 0x0A.
#define READOUT(a, b, c, d) Pair(0x3004, a), Pair(0x3005, b), Pair(0x3006, c), Pair(0x3007, d), \
                            Pair(0x357F, 0x0C), Pair(0x3580, 0x0A)
// The full-size modes clear the line length (the speed set-up writes it).
#define LINE_CLEARED Pair(0x3084, 0), Pair(0x3085, 0), Pair(0x3086, 0), Pair(0x3087, 0)
// The FPGA-window modes fix the sensor window, which the window writer leaves alone.
#define FIXED_WINDOW(a_lo, a_hi, b_lo, b_hi)                                                          \
  Pair(0x3034, 0), Pair(0x3035, 1), Pair(0x3036, a_lo), Pair(0x3037, a_hi), Pair(0x3038, b_lo),      \
      Pair(0x3039, b_hi), Pair(0x312F, 0x08), Pair(0x3130, 0x18), Pair(0x3131, 0x05), Pair(0x3132, 0x10), \
      Pair(0x3133, 0x05)

constexpr auto kMode0_2805 = WithPlaceholders<56>({READOUT(0x1C, 0x06, 0x00, 0xA7), LINE_CLEARED}, 0x3E00, {});
constexpr auto kMode1_2805 = WithPlaceholders<24>({READOUT(0x00, 0x06, 0x00, 0xA0)}, 0x3E20, {});
constexpr auto kMode2 = WithPlaceholders<56>({READOUT(0x1C, 0x06, 0x02, 0xA7), LINE_CLEARED}, 0x3E40, {});
constexpr auto kMode3 = WithPlaceholders<35>({READOUT(0x00, 0x06, 0x02, 0xA0)}, 0x3E60, {});
constexpr auto kMode4 = WithPlaceholders<71>({READOUT(0x1C, 0x06, 0x00, 0xA7), LINE_CLEARED}, 0x3E80, {});
constexpr auto kMode5 = WithPlaceholders<35>({READOUT(0x01, 0x06, 0x00, 0xA0)}, 0x3EA0, {});
constexpr auto kMode6 = WithPlaceholders<33>({READOUT(0x0A, 0x26, 0x00, 0xA1), FIXED_WINDOW(0x60, 0x00, 0x68, 0x20)},
                                             0x3EC0, {});
constexpr auto kMode7 = WithPlaceholders<33>({READOUT(0x4F, 0x35, 0x00, 0xA0), FIXED_WINDOW(0x60, 0x00, 0x68, 0x20)},
                                             0x3ED0, {});

#undef READOUT
#undef LINE_CLEARED
#undef FIXED_WINDOW

constexpr std::array<std::span<const ListTriple>, 8> kModes2805 = {kMode0_2805, kMode1_2805, kMode2, kMode3,
                                                               kMode4, kMode5, kMode6, kMode7};

}  // namespace

std::span<const ListTriple> EightModeTableA() { return kTableA; }
std::span<const ListTriple> EightModeTableB() { return kTableB; }
std::span<const ListTriple> EightModeTable(uint8_t mode) {
  return mode < kModes2805.size() ? kModes2805[mode] : std::span<const ListTriple>{};
}

}  // namespace ostrel::models::group2
