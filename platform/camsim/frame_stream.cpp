/*
 * Plays the camera's side of the image endpoint: it decides when a frame may go, what size and
 * brightness it has, and hands it out one bulk transfer at a time. The camera's observer feeds
 * register writes and vendor requests to OnOperation, which changes the state under `mutex_` and
 * sets `wake_`. The camera's frame source calls Serve; with no frame open, Serve waits in
 * BeginFrame, which reads the registers and builds the pixels and trailer in `current_`. Raising
 * `generation_` is how the control side drops a frame that is partly sent.
 */
#include "camsim/frame_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "camsim/exposure_rows.h"
#include "win/clock.h"

namespace camsim {

using usb::SimResult;

namespace {

constexpr uint32_t kC2630Granule = 16384;
// The mask is combined by xor and is not zero, so each trailer byte is sure to change, whatever it
// held.
constexpr uint8_t kTrailerGarble = 0xA5;

// Rounds up so that a wait does not end before the due time: 1,000,001 ns becomes 2 ms. The cap
// stays one below INFINITE, so a very long wait is not taken for an endless one.
uint32_t CeilMs(uint64_t ns) { return uint32_t(std::min<uint64_t>((ns + 999999u) / 1000000u, 0xFFFFFFFEu)); }

// The moving bar: a twentieth of the picture high, a sixtieth further down per frame.
constexpr uint32_t kBarFraction = 20;
constexpr uint32_t kBarStepFraction = 60;

// The picture a readout sends at `geometry`: the line-skipping mode has its own size.
FrameGeometry ReadoutPicture(const FrameProfile& f, FrameGeometry geometry, bool line_skip) {
  if (line_skip) {
    geometry.width = f.line_skip.width;
    geometry.height = f.line_skip.height;
  }
  return geometry;
}

bool PlainReadout(const FieldReadout& r) { return r.fields <= 1 && r.lead_lines == 0 && r.rows == 0; }

// The rows leave in an order of their readout's own.
bool Reordered(const FrameProfile& f, bool line_skip) {
  // When this is false the encoded picture goes out as it is and LayOutReadout is skipped.
  return line_skip || f.taps.quadrants || !PlainReadout(f.fields);
}

// An 8-bit half-line of `bytes` leaves in its taps' order.
bool Tapped(const TapReadout& t, const FrameGeometry& g, size_t bytes) {
  const size_t block = size_t(t.taps) * t.run;
  // These conditions keep TapOrder's divisions exact and free of zero divisors, so that its result
  // names each source byte once. Samples of one byte are required because the order is worked out
  // in bytes.
  return g.encoding == PixelEncoding::kRaw8 && t.taps > 1 && t.run > 0 && t.groups > 0 && t.passes > 0 &&
         t.groups % t.passes == 0 && t.word > 0 && bytes % (block * t.groups) == 0 && bytes % t.word == 0;
}

// Where each byte a half-line of `bytes` sends comes from in the picture's half-line,
// read from its right end where `mirrored`.
std::vector<uint32_t> TapOrder(const TapReadout& t, size_t bytes, bool mirrored) {
  // With 2 taps, a run of 2, one group, one pass and words of 2, eight bytes are first listed as 0
  // 2 4 6 1 3 5 7: all of tap 0, then all of tap 1. Swapping within words gives 2 0 6 4 3 1 7 5,
  // and mirroring turns that into 5 7 1 3 4 6 0 2.
  std::vector<uint32_t> from(bytes);
  const size_t block = size_t(t.taps) * t.run;
  const size_t blocks = bytes / block / t.groups;  // of a group
  const size_t per_pass = t.groups / t.passes;
  uint32_t* at = from.data();
  for (uint32_t tap = 0; tap < t.taps; ++tap) {
    for (uint32_t s = 0; s < t.groups; ++s) {
      // Each pass visits the groups `passes` apart: 4 groups in 2 passes are sent in the order 0,
      // 2, 1, 3.
      const size_t group = s / per_pass + t.passes * (s % per_pass);
      for (size_t b = group * blocks; b < (group + 1) * blocks; ++b) {
        for (uint32_t i = 0; i < t.run; ++i) *at++ = uint32_t(b * block + tap + size_t(t.taps) * i);
      }
    }
  }
  for (size_t w = 0; w < bytes; w += t.word) std::reverse(from.begin() + long(w), from.begin() + long(w + t.word));
  if (mirrored) {
    for (uint32_t& f : from) f = uint32_t(bytes - 1 - f);
  }
  return from;
}

// The half-lines of `picture` in the quadrants' order into `out` (as many bytes).
void LayOutQuadrants(const TapReadout& t, const FrameGeometry& g, std::span<const uint8_t> picture, uint8_t* out) {
  const size_t row = RowBytes(g);
  // A row with an odd number of bytes gives the extra byte to the right half. The halves then
  // differ, `tapped` is false, and both are copied in plain order without mirroring.
  const size_t halves[2] = {row / 2, row - row / 2};
  const bool tapped = halves[0] == halves[1] && Tapped(t, g, halves[0]);
  const uint32_t upper = (g.height + 1) / 2;
  for (size_t side = 0; side < 2; ++side) {
    const std::vector<uint32_t> order = tapped ? TapOrder(t, halves[side], side == 1) : std::vector<uint32_t>{};
    for (uint32_t k = 0; k < g.height; ++k) {
      // The whole left half is sent before the right one. Within a half the upper rows go from the
      // top down and the lower ones from the bottom up, so both meet in the middle: 5 rows leave
      // as 0, 1, 2, 4, 3.
      const uint32_t y = k < upper ? k : g.height - 1 - (k - upper);
      const uint8_t* from = picture.data() + size_t(y) * row + (side == 0 ? 0 : halves[0]);
      if (tapped) {
        const uint32_t* o = order.data();
        for (size_t n = 0; n < halves[side]; ++n) out[n] = from[o[n]];
      } else {
        std::memcpy(out, from, halves[side]);
      }
      out += halves[side];
    }
  }
}

// Bytes of a `geometry` picture as the readout sends it.
size_t ReadoutBytes(const FrameProfile& f, const FrameGeometry& geometry, bool line_skip) {
  // The result sizes the buffer that LayOutReadout fills, so a change to the layout there needs
  // the same change here.
  const size_t row = RowBytes(geometry);
  if (line_skip) return size_t(f.line_skip.lines) * row;
  const FieldReadout& r = f.fields;
  if (f.taps.quadrants || PlainReadout(r)) return PixelBytes(geometry);
  const size_t n = std::max<uint32_t>(r.fields, 1);
  const size_t rows = r.rows != 0 ? r.rows : geometry.height;
  // Run k is followed by k times `run_growth` bytes; the sum over n runs is growth * n * (n - 1) /
  // 2. Three runs with a growth of 10 add 0 + 10 + 20 = 30 bytes.
  const size_t growth = r.separate_runs ? size_t(r.run_growth) * n * (n - 1) / 2 : 0;
  return (n * r.lead_lines + rows) * row + growth;
}

// The rows of `picture` (a `geometry` picture, row after row) in the order the readout
// sends them; `run_ends` gets where each run but the last ends.
std::vector<uint8_t> LayOutReadout(const FrameProfile& f, const FrameGeometry& geometry, bool line_skip,
                                   std::span<const uint8_t> picture, std::vector<size_t>& run_ends) {
  const size_t row = RowBytes(geometry);
  std::vector<uint8_t> out(ReadoutBytes(f, geometry, line_skip), 0);
  run_ends.clear();
  if (line_skip) {
    const LineSkipReadout& m = f.line_skip;
    // Picture rows land on every `line_step`-th line from `first_line` on, and the lines between
    // keep the buffer's zeros. The loop ends with whichever runs out first, the picture or the
    // lines.
    for (uint64_t y = 0, line = m.first_line; y < geometry.height && line < m.lines; ++y, line += m.line_step) {
      std::memcpy(out.data() + line * row, picture.data() + y * row, row);
    }
    return out;
  }
  if (f.taps.quadrants) {
    LayOutQuadrants(f.taps, geometry, picture, out.data());
    return out;
  }
  const FieldReadout& r = f.fields;
  const uint32_t n = std::max<uint32_t>(r.fields, 1);
  const uint32_t rows = r.rows != 0 ? r.rows : geometry.height;
  size_t at = 0;
  for (uint32_t k = 0; k < n; ++k) {
    at += size_t(r.lead_lines) * row;
    // Each field takes every n-th row, starting from a shifted first one: with 2 fields and
    // `first` = 1, rows 1, 3, 5 go before 0, 2, 4.
    for (uint32_t y = (r.first + k) % n; y < rows; y += n, at += row) {
      // A readout may count more rows than the picture has. Those rows still take their place on
      // the wire, as zeros, because `at` advances for them too.
      if (y < geometry.height) std::memcpy(out.data() + at, picture.data() + size_t(y) * row, row);
    }
    if (r.separate_runs) {
      at += size_t(k) * r.run_growth;
      // The last run gets no entry since the trailer follows it directly; Serve takes the end of
      // the frame as its boundary.
      if (k + 1 < n) run_ends.push_back(at);
    }
  }
  return out;
}

}  // namespace

// Both callbacks capture `this`, so the stream must stay at its address while they are set, and
// the camera must outlive the stream because the destructor still calls it.
FrameStream::FrameStream(SimCamera& camera, Settings settings, std::function<void()> unplug)
    : camera_(camera), settings_(std::move(settings)), unplug_(std::move(unplug)) {
  camera_.SetFrameSource([this](uint8_t* data, uint32_t length, uint32_t& transferred, win::Event& cancel) {
    return Serve(data, length, transferred, cancel);
  });
  camera_.SetOpObserver([this](const Op& op) { OnOperation(op); });
}

namespace {

FrameStream::Settings FromProfile(const SimCamera& camera) {
  FrameStream::Settings s;
  // A camera without a frame profile leaves the default settings in place.
  if (camera.profile().frame != nullptr) s.frame = FrameWithExposure(camera.profile());
  return s;
}

}  // namespace

FrameStream::FrameStream(SimCamera& camera, std::function<void()> unplug)
    : FrameStream(camera, FromProfile(camera), std::move(unplug)) {}

FrameStream::~FrameStream() {
  camera_.SetOpObserver({});
  camera_.SetFrameSource({});
}

// A start while running is a restart: the new generation drops the frame being sent and the due
// time is counted afresh. Picture index and sequence number are not reset, so both go on from the
// previous run.
void FrameStream::Start() {
  {
    std::lock_guard lock(mutex_);
    const uint64_t now = win::SteadyNs();
    running_ = true;
    paused_ = false;
    ++generation_;
    start_ns_ = now;
    // The first frame takes one period (its exposure).
    period_from_ns_ = now;
    next_due_ns_ = now + PeriodNsLocked();
    // Outside kCount this clears what is left, so triggers given before the start do not release
    // frames after it.
    remaining_ = settings_.delivery == Delivery::kCount ? settings_.frame_count : 0;
  }
  wake_.Set();
}

void FrameStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    ++generation_;
  }
  wake_.Set();
}

