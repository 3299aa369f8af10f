/*
 * Keeps a lens model in memory and advances it by time rather than by ticks. A motion command
 * stores a start, a target and an end time, and the position at a given moment is computed from
 * these when asked for. Register calls and test controls change the state under one mutex; the
 * thread in Run ends moves, builds reports and focus statistics from that state and hands them to
 * the sink. Changes that bring a deadline forward set the wake event so the thread recomputes its
 * wait.
 */
#include "camsim/sim_ef_lens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "win/clock.h"

namespace camsim {
namespace {

constexpr uint16_t kReadyAnswer = 145;
constexpr uint8_t kEndStopFlag = 0x10;

void PutLe(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}

}  // namespace

// The later initialisers read config_, not the moved-from parameter, so config_ must stay declared
// before the other members.
SimEfLens::SimEfLens(Config config)
    : config_(std::move(config)),
      focal_(config_.shortest_focal),
      position_(std::clamp(config_.start_position, 0, config_.travel)),
      aperture_(config_.aperture_code) {
  // SharpnessLocked takes front() and back() of the curve, so it must never be empty.
  if (config_.curve.empty()) config_.curve = {{0, 0}};
}

SimEfLens::~SimEfLens() { Stop(); }

bool SimEfLens::Start(EventSink sink) {
  {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
    stop_ = false;
    next_frame_ms_ = win::SteadyMs() + config_.frame_ms;
  }
  return thread_.Start([this] { Run(); }, win::ThreadOptions().WithName("ef lens sim"));
}

void SimEfLens::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // With no deadline pending the thread waits without limit, so it must be woken to see stop_. The
  // join happens outside the lock because Run needs the mutex to read the flag.
  wake_.Set();
  if (thread_.Started()) thread_.Join();
}

void SimEfLens::Run() {
  for (;;) {
    // Events are gathered under the lock and sent after it is released, so a sink may call the
    // register methods, which take the same non-recursive mutex.
    std::optional<std::array<uint8_t, 5>> report;
    std::optional<std::array<uint8_t, 16>> statistic;
    uint32_t wait_ms = INFINITE;
    EventSink sink;
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      const uint64_t now = win::SteadyMs();
      if (moving_ && now >= move_end_ms_) {
        moving_ = false;
        position_ = move_to_;
        if (!silent_) {
          // The counter wraps as 16 bits and travels high byte first: position 1400 with the zero
          // at 1500 gives -100, sent as FF 9C.
          const uint16_t counter = uint16_t(position_ - counter_zero_);
          report = {uint8_t(counter >> 8), uint8_t(counter), 0,
                    uint8_t(move_hits_stop_ ? kEndStopFlag : 0), 0};
        }
      }
      // A move that ended just above has cleared moving_, so its final report is not overwritten
      // here.
      if (moving_ && moving_every_ms_ != 0 && !silent_ && now >= next_moving_report_ms_) {
        const uint16_t counter = uint16_t(PositionAtLocked(now) - counter_zero_);
        report = {uint8_t(counter >> 8), uint8_t(counter), 1, 0, 0};
        next_moving_report_ms_ = now + moving_every_ms_;
      }
      if (frames_ && now >= next_frame_ms_) {
        const double f = SharpnessLocked(PositionAtLocked(now)) + drift_;
        drift_ += drift_per_frame_;
        std::array<uint8_t, 16> s{};
        // The sum is sharpness times level, so dividing it by the level that follows gives the
        // sharpness back: 100 at level 15000 is sent as 1500000. A negative drift is cut off at
        // zero.
        PutLe(s.data(), uint64_t(std::llround(std::max(0.0, f) * config_.scene_level)), 8);
        PutLe(s.data() + 8, uint32_t(config_.scene_level), 4);
        PutLe(s.data() + 12, ++sequence_, 4);
        statistic = s;
        next_frame_ms_ = now + config_.frame_ms;
      }
      uint64_t due = UINT64_MAX;
      if (moving_) due = move_end_ms_;
      if (moving_ && moving_every_ms_ != 0) due = std::min(due, next_moving_report_ms_);
      if (frames_) due = std::min(due, next_frame_ms_);
      if (due != UINT64_MAX) wait_ms = uint32_t(due > now ? due - now : 0);
      sink = sink_;
    }
    if (sink && report) sink(3, *report);
    if (sink && statistic) sink(4, *statistic);
    // A change made after the lock was released is not missed: the auto-reset event stays set
    // until this wait consumes it.
    wake_.Wait(wait_ms);
  }
}

