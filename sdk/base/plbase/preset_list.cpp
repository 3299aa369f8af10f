/*
 * Keeps a camera's preset list in step with the configuration object: the constructor builds the
 * model key and loads the list, and load and save pass one blob through the codec under a store
 * key chosen by the white-balance mode.
 */
#include "base/plbase/preset_list.h"

#include <cstring>

#include "base/config/implcfg.h"
#include "win/text.h"

namespace ostrel {


Preset::Preset(Implcfg* config) : preset_config_(config) {
  if (config != nullptr) {
    // The key field holds 63 units and a terminator.
    preset_key_ = win::Utf8ToUtf16(config->model_name()).substr(0, 63);
    if (!config->temptint) preset_key_ += u"@WBRGB";
  }
  PlbLoadPresets();
}

const char* Preset::StoreKey() const {
  return preset_config_ != nullptr && !preset_config_->temptint ? "pgt@WBRGB" : "pgt";
}

int32_t Preset::PlbLoadPresets() {
  if (preset_config_ == nullptr) return kPresetNoValue;
  const std::vector<uint8_t> blob = preset_config_->CfgGetBlob(StoreKey());
  if (blob.empty()) return kPresetNoValue;
  // A refused blob leaves `presets_` unchanged, so a later failed load keeps the list already in
  // memory.
  return ReadPresetBlob(blob, preset_key_, presets_);
}

int32_t Preset::PlbSavePresets() {
  if (preset_config_ == nullptr) return kPresetNoValue;
  // An empty list is handed over as a null pointer with length 0, not as a blob without records.
  if (presets_.empty()) {
    preset_config_->CfgPutBlob(StoreKey(), nullptr, 0);
    return 0;
  }
  const std::vector<uint8_t> blob = WritePresetBlob(presets_, preset_key_);
  if (blob.empty()) return kPresetNoValue;
  preset_config_->CfgPutBlob(StoreKey(), blob.data(), blob.size());
  return 0;
}

uint8_t* Preset::PresetGetRecord(uint32_t index, uint8_t* buffer) const {
  if (index < presets_.size()) {
    std::memcpy(buffer, presets_[index].data(), kPresetRecordSize);
  } else {
    std::memset(buffer, 0, kPresetRecordSize);
  }
  return buffer;
}

}  // namespace ostrel
