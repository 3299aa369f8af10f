// put_Option and get_Option of the camera object over the option tables
// (camera_options.h, camera_options_device.h). Documented options whose rows are not
// in the tables yet answer 0x80004001.
#include "device/camera/camera_options.h"

#include <climits>

#include "device/camera/camera_options_device.h"

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "pipeline/pipeline.h"

namespace ostrel {

namespace {

constexpr uint32_t kIndexMask = 0x00FFFFFF;
// Device event sources the hardware-event option switches (type above 0).
constexpr uint32_t kEventSources[] = {0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0xF001};

constexpr uint64_t kFlagTrigSoftware = 0x80000;
constexpr uint64_t kFlagsHardwareTrigger = kFlagTrigSoftware | kFlagTrigExternal;
constexpr uint64_t kFlagTriggerMode4 = 1ULL << 54;

bool Gated(const OptionRow& row, uint64_t model_flags) {
  return row.model_bit >= 0 && (model_flags >> row.model_bit & 1) == 0;
}

// The bin byte a binning value stores: factor 1 whatever the method; else 2..8 with
// the plain method (stored as the factor), raw-only 0x40 or averaging 0x80.
HRESULT ReduceBinByte(int32_t value, bool raw, int32_t& stored) {
  const int32_t factor = value & 0x0F, method = value & 0xF0;
  if (factor == 1) {
    stored = 1;
    return S_OK;
  }
  if (factor < 2 || factor > 8) return E_INVALIDARG;
  switch (method) {
    case 0x00: stored = factor; return S_OK;
    case 0x40: if (!raw) return E_NOTIMPL; stored = value & 0xFF; return S_OK;
    case 0x80: stored = value & 0xFF; return S_OK;
    default: return E_INVALIDARG;
  }
}

}  // namespace

OptionContext BaseImpl::OptionTarget(uint32_t option) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  return OptionContext{*this, *device_, base, *config_, model_, started(), option & kIndexMask};
}

// The tests every side of a row makes first: the part it needs, the model and the
// device capability. S_OK when the option may go on.
HRESULT BaseImpl::OptionGate(const OptionRow& row, const OptionContext& ctx) {
  if (Gated(row, ModelFlags())) return E_NOTIMPL;
  if ((row.rules & kOptionColour) != 0 && (ModelFlags() & kFlagMono) != 0) return E_NOTIMPL;
  if (row.caps != 0 && (device_->GetCaps() & row.caps) == 0) return E_NOTIMPL;
  if (row.has != nullptr && !row.has(ctx)) return E_NOTIMPL;
  if (row.part == kPartBase && ctx.base == nullptr) return E_UNEXPECTED;
  if (row.part == kPartPipeline && ctx.pipeline() == nullptr) return E_UNEXPECTED;
  return S_OK;
}

HRESULT BaseImpl::ReadOption(const OptionRow& row, const OptionContext& ctx, int32_t& value) {
  if (row.get != nullptr) return row.get(ctx, value);
  value = OptionValue(row.id);
  return S_OK;
}

