/*
 * Computes the frame ring and the line packing for a window and writes both to the FPGA, the ring
 * first and only from the version that keeps one. Below that version ring_depth is left as the
 * caller had it.
 */
#include "models/common/ddr_frames.h"

#include <iterator>

#include "models/frame/cooling.h"
#include "models/frame/frame_math.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::uncooled_d {

HRESULT ConfigDdrFrames4(RegisterPort& port, const DdrFramesInputs& in, uint16_t& ring_depth) {
  if (in.fpga_version >= in.ring_from) {
    // Widened to 64 bits before multiplying, because two 16-bit sides doubled for deep samples can
    // exceed 32 bits.
    const RingLayout ring = FrameRing(uint64_t(in.width) * in.height * (in.deep ? 2 : 1));
    ring_depth = ring.depth;
    const uint16_t pairs[] = {
        0xB600, uint16_t(in.realtime ? 0 : ring.depth), 0xB800, uint16_t(ring.slot_bytes & 0xFFF8),
        0xBA00, uint16_t(ring.slot_bytes >> 16),        0xBC00, uint16_t(ring.ring_bytes),
        0xBE00, uint16_t(ring.ring_bytes >> 16)};
    // The packing goes out all the same.
    if (in.ring_triples) {
      // Triples take precedence when both ring flags are set.
      HwList list;
      for (size_t i = 0; i < std::size(pairs); i += 2) list.Fpga(pairs[i], pairs[i + 1]);
      (void)WriteTriples(port, list);
    } else if (in.ring_row_by_row) {
      (void)port.WriteRegisterList(pairs, uint32_t(std::size(pairs)));
    } else {
      (void)port.WriteRegBulk(pairs, sizeof(pairs));
    }
  }
  const LinePackingValues packing = LinePacking(in.width, in.height, in.deep);
  (void)port.WriteRegister(in.packing[0], packing.word);
  return port.WriteRegister(in.packing[1], packing.rows);
}

HRESULT ConfigDdrFrames(RegisterPort& port, uint16_t width, uint16_t height, bool deep, bool realtime,
                        uint16_t& ring_depth) {
  // The version passed equals the default ring_from, so the ring branch is always taken.
  return ConfigDdrFrames4(port, {width, height, deep, realtime, kFrameMemoryVersion}, ring_depth);
}

}  // namespace ostrel::models::uncooled_d
