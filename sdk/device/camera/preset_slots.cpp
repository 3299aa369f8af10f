// IPreset: the pipeline base's list of 512-byte settings records. A record's name is
// its first 256 bytes: UTF-16 code units, zero-terminated (127 units at most). Every
// change is saved at once.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/pixel_formats.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "base/plbase/preset_blob.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"
#include "win/text.h"

namespace ostrel {

namespace {

constexpr size_t kNameBytes = 256;
constexpr size_t kNameUnits = kNameBytes / 2 - 1;
constexpr size_t kKeyUnits = 64;  // the caller's name-key buffer, terminator included

std::u16string RecordName(const PresetRecord& record) {
  std::u16string name;
  for (size_t i = 0; i + 1 < kNameBytes; i += 2) {
    const char16_t unit = char16_t(record[i] | record[i + 1] << 8);
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

void SetRecordName(PresetRecord& record, const std::u16string& name) {
  std::fill(record.begin(), record.begin() + kNameBytes, uint8_t(0));
  for (size_t i = 0; i < name.size() && i < kNameUnits; ++i) {
    record[2 * i] = uint8_t(name[i]);
    record[2 * i + 1] = uint8_t(name[i] >> 8);
  }
}

}  // namespace

uint32_t BaseImpl::get_PresetCount() {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  return base != nullptr ? uint32_t(base->presets().size()) : 0;
}

HRESULT BaseImpl::get_PresetName(char16_t* name) {
  if (name == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  const std::u16string& key = base->preset_key();
  const size_t n = std::min(key.size(), kKeyUnits - 1);
  std::copy_n(key.begin(), n, name);
  name[n] = u'\0';
  return S_OK;
}

HRESULT BaseImpl::get_Preset(int32_t index, void* record) {
  if (record == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  // A negative index is beyond the list as well: zeros.
  base->PresetGetRecord(index < 0 ? UINT32_MAX : uint32_t(index), static_cast<uint8_t*>(record));
  return S_OK;
}

HRESULT BaseImpl::add_Preset(const char* name) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || base->pipeline() == nullptr) return -1;
  PresetRecord record{};
  base->PlbSnapshot(record.data());
  const std::u16string wide = win::Utf8ToUtf16(name != nullptr ? name : "");
  SetRecordName(record, wide);
  const std::u16string stored = RecordName(record);
  if (stored.empty()) return -2;
  for (const PresetRecord& other : base->presets())
    if (RecordName(other) == stored) return -3;
  base->presets().push_back(record);
  return base->PlbSavePresets();
}

HRESULT BaseImpl::put_Preset(uint32_t index) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || index >= base->presets().size()) return -1;
  PresetRecord& record = base->presets()[index];
  const std::u16string name = RecordName(record);
  base->PlbSnapshot(record.data());
  SetRecordName(record, name);
  return base->PlbSavePresets();
}

HRESULT BaseImpl::put_Presets(const void* records, uint32_t count) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  if (count != 0 && records == nullptr) return E_POINTER;
  std::vector<PresetRecord>& list = base->presets();
  list.assign(count, PresetRecord{});
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(list[i].data(), static_cast<const uint8_t*>(records) + size_t(i) * kPresetRecordSize,
                kPresetRecordSize);
  return base->PlbSavePresets();
}

uint8_t BaseImpl::DefaultResolution() const { return record_ != nullptr ? record_->defres : 0; }

// How much of a running stream a preset load has to stop: the defaults at another
// resolution or binning need a full stop; another pixel format or a region of interest
// only the stop step around the change.
enum class PresetStop { kNone, kInterrupt, kFull };

