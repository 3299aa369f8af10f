// Object records written byte by byte for tests and fuzz seeds, apart from the code
// under test: the base part and a point record at any format version.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrix::measure_test {

struct PointRecordFields {
  int32_t kind = 0;
  int32_t left = 10, top = 20, right = 10, bottom = 20;
  int32_t bPen = 1;
  uint32_t penStyle = 2;
  int32_t penWidthX = 3, penWidthY = 4;
  uint32_t penColor = 0x00123456;
  int32_t bBrush = 1;
  uint32_t brushStyle = 5, brushColor = 0x00ABCDEF, hatch = 0xDEADBEEF;
  uint8_t legacyItem = 11;
  int32_t offsetX = -7, offsetY = 9;
  std::u16string name = u"Sample";
  uint8_t labelpos = 3;
  uint64_t labelMix = 0x802 | 0x4;
  std::vector<std::string> keys;
  uint32_t labelColor = 0x00FF8000;
  int32_t len = 12;
};

inline std::span<const uint8_t> AsSpan(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}

// The base part after size and kind as the format version `version` lays it out.
inline std::string BaseRecordBody(int version, const PointRecordFields& f) {
  std::string body;
  for (const int32_t v : {f.left, f.top, f.right, f.bottom, f.bPen}) PutU32(body, uint32_t(v));
  PutU32(body, f.penStyle);
  PutU32(body, uint32_t(f.penWidthX));
  PutU32(body, uint32_t(f.penWidthY));
  PutU32(body, f.penColor);
  PutU32(body, uint32_t(f.bBrush));
  PutU32(body, f.brushStyle);
  PutU32(body, f.brushColor);
  PutU32(body, f.hatch);
  if (version >= 4) {
    body.push_back(char(f.legacyItem));
    PutU32(body, uint32_t(f.offsetX));
    PutU32(body, uint32_t(f.offsetY));
    for (size_t i = 0; i < 64; ++i) {
      const char16_t u = i < f.name.size() ? f.name[i] : u'\0';
      body.push_back(char(uint8_t(u)));
      body.push_back(char(uint8_t(u >> 8)));
    }
  }
  if (version >= 11) body.push_back(char(f.labelpos));
  if (version >= 15) {
    PutU32(body, uint32_t(f.labelMix));
    PutU32(body, uint32_t(f.labelMix >> 32));
  }
  if (version >= 20) {
    body.push_back(char(uint8_t(f.keys.size())));
    for (const std::string& k : f.keys) {
      body.push_back(char(uint8_t(k.size())));
      body += k;
    }
  }
  if (version >= 21) PutU32(body, f.labelColor);
  return body;
}

// A whole record: size, kind, the base part and a shape's own `tail`.
inline std::string RecordWithTail(int version, const PointRecordFields& f, const std::string& tail) {
  const std::string body = BaseRecordBody(version, f) + tail;
  std::string record;
  PutU32(record, uint32_t(8 + body.size()));
  PutU32(record, uint32_t(f.kind));
  return record + body;
}

// The record as the format version `version` lays it out.
inline std::string PointRecordBytes(int version, const PointRecordFields& f) {
  std::string len;
  PutU32(len, uint32_t(f.len));
  return RecordWithTail(version, f, len);
}

}  // namespace kestrix::measure_test
