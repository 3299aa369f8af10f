// Sensor rows of the cooled cameras whose 16-bit-address sensor sits behind the FPGA
// sensor window (sensor 0xPPAA = D is FPGA 0x10PP = 0xAA << 8 | D), as constant data: a
// row is a sensor write or a wait, played host-side one by one (first boards) or sent
// as FPGA triples in one bulk request with camera-side waits (fourth revisions). Also
// the rows the cameras of this sensor family share: the start-up configuration's
// placeholder trims, the line timing and the release from standby.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::cooled_a {

// A sensor row (register, data) or a wait of `ms` (register 0).
struct SensorRow {
  uint16_t reg = 0;
  uint8_t data = 0;
  uint16_t ms = 0;
};
constexpr SensorRow R(uint16_t reg, uint8_t data) {
  return {.reg = reg, .data = data};
}
constexpr SensorRow Delay(uint16_t ms) {
  return {.ms = ms};
}

// A row as a first board plays it (a host pair, a host sleep) or as a fourth revision
// sends it (an FPGA triple, a camera-side wait).
constexpr ListTriple HostRow(const SensorRow& r) {
  if (r.reg == 0) return step::Sleep(r.ms);
  return step::Pair(uint16_t(0x1000 + (r.reg >> 8)), uint16_t((r.reg & 0xFF) << 8 | r.data));
}
constexpr ListTriple BulkRow(const SensorRow& r) {
  if (r.reg == 0) return {kTargetWait, kTargetWait, r.ms};
  return {kTargetFpga, uint16_t(0x1000 + (r.reg >> 8)), uint16_t((r.reg & 0xFF) << 8 | r.data)};
}
template <size_t N>
constexpr std::array<ListTriple, N> HostTable(const SensorRow (&rows)[N]) {
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = HostRow(rows[i]);
  return t;
}
template <size_t N>
constexpr std::array<ListTriple, N> BulkTable(const SensorRow (&rows)[N]) {
  std::array<ListTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = BulkRow(rows[i]);
  return t;
}

// A start-up configuration of N sensor rows: the camera's `head` rows first, its
// `inner` rows in the middle and its `tail` rows last. The rows between are placeholder
// trim writes into the sensor's analogue pages 0x0C to 0x0F (offsets 0x20 to 0x46),
// clear of every register the drivers themselves write (hold, shutter, gain, conversion
// gain, black level, window, readout, timing, operating mode). Replace them with the
// sensor maker's settings when a camera is at hand; the simulator takes any value.
template <size_t N>
constexpr std::array<SensorRow, N> ConfigRows(std::initializer_list<SensorRow> head,
                                              std::initializer_list<SensorRow> inner,
                                              std::initializer_list<SensorRow> tail) {
  std::array<SensorRow, N> t{};
  const size_t placeholders = N - head.size() - inner.size() - tail.size();
  size_t i = 0;
  for (const SensorRow r : head) t[i++] = r;
  for (size_t k = 0; k < placeholders; ++k) {
    if (k == placeholders / 2)
      for (const SensorRow r : inner) t[i++] = r;
    const uint16_t page = uint16_t(0x0C + k / 39);
    const uint16_t offset = uint16_t(0x20 + k % 39);
    t[i++] = R(uint16_t(page << 8 | offset), uint8_t((k * 37 + 0x11) & 0xFF));
  }
  for (const SensorRow r : tail) t[i++] = r;
  return t;
}

// The line timing (10 ms to settle) and the release from standby (10 ms to settle).
inline constexpr SensorRow kSensorTiming[] = {R(0x0420, 0x50), R(0x0421, 0x16), R(0x0424, 0x50),
                                              R(0x0425, 0x16), Delay(10)};
inline constexpr SensorRow kSensorRelease[] = {R(0x0720, 0x1F), R(0x0740, 0x00), R(0x0798, 0x3F),
                                               R(0x0200, 0x00), Delay(10)};

}  // namespace ostrel::models::cooled_a
