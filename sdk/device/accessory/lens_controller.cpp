/*
 * Drives the lens by writing a command register, waiting for the interface or a motion report, and
 * reading the answer back into atomics. Callers do not wait for the lens: they store a command,
 * target or stop, and LensThread acts on it at its next pass. OnDeviceEvent feeds the other
 * direction, leaving a packed motion report for WaitLensMove and a focus statistic for autofocus.
 * Mode 0 has to run before the others are useful, since LensInit fills in the focus limits,
 * aperture stops and lens id that they rely on.
 */
#include "device/accessory/lens_controller.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/log/trace_log.h"
#include "win/clock.h"

namespace ostrel::accessory {
namespace {

constexpr uint16_t kReady = 145;
// Sits above the kind (bits 32 to 39) and the four payload bytes, so a stored 0 can stand for "no
// report".
constexpr uint64_t kReportPresent = 1ull << 40;
// Keeps scans off the end stops: limits 0 and 4000 give a window of 40 to 3960.
constexpr int32_t kWindowMargin = 40;
constexpr HRESULT kOtherLens = int32_t(0x80070017u);

}  // namespace

const char* LensNameForId(uint16_t id) {
  const LensTableEntry* e = FindLens(id);
  return e ? e->name : nullptr;
}

std::unique_ptr<LensController> LensController::Create(IAF* af, bool remote) {
  if (af == nullptr) return nullptr;
  std::unique_ptr<LensController> c(new LensController(af, remote));
  // The thread holds a raw pointer, which stays valid because the destructor joins it. If the
  // start fails, the object is destroyed here and the destructor skips the join. A started thread
  // idles until a mode is put, as command 5 falls into the default case.
  if (!c->thread_.Start([p = c.get()] { p->LensThread(); }, win::ThreadOptions().WithName("lens"))) {
    return nullptr;
  }
  return c;
}

LensController::LensController(IAF* af, bool remote) : af_(af), remote_(remote), patient_(remote) {
  run_.reserve(500);
}

// The flag must fall before the join, since the thread's loops end on it. A Pause in progress is
// not cut short, so a stop during LensInit can take its 500 ms. af_ has to stay valid until the
// join returns.
LensController::~LensController() {
  running_.store(false, std::memory_order_relaxed);
  if (thread_.Started()) thread_.Join();
}

void LensController::Pause(uint32_t ms) { win::SleepMs(ms); }

// ---- device events ----------------------------------------------------------------------

void LensController::OnDeviceEvent(uint8_t kind, std::span<const uint8_t> p) {
  if (kind == 3 && p.size() >= 5) {
    // The position is big-endian, followed by state and flags: bytes 0A 28 01 10 mean position
    // 2600, state 1, end stop reached. Packing them into one atomic word keeps the reader from
    // mixing two reports. A newer report replaces one not yet read.
    const uint64_t packed = kReportPresent | uint64_t(kind) << 32 | uint64_t(p[0]) << 24 |
                            uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3];
    report_.store(packed, std::memory_order_release);
  } else if (kind == 4 && p.size() >= 16) {
    // The fields are little-endian: a 64-bit sum, a 32-bit weight and a 32-bit sequence number.
    // The published focus value is sum divided by weight.
    uint64_t s = 0;
    uint32_t w = 0, seq = 0;
    for (int i = 7; i >= 0; --i) s = s << 8 | p[size_t(i)];
    for (int i = 3; i >= 0; --i) w = w << 8 | p[size_t(8 + i)];
    for (int i = 3; i >= 0; --i) seq = seq << 8 | p[size_t(12 + i)];
    // A zero weight has no quotient. Returning before the sequence store leaves the previous
    // statistic in place, and waiters see nothing new.
    if (w == 0) return;
    focus_f_.store(double(s) / double(w), std::memory_order_relaxed);
    focus_w_.store(double(w), std::memory_order_relaxed);
    device_sequence_.store(seq, std::memory_order_release);
  }
}

// Marks the newest statistic as used, so one gathered while the lens was still moving is not taken
// for the new position.
void LensController::ConsumeStatistic() {
  consumed_sequence_ = device_sequence_.load(std::memory_order_acquire);
}

// ---- lens traffic -------------------------------------------------------------------------

void LensController::Command(uint16_t address, uint16_t value) { af_->WriteLensRegister(address, value); }