// Expects the mutex held. A move from 1500 to 1600 at 10 steps per ms lasts 12 ms, so after 6 ms
// this gives 1550. Past the end time it stays at the target, even if Run has not closed the move
// yet.
int32_t SimEfLens::PositionAtLocked(uint64_t now_ms) const {
  if (!moving_ || move_end_ms_ <= move_start_ms_) return moving_ ? move_to_ : position_;
  const double done = std::min(1.0, double(now_ms - move_start_ms_) / double(move_end_ms_ - move_start_ms_));
  return move_from_ + int32_t(std::lround((move_to_ - move_from_) * done));
}

// Points must be in ascending position order. With (0, 100) and (4000, 300), position 1000 gives
// 150; outside the points the nearest end value holds. The divisor cannot be zero, since the
// position lies above the previous point.
double SimEfLens::SharpnessLocked(int32_t position) const {
  const auto& c = config_.curve;
  if (position <= c.front().first) return c.front().second;
  for (size_t i = 1; i < c.size(); ++i) {
    if (position <= c[i].first) {
      const double t = double(position - c[i - 1].first) / double(c[i].first - c[i - 1].first);
      return c[i - 1].second + t * (c[i].second - c[i - 1].second);
    }
  }
  return c.back().second;
}

// A new command replaces a running move and starts from where the motor is at that moment; the
// replaced move sends no end report.
void SimEfLens::BeginMoveLocked(int32_t target) {
  const uint64_t now = win::SteadyMs();
  move_from_ = PositionAtLocked(now);
  // A jammed motor answers every move as done where it stands.
  if (jammed_) target = move_from_;
  move_hits_stop_ = !jammed_ && (target <= 0 || target >= config_.travel);
  move_to_ = std::clamp(target, 0, config_.travel);
  move_start_ms_ = now;
  next_moving_report_ms_ = now + moving_every_ms_;
  // The fixed 2 ms give even a move of no distance a duration, and the lower bound of 1 avoids
  // dividing by a zero speed.
  move_end_ms_ = now + 2 + uint64_t(std::abs(move_to_ - move_from_)) / std::max(1u, config_.steps_per_ms);
  moving_ = true;
  ++moves_;
  wake_.Set();
}

HRESULT SimEfLens::WriteRegister(uint16_t address, uint16_t value) {
  std::lock_guard lock(mutex_);
  // Counted before the address is checked, so rejected writes show up in Writes too.
  auto count = std::find_if(write_counts_.begin(), write_counts_.end(),
                            [&](const auto& e) { return e.first == address; });
  if (count == write_counts_.end()) {
    write_counts_.push_back({address, 1});
  } else {
    ++count->second;
  }
  switch (address) {
    case 0x3003:
      counter_zero_ = PositionAtLocked(win::SteadyMs());
      break;
    case 0x3010:
      aperture_ = config_.widest_code;
      break;
    case 0x3011:
      aperture_ = config_.narrowest_code;
      break;
    case 0x3012:
      // The low byte is a signed change: 0xFD is -3 and takes code 24 to 21, kept between the
      // widest and narrowest codes.
      aperture_ = uint8_t(std::clamp(int(aperture_) + int(int8_t(value)), int(config_.widest_code),
                                     int(config_.narrowest_code)));
      break;
    case 0x3013:
      // One position beyond the stop; BeginMoveLocked clamps the target and marks the move as
      // hitting the stop.
      BeginMoveLocked(-1);
      break;
    case 0x3014:
      BeginMoveLocked(config_.travel + 1);
      break;
    case 0x3015:
      steps_.push_back(int16_t(value));
      // Steps count from the current position, also in mid-move: 0xFF38 is -200, so 1500 goes to
      // 1300.
      BeginMoveLocked(PositionAtLocked(win::SteadyMs()) + int16_t(value));
      break;
    default:
      // Other command addresses in the range succeed and are merely counted.
      if (address < 0x3001 || address > 0x3034) return E_INVALIDARG;
      break;
  }
  return S_OK;
}

