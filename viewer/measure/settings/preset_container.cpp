/*
 * Reads and writes the byte form shared by the preset files: a GUID, then JSON. ParsePresetValue
 * is where outside bytes become JSON; it checks them from the cheapest test to the full parse and
 * reports failures as a PresetRead. The Required functions serve the record readers that run
 * afterwards and throw PresetShapeError, which their callers have to catch. LoadPresetFile and
 * SavePresetFile join this to the disk and to the settings report.
 */
#include "preset_container.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrix {

namespace {

// Both directions search this table. Types 1, 9 and 26 have no entry, so they are written as
// "NONE" and read back as 0.
constexpr std::array<MeasureTypeName, kMeasureTypeNameCount> kTypeNames = {{
    {0, "NONE"},        {2, "POINT"},       {3, "ANGLE3"},        {4, "ANGLE4"},          {5, "LINE"},
    {6, "RECT2"},       {7, "ELLIPSE2P"},   {8, "POLY"},          {10, "PARALLEL2"},      {11, "VERTICAL4"},
    {12, "ARC"},        {13, "CIRCLE1"},    {14, "CIRCLE2"},      {15, "CIRCLE3"},        {16, "ANNULUS"},
    {17, "ANNULUS3"},   {18, "VERTICAL3"},  {19, "VLINE"},        {20, "HLINE"},          {21, "TWOCIRCLE3"},
    {22, "TWOCIRCLE1"}, {23, "PARALLEL4"},  {24, "CURVE1"},       {25, "CURVE2"},         {27, "LINE3P"},
    {28, "VLINE3P"},    {29, "HLINE3P"},    {30, "LINEMULTI"},    {31, "ELLIPSE5P"},      {32, "ELLIPSE3P"},
    {33, "RECT3"},      {34, "POLY2"},      {35, "PROFILEDEGREE"}, {36, "CIRCLEHOLLOWNESS"}, {37, "POLYHOLLOWNESS"},
    {38, "FLATNESSRATIO"}, {39, "PARALLELANY"}, {40, "PARALLEL3"}, {41, "VERTICALANY"},  {42, "NCR1"},
    {43, "NCR2"},       {44, "MEAOBJ"},
}};

// The index is the numeric value of ValueKind, so the order here must follow the enumeration.
constexpr std::array<const char*, 7> kValueKindNames = {"real", "length", "angle", "area", "percent", "bool", "string"};

// Nesting depth of JSON text, strings skipped; stops counting past `limit`.
int JsonDepth(std::string_view text, int limit) {
  // Only counts brackets and builds nothing, so it can run before the parser sees the text.
  // Brackets inside strings do not count: {"a":"[["} has depth 1.
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // Returns limit + 1 at the first bracket too many: with a limit of 32, the 33rd open level
      // ends the scan.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

[[noreturn]] void Shape(std::string what) { throw PresetShapeError{std::move(what)}; }

}  // namespace

std::string MeasureTypeToJson(int32_t type) {
  for (const MeasureTypeName& n : kTypeNames) {
    if (n.type == type) return n.name;
  }
  return "NONE";
}

int32_t MeasureTypeFromJson(const Json& value) {
  // Unlike the Required functions, this does not refuse the record: a non-string or an unknown
  // name falls back to 0, while "LINE" gives 5.
  if (!value.is_string()) return 0;
  const std::string& text = value.get_ref<const std::string&>();
  for (const MeasureTypeName& n : kTypeNames) {
    if (text == n.name) return n.type;
  }
  return 0;
}

std::span<const MeasureTypeName> MeasureTypeNames() { return kTypeNames; }

std::string ValueKindToJson(ValueKind kind) {
  const size_t i = size_t(kind);
  // A number outside the enumeration is written as "real", the same fallback that reading uses.
  return i < kValueKindNames.size() ? kValueKindNames[i] : kValueKindNames[0];
}

ValueKind ValueKindFromJson(const Json& value) {
  if (!value.is_string()) return ValueKind::kReal;
  const std::string& text = value.get_ref<const std::string&>();
  for (size_t i = 0; i < kValueKindNames.size(); ++i) {
    if (text == kValueKindNames[i]) return ValueKind(i);
  }
  return ValueKind::kReal;
}

std::string WideToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

QString Utf8ToWide(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string WideCStrToUtf8(const char16_t* text) {
  return text ? WideToUtf8(QStringView(text).toString()) : std::string();  // raw units, no byte-order mark
}

PresetRead ParsePresetArray(const PresetKind& kind, std::span<const uint8_t> bytes, Json* array) {
  PresetRead read = ParsePresetValue(kind, bytes, array);
  // `array` has already been overwritten when this refuses, so callers must look at the result
  // before using it.
  if (read.parsed() && !array->is_array())
    return {PresetRead::Outcome::kRefused, QStringLiteral("the top level is not an array")};
  return read;
}

PresetRead ParsePresetValue(const PresetKind& kind, std::span<const uint8_t> bytes, Json* value) {
  using Outcome = PresetRead::Outcome;
  Json* array = value;
  // Also guarantees that the GUID comparison below has its 16 bytes. A file of exactly 16 bytes
  // has no JSON and is ignored, not refused.
  if (bytes.size() <= kind.guid.size()) return {Outcome::kIgnored, {}};
  if (std::memcmp(bytes.data(), kind.guid.data(), kind.guid.size()) != 0)
    return {Outcome::kRefused, QStringLiteral("wrong file kind")};
  // Checked after the GUID, so a large foreign file is reported as the wrong kind rather than as
  // too large.
  if (bytes.size() > size_t(kMaxSettingsFileBytes))
    return {Outcome::kRefused, QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFileBytes)};
  std::string_view text(reinterpret_cast<const char*>(bytes.data()) + 16, bytes.size() - 16);
  // Whatever follows the first NUL is dropped before both the depth check and the parse, so it
  // cannot cause a refusal.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  if (JsonDepth(text, kMaxPresetJsonDepth) > kMaxPresetJsonDepth)
    return {Outcome::kRefused, QStringLiteral("nested deeper than %1 levels").arg(kMaxPresetJsonDepth)};
  try {
    *array = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // e.byte counts from 1 within the JSON text, while the message gives an offset from 0 within
    // the file: an error at byte 8 is reported as 16 + 7 = 23.
    return {Outcome::kRefused, QStringLiteral("not JSON at byte %1").arg(16 + (e.byte > 0 ? e.byte - 1 : 0))};
  } catch (const Json::out_of_range&) {  // a number beyond what a double holds, such as 1e999
    return {Outcome::kRefused, QStringLiteral("a number out of range")};
  }
  return {Outcome::kParsed, {}};
}

const Json& RequiredMember(const Json& object, const char* key) {
  // The result refers into `object`, which must outlive it.
  const auto it = object.find(key);
  if (it == object.end()) Shape(std::string("'") + key + "' is missing");
  return *it;
}

void RequireObject(const Json& value) {
  if (!value.is_object()) Shape("not an object");
}

std::string RequiredString(const Json& object, const char* key) {
  const Json& v = RequiredMember(object, key);
  if (!v.is_string()) Shape(std::string("'") + key + "' is not a string");
  return v.get<std::string>();
}

bool RequiredBool(const Json& object, const char* key) {
  const Json& v = RequiredMember(object, key);
  if (!v.is_boolean()) Shape(std::string("'") + key + "' is not true or false");
  return v.get<bool>();
}

const Json& RequiredArray(const Json& object, const char* key) {
  const Json& v = RequiredMember(object, key);
  if (!v.is_array()) Shape(std::string("'") + key + "' is not an array");
  return v;
}

int32_t RequiredInt(const Json& object, const char* key, bool booleans) {
  const Json& v = RequiredMember(object, key);
  if (booleans && v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (!v.is_number()) Shape(std::string("'") + key + "' is not a number");
  // Both int32 limits are exact in a double, so they also serve the fractional case below.
  constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
  // Must come before the signed test, which is true for unsigned numbers too; reading a value
  // above the int64 range as signed would turn it negative. 3000000000 becomes 2147483647 here.
  if (v.is_number_unsigned()) return int32_t(std::min<uint64_t>(v.get<uint64_t>(), uint64_t(kHigh)));
  if (v.is_number_integer()) return int32_t(std::clamp<int64_t>(v.get<int64_t>(), int64_t(kLow), int64_t(kHigh)));
  // Clamping before the cast matters, since converting an out-of-range double to int32_t is
  // undefined. -2.7 gives -2 and 1e12 gives 2147483647.
  return int32_t(std::clamp(std::trunc(v.get<double>()), kLow, kHigh));
}

std::string PresetFileBytes(const PresetKind& kind, const Json& array) {
  std::string out(reinterpret_cast<const char*>(kind.guid.data()), kind.guid.size());
  // Invalid UTF-8 in a text is replaced rather than thrown on, so one bad string does not stop the
  // save.
  out += array.dump(4, ' ', false, Json::error_handler_t::replace);
  return out;
}

bool LoadPresetFile(const QString& path, SettingsFileReport* report,
                    const std::function<PresetRead(std::span<const uint8_t>)>& parse) {
  // An empty path means there is no file to read, and nothing is reported.
  if (path.isEmpty()) return false;
  const std::optional<std::string> bytes = ReadSettingsFile(path, report);
  if (!bytes) return false;
  const PresetRead read = parse(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  // An ignored file also answers false but leaves no entry in the report.
  if (read.outcome == PresetRead::Outcome::kRefused) RefuseSettingsFile(path, read.reason, report);
  return read.parsed();
}

bool SavePresetFile(const QString& path, const PresetKind& kind, bool keep, const Json& array,
                    SettingsFileReport* report) {
  if (path.isEmpty()) return false;
  // Having nothing to delete counts as success; `array` is not looked at in this case.
  if (!keep) return !QFile::exists(path) || QFile::remove(path);
  return WriteSettingsFile(path, PresetFileBytes(kind, array), report);
}

}  // namespace kestrix
