/*
 * Checks the preset codec against a second description of the format. Blobs come from the test
 * writer's `Blob::Bytes`, go through `ReadPresetBlob`, and are compared byte by byte with what
 * `Expected` derives from the move table in `LayoutOf`. That table repeats the codec's own, so a
 * layout change has to be made in both. Further tests cover the refusal codes and their order, the
 * limits of the bounded values, the round trip through `WritePresetBlob` and the name suffix
 * rules.
 */
#include "base/plbase/preset_blob.h"
#include "base/plbase/preset_blob_test_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace preset_testing;

uint32_t Le32(const PresetRecord& r, size_t at) {
  return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

TEST(PresetCrc, CheckValueOfTheNineDigits) {
  const char* digits = "123456789";
  // 0xCBF43926 is the well-known CRC-32 check value for these nine characters.
  EXPECT_EQ(Crc32Update(0, reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
  // Fed in two pieces, the running value gives the same.
  const uint32_t part = Crc32Update(0, reinterpret_cast<const uint8_t*>(digits), 4);
  EXPECT_EQ(Crc32Update(part, reinterpret_cast<const uint8_t*>(digits) + 4, 5), 0xCBF43926u);
}

TEST(PresetTags, StoredInBinaryOrder) {
  // The first three GUID groups are stored little-endian, so 46DF005E becomes 5E 00 DF 46; the
  // last eight bytes keep their text order.
  const std::array<uint8_t, 16> v1 = {0x5E, 0x00, 0xDF, 0x46, 0x10, 0x5A, 0x6D, 0x49,
                                      0xA8, 0xDB, 0x3D, 0x6E, 0xDC, 0x00, 0x74, 0x2D};
  EXPECT_EQ(kPresetVersions[0].tag, v1);
  for (int v = 1; v <= 15; ++v) EXPECT_EQ(kPresetVersions[size_t(v) - 1].tag, TagBytes(v)) << v;
}

// Where the old layouts put each byte of the current record: "old a-b -> c".
struct Move {
  size_t a, b, c;
};
// The levels of `fixed` build on each other: 2 includes what 1 writes.
struct Layout {
  std::vector<Move> moves;
  int fixed;  // 0 none, 1 pipeline defaults (400, 408), 2 those and the camera defaults
};
// Both ends of a move are included. Version 14 shows the gaps: old byte 459 is skipped, so
// 454..458 go to 478..482, 460..465 to 484..489, and 483 stays zero.
Layout LayoutOf(int v) {
  const Move name{0, 255, 0};
  switch (v) {
    case 1: return {{name, {256, 367, 256}, {368, 370, 440}}, 2};
    case 2: return {{name, {256, 375, 256}, {376, 378, 440}}, 2};
    case 3: return {{name, {256, 375, 256}, {376, 380, 440}, {384, 387, 448}}, 2};
    case 4: return {{name, {256, 375, 256}, {376, 380, 440}, {384, 387, 448}, {388, 391, 452}, {392, 395, 456}}, 2};
    case 5:
      return {{name, {256, 375, 256}, {376, 380, 440}, {384, 387, 448}, {388, 391, 452}, {392, 395, 456},
               {382, 383, 446}},
              2};
    case 6: return {{name, {256, 391, 256}, {392, 396, 440}, {398, 399, 446}, {400, 411, 448}}, 2};
    case 7: return {{name, {256, 399, 256}, {400, 405, 440}, {406, 407, 446}, {408, 427, 448}}, 1};
    case 8: return {{name, {256, 407, 256}, {408, 413, 440}, {414, 415, 446}, {416, 435, 448}}, 1};
    case 9: return {{name, {256, 415, 256}, {416, 421, 440}, {422, 423, 446}, {424, 443, 448}}, 1};
    case 10:
      return {{name, {256, 415, 256}, {416, 421, 440}, {422, 423, 446}, {424, 443, 448}, {449, 449, 473}}, 1};
    case 11: return {{{0, 455, 0}}, 0};
    case 12:
    case 13: return {{{0, 463, 0}}, 0};
    case 14:
      return {{name, {256, 415, 256}, {416, 421, 440}, {422, 423, 446}, {424, 447, 448}, {448, 451, 472},
               {452, 453, 476}, {454, 458, 478}, {460, 465, 484}, {466, 466, 490}},
              0};
    default: return {{{0, 511, 0}}, 0};
  }
}

// Starts from zeros, so a byte that no move or default reaches is expected to be 0 and stray
// writes by the codec show up.
PresetRecord Expected(int v, const std::vector<uint8_t>& old) {
  PresetRecord r{};
  const Layout layout = LayoutOf(v);
  for (const Move& m : layout.moves) {
    for (size_t k = m.a; k <= m.b; ++k) r[m.c + (k - m.a)] = old[k];
  }
  auto put32 = [&r](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) r[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  // Applied after the moves, because in versions 9 and 10 the block move also covers 400 and
  // 408..411.
  if (layout.fixed >= 1) {
    r[400] = 1;
    put32(408, 5);
  }
  if (layout.fixed == 2) {
    r[445] = 1;
    put32(460, 350000);
    put32(464, 500);
  }
  // The pattern record puts 3565 at 346 and 62933 at 370, so the all-versions test passes through
  // this reset for both fields.
  if (v == 15) {
    for (size_t at : {size_t(346), size_t(370)}) {
      if ((r[at] | r[at + 1] << 8) > 1000) r[at] = r[at + 1] = 0;
    }
  }
  return r;
}

// Pattern bytes from 256 on are odd and so never zero, which makes a skipped copy visible. The two
// records differ only in their names, so the second one shows that the reader steps by the right
// record size.
TEST(PresetBlobRead, EveryVersionConvertsEveryRecord) {
  for (int v = 1; v <= 15; ++v) {
    Blob blob;
    blob.version = v;
    blob.records = {PatternRecord(kSizes[v - 1], u"first"), PatternRecord(kSizes[v - 1], u"second")};
    std::vector<PresetRecord> list;
    ASSERT_EQ(ReadPresetBlob(blob.Bytes(), u"TestCam", list), 0) << v;
    ASSERT_EQ(list.size(), 2u) << v;
    for (size_t i = 0; i < 2; ++i) {
      const PresetRecord want = Expected(v, blob.records[i]);
      for (size_t k = 0; k < kPresetRecordSize; ++k) {
        ASSERT_EQ(list[i][k], want[k]) << "version " << v << " record " << i << " offset " << k;
      }
    }
  }
}

TEST(PresetBlobRead, VersionOneDefaultsAreSpelledOut) {
  Blob blob;
  blob.version = 1;
  // Behind the name the old record is all zero, so the nonzero values checked below can come only
  // from the converter's defaults.
  std::vector<uint8_t> old(376, 0);
  old[0] = 'a';
  blob.records = {old};
  std::vector<PresetRecord> list;
  ASSERT_EQ(ReadPresetBlob(blob.Bytes(), u"TestCam", list), 0);
  EXPECT_EQ(Le32(list[0], 460), 350000u);
  EXPECT_EQ(Le32(list[0], 464), 500u);
  EXPECT_EQ(list[0][445], 1);
  EXPECT_EQ(list[0][400], 1);
  EXPECT_EQ(Le32(list[0], 408), 5u);
}

TEST(PresetBlobRead, CurrentVersionResetsOutOfRangeValues) {
  struct Case {
    uint16_t stored;
    uint16_t want;
  };
  // 1001 is the first value to be reset and 1000 the last to be kept.
  for (const Case c : {Case{1001, 0}, Case{1000, 1000}, Case{0, 0}}) {
    std::vector<uint8_t> r(512, 0);
    r[0] = 'x';
    r[346] = uint8_t(c.stored);
    r[347] = uint8_t(c.stored >> 8);
    r[370] = uint8_t(c.stored);
    r[371] = uint8_t(c.stored >> 8);
    Blob blob;
    // `Blob` defaults to version 15, the one layout whose values are bounded on reading.
    blob.records = {r};
    std::vector<PresetRecord> list;
    ASSERT_EQ(ReadPresetBlob(blob.Bytes(), u"TestCam", list), 0);
    EXPECT_EQ(list[0][346] | list[0][347] << 8, c.want) << c.stored;
    EXPECT_EQ(list[0][370] | list[0][371] << 8, c.want) << c.stored;
  }
}

TEST(PresetBlobRead, RefusalsLeaveTheListAsItWas) {
  Blob good;
  good.records = {std::vector<uint8_t>(512, 1)};
  const std::vector<uint8_t> ok = good.Bytes();

  std::vector<uint8_t> bad_crc = ok;
  // Byte 200 lies in the record, which starts at 144, so tag, name and length still pass and only
  // the CRC can refuse the blob.
  bad_crc[200] ^= 0x40;
  // 83 bytes is one less than the shortest frame.
  std::vector<uint8_t> short_blob(ok.begin(), ok.begin() + 83);
  std::vector<uint8_t> unknown_tag = ok;
  unknown_tag[3] ^= 0xFF;
  Blob wrong_length;
  wrong_length.version = 2;
  // 376 is not a multiple of version 2's 384 bytes, so the body length is refused although the CRC
  // is right.
  wrong_length.records = {std::vector<uint8_t>(376, 1)};  // a version-1 record in a version-2 blob
  Blob long_frame_cut;
  long_frame_cut.version = 15;
  std::vector<uint8_t> cut = long_frame_cut.Bytes();
  // 100 bytes pass the first length check of 84 and the tag matches, so the refusal comes from the
  // check against the 148-byte frame.
  cut.resize(100);  // a long-frame tag with fewer bytes than its name field needs

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::u16string key;
    int32_t want;
  };
  auto named = [](std::u16string name) {
    Blob b;
    b.name = std::move(name);
    b.records = {std::vector<uint8_t>(512, 1)};
    return b.Bytes();
  };
  const Case cases[] = {
      {"crc", bad_crc, u"TestCam", kPresetBadFormat},
      {"short", short_blob, u"TestCam", kPresetBadFormat},
      {"tag", unknown_tag, u"TestCam", kPresetBadFormat},
      {"length", wrong_length.Bytes(), u"TestCam", kPresetBadFormat},
      {"cut long frame", cut, u"TestCam", kPresetBadFormat},
      {"other product", named(u"Other"), u"TestCam", kPresetOtherProduct},
      {"white balance", named(u"TestCam@WBRGB"), u"TestCam", kPresetOtherWbMode},
      {"usb variant", named(u"Cam(USB3.0)"), u"Cam(USB2.0)", kPresetOtherUsbVariant},
      {"both", named(u"Cam(USB3.0)@WBRGB"), u"Cam(USB2.0)", kPresetOtherUsbVariant},
  };
  for (const Case& c : cases) {
    // Three records and a marker byte tell an untouched list from one that was cleared, resized or
    // refilled.
    std::vector<PresetRecord> list(3);
    list[1][0] = 'k';
    EXPECT_EQ(ReadPresetBlob(c.bytes, c.key, list), c.want) << c.what;
    ASSERT_EQ(list.size(), 3u) << c.what;
    EXPECT_EQ(list[1][0], 'k') << c.what;
  }
}

TEST(PresetBlobRead, DamagedBlobOfAnotherModelReportsTheModel) {
  Blob b;
  b.name = u"Other";
  b.records = {std::vector<uint8_t>(512, 1)};
  std::vector<uint8_t> bytes = b.Bytes();
  // Byte 300 is record data, so the name is intact; the expected code holds only while the reader
  // compares names before it checks the CRC.
  bytes[300] ^= 1;  // CRC now wrong
  std::vector<PresetRecord> list;
  EXPECT_EQ(ReadPresetBlob(bytes, u"TestCam", list), kPresetOtherProduct);
}

TEST(PresetBlobRead, NameFillingItsFieldIsReadWithinTheField) {
  // 32 units without a terminator in a short frame: the name ends at the field.
  Blob b;
  b.version = 3;
  b.name = std::u16string(32, u'N');
  b.records = {std::vector<uint8_t>(392, 0)};
  std::vector<uint8_t> bytes = b.Bytes();
  std::vector<PresetRecord> list;
  EXPECT_EQ(ReadPresetBlob(bytes, std::u16string(32, u'N'), list), 0);
  // A key one unit longer than the field cannot equal the 32 units read, and with no suffix to
  // strip it counts as another product.
  EXPECT_EQ(ReadPresetBlob(bytes, std::u16string(33, u'N'), list), kPresetOtherProduct);
}

TEST(PresetBlobRead, EmptyCurrentBlobIsAnEmptyList) {
  Blob b;
  // Starts with two records so that success must empty the list; a refusal would leave both.
  std::vector<PresetRecord> list(2);
  EXPECT_EQ(ReadPresetBlob(b.Bytes(), u"TestCam", list), 0);
  EXPECT_TRUE(list.empty());
}

TEST(PresetBlobWrite, WritesTheCurrentVersionThatReadsBack) {
  std::vector<PresetRecord> records(2);
  records[0].fill(0x11);
  records[1].fill(0x22);
  // Left at 0x11 or 0x22, these fields would hold 4369 or 8738, and the reader would reset them to
  // 0 and break the comparison of `back` with `records`.
  records[0][346] = records[0][347] = 0;  // keep in range
  records[0][370] = records[0][371] = 0;
  records[1][346] = records[1][347] = 0;
  records[1][370] = records[1][371] = 0;
  const std::vector<uint8_t> blob = WritePresetBlob(records, u"TestCam@WBRGB");
  ASSERT_EQ(blob.size(), 148u + 2 * 512);
  EXPECT_TRUE(std::equal(blob.begin(), blob.begin() + 16, TagBytes(15).begin()));
  EXPECT_EQ(blob[16], 'T');
  // The trailer is compared with the test writer's bitwise CRC, so this does not rest on the
  // library's own checksum.
  EXPECT_EQ(SlowCrc(blob, blob.size() - 4),
            uint32_t(blob[blob.size() - 4]) | uint32_t(blob[blob.size() - 3]) << 8 |
                uint32_t(blob[blob.size() - 2]) << 16 | uint32_t(blob[blob.size() - 1]) << 24);
  std::vector<PresetRecord> back;
  ASSERT_EQ(ReadPresetBlob(blob, u"TestCam@WBRGB", back), 0);
  EXPECT_EQ(back, records);
}

TEST(PresetNames, UsbSuffixes) {
  struct Case {
    std::u16string in, out;
  };
  // The two suffixes are tried once each, (USB2.0) first. With (USB3.0) at the end the first try
  // finds nothing, so a (USB2.0) before it stays.
  const Case cases[] = {
      {u"(USB2.0)", u"(USB2.0)"},          // exactly the suffix: kept
      {u"Cam(USB2.0)", u"Cam"},
      {u"Cam(USB3.0)", u"Cam"},
      {u"Cam(USB3.0)(USB2.0)", u"Cam"},    // both, second first
      {u"Cam(USB2.0)(USB3.0)", u"Cam(USB2.0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripUsbSuffix(c.in), c.out);
}

}  // namespace
}  // namespace ostrel
