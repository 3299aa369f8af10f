#include "device/accessory/focuser_temperature.h"

#include <array>
#include <cmath>

namespace ostrel::accessory {
namespace {

// Thermistor resistance in kOhm from -30 to +80 degrees Celsius in steps of 1 degree.
constexpr std::array<double, 111> kThermistorKOhm{
    175.2876, 165.0387, 155.433, 146.4552, 138.0481, 130.2341, 122.8624, 115.9736, 109.5123, 103.3623, 97.6037,
    92.0947,  86.9305,  82.0877, 77.5442,  73.2798,  69.2759,  65.5149,  61.9809,  58.6587,  55.5345,  52.5954,
    49.8294,  47.2253,  44.7727, 42.462,   40.2841,  38.2307,  36.294,   34.4668,  32.7421,  31.1138,  29.5759,
    28.1229,  26.7496,  25.4513, 24.2234,  23.0618,  21.9625,  20.9218,  19.9364,  19.0029,  18.1184,  17.28,
    16.4852,  15.7313,  15.0161, 14.3375,  13.6932,  13.0815,  12.5005,  11.9485,  11.4239,  10.9252,  10.451,
    10.0,     9.5709,   9.1626,  8.7738,   8.4037,   8.0512,   7.7154,   7.3954,   7.0904,   6.7996,   6.5223,
    6.2577,   6.0053,   5.7645,  5.5345,   5.315,    5.1053,   4.905,    4.7136,   4.5307,   4.3558,   4.1887,
    4.0287,   3.8758,   3.7294,  3.5893,   3.4553,   3.3269,   3.2039,   3.0862,   2.9733,   2.8652,   2.7616,
    2.6622,   2.5669,   2.4755,  2.3879,   2.3038,   2.2231,   2.1456,   2.0712,   1.9998,   1.9312,   1.8653,
    1.8019,   1.7411,   1.6826,  1.6264,   1.5723,   1.5203,   1.4703,   1.4222,   1.3759,   1.3313,   1.2884,
    1.2471};
constexpr int kLowestCelsius = -30;
constexpr uint32_t kConverterFull = 4095;
constexpr uint32_t kConverterNoThermistor = 4075;

}  // namespace

std::optional<int32_t> ThermistorTenths(uint32_t converter) {
  if (converter >= kConverterNoThermistor) return std::nullopt;
  const double r = 10.0 * converter / double(kConverterFull - converter);
  double celsius = kLowestCelsius + double(kThermistorKOhm.size() - 1);
  if (r > kThermistorKOhm.front()) {
    celsius = kLowestCelsius;
  } else if (r >= kThermistorKOhm.back()) {
    for (size_t i = 0; i + 1 < kThermistorKOhm.size(); ++i) {
      const double hi = kThermistorKOhm[i], lo = kThermistorKOhm[i + 1];
      if (hi >= r && r >= lo) {
        celsius = double(i) + kLowestCelsius + (hi - r) / (hi - lo);
        break;
      }
    }
  }
  return int32_t(std::trunc(celsius * 10.0));
}

double BoardSensorCelsius(uint16_t word) {
  const int32_t steps = word >> 5;  // 11-bit two's complement
  return (steps >= 1024 ? steps - 2048 : steps) * 0.125;
}

}  // namespace ostrel::accessory
