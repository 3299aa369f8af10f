// Simulated 1280 x 960 cameras with the line-count exposure sensor on the CCmos base, as
// they show on the wire: USB 2, frames on endpoint 0x82, width x height bytes without a
// trailer; the sensor's 16-bit addresses with 8-bit values written by request 0x0B;
// frames once the streaming register 0x0100 is written. No chip id, no FPGA, no trigger.
// The frame is the output size the host programs: width at 0x3208 (high byte) and
// 0x3209, height at 0x320A and 0x320B.
//   M11FC, M1207: 1280 x 960.
//   M1238: the same sensor behind the C2630 interface chip: its registers by request 0x51,
//   the packet format by request 0x11, the legacy steps by request 0x01, frames in the
//   chip's packets on endpoint 0x81.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts LineCountSensor11FC(ModelFacts f) {
  f = UsbTwoCmosBridge(f);
  f.width = 1280;
  f.height = 960;
  f.stream = {.enable = 0x0100};
  f.window_registers = {.width = 0x3209,
                        .height = 0x320B,
                        .unit = 1,
                        .depth = kNoRegister,
                        .width_high = 0x3208,
                        .height_high = 0x320A};
  return f;
}

constexpr ModelFacts kRowsCmosB11fc[] = {
    LineCountSensor11FC({.key = "M11FC", .pid = 0x11FC}),
    LineCountSensor11FC({.key = "M1207", .pid = 0x1207}),
    [] {
      ModelFacts f = LineCountSensor11FC({.key = "M1238", .pid = 0x1238});
      f.frame_endpoint = 0x81;
      f.event_endpoint = 0x82;
      f.base = SensorBase::kC2630;
      // The interface chip's packet format gives the frame size.
      f.window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister};
      return f;
    }(),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB11fc, kRowsCmosB11fc)

}  // namespace camsim
