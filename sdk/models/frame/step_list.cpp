/*
 * Executes step lists and register tables against one camera: each entry point builds a
 * short-lived Interpreter over the caller's CUsb and StepHooks, which turns them into USB
 * requests. RunSteps hands a list to Range, which deals with branches, skips and failure policy
 * and passes the remaining steps to One. Sources are resolved when a step runs, not when its list
 * is built, so a step sees state that earlier steps of the same list changed. Range also hands
 * back how far it got, and RunSteps decides from that whether the closing section runs.
 */
#include "models/frame/step_list.h"

#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_cooler.h"
#include "base/sensor/sensor_temperature.h"
#include "base/sensor_bases/ccmos.h"
#include "base/sensor_bases/csony.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_record.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Negative as an HRESULT, so FAILED() holds and the step's OnFail applies to a time-out as to a
// failed request.
constexpr HRESULT kTrainingTimeout = int32_t(0x8007001Fu);

// Keeps references only, so the camera and the hooks must outlive it. The scratch mode byte lives
// as long as the instance: a list and its closing section share it, and the next run starts again
// from 0.
class Interpreter {
 public:
  Interpreter(CUsb& usb, StepHooks& hooks) : usb_(usb), hooks_(hooks) {}

  // Answers 32 bits, but callers add it to a 16-bit value and keep the low 16 bits. Numbers not
  // handled here go to the hooks, including the driver-answered ones from 0xE0.
  uint32_t Value(uint8_t src) {
    switch (src) {
      case step_src::kNone: return 0;
      case step_src::kTrigger: return usb_.m_trigger_mode.load(std::memory_order_relaxed) != 0 ? 1 : 0;
      case step_src::kVideo: return usb_.m_trigger_mode.load(std::memory_order_relaxed) == 0 ? 1 : 0;
      case step_src::kResolution: return usb_.m_resolution_index != nullptr ? uint32_t(*usb_.m_resolution_index) : 0;
      case step_src::kUsb3: return (usb_.ModelFlags() & kFlagUsb3) != 0 ? 1 : 0;
      default: return hooks_.Source(src);
    }
  }

  // Hands out a reference so that kSetFpgaMode changes the owner's byte and later steps see it.
  // The hook's byte wins over the Sony base's.
  uint8_t& ModeByte() {
    if (uint8_t* byte = hooks_.FpgaModeByte()) return *byte;
    if (auto* sony = dynamic_cast<CSonyCmos*>(&usb_)) return sony->m_cooler_mode;
    return scratch_mode_;
  }

  // The first row's target decides the form of the whole table; HostPairs drops the targets of all
  // rows. The bulk request takes its length in bytes: 3 rows make 9 words, so 18 is passed.
  HRESULT Triples(std::span<const ListTriple> table) {
    if (table.empty()) return S_OK;
    if (table.front().target == 0) return HostPairs(table);
    std::vector<uint16_t> words;
    words.reserve(table.size() * 3);
    for (const ListTriple& t : table) words.insert(words.end(), {t.target, t.reg, uint16_t(t.value + Value(t.src))});
    return bWriteHwBulk(&usb_, uint32_t(words.size() * 2), words.data());
  }

  HRESULT HostPairs(std::span<const ListTriple> table) {
    std::vector<uint16_t> pairs;
    pairs.reserve(table.size() * 2);
    for (const ListTriple& t : table) pairs.insert(pairs.end(), {t.reg, uint16_t(t.value + Value(t.src))});
    // The length here is in 16-bit words, while BulkPairs passes bytes: 4 rows give 8 here and 16
    // there.
    return WriteRegisterList(&usb_, pairs.data(), uint32_t(pairs.size()));
  }

  HRESULT BulkPairs(std::span<const ListTriple> table) {
    std::vector<uint16_t> pairs;
    pairs.reserve(table.size() * 2);
    for (const ListTriple& t : table) pairs.insert(pairs.end(), {t.reg, uint16_t(t.value + Value(t.src))});
    return bWriteRegBulk(&usb_, uint32_t(pairs.size() * 2), pairs.data());
  }

  // A value whose id has no member is dropped and still counts as success, so a list may read a
  // register only for the effect of reading it.
  HRESULT Store(uint16_t id, uint16_t value) {
    if (uint16_t* member = hooks_.Member(id)) *member = value;
    return S_OK;
  }

  // Rows written one by one whatever each answers; register 0xFFFF sleeps.
  void WriteEach(std::span<const ListTriple> table) {
    for (const ListTriple& t : table) {
      if (t.reg == 0xFFFF) {
        win::SleepMs(t.value);
      } else {
        (void)WriteRegister(&usb_, t.reg, uint16_t(t.value + Value(t.src)));
      }
    }
  }

