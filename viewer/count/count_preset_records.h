#pragma once
// The presets of the counting dialogs as they are stored: the records one preset of
// each dialog holds, their JSON objects, and the stored form of a whole list (the MD5
// digest of the JSON text, then the text). Lists come from the profile and from files
// that users exchange, so reading is bounded (size, nesting depth) before any document
// is built, and any fault in any record reads as no presets at all. No widgets.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "count_class.h"

namespace kestrix {

// A stored list longer than this is refused unread; JSON nested deeper is refused
// while it is read (no record needs more than 4 levels).
inline constexpr size_t kPresetBlobMaxBytes = size_t(16) << 20;
inline constexpr int kPresetJsonMaxDepth = 16;
inline constexpr size_t kPresetDigestBytes = 16;

// The automatic counting dialog's preset: its whole class list, saved on a picture of
// `bits` bits per pixel.
struct CountAutoSave {
  QString name;
  int32_t bits = 0;
  std::vector<CountClass> classes;
  friend bool operator==(const CountAutoSave&, const CountAutoSave&) = default;
};

// The counting options dialog's preset: the object colour and the options.
struct CountOptionsSave {
  QString name;
  uint32_t color = 0;
  CountOptions extra;
  friend bool operator==(const CountOptionsSave&, const CountOptionsSave&) = default;
};

// The method dialogs' presets: one class definition each.
struct CountColorCubeSave {
  QString name;
  QString category;
  int32_t bits = 0;
  uint32_t color = 0;
  CountOptions extra;
  std::vector<ColorCube> vec;
  friend bool operator==(const CountColorCubeSave&, const CountColorCubeSave&) = default;
};

struct CountOtsuSave {
  QString name;
  QString category;
  uint32_t color = 0;
  CountOptions extra;
  friend bool operator==(const CountOtsuSave&, const CountOtsuSave&) = default;
};

// Bounds of dialog channels 0, 1, 2; the RGB and HSV forms keep separate lists.
struct CountHistogramSave {
  QString name;
  QString category;
  int32_t bits = 0;
  uint32_t color = 0;
  std::array<uint16_t, 3> low{};
  std::array<uint16_t, 3> high{};
  CountOptions extra;
  friend bool operator==(const CountHistogramSave&, const CountHistogramSave&) = default;
};

// A limit text as the options take it: a finite decimal number that uses the whole
// text (one leading '+' allowed), in the C locale whatever the user's; false for
// anything else, "nan", "inf" and a decimal comma included.
bool ConvertLimitText(std::string_view text, double& value);

// Lists to their stored form and back. Parsing answers an empty list for a blob that
// is too long, whose digest differs, that is not JSON within the depth limit, or one
// of whose records lacks a key or holds a value of the wrong kind.
std::vector<uint8_t> SerializeCountAutoPresets(const std::vector<CountAutoSave>& list);
std::vector<CountAutoSave> ParseCountAutoPresets(std::span<const uint8_t> blob);
std::vector<uint8_t> SerializeCountOptionPresets(const std::vector<CountOptionsSave>& list);
std::vector<CountOptionsSave> ParseCountOptionPresets(std::span<const uint8_t> blob);
std::vector<uint8_t> SerializeColorCubePresets(const std::vector<CountColorCubeSave>& list);
std::vector<CountColorCubeSave> ParseColorCubePresets(std::span<const uint8_t> blob);
std::vector<uint8_t> SerializeOtsuPresets(const std::vector<CountOtsuSave>& list);
std::vector<CountOtsuSave> ParseOtsuPresets(std::span<const uint8_t> blob);
std::vector<uint8_t> SerializeHistogramPresets(const std::vector<CountHistogramSave>& list);
std::vector<CountHistogramSave> ParseHistogramPresets(std::span<const uint8_t> blob);

// One record as its JSON object and back; reading throws PresetShapeError (of the
// measurement presets' container) for a missing key or a value of the wrong kind.
nlohmann::json CountOptionsToJson(const CountOptions& options);
CountOptions CountOptionsFromJson(const nlohmann::json& object);
nlohmann::json CountAutoSaveToJson(const CountAutoSave& save);
CountAutoSave CountAutoSaveFromJson(const nlohmann::json& object);
nlohmann::json CountOptionsSaveToJson(const CountOptionsSave& save);
CountOptionsSave CountOptionsSaveFromJson(const nlohmann::json& object);
nlohmann::json ColorCubeSaveToJson(const CountColorCubeSave& save);
CountColorCubeSave ColorCubeSaveFromJson(const nlohmann::json& object);
nlohmann::json OtsuSaveToJson(const CountOtsuSave& save);
CountOtsuSave OtsuSaveFromJson(const nlohmann::json& object);
nlohmann::json HistogramSaveToJson(const CountHistogramSave& save);
CountHistogramSave HistogramSaveFromJson(const nlohmann::json& object);

// The stored form of any JSON text: its digest, then the text.
std::vector<uint8_t> DigestedBlob(std::string_view json);

// A preset file: the list's extension as UTF-16LE text without terminator, then the
// stored form. The stored form when the file starts with `tag` and is longer than the
// tag plus a digest; none otherwise.
std::optional<std::span<const uint8_t>> PresetFileBlob(std::span<const uint8_t> file, std::u16string_view tag);
std::vector<uint8_t> PresetFileBytes(std::u16string_view tag, std::span<const uint8_t> blob);

// The parser and writer of each Save record, for the code that serves every list.
template <class Save>
struct PresetRecordCodec;
template <>
struct PresetRecordCodec<CountAutoSave> {
  static constexpr auto Serialize = &SerializeCountAutoPresets;
  static constexpr auto Parse = &ParseCountAutoPresets;
};
template <>
struct PresetRecordCodec<CountOptionsSave> {
  static constexpr auto Serialize = &SerializeCountOptionPresets;
  static constexpr auto Parse = &ParseCountOptionPresets;
};
template <>
struct PresetRecordCodec<CountColorCubeSave> {
  static constexpr auto Serialize = &SerializeColorCubePresets;
  static constexpr auto Parse = &ParseColorCubePresets;
};
template <>
struct PresetRecordCodec<CountOtsuSave> {
  static constexpr auto Serialize = &SerializeOtsuPresets;
  static constexpr auto Parse = &ParseOtsuPresets;
};
template <>
struct PresetRecordCodec<CountHistogramSave> {
  static constexpr auto Serialize = &SerializeHistogramPresets;
  static constexpr auto Parse = &ParseHistogramPresets;
};

}  // namespace kestrix
