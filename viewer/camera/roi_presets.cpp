/*
 * Stores a camera model's rectangles as one binary value per model, resolution and binning, and
 * reads them back. Saving asks the camera for these three, turns the list into JSON and puts the
 * tag, model name and index before it. Loading takes them from its caller, checks that header in
 * the same order and drops rectangles that do not fit. Writer and reader share the layout, so the
 * offsets in both must change together. A refused blob leaves the caller's list as it was.
 */
#include "roi_presets.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include <nlohmann/json.hpp>

#include "camera_calls.h"
#include "camera_preset_files.h"
#include "ostrel.h"
#include "preset_json.h"
#include "profile_store.h"
#include "win/guid.h"

namespace kestrix::camera {

namespace {

constexpr const char* kSection = "Roi";
// The presets were stored for another resolution of the same model.
constexpr int32_t kOtherResolution = -8;
constexpr int64_t kMinimumSide = 8;

// The usable size along one axis at a binning factor: the size, or for a factor
// above 1 the binned size rounded down to even.
int64_t BinnedSize(uint32_t size, uint32_t factor) {
  // A factor of 0 counts as 1, which also keeps the division below from meeting 0.
  if (factor <= 1) return size;
  // 1000 at factor 3 gives 333, and clearing the low bit makes it 332.
  return int64_t(size / factor) & ~int64_t(1);
}

std::u16string ModelName16(const QString& name) { return name.toStdU16String(); }

QString ModelNameOf(const ModelInfo& model) { return QString::fromUtf8(model.name != nullptr ? model.name : ""); }

// Reads "<x>x<y>" with positive factors.
std::optional<BinningFactors> ParseBinning(std::string_view text) {
  const size_t cross = text.find('x');
  if (cross == std::string_view::npos) return std::nullopt;
  BinningFactors f;
  // The factors are unsigned, so from_chars refuses a sign: "-2x2" does not read. The first number
  // must end exactly at the 'x'.
  const auto x = std::from_chars(text.data(), text.data() + cross, f.x);
  const auto y = std::from_chars(text.data() + cross + 1, text.data() + text.size(), f.y);
  if (x.ec != std::errc() || x.ptr != text.data() + cross || y.ec != std::errc() || f.x == 0 || f.y == 0) {
    return std::nullopt;
  }
  return f;
}

}  // namespace

std::array<uint8_t, 16> RoiPresetBlobId() {
  // The bytes are part of stored lists and files; another value would make those read as a bad
  // format.
  return win::GuidToBytes({0x80E5E669, 0xDFD8, 0x4B2F, {0xA8, 0x80, 0xD4, 0x73, 0xAB, 0x58, 0xDA, 0x2E}});
}

nlohmann::json RoiPresetToJson(const RoiPreset& preset) {
  nlohmann::json object = nlohmann::json::object();
  object["left"] = preset.left;
  object["top"] = preset.top;
  object["right"] = preset.right;
  object["bottom"] = preset.bottom;
  object["def"] = preset.def;
  object["name"] = preset.name.toStdString();
  return object;
}

std::optional<RoiPreset> RoiPresetFromJson(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  RoiPreset preset;
  struct Field {
    const char* key;
    int32_t RoiPreset::*member;
  };
  static constexpr Field kFields[] = {{"left", &RoiPreset::left},     {"top", &RoiPreset::top},
                                      {"right", &RoiPreset::right},   {"bottom", &RoiPreset::bottom},
                                      {"def", &RoiPreset::def}};
  for (const Field& field : kFields) {
    const auto value = object.find(field.key);
    if (value == object.end()) return std::nullopt;
    const std::optional<int32_t> number = JsonInt32(*value);
    if (!number) return std::nullopt;
    preset.*field.member = *number;
  }
  const auto name = object.find("name");
  if (name == object.end() || !name->is_string()) return std::nullopt;
  preset.name = QString::fromStdString(name->get<std::string>());
  return preset;
}

bool IsRoiPresetValid(int32_t width, int32_t height, BinningFactors binning, const RoiPreset& p) {
  // Comes before the size checks, since a 0 x 0 rectangle would fail the minimum; it holds for any
  // resolution, even one without a size.
  if (p.left == 0 && p.top == 0 && p.right == 0 && p.bottom == 0) return true;
  if (p.left < 0 || p.top < 0) return false;
  const int64_t w = int64_t(p.right) - p.left;
  const int64_t h = int64_t(p.bottom) - p.top;
  if (w < kMinimumSide || h < kMinimumSide) return false;
  // A negative size counts as 0; cast directly, -1 would become 4294967295 and let nearly any
  // rectangle fit.
  const int64_t maxW = BinnedSize(uint32_t(std::max(width, 0)), binning.x);
  const int64_t maxH = BinnedSize(uint32_t(std::max(height, 0)), binning.y);
  return w <= maxW && p.right <= maxW && h <= maxH && p.bottom <= maxH;
}

std::vector<uint8_t> WriteRoiPresetBlob(std::span<const RoiPreset> list, const QString& modelName,
                                        uint32_t resolutionIndex) {
  nlohmann::json array = nlohmann::json::array();
  for (const RoiPreset& preset : list) array.push_back(RoiPresetToJson(preset));
  // A name that is not valid UTF-8 gets replacement characters here; the default handler would
  // throw.
  const std::string text = array.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::array<uint8_t, 16> id = RoiPresetBlobId();
  std::vector<uint8_t> blob(id.begin(), id.end());
  for (const char16_t unit : ModelName16(modelName) + u'\0') {
    blob.push_back(uint8_t(unit));
    blob.push_back(uint8_t(unit >> 8));
  }
  for (int i = 0; i < 4; ++i) blob.push_back(uint8_t(resolutionIndex >> (8 * i)));
  blob.insert(blob.end(), text.begin(), text.end());
  return blob;
}

int32_t ReadRoiPresetBlob(std::span<const uint8_t> blob, const ModelInfo& model, uint32_t index,
                          BinningFactors binning, std::vector<RoiPreset>& list) {
  const std::u16string name = ModelName16(ModelNameOf(model));
  const size_t k = name.size();
  // 22 is the 16-byte tag, the 2-byte zero after the name and the 4-byte index. For "SimCam", k is
  // 6 and a blob needs more than 34 bytes; the fixed offsets below rely on this check.
  if (blob.size() <= 2 * k + 22) return ostrel::kPresetBadFormat;
  const std::array<uint8_t, 16> id = RoiPresetBlobId();
  if (!std::equal(id.begin(), id.end(), blob.begin())) return ostrel::kPresetBadFormat;
  // Runs one past the name to compare its zero as well; without that, a blob of "SimCam2" would
  // get past this check for "SimCam".
  for (size_t i = 0; i <= k; ++i) {
    const char16_t unit = i < k ? name[i] : u'\0';
    if (blob[16 + 2 * i] != uint8_t(unit) || blob[17 + 2 * i] != uint8_t(unit >> 8)) {
      return ostrel::kPresetOtherProduct;
    }
  }
  const uint8_t* at = blob.data() + 18 + 2 * k;
  const uint32_t stored = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
  if (stored != index) return kOtherResolution;
  // Filled apart from list, so a bad element halfway leaves the caller's presets untouched.
  std::vector<RoiPreset> presets;
  try {
    const nlohmann::json array = nlohmann::json::parse(blob.begin() + std::ptrdiff_t(22 + 2 * k), blob.end());
    if (!array.is_array()) return ostrel::kPresetBadFormat;
    for (const nlohmann::json& element : array) {
      std::optional<RoiPreset> preset = RoiPresetFromJson(element);
      if (!preset) return ostrel::kPresetBadFormat;
      presets.push_back(std::move(*preset));
    }
  } catch (const std::exception&) {
    return ostrel::kPresetBadFormat;
  }
  // An index past the table has size 0 x 0, at which just the all-zero presets stay.
  const OstrelResolution size = index < std::size(model.res) ? model.res[index] : OstrelResolution{0, 0};
  std::erase_if(presets, [&](const RoiPreset& p) {
    return !IsRoiPresetValid(int32_t(std::min<uint32_t>(size.width, INT32_MAX)),
                             int32_t(std::min<uint32_t>(size.height, INT32_MAX)), binning, p);
  });
  list = std::move(presets);
  return 0;
}

std::string RoiPresetValueName(const QString& modelName, uint32_t index, BinningFactors binning) {
  std::string name = modelName.toStdString() + std::to_string(index);
  // "SimCam" at index 1 and 2 x 2 gives "SimCam122", at 1 x 1 "SimCam1".
  if (binning.x != 1 || binning.y != 1) name += std::to_string(binning.x) + std::to_string(binning.y);
  return name;
}

BinningFactors ReadBinningFactors(CameraCalls& camera) {
  // A failed call answers a negative number and so falls under this too.
  if (camera.get_BinningNumber() <= 1) return {};
  const char* text = nullptr;
  if (camera.get_Binning(&text, nullptr) < 0 || text == nullptr) return {};
  return ParseBinning(text).value_or(BinningFactors{});
}

std::vector<RoiPreset> LoadRoiPresets(const ProfileStore& profile, const ModelInfo& model, uint32_t index,
                                      BinningFactors binning) {
  std::vector<RoiPreset> list;
  const std::optional<std::vector<uint8_t>> blob =
      profile.GetProfileBinary(kSection, RoiPresetValueName(ModelNameOf(model), index, binning));
  // The code can be ignored: a refused blob leaves list empty.
  if (blob) ReadRoiPresetBlob(*blob, model, index, binning, list);
  return list;
}

bool SaveRoiPresets(ProfileStore& profile, std::span<const RoiPreset> list, CameraCalls& camera) {
  uint32_t index = 0;
  const ModelInfo* model = camera.query_Model();
  if (model == nullptr || camera.get_eSize(&index) < 0) return false;
  const QString name = ModelNameOf(*model);
  // The key follows the camera's state at this call, not the state for which the list was loaded.
  return profile.WriteProfileBinary(kSection, RoiPresetValueName(name, index, ReadBinningFactors(camera)),
                                    WriteRoiPresetBlob(list, name, index));
}

}  // namespace kestrix::camera