  // A failed read leaves 0 and matches no state, not even an awaited 0.
  bool ReadState(const Step& s, uint16_t& state) {
    uint16_t v = 0;
    const bool ok = SUCCEEDED(ReadRegister(&usb_, s.reg, &v));
    // The member is overwritten on each read, with 0 after a failed one, so it ends up holding the
    // same state the time-out line prints.
    state = ok ? v : 0;
    (void)Store(s.id, state);
    return ok;
  }

  // The pause comes before each read but the first: 5 reads with 10 ms between them sleep 40 ms at
  // most. With a count of 0 nothing is read and the time-out is answered at once. A plain poll has
  // empty tables, so both WriteEach calls send nothing.
  HRESULT Poll(const Step& s) {
    uint16_t state = 0;
    for (uint16_t read = 0; read < s.count; ++read) {
      if (read != 0 && s.pause_ms != 0) win::SleepMs(s.pause_ms);
      WriteEach(s.table);
      bool ok = ReadState(s, state);
      // The interim state earns one confirmation and one extra read within the same attempt. If
      // that read gives the awaited state the training ends without a second confirmation;
      // otherwise the next attempt sends the rows again.
      const bool again = ok && s.interim != 0 && state == s.interim;
      if (again || (ok && state == s.value)) WriteEach(s.alt);
      if (again) ok = ReadState(s, state);
      if (ok && state == s.value) return S_OK;
    }
    OSTREL_TRACE_ERROR("%s: train state timeout, %hu", s.tag != nullptr ? s.tag : "RunSteps", state);
    return kTrainingTimeout;
  }

  static bool Holds(Cond cond, uint32_t v, uint32_t ref) {
    switch (cond) {
      case Cond::kNonZero: return v != 0;
      case Cond::kZero: return v == 0;
      case Cond::kAtLeast: return v >= ref;
      case Cond::kBelow: return v < ref;
      case Cond::kEqual: return v == ref;
      case Cond::kNotEqual: return v != ref;
    }
    return false;
  }

  HRESULT One(const Step& s) {
    // The sum wraps at 16 bits: value 0xFFFF with a source answering 2 gives 1. kWait, kPoll and
    // kBody do not use it; a body receives the step as written and resolves its source itself.
    const uint16_t value = uint16_t(s.value + Value(s.src));
    switch (s.kind) {
      case StepKind::kWait: win::SleepMs(s.value); return S_OK;
      case StepKind::kWrite: return WriteRegister(&usb_, s.reg, value);
      case StepKind::kGuarded: return WriteScrambled(&usb_, 0x0B, s.reg, value);
      case StepKind::kFpga: return bWriteFPGA(&usb_, s.reg, value);
      case StepKind::kSonyI2c: return WriteSonyI2C(&usb_, s.reg, value);
      case StepKind::kCmos:
        if (auto* cmos = dynamic_cast<CCmos*>(&usb_)) return cmos->CmosRegWrite(s.reg, value);
        return WriteScrambled(&usb_, 0x0B, s.reg, value);
      case StepKind::kWindow16x8: return WriteSensorReg8(&usb_, s.reg, uint8_t(value));
      case StepKind::kWindow8x16: return WriteSensorRegShortAddr(&usb_, uint8_t(s.reg), value);
      case StepKind::kWindowPage:
        // For reg 0x0312 and data 0x45 this writes 0x1245 to register 0x1003.
        return WriteRegister(&usb_, uint16_t(0x1000 + (s.reg >> 8)), uint16_t((s.reg & 0xFF) << 8 | (value & 0xFF)));
      case StepKind::kSensorPair: return WriteSensorRegPair(&usb_, s.reg, value);
      // Here `src` chooses between the tables and is not added to the rows; each row still adds
      // its own source. Without an alternative table, `table` is sent whatever the source answers.
      case StepKind::kTriples: return Triples(!s.alt.empty() && Value(s.src) != 0 ? s.alt : s.table);
      case StepKind::kBulkPairs: return BulkPairs(s.table);
      case StepKind::kHostPairs: return HostPairs(s.table);
      case StepKind::kPause: return usb_.Pause(value);
      case StepKind::kDdrFlush: return usb_.DdrFlush();
      case StepKind::kLegacyInit: return usb_.bLegacyInit(uint8_t(value));
      case StepKind::kStreamReset: return StreamReset(usb_);
      case StepKind::kSetFpgaReg: return SetFpgaReg(usb_.Port(), ModeByte(), uint8_t(value), s.reg);
      case StepKind::kSetFpgaMode: ModeByte() = uint8_t(value); return S_OK;
      case StepKind::kTrigger: return usb_.SoftwareTrigger(value);
      case StepKind::kRead: {
        uint16_t v = 0;
        const HRESULT hr = ReadRegister(&usb_, s.reg, &v);
        // A failed read leaves the member as it was, unlike a poll, which stores 0.
        if (SUCCEEDED(hr)) (void)Store(s.id, v);
        return hr;
      }
      case StepKind::kPrimedRead: {
        const int32_t v = ReadRegisterPrimed(usb_.Port(), s.reg, ModeByte());
        // A negative answer marks the failure, so the full 16-bit range stays usable for register
        // values.
        if (v < 0) return E_FAIL;
        return Store(s.id, uint16_t(v));
      }
      case StepKind::kPoll: return Poll(s);
      case StepKind::kBody: return hooks_.Body(s);
      // Range consumes these two before calling One; they are listed so that the switch names
      // every kind.
      case StepKind::kBranch: case StepKind::kResult0: return S_OK;
    }
    return E_NOTIMPL;
  }

