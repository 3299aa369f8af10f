// Test side: builds firmware packages and FPGA programming images from parameters.
#pragma once

#include <md5.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/accessory/firmware_constants.h"
#include "device/accessory/fpga_spi_player.h"

namespace ostrel::accessory::testing {

struct PackageSection {
  uint32_t offset;
  std::vector<uint8_t> data;
};

// Header text, a zero byte, the sections from body offset 1024 on; the body is padded to
// `body_length` when that is larger. The digest covers the scrambled body unless
// `digest_of_plain` asks for the wrong one.
inline std::vector<uint8_t> WritePackage(const std::string& header, const std::vector<PackageSection>& sections,
                                         size_t body_length = 0, bool digest_of_plain = false) {
  std::vector<uint8_t> body(header.begin(), header.end());
  body.push_back(0);
  for (const PackageSection& s : sections) {
    const size_t end = firmware::kSectionBase + s.offset + s.data.size();
    if (body.size() < end) body.resize(end, 0);
    std::memcpy(body.data() + firmware::kSectionBase + s.offset, s.data.data(), s.data.size());
  }
  if (body.size() < body_length) body.resize(body_length, 0);
  std::vector<uint8_t> plain = body;
  for (size_t i = 0; i < body.size(); ++i) body[i] ^= firmware::ScrambleKey(i);
  const std::vector<uint8_t>& digested = digest_of_plain ? plain : body;
  std::vector<uint8_t> file(firmware::kDigestLength);
  MD5_CTX md5;
  MD5Init(&md5);
  MD5Update(&md5, digested.data(), digested.size());
  MD5Final(file.data(), &md5);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct FpgaImageParams {
  char magic[4] = {'G', '5', 'M', '-'};
  uint32_t identity = 0x0F8101CF;
  uint32_t mask = 0xFFFFFFFF;
  uint16_t count53 = 0, count55 = 0, count57 = 0;
  std::vector<uint32_t> component_frames;  // block 5
  std::vector<uint8_t> key_a, key_b;       // blocks 6 and 7 (omitted when empty)
  std::vector<uint8_t> frames;             // block 8
  std::vector<uint8_t> frames_action3;     // block 9
  bool break_crc = false;
};

// Header, a directory at offset 64, the blocks, then the CRC; N is the whole length.
inline std::vector<uint8_t> WriteFpgaImage(const FpgaImageParams& params) {
  std::vector<uint8_t> table((params.component_frames.size() * 22 + 7) / 8, 0);
  for (size_t c = 0; c < params.component_frames.size(); ++c)
    for (unsigned k = 0; k < 22; ++k)
      if ((params.component_frames[c] >> k) & 1u) table[(c * 22 + k) / 8] |= uint8_t(1u << ((c * 22 + k) % 8));
  std::vector<std::pair<uint8_t, const std::vector<uint8_t>*>> blocks{{5, &table}};
  if (!params.key_a.empty()) blocks.push_back({6, &params.key_a});
  if (!params.key_b.empty()) blocks.push_back({7, &params.key_b});
  if (!params.frames.empty()) blocks.push_back({8, &params.frames});
  if (!params.frames_action3.empty()) blocks.push_back({9, &params.frames_action3});
  constexpr size_t kDir = 64;
  std::vector<uint8_t> img(kDir + 9 * blocks.size(), 0);
  const auto put = [&img](size_t at, uint32_t v, size_t n) {
    for (size_t k = 0; k < n; ++k) img[at + k] = uint8_t(v >> (8 * k));
  };
  std::memcpy(img.data(), params.magic, 4);
  img[24] = kDir;
  img[kDir - 1] = uint8_t(blocks.size());
  put(37, params.identity, 4);
  put(41, params.mask, 4);
  put(53, params.count53, 2);
  put(55, params.count55, 2);
  put(57, params.count57, 2);
  for (size_t k = 0; k < blocks.size(); ++k) {
    img[kDir + 9 * k] = blocks[k].first;
    put(kDir + 9 * k + 1, uint32_t(img.size()), 4);
    img.insert(img.end(), blocks[k].second->begin(), blocks[k].second->end());
  }
  img.resize(img.size() + 2);
  put(25, uint32_t(img.size()), 4);
  const uint16_t crc = spi::Crc16Kermit(std::span<const uint8_t>(img).first(img.size() - 2));
  put(img.size() - 2, params.break_crc ? uint16_t(crc ^ 1u) : crc, 2);
  return img;
}

}  // namespace ostrel::accessory::testing
