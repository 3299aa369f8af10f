/*
 * Turns speed levels, exposure times, gain percentages and window sizes into register values and
 * packs them as HwList rows, most significant part first. Nothing here touches a device or keeps
 * state. A caller computes an Expo11FC from the base line length, then sends its line length and
 * its lines with the frame length as two separate lists.
 */
#include "models/cmos_b/model_11fc_arithmetic.h"

#include <algorithm>

#include "models/common/cmos_fpga_map.h"

namespace ostrel::models::cmos_b {

namespace {
constexpr uint16_t kSpeeds11FC[][4] = {
    {6000, 4200, 3000, 6000},  // 11FC, 1207
    {6000, 3000, 1900, 1900},  // 1238
};
}  // namespace

uint16_t LineLengthOf11FC(Speeds11FC table, uint16_t level) {
  const auto& row = kSpeeds11FC[size_t(table)];
  return row[std::min<size_t>(level, 3)];
}

Expo11FC ExpoOf11FC(uint32_t time_us, uint32_t line) {
  constexpr Expo11FC kShortest{.lines = kMinLines11FC, .line = 0, .frame = kMinFrame11FC};
  const uint16_t l16 = uint16_t(line);
  if (line == 0 || l16 == 0) return {kShortest.lines, l16, kShortest.frame};
  // Adding half a line length rounds to the nearest line: 10000 us at 3000 gives (480000 + 1500) /
  // 3000 = 160. The product is 64-bit because 48 times a long time does not fit 32 bits.
  const uint64_t q = (uint64_t(time_us) * kClockPerUs11FC + l16 / 2) / l16;
  if (q > 0xFFFFFFFFull || uint16_t(q) < kMinLines11FC) return {kShortest.lines, l16, kShortest.frame};
  uint16_t lines = uint16_t(q);
  uint16_t l = l16;
  while (lines > kMaxLines11FC) {
    lines = uint16_t(lines >> 1);
    l = uint16_t(l << 1);
  }
  // Keeps the frame at least six lines longer than the exposure: 994 + 6 is exactly the minimum
  // 1000, so 995 is the first count to lengthen it.
  const uint16_t frame = lines <= 994 ? kMinFrame11FC : uint16_t(lines + 6);
  return {lines, l, frame};
}

HwList LineLengthList11FC(uint16_t line) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x320C, line >> 8).Sensor(0x320D, line & 0xFF);
  return rows;
}

HwList ExpoList11FC(const Expo11FC& e) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3E01, (e.lines >> 4) & 0xFF)
      .Sensor(0x3E02, (e.lines & 0x0F) << 4)
      .Sensor(0x320E, e.frame >> 8)
      .Sensor(0x320F, e.frame & 0xFF);
  return rows;
}

uint16_t GainCode11FC(uint16_t percent) { return uint16_t(uint32_t(std::max<uint16_t>(percent, 100)) * 16 / 100); }

HwList GainList11FC(uint16_t percent) {
  const uint16_t v = GainCode11FC(percent);
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3E08, v >> 8).Sensor(0x3E09, v & 0xFF);
  return rows;
}

HwList WindowList11FC(uint32_t width, uint32_t height, uint8_t offset) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3208, (width >> 8) & 0xFF)
      .Sensor(0x3209, width & 0xFF)
      .Sensor(0x320A, (height >> 8) & 0xFF)
      .Sensor(0x320B, height & 0xFF)
      .Sensor(0x3210, 0)
      .Sensor(0x3211, offset)
      .Sensor(0x3212, 0)
      .Sensor(0x3213, offset);
  return rows;
}

}  // namespace ostrel::models::cmos_b
