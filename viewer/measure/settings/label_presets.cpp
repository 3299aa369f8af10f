/*
 * Turns label presets into JSON records and back, and connects both directions to their files. On
 * loading, a per-record reader goes to ParsePresetRecords inside a Parse function, which in turn
 * goes to LoadPresetList; on saving, a ToJson function supplies the records and the shared save
 * helpers write or delete the file. The readers demand each key in the right shape, except for the
 * label list and switch of a user type, which fall back to defaults.
 */
#include "label_presets.h"

#include <algorithm>

namespace kestrix {

namespace {

// A group covering several types has one row per type, so its name repeats: "line" stands for 5,
// 20 and 19. Callers see the row order through TypeGroupRows.
constexpr TypeGroupRow kTypeGroups[] = {
    {"point", 2},          {"line", 5},          {"line", 20},          {"line", 19},        {"line3p", 27},
    {"line3p", 29},        {"line3p", 28},       {"linemulti", 30},     {"parallel3", 40},   {"parallel2", 10},
    {"parallel4", 23},     {"parallelany", 39},  {"vertical", 11},      {"vertical", 18},    {"verticalany", 41},
    {"angle3p", 3},        {"angle4p", 4},       {"rect", 6},           {"rect", 33},        {"circle", 13},
    {"circle", 14},        {"circle", 15},       {"arc", 12},           {"annulus", 16},     {"annulus", 17},
    {"twocircle", 21},     {"twocircle", 22},    {"ellipse", 31},       {"ellipse", 32},     {"poly1", 8},
    {"poly2", 34},         {"curve1", 24},       {"curve2", 25},        {"profiledegree", 35}, {"flatnessratio", 38},
    {"ncr", 42},           {"ncr", 43},          {"circlehollowness", 36}, {"polyhollowness", 37},
};

LabelItem ReadLabelItem(const Json& v) {
  RequireObject(v);
  return {RequiredString(v, "guid"), RequiredBool(v, "enable")};
}

std::vector<LabelItem> ReadLabelList(const Json& array) {
  std::vector<LabelItem> items;
  for (const Json& v : array) items.push_back(ReadLabelItem(v));
  return items;
}

Json LabelListToJson(const std::vector<LabelItem>& items) {
  Json array = Json::array();
  for (const LabelItem& i : items) array.push_back({{"guid", i.guid}, {"enable", i.enable}});
  return array;
}

TypeLabelDefaults ReadTypeLabelDefaults(const Json& v) {
  RequireObject(v);
  TypeLabelDefaults r;
  r.type = RequiredString(v, "type");
  r.label = ReadLabelList(RequiredArray(v, "label"));
  return r;
}

UserMeasureType ReadUserMeasureType(const Json& v) {
  RequireObject(v);
  UserMeasureType r;
  r.guid = RequiredString(v, "guid");
  r.name = Utf8ToWide(RequiredString(v, "name"));
  // A name that is no known type is kept as 0 rather than dropped, so the members keep their
  // places: ["LINE","SPLINE"] gives {5, 0}.
  for (const Json& t : RequiredArray(v, "vec")) r.vec.push_back(MeasureTypeFromJson(t));
  r.showsublabel = true;
  // A label list of the wrong shape only empties it (and leaves the switch on).
  const auto label = v.find("label");
  if (label == v.end() || !label->is_array()) return r;
  // Catching the shape error here keeps it from refusing the whole file. ReadTypeLabelDefaults has
  // no such guard, so there the same bad item does refuse it.
  try {
    r.label = ReadLabelList(*label);
  } catch (const PresetShapeError&) {
    r.label.clear();
    return r;
  }
  // A switch that is not a boolean is passed over, so a stored 0 leaves it at true.
  if (const auto sub = v.find("showsublabel"); sub != v.end() && sub->is_boolean()) r.showsublabel = sub->get<bool>();
  return r;
}

}  // namespace

std::span<const TypeGroupRow> TypeGroupRows() { return kTypeGroups; }

PresetRead ParseTypeLabelDefaults(std::vector<TypeLabelDefaults>& target, std::span<const uint8_t> bytes) {
  return ParsePresetRecords<TypeLabelDefaults>(kLabelDefaultsFile, bytes, ReadTypeLabelDefaults, target);
}

PresetRead ParseUserMeasureTypes(std::vector<UserMeasureType>& target, std::span<const uint8_t> bytes) {
  const PresetRead read = ParsePresetRecords<UserMeasureType>(kUserTypesFile, bytes, ReadUserMeasureType, target);
  // Incomplete records go after the array has been read, so they cost neither the file nor their
  // neighbours. The target is cleaned whatever the outcome, including records it still holds after
  // a refused read.
  std::erase_if(target, [](const UserMeasureType& t) { return t.name.isEmpty() || t.vec.empty() || t.guid.empty(); });
  return read;
}

Json TypeLabelDefaultsToJson(const std::vector<TypeLabelDefaults>& list) {
  Json array = Json::array();
  // The numbers in `types` are not written, so a list read back has them empty until they are
  // bound again.
  for (const TypeLabelDefaults& r : list) array.push_back({{"type", r.type}, {"label", LabelListToJson(r.label)}});
  return array;
}

Json UserMeasureTypesToJson(const std::vector<UserMeasureType>& list) {
  Json array = Json::array();
  for (const UserMeasureType& r : list) {
    Json vec = Json::array();
    for (const int32_t t : r.vec) vec.push_back(MeasureTypeToJson(t));
    array.push_back({{"guid", r.guid},
                     {"name", WideToUtf8(r.name)},
                     {"vec", std::move(vec)},
                     {"label", LabelListToJson(r.label)},
                     {"showsublabel", r.showsublabel}});
  }
  return array;
}

void LoadTypeLabelDefaultsFile(TypeLabelDefaultsList& list, const QString& path, SettingsFileReport* report) {
  LoadPresetList(list, path, report, ParseTypeLabelDefaults);
}

bool SaveTypeLabelDefaultsFile(const TypeLabelDefaultsList& list, const QString& path, SettingsFileReport* report) {
  // One group with a label item is enough to store the whole list, groups with empty labels
  // included. An absent list gives false, which also keeps *list below from being dereferenced.
  const bool keep = list && std::ranges::any_of(*list, [](const TypeLabelDefaults& r) { return !r.label.empty(); });
  return SavePresetFile(path, kLabelDefaultsFile, keep, keep ? TypeLabelDefaultsToJson(*list) : Json(), report);
}

void LoadUserMeasureTypeFile(UserMeasureTypeList& list, const QString& path, SettingsFileReport* report) {
  LoadPresetList(list, path, report, ParseUserMeasureTypes);
}

bool SaveUserMeasureTypeFile(const UserMeasureTypeList& list, const QString& path, SettingsFileReport* report) {
  return SavePresetList(list, kUserTypesFile, path, report, UserMeasureTypesToJson);
}

}  // namespace kestrix
