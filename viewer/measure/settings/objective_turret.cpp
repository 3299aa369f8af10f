/*
 * Converts the nosepiece table between memory, JSON and the ".jnose" bytes, and looks up the
 * vendors that can drive it. At start-up LoadNosepieceFile reads the bytes, ParseNosepiece checks
 * and converts them, and only then are the missing names and the current objective settled,
 * because both depend on the loaded table. Saving goes the other way through NosepieceToJson.
 * Wrongly shaped records throw PresetShapeError, which ParseNosepiece turns into a refusal of the
 * whole file.
 */
#include "objective_turret.h"

#include <QCollator>
#include <algorithm>
#include <bit>
#include <cmath>

#include "profile_store.h"
#include "value_formats.h"

namespace kestrix {

namespace {

// One row per nosepiece vendor we drive; all speak the one serial frame protocol.
constexpr NoseVendor kVendors[] = {
    {NoseProtocolFamily::kFrame, "halvane", "Halvane", "\u54c8\u5c14\u4e07", "\u54c8\u723e\u842c"},
    {NoseProtocolFamily::kFrame, "orlin", "Orlin Optics", "\u5965\u6797\u5149\u5b66", "\u5967\u6797\u5149\u5b78"},
    {NoseProtocolFamily::kFrame, "tesmar", "Tesmar", "\u7279\u65af\u9a6c", "\u7279\u65af\u99ac"},
    {NoseProtocolFamily::kFrame, "vireo", "Vireo Scientific", "\u7ef4\u745e\u79d1\u5b66", "\u7dad\u745e\u79d1\u5b78"},
    {NoseProtocolFamily::kFrame, "kalder", "Kalder", "\u5361\u5c14\u5fb7", "\u5361\u723e\u5fb7"},
};

// Writes the bit pattern rather than a decimal, so the value reads back exactly. The lowest byte
// comes first whatever the machine's byte order: 1.0 is 0x3FF0000000000000 and becomes
// "000000000000f03f".
std::string XyToHex(double xy) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const uint64_t bits = std::bit_cast<uint64_t>(xy);
  std::string hex;
  for (int i = 0; i < 8; ++i) {
    const uint8_t b = uint8_t(bits >> (8 * i));
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::span<const NoseVendor> NoseVendorTable() { return kVendors; }

std::optional<NoseProtocolFamily> FindNoseProtocolFamily(const std::string& vendor) {
  // The comparison is exact, so "Orlin" does not find "orlin".
  for (const NoseVendor& v : kVendors) {
    if (vendor == v.tag) return v.family;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, QString>> ListEnabledNoseVendors(const std::vector<std::string>& enabled_tags,
                                                                   const QString& language) {
  std::vector<std::pair<std::string, QString>> out;
  for (const NoseVendor& v : kVendors) {
    // Walking the built-in table rather than the enabled tags drops unknown tags and lists a
    // repeated tag once.
    if (std::ranges::find(enabled_tags, std::string(v.tag)) == enabled_tags.end()) continue;
    const char* name = language == QLatin1String("hans") ? v.name_hans
                       : language == QLatin1String("hant") ? v.name_hant
                                                            : v.name_en;
    out.emplace_back(v.tag, QString::fromUtf8(name));
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Stable, so names that compare equal keep their table order.
  std::ranges::stable_sort(out, [&collator](const auto& a, const auto& b) { return collator.compare(a.second, b.second) < 0; });
  return out;
}

Json ObjectiveToJson(const Objective& o) {
  return {{"name", WideToUtf8(o.name)}, {"unit", WideToUtf8(o.unit)}, {"xy", XyToHex(o.xy)}};
}

Objective ObjectiveFromJson(const Json& v) {
  RequireObject(v);
  Objective o;
  const std::string xy = RequiredString(v, "xy");
  // Any other length leaves xy at 0, which means not calibrated, and the record is still accepted.
  // Only a 16-character text with a non-hexadecimal digit is refused.
  if (xy.size() == 16) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) {
      const int hi = HexDigit(xy[2 * i]), lo = HexDigit(xy[2 * i + 1]);
      if (hi < 0 || lo < 0) throw PresetShapeError{"'xy' is not hexadecimal"};
      // Undoes XyToHex: in "000000000000f03f" pair 6 (f0) lands in bits 48 to 55 and pair 7 (3f)
      // in bits 56 to 63, giving 1.0.
      bits |= uint64_t(hi << 4 | lo) << (8 * i);
    }
    o.xy = std::bit_cast<double>(bits);
  }
  o.name = Utf8ToWide(RequiredString(v, "name"));
  o.unit = Utf8ToWide(RequiredString(v, "unit"));
  return o;
}

std::vector<Objective> ObjectivesFromJson(const Json& array) {
  std::vector<Objective> out;
  for (const Json& v : array) out.push_back(ObjectiveFromJson(v));
  return out;
}

Json NosepieceToJson(const NosepieceTable& t) {
  Json vec = Json::array();
  for (const Objective& o : t.vec) vec.push_back(ObjectiveToJson(o));
  return {{"com", WideToUtf8(t.com)}, {"vendor", t.vendor}, {"electric", t.electric}, {"vec", std::move(vec)}};
}

NosepieceTable NosepieceFromJson(const Json& v) {
  RequireObject(v);
  NosepieceTable t;
  t.com = Utf8ToWide(RequiredString(v, "com"));
  t.vendor = RequiredString(v, "vendor");
  t.vec = ObjectivesFromJson(RequiredArray(v, "vec"));
  const auto electric = v.find("electric");
  // Anything but an explicit false means motorised, a missing or non-boolean member included,
  // although a fresh NosepieceTable starts with false.
  t.electric = electric == v.end() || !electric->is_boolean() || electric->get<bool>();
  return t;
}

PresetRead ParseNosepiece(NosepieceTable& table, std::span<const uint8_t> bytes) {
  Json value;
  const PresetRead read = ParsePresetValue(kNosepieceFile, bytes, &value);
  if (!read.parsed()) return read;
  try {
    // The assignment happens only after the whole conversion succeeded; a throw leaves `table` as
    // it was.
    table = NosepieceFromJson(value);
  } catch (const PresetShapeError& e) {
    return {PresetRead::Outcome::kRefused, QString::fromStdString(e.what)};
  }
  return read;
}

std::string NosepieceFileBytes(const NosepieceTable& table) {
  std::string out(reinterpret_cast<const char*>(kNosepieceFile.guid.data()), kNosepieceFile.guid.size());
  // With the replace handler, invalid UTF-8 becomes a replacement character instead of making dump
  // throw.
  return out + NosepieceToJson(table).dump(4, ' ', false, Json::error_handler_t::replace);
}

bool ObjectivesDiffer(const std::vector<Objective>& a, const std::vector<Objective>& b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    // NaN is unequal to itself, so a list holding a NaN resolution differs even from itself.
    if (a[i].name != b[i].name || a[i].unit != b[i].unit || !(a[i].xy == b[i].xy)) return true;
  }
  return false;
}

void SwapNosepieceTables(NosepieceTable& a, NosepieceTable& b) { std::swap(a, b); }

const Objective* NosepieceState::Current() const {
  // The index is checked again here because CurrentObjective may be 0 while the table is empty.
  // The result points into `vec` and is valid only until that list changes.
  if (!table || !table->IsActive() || CurrentObjective < 0 || size_t(CurrentObjective) >= table->vec.size())
    return nullptr;
  return &table->vec[size_t(CurrentObjective)];
}

void LoadNosepieceFile(NosepieceState& state, const QString& path, const ProfileStore& profile,
                       SettingsFileReport* report) {
  // Starts from an empty table, so an absent or refused file leaves an inactive one rather than
  // the previous contents.
  state.table.emplace();
  NosepieceTable& t = *state.table;
  if (!path.isEmpty()) {
    if (const std::optional<std::string> bytes = ReadSettingsFile(path, report)) {
      const PresetRead read =
          ParseNosepiece(t, std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
      // A file too short to hold anything after the GUID is kIgnored and goes unreported.
      if (read.outcome == PresetRead::Outcome::kRefused) RefuseSettingsFile(path, read.reason, report);
    }
  }
  if (t.IsActive()) {
    state.family = FindNoseProtocolFamily(t.vendor);
    for (size_t i = 0; i < t.vec.size(); ++i) {
      if (t.vec[i].name.isEmpty()) t.vec[i].name = QStringLiteral("#%1").arg(i + 1);
    }
  }
  // The value already in `state` is the fallback when the profile has none. With three objectives
  // a stored 4 becomes 0, and a stored -7 becomes -1, meaning none.
  int current = profile.GetProfileInt(kCurNoseSection, kCurNoseValue, state.CurrentObjective);
  if (current < 0) current = -1;
  else if (size_t(current) >= t.vec.size()) current = 0;
  state.CurrentObjective = current;
}

bool SaveNosepieceFile(const NosepieceTable& table, const QString& path, SettingsFileReport* report) {
  return WriteSettingsFile(path, NosepieceFileBytes(table), report);
}

QString FormatObjectiveResolution(const NosepieceTable& table, int index, int decimals, QChar separator) {
  // Written as !(xy > 0) so that NaN gives an empty text too.
  if (index < 0 || size_t(index) >= table.vec.size() || !(table.vec[size_t(index)].xy > 0)) return {};
  return FormatValue(table.vec[size_t(index)].xy, decimals, separator);
}

}  // namespace kestrix
