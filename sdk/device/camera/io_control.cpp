// IoControl: the camera object's checks in front of the model's I/O part, and the
// configuration keys of the settings that survive a restart ("Io<line>x<type>").
#include <cstdio>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/cam.h"
#include "base/sensor/cio.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"

namespace ostrel {

namespace {

// Checks an I/O request against the model, the device's capabilities and a table of ranges before
// the I/O part sees it, and keeps accepted settings in the configuration. IoControl is the single
// path for this: a set that succeeds and whose row is marked as stored is written under a key made
// of line and type. RestoreIo walks the same table, reads those keys back and sends each value
// through IoControl again, so a restored value meets the same checks as a fresh one. Both depend
// on model_, io_ and config_ of the camera object.
struct IoRange {
  uint32_t type;  // a set type (even); the read type is type + 1
  // True for a setting that is written to the configuration after a successful set and replayed by
  // RestoreIo; false leaves it out of both.
  bool stored;
  // Both bounds are allowed values: with {6, true, 0, 5} a value of 5 passes and 6 is refused.
  int32_t min, max;
};

// clang-format off
constexpr IoRange kIoRanges[] = {
    {4, true, 0, 1},     {6, true, 0, 5},        {8, true, 0, 1},        {10, true, 0, 3},
    {12, true, 0, 20000}, {16, true, 0, 5000000}, {18, true, 1, 65535},   {20, true, 0, 2},
    {22, true, 1, 65535}, {56, true, 0, 65535},   {58, false, 0, 1},      {30, true, 0, 2},
    {32, true, 0, 5},    {34, true, 0, 1},       {36, true, 0, 5000000}, {38, true, 0, 5000000},
    {40, true, 0, 7},    {48, true, 0, 1},       {54, true, 0, 1},       {50, true, 0, 16384},
    {52, true, 0, 16384}, {42, false, 0, 1},     {46, false, 0, 1},      {44, false, 0, 4},
};
// clang-format on

// Types that address the camera as a whole: always line 0.
constexpr uint32_t kLineIndependent[] = {9, 10, 17, 18, 19, 20, 21, 22, 55, 56, 29, 30, 47, 48, 53, 54, 51, 52};
// This type has no row in kIoRanges, so IoControl checks its range separately and RestoreIo reads
// its stored value apart from the loop.
constexpr uint32_t kTriggerSource = 14;
constexpr int32_t kMaxTriggerSource = 5;
// Set types that must also stay within the model's longest exposure, on top of the fixed 5000000
// in their rows.
constexpr uint32_t kTimeTypes[] = {16, 36, 38};
constexpr uint32_t kCapUart = 1u << 29;       // types 41..46
constexpr uint32_t kCapExpoActive = 1u << 18;  // types 47..54

struct NamedRead {
  uint32_t type;
  const char* name;
};
// These are odd types, hence reads, which is why the trace can rely on the out pointer.
constexpr NamedRead kNamedReads[] = {{67, "external trigger"}, {69, "number after debounce"}, {71, "effective number"}};

// Taking the array by reference keeps its length, so lists of different sizes need no count
// argument and no end marker.
template <size_t N>
bool Listed(const uint32_t (&list)[N], uint32_t type) {
  for (uint32_t t : list)
    if (t == type) return true;
  return false;
}

}  // namespace

// An even type sets value, an odd type reads into out. The answers differ by cause: E_NOTIMPL when
// the model or device lacks the function, E_INVALIDARG for a bad line or value, E_POINTER for a
// read without out, and otherwise whatever the I/O part returned. An even type without a row,
// other than the trigger source, reaches the I/O part with no range check and is not stored.
HRESULT BaseImpl::IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
  constexpr const char* kTag = "IoControl";
  const uint32_t lines = model_ != nullptr ? model_->ioctrol : 0;
  if (lines == 0 || io_ == nullptr) return E_NOTIMPL;
  const uint32_t caps = device_ != nullptr ? device_->GetCaps() : 0;
  if (type >= 41 && type <= 46 && (caps & kCapUart) == 0) return E_NOTIMPL;
  if (type >= 47 && type <= 54 && (caps & kCapExpoActive) == 0) return E_NOTIMPL;
  if (line >= lines && !(line == 4 && (type == 15 || type == 16))) {
    OSTREL_TRACE_ERROR("%s: bad, ioLine = %u", kTag, line);
    return E_INVALIDARG;
  }
  const uint32_t effective = Listed(kLineIndependent, type) ? 0 : line;
  const bool set = (type & 1) == 0;
  // Stays null for reads and for types without a row, and so also decides below whether anything
  // can be stored.
  const IoRange* row = nullptr;
  if (set) {
    for (const IoRange& r : kIoRanges) {
      if (r.type != type) continue;
      row = &r;
      if (value < r.min || value > r.max) {
        OSTREL_TRACE_ERROR("%s: out of range, ioLine = %u, nType = %u, outVal = %d, range = [%d, %d]", kTag, line,
                           type, value, r.min, r.max);
        return E_INVALIDARG;
      }
    }
    if (type == kTriggerSource && (value < 0 || value > kMaxTriggerSource)) {
      OSTREL_TRACE_ERROR("%s: bad trigger source, ioLine = %u, nType = %u, outVal = %d", kTag, line, type, value);
      return E_INVALIDARG;
    }
    // The model's longest exposure bounds the times (the pipeline base's own maximum
    // is not reached from here yet).
    const uint32_t max_time = record_ != nullptr ? record_->expomax : 0;
    // A longest exposure of 0 means no limit is known and skips the check. The cast to unsigned
    // cannot turn a negative value into a huge one here, as the rows of these types have already
    // refused values below 0.
    if (Listed(kTimeTypes, type) && max_time != 0 && uint32_t(value) > max_time) {
      OSTREL_TRACE_ERROR("%s: max exposure time, ioLine = %u, nType = %u, outVal = %d > %d", kTag, line, type, value,
                         int32_t(max_time));
      return E_INVALIDARG;
    }
    OSTREL_TRACE("%s: ioLine = %u, nType = %u, outVal = %d", kTag, line, type, value);
  } else if (out == nullptr) {
    // Only a read needs out. A set may pass null, which RestoreIo does.
    return E_POINTER;
  }
  const HRESULT hr = io_->IoControl(effective, type, value, out);
  // Stored only after the device accepted the value, so a refused setting is not replayed at the
  // next restore.
  if (SUCCEEDED(hr) && row != nullptr && row->stored) {
    char key[32];
    // The folded line goes into the key: type 10 set on any valid line gives "Io0x10", the one key
    // RestoreIo looks up for it.
    std::snprintf(key, sizeof key, "Io%ux%u", effective, type);
    config_->CfgPutInt(key, value);
  }
  for (const NamedRead& r : kNamedReads) {
    if (r.type != type) continue;
    if (SUCCEEDED(hr))
      OSTREL_TRACE("%s: %s, ioLine = %u, val = %d", kTag, r.name, line, *out);
    else
      OSTREL_TRACE("%s: %s, ioLine = %u, hr = 0x%08x", kTag, r.name, line, uint32_t(hr));
  }
  return hr;
}

