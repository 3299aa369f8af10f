/*
 * Converts a device's preset list to and from a file image and moves that image to and from disk.
 * One field table drives both directions: writing turns each preset into a JSON object and puts
 * the identifier before the array's text, and reading checks the identifier, parses the rest and
 * converts element by element. A list is replaced only after every element has been accepted, so a
 * failed read leaves the caller's list as it was. Failures, including exceptions caught while
 * parsing or writing, come back as negative codes.
 */
#include "device_preset_file.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <exception>

#include <nlohmann/json.hpp>

#include "camera_preset_files.h"
#include "preset_json.h"
#include "replace_file.h"
#include "win/guid.h"

namespace kestrix::camera {

// Both conversions walk this table, so a member without a row is neither saved nor loaded. Every
// key is required on reading: a new row makes files written before it unreadable, and a renamed
// key does the same. The order doesn't affect the file, since the JSON object sorts its keys.
const std::array<DevicePresetField, 24> kDevicePresetFields = {{
    {"fliphorz", &DevicePreset::fliphorz, 2},
    {"flipvert", &DevicePreset::flipvert, 3},
    {"aexpotarget", &DevicePreset::aexpotarget, 4},
    {"denoise", &DevicePreset::denoise, 5},
    {"wbmode", &DevicePreset::wbmode, 16},
    {"expotime", &DevicePreset::expotime, 17},
    {"aexpo", &DevicePreset::aexpo, 19},
    {"sharpness", &DevicePreset::sharpness, 22},
    {"saturation", &DevicePreset::saturation, 23},
    {"gamma", &DevicePreset::gamma, 24},
    {"contrast", &DevicePreset::contrast, 25},
    {"brightness", &DevicePreset::brightness, 26},
    {"hz", &DevicePreset::hz, 27},
    {"wbred", &DevicePreset::wbred, 28},
    {"wbgreen", &DevicePreset::wbgreen, 29},
    {"wbblue", &DevicePreset::wbblue, 30},
    {"hue", &DevicePreset::hue, 31},
    {"chrome", &DevicePreset::chrome, 32},
    {"bps", &DevicePreset::bps, 50},
    {"light_adjustment", &DevicePreset::light_adjustment, 51},
    {"again", &DevicePreset::again, -1},
    {"negative", &DevicePreset::negative, -1},
    {"codec", &DevicePreset::codec, -1},
    {"res", &DevicePreset::res, -1},
}};

namespace {

// A preset file holds a few presets; anything this long is not one.
constexpr qint64 kDeviceFileMaxBytes = qint64(16) << 20;

}  // namespace

std::array<uint8_t, 16> DevicePresetFileId() {
  // The first three GUID parts are stored with the low byte first, so the file starts A5 6F 92 E3,
  // BA 93, 73 48; the last eight bytes keep their written order.
  return win::GuidToBytes({0xE3926FA5, 0x93BA, 0x4873, {0xB3, 0xE3, 0xD9, 0x35, 0xD5, 0x7E, 0x26, 0xE5}});
}

nlohmann::json DevicePresetToJson(const DevicePreset& preset) {
  nlohmann::json object = nlohmann::json::object();
  object["name"] = preset.name.toStdString();
  // Values that were never answered are written too, as -2147483648, because the reader needs
  // every key to be there.
  for (const DevicePresetField& field : kDevicePresetFields) object[field.key] = preset.*field.member;
  return object;
}

std::optional<DevicePreset> DevicePresetFromJson(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  // Looks the key up with find because operator[] on a const object has no defined result for a
  // missing key. Keys outside the table are ignored.
  const auto name = object.find("name");
  if (name == object.end() || !name->is_string()) return std::nullopt;
  DevicePreset preset;
  preset.name = QString::fromStdString(name->get<std::string>());
  for (const DevicePresetField& field : kDevicePresetFields) {
    const auto value = object.find(field.key);
    if (value == object.end()) return std::nullopt;
    const std::optional<int32_t> number = JsonInt32(*value);
    if (!number) return std::nullopt;
    preset.*field.member = *number;
  }
  return preset;
}

int32_t ParseDevicePresets(std::span<const uint8_t> bytes, std::vector<DevicePreset>& list) {
  const std::array<uint8_t, 16> id = DevicePresetFileId();
  // The length test comes first so that the comparison can't run past the end. An image of exactly
  // 16 bytes is refused as well, as it has no JSON text.
  if (bytes.size() <= id.size() || !std::equal(id.begin(), id.end(), bytes.begin())) {
    return ostrel::kPresetBadFormat;
  }
  try {
    // The parser must use up all the remaining bytes: text after the array throws, as broken
    // syntax does, and ends in the same refusal.
    const nlohmann::json array = nlohmann::json::parse(bytes.begin() + id.size(), bytes.end());
    if (!array.is_array()) return ostrel::kPresetBadFormat;
    // Collected in a separate vector, so that a bad element late in the array can't leave the
    // caller with half a list.
    std::vector<DevicePreset> presets;
    presets.reserve(array.size());
    for (const nlohmann::json& element : array) {
      std::optional<DevicePreset> preset = DevicePresetFromJson(element);
      if (!preset) return ostrel::kPresetBadFormat;
      presets.push_back(std::move(*preset));
    }
    list = std::move(presets);
    return 0;
  } catch (const std::exception&) {
    return ostrel::kPresetBadFormat;
  }
}

std::vector<uint8_t> FormatDevicePresets(std::span<const DevicePreset> list) {
  nlohmann::json array = nlohmann::json::array();
  for (const DevicePreset& preset : list) array.push_back(DevicePresetToJson(preset));
  // Names come from QString and are valid UTF-8; replacing keeps dump from throwing.
  const std::string text = array.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::array<uint8_t, 16> id = DevicePresetFileId();
  // Sized once and filled, so the compiler sees both copies' bounds (GCC 12 misjudges
  // a range insert behind a 16-byte vector).
  std::vector<uint8_t> image(id.size() + text.size());
  const auto after_id = std::copy(id.begin(), id.end(), image.begin());
  std::copy(text.begin(), text.end(), after_id);
  return image;
}

int32_t ReadDevicePresetFile(const QString& path, std::vector<DevicePreset>& list) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return kPresetCannotOpen;
  const qint64 length = file.size();
  // Checked before the buffer is allocated, so a huge file costs no memory. A length of 17 is the
  // least that can pass, and exactly 16 MiB is still accepted.
  if (length <= 16 || length > kDeviceFileMaxBytes) return ostrel::kPresetBadFormat;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // A short read, for example when the file shrank after its size was taken, counts as unreadable
  // and not as a bad format.
  if (file.read(reinterpret_cast<char*>(bytes.data()), length) != length) return kPresetCannotOpen;
  return ParseDevicePresets(bytes, list);
}

int32_t WriteDevicePresetFile(const QString& path, std::span<const DevicePreset> list) {
  // Formatting can throw too, for example when memory runs out; callers get the code for a failed
  // write and no exception.
  try {
    const std::vector<uint8_t> image = FormatDevicePresets(list);
    const bool written = ReplaceFileWith(
        QFile::encodeName(path).toStdString(),
        std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    return written ? 0 : kPresetCannotOpen;
  } catch (const std::exception&) {
    return kPresetCannotOpen;
  }
}

QString DevicePresetFileName(const QString& deviceName) {
  QString name = deviceName;
  for (QChar& c : name) {
    if (QStringView(u"<>:\"/\\|?*").contains(c)) c = u'_';
  }
  // Tested after the replacement, so "/" has become "_" and is accepted, while "../x" becomes
  // ".._x" and stays a single name.
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return {};
  if (name.endsWith(QStringLiteral(".hpst"), Qt::CaseInsensitive)) return name;
  // A trailing dot serves as the extension's own: "Cam." gives "Cam.hpst", not "Cam..hpst".
  return name + (name.endsWith(u'.') ? QStringLiteral("hpst") : QStringLiteral(".hpst"));
}

}  // namespace kestrix::camera