HRESULT BaseImpl::put_Option(uint32_t option, int32_t value) {
  const std::optional<OptionRow> found = FindOption(option);
  if (!found) return IsKnownOption(option) ? E_NOTIMPL : E_INVALIDARG;
  const OptionRow& row = *found;
  const OptionContext ctx = OptionTarget(option);
  // The value is logged before it is checked, so refused values show too.
  if (row.trace != nullptr) {
    if ((row.rules & kOptionHalves) != 0)
      OSTREL_TRACE(row.trace, "putOption", unsigned(uint32_t(value) >> 16), unsigned(value & 0xFFFF));
    else if ((row.rules & kOptionIndexed) != 0 && (row.rules & kOptionTraceNoIndex) == 0)
      OSTREL_TRACE(row.trace, "putOption", ctx.index, value);
    else
      OSTREL_TRACE(row.trace, "putOption", value);
  }
  if (const HRESULT gate = OptionGate(row, ctx); gate != S_OK) return gate;
  if (row.put_answer != S_OK) return row.put_answer;
  if (row.id == 0x04000000 && ctx.index != 0) {
    for (uint32_t source : kEventSources)
      if (source == ctx.index) return device_->EnableHwEvent(uint16_t(source), value != 0 ? 1 : 0);
    return E_INVALIDARG;
  }
  if ((row.rules & kOptionOwnCheck) != 0) {
    const HRESULT checked = row.check != nullptr ? row.check(ctx, value) : CheckOptionValue(option, value);
    if (checked != S_OK) return checked;
  } else if ((row.rules & kOptionFlag) != 0) {
    value = value != 0 ? 1 : 0;
  } else if (row.min != INT32_MIN &&
             (value < row.min || value > row.max || (option == 1 && value > 1 && value < 500))) {
    return E_INVALIDARG;
  }
  if ((row.rules & kOptionStoppedOnly) != 0 && started()) {
    if (row.started_trace != nullptr) OSTREL_TRACE(row.started_trace, "putOption");
    return E_UNEXPECTED;
  }
  // The value in force, for the rows that compare with it.
  int32_t before = 0;
  const bool compare = (row.rules & (kOptionSameIsFalse | kOptionRestartOnSwap)) != 0;
  const bool readable = compare && ReadOption(row, ctx, before) == S_OK;
  if ((row.rules & kOptionSameIsFalse) != 0 && readable && before == value) {
    if (row.same_trace != nullptr) OSTREL_TRACE(row.same_trace, "putOption", value);
    return S_FALSE;
  }
  bool restart = (row.rules & kOptionRestart) != 0;
  if ((row.rules & kOptionRestartOnSwap) != 0) restart = readable && (before % 180 == 0) != (value % 180 == 0);
  if (!restart) return ApplyOption(row, ctx, value);
  // Stopping joins the worker threads: on one of them it would wait for itself.
  if (const HRESULT hr = CheckWrongThread(); FAILED(hr)) return hr;
  ControlScope control(control_);
  restart = started();
  if (restart) stopStep();
  const HRESULT applied = ApplyOption(row, ctx, value);
  // The new format takes effect on the device that is still open: the camera is not
  // started again, only the grab and pipeline road.
  const HRESULT hr = restart ? startStep(false) : S_OK;
  if (FAILED(applied)) return applied;
  if (FAILED(hr)) return hr;
  if (row.done_trace != nullptr) OSTREL_TRACE(row.done_trace, "putOption");
  return S_OK;
}

HRESULT BaseImpl::ApplyOption(const OptionRow& row, const OptionContext& ctx, int32_t value) {
  if (row.put != nullptr) return row.put(ctx, value);
  SetOptionValue(row.id, value);
  return S_OK;
}

HRESULT BaseImpl::CheckOptionValue(uint32_t option, int32_t& value) {
  const uint64_t flags = ModelFlags();
  if (option == 23) return ReduceBinByte(value, config_->raw, value);
  // Trigger mode.
  if (value == 3) {
    if (model_ == nullptr || model_->ioctrol == 0 || (device_->GetCaps() & kCapMixedTrigger) == 0) {
      OSTREL_TRACE("%s: trigger, mix not support", "putOption");
      return E_NOTIMPL;
    }
  } else if (value == 4) {
    if ((flags & kFlagTriggerMode4) == 0) return E_INVALIDARG;
  } else if (value < 0 || value > 2) {
    OSTREL_TRACE("%s: trigger, invalidarg, %d", "putOption", value);
    return E_INVALIDARG;
  }
  const int32_t mode = value == 3 ? 2 : value;
  const bool hardware = (flags & kFlagsHardwareTrigger) != 0;
  if (mode == 1 && hardware && (flags & kFlagTrigSoftware) == 0) {
    OSTREL_TRACE("%s: trigger, software not support", "putOption");
    return E_NOTIMPL;
  }
  if (mode == 2 && (flags & kFlagTrigExternal) == 0) {
    OSTREL_TRACE("%s: trigger, external not support", "putOption");
    return E_NOTIMPL;
  }
  // Without a hardware trigger the grab thread emulates it.
  if (!hardware) OSTREL_TRACE("%s: simulated trigger", "putOption");
  return S_OK;
}

