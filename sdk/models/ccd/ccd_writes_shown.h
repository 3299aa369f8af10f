// Test support: register writes as text, so a failing comparison of two lists names
// target, register, value and whether each write is checked.
#pragma once

#include <string>
#include <vector>

#include "models/common/ccd_writes.h"

namespace ostrel::models::ccd {

inline std::vector<std::string> ShownWrites(const CcdWrites& writes) {
  static constexpr const char* kTargets[] = {"afe", "afe-packed", "fpga", "pause", "reg32"};
  std::vector<std::string> out;
  for (const CcdWrite& w : writes) {
    out.push_back(std::string(kTargets[size_t(w.target)]) + " " + std::to_string(w.reg) + " = " +
                  std::to_string(w.value) + (w.checked ? "" : " (unchecked)"));
  }
  return out;
}

}  // namespace ostrel::models::ccd
