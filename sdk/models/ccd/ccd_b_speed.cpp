/*
 * Works out the line padding for a speed level and builds the register writes that apply it. The
 * padding is looked up by row, level, record and depth, then added to the base line length and to
 * the head, start and edge values. The state is only read: the new line length is returned with
 * the writes, which go head first, then line registers, then edges.
 */
#include "models/ccd/ccd_b_speed.h"

#include <algorithm>

#include "models/ccd/ccd_b_start.h"

namespace ostrel::models::ccd {

namespace {

// A row outside 1..23 gets an empty entry instead of an exception: zero padding and no edges.
const CcdBSpeedRow& CcdBSpeedRowOf(uint8_t row) {
  static constexpr CcdBSpeedRow kNone{};
  return row >= 1 && row <= kCcdBRows ? kCcdBSpeedRows[row - 1] : kNone;
}

// 8192 is 1 << 13, so K1 adds p to the upper position, and 8193 adds it to both. With p = 800 and
// 0x2EE000, whose upper position is 375, the result holds 1175.
uint32_t CcdBEdgeValue(const CcdBEdge& edge, uint32_t p) {
  switch (edge.kind) {
    case CcdBEdgeKind::kK1:
      return p * 8192u + edge.constant;
    case CcdBEdgeKind::kK2:
      return p + edge.constant;
    case CcdBEdgeKind::kK3:
      return p * 8193u + edge.constant;
  }
  return edge.constant;
}

}  // namespace

// Speeds above 3 share the last entry, and USB 3 takes precedence over high depth: CcdB01 at speed
// 0 gives 800, 5000 or 1400.
uint32_t CcdBLinePadding(const CcdBState& state, uint16_t speed) {
  const CcdBPadding& p = CcdBSpeedRowOf(state.row).padding[std::min<uint16_t>(speed, 3)];
  return state.usb3 ? p.usb3 : state.high_depth ? p.deep : p.eight;
}

CcdBSpeed CcdBSpeedWrites(const CcdBState& state, uint16_t speed) {
  const CcdBForm form = CcdBStartRowOf(state.row).form;
  const CcdBSpeedRow& row = CcdBSpeedRowOf(state.row);
  CcdBSpeed out{.writes = {}, .line = state.line};
  // Leaves with no writes and the state's line length unchanged.
  if (form == CcdBForm::kOwn) return out;
  const uint32_t p = CcdBLinePadding(state, speed);
  out.line = state.base_line + p;

  // First form: index 1's lines beyond it; second form: indexes 0-2 only; the others'
  // one set for every index.
  const bool singles = form == CcdBForm::kOne || form == CcdBForm::kTwo;
  const bool head = !singles || form == CcdBForm::kOne || state.index <= 2;
  const size_t at = form == CcdBForm::kOne ? std::min<size_t>(state.index, 1)
                    : singles              ? state.index
                                           : 0;
  if (head) {
    // The limit of 2 keeps the index inside the three entries.
    const CcdBLineHead::Lines& lines = row.head.by_index[std::min<size_t>(at, 2)];
    const CcdWrite head_writes[] = {Reg32(0x1800, p + row.head.horizontal, !singles),
                                    Reg32(0x1900, p + row.head.line, !singles),
                                    Reg32(0x2100, lines.vertical, !singles),
                                    Reg32(0x2200, lines.frame, !singles)};
    out.writes.assign(std::begin(head_writes), std::end(head_writes));
  }
  out.writes.push_back(Reg32(0x1000, p + state.horizontal_start));
  for (const uint16_t reg : {0x2000, 0x04C1, 0x04C2, 0x04E9, 0x04EA, 0x0562})
    out.writes.push_back(Reg32(reg, out.line));
  for (const CcdBEdge& edge : row.edges)
    out.writes.push_back(Reg32(edge.reg, CcdBEdgeValue(edge, p)));
  return out;
}

}  // namespace ostrel::models::ccd
