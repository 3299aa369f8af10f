// The contrast autofocus of LensController: a coarse scan from the nearer end of the
// focus range past the peak, a fine hill climb to a peak of five samples, and the
// continuous watch over zoom, scene and focus that starts new runs.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/accessory/lens_controller.h"
#include "win/clock.h"

namespace ostrel::accessory {
namespace {

constexpr size_t kRunCapacity = 500;
constexpr int32_t kWindowMargin = 40;

}  // namespace

void LensController::ResetAutoFocus() {
  region_state_.store(2, std::memory_order_relaxed);
  const int32_t upper = upper_.load(std::memory_order_relaxed);
  const int32_t range = std::abs(upper - lower_.load(std::memory_order_relaxed));
  const int32_t c = int32_t(upper * 2.0 / 3.0 + 170);
  struct Row {
    int32_t below, fine, fine_max, coarse_min, coarse_cap;
  };
  static constexpr Row kRows[] = {{1000, 6, 20, 40, 100}, {2000, 10, 30, 100, 400}, {INT32_MAX, 20, 60, 150, 1500}};
  for (const Row& r : kRows) {
    if (range < r.below) {
      fine_step_ = r.fine;
      fine_max_ = r.fine_max;
      coarse_min_ = r.coarse_min;
      coarse_max_ = std::min(c, r.coarse_cap);
      break;
    }
  }
  step_ = fine_step_;
  if (id_.load(std::memory_order_relaxed) == 237) {
    coarse_max_ = 350;
    fine_step_ = 10;
    fine_max_ = 30;
    step_ = 10;
  }
  run_state_ = 0;
  tracking_.store(0, std::memory_order_relaxed);
  result_.store(8, std::memory_order_relaxed);
  std::fill(std::begin(history_), std::end(history_), Sample{});
  best_value_ = 0;
  best_position_ = 0;
  best_number_ = 0;
  run_.clear();
  reversals_ = 0;
  sample_lost_ = false;
}

bool LensController::WaitFocusSample() {
  // A stopped stream sends no statistics: the wait gives up after kSampleTimeoutMs
  // and marks the run as lost (it then ends with "no focus").
  const uint64_t start = win::SteadyMs();
  while (Running()) {
    const uint32_t seq = device_sequence_.load(std::memory_order_acquire);
    if (seq != consumed_sequence_) {
      prev_w_ = w_;
      consumed_sequence_ = seq;
      f_ = focus_f_.load(std::memory_order_relaxed);
      w_ = focus_w_.load(std::memory_order_relaxed);
      if (region_state_.load(std::memory_order_relaxed) != 2) run_state_ = 3;
      return true;
    }
    if (win::SteadyMs() - start >= kSampleTimeoutMs) {
      sample_lost_ = true;
      return false;
    }
    Pause(1);
  }
  return false;
}

void LensController::RecordFocusSample() {
  WaitFocusSample();
  const int32_t pos = position_.load(std::memory_order_relaxed);
  std::move(history_ + 1, history_ + 5, history_);
  history_[4] = Sample{direction_, pos, f_};
  run_.push_back(f_);
  if (run_.size() >= kRunCapacity) {
    run_state_ = 5;
    step_ = std::abs(pos - best_position_);
    return;
  }
  if (f_ > best_value_) {
    best_value_ = f_;
    best_position_ = pos;
    best_number_ = int32_t(run_.size());
  }
  if (id_.load(std::memory_order_relaxed) == 241) {
    const double n = f_number_, p = pos;
    const int32_t h =
        int32_t(std::trunc(335.7 * n + 282.2 - 0.06465 * p - 0.06192 * n * p + 1.49e-6 * p * p)) / 8;
    step_ = std::clamp(h, fine_step_, std::max(fine_step_, fine_max_));
  } else {
    step_ = std::min(fine_step_, fine_max_);
  }
  const int32_t upper = upper_.load(std::memory_order_relaxed);
  const int32_t lower = lower_.load(std::memory_order_relaxed);
  const int32_t end = direction_ == 1 ? upper : lower;
  const int32_t distance = direction_ == 1 ? upper - pos : pos - lower;
  if (distance < step_ && pos != end) step_ = distance;
}

bool LensController::Stuck(int32_t& previous, int32_t& repeats) const {
  const int32_t pos = position_.load(std::memory_order_relaxed);
  repeats = pos == previous ? repeats + 1 : 0;
  previous = pos;
  return repeats >= 5;
}

void LensController::Reverse() { direction_ ^= 1; }

int32_t LensController::ResultByWindow() const {
  const int32_t pos = position_.load(std::memory_order_relaxed);
  if (pos <= window_low_) return 3;
  if (pos >= window_high_) return 4;
  return 1;
}

bool LensController::CoarseFocusScan(int32_t mode) {
  CL_Get_Focus_Motor_Cur();
  ReadApertureRange();
  const double n = FNumber(aperture_cur_.load(std::memory_order_relaxed));
  const bool fixed = fixed_distance_.load(std::memory_order_relaxed);
  const int32_t upper = upper_.load(std::memory_order_relaxed);
  if (fixed) {
    direction_ = 1;
  } else if (position_.load(std::memory_order_relaxed) < upper / 2) {
    direction_ = 0;
    MoveFocus(true, 0);
    direction_ = 1;
  } else {
    direction_ = 1;
    MoveFocus(true, 0);
    direction_ = 0;
  }
  WaitFocusSample();
  Pause(5);
  WaitFocusSample();
  best_value_ = f_;
  best_position_ = position_.load(std::memory_order_relaxed);
  int32_t previous = -1, repeats = 0;
  while (Running() && !sample_lost_) {
    if (Stuck(previous, repeats)) break;
    const int32_t current_mode = mode_.load(std::memory_order_relaxed);
    if (current_mode != mode || (mode != 2 && mode != 3)) {
      result_.store(7, std::memory_order_relaxed);
      return false;
    }
    if (run_state_ == 3) {
      result_.store(5, std::memory_order_relaxed);
      return false;
    }
    const int32_t up = upper_.load(std::memory_order_relaxed);
    const int32_t s = int32_t(std::trunc((up / 10000.0 + 0.2) * 40 * std::min(16.0, n)));
    step_ = s < coarse_min_ ? coarse_min_ : std::min(s, coarse_max_);
    const int32_t pos = position_.load(std::memory_order_relaxed);
    if (pos < step_ || pos > up - step_) step_ /= 2;
    if (MoveFocus(false, step_)) break;
    if (fixed && position_.load(std::memory_order_relaxed) >= window_high_) break;
    WaitFocusSample();
    if (f_ > best_value_) {
      best_value_ = f_;
      best_position_ = position_.load(std::memory_order_relaxed);
    } else {
      const double threshold = w_ >= 20000 ? 600 : w_ >= 10000 ? 700 : 800;
      if (best_value_ > 1.1 * f_ && best_value_ > threshold &&
          best_position_ >= lower_.load(std::memory_order_relaxed) + kWindowMargin &&
          best_position_ <= upper_.load(std::memory_order_relaxed) - kWindowMargin) {
        break;
      }
    }
  }
  if (!fixed) {
    const int32_t low = lower_.load(std::memory_order_relaxed) + kWindowMargin;
    const int32_t high = upper_.load(std::memory_order_relaxed) - kWindowMargin;
    if (best_position_ <= low || best_position_ >= high) {
      best_position_ = best_position_ <= low ? low : high;
      step_ = 0;
      run_state_ = 4;
    }
  }
  const int32_t pos = position_.load(std::memory_order_relaxed);
  direction_ = best_position_ >= pos ? 1 : 0;
  const int32_t d = std::abs(best_position_ - pos);
  if (run_state_ == 4) {
    MoveFocus(false, d);
    WaitFocusSample();
    for (int i = 0; i < 4 && Running(); ++i) {
      const double before = f_;
      MoveFocus(false, fine_step_);
      WaitFocusSample();
      if (f_ < before) {
        Reverse();
        MoveFocus(false, fine_step_);
        break;
      }
    }
  } else {
    MoveFocus(false, std::abs(d - 2 * fine_step_));
  }
  WaitFocusSample();
  return true;
}

void LensController::EvaluateFocusRun(int32_t mode) {
  const int32_t n = int32_t(run_.size());
  const int32_t k = best_number_;
  int32_t from = 1, to = n;
  if (n - k >= 5 && k - 1 >= 5) {
    from = k - 5;
    to = k + 5;
  } else if (n - k >= 5) {
    to = k + 5;
  } else if (k - 1 >= 5) {
    from = k - 5;
  }
  double mean = 0, variance = 0;
  const int32_t count = std::max(0, to - from + 1);
  for (int32_t i = from; i <= to; ++i) mean += run_[size_t(i - 1)];
  if (count > 0) mean /= count;
  for (int32_t i = from; i <= to; ++i) variance += (run_[size_t(i - 1)] - mean) * (run_[size_t(i - 1)] - mean);
  if (count > 0) variance /= count;
  int32_t result = 2;
  if (variance >= 300) {
    Reverse();
    MoveFocus(false, std::abs(position_.load(std::memory_order_relaxed) - best_position_));
    result = ResultByWindow();
  }
  result_.store(mode_.load(std::memory_order_relaxed) != mode ? 7 : result, std::memory_order_relaxed);
}

void LensController::AutoFocusOnce(int32_t mode) {
  if (mode != 2 && mode != 3) {
    result_.store(7, std::memory_order_relaxed);
    return;
  }
  ResetAutoFocus();
  const bool fixed = fixed_distance_.load(std::memory_order_relaxed);
  const LensTableEntry* entry = entry_.load(std::memory_order_relaxed);
  if (fixed && curve_ != nullptr && entry != nullptr) {
    if (curve_focal_ != focal_cur_.load(std::memory_order_relaxed)) LensInit();
    // A curve without known coefficients confines nothing: the window stays the
    // learnt limits.
    if (curve_ != nullptr && curve_->known) {
      const double near = near_.load(std::memory_order_relaxed);
      const double far = far_.load(std::memory_order_relaxed);
      int32_t low = lower_.load(std::memory_order_relaxed);
      if (near >= entry->nearLimit && near < entry->farLimit) {
        low = EvalFocusCurve(*curve_, near);
      } else if (near >= entry->farLimit) {
        low = EvalFocusCurve(*curve_, entry->farLimit);
      }
      const int32_t high = near < far && far < entry->farLimit ? EvalFocusCurve(*curve_, far)
                                                               : upper_.load(std::memory_order_relaxed);
      const int32_t d = low - position_.load(std::memory_order_relaxed);
      direction_ = d >= 0 ? 1 : 0;
      MoveFocus(false, std::abs(d));
      WaitFocusSample();
      window_low_ = low;
      window_high_ = high;
      Pause(5);
    }
  }
  if (CoarseFocusScan(mode)) {
    // Start of the fine phase.
    const int32_t pos = position_.load(std::memory_order_relaxed);
    if (pos <= window_low_ || pos >= window_high_) {
      direction_ = pos <= window_low_ ? 1 : 0;
      boundary_reversal_ = false;
      reversals_ = 2;
      RecordFocusSample();
    } else {
      const int32_t upper = upper_.load(std::memory_order_relaxed);
      const int32_t lower = lower_.load(std::memory_order_relaxed);
      direction_ = upper - pos <= pos - lower ? 1 : 0;
      RecordFocusSample();
      step_ = fine_step_;
      const double before = f_;
      if (MoveFocus(false, step_)) {
        Reverse();
        boundary_reversal_ = false;
        reversals_ = 2;
        RecordFocusSample();
        end_stop_ = false;
      } else {
        RecordFocusSample();
        if (f_ < before) Reverse();
        boundary_reversal_ = true;
      }
    }
    trend_ = 0;
    drops_ = 0;
    int32_t previous = -1, repeats = 0;
    while (Running()) {
      if (sample_lost_ || Stuck(previous, repeats)) {
        result_.store(2, std::memory_order_relaxed);
        break;
      }
      if (mode_.load(std::memory_order_relaxed) != mode) {
        result_.store(7, std::memory_order_relaxed);
        break;
      }
      if (run_state_ != 0) {
        static constexpr int32_t kByState[] = {0, 1, 0, 5};
        result_.store(run_state_ <= 3 ? kByState[run_state_] : ResultByWindow(), std::memory_order_relaxed);
        break;
      }
      const int32_t here = position_.load(std::memory_order_relaxed);
      const bool boundary = fixed ? (direction_ == 1 && here >= window_high_) || (direction_ == 0 && here <= window_low_)
                                  : end_stop_;
      const auto reverse_now = [&] {
        Reverse();
        run_.clear();
        best_value_ = 0;
      };
      if (boundary) {
        if (!boundary_reversal_) {
          EvaluateFocusRun(mode);
          break;
        }
        reverse_now();
        boundary_reversal_ = false;
        reversals_ = 2;
      } else if (run_.size() >= 2 && run_.size() % 2 == 0) {
        const double h = (run_[run_.size() - 1] + run_[run_.size() - 2]) / 2;
        const double c = trend_;
        bool reverse = false;
        if (run_.size() < 3) {
          trend_ = h;
          drops_ = 0;
        } else if (c > h || std::abs(c - h) < 0.1) {
          if (reversals_ >= 2) {
            trend_ = h;
            drops_ = 0;
          } else if (std::abs(c - h) > 0.1 * c) {
            reverse = true;
          } else if (++drops_ >= 2) {
            reverse = true;
          }
        } else if (h - c >= 0.1) {
          trend_ = h;
          drops_ = 0;
        }
        if (reverse) {
          reverse_now();
          trend_ = 0;
          drops_ = 0;
          ++reversals_;
          boundary_reversal_ = true;
        }
      }
      MoveFocus(false, step_);
      RecordFocusSample();
      const Sample* s = history_;
      const bool one_direction = std::all_of(s, s + 5, [&](const Sample& e) { return e.direction == s[0].direction; });
      const double mid = s[2].value;
      if (one_direction && s[0].value > 0 && mid >= s[0].value && mid >= s[1].value && mid >= s[3].value &&
          mid >= s[4].value) {
        int32_t back;
        if (mid == best_value_) {
          run_state_ = 1;
          back = s[4].position - s[2].position;
        } else {
          run_state_ = 4;
          back = s[4].position - best_position_;
        }
        Reverse();
        step_ = std::abs(back);
        MoveFocus(false, step_);
      }
    }
  }
  const int32_t result = result_.load(std::memory_order_relaxed);
  if (result >= 1 && result <= 4) {
    int32_t calm = 0;
    for (int round = 0; round < 5 && Running(); ++round) {
      Pause(50);
      WaitFocusSample();
      if (mode_.load(std::memory_order_relaxed) != mode) {
        result_.store(7, std::memory_order_relaxed);
        return;
      }
      calm = std::abs(w_ - prev_w_) < 200 ? calm + 1 : 0;
      if (calm >= 2) break;
    }
    focused_f_ = f_;
    focused_w_ = w_;
    tracking_.store(1, std::memory_order_relaxed);
  } else if (result == 5) {
    tracking_.store(5, std::memory_order_relaxed);
  }
}

bool FocusValueChanged(double focused, double f) {
  static constexpr struct {
    double from, limit;
  } kLimits[] = {{5000, 1000}, {4000, 800}, {3000, 600}, {2000, 400}, {800, 200}, {-INFINITY, 100}};
  for (const auto& l : kLimits) {
    if (focused >= l.from) return std::abs(f - focused) > l.limit;
  }
  return false;
}

void LensController::TrackFocus() {
  uint16_t seen = focal_cur_.load(std::memory_order_relaxed);
  int32_t scene = 0, zoom = 0, drift = 0, w_changes = 0, f_changes = 0;
  while (Running() && mode_.load(std::memory_order_relaxed) == 3 && result_.load(std::memory_order_relaxed) != 8) {
    const double prev_f = f_, prev_w = w_;
    Pause(100);
    if (!WaitFocusSample()) continue;  // frames stopped: keep watching, nothing to judge
    ReadFocalLength();
    ReadLensLockBit();
    if (region_state_.load(std::memory_order_relaxed) != 2) tracking_.store(5, std::memory_order_relaxed);
    const uint16_t focal = focal_cur_.load(std::memory_order_relaxed);
    bool settle_zoom = false;
    if (focal == seen) {
      switch (tracking_.load(std::memory_order_relaxed)) {
        case 1: {
          if (std::abs(w_ - focused_w_) > 800) {
            f_changes = 0;
            if (++w_changes >= 2) {
              tracking_.store(2, std::memory_order_relaxed);
              w_changes = 0;
            }
          } else if (FocusValueChanged(focused_f_, f_)) {
            w_changes = 0;
            if (++f_changes >= 2) {
              tracking_.store(4, std::memory_order_relaxed);
              f_changes = 0;
            }
          } else {
            w_changes = f_changes = 0;
          }
          break;
        }
        case 2:
          if (std::abs(prev_w - w_) < 200 && std::abs(prev_f - f_) < 50) {
            if (++scene >= 4) {
              scene = 0;
              AutoFocusOnce(3);
            }
          } else {
            scene = 0;
          }
          break;
        case 4:
          if (std::abs(prev_f - f_) < 50 && ++drift >= 4) {
            drift = 0;
            if (FocusValueChanged(focused_f_, f_)) {
              AutoFocusOnce(3);
            } else {
              tracking_.store(1, std::memory_order_relaxed);
            }
          }
          break;
        case 5:
          if (region_state_.load(std::memory_order_relaxed) == 0) AutoFocusOnce(3);
          break;
        case 6:
          if (zoom >= 3) {
            tracking_.store(2, std::memory_order_relaxed);
            scene = 2;
            zoom = 0;
          } else {
            settle_zoom = true;
          }
          break;
        default:
          break;
      }
      if (!settle_zoom) continue;
    } else {
      tracking_.store(6, std::memory_order_relaxed);
      zoom = 0;
    }
    seen = focal;
    Pause(80);
    ReadFocalLength();
    scene = 2;
    zoom = focal_cur_.load(std::memory_order_relaxed) == seen ? zoom + 1 : 0;
  }
}

}  // namespace ostrel::accessory
