// Named region-of-interest rectangles of a camera model, one list per model,
// resolution and binning in the profile's "Roi" section, and their ".roi" blob: a tag,
// the model name, the resolution index and the presets as JSON text.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct ModelInfo;
class ProfileStore;

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

// In the coordinates of the camera's get_Roi; right = left + width, bottom = top +
// height. All zero is a valid preset.
struct RoiPreset {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t def = 0;  // not 0: the list's default
  QString name;     // at most 63 characters

  bool operator==(const RoiPreset&) const = default;
};

struct BinningFactors {
  uint32_t x = 1;
  uint32_t y = 1;
};

// The blob's tag, {80E5E669-DFD8-4B2F-A880-D473AB58DA2E} in binary order.
std::array<uint8_t, 16> RoiPresetBlobId();

nlohmann::json RoiPresetToJson(const RoiPreset& preset);
// Empty unless the object has the six keys, the name as text and the others as
// integers within the signed 32-bit range.
std::optional<RoiPreset> RoiPresetFromJson(const nlohmann::json& object);

// Whether a rectangle fits the resolution at the binning: all zero, or non-negative
// offsets, at least 8 x 8, and within the resolution's size (divided by a factor
// above 1 and rounded down to even). Computed in 64 bits, so no stored rectangle
// overflows the sums.
bool IsRoiPresetValid(int32_t width, int32_t height, BinningFactors binning, const RoiPreset& preset);

std::vector<uint8_t> WriteRoiPresetBlob(std::span<const RoiPreset> list, const QString& modelName,
                                        uint32_t resolutionIndex);
// Replaces `list` with the blob's presets that fit the model's resolution `index` at
// `binning` and answers 0; otherwise -5 (size, tag, JSON), -6 (another model) or -8
// (another resolution), `list` unchanged.
int32_t ReadRoiPresetBlob(std::span<const uint8_t> blob, const ModelInfo& model, uint32_t index,
                          BinningFactors binning, std::vector<RoiPreset>& list);

// The profile value of a model, resolution and binning: "<model><index>", and the
// factors after it unless both are 1.
std::string RoiPresetValueName(const QString& modelName, uint32_t index, BinningFactors binning);
// The camera's binning factors: 1 x 1 unless it offers more than one binning and its
// current one reads as "<x>x<y>" with positive factors.
BinningFactors ReadBinningFactors(CameraCalls& camera);

// The stored list; empty when there is none or it does not read.
std::vector<RoiPreset> LoadRoiPresets(const ProfileStore& profile, const ModelInfo& model, uint32_t index,
                                      BinningFactors binning);
// Stores the list for the camera's current model, resolution and binning; false when
// the camera gives no model or resolution, or the profile refuses it.
bool SaveRoiPresets(ProfileStore& profile, std::span<const RoiPreset> list, CameraCalls& camera);

}  // namespace kestrix::camera
