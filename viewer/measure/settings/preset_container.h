// The container every measurement preset file shares: a 16-byte binary GUID naming
// the file kind, then JSON text whose top level is an array of records. One parse
// entry point bounds what outside bytes can make it do (size, nesting depth), one
// writer fixes the written form, and the JSON names of measurement types and value
// kinds are one table each, used in both directions.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings_files.h"

namespace kestrix {

using Json = nlohmann::json;
using PresetGuid = std::array<uint8_t, 16>;

// The binary form of a GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the first
// three groups little-endian, the last eight bytes in order.
consteval PresetGuid GuidBytes(std::string_view text) {
  const auto nibble = [](char c) -> uint8_t {
    return uint8_t(c <= '9' ? c - '0' : (c <= 'F' ? c - 'A' + 10 : c - 'a' + 10));
  };
  const auto byte_at = [&](size_t i) { return uint8_t(nibble(text[i]) << 4 | nibble(text[i + 1])); };
  // Offsets of the hex pairs in the text, in the order of the bytes in memory.
  constexpr std::array<size_t, 16> kAt = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};
  PresetGuid out{};
  for (size_t i = 0; i < 16; ++i) out[i] = byte_at(kAt[i]);
  return out;
}

struct PresetKind {
  const char* extension;
  PresetGuid guid;
};

inline constexpr PresetKind kLabelDefaultsFile{"jdw", GuidBytes("{673C306F-3A47-4281-8452-3EE15C813235}")};
inline constexpr PresetKind kUserTypesFile{"joj", GuidBytes("{C309EB05-8092-477C-A2D5-E7D19479A288}")};
inline constexpr PresetKind kCustomColumnsFile{"jco", GuidBytes("{072B40DD-5C32-4E7E-9BCB-3A789DAB8BB8}")};
inline constexpr PresetKind kCustomRowsFile{"jro", GuidBytes("{D1CB3100-3811-4E9D-88B7-AECFC849A9F0}")};
inline constexpr PresetKind kCalculationsFile{"jlu", GuidBytes("{97426F71-4DAF-4024-A89F-CE8BFDAECD08}")};
inline constexpr PresetKind kColumnPresetsFile{"jct", GuidBytes("{60E3C9F9-31E3-4618-BF43-8D6562F2F2D6}")};
inline constexpr PresetKind kMeasureTableFile{"jmt", GuidBytes("{1690A580-B62D-43CC-9A64-6F2B5330F766}")};

// Outside JSON nested deeper is refused (the deepest form these files use is 4).
inline constexpr int kMaxPresetJsonDepth = 32;

// Measurement type numbers and their JSON names (42 pairs; 0 "NONE" the default).
std::string MeasureTypeToJson(int32_t type);
int32_t MeasureTypeFromJson(const Json& value);
inline constexpr int kMeasureTypeNameCount = 42;
struct MeasureTypeName {
  int32_t type;
  const char* name;
};
std::span<const MeasureTypeName> MeasureTypeNames();

// The kind of value a custom calculation yields.
enum class ValueKind : uint8_t { kReal, kLength, kAngle, kArea, kPercent, kBool, kString };
std::string ValueKindToJson(ValueKind kind);
ValueKind ValueKindFromJson(const Json& value);

// The program's 16-bit texts and the files' UTF-8. Malformed UTF-8 never reaches
// Utf8ToWide from a file: the JSON reader refuses it first.
std::string WideToUtf8(const QString& text);
QString Utf8ToWide(std::string_view text);
std::string WideCStrToUtf8(const char16_t* text);

// A record of the wrong shape: the whole byte string is refused with this text.
struct PresetShapeError {
  std::string what;
};

// What reading a preset byte string gave.
struct PresetRead {
  enum class Outcome { kIgnored, kParsed, kRefused };
  Outcome outcome = Outcome::kIgnored;
  QString reason;  // why it was refused
  bool parsed() const { return outcome == Outcome::kParsed; }
};

// Checks the kind's GUID and parses the JSON after it (up to its first NUL) into an
// array: 16 bytes or fewer are ignored; a foreign GUID, too many bytes, nesting past
// kMaxPresetJsonDepth, bad JSON or a top level other than an array are refused.
PresetRead ParsePresetArray(const PresetKind& kind, std::span<const uint8_t> bytes, Json* array);
// The same checks for a file holding one JSON value of any kind.
PresetRead ParsePresetValue(const PresetKind& kind, std::span<const uint8_t> bytes, Json* value);

// Reads every element with `read` into a fresh list that replaces `target` only when
// all of them read (the shape error's text, with the element's index, refuses it).
template <class Record>
PresetRead ParsePresetRecords(const PresetKind& kind, std::span<const uint8_t> bytes,
                              const std::function<Record(const Json&)>& read, std::vector<Record>& target) {
  Json array;
  PresetRead result = ParsePresetArray(kind, bytes, &array);
  if (!result.parsed()) return result;
  std::vector<Record> fresh;
  fresh.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i) {
    try {
      fresh.push_back(read(array[i]));
    } catch (const PresetShapeError& e) {
      return {PresetRead::Outcome::kRefused,
              QStringLiteral("element %1: %2").arg(i + 1).arg(QString::fromStdString(e.what))};
    }
  }
  target = std::move(fresh);
  return result;
}

// Shape checks for record readers: the member `key` of `object`, of the named kind,
// or a PresetShapeError.
const Json& RequiredMember(const Json& object, const char* key);
std::string RequiredString(const Json& object, const char* key);
bool RequiredBool(const Json& object, const char* key);
const Json& RequiredArray(const Json& object, const char* key);
// A JSON number as int32 (fractions toward zero, out-of-range values saturated);
// `booleans` also takes true and false as 1 and 0.
int32_t RequiredInt(const Json& object, const char* key, bool booleans = false);
// `value` must be an object.
void RequireObject(const Json& value);

// The file bytes: the kind's GUID, then the array in the written form (members in
// ascending key order, four-space indentation, UTF-8 unescaped, no final newline).
std::string PresetFileBytes(const PresetKind& kind, const Json& array);

// Reads a preset file at start-up: nothing when it is absent; refused files are kept
// aside into `report`. Answers whether the file's records were read.
bool LoadPresetFile(const QString& path, SettingsFileReport* report,
                    const std::function<PresetRead(std::span<const uint8_t>)>& parse);
// Writes `array` as the file, or deletes the file when `keep` is false.
bool SavePresetFile(const QString& path, const PresetKind& kind, bool keep, const Json& array,
                    SettingsFileReport* report);

// Start-up loader of a list: present only when the file gives at least one record.
template <class Record, class Parse>
void LoadPresetList(std::optional<std::vector<Record>>& list, const QString& path, SettingsFileReport* report,
                    Parse parse) {
  std::vector<Record> fresh;
  LoadPresetFile(path, report, [&fresh, &parse](std::span<const uint8_t> bytes) { return parse(fresh, bytes); });
  if (!fresh.empty()) list = std::move(fresh);
}

// Writer of a list: the file goes when the list is absent or empty.
template <class Record, class ToJson>
bool SavePresetList(const std::optional<std::vector<Record>>& list, const PresetKind& kind, const QString& path,
                    SettingsFileReport* report, ToJson to_json) {
  const bool keep = list && !list->empty();
  return SavePresetFile(path, kind, keep, keep ? to_json(*list) : Json(), report);
}

}  // namespace kestrix
