// Golden-trace sections of the cooled classes with a frame memory, beyond the shared
// scenarios: black level 10, real-time mode on and off (the depth written back), and
// the stream-hold flush.
#pragma once

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::cooled_a::testing {

template <class Driver>
void RunFrameMemorySections(Driver& d, GoldenSections& g) {
  (void)d.SetBlackLevel(10);
  g.Section("black level 10");
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  (void)d.DdrFlush();
  g.Section("flush");
}

}  // namespace ostrel::models::cooled_a::testing