// The generation stays as it is, so a frame already begun is sent to its end and the pause holds
// back the next one. The due time does not move: if it passes during the pause, a frame that may
// otherwise go begins at once on resuming.
void FrameStream::Pause(bool on) {
  {
    std::lock_guard lock(mutex_);
    paused_ = on;
  }
  wake_.Set();
}

// Drops the frame being sent and the releases not yet used, but leaves `running_`, `remaining_`
// and the due time alone, so a running stream goes on with a new frame.
void FrameStream::Flush() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    held_release_ = 0;
  }
  wake_.Set();
}

// Triggers add up: two calls with 3 allow six frames. In the other delivery modes the count is
// ignored.
void FrameStream::Trigger(uint32_t count) {
  {
    std::lock_guard lock(mutex_);
    if (settings_.delivery == Delivery::kTriggered) remaining_ += count;
  }
  wake_.Set();
}

void FrameStream::ExternalTrigger() {
  const FrameProfile& f = settings_.frame;
  // One edge releases as many frames as the burst register holds when it arrives, or one where the
  // profile has no such register.
  const uint32_t burst = f.burst_register == kNoRegister ? 1 : camera_.Register(f.geometry_space, f.burst_register);
  {
    std::lock_guard lock(mutex_);
    if (!TriggerModeLocked()) return;  // the input line counts only in trigger mode
    held_release_ += burst;
  }
  wake_.Set();
}

