#include "imaging/fits_header_check.h"

#include <algorithm>
#include <array>
#include <bit>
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

// A quoted text value without its quotes and trailing blanks.
std::string_view Unquoted(std::string_view v) {
  if (v.size() < 2 || v.front() != '\'') return v;
  v.remove_prefix(1);
  return Trim(v.substr(0, v.find('\'')));
}

uint64_t BigEndian(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Bytes of one element of a variable-length array column ("1PB(99)": bytes).
size_t ElementBytes(char type) {
  switch (type) {
    case 'B':
      return 1;
    case 'I':
      return 2;
    case 'J':
    case 'E':
      return 4;
    case 'K':
    case 'D':
      return 8;
    default:
      return 0;
  }
}

// Walks a Rice-coded tile the way cfitsio's decoder reads it, keeping only its bit
// buffer: true when every byte the decoder reads lies inside the tile. The decoder
// looks for the next set bit without watching the end of its bytes, so a tile ending in
// zeros would have it read on past its buffer.
bool RiceTileStaysInside(const std::vector<uint8_t>& tile, uint64_t pixels, uint64_t block, int bytepix) {
  const int fsbits = bytepix == 1 ? 3 : bytepix == 2 ? 4 : 5;
  const int fsmax = bytepix == 1 ? 6 : bytepix == 2 ? 14 : 25;
  const int bbits = bytepix == 1 ? 8 : bytepix == 2 ? 16 : 32;
  size_t at = size_t(std::min(bytepix, 4));  // the first pixel, stored whole
  uint32_t b = 0;
  const auto next = [&](uint32_t& out) {
    if (at >= tile.size()) return false;
    out = tile[at++];
    return true;
  };
  if (!next(b)) return false;
  int nbits = 8;
  for (uint64_t i = 0; i < pixels;) {
    nbits -= fsbits;
    for (uint32_t v = 0; nbits < 0; nbits += 8) {
      if (!next(v)) return false;
      b = b << 8 | v;
    }
    const int fs = int(b >> nbits) - 1;
    b &= (1u << nbits) - 1;
    const uint64_t end = std::min(i + block, pixels);
    if (fs < 0) {
      i = end;
    } else if (fs == fsmax) {
      for (; i < end; ++i) {
        for (int k = bbits - nbits - 8; k >= 0; k -= 8)
          if (!next(b)) return false;
        if (nbits == 0) {
          b = 0;
        } else {
          if (!next(b)) return false;
          b &= (1u << nbits) - 1;
        }
      }
    } else {
      for (; i < end; ++i) {
        for (; b == 0; nbits += 8)
          if (!next(b)) return false;
        nbits = std::bit_width(b) - 1;  // past the leading zeros and the set bit
        b ^= 1u << nbits;
        nbits -= fs;
        for (uint32_t v = 0; nbits < 0; nbits += 8) {
          if (!next(v)) return false;
          b = b << 8 | v;
        }
        b &= (1u << nbits) - 1;
      }
    }
  }
  return true;
}

}  // namespace

FitsExtension ExtensionAt(const HeaderBytesReader& read, uint64_t offset) {
  std::array<uint8_t, kCard> card;
  if (!read(offset, card.data(), card.size())) return FitsExtension::kOther;
  const std::string_view text(reinterpret_cast<const char*>(card.data()), card.size());
  if (text.substr(0, 8) != "XTENSION") return FitsExtension::kOther;
  const std::string_view name = Unquoted(Value(text));
  if (name == "IMAGE" || name == "IUEIMAGE") return FitsExtension::kImage;
  if (name == "BINTABLE" || name == "A3DTABLE" || name == "3DTABLE") return FitsExtension::kBinaryTable;
  return FitsExtension::kOther;
}

