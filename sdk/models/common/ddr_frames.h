// The frame-memory ring and line packing of the uncooled cameras with a DDR frame
// buffer, shared by the models of several groups that name it.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/register_port.h"
#include "win/hresult.h"

namespace ostrel::models::uncooled_d {

// From this FPGA version on the camera keeps frames in its own memory.
inline constexpr uint16_t kFrameMemoryVersion = 0x0500;

struct DdrFramesInputs {
  uint16_t width = 0;
  uint16_t height = 0;
  bool deep = false;          // two bytes per sample
  bool realtime = false;      // the device part's real-time flag: no ring count
  uint16_t fpga_version = 0;  // the version word the open read
  uint16_t ring_from = kFrameMemoryVersion;  // the first version whose camera keeps the ring
  bool ring_row_by_row = false;  // the ring's rows one write each (the first failure ends them)
  bool ring_triples = false;     // the ring as one bulk triple request
  std::array<uint16_t, 2> packing{0x5C00, 0x5E00};  // the packing word, then the rows
};

// Sets up the ring (from `ring_from` on; one bulk pair request, or its rows one by one,
// whose failure is not reported, the depth kept in `ring_depth`) and then the line
// packing; answers the result of the last packing write.
HRESULT ConfigDdrFrames4(RegisterPort& port, const DdrFramesInputs& in, uint16_t& ring_depth);

// The ring (always written: these FPGAs all keep frames) and the line blocks at 0x5C00 /
// 0x5E00; answers the last block write, the ring's failure is not reported.
HRESULT ConfigDdrFrames(RegisterPort& port, uint16_t width, uint16_t height, bool deep, bool realtime,
                        uint16_t& ring_depth);

}  // namespace ostrel::models::uncooled_d