uint16_t LensController::Read(uint16_t address) {
  // The result of the read is not passed on, so v needs a defined value for a read that leaves it
  // untouched.
  uint16_t v = 0;
  af_->ReadLensRegister(address, &v);
  return v;
}

// Returns nothing: callers carry on whether the lens became ready, gave up its answers or timed
// out. The first poll comes 5 ms after the command.
void LensController::WaitLensReady() {
  // The lens may fail every read: the wait is bounded on the clock as well.
  const uint64_t start = win::SteadyMs();
  int answers = 0;
  while (Running() && win::SteadyMs() - start < kReadyTimeoutMs) {
    Pause(5);
    uint16_t v = 0;
    // A failed read is not counted as an answer, so with a lens that fails them all the clock
    // limit ends the loop.
    if (af_->ReadLensRegister(0x3100, &v) < 0) continue;
    if (v == kReady) return;
    // An impatient controller settles for five answers that are not ready, about 25 ms of pauses.
    // A patient one polls on until ready or the time limit.
    if (!patient_ && ++answers >= 5) return;
  }
}

void LensController::LensInterfaceInit() {
  // Remote transports are patient from construction. A USB lens interface becomes so when this
  // register reads 0x6666, which has to be known before the start commands below wait.
  if (!patient_ && Read(0x311A) == 0x6666) patient_ = true;
  static constexpr uint16_t kStart[][2] = {
      {0x3001, 0x0900}, {0x3002, 0x0B00}, {0x3004, 0x0D00}, {0x3005, 0x0E00}, {0x3006, 0x0F00}};
  for (const auto& c : kStart) {
    Command(c[0], c[1]);
    WaitLensReady();
  }
}

void LensController::ReadApertureRange() {
  Command(0x300C, 0xB000);
  WaitLensReady();
  aperture_widest_.store(uint8_t(Read(0x3113)), std::memory_order_relaxed);
  aperture_narrowest_.store(uint8_t(Read(0x3114)), std::memory_order_relaxed);
}

void LensController::ReadLensLockBit() {
  Command(0x300A, 0x9000);
  WaitLensReady();
  lock_.store((Read(0x310E) & 0x80) ? 0x80 : 0, std::memory_order_relaxed);
}

void LensController::ReadFocalLength() {
  Command(0x300B, 0xA000);
  WaitLensReady();
  focal_cur_.store(Read(0x3110), std::memory_order_relaxed);
}

void LensController::CL_Get_Focus_Motor_Cur() {
  Command(0x300D, 0xC000);
  WaitLensReady();
  position_.store(Read(0x3116), std::memory_order_relaxed);
}