HRESULT BaseImpl::get_Option(uint32_t option, int32_t* value) {
  const std::optional<OptionRow> found = FindOption(option);
  if (!found) return IsKnownOption(option) ? E_NOTIMPL : E_INVALIDARG;
  const OptionRow& row = *found;
  const OptionContext ctx = OptionTarget(option);
  if (const HRESULT gate = OptionGate(row, ctx); gate != S_OK) return gate;
  if (row.get_answer != S_OK) return row.get_answer;
  if (row.id == 0x04000000 && ctx.index != 0) {
    for (uint32_t source : kEventSources) {
      if (source != ctx.index) continue;
      if (value == nullptr) return E_POINTER;
      *value = device_->GetHwEvent(uint16_t(source)) != 0 ? 1 : 0;
      return S_OK;
    }
    return E_INVALIDARG;
  }
  if ((row.rules & kOptionNoValue) != 0) {
    int32_t ignored = 0;
    return ReadOption(row, ctx, ignored);
  }
  if (value == nullptr) return E_POINTER;
  int32_t read = 0;
  const HRESULT hr = ReadOption(row, ctx, read);
  if (hr == S_OK) *value = read;
  return hr;
}

int32_t BaseImpl::OptionValue(uint32_t option) {
  switch (option) {
    case 1: return int32_t(no_frame_timeout_.load());
    case 2: return thread_priority_.load();
    case 4: return config_->raw ? 1 : 0;
    case 5: return histogram_wanted_.load() ? 1 : 0;
    case 11: {
      const uint8_t mode = device_->m_trigger_mode.load();
      return mode == 2 && device_->m_mixed_trigger.load() != 0 ? 3 : mode;
    }
    case 17: return int32_t(RateLimit());
    case 23: return BinByte();
    case 48: return callback_thread_wanted_ ? 1 : 0;
    case 49: return int32_t(front_count);
    case 65: return int32_t(back_count);
    case 70: {
      std::lock_guard<std::mutex> lock(back_mutex_);
      return int32_t(live_queue_.size());
    }
    case 120: return zero_padding_.load() ? 1 : 0;
    default: return hardware_events_wanted_ ? 1 : 0;  // 0x04000000, type 0
  }
}

void BaseImpl::SetOptionValue(uint32_t option, int32_t value) {
  switch (option) {
    case 1: no_frame_timeout_ = uint32_t(value); break;
    case 2: thread_priority_ = value; break;
    case 4: config_->raw = value != 0; break;
    case 5: histogram_wanted_ = value != 0; break;
    case 11: SetTriggerOption(value); break;
    case 17: SetRateLimit(uint32_t(value)); break;
    case 23: SetBinningOption(value); break;
    case 48: callback_thread_wanted_ = value != 0; break;
    case 49: front_count = uint32_t(value); break;
    case 65: back_count = uint32_t(value); break;
    case 120: zero_padding_ = value != 0; break;
    default: hardware_events_wanted_ = value != 0; break;
  }
}

// Runs between the stop and the start step of a restart.
void BaseImpl::SetTriggerOption(int32_t value) {
  const uint8_t old_mode = device_->m_trigger_mode.load();
  ResetRing();
  device_->m_trigger_mode = uint8_t(value == 3 ? 2 : value);
  device_->m_mixed_trigger = value == 3 ? 1 : 0;
  // Each mode may keep its own exposure time (when the configuration has a source).
  PlBase* base = pipeline_->Base();
  if (base != nullptr && (ModelFlags() & kFlagHardwareTrigger) != 0) base->PlbRestoreModeTime();
  // Auto exposure keeps frame memory in realtime in video mode only.
  SetDdrRealtime();
  // The device part's own switch compares the previous mode with the stored one.
  if (started()) device_->SetTriggerMode(old_mode);
}

void BaseImpl::SetBinningOption(int32_t byte) {
  SetBinByte(uint8_t(byte));
  // Corrections taken at the old binning no longer fit the frame: reset them.
  ResetCorrections();
}

void BaseImpl::ResetCorrections() {
  PlBase* base = pipeline_->Base();
  const auto pipeline = base != nullptr ? base->pipeline() : nullptr;
  if (pipeline == nullptr) return;
  PL_SetFfcStatus(pipeline, uint32_t(-1));
  PL_SetDfcStatus(pipeline, uint32_t(-1));
  PL_SetFpncStatus(pipeline, uint32_t(-1));
}

}  // namespace ostrel
