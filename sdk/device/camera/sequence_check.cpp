#include "device/camera/sequence_check.h"

#include <algorithm>
#include <utility>

namespace ostrel {

void SequenceCheck::Reset() {
  last_.reset();
  candidate_.reset();
  bad_since_last_ = 0;
}

SequenceCheck::Result SequenceCheck::Check(uint32_t sequence, uint64_t elapsed_us, uint64_t min_period_us) {
  if (!last_) {
    last_ = sequence;
    return {Verdict::kFirst, 0};
  }
  // Frames the camera could have counted since the last one, with one to spare for
  // the jitter of their arrival on this side.
  const uint64_t possible = elapsed_us / std::max(min_period_us, kFastestPeriodUs) + 2;
  const auto follows = [&](uint32_t previous) {
    const uint32_t step = sequence - previous;  // modulo 2^32: a wrap is a step of 1
    return step != 0 && step <= possible ? std::optional<uint32_t>(step) : std::nullopt;
  };
  if (const std::optional<uint32_t> step = follows(*last_)) {
    const uint32_t between = *step - 1;
    last_ = sequence;
    candidate_.reset();
    const uint32_t bad = std::exchange(bad_since_last_, 0);
    return {Verdict::kInStep, between > bad ? between - bad : 0};
  }
  if (candidate_ && follows(*candidate_)) {
    // Two frames agree on a new numbering: the camera restarted its counter.
    last_ = sequence;
    candidate_.reset();
    bad_since_last_ = 0;
    return {Verdict::kInStep, 0};
  }
  candidate_ = sequence;
  ++bad_since_last_;
  return {Verdict::kBad, 0};
}

}  // namespace ostrel
