// The camera's preset list as the configuration object keeps it: one blob under
// "pgt" (temperature/tint white balance) or "pgt@WBRGB" (RGB-gain white balance),
// bound to the model by the preset name key.
//
// Owned by the pipeline base; used on the thread of the camera object's operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/plbase/preset_blob.h"

namespace ostrel {

class Implcfg;

class Preset {
 public:
  // Takes the configuration object (not owned), builds the preset name key from its
  // model name and loads the list; a failed load leaves it empty.
  explicit Preset(Implcfg* config);

  // 0, or -1 (no stored value), -5 .. -8 (ReadPresetBlob).
  int32_t PlbLoadPresets();
  // 0, or -1 when no blob could be made (nothing stored).
  int32_t PlbSavePresets();
  // Copies record `index` into `buffer` (512 bytes); beyond the list, zero.
  uint8_t* PresetGetRecord(uint32_t index, uint8_t* buffer) const;

  const std::u16string& preset_key() const { return preset_key_; }
  std::vector<PresetRecord>& presets() { return presets_; }

 protected:
  Implcfg* preset_config_;

 private:
  const char* StoreKey() const;

  std::u16string preset_key_;
  std::vector<PresetRecord> presets_;
};

}  // namespace ostrel