  // Runs `steps` from the start. `hr` carries the current result in and out; `reached`
  // is the index of the last step attempted; true when a kReturn failure ended them.
  bool Range(std::span<const Step> steps, HRESULT& hr, size_t& reached) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      reached = i;
      if (s.kind == StepKind::kBranch) {
        // The loop's own increment steps past the branch itself: at index 2 with a count of 3, the
        // next step run is index 6. A nested branch counts as one step, and a count past the end
        // just ends the list.
        if (!Holds(s.cond, Value(s.src), s.value)) i += s.count;
        continue;
      }
      if (s.kind == StepKind::kResult0) {
        hr = S_OK;
        continue;
      }
      // Asked after branches and kResult0, so a driver cannot skip those. A skipped step leaves
      // the result alone but still counts as reached.
      if (hooks_.Skip(s)) continue;
      const HRESULT r = One(s);
      if (SUCCEEDED(r)) {
        // A later success replaces a failure kept earlier, so a kKeep failure is reported only if
        // no later step that isn't kIgnore succeeds. Put kReturn on a step whose failure must not
        // be lost.
        if (s.fail != OnFail::kIgnore) hr = r;
        continue;
      }
      switch (s.fail) {
        case OnFail::kKeep: hr = r; break;
        case OnFail::kIgnore: break;
        case OnFail::kReturn: hr = r; return true;
        case OnFail::kEnd: reached = steps.size(); return false;
      }
    }
    reached = steps.size();
    return false;
  }

 private:
  CUsb& usb_;
  StepHooks& hooks_;
  uint8_t scratch_mode_ = 0;
};

}  // namespace

HRESULT RunSteps(CUsb& usb, StepHooks& hooks, std::span<const Step> steps) {
  return RunSteps(usb, hooks, StepList{steps});
}

HRESULT RunSteps(CUsb& usb, StepHooks& hooks, const StepList& list) {
  Interpreter run(usb, hooks);
  HRESULT hr = S_OK;
  size_t reached = 0;
  const bool failed = run.Range(list.steps, hr, reached);
  // With close_from 3, a kReturn failure at step 2 skips the release steps and one at step 3 runs
  // them, since the holding step itself counts as reached even when it fails.
  if (list.close.empty() || list.steps.empty() || reached < list.close_from) return hr;
  if (failed) {
    // Release the stream whatever the release steps answer, then report the failure.
    HRESULT ignored = S_OK;
    size_t unused = 0;
    (void)run.Range(list.close, ignored, unused);
    return hr;
  }
  // The list's result goes in as the current one, so on this path the release steps can change
  // what the caller gets.
  size_t unused = 0;
  (void)run.Range(list.close, hr, unused);
  return hr;
}

HRESULT SendTriples(CUsb& usb, StepHooks& hooks, std::span<const ListTriple> table) {
  return Interpreter(usb, hooks).Triples(table);
}

HRESULT SendHostPairs(CUsb& usb, StepHooks& hooks, std::span<const ListTriple> table) {
  return Interpreter(usb, hooks).HostPairs(table);
}

HRESULT TriggerFrames(CUsb& usb, StepHooks& hooks, uint16_t reg, uint16_t count, std::span<const Step> between) {
  HRESULT hr = WriteScrambled(&usb, 0x0B, reg, 0);
  if (FAILED(hr)) return hr;
  // Only the list's final result blocks the count: a failure that was ignored, or kept and
  // followed by a success, still lets it be written. An empty `between` answers S_OK.
  hr = RunSteps(usb, hooks, between);
  if (FAILED(hr)) return hr;
  return WriteRegister(&usb, reg, count);
}

}  // namespace ostrel