HRESULT BaseImpl::load_Preset(int32_t index) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || base->pipeline() == nullptr) return -1;
  // Stopping joins the worker threads: on one of them it would wait for itself.
  if (const HRESULT hr = CheckWrongThread(); FAILED(hr)) return hr;
  ControlScope control(control_);
  const bool was_started = started();
  const bool defaults = index == -1;
  // The sensor's bin factors and the software bin byte both set the frame size.
  const bool binned = device_->m_bin_x.load() != 1 || device_->m_bin_y.load() != 1 || BinByte() != 1;
  PresetStop stop = PresetStop::kNone;
  if (defaults && (base->m_resolution != DefaultResolution() || binned)) {
    stop = PresetStop::kFull;
  } else if (base->m_pixel_format != base->ValidDefaultFormat() || device_->Roi() != RoiRect{}) {
    stop = PresetStop::kInterrupt;
  }
  const uint8_t old_format = base->m_pixel_format;
  const uint8_t old_trigger = device_->m_trigger_mode.load();
  // The caller's callbacks, for the start after a full stop.
  const auto v1 = data_v1_;
  const auto v2 = data_v2_;
  const auto v4 = data_v4_;
  const auto ext = data_ext_;
  const auto provider = provider_;
  void* const data_ctx = data_ctx_;
  const auto event = event_cb_;
  const auto event_ext = event_ext_;
  void* const event_ctx = event_ctx_;
  if (was_started && stop == PresetStop::kFull) Stop();
  if (was_started && stop == PresetStop::kInterrupt) stopStep();

  const int32_t applied = base->PlbApplyRecord(index);
  if (applied < 0) {
    // The record could not be applied: the settings are unchanged, so the stream that
    // was stopped for it goes on as it was.
    if (was_started && stop == PresetStop::kInterrupt) startStep(false);
    if (was_started && stop == PresetStop::kFull) start(v1, v2, v4, ext, provider, data_ctx, event, event_ext, event_ctx,
                                                         nullptr, 0);
    return applied;
  }
  if (!was_started || stop == PresetStop::kNone) {
    if (defaults) ResetSettings();
    return S_OK;
  }
  if (stop == PresetStop::kFull) {
    if (defaults) ResetSettings();
    const HRESULT hr = start(v1, v2, v4, ext, provider, data_ctx, event, event_ext, event_ctx, nullptr, 0);
    return FAILED(hr) ? hr : S_OK;
  }
  if (defaults) {
    ResetSettings();
    device_->m_roi_changed = 1;
  }
  OSTREL_TRACE("%s: oldformat = %hhu(%s)", "PresetPixelFormat", old_format, PixelFormatName(old_format));
  ReapplyPixelFormat(*base);
  const HRESULT hr = startStep(false);
  if (defaults && (ModelFlags() & kFlagTriggerModes) != 0) {
    device_->m_trigger_mode = old_trigger;
    device_->SetTriggerMode(old_trigger);
  }
  return FAILED(hr) ? hr : S_OK;
}

// The pipeline that fits the pixel format the record left, and the device told of it.
void BaseImpl::ReapplyPixelFormat(PlBase& base) {
  const uint8_t format = base.m_pixel_format;
  if (base.m_format_count == 2) {
    base.PlbSwitchPipeline(format, false, true);
    device_->SetHighBitDepth(IsDeepFormat(format));
  } else if (base.m_format_count > 2 && base.IsSupported(format)) {
    base.PlbSwitchPipeline(format, false, true);
    device_->SetPixelFormat(format);
  } else {
    return;
  }
  base.PlbSetBlackLevel(base.m_black_level);
}

void BaseImpl::ResetSettings() {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return;
  base->m_realtime = 0;
  if (base->m_resolution != DefaultResolution()) put_eSize(DefaultResolution());
  if (model_ != nullptr && model_->still > 0) still_index_ = 0;
  device_->m_roi_changed = 0;
  device_->SetRoi(RoiRect{});
  device_->m_roi_list.clear();
  device_->m_roi_columns.clear();
  device_->m_roi_rows.clear();
  device_->m_bin_x = 1;
  device_->m_bin_y = 1;
  // The software binning goes back to 1 on every model, with or without a list of
  // the device's own binning modes.
  SetBinByte(1);
  if (device_->GetBinningList().count > 0) {
    base->m_bin_index = 0;
    base->m_bin_method = 0;
  }
  ResetCorrections();
  if ((ModelFlags() & kFlagTriggerModes) != 0 && config_->has_tree()) base->SetExpoTime(base->m_video_time);
  EvtCallback(kEventPresetDefaults, 0, nullptr);
}

}  // namespace ostrel
