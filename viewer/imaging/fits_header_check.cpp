#include "imaging/fits_header_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {
namespace {

constexpr size_t kCard = 80;
constexpr size_t kRecord = 2880;
constexpr size_t kMaxRecords = 64;  // 2304 cards: far more than any header written here

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The value of a "KEY     = value / comment" card (no quotes handled: numbers and logicals).
std::string_view Value(std::string_view card) {
  if (card.size() < 10 || card.substr(8, 2) != "= ") return {};
  std::string_view v = card.substr(10);
  if (const size_t slash = v.find('/'); slash != std::string_view::npos) v = v.substr(0, slash);
  return Trim(v);
}

std::optional<long long> WholeNumber(std::string_view text) {
  long long v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

bool CompressedImageHeaderIsSound(const HeaderBytesReader& read, uint64_t offset) {
  // Every value of each key: cfitsio may take another occurrence than the first.
  std::map<std::string, std::vector<std::string>, std::less<>> cards;
  std::array<uint8_t, kRecord> record;
  bool ended = false;
  for (size_t r = 0; r < kMaxRecords && !ended; ++r) {
    if (!read(offset + r * kRecord, record.data(), record.size())) return false;
    for (size_t c = 0; c < kRecord; c += kCard) {
      const std::string_view card(reinterpret_cast<const char*>(record.data() + c), kCard);
      const std::string_view key = Trim(card.substr(0, 8));
      if (key == "END") {
        ended = true;
        break;
      }
      cards[std::string(key)].emplace_back(Value(card));
    }
  }
  if (!ended) return false;
  const auto image = cards.find("ZIMAGE");
  if (image == cards.end() || std::find(image->second.begin(), image->second.end(), "T") == image->second.end()) {
    return true;
  }
  // A number only when every occurrence of the key gives the same whole number.
  const auto number = [&](const std::string& key) -> std::optional<long long> {
    const auto it = cards.find(key);
    if (it == cards.end()) return std::nullopt;
    std::optional<long long> value;
    for (const std::string& text : it->second) {
      const std::optional<long long> v = WholeNumber(text);
      if (!v || (value && *value != *v)) return std::nullopt;
      value = v;
    }
    return value;
  };
  const std::optional<long long> axes = number("ZNAXIS");
  if (!axes || (*axes != 2 && *axes != 3)) return false;
  for (long long n = 1; n <= *axes; ++n) {
    const std::optional<long long> length = number("ZNAXIS" + std::to_string(n));
    if (!length || *length < 1) return false;
    const std::string tileKey = "ZTILE" + std::to_string(n);
    if (cards.count(tileKey) == 0) continue;  // absent: cfitsio takes whole rows
    const std::optional<long long> tile = number(tileKey);
    if (!tile || *tile < 1) return false;
  }
  return true;
}

}  // namespace kestrix
