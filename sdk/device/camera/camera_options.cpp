// put_Option and get_Option of the camera object over the option table
// (camera_options.h). Options kept by the device part, the pipeline base or the
// pipeline are not served here yet and answer 0x80004001.
#include "device/camera/camera_options.h"

#include "base/log/trace_log.h"
#include "device/camera/base_impl.h"

namespace ostrel {

namespace {

constexpr uint32_t kIndexMask = 0x00FFFFFF;
// Device event sources the hardware-event option switches (type above 0).
constexpr uint32_t kEventSources[] = {0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0xF001};

bool Gated(const OptionRow& row, uint64_t model_flags) {
  return row.model_bit >= 0 && (model_flags >> row.model_bit & 1) == 0;
}

}  // namespace

HRESULT BaseImpl::put_Option(uint32_t option, int32_t value) {
  if (OnWorkerThread()) return kWrongThread;
  const std::optional<OptionRow> found = FindObjectOption(option);
  if (!found) return IsKnownOption(option) ? E_NOTIMPL : E_INVALIDARG;
  const OptionRow& row = *found;
  const uint32_t index = option & kIndexMask;
  // The value is logged before it is checked, so refused values show too.
  if (row.trace != nullptr) {
    if ((row.rules & kOptionIndexed) != 0)
      OSTREL_TRACE(row.trace, "putOption", index, value);
    else
      OSTREL_TRACE(row.trace, "putOption", value);
  }
  if (Gated(row, ModelFlags())) return E_NOTIMPL;
  if (row.put_answer != S_OK) return row.put_answer;
  if ((row.rules & kOptionIndexed) != 0 && index != 0) {
    for (uint32_t source : kEventSources)
      if (source == index) return E_NOTIMPL;  // the device's event sources are not reached yet
    return E_INVALIDARG;
  }
  if ((row.rules & kOptionFlag) != 0) {
    value = value != 0 ? 1 : 0;
  } else if (value < row.min || value > row.max || (option == 1 && value > 1 && value < 500)) {
    return E_INVALIDARG;
  }
  if ((row.rules & kOptionStoppedOnly) != 0 && started()) return E_UNEXPECTED;
  if ((row.rules & kOptionSameIsFalse) != 0 && OptionValue(option) == value) return S_FALSE;
  SetOptionValue(option, value);
  return S_OK;
}

HRESULT BaseImpl::get_Option(uint32_t option, int32_t* value) {
  const std::optional<OptionRow> found = FindObjectOption(option);
  if (!found) return IsKnownOption(option) ? E_NOTIMPL : E_INVALIDARG;
  if (Gated(*found, ModelFlags())) return E_NOTIMPL;
  if (found->get_answer != S_OK) return found->get_answer;
  if ((found->rules & kOptionIndexed) != 0 && (option & kIndexMask) != 0) return E_NOTIMPL;
  if (value == nullptr) return E_POINTER;
  *value = OptionValue(option);
  return S_OK;
}

int32_t BaseImpl::OptionValue(uint32_t option) {
  switch (option) {
    case 1: return int32_t(no_frame_timeout_.load());
    case 2: return thread_priority_.load();
    case 17: return int32_t(RateLimit());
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
    case 17: SetRateLimit(uint32_t(value)); break;
    case 48: callback_thread_wanted_ = value != 0; break;
    case 49: front_count = uint32_t(value); break;
    case 65: back_count = uint32_t(value); break;
    case 120: zero_padding_ = value != 0; break;
    default: hardware_events_wanted_ = value != 0; break;
  }
}

}  // namespace ostrel
