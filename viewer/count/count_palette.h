#pragma once
// The colours the counting classes are picked from (COLORREF 0x00BBGGRR), shared by
// the automatic and the manual counting.
#include <array>
#include <cstdint>

namespace kestrix {

inline constexpr std::array<uint32_t, 20> kCountPalette = {
    0x0000FF, 0x00FF00, 0xFF0000, 0x000080, 0xFFFF00, 0x008000, 0xFF00FF, 0x008080, 0x800000, 0x00FFFF,
    0x800080, 0x808000, 0xC0DCC0, 0xF0CAA6, 0x8080C0, 0x0080C0, 0x8000C0, 0x80C000, 0xFFC000, 0x00C0A8,
};

}  // namespace kestrix