// Replaces the whole set, including faults that have not fired yet.
void FrameStream::SetFaults(const StreamFaults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

bool FrameStream::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// A frame counts once its last transfer, with any empty one after it, has been served; stopped and
// flushed frames are left out.
uint64_t FrameStream::FramesSent() const {
  std::lock_guard lock(mutex_);
  return frames_sent_;
}

// For 3000 rows the bar is 150 high and moves 50 per frame. It is cut at the bottom edge rather
// than wrapped: frame 59 starts at row 2950 and shows 50 rows, and frame 60 starts again at the
// top. Pictures of few rows still get a bar of one row and a step of one.
std::pair<uint32_t, uint32_t> FrameStream::BarRows(uint64_t index, uint32_t height) {
  if (height == 0) return {0, 0};
  const uint32_t rows = std::max<uint32_t>(height / kBarFraction, 1);
  const uint32_t step = std::max<uint32_t>(height / kBarStepFraction, 1);
  const uint32_t first = uint32_t(index * step % height);
  return {first, std::min(rows, height - first)};
}

uint64_t FrameStream::ProgrammedPeriodNsLocked() const {
  const FrameProfile& f = settings_.frame;
  // Zero tells PeriodNsLocked to use the profile's fixed period. The same happens when the
  // registers exist but one of the factors still reads 0.
  if (f.line_period_register == kNoRegister || f.frame_length_low == kNoRegister || f.line_clock_hz == 0) return 0;
  const uint64_t high = f.frame_length_high == kNoRegister ? 0 : camera_.Register(f.geometry_space, f.frame_length_high);
  // The frame length is in lines and the line period in ticks: 3000 lines of 900 ticks at 54 MHz
  // take 2,700,000 / 54,000,000 s, which is 50 ms.
  const uint64_t lines = (high & 0xFFFF) << 16 | (camera_.Register(f.geometry_space, f.frame_length_low) & 0xFFFF);
  const uint64_t ticks = camera_.Register(f.geometry_space, f.line_period_register) & 0xFFFF;
  // Up to 2^48 line ticks: in floating point, capped at a day.
  const double ns = double(lines) * double(ticks) * 1e9 / f.line_clock_hz;
  return uint64_t(std::min(ns, 86400e9));
}

uint64_t FrameStream::PeriodNsLocked() const {
  const uint64_t programmed = ProgrammedPeriodNsLocked();
  return programmed != 0 ? programmed : uint64_t(settings_.frame.period_ms) * 1000000u;
}

uint64_t FrameStream::PeriodNs() const {
  std::lock_guard lock(mutex_);
  return PeriodNsLocked();
}

void FrameStream::OnPeriodRegister() {
  {
    std::lock_guard lock(mutex_);
    // The frame being exposed ends one new period after it began (at once when that
    // has passed), as a sensor restarts its exposure with new timing.
    next_due_ns_ = period_from_ns_ + PeriodNsLocked();
  }
  // A thread waiting in BeginFrame sleeps until the old due time; the wake makes it work out the
  // wait again.
  wake_.Set();
}

// Adds up the parts of a number spread over registers: 0x34 at shift 0 and 0x12 at shift 8 give
// 0x1234. Parts not written yet count as 0, and no value is returned when none was written, so
// callers can tell "not programmed" from zero. It takes `mutex_` itself and must be called without
// it.
std::optional<uint64_t> FrameStream::Programmed(const ProgrammedNumber& n) const {
  uint64_t value = 0;
  bool written = false;
  for (const RegisterPart& part : n.parts) {
    if (part.address == kNoRegister) continue;
    uint64_t raw = 0;
    if (n.behind_port) {
      std::lock_guard lock(mutex_);
      const auto it = port_sensor_.find(part.address);
      if (it == port_sensor_.end()) continue;
      raw = it->second;
    } else {
      if (!camera_.HoldsRegister(n.space, part.address)) continue;
      raw = camera_.Register(n.space, part.address);
    }
    written = true;
    // Shifting a 64-bit value by 64 is undefined in C++, hence the separate case for full-width
    // parts.
    const uint64_t mask = part.bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << part.bits) - 1;
    value += (raw & mask) << part.shift;
  }
  if (!written) return std::nullopt;
  return value;
}

// Gives the brightness relative to the reference exposure and gain, worked out from what the host
// has programmed. With a length of 3000 lines, a shutter value of 1000, 900 ticks per line and a
// reference of 900,000 ticks, 2000 lines are exposed and the level is 2000 * 900 / 900,000 = 2.
float FrameStream::ExposureLevel() const {
  const FrameProfile& f = settings_.frame;
  const ExposureForm& e = f.exposure;
  double level = 1.0;
  if (f.reference_exposure_ticks != 0 && e.DecodesExposure()) {
    const bool has_length = !e.length.empty();
    const std::optional<uint64_t> length = has_length ? Programmed(e.length) : std::nullopt;
    const std::optional<uint64_t> shutter = Programmed(e.shutter);
    // A sensor form without a line period counts its exposure in ticks directly, so the factor is
    // 1.
    const std::optional<uint64_t> line = e.line_period.empty() ? std::optional<uint64_t>(1) : Programmed(e.line_period);
    // Before the host programs its timing the sensor shows the chart as drawn.
    const std::optional<uint64_t>& counted = has_length ? length : shutter;
    if (counted.value_or(0) != 0 && line.value_or(0) != 0) {
      const int64_t whole_frames =
          e.frames.empty() ? 0 : std::max<int64_t>(int64_t(Programmed(e.frames).value_or(e.frames_offset)) - e.frames_offset, 0);
      const int64_t start = has_length ? int64_t(*length) : e.length_constant;
      // Each whole frame added to the exposure lasts `frame_constant` lines where the form has
      // one, otherwise the start value itself.
      const int64_t frame = e.frame_constant != 0 ? e.frame_constant : start;
      // The shutter counts down from the frame's length, so a larger value means less light. At
      // least one line remains when the shutter reaches or passes the length.
      const int64_t units = std::max<int64_t>(start + whole_frames * frame - int64_t(shutter.value_or(0)), 1);
      level = double(units) * double(*line) / double(f.reference_exposure_ticks);
    }
  }
  // A gain never programmed is the gain the chart is drawn at.
  const std::optional<uint64_t> programmed_code = e.DecodesGain() ? Programmed(e.gain) : std::nullopt;
  if (programmed_code) {
    const double code = double(*programmed_code), reference = double(f.reference_gain_code);
    const double p = e.gain_parameter;
    double factor = 1.0;
    // Each rule gives factor 1 at the reference code. In decibels, a code 60 above the reference
    // at 0.1 dB per step is 6 dB, a factor of about 1.995; in the reciprocal rule half the
    // reference code doubles the level. The lower bound of 1 in the last two rules avoids a
    // division by zero.
    switch (e.gain_rule) {
      case GainRule::kDecibels: factor = std::pow(10.0, (code - reference) * p / 20.0); break;
      case GainRule::kLinear: factor = reference + p > 0 ? (code + p) / (reference + p) : 1.0; break;
      // A code at or past the full scale is the largest gain the rule can give.
      case GainRule::kInverse: factor = (p - reference) / std::max(p - code, 1.0); break;
      case GainRule::kReciprocal: factor = reference / std::max(code, 1.0); break;
      case GainRule::kNone: break;
    }
    level *= factor;
  }
  // Far past saturation every level looks the same; the cap keeps the float finite.
  return float(std::clamp(level, 0.0, 1e6));
}

ChartLayout FrameStream::LayoutAt(float level) const {
  ChartLayout layout = settings_.chart_layout;
  // The programmed level scales the layout's own, so a chart set up darker stays darker by the
  // same ratio.
  layout.level *= level;
  return layout;
}

bool FrameStream::LineSkipActive() const {
  const LineSkipReadout& m = settings_.frame.line_skip;
  return m.mode_register != kNoRegister && camera_.Register(m.mode_space, m.mode_register) == m.mode_value;
}

