// What a simulated network camera says of itself: the identity, the capabilities and
// the ranges its discovery reply describes, as the camera's maker would fill them.
// Defaults describe a valid colour camera; tests change the fields they are about.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace netcamsim {

// A short text field: `capacity` bytes on the wire, `unset` writes length 0xFF with
// every byte 0xFF.
struct ProfileText {
  std::string text;
  uint8_t capacity = 32;
  bool unset = false;
};

struct ProfileResolution {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t fps = 30;
  int32_t numerator = 1;
  int32_t denominator = 1;
  std::array<uint32_t, 2> timing{100, 200};
  uint32_t lines = 0;
  uint32_t pixels = 0;
  std::vector<uint32_t> timing_values{};
  std::vector<uint8_t> bytes{};  // revision 2 and later
};

struct ProfileRange {
  uint32_t id = 0;
  int32_t min = 0;
  int32_t max = 0;
  int32_t def = 0;
};

struct ProfileFrameInfo {
  uint16_t id = 0;
  int16_t offset = 0;
};

struct DescriptionProfile {
  uint8_t revision = 3;
  ProfileText sid{"NC4K-000123"};
  ProfileText sn{"SN000123"};
  ProfileText name{"bench camera"};
  ProfileText pdate{"20240115", 8};
  std::array<uint8_t, 6> mac{0x02, 0x4E, 0x43, 0x00, 0x01, 0x23};
  uint8_t ip_config = 1;
  std::array<uint8_t, 16> configured{};
  std::array<uint8_t, 4> further1{};  // 0.0.0.0: none
  std::array<uint8_t, 4> further2{};
  uint64_t flag = 0x1ULL | (1ULL << 12) | (1ULL << 31) | (1ULL << 19) | (1ULL << 45);
  uint32_t flag2 = 0x1;
  float xpixsz = 2.9f;
  float ypixsz = 2.9f;
  uint8_t ioctrol = 0;
  uint8_t bayer = 1;
  uint8_t header_kind = 0;
  uint8_t defres = 0;
  uint8_t defpixelformat = 0;
  std::array<uint16_t, 3> wbgain{256, 256, 256};
  std::array<double, 9> colormatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  uint16_t control_port = 59020;
  uint16_t stream_port = 59021;
  std::vector<uint32_t> flash{0x10000, 0x10000, 0x20000};
  uint32_t erase_block = 65536;
  uint32_t eepromsize = 8192;
  ProfileText model{"NC4K"};
  ProfileText oem{""};
  ProfileText fwver{"1.2.3"};
  ProfileText hwver{"2.0"};
  ProfileText fpgaver{"7"};
  std::array<uint16_t, 4> roifactor{2, 2, 2, 2};
  std::array<uint16_t, 2> roimin{16, 16};
  std::vector<uint16_t> ispoffset{};
  uint32_t vminmargin = 0;
  uint32_t sensorclock = 0;
  uint32_t vminmax = 0;
  std::array<uint32_t, 3> triggertimeout{150, 1000, 3000};
  int32_t extrabytes = 64;
  uint32_t aeinterval = 2;
  double tsclock = 1000.0;
  std::vector<ProfileFrameInfo> frameinfo{{0, 4}, {2, 8}, {1, 16}};
  std::vector<ProfileResolution> res{{.width = 3840, .height = 2160},
                                     {.width = 1920, .height = 1080, .numerator = 2}};
  std::vector<ProfileRange> para{{11, 10, 5000000, 10000},
                                 {12, 100, 5000, 100},
                                 {15, 0, 3, 1}};
  std::vector<uint16_t> multiroi{4, 8, 8, 2, 2};  // revision 2 and later
  ProfileText mcuversion{"m1"};                  // revision 2 and later
  std::vector<uint8_t> extra_formats{};          // revision 3 and later
  std::array<uint8_t, 2> magic{'X', 'W'};
};

// Where each field begins in the encoded body (offset 0 = datagram byte 4), for tests
// that damage one field.
struct DescriptionOffsets {
  size_t sid = 0, pdate = 0, mac = 0, flag = 0, header_kind = 0, flash = 0, erase_block = 0,
         model = 0, frameinfo = 0, res = 0, para = 0, multiroi = 0, magic = 0, end = 0;
};

// The camera's own encoding of its self-description (the body after the header).
std::vector<uint8_t> EncodeDescription(const DescriptionProfile& profile,
                                       DescriptionOffsets* offsets = nullptr);
// A whole discovery reply: 'X', 'W', session 0, 'B', then the description.
std::vector<uint8_t> DiscoveryReply(const DescriptionProfile& profile);

}  // namespace netcamsim
