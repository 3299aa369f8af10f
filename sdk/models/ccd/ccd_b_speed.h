// The readout speed of the CSonyCcd cameras CcdB01-CcdB23: the line padding of each
// speed level, the head of the line list and the edge entries that move with the
// padding, as columns over the rows (index = row - 1), and the speed's writes.
// CcdB03's speed is its own: its row is empty and answers nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "models/ccd/ccd_b_state.h"
#include "models/common/ccd_writes.h"

namespace ostrel::models::ccd {

// Line padding in pixel clocks on the USB 3 record, with high depth, and at 8 bits.
struct CcdBPadding {
  uint16_t usb3 = 0;
  uint16_t deep = 0;
  uint16_t eight = 0;
};

// The line list's head: 0x1800 = p + horizontal, 0x1900 = p + line, 0x2100 = vertical,
// 0x2200 = frame of the resolution index (first form: index 1's beyond it; forms three
// to six: index 0's for every index).
struct CcdBLineHead {
  uint16_t horizontal = 0;
  uint16_t line = 0;
  struct Lines {
    uint16_t vertical = 0;
    uint16_t frame = 0;
  };
  std::array<Lines, 3> by_index{};
};

// An edge value holds two 13-bit positions (bits 13-25, bits 0-12): K1 moves the upper
// one by the padding, K2 the lower one, K3 both.
enum class CcdBEdgeKind : uint8_t { kK1, kK2, kK3 };

struct CcdBEdge {
  uint16_t reg = 0;
  CcdBEdgeKind kind = CcdBEdgeKind::kK1;
  uint32_t constant = 0;
};

struct CcdBSpeedRow {
  std::array<CcdBPadding, 4> padding{};  // speeds 0, 1, 2 and every level above
  CcdBLineHead head{};
  std::span<const CcdBEdge> edges{};
};

namespace ccd_b_speed {

using K = CcdBEdgeKind;
// The seven edges most rows share: three K1 of `upper`, two K2 of `lower`, two K3 of `both`.
constexpr std::array<CcdBEdge, 7> CcdBCommonEdges(uint32_t upper, uint32_t lower, uint32_t both) {
  return {{{0x003A, K::kK1, upper},
           {0x04D7, K::kK1, upper},
           {0x04D8, K::kK2, lower},
           {0x04FF, K::kK1, upper},
           {0x0500, K::kK2, lower},
           {0x04E2, K::kK3, both},
           {0x050A, K::kK3, both}}};
}
inline constexpr auto kB01Edges = CcdBCommonEdges(0x2EE000, 0x1A02177, 0x32C17B);
inline constexpr CcdBEdge kB15Edges[] = {
    {0x003A, K::kK1, 0x2B0000}, {0x04D7, K::kK1, 0x2B0000},  {0x04D8, K::kK2, 0x1A02158},
    {0x04FF, K::kK1, 0x2B0000}, {0x0500, K::kK2, 0x1A02158}, {0x04E2, K::kK3, 0x2EE15C},
    {0x050A, K::kK3, 0x2EE15C}, {0x0532, K::kK3, 0x2EE15C},  {0x055A, K::kK3, 0x2EE15C}};
inline constexpr CcdBEdge kB12Edges[] = {{0x003A, K::kK1, 0x312038},  {0x04D7, K::kK1, 0x312038},
                                         {0x04D8, K::kK2, 0x1402151}, {0x04FF, K::kK1, 0x312038},
                                         {0x0500, K::kK2, 0x1402151}, {0x054F, K::kK1, 0x312038},
                                         {0x0550, K::kK2, 0x1402151}};
inline constexpr CcdBEdge kB08Edges[] = {
    {0x04D7, K::kK1, 0x31A029},  {0x04D8, K::kK2, 0x1A02164}, {0x04FF, K::kK1, 0x31A029},
    {0x0500, K::kK2, 0x1A02164}, {0x054F, K::kK1, 0x31A029},  {0x0550, K::kK2, 0x1A02164},
    {0x050A, K::kK3, 0x356190},  {0x04E2, K::kK3, 0x356190},  {0x04F5, K::kK1, 0x1A12000}};
inline constexpr auto kB04Edges = CcdBCommonEdges(0x320001, 0x1E0218F, 0x35E190);
inline constexpr auto kB05Edges = CcdBCommonEdges(0x362001, 0x1E021B0, 0x3981B1);
inline constexpr auto kB06Edges = CcdBCommonEdges(0x320000, 0x1E0218F, 0x356190);

// Padding of one level: the three records, or 0 on all.
constexpr CcdBPadding P(uint16_t usb3, uint16_t deep, uint16_t eight) {
  return {usb3, deep, eight};
}
inline constexpr CcdBPadding kNoPadding{};

constexpr CcdBSpeedRow Speed(CcdBPadding s0, CcdBPadding s1, CcdBPadding s2, CcdBPadding other,
                             CcdBLineHead head, std::span<const CcdBEdge> edges) {
  return {.padding = {s0, s1, s2, other}, .head = head, .edges = edges};
}
// The first form's head: index 0, then every other index.
constexpr CcdBLineHead FirstHead(uint16_t v1, uint16_t f1) {
  return {436, 3184, {{{61, 2261}, {v1, f1}, {v1, f1}}}};
}
constexpr CcdBLineHead OneHead(uint16_t h, uint16_t l, uint16_t v, uint16_t f) {
  return {h, l, {{{v, f}}}};
}
constexpr CcdBLineHead SecondHead(uint16_t h, uint16_t l, uint16_t f0, uint16_t v1, uint16_t f1) {
  return {h, l, {{{24, f0}, {v1, f1}, {154, 1267}}}};
}

inline constexpr CcdBSpeedRow kB01 = Speed(P(800, 5000, 1400), P(0, 4000, 900), kNoPadding,
                                           kNoPadding, FirstHead(119, 1211), kB01Edges);
inline constexpr CcdBSpeedRow kB02 = Speed(P(800, 4900, 1450), P(30, 3990, 800), kNoPadding,
                                           kNoPadding, FirstHead(140, 1301), kB01Edges);
inline constexpr CcdBSpeedRow kB06 = Speed(P(800, 6000, 400), P(30, 4800, 0), kNoPadding,
                                           kNoPadding, OneHead(452, 4702, 76, 3144), kB06Edges);
inline constexpr CcdBSpeedRow kB08 =
    Speed(P(2070, 4500, 2650), P(701, 3000, 1900), P(0, 2600, 1150), kNoPadding,
          OneHead(454, 1830, 140, 1200), kB08Edges);
inline constexpr CcdBSpeedRow kB13 =
    Speed(P(2070, 4500, 2650), P(700, 3000, 1900), P(0, 2600, 1150), kNoPadding,
          OneHead(454, 1830, 140, 1200), kB08Edges);
inline constexpr CcdBSpeedRow kB12 = Speed(P(900, 900, 900), P(0, 900, 0), kNoPadding, kNoPadding,
                                           OneHead(430, 1790, 30, 1055), kB12Edges);
inline constexpr CcdBPadding kB15Speed0 = P(1020, 4080, 2040);
inline constexpr CcdBPadding kB15Speed1 = P(0, 3060, 1020);
inline constexpr CcdBSpeedRow kB20 = Speed(kB15Speed0, kB15Speed1, kNoPadding, kNoPadding,
                                           SecondHead(398, 2367, 1601, 85, 1387), kB15Edges);
inline constexpr CcdBSpeedRow kB05 = Speed(P(800, 5500, 800), P(30, 3800, 30), kNoPadding,
                                           kNoPadding, OneHead(484, 3872, 56, 3139), kB05Edges);

}  // namespace ccd_b_speed

inline constexpr std::array<CcdBSpeedRow, kCcdBRows> kCcdBSpeedRows = [] {
  using namespace ccd_b_speed;
  return std::array<CcdBSpeedRow, kCcdBRows>{
      kB01,
      kB02,
      CcdBSpeedRow{},  // CcdB03: its own speed
      Speed(P(2070, 6000, 2070), P(700, 3400, 800), P(0, 1800, 0), kNoPadding,
            OneHead(453, 1829, 140, 1181), kB04Edges),
      kB05,
      kB06,
      kB06,
      kB08,
      kB08,
      kB05,
      kB06,
      kB12,
      kB13,
      kB13,
      Speed(kB15Speed0, kB15Speed1, kB15Speed1, kB15Speed1, SecondHead(397, 2366, 1521, 105, 1327),
            kB15Edges),
      Speed(kB15Speed0, kB15Speed1, kNoPadding, kNoPadding, SecondHead(397, 2366, 1521, 85, 1307),
            kB15Edges),
      kB01,
      kB12,
      kB02,
      kB20,
      kB20,
      Speed(P(30, 5000, 1400), P(800, 4000, 900), kNoPadding, kNoPadding, FirstHead(119, 1211),
            kB01Edges),
      Speed(P(30, 4900, 1450), P(800, 3990, 800), kNoPadding, kNoPadding, FirstHead(140, 1301),
            kB01Edges),
  };
}();
static_assert(kCcdBSpeedRows.size() == 23 && kCcdBSpeedRows[2].edges.empty());

// The line padding of `speed` on the state's record and depth.
uint32_t CcdBLinePadding(const CcdBState& state, uint16_t speed);

struct CcdBSpeed {
  // The head's single writes (failures ignored) where the form has them, then the line
  // list, whose first failure ends it and is the speed's answer.
  CcdWrites writes;
  uint32_t line = 0;  // the new line length: the base line length plus the padding
};

// The writes of `speed` at the state's resolution index and base line length.
CcdBSpeed CcdBSpeedWrites(const CcdBState& state, uint16_t speed);

}  // namespace ostrel::models::ccd