std::optional<double> FitsNumberValue(std::string_view value) {
  std::string text(Unquoted(Trim(value)));
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

bool CompressedImageHeaderIsSound(const HeaderBytesReader& read, uint64_t offset) {
  // Every value of each key: cfitsio may take another occurrence than the first.
  std::map<std::string, std::vector<std::string>, std::less<>> cards;
  std::array<uint8_t, kRecord> record;
  bool ended = false;
  size_t records = 0;
  for (; records < kMaxRecords && !ended; ++records) {
    const size_t r = records;
    if (!read(offset + r * kRecord, record.data(), record.size())) return false;
    for (size_t c = 0; c < kRecord; c += kCard) {
      const std::string_view card(reinterpret_cast<const char*>(record.data() + c), kCard);
      // A name ends at its first blank or '=', as cfitsio reads it: "ZTILE1 2=" is
      // ZTILE1 to it.
      std::string_view key = card.substr(0, 8);
      key = key.substr(0, std::min(key.find(' '), key.find('=')));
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
  // The tiles' descriptors must lie within the table's heap: cfitsio allocates and
  // reads what they claim before it looks at the heap's size. Checked for the layout
  // compressed images are written in (the compressed bytes in the first column).
  const auto text = [&](const std::string& key) -> std::string_view {
    const auto it = cards.find(key);
    return it == cards.end() || it->second.size() != 1 ? std::string_view() : Unquoted(it->second.front());
  };
  if (text("TTYPE1") != "COMPRESSED_DATA") return true;
  const std::string_view form = text("TFORM1");
  const size_t letter = form.find_first_not_of("0123456789");
  if (letter == std::string_view::npos || letter + 1 >= form.size()) return false;
  const bool wide = form[letter] == 'Q';
  const size_t element = ElementBytes(form[letter + 1]);
  if ((!wide && form[letter] != 'P') || element == 0) return false;
  const size_t descriptor = wide ? 16 : 8;
  const std::optional<long long> rowBytes = number("NAXIS1"), rows = number("NAXIS2");
  const std::optional<long long> heapBytes = cards.count("PCOUNT") ? number("PCOUNT") : 0LL;
  constexpr long long kMaxRows = 1 << 24;
  if (!rowBytes || !rows || !heapBytes || *rowBytes < static_cast<long long>(descriptor) || *rowBytes > kMaxRows || *rows < 0 ||
      *rows > kMaxRows || *heapBytes < 0 || *heapBytes > (1LL << 48)) {
    return false;
  }
  const long long tableBytes = *rowBytes * *rows;
  const std::optional<long long> heapStart = cards.count("THEAP") ? number("THEAP") : tableBytes;
  if (!heapStart || *heapStart < tableBytes || *heapStart > tableBytes + *heapBytes) return false;
  const uint64_t heapRoom = uint64_t(tableBytes + *heapBytes - *heapStart);
  const uint64_t dataStart = offset + records * kRecord;
  // Rice-coded tiles are walked before cfitsio decodes them (see RiceTileStaysInside).
  const std::string_view method = text("ZCMPTYPE");
  const bool rice = method == "RICE_1" || method == "RICE_ONE";
  long long block = 32, bytepix = 4;
  for (int n = 1; rice; ++n) {
    const std::string_view name = text("ZNAME" + std::to_string(n));
    if (name.empty()) break;
    long long* parameter = name == "BLOCKSIZE" ? &block : name == "BYTEPIX" ? &bytepix : nullptr;
    if (parameter == nullptr) continue;
    const std::optional<long long> value = number("ZVAL" + std::to_string(n));
    if (!value) return false;
    *parameter = *value;
  }
  if (rice && (block < 1 || block > 1 << 16 || (bytepix != 1 && bytepix != 2 && bytepix != 4 && bytepix != 8))) return false;
  std::array<long long, 3> size{1, 1, 1}, tile{1, 1, 1}, tiles{1, 1, 1};
  for (long long n = 0; n < *axes; ++n) {
    size[size_t(n)] = *number("ZNAXIS" + std::to_string(n + 1));
    const std::string key = "ZTILE" + std::to_string(n + 1);
    tile[size_t(n)] = cards.count(key) ? *number(key) : n == 0 ? size[0] : 1;
    tiles[size_t(n)] = (size[size_t(n)] + tile[size_t(n)] - 1) / tile[size_t(n)];
  }
  if (rice && tiles[0] * tiles[1] * tiles[2] != *rows) return false;
  std::array<uint8_t, 16> bytes;
  std::vector<uint8_t> coded;
  for (long long row = 0; row < *rows; ++row) {
    if (!read(dataStart + uint64_t(row * *rowBytes), bytes.data(), descriptor)) return false;
    const size_t half = descriptor / 2;
    const uint64_t count = BigEndian(bytes.data(), half), at = BigEndian(bytes.data() + half, half);
    const uint64_t sign = uint64_t(1) << (8 * half - 1);
    if ((count & sign) || (at & sign) || at > heapRoom || count > (heapRoom - at) / element) return false;
    if (!rice || count == 0) continue;  // an empty tile is stored uncompressed elsewhere
    const uint64_t from = dataStart + uint64_t(*heapStart) + at, length = count * element;
    // The last byte first: only bytes the file really holds are taken into memory.
    if (!read(from + length - 1, bytes.data(), 1)) return false;
    coded.resize(size_t(length));
    if (!read(from, coded.data(), coded.size())) return false;
    uint64_t pixels = 1;
    for (size_t n = 0, index = size_t(row); n < 3; index /= size_t(tiles[n]), ++n) {
      const long long first = (long long)(index % size_t(tiles[n])) * tile[n];
      pixels *= uint64_t(std::min(tile[n], size[n] - first));
    }
    if (!RiceTileStaysInside(coded, pixels, uint64_t(block), int(bytepix))) return false;
  }
  return true;
}

}  // namespace kestrix
