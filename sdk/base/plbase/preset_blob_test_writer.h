// An independent writer of every preset blob layout, for tests: tags converted from
// their text form by hand, a bitwise CRC, records of any version's size. It shares no
// code with the codec, so a codec fault cannot hide in both.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::preset_testing {

// Bitwise CRC-32 (reflected 0xEDB88320), written apart from the library's.
inline uint32_t SlowCrc(const std::vector<uint8_t>& bytes, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
  }
  return ~crc;
}

// The tags as the version list writes them (text form, converted here by hand).
inline const char* const kTagText[15] = {
    "46DF005E-5A10-496D-A8DB-3D6EDC00742D", "B510FC6A-D235-45E2-85E4-E5E5EB397F15",
    "F3EA2626-2CA5-4100-88B4-05339ACA7D57", "DAA4FF31-F63F-4BD8-803F-0ADDB3091416",
    "33A78603-4F01-4753-8CFF-7982B793B1AF", "7B7DF5C5-D0F3-4E55-BB74-B8AD97EEB288",
    "AE84A8CD-517A-4012-8512-80E7CAA43225", "958DEC2A-2D7C-4D85-B4B5-B701CBC1455D",
    "FFADEB38-63A4-4D38-8914-1DBD469D32CB", "E921124D-DB59-4BF4-8073-3B8345AF0156",
    "475E4FBF-291B-451C-8AF3-BC4F26ADAFA8", "C64206B8-1DE1-4B4E-9A24-28D5F735C04B",
    "E62EB917-504C-4A6F-B923-C1226CCD0658", "261CEAF3-0D57-4E15-ABA1-838B13719CD1",
    "9288A062-4C7B-4307-AEC1-5056488AEA8C"};
inline const size_t kSizes[15] = {376, 384, 392, 400, 400, 416, 432, 440, 448, 456, 456, 464, 464, 480, 512};

inline std::array<uint8_t, 16> TagBytes(int version) {
  std::string hex;
  for (const char* c = kTagText[version - 1]; *c != 0; ++c) {
    if (*c != '-') hex.push_back(*c);
  }
  std::array<uint8_t, 16> raw{};
  for (int i = 0; i < 16; ++i) raw[i] = uint8_t(std::stoul(hex.substr(size_t(i) * 2, 2), nullptr, 16));
  // First three groups little-endian.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<uint8_t, 16> out{};
  for (int i = 0; i < 16; ++i) out[i] = raw[order[i]];
  return out;
}

struct Blob {
  int version = 15;
  std::u16string name = u"TestCam";
  std::vector<std::vector<uint8_t>> records;
  size_t name_units() const { return version >= 14 ? 64 : 32; }

  std::vector<uint8_t> Bytes() const {
    const size_t frame = version >= 14 ? 148 : 84;
    std::vector<uint8_t> out(frame - 4, 0);
    const auto tag = TagBytes(version);
    std::copy(tag.begin(), tag.end(), out.begin());
    for (size_t i = 0; i < name.size() && i < name_units(); ++i) {
      out[16 + 2 * i] = uint8_t(name[i]);
      out[17 + 2 * i] = uint8_t(name[i] >> 8);
    }
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    out.resize(out.size() + 4);
    const uint32_t crc = SlowCrc(out, out.size() - 4);
    for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = uint8_t(crc >> (8 * i));
    return out;
  }
};

// An old record whose every byte tells its offset, with a name.
inline std::vector<uint8_t> PatternRecord(size_t size, const std::u16string& name) {
  std::vector<uint8_t> r(size);
  for (size_t k = 0; k < size; ++k) r[k] = uint8_t((k * 31 + 7) | 1);
  std::fill(r.begin(), r.begin() + 256, 0);
  for (size_t i = 0; i < name.size(); ++i) r[2 * i] = uint8_t(name[i]);
  return r;
}

}  // namespace ostrel::preset_testing
