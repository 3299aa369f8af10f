/*
 * Turns a stored preset blob into current 512-byte records and builds new blobs from such records.
 * Reading goes from length and tag to the model name, the record count and the CRC, and only then
 * converts the records into a fresh vector that replaces the caller's list. The tables of tags,
 * record sizes and byte-range copies are all indexed by version minus one, so their entries must
 * stay in step. Writing uses just the last layout and needs no conversion.
 */
#include "base/plbase/preset_blob.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "base/plbase/byte_fields.h"
#include "win/guid.h"
#include "win/text.h"

namespace ostrel {

namespace {

// The position gives the version number: entry 0 is version 1. Reordering the entries would make
// stored blobs match the wrong layout.
constexpr std::array<win::GUID, kPresetVersionCount> kTags = {{
    {0x46DF005E, 0x5A10, 0x496D, {0xA8, 0xDB, 0x3D, 0x6E, 0xDC, 0x00, 0x74, 0x2D}},
    {0xB510FC6A, 0xD235, 0x45E2, {0x85, 0xE4, 0xE5, 0xE5, 0xEB, 0x39, 0x7F, 0x15}},
    {0xF3EA2626, 0x2CA5, 0x4100, {0x88, 0xB4, 0x05, 0x33, 0x9A, 0xCA, 0x7D, 0x57}},
    {0xDAA4FF31, 0xF63F, 0x4BD8, {0x80, 0x3F, 0x0A, 0xDD, 0xB3, 0x09, 0x14, 0x16}},
    {0x33A78603, 0x4F01, 0x4753, {0x8C, 0xFF, 0x79, 0x82, 0xB7, 0x93, 0xB1, 0xAF}},
    {0x7B7DF5C5, 0xD0F3, 0x4E55, {0xBB, 0x74, 0xB8, 0xAD, 0x97, 0xEE, 0xB2, 0x88}},
    {0xAE84A8CD, 0x517A, 0x4012, {0x85, 0x12, 0x80, 0xE7, 0xCA, 0xA4, 0x32, 0x25}},
    {0x958DEC2A, 0x2D7C, 0x4D85, {0xB4, 0xB5, 0xB7, 0x01, 0xCB, 0xC1, 0x45, 0x5D}},
    {0xFFADEB38, 0x63A4, 0x4D38, {0x89, 0x14, 0x1D, 0xBD, 0x46, 0x9D, 0x32, 0xCB}},
    {0xE921124D, 0xDB59, 0x4BF4, {0x80, 0x73, 0x3B, 0x83, 0x45, 0xAF, 0x01, 0x56}},
    {0x475E4FBF, 0x291B, 0x451C, {0x8A, 0xF3, 0xBC, 0x4F, 0x26, 0xAD, 0xAF, 0xA8}},
    {0xC64206B8, 0x1DE1, 0x4B4E, {0x9A, 0x24, 0x28, 0xD5, 0xF7, 0x35, 0xC0, 0x4B}},
    {0xE62EB917, 0x504C, 0x4A6F, {0xB9, 0x23, 0xC1, 0x22, 0x6C, 0xCD, 0x06, 0x58}},
    {0x261CEAF3, 0x0D57, 0x4E15, {0xAB, 0xA1, 0x83, 0x8B, 0x13, 0x71, 0x9C, 0xD1}},
    {0x9288A062, 0x4C7B, 0x4307, {0xAE, 0xC1, 0x50, 0x56, 0x48, 0x8A, 0xEA, 0x8C}},
}};

// Sizes repeat (versions 4 and 5 both use 400 bytes), so a record's length cannot tell its
// version; the tag does.
constexpr std::array<uint16_t, kPresetVersionCount> kRecordSizes = {
    376, 384, 392, 400, 400, 416, 432, 440, 448, 456, 456, 464, 464, 480, 512};

std::array<PresetVersion, kPresetVersionCount> MakeVersions() {
  std::array<PresetVersion, kPresetVersionCount> out{};
  for (size_t i = 0; i < kPresetVersionCount; ++i) {
    out[i].tag = win::GuidToBytes(kTags[i]);
    // Index 12 is version 13, the last with the short frame.
    out[i].frame = uint16_t(i < 13 ? kPresetFrameShort : kPresetFrameLong);
    out[i].record_size = kRecordSizes[i];
  }
  return out;
}

// One copy of old bytes [from, to] to new offset `dest`.
struct Copy {
  uint16_t from;
  uint16_t to;
  uint16_t dest;
};
// Fixed values written after the copies.
enum class Fixed : uint8_t { None, PipelineOnly, PipelineAndCamera };

// Only the first `count` copies are carried out; the rest of the array is zero-filled.
struct Conversion {
  std::array<Copy, 10> copies;
  uint8_t count;
  Fixed fixed;
};

// Old-record layouts, index v - 1 (version 15 is copied whole). The copies of a
// version repeat its predecessor's where the layout only grew at the end.
constexpr Copy kName{0, 255, 0};
// Example, version 6: old bytes 392..396 land at 440..444, 398..399 at 446..447 and 400..411 at
// 448..459. Byte 397 and the tail from 412 are dropped, and 392..439 stay zero apart from the
// fixed values.
constexpr std::array<Conversion, 14> kConversions = {{
    {{{kName, {256, 367, 256}, {368, 370, 440}}}, 3, Fixed::PipelineAndCamera},
    {{{kName, {256, 375, 256}, {376, 378, 440}}}, 3, Fixed::PipelineAndCamera},
    {{{kName, {256, 375, 256}, {376, 380, 440}, {384, 387, 448}}}, 4, Fixed::PipelineAndCamera},
    {{{kName, {256, 375, 256}, {376, 380, 440}, {384, 387, 448}, {388, 391, 452}, {392, 395, 456}}},
     6, Fixed::PipelineAndCamera},
    {{{kName, {256, 375, 256}, {376, 380, 440}, {384, 387, 448}, {388, 391, 452}, {392, 395, 456},
       {382, 383, 446}}},
     7, Fixed::PipelineAndCamera},
    {{{kName, {256, 391, 256}, {392, 396, 440}, {398, 399, 446}, {400, 411, 448}}}, 5,
     Fixed::PipelineAndCamera},
    {{{kName, {256, 399, 256}, {400, 405, 440}, {406, 407, 446}, {408, 427, 448}}}, 5,
     Fixed::PipelineOnly},
    {{{kName, {256, 407, 256}, {408, 413, 440}, {414, 415, 446}, {416, 435, 448}}}, 5,
     Fixed::PipelineOnly},
    {{{kName, {256, 415, 256}, {416, 421, 440}, {422, 423, 446}, {424, 443, 448}}}, 5,
     Fixed::PipelineOnly},
    {{{kName, {256, 415, 256}, {416, 421, 440}, {422, 423, 446}, {424, 443, 448}, {449, 449, 473}}},
     6, Fixed::PipelineOnly},
    {{{{0, 455, 0}}}, 1, Fixed::None},
    {{{{0, 463, 0}}}, 1, Fixed::None},
    {{{{0, 463, 0}}}, 1, Fixed::None},
    {{{kName, {256, 415, 256}, {416, 421, 440}, {422, 423, 446}, {424, 447, 448}, {448, 451, 472},
       {452, 453, 476}, {454, 458, 478}, {460, 465, 484}, {466, 466, 490}}},
     10, Fixed::None},
}};

// Defaults of the pipeline block (fields at 400 and 408) and of the camera part.
void WriteFixed(PresetRecord& record, Fixed fixed) {
  // Has to run after the copies: versions 8 to 10 also copy old bytes onto 400, and 9 and 10 onto
  // 408..411, which these values replace.
  if (fixed == Fixed::None) return;
  record[400] = 1;
  PutLe32(record.data() + 408, 5);
  // From version 7 on the copies themselves fill 445 and 460..467, so the camera defaults must not
  // overwrite them.
  if (fixed == Fixed::PipelineOnly) return;
  record[445] = 1;
  PutLe32(record.data() + 460, 350000);
  PutLe32(record.data() + 464, 500);
}

// `version` must be 1..15 and `old` must point to a whole record of that version; the caller has
// established both.
void ConvertRecord(size_t version, const uint8_t* old, PresetRecord& out) {
  out.fill(0);
  if (version == kPresetVersionCount) {
    std::memcpy(out.data(), old, kPresetRecordSize);
    // Two pipeline values above 1000 are out of their range: reset them.
    for (size_t offset : {size_t(346), size_t(370)}) {
      // 1000 itself is kept, 1001 becomes 0.
      if (GetLe16(out.data() + offset) > 1000) PutLe16(out.data() + offset, 0);
    }
    return;
  }
  const Conversion& c = kConversions[version - 1];
  for (uint8_t i = 0; i < c.count; ++i) {
    const Copy& copy = c.copies[i];
    // Both ends are included, hence the + 1: 368..370 is three bytes.
    std::memcpy(out.data() + copy.dest, old + copy.from, size_t(copy.to - copy.from + 1));
  }
  WriteFixed(out, c.fixed);
}

std::u16string WithoutSuffix(std::u16string name, std::u16string_view suffix) {
  // A name that is nothing but the suffix is kept, so stripping never produces an empty name from
  // a non-empty one.
  if (name.size() > suffix.size() && std::u16string_view(name).ends_with(suffix)) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

}  // namespace

// Filled by a function that is not constexpr, so static initialisers in other source files must
// not count on it being ready.
const std::array<PresetVersion, kPresetVersionCount> kPresetVersions = MakeVersions();

uint32_t Crc32Update(uint32_t crc, const uint8_t* bytes, size_t length) {
  // zlib's crc32 is the reflected 0xEDB88320 step with the inversions built in.
  while (length > 0) {
    // zlib takes the length as uInt, which can be narrower than size_t, so a long buffer goes in
    // pieces of at most 1 GiB, each continuing the last value.
    const uInt chunk = uInt(std::min<size_t>(length, 1u << 30));
    crc = uint32_t(::crc32(crc, bytes, chunk));
    bytes += chunk;
    length -= chunk;
  }
  return crc;
}

std::u16string StripUsbSuffix(std::u16string_view name) {
  return WithoutSuffix(WithoutSuffix(std::u16string(name), u"(USB2.0)"), u"(USB3.0)");
}

int32_t CheckPresetModelName(std::u16string_view blob_name, std::u16string_view key) {
  if (blob_name == key) return 0;
  // The white-balance mark stands after the USB suffix, as in "Cam(USB3.0)@WBRGB", so it must go
  // first or the USB suffix would not be at the end. Names that differ in both give the USB code.
  const std::u16string blob_plain = WithoutSuffix(std::u16string(blob_name), u"@WBRGB");
  const std::u16string key_plain = WithoutSuffix(std::u16string(key), u"@WBRGB");
  if (blob_plain == key_plain) return kPresetOtherWbMode;
  if (StripUsbSuffix(blob_plain) == StripUsbSuffix(key_plain)) return kPresetOtherUsbVariant;
  return kPresetOtherProduct;
}

int32_t ReadPresetBlob(std::span<const uint8_t> blob, std::u16string_view key,
                       std::vector<PresetRecord>& list) {
  // Also guards the tag comparison below, which reads 16 bytes without looking at the blob's size.
  if (blob.size() < kPresetFrameShort) return kPresetBadFormat;
  size_t version = 0;
  for (size_t i = 0; i < kPresetVersionCount; ++i) {
    if (std::equal(kPresetVersions[i].tag.begin(), kPresetVersions[i].tag.end(), blob.begin())) {
      version = i + 1;
      break;
    }
  }
  if (version == 0) return kPresetBadFormat;
  const PresetVersion& v = kPresetVersions[version - 1];
  // The long frame's name field reaches byte 144: a blob too short for it is
  // refused before the name is read.
  if (blob.size() < v.frame) return kPresetBadFormat;
  // The name never reads past its field: one that fills it has no terminator.
  const size_t name_units = (v.frame - 20) / 2;  // 64 or 32
  const int32_t name_check = CheckPresetModelName(
      win::ReadUtf16Le(blob.subspan(16, 2 * name_units)), key);
  // Comes before the record-length and CRC checks, so a damaged blob of another model reports the
  // model.
  if (name_check != 0) return name_check;
  const size_t body = blob.size() - v.frame;
  // An empty body passes and gives zero records.
  if (body % v.record_size != 0) return kPresetBadFormat;
  const size_t count = body / v.record_size;
  const uint32_t stored = GetLe32(blob.data() + blob.size() - 4);
  if (Crc32Update(0, blob.data(), blob.size() - 4) != stored) return kPresetBadFormat;

  std::vector<PresetRecord> records(count);
  // The frame size counts the CRC behind the records, so they start 4 bytes earlier: at 80 or 144.
  const uint8_t* first = blob.data() + (v.frame - 4);
  for (size_t i = 0; i < count; ++i) ConvertRecord(version, first + i * v.record_size, records[i]);
  // The first write to `list`, after the last check that can refuse the blob.
  list = std::move(records);
  return 0;
}

std::vector<uint8_t> WritePresetBlob(std::span<const PresetRecord> records, std::u16string_view key) {
  std::vector<uint8_t> blob(kPresetFrameLong + kPresetRecordSize * records.size(), 0);
  const PresetVersion& v = kPresetVersions.back();
  std::copy(v.tag.begin(), v.tag.end(), blob.begin());
  win::WriteUtf16LeField(key, std::span<uint8_t>(blob.data() + 16, 128));
  for (size_t i = 0; i < records.size(); ++i) {
    std::memcpy(blob.data() + 144 + i * kPresetRecordSize, records[i].data(), kPresetRecordSize);
  }
  // Must come last, since the checksum covers the tag, the name and the records.
  PutLe32(blob.data() + blob.size() - 4, Crc32Update(0, blob.data(), blob.size() - 4));
  return blob;
}

}  // namespace ostrel
