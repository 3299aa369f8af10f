#include "models/uncooled_f/group_f_shared_122f.h"

#include "models/frame/frame_math.h"

namespace ostrel::models::uncooled_f {

uncooled_a::IoLineRow HostPairIoRowF(double ticks_per_us) {
  uncooled_a::IoLineRow row = GroupFIoRow(ticks_per_us, 0);
  row.count_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  row.continuous_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  return row;
}

HwList& AppendShutterAndFrameF(HwList& l, uint32_t shutter, uint32_t frame) {
  l.Fpga(0x1002, 0x3401);
  SensorPort(l, 0x1004, 0x40, shutter);
  SensorPort(l, 0x1004, 0x41, shutter >> 8);
  SensorPort(l, 0x1004, 0x42, shutter >> 16);
  SensorPort(l, 0x1002, 0xD4, frame);
  SensorPort(l, 0x1002, 0xD5, frame >> 8);
  SensorPort(l, 0x1002, 0xD6, frame >> 16);
  return l.Fpga(0x1002, 0x3400);
}

HwList& AppendSensorWindowF(HwList& l, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint32_t y_mask) {
  SensorPort(l, 0x1003, 0x20, x);
  SensorPort(l, 0x1003, 0x21, (x >> 8) & 0x1F);
  SensorPort(l, 0x1003, 0x22, y);
  SensorPort(l, 0x1003, 0x23, (y >> 8) & y_mask);
  SensorPort(l, 0x1003, 0x24, w + 16);
  SensorPort(l, 0x1003, 0x25, ((w + 16) >> 8) & 0x1F);
  SensorPort(l, 0x1003, 0x26, h + 8);
  return SensorPort(l, 0x1003, 0x27, ((h + 8) >> 8) & y_mask);
}

HwList SequencerExposureFromF(double ticks_per_us, uint32_t step, uint32_t time_us, uint32_t offset_us) {
  const uint32_t s = time_us > offset_us ? time_us - offset_us : 0;
  return uncooled_a::SequencerExposureList(GroupFIoRow(ticks_per_us, 0), step,
                                           SplitTicks(TicksOf(double(s), ticks_per_us)).value);
}

}  // namespace ostrel::models::uncooled_f
