// Opens the CM2809 / CM2810, CM2811 / CM2813 and CM2812 drivers on a simulated camera whose
// answers come from the input, starts it and reads frames of a small region (model_open_fuzz.h
// gives the input's layout; [0] picks one of five keys, each with its USB 2 twin).
#include "model_open_fuzz.h"
#include "models/common/cm2809_driver.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cm2812_driver.h"

namespace open_fuzz_cm2809 {

int Run(const uint8_t* data, size_t size) {
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  namespace g2 = ostrel::models::group2;
  using fuzz_models::FuzzModelRecord;
  constexpr const char* kName = "cm2809_open_fuzz";
  const size_t twin = data[0] & 1;
  switch (data[0] / 2 % 5) {
    case 0:
      FuzzModelRecord<g2::Cm2809Driver>(data, size, 78 + twin, twin ? "SIM-M15A8-USB2" : "SIM-M15A8", g2::kCm2809,
                                        kName);
      break;
    case 1:
      FuzzModelRecord<g2::Cm2809Driver>(data, size, 80 + twin, twin ? "SIM-M15A2-USB2" : "SIM-M15A2", g2::kCm2810,
                                        kName);
      break;
    case 2:
      FuzzModelRecord<g2::Cm2811Driver>(data, size, 82 + twin, twin ? "SIM-M1537-USB2" : "SIM-M1537", g2::kCm2811,
                                        kName);
      break;
    case 3:
      FuzzModelRecord<g2::Cm2812Driver>(data, size, 84 + twin, twin ? "SIM-M154A-USB2" : "SIM-M154A", g2::kCm2812,
                                        kName);
      break;
    default:
      FuzzModelRecord<g2::Cm2811Driver>(data, size, 86 + twin, twin ? "SIM-M152B-USB2" : "SIM-M152B", g2::kCm2813,
                                        kName);
      break;
  }
  return 0;
}

}  // namespace open_fuzz_cm2809
