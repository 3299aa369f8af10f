#pragma once
// Colour composite presets, without Qt: the stored blob (profile "ColorComposite"
// "save" and the whole of a ".ccp" file), and what saving and loading a preset do to
// the composite's channels. The dialogs that name and manage presets are in
// composite_preset_dialogs.h.
//
// The blob: a format GUID (version 3 written; 1 and 2 read), the MD5 digest of every
// byte after offset 32, the preset count, then the presets. Little-endian integers;
// names are a length in UTF-16 code units followed by UTF-16LE units.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "composite_render.h"

class ProfileStore;

namespace kestrix::composite {

inline constexpr size_t kMaxCompositePresets = 32;
// The preset menu's commands: loading preset i is kCmdLoadCompositePreset + i.
inline constexpr int kCmdCompositeExposure = 31668;
inline constexpr int kCmdSaveCompositePreset = 31479;
inline constexpr int kCmdManageCompositePresets = 31470;
inline constexpr int kCmdLoadCompositePreset = 31481;
// A preset's dye names as the channel record keeps them, in characters.
inline constexpr size_t kMaxDyeNameCharacters = 201;

struct CompositePresetChannel {
  int32_t colour = 0;  // 0x00BBGGRR
  int32_t brightness = kNeutralTone, contrast = kNeutralTone, gamma = kNeutralTone;
  int32_t offsetX = 0, offsetY = 0;
  int32_t background = 0;
  int32_t autoExposure = 0, exposureTime = 0, gain = 0;  // 0 in version-1 files
  std::string dyeName;  // UTF-8; empty in version-1 and -2 files
  friend bool operator==(const CompositePresetChannel&, const CompositePresetChannel&) = default;
};

struct CompositePreset {
  std::string name;  // UTF-8
  int32_t brightness = kNeutralTone, contrast = kNeutralTone, gamma = kNeutralTone;  // global
  int32_t offsetX = 0, offsetY = 0;
  std::vector<CompositePresetChannel> channels;
  friend bool operator==(const CompositePreset&, const CompositePreset&) = default;
};

// The version-3 blob of the list (36 bytes for an empty one).
std::vector<uint8_t> WriteCompositePresets(const std::vector<CompositePreset>& presets);
// Outside input. Empty for fewer than 36 bytes, an unknown GUID or a digest that does
// not match. Otherwise the presets read completely, in order: a count, length or
// field running past the end ends the reading there, and storage is never reserved
// beyond what the remaining bytes could hold.
std::vector<CompositePreset> ReadCompositePresets(const uint8_t* data, size_t length);
// An imported ".ccp" file's presets: files of 32 bytes or less give none, and only the
// first 32 presets are taken (the menu offers no more; the file keeps the others).
std::vector<CompositePreset> ImportCompositePresets(const std::vector<uint8_t>& file);

// The profile's list: a value of more than 32 bytes read as above, anything else none.
std::vector<CompositePreset> LoadCompositePresets(const ProfileStore& profile);
bool StoreCompositePresets(ProfileStore& profile, const std::vector<CompositePreset>& presets);
// "ColorComposite" "expo": applying a channel's exposure when it becomes live (default on).
bool LoadApplyExposure(const ProfileStore& profile);
void StoreApplyExposure(ProfileStore& profile, bool on);

// ---- Saving and loading against the composite's channels.

// Whether "Save..." may run: fewer than 32 presets, a listed and enabled channel, and
// with exposure control none of those still awaiting capture.
bool CanSavePreset(const std::vector<CompositePreset>& presets, const CompositeScene& scene, bool exposureControl);
// A preset named `name` of the global values and of every listed and enabled channel
// in channel order; no channels when none is.
CompositePreset PresetOfScene(const CompositeScene& scene, const std::string& name);
// Whether the preset's menu entry is enabled: in image mode its channel count must be
// the number of sources (every channel, listed or not); live mode adapts the channels.
bool PresetLoadable(const CompositePreset& preset, const CompositeScene& scene, bool live);
// Applies a preset to the channels (the live caller holds the composite's lock). Live
// mode first drops every captured image (its channels await capture again) and makes
// the channel count the preset's: surplus channels are removed, missing ones appended
// awaiting capture with colour 0. With matching counts the global values and channel
// i's colour (its three bytes), tone, offsets, background, exposure and dye name (at
// most 201 characters) come from entry i, each channel listed and enabled, a
// background white.
// False, with nothing applied, when the counts differ (image mode).
bool ApplyPreset(const CompositePreset& preset, CompositeScene& scene, bool live);

}  // namespace kestrix::composite
