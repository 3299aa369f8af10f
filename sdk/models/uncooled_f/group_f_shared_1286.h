// Group-F mechanisms first shared by cameras 128A and 1286: the strobe time the I/O part
// hands over, split by its strobe mode onto the two counts that the exposure burst repeats.
#pragma once

#include <algorithm>
#include <cstdint>

#include "win/hresult.h"

namespace ostrel::models::uncooled_f {

// With the strobe mode set the delay takes the time and the pre-delay is 0, else the
// pre-delay takes it and the delay is 0 (a negative time counts as 0). The first failure is
// answered and the second setter is then not called.
template <class SetPreDelay, class SetDelay>
HRESULT SplitStrobeTimeF(bool delay_mode, int32_t microseconds, SetPreDelay pre_delay,
                         SetDelay delay) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  const HRESULT hr = delay_mode ? delay(us) : pre_delay(us);
  if (FAILED(hr)) return hr;
  return delay_mode ? pre_delay(0) : delay(0);
}

}  // namespace ostrel::models::uncooled_f