HRESULT SimEfLens::ReadRegister(uint16_t address, uint16_t* value) {
  if (value == nullptr) return E_POINTER;
  std::lock_guard lock(mutex_);
  switch (address) {
    case 0x3100: *value = never_ready_ ? 0 : kReadyAnswer; break;
    case 0x3108: *value = config_.id; break;
    case 0x3109: *value = config_.shortest_focal; break;
    case 0x310A: *value = config_.longest_focal; break;
    case 0x310E: *value = locked_ ? 0x80 : 0; break;
    case 0x3110: *value = focal_; break;
    case 0x3113: *value = config_.widest_code; break;
    case 0x3114: *value = config_.narrowest_code; break;
    case 0x3116: *value = uint16_t(PositionAtLocked(win::SteadyMs()) - counter_zero_); break;
    case 0x3118: *value = config_.data_words[0]; break;
    case 0x3119: *value = config_.data_words[1]; break;
    case 0x311A: *value = config_.interface_word; break;
    default: return E_INVALIDARG;
  }
  return S_OK;
}

// StoreLocked takes the mutex itself, unlike the other Locked helpers, which expect the caller to
// hold it.
void SimEfLens::SetFocal(uint16_t focal) { StoreLocked(focal_, focal); }

void SimEfLens::SetFramesFlowing(bool on) {
  {
    std::lock_guard lock(mutex_);
    frames_ = on;
    // Restarting the period keeps a frame time that passed while frames were off from firing at
    // once.
    next_frame_ms_ = win::SteadyMs() + config_.frame_ms;
  }
  wake_.Set();
}

void SimEfLens::SetScene(double level, std::vector<std::pair<int32_t, double>> curve) {
  std::lock_guard lock(mutex_);
  config_.scene_level = level;
  // An empty curve keeps the present one, so a test can change the level alone.
  if (!curve.empty()) config_.curve = std::move(curve);
}

void SimEfLens::SetLocked(bool locked) { StoreLocked(locked_, locked); }

void SimEfLens::SetSilent(bool silent) { StoreLocked(silent_, silent); }
void SimEfLens::SetMovingReports(uint32_t every_ms) { StoreLocked(moving_every_ms_, every_ms); }

void SimEfLens::SetNeverReady(bool never) { StoreLocked(never_ready_, never); }

// Read when a move begins, so a move already running still reaches its target.
void SimEfLens::SetJammed(bool jammed) { StoreLocked(jammed_, jammed); }

void SimEfLens::SetSharpnessDrift(double per_frame) { StoreLocked(drift_per_frame_, per_frame); }

int32_t SimEfLens::MotorPosition() {
  std::lock_guard lock(mutex_);
  return PositionAtLocked(win::SteadyMs());
}

uint8_t SimEfLens::ApertureCode() {
  std::lock_guard lock(mutex_);
  return aperture_;
}

uint32_t SimEfLens::Moves() {
  std::lock_guard lock(mutex_);
  return moves_;
}

uint32_t SimEfLens::Writes(uint16_t address) {
  std::lock_guard lock(mutex_);
  for (const auto& e : write_counts_) {
    if (e.first == address) return e.second;
  }
  return 0;
}

std::vector<int16_t> SimEfLens::StepCommands() {
  std::lock_guard lock(mutex_);
  return steps_;
}

}  // namespace camsim
