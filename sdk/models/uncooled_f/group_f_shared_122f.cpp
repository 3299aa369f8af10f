#include "models/uncooled_f/group_f_shared_122f.h"

#include "models/frame/frame_math.h"

namespace ostrel::models::uncooled_f {

uncooled_a::IoLineRow HostPairIoRowF(double ticks_per_us) {
  uncooled_a::IoLineRow row = GroupFIoRow(ticks_per_us, 0);
  row.count_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  row.continuous_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  return row;
}

HwList SequencerExposureFromF(double ticks_per_us, uint32_t step, uint32_t time_us, uint32_t offset_us) {
  const uint32_t s = time_us > offset_us ? time_us - offset_us : 0;
  return uncooled_a::SequencerExposureList(GroupFIoRow(ticks_per_us, 0), step,
                                           SplitTicks(TicksOf(double(s), ticks_per_us)).value);
}

}  // namespace ostrel::models::uncooled_f
