/*
 * Converts a GUID between its fields, a 16-byte binary layout and hexadecimal text. The binary
 * pair moves values by shifts instead of copying the struct, so the bytes come out the same on any
 * host; the array and span functions wrap that pair. The text pair works on its own big-endian
 * byte array, and one position table serves both formatting and parsing, so the two stay mirror
 * images.
 */
#include "win/guid.h"

namespace win {

void WriteGuid(const GUID& guid, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(guid.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[4 + i] = uint8_t(guid.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[6 + i] = uint8_t(guid.Data3 >> (8 * i));
  for (int i = 0; i < 8; ++i) out[8 + i] = guid.Data4[size_t(i)];
}

GUID ReadGuid(const uint8_t* in) {
  GUID g;
  // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more shifted
  // by 24 would run into the sign bit.
  g.Data1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
            uint32_t(in[3]) << 24;
  g.Data2 = uint16_t(in[4] | in[5] << 8);
  g.Data3 = uint16_t(in[6] | in[7] << 8);
  for (int i = 0; i < 8; ++i) g.Data4[size_t(i)] = in[8 + i];
  return g;
}

std::array<uint8_t, 16> GuidToBytes(const GUID& guid) {
  std::array<uint8_t, 16> out{};
  WriteGuid(guid, out.data());
  return out;
}

std::optional<GUID> GuidFromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < 16) return std::nullopt;
  return ReadGuid(bytes.data());
}

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Text positions (in the bare 36-character form) of the 16 bytes in text order.
constexpr int kBytePos[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

}  // namespace

std::string GuidToString(const GUID& guid) {
  // Text order is big-endian per group: Data1, Data2, Data3, then Data4 bytes.
  uint8_t b[16];
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(guid.Data1 >> (24 - 8 * i));
  b[4] = uint8_t(guid.Data2 >> 8);
  b[5] = uint8_t(guid.Data2);
  b[6] = uint8_t(guid.Data3 >> 8);
  b[7] = uint8_t(guid.Data3);
  for (int i = 0; i < 8; ++i) b[8 + i] = guid.Data4[size_t(i)];

  std::string s(38, '-');
  s.front() = '{';
  s.back() = '}';
  // The added 1 skips the opening brace. Byte 4 has position 9, so its digits land in s[10] and
  // s[11], just after the hyphen that the fill left in s[9].
  for (int i = 0; i < 16; ++i) {
    s[size_t(1 + kBytePos[i])] = kHex[b[i] >> 4];
    s[size_t(2 + kBytePos[i])] = kHex[b[i] & 15];
  }
  return s;
}

std::optional<GUID> GuidFromString(std::string_view text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  } else if (text.size() != 36) {
    return std::nullopt;
  }
  // The digit loop below never looks at these four positions, so a wrong separator has to be
  // caught here.
  for (size_t pos : {8u, 13u, 18u, 23u}) {
    if (text[pos] != '-') return std::nullopt;
  }
  uint8_t b[16];
  for (int i = 0; i < 16; ++i) {
    const int hi = HexValue(text[size_t(kBytePos[i])]);
    const int lo = HexValue(text[size_t(kBytePos[i] + 1)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[i] = uint8_t(hi << 4 | lo);
  }
  GUID g;
  g.Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  g.Data2 = uint16_t(b[4] << 8 | b[5]);
  g.Data3 = uint16_t(b[6] << 8 | b[7]);
  for (int i = 0; i < 8; ++i) g.Data4[size_t(i)] = b[8 + i];
  return g;
}

}  // namespace win