// Uses the profile's full geometry, not a window the host has programmed; a line-skipping mode
// still counts, because its register is read here.
size_t FrameStream::FrameBytes() const {
  const bool line_skip = LineSkipActive();
  const FrameProfile& f = settings_.frame;
  return ReadoutBytes(f, ReadoutPicture(f, f.geometry, line_skip), line_skip) + f.trailer.length;
}

std::vector<uint8_t> FrameStream::ExpectedFrame(uint64_t index, uint64_t sequence, uint64_t time_ns) const {
  const bool line_skip = LineSkipActive();
  const FrameGeometry geometry = ReadoutPicture(settings_.frame, settings_.frame.geometry, line_skip);
  // Follows the steps of BeginFrame (picture, readout order, trailer) but for the profile's
  // geometry and the whole chart, without moving bar, programmed window or faults. A test
  // comparing it with received bytes has to set up the stream to match.
  std::vector<uint8_t> out = Picture(geometry, {}, index, ExposureLevel());
  if (Reordered(settings_.frame, line_skip)) {
    std::vector<size_t> run_ends;
    out = LayOutReadout(settings_.frame, geometry, line_skip, out, run_ends);
  }
  const size_t pixels = out.size();
  out.resize(pixels + settings_.frame.trailer.length);
  WriteTrailer(settings_.frame.trailer, {sequence, time_ns}, std::span<uint8_t>(out).subspan(pixels));
  return out;
}

bool FrameStream::TriggerModeLocked() const {
  const FrameProfile& f = settings_.frame;
  // Trigger mode has two sources, a port write remembered by OnPort and the hold register read at
  // this moment. Either is enough.
  return port_trigger_ ||
         (f.hold_register != kNoRegister && camera_.Register(f.geometry_space, f.hold_register) == f.hold_value);
}

void FrameStream::OnPort(uint32_t word) {
  // The word carries an address above its low byte and a value in it: 0x3001 is value 1 for
  // address 0x30.
  if ((word >> 8) != settings_.frame.port_trigger_address) return;
  {
    std::lock_guard lock(mutex_);
    port_trigger_ = (word & 0xFF) != 0;
  }
  wake_.Set();
}

void FrameStream::OnGate(uint32_t value) {
  {
    std::lock_guard lock(mutex_);
    const FrameProfile& held = settings_.frame;
    // A counting gate written 0 after a finite count is re-armed (a software trigger
    // writes 0, then its count): the frame the count released is read out whole.
    const bool rearmed = held.gate_counts && gate_left_ != held.loop_burst;
    // The old count is needed to decide `rearmed` above, so it may be overwritten only from here
    // on. For a counting gate the new value is the number of frames BeginFrame may still send.
    gate_left_ = value;
    if (value != 0) {
      if (running_) {
        // From here `value` tells whether a start is needed. Calling Start on a running stream
        // would drop the frame being sent.
        value = 0;  // only reopened: nothing to start
      }
    } else if (!TriggerModeLocked() && !rearmed) {
      ++generation_;  // closed in video mode: the frame being sent goes, as on a stop
    }
  }
  // Start takes `mutex_` itself, so it is called after the lock above has been released.
  if (value != 0) {
    Start();
  } else {
    wake_.Set();
  }
}

void FrameStream::OnOperation(const Op& op) {
  const FrameProfile& f = settings_.frame;
  if (op.kind == OpKind::kRegisterWrite) {
    // The checks are separate rather than chained, since a profile may give one register several
    // roles and a write must then have all its effects.
    if (f.gate_register != kNoRegister && op.space == f.gate_space && op.address == f.gate_register) OnGate(op.value);
    if (f.run_register != kNoRegister && op.space == f.gate_space && op.address == f.run_register) {
      if (op.value == 0) {
        std::lock_guard lock(mutex_);
        ++generation_;  // the readout stops: the frame being sent goes
      }
      // A value other than 0 needs no state here: BeginFrame reads the run register itself once it
      // is woken.
      wake_.Set();
    }
    if (f.start_register != kNoRegister && op.space == f.start_space && op.address == f.start_register) {
      if (op.value != 0) {
        Start();
      } else {
        Stop();
      }
    }
    const ExposureForm& e = f.exposure;
    if (e.sensor_port != kNoRegister && op.space == e.port_space && (op.address & ~0xFFu) == e.sensor_port) {
      std::lock_guard lock(mutex_);
      // The write carries a sensor address in two halves, the high byte in the register address
      // and the low byte in the value's upper byte. With the port at 0x1000, writing 0x12AB to
      // 0x1030 stores 0xAB for sensor address 0x3012. Programmed reads these for numbers behind
      // the port.
      port_sensor_[(op.address & 0xFF) << 8 | (op.value >> 8 & 0xFF)] = uint8_t(op.value);
    }
    // The remaining registers live in the geometry space; equal addresses in another space must
    // not act on the stream.
    if (op.space != f.geometry_space) return;
    if (op.address == f.port_register && f.port_register != kNoRegister) OnPort(op.value);
    if (op.address != kNoRegister && (op.address == f.frame_length_high || op.address == f.frame_length_low ||
                                      op.address == f.line_period_register)) {
      OnPeriodRegister();
    }
    // Entering or leaving trigger mode and a new burst count change what may go now.
    if ((op.address == f.hold_register || op.address == f.burst_register) && op.address != kNoRegister) wake_.Set();
    // Flush and pulse registers act on the value 1 alone, so writing 0 to release a pulse does not
    // trigger again.
    if (op.value != 1) return;
    if (op.address == f.flush_register && f.flush_register != kNoRegister) Flush();
    if (op.address == f.pulse_register && f.pulse_register != kNoRegister) {
      const auto holds = [&](uint32_t reg, uint32_t value) {
        return reg != kNoRegister && camera_.Register(f.geometry_space, reg) == value;
      };
      // The pulse releases frames when the software line is selected or the combined register is
      // not 0; otherwise the trigger comes from elsewhere and the write has no effect.
      const bool software = holds(f.line_mode_register, f.line_mode_software) ||
                            (f.combined_register != kNoRegister && camera_.Register(f.geometry_space, f.combined_register) != 0);
      bool trigger_mode = false;
      {
        // The lock is dropped before ExternalTrigger, which takes it again and repeats the check.
        std::lock_guard lock(mutex_);
        trigger_mode = TriggerModeLocked();
      }
      if (software && trigger_mode) ExternalTrigger();
    }
    return;
  }
  if (op.kind != OpKind::kVendorRequest) return;
  // Tested before the switch, so a profile whose flow request shares a number with a case below
  // gets flow control. Value 0 holds back the next frame; one already begun goes on.
  if (f.flow_request != 0 && op.request == f.flow_request) {
    {
      std::lock_guard lock(mutex_);
      flow_held_ = op.wire_value == 0;
    }
    wake_.Set();
    return;
  }
  switch (op.request) {
    case 0x89: Pause(op.wire_value != 0); break;
    case 0x2A: Flush(); break;
    case 0x11:
      if (f.size_by_format_request) {
        std::lock_guard lock(mutex_);
        // The size travels in the request's value and index fields. BeginFrame uses it once both
        // are non-zero.
        format_width_ = op.wire_value;
        format_height_ = op.wire_index;
      }
      break;
    case 0x01:  // legacy steps: 3 starts the stream, 0 stops it
      if (op.wire_value == 3) Start();
      if (op.wire_value == 0) Stop();
      break;
    case 0x8A:
      if (f.start_on_command) Start();
      break;
    case 0x17:
    case 0x88: Stop(); break;
    default: break;
  }
}

