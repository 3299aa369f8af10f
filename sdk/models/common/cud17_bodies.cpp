/*
 * Works out the camera's exposure and line length and the register rows of a depth change, leaving
 * the exposure arithmetic and twelve of the thirteen depth rows to the 14E5 helpers. Only
 * SwitchDepth17 touches the port; the other functions just return values or lists.
 */
#include "models/common/cud17_bodies.h"

#include <cmath>
#include <vector>

#include "models/common/cooled_model.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_model.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_d {

uncooled_c::Exposure14E5 ExposureOf17(const Exposure17Inputs& in) {
  // At 50 MHz the numerator is 500,000,000; the clock must stay below about 429.4 MHz for it to
  // fit 32 bits.
  return uncooled_c::ExposureOf14E5({.time_us = in.time_us,
                                     .line_length = in.line_length,
                                     .precise = in.precise,
                                     .vmax_min = in.vmax_min,
                                     .numerator = uint32_t(std::trunc(in.io_clock * 10000000.0)),
                                     .io_clock = in.io_clock});
}

HwList ExposureList17(const uncooled_c::Exposure14E5& e, double io_clock) {
  return uncooled_c::ExposureList14E5(e, uncooled_c::IoLine14E5(io_clock, uncooled_a::PulseForm::kRegisterByRegister));
}

Bandwidth17 BandwidthOf17(uint32_t window_height, bool usb3, bool deep, uint8_t percent) {
  Bandwidth17 b;
  b.vmax_min = window_height + 54;
  b.base = (usb3 ? 242u : 2852u) * (deep ? 2u : 1u);
  b.line_length = LineLengthFor(b.base, percent);
  return b;
}

HwList DepthRows17(bool deep) {
  HwList l = uncooled_c::DepthRows14E5(deep);
  return uncooled_a::Page(l, 4, 0x58, deep ? 0x10 : 0x04);
}

HwList DepthSwitchList17(bool deep) {
  HwList l;
  // Standby goes on first and off last, so the depth rows reach the sensor while it is stopped.
  uncooled_a::Page(l, 2, 0x00, 1).Fpga(0x0200, deep ? 1 : 0).Append(DepthRows17(deep).triples());
  return uncooled_a::Page(l, 2, 0x00, 0);
}

void SwitchDepth17(RegisterPort& port, bool deep, const std::function<void()>& bandwidth) {
  (void)port.WriteRegister(0xB200, 1);
  win::SleepMs(1);
  (void)port.StreamReset();
  win::SleepMs(1);
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(DepthSwitchList17(deep));
  (void)port.WriteRegBulk(pairs.data(), uint32_t(pairs.size() * sizeof(uint16_t)));
  // Runs while the stream is still held, so no frame streams with the new depth and the old line
  // length; an empty function is skipped.
  if (bandwidth) bandwidth();
  (void)port.WriteRegister(0xB200, 0);
}

}  // namespace ostrel::models::uncooled_d
