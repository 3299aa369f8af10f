#include "models/uncooled_f/group_f_shared_128a.h"

#include <cmath>

#include "models/frame/frame_math.h"

namespace ostrel::models::uncooled_f {

namespace {

// trunc(value x K) as the 32-bit count the FPGA registers carry, saturated.
uint32_t Ticks32(double microseconds, double ticks_per_us) {
  return uint32_t(SplitTicks(TicksOf(microseconds, ticks_per_us)).value);
}

}  // namespace

uncooled_a::IoLineRow GroupFIoRow(double ticks_per_us, uint32_t caps) {
  uncooled_a::IoLineRow row = kGroupFIo;
  row.ticks_per_us = ticks_per_us;
  row.continuous = (caps & kCapLoopTrigger) != 0 ? uncooled_a::ContinuousRule::kCountRegister
                                                 : uncooled_a::ContinuousRule::kLeaveTriggerMode;
  return row;
}

RoiRect AlignRoiF(const RoiRect& rect, uint32_t width, uint32_t height) {
  return AlignRegion(rect, kRoiGridF, int32_t(width), int32_t(height));
}

uint32_t StrobePreDelayTicksF(uint32_t pre_delay_us, const StrobeTimingF& t) {
  if (t.trigger) return Ticks32(double(pre_delay_us), t.ticks_per_us);
  const uint32_t start = uint32_t(std::trunc((double(t.shutter) + double(t.shutter_extra)) * double(t.line_length) /
                                             t.pixel_mhz));
  if (pre_delay_us >= start) return 1;  // one tick, not scaled
  return Ticks32(double(start - pre_delay_us), t.ticks_per_us);
}

uint32_t StrobeDelayTicksF(uint32_t delay_us, const StrobeTimingF& t) {
  if (!t.trigger) {
    // The camera takes the product as 32 bits.
    const uint32_t period = uint32_t(std::trunc(double(uint32_t(t.frame * t.line_length)) / t.pixel_mhz));
    // A period of 0 (no frame timing yet) caps nothing: period - 1 would wrap.
    if (period != 0 && delay_us >= period) delay_us = period - 1;
  }
  return Ticks32(double(delay_us), t.ticks_per_us);
}

HwList& AppendPairF(HwList& l, uint16_t high, uint16_t low, uint32_t count) {
  return l.Fpga(high, count >> 16).Fpga(low, count & 0xFFFF);
}

HwList SequencerExposureListF(const uncooled_a::IoLineRow& row, uint32_t step, uint32_t time_us) {
  const uint32_t t5 = time_us > 5 ? time_us - 5 : 0;  // a wrapped difference would be minutes
  return uncooled_a::SequencerExposureList(row, step, Ticks32(double(t5), row.ticks_per_us));
}

uint32_t CapsOfVersion(std::span<const CapsFromVersion> rows, uint16_t version) {
  uint32_t bits = 0;
  for (const CapsFromVersion& r : rows) {
    if (version >= r.from) bits |= r.bits;
  }
  return bits;
}

}  // namespace ostrel::models::uncooled_f
