/*
 * Turns computed exposure, memory, gain and image-processing values into ordered register lists,
 * and writes fan, real time and line period straight to the port. The list builders touch no
 * hardware; SecondMapModel sends their sharpening, denoise, sequencer gain and ring lists in bulk.
 * Values laid out for another map go through OnRegisters, which swaps in this map's addresses by
 * position. The frame count from RingOfSecondMap must be stored before SetRealtimeSecondMap can
 * restore it.
 */
#include "models/cooled_d/second_map.h"

#include "models/common/cooled_model.h"
#include "models/common/family_2048.h"
#include "models/cooled_d/large_sensor.h"
#include "models/common/frame_memory.h"

namespace ostrel::models::cooled_d {

namespace sm = second_map;

namespace {

// The first map's denoise values in the order this map takes them: 0x3000 = w[0],
// 0x9100-0x9A00 = w[1]-w[10], then w[13] ... w[51], the six spatial weights, the strength.
constexpr uint16_t kDenoiseRegisters[] = {
    0x3000, 0x9100, 0x9200, 0x9300, 0x9400, 0x9500, 0x9600, 0x9700, 0x9800, 0x9900,
    0x9A00, 0x9B00, 0x9C00, 0x9D00, 0x9E00, 0x9F00, 0xC300, 0xC100, 0xC200, 0xB300,
    0xC400, 0xB500, 0xC600, 0xB700, 0xB800, 0xB900, 0xBA00, 0xBB00, 0xC500};
constexpr uint16_t kSequencerGainRegisters[] = {sm::kSequencerStep, 0xEC53, 0xEC54};
constexpr uint16_t kRingPackingRegisters[] = {sm::kPackRest, sm::kPackBlocksLow,
                                              sm::kPackBlocksHigh};

// Most significant word first, whatever the numeric order of the addresses: 766000 (0xBB030) gives
// 0, 0x000B, 0xB030. Bits 48 and up are dropped.
HwList& Words48(HwList& l, const std::array<uint16_t, 3>& regs, uint64_t v) {
  return l.Fpga(regs[0], uint32_t(v >> 32) & 0xFFFF)
      .Fpga(regs[1], uint32_t(v >> 16) & 0xFFFF)
      .Fpga(regs[2], uint32_t(v) & 0xFFFF);
}

}  // namespace

// Controls() hands out this object's address, so it must keep static storage; the header's extern
// declaration gives the const external linkage.
const FirstGenerationCooler kSecondMapCooler{.tec = sm::kCoolerSwitch,
                                             .target = sm::kCoolerTarget,
                                             .fan = sm::kFanControl,
                                             .heater_enable = sm::kHeaterEnable,
                                             .heater_level = sm::kHeaterLevel,
                                             .temperature = sm::kTemperature,
                                             .heater_level4 = 0,
                                             .fan_stop_checks_switch = true,
                                             .fan_stop = sm::kFanStop,
                                             .cooler_stop = sm::kCoolerStop,
                                             .priming_fails = true};

HwList& PageZero(HwList& l, uint8_t address, uint32_t data) {
  return cooled_a::SensorByte(l, address, data);
}

// Pairs by position and ignores the source register, so a reordered source list would put values
// on wrong registers without an error. Surplus rows or registers are dropped.
HwList OnRegisters(const HwList& values, std::span<const uint16_t> regs) {
  HwList l;
  const auto& rows = values.triples();
  for (size_t i = 0; i < rows.size() && i < regs.size(); ++i) l.Fpga(regs[i], rows[i].value);
  return l;
}

SecondMapRing RingOfSecondMap(uint32_t w, uint32_t h, bool deep, bool realtime,
                              uint16_t fpga_version) {
  // The ring arithmetic of the bridged boards, on this map's registers.
  const group3::DdrRing d = group3::ConfigDdrFrames1(w, h, deep, realtime);
  SecondMapRing r;
  // Below this version the ring stays empty and the count 0; ConfigFrameMemory tests for the empty
  // list to skip the ring write and keep its stored count.
  if (fpga_version >= sm::kRingVersion) {
    r.frames = d.count;
    r.ring = OnRegisters(d.frames, sm::kRing);
  }
  r.packing = OnRegisters(d.blocks, kRingPackingRegisters);
  return r;
}

HwList FrameLengthList(uint32_t frame) {
  return HwList().Fpga(sm::kFrameHigh, frame >> 16).Fpga(sm::kFrameLow, frame & 0xFFFF);
}

HwList ExposureListSecondMap(const SecondMapExposure& x, uint32_t line_length,
                             uint8_t shutter_address, ExposureWords words) {
  // Widened to 64 bits before multiplying, while the shutter product below wraps at 32 bits.
  const uint64_t m = 766ull * line_length;
  const uint32_t s = line_length * x.shutter;
  HwList l;
  PageZero(l, shutter_address, x.shutter & 0xFF);
  // The sensor gets 15 bits, 0x1234 as 0x34 then 0x12. A shutter above 0x7FFF would no longer
  // match the ticks sent from the full value.
  PageZero(l, uint8_t(shutter_address + 1), (x.shutter >> 8) & 0x7F);
  l.Append(FrameLengthList(x.frame).triples());
  if (words == ExposureWords::kThree) {
    Words48(l, sm::kExposureTicks, x.ticks);
  } else {
    // Without bits 32-47 the exposure wraps at 2^32 ticks, about 59.6 s at 72 a microsecond;
    // 0xEC10 is not written.
    l.Fpga(sm::kExposureTicks[0], uint32_t(x.ticks >> 16) & 0xFFFF)
        .Fpga(sm::kExposureTicks[1], uint32_t(x.ticks) & 0xFFFF);
  }
  l.Fpga(sm::kShutterTicks[0], s >> 16).Fpga(sm::kShutterTicks[1], s & 0xFFFF);
  Words48(l, sm::kLines766, m);
  // A frame shorter than 0.3 s arrives as a wrapped negative: 0.1 s gives -14400000 ticks, sent as
  // 0xFFFF, 0xFF24, 0x4600.
  return Words48(l, sm::kFrameLess300ms, x.frame_less_300ms);
}

HwList SequencerExposureListSecondMap(uint32_t step, const SecondMapExposure& x,
                                      uint32_t line_length) {
  const uint32_t s = line_length * x.shutter;
  HwList l;
  l.Fpga(sm::kSequencerStep, step & 0xFFFF);
  // Two tick words only, so a step's exposure also wraps at 2^32 ticks.
  l.Fpga(0xEC41, uint32_t(x.ticks >> 16) & 0xFFFF).Fpga(0xEC42, uint32_t(x.ticks) & 0xFFFF);
  l.Fpga(0xEC43, x.shutter).Fpga(0xEC45, x.frame >> 16).Fpga(0xEC44, x.frame & 0xFFFF);
  return l.Fpga(0xEC38, s >> 16).Fpga(0xEC39, s & 0xFFFF);
}

HwList SequencerGainListSecondMap(uint32_t step, uint32_t gain_percent) {
  return OnRegisters(SequencerGainListLarge(step, gain_percent), kSequencerGainRegisters);
}

HwList SharpenListSecondMap(uint16_t strength) {
  // 30 gives 10 and 765 gives 255; 768 wraps to 0.
  const uint8_t v = uint8_t(strength / 3);
  return HwList().Fpga(sm::kSharpenA, v).Fpga(sm::kSharpenB, v);
}

HwList DenoiseListSecondMap(uint8_t strength) {
  return OnRegisters(DenoiseListLarge(strength), kDenoiseRegisters);
}

HRESULT SetFanSecondMap(RegisterPort& port, uint8_t& cooler_mode, int32_t level) {
  // Returns early so that stopping leaves the fan level register unwritten.
  if (level == 0) return SetFan(port, kSecondMapCooler, cooler_mode, 0);
  const HRESULT hr = SetFan(port, kSecondMapCooler, cooler_mode, level);
  return cooled_c::FirstFailure(hr,
                                port.WriteRegister(sm::kFanLevel, FanSpeedValue(uint16_t(level))));
}

HRESULT SetRealtimeSecondMap(RegisterPort& port, uint16_t fpga_version, bool on,
                             uint16_t ring_frames) {
  if (fpga_version < sm::kRingVersion) return port.WriteRegister(sm::kRealtimeEarly, 1);
  // With a stored count of 0, switching real time off writes the same 0 as switching it on.
  return port.WriteRegister(sm::kRing[0], on ? 0 : ring_frames);
}

HRESULT WriteLinePeriod(RegisterPort& port, uint32_t line_length, uint16_t transfer_lines) {
  // Only 16 bits reach the register, while the exposure lists multiply by the full value, so the
  // line length must stay within 0xFFFF for both to agree.
  const HRESULT hr = port.WriteRegister(sm::kLinePeriod, uint16_t(line_length));
  return cooled_c::FirstFailure(hr, port.WriteRegister(sm::kTransferLines, transfer_lines));
}

}  // namespace ostrel::models::cooled_d