// Limits how many different pictures a stream needs, so the cache in Pattern can serve a long run.
// With a pattern period of 4, frames 1 and 5 look the same and differ in their trailers; a chart
// without noise is one picture.
uint64_t FrameStream::PictureVariant(uint64_t index) const {
  if (settings_.chart) return settings_.chart_layout.noise > 0 ? index % kChartNoiseFrames : 0;
  return index % std::max<uint32_t>(settings_.pattern_period, 1);
}

std::vector<uint8_t> FrameStream::Picture(const FrameGeometry& geometry, const ChartWindow& window, uint64_t index,
                                          float level) const {
  // Builds the picture anew without touching the caches, which lets the const ExpectedFrame use
  // it. Its bytes must agree with those Pattern returns for the same arguments.
  const uint64_t variant = PictureVariant(index);
  return settings_.chart ? EncodeChart(geometry, LayoutAt(level), variant, window) : EncodePattern(geometry, variant);
}

ChartWindow FrameStream::WindowOf(const FrameGeometry& scene, const FrameGeometry& sent, uint32_t span_width,
                                  uint32_t span_height) const {
  const WindowForm& form = settings_.frame.window;
  // A readout that bins or skips within its window keeps the whole chart: its offsets
  // count in units of a frame the picture is not drawn over.
  if (!settings_.chart || form.empty() || span_width != sent.width || span_height != sent.height) return {};
  const auto offset = [&](const WindowOffset& o, uint32_t full, uint32_t size) -> uint32_t {
    if (o.number.empty()) return 0;
    // An offset not written yet falls back to its bias and so, for a bias of 0 or more, stands for
    // pixel 0.
    const int64_t value = int64_t(Programmed(o.number).value_or(uint64_t(std::max(o.bias, 0))));
    // With a bias of 10 and 4 pixels per step, the value 110 means 400 pixels. Counted from the
    // far edge of a 4640-pixel sensor, a window 2000 wide then starts at 4640 - 2000 - 400 = 2240.
    const int64_t pixels = (value - o.bias) * o.unit / std::max<uint16_t>(o.per, 1);
    const int64_t from_near = o.from_far_edge ? int64_t(full) - int64_t(size) - pixels : pixels;
    // A window partly off the sensor shows the chart's ground there.
    return uint32_t(std::clamp<int64_t>(from_near, 0, full));
  };
  return {offset(form.x, scene.width, sent.width), offset(form.y, scene.height, sent.height), scene.width,
          scene.height};
}

std::shared_ptr<const std::vector<uint8_t>> FrameStream::Pattern(const FrameGeometry& geometry,
                                                                 const ChartWindow& window, uint64_t index,
                                                                 float level) {
  const uint64_t variant = PictureVariant(index);
  const FrameGeometry key = geometry;
  // Also keeps a change of exposure from emptying the cache of hash patterns, whose entries are
  // compared by level.
  if (!settings_.chart) level = 1.0f;  // the hash pattern has no light to scale
  // Pictures are cached per (geometry, variant, level); built outside the lock.
  {
    std::lock_guard lock(mutex_);
    for (auto& entry : pattern_cache_) {
      if (entry.geometry == key && entry.window == window && entry.variant == variant && entry.level == level) {
        return entry.pixels;
      }
    }
  }
  std::shared_ptr<const std::vector<uint8_t>> pixels;
  if (settings_.chart) {
    // The chart is rendered once per geometry and level; each noise variant starts from it.
    const ChartLayout layout = LayoutAt(level);
    std::shared_ptr<const std::vector<uint8_t>> clean;
    {
      std::lock_guard lock(mutex_);
      if (clean_chart_ != nullptr && clean_geometry_ == key && clean_window_ == window && clean_level_ == level) {
        clean = clean_chart_;
      }
    }
    if (clean == nullptr) clean = std::make_shared<const std::vector<uint8_t>>(EncodeCleanChart(key, layout, window));
    if (layout.noise > 0) {
      // The noise goes into a copy, because the clean chart is kept as the starting point for the
      // next variant.
      std::vector<uint8_t> noisy = *clean;
      AddChartNoise(key, layout, variant, noisy, window);
      pixels = std::make_shared<const std::vector<uint8_t>>(std::move(noisy));
    } else {
      pixels = clean;
    }
    std::lock_guard lock(mutex_);
    clean_chart_ = std::move(clean);
    clean_geometry_ = key;
    clean_window_ = window;
    clean_level_ = level;
  } else {
    pixels = SharedPattern(key, variant);
  }
  std::lock_guard lock(mutex_);
  // Another geometry, window or level: the pictures of the old one are let go.
  std::erase_if(pattern_cache_, [&](const PatternEntry& e) {
    return !(e.geometry == key) || !(e.window == window) || e.level != level;
  });
  pattern_cache_.push_back({key, window, variant, level, pixels});
  return pixels;
}

std::shared_ptr<const std::vector<uint8_t>> FrameStream::Bar(const FrameGeometry& geometry, float level) {
  FrameGeometry band = geometry;
  // Index 0 gives the bar's full height, since it starts at the top and cannot be cut there. Where
  // the bar is cut at the bottom, its first rows are used.
  band.height = BarRows(0, geometry.height).second;
  // Only the serving thread builds and reads the bar.
  if (bar_ == nullptr || !(bar_geometry_ == band) || bar_level_ != level) {
    bar_ = std::make_shared<const std::vector<uint8_t>>(EncodeBand(band, level));
    bar_geometry_ = band;
    bar_level_ = level;
  }
  return bar_;
}