// Each value read back goes through IoControl, so one the device accepts is also written to its
// key again.
void BaseImpl::RestoreIo() {
  const uint32_t lines = model_ != nullptr ? model_->ioctrol : 0;
  if (config_->source_kind() == 0 || lines == 0 || io_ == nullptr) return;
  char key[32];
  std::snprintf(key, sizeof key, "Io%ux%u", 0u, kTriggerSource);
  // Handed to the I/O part directly, not through IoControl, and before the loop sets the other
  // types.
  io_->SetTriggerSourceStored(config_->CfgGetByte(key, kMaxTriggerSource, 0, kMaxTriggerSource));
  for (uint32_t line = 0; line < lines; ++line) {
    // The order of the rows matters, because a refusal ends the loop for that line. On a device
    // without kCapExpoActive, type 48 answers E_NOTIMPL and the loop stops; the stored rows behind
    // it, 54, 50 and 52, need the same capability, so nothing is lost. A stored row that does not
    // need it belongs before 48.
    for (const IoRange& r : kIoRanges) {
      if (!r.stored || (line != 0 && Listed(kLineIndependent, r.type))) continue;
      std::snprintf(key, sizeof key, "Io%ux%u", line, r.type);
      // A line the device refuses once is left at its own state.
      if (FAILED(IoControl(line, r.type, config_->CfgGetIntInRange(key, r.min, r.min, r.max), nullptr))) break;
    }
  }
}

}  // namespace ostrel