// The current aperture is taken from the stored widest code, not read from the lens, so
// ReadApertureRange must have run before.
void LensController::ApertureFullyOpen() {
  Command(0x3010, 0x1380);
  WaitLensReady();
  aperture_cur_.store(aperture_widest_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  Pause(50);
}

void LensController::ApertureFullyClosed() {
  Command(0x3011, 0x137F);
  WaitLensReady();
  aperture_cur_.store(aperture_narrowest_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  Pause(50);
}

void LensController::SetScanWindow() {
  window_low_ = lower_.load(std::memory_order_relaxed) + kWindowMargin;
  window_high_ = upper_.load(std::memory_order_relaxed) - kWindowMargin;
}

LensController::Flags LensController::WaitLensMove() {
  // USB lenses report every finished move; one that stays silent is given
  // kMoveTimeoutMs, after which the position is read as remote transports do.
  Flags flags;
  uint64_t start = win::SteadyMs();
  // start is moved forward by interim reports on remote transports, while first stays put, so the
  // total wait remains limited however many of them arrive.
  const uint64_t first = start;
  while (Running()) {
    const uint64_t now = win::SteadyMs();
    const uint64_t report = report_.load(std::memory_order_acquire);
    if ((report & kReportPresent) && uint8_t(report >> 32) == 3) {
      const uint8_t state = uint8_t(report >> 8);
      // On a remote transport state 1 does not end the wait: the report is dropped and the 100 ms
      // of allowed silence begins again. Over USB the same state counts as a finished move.
      if (remote_ && state == 1) {
        report_.store(0, std::memory_order_relaxed);
        start = now;
      } else {
        position_.store(uint16_t(report >> 16), std::memory_order_relaxed);
        flags.bit2 = (report & 0x04) != 0;
        flags.end_stop = (report & 0x10) != 0;
        flags.reported = true;
        report_.store(0, std::memory_order_relaxed);
        return flags;
      }
    } else if ((remote_ && now - start > 100) || now - first >= kMoveTimeoutMs) {
      if (!remote_) OSTREL_TRACE("WaitLensMove: no motion report within %u ms", kMoveTimeoutMs);
      report_.store(0, std::memory_order_relaxed);
      CL_Get_Focus_Motor_Cur();
      return flags;
    }
    Pause(1);
  }
  return flags;
}

// Uses direction_, which the caller sets beforehand; steps is a magnitude and is ignored when
// to_end is set. Direction 0 with 300 steps writes -300, which is 0xFED4 in the register. Returns
// true when the lens reported an end stop.
bool LensController::MoveFocus(bool to_end, int32_t steps) {
  if (to_end) {
    if (direction_ == 1) {
      Command(0x3014, 0x0500);
    } else {
      Command(0x3013, 0x0600);
    }
  } else {
    Command(0x3015, uint16_t(int16_t(direction_ == 1 ? steps : -steps)));
  }
  Pause(5);
  const Flags flags = WaitLensMove();
  ConsumeStatistic();
  end_stop_ = flags.end_stop;
  if (flags.end_stop) {
    CL_Get_Focus_Motor_Cur();
    const int32_t pos = position_.load(std::memory_order_relaxed);
    const int32_t lower = lower_.load(std::memory_order_relaxed);
    const int32_t upper = upper_.load(std::memory_order_relaxed);
    // An end stop corrects the limit on its own side of the midpoint. With limits 0 and 4000, a
    // stop at 3950 becomes the new upper limit and a stop at 30 the new lower one.
    if (pos > lower + (upper - lower) / 2) {
      upper_.store(pos, std::memory_order_relaxed);
    } else {
      lower_.store(pos, std::memory_order_relaxed);
    }
    // The target is pulled back to where the lens stopped. Otherwise manual control would still
    // see a distance to go and drive against the stop on each pass.
    target_.store(pos, std::memory_order_relaxed);
    SetScanWindow();
  }
  return flags.end_stop;
}

int32_t LensController::CalibrateEnd(uint16_t address, uint16_t value) {
  // A report left over from an earlier move would otherwise be taken as the answer to this
  // command.
  report_.store(0, std::memory_order_relaxed);
  Command(address, value);
  for (int round = 0; round < 5 && Running(); ++round) {
    const Flags f = WaitLensMove();
    if (!f.reported) break;  // a silent lens will not answer a repeated command either
    // Without bit2, an end stop finishes the calibration and a plain report repeats the command.
    // With bit2 set, the loop waits for a further report and sends nothing.
    if (!f.bit2) {
      if (f.end_stop) break;
      Command(address, value);
    }
  }
  return position_.load(std::memory_order_relaxed);
}

// Runs to the upper end first and the lower end second, because the lens must rest at the lower
// end when that place is made position 0 below.
void LensController::CalibrateFocusRange() {
  const int32_t upper = CalibrateEnd(0x3014, 0x0500);
  const int32_t lower = CalibrateEnd(0x3013, 0x0600);
  // The counter is 16 bits wide: the range is its difference modulo 2^16.
  upper_.store(uint16_t(upper - lower), std::memory_order_relaxed);
  Command(0x3003, 0x0C00);
  WaitLensReady();
  lower_.store(0, std::memory_order_relaxed);
  position_.store(0, std::memory_order_relaxed);
}

// Cuts the table of stop codes down to the range of the attached lens. Readiness is withdrawn
// first and granted last, so callers can tell a list under construction from a finished one.
void LensController::BuildApertureStops() {
  stops_ready_.store(0, std::memory_order_release);
  ReadApertureRange();
  const uint8_t widest = aperture_widest_.load(std::memory_order_relaxed);
  const uint8_t narrowest = aperture_narrowest_.load(std::memory_order_relaxed);
  int first = 0;
  for (int i = 0; i < kStopCount; ++i) {
    if (kStopCodes[size_t(i)] == widest) first = i;
    // The search relies on ascending codes and settles on the last one not above the widest. With
    // codes 24 and 32 and a widest of 28, it picks the entry of 24, which is overwritten with 28
    // further down.
    if (kStopCodes[size_t(i)] > widest) {
      first = i > 0 ? i - 1 : 0;
      break;
    }
    // No code above the widest was found, so the list starts at the beginning of the table.
    if (i == kStopCount - 1) first = 0;
  }
  int last = kStopCount - 1;
  for (int i = kStopCount - 1; i >= 0; --i) {
    if (kStopCodes[size_t(i)] == narrowest) last = i;
    // The mirror of the search above: it settles on the first code not below the narrowest, and
    // falls back to the end of the table when no code lies below it.
    if (kStopCodes[size_t(i)] < narrowest) {
      last = i < kStopCount - 1 ? i + 1 : kStopCount - 1;
      break;
    }
    if (i == 0) last = kStopCount - 1;
  }
  // At least one stop is kept even if the two searches cross, so stops_[0] and stops_[count - 1]
  // exist.
  const int count = std::max(1, last - first + 1);
  first_stop_.store(first, std::memory_order_relaxed);
  for (int j = 0; j < count; ++j) stops_[j] = kStopCodes[size_t(first + j)];
  const uint8_t current = aperture_cur_.load(std::memory_order_relaxed);
  // The list may now begin at another table entry, so the index is found again from the current
  // aperture. A current code of 28 between stops 24 and 32 selects 32. Index 0 is left alone and
  // keeps meaning the widest stop.
  if (selected_stop_.load(std::memory_order_relaxed) != 0) {
    for (int j = 0; j < count; ++j) {
      if (stops_[j] == current || (j >= 1 && stops_[j - 1] < current && current < stops_[j])) {
        selected_stop_.store(j, std::memory_order_relaxed);
        break;
      }
    }
  }
  // The outer entries take the exact limits of the lens, which need not be codes of the table.
  stops_[0] = widest;
  stops_[count - 1] = narrowest;
  stop_count_.store(count, std::memory_order_relaxed);
  // A changed range can leave the current aperture outside it; the lens is then driven to the
  // nearer end and the selection follows.
  if (current < widest) {
    ApertureFullyOpen();
    selected_stop_.store(0, std::memory_order_relaxed);
  } else if (current > narrowest) {
    ApertureFullyClosed();
    selected_stop_.store(count - 1, std::memory_order_relaxed);
  }
  stops_ready_.store(1, std::memory_order_release);
}

// The order carries dependencies: the aperture range is read before the aperture is opened, and
// the focus range is calibrated before the scan window is derived from it. A step that times out
// does not stop the sequence.
void LensController::LensInit() {
  LensInterfaceInit();
  Pause(1);
  Command(0x3007, 0x800A);
  WaitLensReady();
  id_.store(Read(0x3108), std::memory_order_relaxed);
  focal_min_.store(Read(0x3109), std::memory_order_relaxed);
  focal_max_.store(Read(0x310A), std::memory_order_relaxed);
  OSTREL_TRACE("%s: id = %hu, min = %hu, max = %hu", "CL_Get_ID_Focal_Length_Min_Max",
               uint16_t(id_.load()), uint16_t(focal_min_.load()), uint16_t(focal_max_.load()));
  Pause(1);
  Command(0x300F, 0x500F);
  WaitLensReady();
  Pause(500);
  CalibrateFocusRange();
  Pause(1);
  ReadApertureRange();
  ApertureFullyOpen();
  Pause(1);
  ReadFocalLength();
  Pause(1);
  Command(0x300E, 0xC200);
  WaitLensReady();
  data0_.store(Read(0x3118), std::memory_order_relaxed);
  data1_.store(Read(0x3119), std::memory_order_relaxed);
  Pause(1);
  ReadLensLockBit();
  Pause(1);
  Command(0x3016, 0xF000);
  WaitLensReady();
  BuildApertureStops();
  SetScanWindow();
  selected_stop_.store(0, std::memory_order_relaxed);
  // Equal target and position mean that the manual mode that follows has no move to make.
  target_.store(position_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  f_number_ = FNumber(aperture_cur_.load(std::memory_order_relaxed));
  const LensTableEntry* entry = FindLens(id_.load(std::memory_order_relaxed));
  entry_.store(entry, std::memory_order_release);
  // Cleared first, so a lens without a table entry does not inherit the focus curve of the one
  // before.
  curve_ = nullptr;
  curve_focal_ = 0;
  if (entry != nullptr) {
    curve_focal_ = focal_cur_.load(std::memory_order_relaxed);
    curve_ = SelectFocusCurve(*entry, curve_focal_);
  }
}

void LensController::ManualLensControl() {
  CL_Get_Focus_Motor_Cur();
  ReadApertureRange();
  uint8_t widest = aperture_widest_.load(std::memory_order_relaxed);
  // Entering manual mode must not move the lens, so a target stored earlier is replaced by the
  // present position.
  target_.store(position_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  manual_ = true;
  while (Running() && mode_.load(std::memory_order_relaxed) == 1) {
    const bool locked = lock_.load(std::memory_order_relaxed) != 0;
    const int32_t count = stop_count_.load(std::memory_order_relaxed);
    // PutAFAperture stores its argument unchecked, and this clamp keeps the index inside the list:
    // with 20 stops, a request for 99 selects 19.
    const int32_t selected = std::clamp(selected_stop_.load(std::memory_order_relaxed), 0, std::max(0, count - 1));
    const uint8_t current = aperture_cur_.load(std::memory_order_relaxed);
    if (!locked && count > 0) {
      // The widest stop is reached by the full-open command, and just when the aperture is at stop
      // 1 or narrower, so an open lens is not commanded again.
      if (selected == 0 && count > 1 && current >= stops_[1]) {
        ApertureFullyOpen();
      } else if (selected != 0 && stops_[selected] != current) {
        // The lens takes a relative, signed step: from code 40 to 32 the difference is -8, written
        // as 0xFFF8.
        const int8_t diff = int8_t(int(stops_[selected]) - int(current));
        Command(0x3012, uint16_t(int16_t(diff)));
        WaitLensReady();
        aperture_cur_.store(uint8_t(std::clamp(int(current) + diff, int(aperture_widest_.load()),
                                               int(aperture_narrowest_.load()))),
                            std::memory_order_relaxed);
        Pause(50);
      }
    }
    const int32_t target = target_.load(std::memory_order_relaxed);
    const int32_t pos = position_.load(std::memory_order_relaxed);
    const int32_t d = target - pos;
    if (d != 0 && !locked) {
      // Targets at the limits run to the end stop instead of counting steps. With limits 0 and
      // 4000, a target of 4000 goes to the upper end and 0 or 1 to the lower, while 1500 from 2000
      // is a move of 500 steps in direction 0.
      if (d > 0 && target >= upper_.load(std::memory_order_relaxed)) {
        direction_ = 1;
        MoveFocus(true, 0);
      } else if (d < 0 && target <= lower_.load(std::memory_order_relaxed) + 1) {
        direction_ = 0;
        MoveFocus(true, 0);
      } else {
        direction_ = d >= 0 ? 1 : 0;
        MoveFocus(false, std::abs(d));
        // The real position is read back; if the lens landed beside the target, the next pass
        // makes up the difference.
        CL_Get_Focus_Motor_Cur();
      }
    } else {
      // A locked lens comes through here on each pass, which is how the release of the lock is
      // noticed. An idle lens has its focal length and aperture range refreshed as well.
      ReadLensLockBit();
      ReadFocalLength();
      ReadApertureRange();
      CL_Get_Focus_Motor_Cur();
    }
    Pause(5);
    // A new widest aperture makes the stop list stale, so it is rebuilt before the next pass
    // indexes it.
    if (aperture_widest_.load(std::memory_order_relaxed) != widest) {
      widest = aperture_widest_.load(std::memory_order_relaxed);
      BuildApertureStops();
    }
  }
  manual_ = false;
}

void LensController::LensThread() {
  while (Running()) {
    switch (command_.load(std::memory_order_relaxed)) {
      case 0:
        // The follow-up command is stored before the work starts, so a mode the caller puts
        // meanwhile is not overwritten and runs next. Cases 2 and 3 do the same.
        command_.store(4, std::memory_order_relaxed);
        LensInit();
        break;
      case 1:
        ManualLensControl();
        break;
      case 2:
        command_.store(4, std::memory_order_relaxed);
        AutoFocusOnce(mode_.load(std::memory_order_relaxed));
        // Waiting for a new region ends also when the caller picks another mode.
        while (Running() && result_.load(std::memory_order_relaxed) == 5 &&
               mode_.load(std::memory_order_relaxed) == 2) {
          Pause(100);
          // PutAFRoi sets this state to 0 once a region has been written, and that starts the run
          // again.
          if (region_state_.load(std::memory_order_relaxed) == 0) AutoFocusOnce(2);
        }
        target_.store(position_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        break;
      case 3:
        command_.store(4, std::memory_order_relaxed);
        AutoFocusOnce(mode_.load(std::memory_order_relaxed));
        // Result 7 skips tracking, and the thread goes back to manual through command 4.
        if (result_.load(std::memory_order_relaxed) != 7) TrackFocus();
        break;
      case 4:
        command_.store(1, std::memory_order_relaxed);
        mode_.store(1, std::memory_order_relaxed);
        break;
      default:
        break;
    }
    Pause(100);
  }
}

// ---- caller side ------------------------------------------------------------------------

HRESULT LensController::GetLensInfo(LensInfo* info) const {
  if (info == nullptr) return E_POINTER;
  std::memset(info, 0, sizeof *info);
  const int32_t lower = lower_.load(std::memory_order_relaxed);
  info->id = id_.load(std::memory_order_relaxed);
  info->lock = lock_.load(std::memory_order_relaxed);
  info->focal_max = focal_max_.load(std::memory_order_relaxed);
  info->focal_cur = focal_cur_.load(std::memory_order_relaxed);
  info->focal_min = focal_min_.load(std::memory_order_relaxed);
  // Both positions are given relative to the lower limit: limits 30 and 3950 with the lens at 2600
  // give a range of 3920 and a position of 2570.
  info->focus_range = uint16_t(upper_.load(std::memory_order_relaxed) - lower);
  info->focus_pos = uint16_t(position_.load(std::memory_order_relaxed) - lower);
  info->data[0] = data0_.load(std::memory_order_relaxed);
  info->data[1] = data1_.load(std::memory_order_relaxed);
  info->aperture_cur = aperture_cur_.load(std::memory_order_relaxed);
  info->aperture_widest = aperture_widest_.load(std::memory_order_relaxed);
  info->aperture_narrowest = aperture_narrowest_.load(std::memory_order_relaxed);
  info->selected_stop = uint8_t(selected_stop_.load(std::memory_order_relaxed));
  info->target = target_.load(std::memory_order_relaxed);
  info->stop_count = stop_count_.load(std::memory_order_relaxed);
  // Offset by the first usable stop, so that selected_stop indexes these texts directly.
  info->stop_texts = &kStopTexts[first_stop_.load(std::memory_order_relaxed)];
  const LensTableEntry* entry = entry_.load(std::memory_order_acquire);
  info->name = entry ? entry->name : nullptr;
  return S_OK;
}

HRESULT LensController::GetAFState(AFState* state) const {
  if (state == nullptr) return E_POINTER;
  state->mode = Mode();
  state->result = Result();
  state->stops_ready = stops_ready_.load(std::memory_order_acquire);
  return S_OK;
}

HRESULT LensController::PutAFMode(uint32_t mode, bool fixed_distance, uint32_t near, uint32_t far) {
  // The unsigned type covers negative requests too: -1 converts to 4294967295 and is refused.
  if (mode > 4) return E_INVALIDARG;
  OSTREL_TRACE("%s: mode = %u, fixwd = %d, near = %u, far = %u", "AF_Set_Mode", mode, int(fixed_distance),
               near, far);
  fixed_distance_.store(fixed_distance, std::memory_order_relaxed);
  far_.store(far, std::memory_order_relaxed);
  near_.store(near, std::memory_order_relaxed);
  // command_ goes first because a change of mode_ is what ends the manual loop, after which the
  // thread dispatches on command_.
  command_.store(int32_t(mode), std::memory_order_relaxed);
  mode_.store(int32_t(mode), std::memory_order_relaxed);
  return S_OK;
}

HRESULT LensController::PutAFRoi(uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                 uint32_t image_width, uint32_t image_height) {
  // This form drops the region whatever the height is. The lens registers and the stored region
  // keep their values.
  if (x == 0 && y == 0 && width == 0) {
    region_state_.store(1, std::memory_order_relaxed);
    return S_OK;
  }
  // The sums are made in 64 bits: in 32 bits, x = 10 with a width of 4294967295 would wrap to 9
  // and pass.
  if (width < 8 || height < 8 || x >= image_width || y >= image_height || uint64_t(x) + width > image_width ||
      uint64_t(y) + height > image_height) {
    return E_INVALIDARG;
  }
  // The lens side counts y from the bottom edge. In a 64 x 48 image, the region 8, 8, 32, 16 has
  // bottom 24 and is sent as 2, 24, 8, 16, since x and width go out in quarters. The packing needs
  // image sides that fit 16 bits.
  const uint32_t bottom = image_height - y - height;
  region_.store(uint64_t(x) | uint64_t(bottom) << 16 | uint64_t(width) << 32 | uint64_t(height) << 48,
                std::memory_order_relaxed);
  OSTREL_TRACE("%s: %hu, %hu, %hu, %hu", "CL_Set_AF_ROI", uint16_t(x / 4), uint16_t(bottom), uint16_t(width / 4),
               uint16_t(height));
  const uint16_t window[][2] = {{0x3030, 1},
                                {0x3031, uint16_t(x / 4)},
                                {0x3032, uint16_t(bottom)},
                                {0x3033, uint16_t(width / 4)},
                                {0x3034, uint16_t(height)}};
  for (const auto& w : window) Command(w[0], w[1]);
  // Set after the window registers, so an autofocus run started by this state finds the new window
  // in place.
  region_state_.store(0, std::memory_order_relaxed);
  return S_OK;
}

HRESULT LensController::GetAFRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                 uint32_t image_height) const {
  const uint64_t r = region_.load(std::memory_order_relaxed);
  const int32_t h = int32_t(uint16_t(r >> 48));
  if (x) *x = int32_t(uint16_t(r));
  // Undoes the bottom-based form, so the image height must be the one the region was put with.
  // Null outputs are skipped.
  if (y) *y = int32_t(image_height) - h - int32_t(uint16_t(r >> 16));
  if (width) *width = int32_t(uint16_t(r >> 32));
  if (height) *height = h;
  return S_OK;
}

HRESULT LensController::PutAFAperture(uint32_t stop) {
  OSTREL_TRACE("%s: %u", "AF_Set_Aperture", stop);
  selected_stop_.store(int32_t(stop), std::memory_order_relaxed);
  return S_OK;
}

HRESULT LensController::PutAFFMPos(int32_t position) {
  OSTREL_TRACE("%s: %d", "AF_Set_FMPos", position);
  // Callers count from the lower limit while target_ is absolute: with a lower limit of 30,
  // position 100 is stored as 130.
  target_.store(position + lower_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return S_OK;
}

namespace {

// Storage transfers answer the bytes they moved: the option answers S_OK for the whole
// record and a failure for a part of it, which would leave a torn record behind.
HRESULT StoredWhole(HRESULT moved, uint32_t length) {
  if (moved < 0) return moved;
  return uint32_t(moved) == length ? S_OK : E_FAIL;
}

}  // namespace

// The record holds a 1, the stop, and the id and target with the low byte first: stop 0, id 241
// and target 2600 are stored as 01 00 F1 00 28 0A.
HRESULT LensController::LensState(int32_t value) {
  uint8_t record[6] = {};
  if (value == 1) {
    const uint16_t id = id_.load(std::memory_order_relaxed);
    const uint16_t target = uint16_t(target_.load(std::memory_order_relaxed));
    record[0] = 1;
    record[1] = uint8_t(selected_stop_.load(std::memory_order_relaxed));
    record[2] = uint8_t(id);
    record[3] = uint8_t(id >> 8);
    record[4] = uint8_t(target);
    record[5] = uint8_t(target >> 8);
    return StoredWhole(af_->WriteLensStorage(0, record, sizeof record), sizeof record);
  }
  const HRESULT hr = StoredWhole(af_->ReadLensStorage(0, record, sizeof record), sizeof record);
  if (hr != S_OK) return hr;
  // Positions of one lens mean nothing on another, so a different id leaves stop and target
  // unchanged. Before LensInit the id is still 0, and a record saved for lens 241 is refused.
  if (uint16_t(record[2] | record[3] << 8) != id_.load(std::memory_order_relaxed)) return kOtherLens;
  selected_stop_.store(record[1], std::memory_order_relaxed);
  // Nothing moves here; in manual mode the polling thread sees the new stop and target and drives
  // the lens to them.
  target_.store(uint16_t(record[4] | record[5] << 8), std::memory_order_relaxed);
  return S_OK;
}

}  // namespace ostrel::accessory