// Waits until a frame may go and is due, then prepares it in `current_`. The decision and all
// counters are settled under the lock; the picture is built after it is released, so control calls
// are not held up by the encoding. Returns false when `cancel` ends the wait.
bool FrameStream::BeginFrame(win::Event& cancel) {
  for (;;) {
    uint64_t wait_ns = UINT64_MAX;
    bool begin = false;
    bool corrupt = false;
    std::vector<uint8_t> patch;  // the trailer patch, taken under the lock
    uint32_t patch_at = 0;
    uint64_t time_ns = 0;
    {
      std::lock_guard lock(mutex_);
      const FrameProfile& held = settings_.frame;
      const bool trigger_mode = TriggerModeLocked();
      // A burst register at `loop_burst` lets frames run freely in trigger mode, without using up
      // releases.
      const bool loop = trigger_mode && held.burst_register != kNoRegister &&
                        camera_.Register(held.geometry_space, held.burst_register) == held.loop_burst;
      // The gate holds frames only outside trigger mode; in trigger mode the triggers do.
      const uint32_t gate = held.gate_register == kNoRegister ? kNoRegister
                                                               : camera_.Register(held.gate_space, held.gate_register);
      // For a counting gate, 0 means closed and `loop_burst` means no limit; other values are a
      // count, tracked in `gate_left_`.
      const bool counting = held.gate_counts && gate != kNoRegister && gate != 0 && gate != held.loop_burst;
      const bool gate_closed = gate == 0 || (counting && gate_left_ == 0);
      const bool hold = trigger_mode ? !loop && held_release_ == 0 : gate_closed;
      const bool readout_stopped = held.run_register != kNoRegister &&
                                   camera_.Register(held.gate_space, held.run_register) == 0;
      // All conditions must hold together. The run register stops frames in trigger mode as well,
      // unlike the gate, and `remaining_` limits the finite delivery modes on top of the camera's
      // own triggers.
      const bool may = running_ && !paused_ && !hold && !flow_held_ && !readout_stopped &&
                       (settings_.delivery == Delivery::kFreeRun || remaining_ > 0);
      if (may) {
        const uint64_t now = win::SteadyNs();
        if (now >= next_due_ns_) {
          begin = true;
          current_ = Current{};
          current_.index = next_index_++;
          // A gap of 2 after number 5 sends 8 next and then goes on from 9, as if two frames were
          // lost. The picture index still advances by one.
          current_.sequence = next_sequence_ + faults_.sequence_gap;
          faults_.sequence_gap = 0;
          next_sequence_ = current_.sequence + 1;
          current_.generation = generation_;
          corrupt = faults_.corrupt_trailer;
          faults_.corrupt_trailer = false;
          // The patch is copied but not cleared, so it applies to the following frames too until
          // SetFaults replaces it; the gap and the corruption are used up by one frame.
          patch = faults_.trailer_patch;
          patch_at = faults_.trailer_patch_at;
          time_ns = now - start_ns_;
          period_from_ns_ = now;
          // Counted from now rather than from the old due time, so a host that reads late does not
          // get a burst of frames to catch up.
          next_due_ns_ = now + PeriodNsLocked();
          if (settings_.delivery != Delivery::kFreeRun) --remaining_;
          if (trigger_mode && !loop) --held_release_;
          if (counting && !trigger_mode) --gate_left_;
        } else {
          wait_ns = next_due_ns_ - now;
        }
      }
    }
    if (begin) {
      const FrameProfile& f = settings_.frame;
      // The size starts as the profile's and is replaced step by step by what the registers ask
      // for; with GeometrySource::kProfile those steps are skipped.
      FrameGeometry geometry = f.geometry;
      ChartWindow chart_window;  // the whole chart unless a programmed window places it
      // A window of rows only (no width register) sends its lines whole.
      const bool window = f.height_register != kNoRegister;
      if (settings_.geometry_source != GeometrySource::kProfile && f.binning_register != kNoRegister) {
        // The register holds the factor less one: 0 leaves the size, 1 halves both sides.
        const uint32_t n = camera_.Register(f.geometry_space, f.binning_register) + 1;
        geometry.width /= n;
        geometry.height /= n;
      }
      if (settings_.geometry_source != GeometrySource::kProfile && camera_.profile().controller != nullptr) {
        const uint16_t state = camera_.ControllerVariable(camera_.profile().controller->state_variable);
        for (const ControllerOutput& o : f.controller_outputs) {
          if (o.width_variable == 0 || o.state != state) continue;
          const uint32_t width = camera_.ControllerVariable(o.width_variable);
          const uint32_t height = camera_.ControllerVariable(o.height_variable);
          if (width != 0 && height != 0) {
            geometry.width = width;
            geometry.height = height;
          }
        }
      }
      if (settings_.geometry_source != GeometrySource::kProfile && f.size_mode_register != kNoRegister) {
        const uint32_t mode = camera_.Register(f.geometry_space, f.size_mode_register);
        // A mode outside the table, or one with an empty entry, keeps the size found so far.
        if (mode < f.sizes_by_mode.size() && f.sizes_by_mode[mode].width != 0 && f.sizes_by_mode[mode].height != 0) {
          geometry.width = f.sizes_by_mode[mode].width;
          geometry.height = f.sizes_by_mode[mode].height;
        }
      }
      // The divisor of the readout mode the register holds (1: none).
      const auto mode_divisor = [&] {
        if (f.divisor_mode_register == kNoRegister) return 1u;
        const uint32_t mode = camera_.Register(f.geometry_space, f.divisor_mode_register);
        for (const ModeDivisor& d : f.divisors_by_mode) {
          if (d.value == mode && d.divisor > 1) return d.divisor;
        }
        return 1u;
      };
      // With a window the divisor is applied to the programmed size further down; doing both would
      // divide twice.
      if (settings_.geometry_source != GeometrySource::kProfile && !window) {
        const uint32_t n = mode_divisor();
        geometry.width /= n;
        geometry.height /= n;
      }
      if (settings_.geometry_source != GeometrySource::kProfile && (window || f.depth_without_window)) {
        FrameGeometry programmed = geometry;
        uint32_t span_width = geometry.width, span_height = geometry.height;  // before the readout reduces it
        if (window) {
          const auto word = [&](uint32_t high, uint32_t low) {
            const uint32_t v = camera_.Register(f.geometry_space, low);
            // A size split over two registers takes a byte from each: 0x12 and 0x20 give 0x1220. A
            // single register is used at its full width.
            return high == kNoRegister ? v : (camera_.Register(f.geometry_space, high) & 0xFF) << 8 | (v & 0xFF);
          };
          const uint32_t units = word(f.width_high_register, f.width_register) + (f.size_minus_one ? 1 : 0);
          uint32_t unit = f.width_unit;
          if (f.unit_mode_register != kNoRegister) {
            const uint32_t mode = camera_.Register(f.geometry_space, f.unit_mode_register);
            if (mode < f.units_by_mode.size() && f.units_by_mode[mode] != 0) unit = f.units_by_mode[mode];
          }
          // A register of 1160 in units of 4 pixels is 4640 wide. The min keeps the unsigned
          // subtraction from wrapping when the register holds less than the extra units.
          programmed.width = (units - std::min(units, f.width_extra_units)) * unit;
          if (f.width_register == kNoRegister) programmed.width = geometry.width;
          const uint32_t rows = word(f.height_high_register, f.height_register) + (f.size_minus_one ? 1 : 0);
          programmed.height = rows - std::min(rows, f.height_extra_rows);
          // Edges: last less first plus one; an end before its start is no window (0).
          const auto span = [&](uint32_t start_register, uint32_t end) {
            const uint32_t start = camera_.Register(f.geometry_space, start_register);
            // A start of 8 and an end of 1927 make 1920.
            return end == 0 || end < start ? 0u : end - start + 1;
          };
          if (f.x_start_register != kNoRegister) programmed.width = span(f.x_start_register, units) * unit;
          if (f.y_start_register != kNoRegister) programmed.height = span(f.y_start_register, rows);
          span_width = programmed.width;
          span_height = programmed.height;
          const auto increment = [&](uint32_t reg, uint32_t n) {
            const uint32_t inc = reg == kNoRegister ? 1 : camera_.Register(f.geometry_space, reg);
            // A pair is kept out of each `inc` + 1 pixels, so the result is even: at an increment
            // of 3, 1000 pixels become 1002 / 4 * 2 = 500. An increment of 1 skips nothing.
            return inc > 1 && inc < 0x10000 ? (n + inc - 1) / (inc + 1) * 2 : n;
          };
          programmed.width = increment(f.column_increment_register, programmed.width);
          programmed.height = increment(f.row_increment_register, programmed.height);
          if (f.column_skip_register != kNoRegister) {
            programmed.width /= (camera_.Register(f.geometry_space, f.column_skip_register) & 7) + 1;
          }
          if (f.row_skip_register != kNoRegister) {
            programmed.height /= (camera_.Register(f.geometry_space, f.row_skip_register) & 7) + 1;
          }
          // Footer rows come off before the doubling and halving below, which apply to picture
          // rows, and are added back unscaled once the size is settled.
          programmed.height -= std::min(programmed.height, f.rows_after);
          if (f.double_height_register != kNoRegister &&
              camera_.Register(f.geometry_space, f.double_height_register) == f.double_height_value) {
            programmed.height *= 2;
          }
          if (f.half_height_register != kNoRegister &&
              camera_.Register(f.geometry_space, f.half_height_register) == f.half_height_value) {
            // In pairs the result stays even: 1006 rows become 502 instead of 503.
            const auto half = [&](uint32_t n) { return f.half_in_pairs ? n / 4 * 2 : n / 2; };
            programmed.height = half(programmed.height);
            if (f.half_width_too) programmed.width = half(programmed.width);
          }
          if (f.reduction_switch_register != kNoRegister && f.reduction_register != kNoRegister &&
              camera_.Register(f.geometry_space, f.reduction_switch_register) != 0) {
            // Bits 0 and 1 are the shift for the width, bits 2 and 3 the one for the height, so
            // code 5 halves both.
            const uint32_t code = camera_.Register(f.geometry_space, f.reduction_register);
            programmed.width >>= code & 3;
            programmed.height >>= (code >> 2) & 3;
          }
          const uint32_t divisor = mode_divisor();
          programmed.width /= divisor;
          programmed.height /= divisor;
        }
        const uint32_t depth =
            f.depth_register == kNoRegister ? 0 : camera_.Register(f.geometry_space, f.depth_register) & f.depth_mask;
        // Where the profile names no particular value, any non-zero depth means two-byte samples.
        // The RGB and packed checks come later and override this, packed last.
        if (f.depth_two_byte_value == 0 ? depth != 0 : depth == f.depth_two_byte_value) {
          programmed.encoding = PixelEncoding::kRaw16;
          programmed.bits = f.depth_bits;
        }
        if (f.rgb_register != kNoRegister && camera_.Register(f.geometry_space, f.rgb_register) != 0) {
          programmed.encoding = PixelEncoding::kRgb888;
          programmed.bits = 8;
        }
        if (f.packed_register != kNoRegister && camera_.Register(f.geometry_space, f.packed_register) == f.packed_value) {
          programmed.encoding = PixelEncoding::kRaw12Packed;
          programmed.bits = 12;
        }
        if (settings_.geometry_source == GeometrySource::kRegistersStrict && !(programmed == geometry)) {
          Op op;
          op.kind = OpKind::kFrameWithheld;
          op.address = uint32_t(current_.index);
          // Width in the upper 16 bits, height in the lower. The withheld frame has already used
          // its index, sequence number and release, so a later frame shows a gap.
          op.value = programmed.width << 16 | (programmed.height & 0xFFFF);
          camera_.trace().Add(op);
          continue;  // withheld: the host asked for another size
        }
        // A zero size in the registers leaves the previous geometry entirely in place, its
        // encoding included.
        if (programmed.width != 0 && programmed.height != 0) {
          // The footer rows a line count includes are no part of the window.
          if (window) {
            chart_window =
                WindowOf(geometry, programmed, span_width, span_height - std::min(span_height, f.rows_after));
          }
          geometry = programmed;
        }
      } else if (settings_.geometry_source != GeometrySource::kProfile && f.size_by_format_request) {
        std::lock_guard lock(mutex_);
        if (format_width_ != 0 && format_height_ != 0) {
          geometry.width = format_width_;
          geometry.height = format_height_;
        }
      }
      geometry.height += f.rows_after;
      const bool line_skip = LineSkipActive();
      const FrameGeometry windowed = geometry;
      geometry = ReadoutPicture(f, geometry, line_skip);
      // A readout mode of its own size reads no window.
      if (!(geometry == windowed)) chart_window = {};
      // The bar is part of the scene: exposure and gain light it as they light the chart.
      const float level = settings_.chart ? ExposureLevel() : 1.0f;
      current_.pixels = Pattern(geometry, chart_window, current_.index, level);
      if (settings_.moving_bar) {
        const auto [first, rows] = BarRows(current_.index, geometry.height);
        const size_t row_bytes = RowBytes(geometry);
        current_.bar = Bar(geometry, level);
        current_.bar_begin = size_t(first) * row_bytes;
        current_.bar_end = current_.bar_begin + size_t(rows) * row_bytes;
      }
      if (Reordered(f, line_skip)) {
        // The rows leave in the readout's order: laid out once per frame, the bar drawn first.
        std::span<const uint8_t> picture = *current_.pixels;
        std::vector<uint8_t> barred;
        // The bar's position is given in picture rows, which no longer match the byte offsets once
        // the rows are reordered. It is therefore drawn into a copy first, and clearing `bar`
        // keeps Serve from drawing it again.
        if (current_.bar != nullptr) {
          barred = *current_.pixels;
          std::copy(current_.bar->begin(), current_.bar->begin() + (current_.bar_end - current_.bar_begin),
                    barred.begin() + current_.bar_begin);
          picture = barred;
          current_.bar = nullptr;
        }
        current_.pixels = std::make_shared<const std::vector<uint8_t>>(
            LayOutReadout(f, geometry, line_skip, picture, current_.run_ends));
      }
      current_.trailer.assign(f.trailer.length, 0);
      WriteTrailer(f.trailer, {current_.sequence, time_ns}, current_.trailer);
      if (corrupt) {
        for (uint8_t& b : current_.trailer) b ^= kTrailerGarble;
      }
      // Applied after the garbling so that the patched bytes arrive exactly as given; what would
      // reach past the trailer is cut off.
      for (size_t i = 0; i < patch.size() && patch_at + i < current_.trailer.size(); ++i) {
        current_.trailer[patch_at + i] = patch[i];
      }
      current_.active = true;
      return true;
    }
    // With nothing scheduled the wait is endless and ends by `wake_` or `cancel`. A wake or a
    // timeout goes round the loop and checks all the conditions again.
    const uint32_t ms = wait_ns == UINT64_MAX ? INFINITE : std::max<uint32_t>(CeilMs(wait_ns), 1);
    if (win::WaitForMultiple({&cancel, &wake_}, false, ms) == WAIT_OBJECT_0) return false;
  }
}

