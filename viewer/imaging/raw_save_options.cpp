/*
 * Turns the raw writer's options into profile values and back. The header layout becomes JSON text
 * behind its MD5, and reading checks the digest before the text is parsed, so a damaged block
 * falls back to the default layout as a whole. Both directions and the allowed byte counts use one
 * kind table, whose index is the kind number kept in a layout entry.
 */
#include "imaging/raw_save_options.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "md5_digest.h"
#include "profile_store.h"

namespace kestrix {
namespace {

constexpr std::string_view kSection = "Settings";
constexpr std::string_view kEngineSection = "vgrab";
constexpr size_t kDigestBytes = 16;

// Sets bit n for each count n, so {2, 4} gives 4 + 16 = 20. Counts must stay below 8 to fit the
// byte.
constexpr uint8_t Counts(std::initializer_list<int> counts) {
  uint8_t mask = 0;
  for (int c : counts) mask = uint8_t(mask | (1u << c));
  return mask;
}

// The order must follow RawHeaderKind, because a kind's number is its index here. The JSON names
// are part of the stored text: after a renaming, blocks already stored would read that field as
// Width.
constexpr RawHeaderKindInfo kKinds[kRawHeaderKinds] = {
    {"ids_width", "Width", Counts({2, 4})}, {"ids_height", "Height", Counts({2, 4})},
    {"ids_bayer", "Bayer", Counts({4})},    {"ids_bitdepth", "Bitdepth", Counts({1, 2, 4})},
    {"ids_expti", "ExpoTime", Counts({4})}, {"ids_gain", "ExpoGain", Counts({2, 4})},
};

uint8_t KindByName(std::string_view name) {
  for (size_t k = 0; k < kRawHeaderKinds; ++k) {
    if (kKinds[k].jsonName == name) return uint8_t(k);
  }
  return 0;
}

}  // namespace

const RawHeaderKindInfo& RawHeaderKindInfoOf(uint8_t kind) {
  return kKinds[kind < kRawHeaderKinds ? kind : 0];
}

bool RawHeaderAllows(uint8_t kind, uint8_t bytes) {
  // The test against 8 keeps the shift inside the mask. Bitdepth has the mask 2 + 4 + 16 = 22: 22
  // >> 4 is 1, so 4 bytes pass, while 22 >> 3 is 2, whose low bit is clear, so 3 do not.
  return bytes == 0 || (bytes < 8 && (RawHeaderKindInfoOf(kind).allowedBytes >> bytes) & 1);
}

RawLayout DefaultRawLayout() {
  RawLayout layout;
  for (size_t k = 0; k < kRawHeaderKinds; ++k) layout[k] = {uint8_t(k), 0};
  return layout;
}

RawSaveOptions DefaultRawSaveOptions() {
  // In member order: zeroPadding 1, byteOrder 0, then the layout.
  return {1, 0, DefaultRawLayout()};
}

std::vector<uint8_t> SerializeRawLayout(const RawLayout& layout) {
  nlohmann::json array = nlohmann::json::array();
  for (const RawHeaderEntry& e : layout) {
    // nlohmann's object keeps its members sorted, so "b" comes before "e".
    array.push_back({{"b", e.bytes}, {"e", RawHeaderKindInfoOf(e.kind).jsonName}});
  }
  const std::string text = array.dump(4);
  if (text.empty()) return {};
  // The digest covers the exact text, indentation included.
  const Md5Digest digest = md5_of(text);
  std::vector<uint8_t> out(digest.begin(), digest.end());
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

std::vector<RawHeaderEntry> ParseRawLayout(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kDigestBytes) return {};
  const std::string_view text(reinterpret_cast<const char*>(data) + kDigestBytes,
                              size - kDigestBytes);
  const Md5Digest digest = md5_of(text);
  if (std::memcmp(digest.data(), data, kDigestBytes) != 0) return {};
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return {};  // also the discarded value of a parse error
  std::vector<RawHeaderEntry> entries;
  for (const nlohmann::json& element : parsed) {
    if (!element.is_object()) return {};
    const auto name = element.find("e");
    const auto bytes = element.find("b");
    if (name == element.end() || !name->is_string()) return {};
    // is_number_unsigned refuses negative numbers and fractions, and the limit is tested before
    // the cast below, which would turn 256 into 0.
    if (bytes == element.end() || !bytes->is_number_unsigned() || bytes->get<uint64_t>() > 255)
      return {};
    entries.push_back(
        {KindByName(name->get_ref<const std::string&>()), uint8_t(bytes->get<uint64_t>())});
  }
  return entries;
}

RawSaveOptions LoadRawSaveOptions(const ProfileStore& profile) {
  RawSaveOptions options = DefaultRawSaveOptions();
  options.byteOrder = std::clamp(profile.GetProfileInt(kSection, "RawByteOrder", 0), 0, 1);
  options.zeroPadding = std::clamp(profile.GetProfileInt(kSection, "RawStretch", 1), 0, 1);
  const auto stored = profile.GetProfileBinary(kSection, "traw");
  if (stored && stored->size() > kDigestBytes) {
    const std::vector<RawHeaderEntry> entries = ParseRawLayout(stored->data(), stored->size());
    // The array has a fixed size of six, so a list of another length is dropped and the default
    // layout stays.
    if (entries.size() == kRawHeaderKinds)
      std::copy(entries.begin(), entries.end(), options.layout.begin());
  }
  return options;
}

void StoreRawSaveOptions(const RawSaveOptions& options, bool withZeroPadding,
                         ProfileStore& profile) {
  profile.WriteProfileInt(kSection, "RawByteOrder", options.byteOrder);
  // When the key is skipped, a value stored earlier remains.
  if (withZeroPadding) profile.WriteProfileInt(kSection, "RawStretch", options.zeroPadding);
  profile.WriteProfileBinary(kSection, "traw", SerializeRawLayout(options.layout));
}

int ReadCaptureEngineDword(const ProfileStore& profile, std::string_view name) {
  return profile.GetProfileInt(kEngineSection, name, 1);
}

bool WriteCaptureEngineDword(ProfileStore& profile, std::string_view name, int value) {
  return profile.WriteProfileInt(kEngineSection, name, value);
}

}  // namespace kestrix
