// IPreset: the pipeline base's list of 512-byte settings records. A record's name is
// its first 256 bytes: UTF-16 code units, zero-terminated (127 units at most). Every
// change is saved at once.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/plbase/plbase.h"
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

}  // namespace ostrel