// Reached when a frame's last transfer has been served. A frame dropped by a new generation skips
// it and leaves no frame entry in the trace.
void FrameStream::EndFrame() {
  Op op;
  op.kind = OpKind::kFrame;
  op.address = uint32_t(current_.index);
  op.value = uint32_t(current_.sequence);
  op.length = uint32_t(current_.pixels->size() + current_.trailer.size());
  {
    std::lock_guard lock(mutex_);
    ++frames_sent_;
  }
  camera_.trace().Add(op);
  current_.active = false;
}

// Answers one bulk read. The frame's progress stays in `current_` between calls, so a frame larger
// than `length` is spread over several of them. Faults are looked at before data is copied, and a
// returned kOk with nothing transferred is an empty transfer.
SimResult FrameStream::Serve(uint8_t* data, uint32_t length, uint32_t& transferred, win::Event& cancel) {
  transferred = 0;
  for (;;) {
    if (!current_.active && !BeginFrame(cancel)) return SimResult::kCancelled;
    const uint32_t k = current_.transfer;
    uint32_t short_by = 0;
    uint32_t silence_ms = 0;
    uint32_t early_end = 0;
    bool stall = false;
    bool unplug = false;
    {
      std::lock_guard lock(mutex_);
      if (current_.generation != generation_) {
        current_.active = false;  // stopped or flushed: the rest of this frame is dropped
        // The same read goes on to wait for the next frame, so the host gets no closing transfer
        // for the dropped one.
        continue;
      }
      if (faults_.silence_at == k) {
        silence_ms = faults_.silence_ms;
        faults_.silence_at = kNever;
      }
      if (faults_.stall_at == k && faults_.stall_count > 0) {
        // A stall does not advance `transfer`, so the next read is the same one and stalls again
        // until the count is used up.
        stall = true;
        if (--faults_.stall_count == 0) faults_.stall_at = kNever;
      }
      if (faults_.unplug_at == k) {
        unplug = true;
        faults_.unplug_at = kNever;
      }
      // An empty transfer has nothing to shorten, so the fault waits for one that carries data.
      if (faults_.short_block_at == k && !current_.empty_pending && !current_.run_empty_pending) {
        short_by = faults_.short_by;
        faults_.short_block_at = kNever;
      }
      early_end = settings_.frame.c2630_framing ? faults_.early_end : 0;
    }
    if (silence_ms > 0 && win::WaitForMultiple({&cancel}, false, silence_ms) == WAIT_OBJECT_0) {
      return SimResult::kCancelled;
    }
    if (unplug) {
      if (unplug_) unplug_();
      return SimResult::kGone;
    }
    if (stall) return SimResult::kStall;
    if (current_.empty_pending) {
      EndFrame();
      return SimResult::kOk;  // the empty transfer that ends a frame
    }
    if (current_.run_empty_pending) {
      current_.run_empty_pending = false;
      ++current_.transfer;
      return SimResult::kOk;  // the empty transfer that ends a run of its own
    }

    const size_t pixel_bytes = current_.pixels->size();
    const size_t total = pixel_bytes + current_.trailer.size();
    // A field sent as a run of its own ends at its boundary; the last run with the trailer.
    const size_t run_end = current_.run < current_.run_ends.size() ? current_.run_ends[current_.run] : total;
    const size_t remaining = run_end - current_.position;
    size_t piece = std::min<size_t>(remaining, length);
    piece = piece > short_by ? piece - short_by : 0;
    // Splits off the tail of the piece that would finish the run: with 10,000 bytes left and an
    // early end of 512, this read returns 9488 and the next one 512. The flag limits it to once
    // per frame and later asks for an empty transfer.
    if (early_end > 0 && !current_.early_end_done && piece == remaining && piece > early_end) {
      piece -= early_end;
      current_.early_end_done = true;
      std::lock_guard lock(mutex_);
      faults_.early_end = 0;
    }
    // The copy: pixels from the prebuilt pattern, then the trailer.
    size_t at = current_.position;
    size_t done = 0;
    if (at < pixel_bytes) {
      const size_t n = std::min(piece, pixel_bytes - at);
      std::memcpy(data, current_.pixels->data() + at, n);
      // The bar's rows over the pattern, where they fall in this piece.
      const size_t from = std::max(at, current_.bar_begin);
      const size_t to = std::min(at + n, current_.bar_end);
      if (current_.bar != nullptr && from < to) {
        std::memcpy(data + (from - at), current_.bar->data() + (from - current_.bar_begin), to - from);
      }
      done = n;
      at += n;
    }
    // `at` has moved to the end of the pixels or was beyond it already, so the difference is the
    // position within the trailer. One piece may hold the end of the pixels and the start of the
    // trailer.
    if (done < piece) std::memcpy(data + done, current_.trailer.data() + (at - pixel_bytes), piece - done);
    current_.position += piece;
    ++current_.transfer;
    transferred = uint32_t(piece);
    if (current_.position == run_end && run_end != total) {
      ++current_.run;
      // A bulk read ends early on a short transfer. A run whose last piece fills the buffer gives
      // no such sign, so an empty transfer has to mark its end.
      current_.run_empty_pending = piece == length;
    } else if (current_.position == total) {
      bool empty_follows = piece == length;
      if (settings_.frame.c2630_framing) {
        // `total % length` is the size of the last transfer when no fault has cut one. A rest of
        // 20,000 leaves 3616 over a multiple of 16,384 and is followed by an empty transfer; a
        // rest of 32,768 is not.
        empty_follows = empty_follows || (total % length) % kC2630Granule != 0 || current_.early_end_done;
      }
      if (empty_follows) {
        current_.empty_pending = true;
      } else {
        EndFrame();
      }
    }
    return SimResult::kOk;
  }
}

}  // namespace camsim
