#include "base/plbase/light_period.h"

namespace ostrel {

uint32_t RoundToLightPeriod(uint32_t time, uint8_t frequency, uint32_t max_time) {
  if (frequency > kLight50Hz) return time;
  // Periods in thirds of a microsecond at 60 Hz, in microseconds at 50 Hz.
  const uint64_t scale = frequency == kLight60Hz ? 3 : 1;
  const uint64_t period = frequency == kLight60Hz ? 25000 : 10000;
  const uint64_t scaled = uint64_t(time) * scale;
  uint64_t n = scaled / period + (scaled % period >= period / 2 ? 1 : 0);
  if (n == 0) {
    n = 1;
  } else if (n * period / scale > max_time) {
    --n;
  }
  return uint32_t(n * period / scale);
}

}  // namespace ostrel
