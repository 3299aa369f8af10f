/*
 * Turns lists of presets into a digest followed by indented JSON, and reads them back. Writing
 * passes each record through its own ToJson function into Serialize, which hands the text to
 * DigestedBlob. Reading goes through ReadBlob, which checks size, digest, nesting and the outer
 * array in that order, and then through the FromJson function of the record. Those functions throw
 * PresetShapeError at the first fault, and Parse turns it into an empty list; code that calls them
 * directly has to catch it. No state is kept between calls.
 */
#include "count_preset_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "md5_digest.h"
#include "preset_container.h"

namespace kestrix {
namespace {

using Json = nlohmann::json;

// Key and text are joined as they are, so `what` brings its own space or colon: "bits" and " is
// out of range" give "bits is out of range".
[[noreturn]] void Shape(const char* key, const char* what) { throw PresetShapeError{std::string(key) + what}; }

// The document of a JSON text, built only while the nesting stays within the limit: a
// hostile text costs neither stack nor memory before it is refused.
class DepthLimitedDom {
 public:
  // The false turns off the library parser's own exceptions; failure is reported by return values
  // instead.
  explicit DepthLimitedDom(Json& root) : dom_(root, false) {}
  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  // The level is counted before the library creates the object, so the 16th level is accepted and
  // the 17th stops the parse with nothing built for it. Objects and arrays share one counter. A
  // refused level is not counted back, so an instance serves one parse.
  bool start_object(std::size_t n) { return ++depth_ <= kPresetJsonMaxDepth && dom_.start_object(n); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  // The comma operator lowers the level first and then returns the answer of dom_.
  bool end_object() { return --depth_, dom_.end_object(); }
  bool start_array(std::size_t n) { return ++depth_ <= kPresetJsonMaxDepth && dom_.start_array(n); }
  bool end_array() { return --depth_, dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    // Returning false makes sax_parse return false; the position and message are dropped because
    // callers only learn that the list is unreadable.
    return false;
  }

 private:
  // This type lives in the library's detail namespace, so an update of the library may change it
  // without notice.
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int depth_ = 0;
};

// The array of a stored list; none when any check fails.
std::optional<Json> ReadBlob(std::span<const uint8_t> blob) {
  // The lower bound also protects the subtraction below: 10 - 16 would wrap to a huge length. A
  // blob of exactly 16 bytes passes here with an empty text, which is not JSON and fails later.
  if (blob.size() < kPresetDigestBytes || blob.size() > kPresetBlobMaxBytes) return std::nullopt;
  // A view into the blob, not a copy; it is valid only as long as the caller's bytes are.
  const std::string_view text(reinterpret_cast<const char*>(blob.data()) + kPresetDigestBytes,
                              blob.size() - kPresetDigestBytes);
  const Md5Digest digest = md5_of(text);
  // Compared before parsing, so a damaged text never reaches the JSON parser.
  if (std::memcmp(digest.data(), blob.data(), kPresetDigestBytes) != 0) return std::nullopt;
  Json root;
  DepthLimitedDom sax(root);
  // Well-formed JSON such as {} is refused too, since Parse walks the root as a list of records.
  if (!Json::sax_parse(text.begin(), text.end(), &sax) || !root.is_array()) return std::nullopt;
  return root;
}

template <class Save>
std::vector<uint8_t> Serialize(const std::vector<Save>& list, Json (*toJson)(const Save&)) {
  Json array = Json::array();
  for (const Save& s : list) array.push_back(toJson(s));
  // Non-ASCII characters stay as UTF-8. With the replace handler an invalid UTF-8 sequence becomes
  // the replacement character; the default handler would throw and lose the whole list.
  return DigestedBlob(array.dump(4, ' ', false, Json::error_handler_t::replace));
}

template <class Save>
std::vector<Save> Parse(std::span<const uint8_t> blob, Save (*fromJson)(const Json&)) {
  // Unreadable and empty lists both come back empty, so a caller cannot tell them apart from the
  // result.
  const std::optional<Json> array = ReadBlob(blob);
  if (!array) return {};
  std::vector<Save> list;
  list.reserve(array->size());
  // Only PresetShapeError is caught. The FromJson functions must therefore check the kind of a
  // value before they convert it, or the library's own type error would leave Parse.
  try {
    for (const Json& element : *array) {
      RequireObject(element);
      list.push_back(fromJson(element));
    }
  } catch (const PresetShapeError&) {
    // Records read before the faulty one are dropped as well.
    return {};
  }
  return list;
}

// A number of any form cut to an integer; what does not fit is refused, not wrapped.
int64_t WholeNumber(const Json& v, const char* key, int64_t low, int64_t high) {
  // Booleans are not numbers to the library, so they are refused here; RequiredBounds handles them
  // before it calls.
  if (!v.is_number()) Shape(key, " is not a number");
  double d;
  // The unsigned test comes first because is_number_integer is true for unsigned values as well.
  // Capping at 2^53 keeps the conversion to double exact, and a capped value still exceeds the
  // upper bounds used in this file. Bounds passed in must themselves lie within that range.
  // Fractions are cut toward zero: 7.9 gives 7, and -0.5 gives 0, which passes a low bound of 0.
  if (v.is_number_unsigned())
    d = double(std::min<uint64_t>(v.get<uint64_t>(), uint64_t(1) << 53));
  else if (v.is_number_integer())
    d = double(v.get<int64_t>());
  else
    d = std::trunc(v.get<double>());
  if (d < double(low) || d > double(high)) Shape(key, " is out of range");
  return int64_t(d);
}

uint32_t RequiredColor(const Json& object, const char* key) {
  // The full 32-bit range is accepted; -1 is refused instead of wrapping to 0xFFFFFFFF.
  return uint32_t(WholeNumber(RequiredMember(object, key), key, 0, UINT32_MAX));
}

QString RequiredText(const Json& object, const char* key) { return Utf8ToWide(RequiredString(object, key)); }

// Dialog channels' bounds: the first three elements, each any number (cut) or a
// boolean, kept as 16 bits.
std::array<uint16_t, 3> RequiredBounds(const Json& object, const char* key) {
  const Json& array = RequiredArray(object, key);
  // Elements after the third are never looked at, whatever their kind.
  if (array.size() < 3) Shape(key, " has fewer than three elements");
  std::array<uint16_t, 3> out{};
  for (size_t i = 0; i < 3; ++i) {
    const Json& v = array[i];
    // The range check is for 32 bits, and the cast then keeps the low 16: 65535 stays, 65536
    // becomes 0 and 70000 becomes 4464.
    out[i] = uint16_t(v.is_boolean() ? int64_t(v.get<bool>()) : WholeNumber(v, key, INT32_MIN, INT32_MAX));
  }
  return out;
}

// A limit pair in force: its texts converted (empty: no limit on that side).
void ReadLimitPair(const Json& object, const char* minKey, const char* maxKey, QString& minText, QString& maxText,
                   double& minimum, double& maximum) {
  // The trimmed text is what the record keeps: " 1e2 " is stored as "1e2" with the value 100. Both
  // keys must be present even if their texts are empty.
  minText = RequiredText(object, minKey).trimmed();
  maxText = RequiredText(object, maxKey).trimmed();
  // Set before converting, so a side with an empty text keeps the value that means no limit.
  minimum = 0;
  maximum = kNoUpperLimit;
  if (!minText.isEmpty() && !ConvertLimitText(minText.toStdString(), minimum)) Shape(minKey, ": bad format");
  if (!maxText.isEmpty() && !ConvertLimitText(maxText.toStdString(), maximum)) Shape(maxKey, ": bad format");
}

Json RangeToJson(const ColorRange& r) {
  // The library's default object type sorts its keys, so the order in this list does not decide
  // the order in the text.
  return {{"rmin", r.rmin}, {"gmin", r.gmin}, {"bmin", r.bmin}, {"rmax", r.rmax}, {"gmax", r.gmax}, {"bmax", r.bmax}};
}

ColorRange RangeFromJson(const Json& object, const char* key) {
  const Json& r = RequiredMember(object, key);
  RequireObject(r);
  // Filled by position, minimum and maximum per channel, unlike the key list in RangeToJson. All
  // six are integers, so a swapped pair would still compile.
  return {RequiredInt(r, "rmin"), RequiredInt(r, "rmax"), RequiredInt(r, "gmin"),
          RequiredInt(r, "gmax"), RequiredInt(r, "bmin"), RequiredInt(r, "bmax")};
}

Json CubesToJson(const std::vector<ColorCube>& cubes) {
  Json array = Json::array();
  for (const ColorCube& c : cubes) array.push_back({{"r", RangeToJson(c.range)}, {"invert", c.invert}});
  return array;
}

std::vector<ColorCube> CubesFromJson(const Json& object, const char* key) {
  std::vector<ColorCube> cubes;
  // An empty array is valid and gives no cubes; a missing key is a fault.
  for (const Json& c : RequiredArray(object, key)) {
    RequireObject(c);
    cubes.push_back({RangeFromJson(c, "r"), RequiredInt(c, "invert")});
  }
  return cubes;
}

Json ClassToJson(const CountClass& c) {
  const Json param = {{"enable", c.param.enable},
                      {"method", c.param.method},
                      {"r", RangeToJson(c.param.range)},
                      {"v", CubesToJson(c.param.cubes)}};
  return {{"category", WideToUtf8(c.name)}, {"color", c.color}, {"param", param}, {"extra", CountOptionsToJson(c.extra)}};
}

CountClass ClassFromJson(const Json& object) {
  // Elements of "vec" arrive here unchecked, as Parse tests only the outer records.
  RequireObject(object);
  CountClass c;
  c.name = RequiredText(object, "category");
  c.color = RequiredColor(object, "color");
  const Json& param = RequiredMember(object, "param");
  RequireObject(param);
  c.param.enable = RequiredInt(param, "enable");
  c.param.method = RequiredInt(param, "method");
  c.param.range = RangeFromJson(param, "r");
  c.param.cubes = CubesFromJson(param, "v");
  c.extra = CountOptionsFromJson(RequiredMember(object, "extra"));
  return c;
}

}  // namespace

// On failure `value` is left untouched, which ReadLimitPair and its defaults can build on.
bool ConvertLimitText(std::string_view text, double& value) {
  // from_chars takes no sign of its own but the minus; "+5" is a number to a user.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // Each test catches something different: "1e999" sets the error, "12,5" stops at the comma
  // before the end, and "nan" and "inf" parse well but are not finite. "+-1" keeps its plus above
  // and fails at the first character.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::vector<uint8_t> DigestedBlob(std::string_view json) {
  // Only the text is digested. An empty list, "[]", thus takes 16 + 2 = 18 bytes.
  const Md5Digest digest = md5_of(json);
  // Sized once and filled: GCC 12 misreads the growth of a 16-byte vector by insert.
  std::vector<uint8_t> blob(digest.size() + json.size());
  std::copy(digest.begin(), digest.end(), blob.begin());
  std::copy(json.begin(), json.end(), blob.begin() + std::ptrdiff_t(digest.size()));
  return blob;
}

std::optional<std::span<const uint8_t>> PresetFileBlob(std::span<const uint8_t> file, std::u16string_view tag) {
  const std::vector<uint8_t> head = PresetFileBytes(tag, {});
  // This must come before the comparison, which reads head.size() bytes of the file without a
  // bound of its own. The sum is strict: tag plus digest alone counts as no content.
  if (file.size() <= head.size() + kPresetDigestBytes) return std::nullopt;
  if (!std::equal(head.begin(), head.end(), file.begin())) return std::nullopt;
  // The result points into `file`, so the caller keeps those bytes alive. The digest is not
  // checked here; the Parse functions do that.
  return file.subspan(head.size());
}

std::vector<uint8_t> PresetFileBytes(std::u16string_view tag, std::span<const uint8_t> blob) {
  std::vector<uint8_t> bytes;
  bytes.reserve(tag.size() * 2 + blob.size());
  for (const char16_t c : tag) {
    // Low byte first, written out by hand so that the result does not depend on the byte order of
    // the machine.
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  bytes.insert(bytes.end(), blob.begin(), blob.end());
  return bytes;
}

Json CountOptionsToJson(const CountOptions& o) {
  // Texts are written even while their limit is off. The converted numbers are not written,
  // because reading derives them from the texts again.
  return {{"labelcolor", o.labelColor},
          {"bEnableArea", o.enableArea},
          {"strminArea", WideToUtf8(o.minAreaText)},
          {"strmaxArea", WideToUtf8(o.maxAreaText)},
          {"bEnablePerimeter", o.enablePerimeter},
          {"strminPerimeter", WideToUtf8(o.minPerimeterText)},
          {"strmaxPerimeter", WideToUtf8(o.maxPerimeterText)}};
}

CountOptions CountOptionsFromJson(const Json& object) {
  RequireObject(object);
  CountOptions o;
  o.labelColor = RequiredColor(object, "labelcolor");
  // Any non-zero flag becomes 1, so records compare equal whichever non-zero value was stored.
  o.enableArea = RequiredInt(object, "bEnableArea") != 0 ? 1 : 0;
  // With the flag at 0 the texts are neither required nor read, and the limits keep their
  // defaults. Texts of a limit that is off therefore do not survive a round trip.
  if (o.enableArea)
    ReadLimitPair(object, "strminArea", "strmaxArea", o.minAreaText, o.maxAreaText, o.minArea, o.maxArea);
  o.enablePerimeter = RequiredInt(object, "bEnablePerimeter") != 0 ? 1 : 0;
  if (o.enablePerimeter)
    ReadLimitPair(object, "strminPerimeter", "strmaxPerimeter", o.minPerimeterText, o.maxPerimeterText,
                  o.minPerimeter, o.maxPerimeter);
  return o;
}

Json CountAutoSaveToJson(const CountAutoSave& s) {
  Json classes = Json::array();
  for (const CountClass& c : s.classes) classes.push_back(ClassToJson(c));
  return {{"name", WideToUtf8(s.name)}, {"bits", s.bits}, {"vec", std::move(classes)}};
}

CountAutoSave CountAutoSaveFromJson(const Json& object) {
  CountAutoSave s;
  s.name = RequiredText(object, "name");
  s.bits = RequiredInt(object, "bits");
  // One faulty class throws out of the whole preset, and through Parse out of the whole list.
  for (const Json& c : RequiredArray(object, "vec")) s.classes.push_back(ClassFromJson(c));
  return s;
}

Json CountOptionsSaveToJson(const CountOptionsSave& s) {
  return {{"name", WideToUtf8(s.name)}, {"color", s.color}, {"extra", CountOptionsToJson(s.extra)}};
}

CountOptionsSave CountOptionsSaveFromJson(const Json& object) {
  // Braces evaluate from left to right, so a missing name is reported before a missing colour.
  return {RequiredText(object, "name"), RequiredColor(object, "color"),
          CountOptionsFromJson(RequiredMember(object, "extra"))};
}

Json OtsuSaveToJson(const CountOtsuSave& s) {
  // These four keys are shared: the colour cube and histogram writers start from this object and
  // add their own. Renaming a key here changes three stored lists.
  return {{"name", WideToUtf8(s.name)},
          {"category", WideToUtf8(s.category)},
          {"color", s.color},
          {"extra", CountOptionsToJson(s.extra)}};
}

CountOtsuSave OtsuSaveFromJson(const Json& object) {
  return {RequiredText(object, "name"), RequiredText(object, "category"), RequiredColor(object, "color"),
          CountOptionsFromJson(RequiredMember(object, "extra"))};
}

Json ColorCubeSaveToJson(const CountColorCubeSave& s) {
  // The shared part is copied into a temporary Otsu record, then the two extra keys are added.
  Json j = OtsuSaveToJson({s.name, s.category, s.color, s.extra});
  j["bits"] = s.bits;
  j["vec"] = CubesToJson(s.vec);
  return j;
}

CountColorCubeSave ColorCubeSaveFromJson(const Json& object) {
  // Reads the shared keys first; "bits" and "vec" are required on top of them, so an Otsu list
  // does not read as a colour cube list.
  const CountOtsuSave common = OtsuSaveFromJson(object);
  return {common.name, common.category, RequiredInt(object, "bits"), common.color, common.extra,
          CubesFromJson(object, "vec")};
}

Json HistogramSaveToJson(const CountHistogramSave& s) {
  Json j = OtsuSaveToJson({s.name, s.category, s.color, s.extra});
  j["bits"] = s.bits;
  // The three bounds become a JSON array of three numbers, the shape RequiredBounds expects.
  j["low"] = s.low;
  j["high"] = s.high;
  return j;
}

CountHistogramSave HistogramSaveFromJson(const Json& object) {
  const CountOtsuSave common = OtsuSaveFromJson(object);
  return {common.name,
          common.category,
          RequiredInt(object, "bits"),
          common.color,
          RequiredBounds(object, "low"),
          RequiredBounds(object, "high"),
          common.extra};
}

std::vector<uint8_t> SerializeCountAutoPresets(const std::vector<CountAutoSave>& list) {
  // The function pointer fixes both the record type and its conversion; the pairs below work the
  // same way.
  return Serialize(list, &CountAutoSaveToJson);
}
std::vector<CountAutoSave> ParseCountAutoPresets(std::span<const uint8_t> blob) {
  return Parse(blob, &CountAutoSaveFromJson);
}
std::vector<uint8_t> SerializeCountOptionPresets(const std::vector<CountOptionsSave>& list) {
  return Serialize(list, &CountOptionsSaveToJson);
}
std::vector<CountOptionsSave> ParseCountOptionPresets(std::span<const uint8_t> blob) {
  return Parse(blob, &CountOptionsSaveFromJson);
}
std::vector<uint8_t> SerializeColorCubePresets(const std::vector<CountColorCubeSave>& list) {
  return Serialize(list, &ColorCubeSaveToJson);
}
std::vector<CountColorCubeSave> ParseColorCubePresets(std::span<const uint8_t> blob) {
  return Parse(blob, &ColorCubeSaveFromJson);
}
std::vector<uint8_t> SerializeOtsuPresets(const std::vector<CountOtsuSave>& list) {
  return Serialize(list, &OtsuSaveToJson);
}
std::vector<CountOtsuSave> ParseOtsuPresets(std::span<const uint8_t> blob) { return Parse(blob, &OtsuSaveFromJson); }
std::vector<uint8_t> SerializeHistogramPresets(const std::vector<CountHistogramSave>& list) {
  return Serialize(list, &HistogramSaveToJson);
}
std::vector<CountHistogramSave> ParseHistogramPresets(std::span<const uint8_t> blob) {
  return Parse(blob, &HistogramSaveFromJson);
}

}  // namespace kestrix
