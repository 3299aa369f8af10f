// Test support of the 16 MP CSonyCmos cameras (1168, 11C8, 113E): a simulated camera whose
// register answers one value of the test's (a wrong identity, another FPGA generation).
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "camsim/model_facts.h"

namespace ostrel::models::cmos_b {

// `name`'s profile with camera register `reg` answering `value`; `storage` keeps the
// answers the profile points at.
inline camsim::Profile ProfileAnswering1168(const char* name, uint16_t reg, uint16_t value,
                                            std::vector<camsim::Responder>& storage) {
  camsim::Profile profile = *camsim::FindProfile(name);
  storage.assign(profile.responders.begin(), profile.responders.end());
  bool found = false;
  for (camsim::Responder& r : storage) {
    if (r.space == camsim::Space::kRegister && r.address == reg) {
      r.value = value;
      found = true;
    }
  }
  EXPECT_TRUE(found) << name << " answers no register " << std::hex << reg;
  profile.responders = storage;
  return profile;
}

}  // namespace ostrel::models::cmos_b
