// Which values the labels of measurement objects show: per group of measurement
// types the default label items (".jdw"), and the user measurement types, named
// combinations of types with label items of their own (".joj").
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "preset_container.h"

namespace kestrix {

// One entry of a label list: a custom calculation's GUID text (or, for a user
// measurement type, the word "name": the object's name) and whether it is shown.
struct LabelItem {
  std::string guid;
  bool enable = false;
  friend bool operator==(const LabelItem&, const LabelItem&) = default;
};
inline constexpr char kNameLabelItem[] = "name";

struct TypeLabelDefaults {
  std::string type;            // group name, e.g. "line"
  std::vector<int32_t> types;  // its measurement types (bound at start-up, never stored)
  std::vector<LabelItem> label;
  friend bool operator==(const TypeLabelDefaults&, const TypeLabelDefaults&) = default;
};

struct UserMeasureType {
  std::string guid;
  QString name;
  std::vector<int32_t> vec;  // member measurement types, in order
  std::vector<LabelItem> label;
  bool showsublabel = true;
  friend bool operator==(const UserMeasureType&, const UserMeasureType&) = default;
};

// The text a type is listed under: its name.
inline QString Caption(const UserMeasureType& type) { return type.name; }

using TypeLabelDefaultsList = std::optional<std::vector<TypeLabelDefaults>>;
using UserMeasureTypeList = std::optional<std::vector<UserMeasureType>>;

// The groups of measurement types and their type numbers, in binding order.
struct TypeGroupRow {
  const char* group;
  int32_t type;
};
std::span<const TypeGroupRow> TypeGroupRows();

PresetRead ParseTypeLabelDefaults(std::vector<TypeLabelDefaults>& target, std::span<const uint8_t> bytes);
PresetRead ParseUserMeasureTypes(std::vector<UserMeasureType>& target, std::span<const uint8_t> bytes);

Json TypeLabelDefaultsToJson(const std::vector<TypeLabelDefaults>& list);
Json UserMeasureTypesToJson(const std::vector<UserMeasureType>& list);

// Start-up loaders (the list becomes present only with at least one record) and
// writers (the file is deleted when the list holds nothing worth storing).
void LoadTypeLabelDefaultsFile(TypeLabelDefaultsList& list, const QString& path, SettingsFileReport* report);
bool SaveTypeLabelDefaultsFile(const TypeLabelDefaultsList& list, const QString& path, SettingsFileReport* report);
void LoadUserMeasureTypeFile(UserMeasureTypeList& list, const QString& path, SettingsFileReport* report);
bool SaveUserMeasureTypeFile(const UserMeasureTypeList& list, const QString& path, SettingsFileReport* report);

}  // namespace kestrix
