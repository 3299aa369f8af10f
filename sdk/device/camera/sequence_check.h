// The frame counter a camera sends in its trailer, checked before the lost-frame
// statistics believe it. A garbled trailer, or a counter that jumps backwards or further
// than the camera could have counted in the time since the last frame, makes one bad
// frame, not a gap of billions; the counter in force stays. A camera that really
// restarted its counter is followed again after one bad frame (two successive frames
// agree on the new numbering).
#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

class SequenceCheck {
 public:
  enum class Verdict : uint8_t { kFirst, kInStep, kBad };

  struct Result {
    Verdict verdict = Verdict::kFirst;
    uint32_t gap = 0;  // frames missing before this one (kInStep), not counting bad frames that came
  };

  // Forgets the counter (the start of a stream).
  void Reset();
  // Frame `sequence` arrived `elapsed_us` after the last frame of the counter in force;
  // no frame comes faster than `min_period_us` (the exposure in force, at least
  // kFastestPeriodUs). Counters are 32 bits and wrap.
  Result Check(uint32_t sequence, uint64_t elapsed_us, uint64_t min_period_us);

  // No camera of ours sends faster than this.
  static constexpr uint64_t kFastestPeriodUs = 100;

 private:
  std::optional<uint32_t> last_;       // the counter in force
  std::optional<uint32_t> candidate_;  // a refused frame's counter: a restart if the next follows it
  uint32_t bad_since_last_ = 0;         // refused frames since the last in step: they arrived, not lost
};

}  // namespace ostrel
