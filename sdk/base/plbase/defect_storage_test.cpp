#include "base/plbase/defect_storage.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// ---- A writer of defect storage, apart from the reader -------------------------------------

struct Body {
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
  // One group of first-part entries sharing the high bytes.
  void Group(uint8_t xh, uint8_t yh, const std::vector<uint8_t>& xl, const std::vector<uint8_t>& yl) {
    U8(xh);
    U8(yh);
    U16(uint16_t(xl.size()));
    for (uint8_t y : yl) U8(y);
    for (uint8_t x : xl) U8(x);
  }
};

std::vector<uint8_t> Compress(const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(body.size() * 2 + 600);
  unsigned int n = unsigned(out.size());
  std::vector<uint8_t> src = body;
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &n, reinterpret_cast<char*>(src.data()),
                                     unsigned(src.size()), 9, 0, 0),
            BZ_OK);
  out.resize(n);
  return out;
}

// The storage: L, '2', U, compressed body, then an optional serial number.
std::vector<uint8_t> Storage(const std::vector<uint8_t>& body, const std::string& sn = "") {
  const std::vector<uint8_t> z = Compress(body);
  Body s;
  s.U32(uint32_t(9 + z.size()));
  s.U8('2');
  s.U32(uint32_t(body.size()));
  s.bytes.insert(s.bytes.end(), z.begin(), z.end());
  if (!sn.empty()) {
    std::vector<uint8_t> field(32, 0);
    std::memcpy(field.data(), sn.data(), std::min<size_t>(sn.size(), 32));
    s.bytes.insert(s.bytes.end(), field.begin(), field.end());
  }
  return s.bytes;
}

struct Lists {
  CameraDefectList l[kDefectTableSlots] = {};
  ~Lists() { FreeDefectLists(l, kDefectTableSlots); }
};

TEST(DefectBody, FirstPartUsesFactor255) {
  Body b;
  b.U8('2');
  b.U16(1);
  b.U32(3);
  b.Group(1, 0, {0, 5}, {7, 8});  // x = 255, 260; y = 7, 8
  b.Group(0, 2, {9}, {1});        // x = 9, y = 511
  b.U8(0xEE);                     // trailing bytes after the tables are ignored
  Lists lists;
  ASSERT_TRUE(ParseDefectBody(b.bytes, 1, false, lists.l));
  ASSERT_EQ(lists.l[0].Count, 3);
  const DefectEntry* e = lists.l[0].Entries;
  EXPECT_EQ(e[0].x, 255);
  EXPECT_EQ(e[0].y, 7);
  EXPECT_EQ(e[1].x, 260);
  EXPECT_EQ(e[2].x, 9);
  EXPECT_EQ(e[2].y, 511);
  EXPECT_EQ(e[2].kind, 0);
}

TEST(DefectBody, VersionThreeAndFourParts) {
  Body b;
  b.U8('4');
  b.U16(2);
  // Table 0: one first-part entry, one 13-byte entry, one 7-byte entry.
  b.U32(1);
  b.Group(0, 0, {3}, {4});
  b.U32(1);
  b.U16(uint16_t(-2));  // x
  b.U16(10);            // y
  b.U16(0x1122);
  b.U16(0x3344);
  b.U32(0x55667788);
  b.U8(9);              // kind
  b.U32(1);
  b.U16(0xABCD);        // first 16-bit value
  b.U16(20);
  b.U16(21);
  b.U8(1);              // kind - 6
  // Table 1: only its first part; both later counts 0.
  b.U32(0);
  b.U32(0);
  b.U32(0);
  Lists lists;
  ASSERT_TRUE(ParseDefectBody(b.bytes, 2, true, lists.l));
  ASSERT_EQ(lists.l[0].Count, 3);
  const DefectEntry* e = lists.l[0].Entries;
  EXPECT_EQ(e[1].x, -2);
  EXPECT_EQ(e[1].y, 10);
  uint16_t first = 0;
  std::memcpy(&first, reinterpret_cast<const uint8_t*>(&e[1]) + 4, 2);
  EXPECT_EQ(first, 0x1122);
  EXPECT_EQ(e[1].kind, 9);
  EXPECT_EQ(e[2].x, 20);
  EXPECT_EQ(e[2].y, 21);
  std::memcpy(&first, reinterpret_cast<const uint8_t*>(&e[2]) + 4, 2);
  EXPECT_EQ(first, 0xABCD);
  EXPECT_EQ(e[2].kind, 7);
  EXPECT_EQ(lists.l[1].Count, 0);
  // Bin/skip models pair tables with resolutions.
  EXPECT_EQ(lists.l[1].ResIndex, 1);
  EXPECT_EQ(lists.l[1].Res, 0);
}

TEST(DefectBody, VersionTwoIgnoresLaterParts) {
  Body b;
  b.U8('2');
  b.U16(1);
  b.U32(1);
  b.Group(0, 0, {1}, {1});
  b.U32(1);  // would be a version-3 count
  Lists lists;
  ASSERT_TRUE(ParseDefectBody(b.bytes, 1, false, lists.l));
  EXPECT_EQ(lists.l[0].Count, 1);
}

TEST(DefectBody, CorruptBodiesAreRefusedWithoutAllocatingTheirCounts) {
  auto head = [](char version, uint16_t tables) {
    Body b;
    b.U8(uint8_t(version));
    b.U16(tables);
    return b;
  };
  Body huge = head('4', 1);
  huge.U32(0xFFFFF);  // the largest count, with no bytes behind it
  Body over_limit = head('2', 1);
  over_limit.U32(0x100000);
  Body overflow = head('2', 1);
  overflow.U32(1);
  overflow.Group(0, 0, {1, 2}, {1, 2});
  Body truncated = head('2', 1);
  truncated.U32(2);
  truncated.Group(0, 0, {1, 2}, {1, 2});
  truncated.bytes.pop_back();
  Body v3_huge = head('3', 1);
  v3_huge.U32(0);
  v3_huge.U32(0xFFFFF);
  Body v4_short = head('4', 1);
  v4_short.U32(0);
  v4_short.U32(0);
  v4_short.U32(2);
  for (int i = 0; i < 10; ++i) v4_short.U8(0);  // two entries need 14
  Body bad_version = head('5', 1);
  Body wrong_count = head('2', 3);

  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  };
  const Case cases[] = {
      {"count beyond the bytes", huge.bytes},  {"count above limit", over_limit.bytes},
      {"group overflow", overflow.bytes},      {"truncated group", truncated.bytes},
      {"v3 count beyond the bytes", v3_huge.bytes}, {"v4 entries cut", v4_short.bytes},
      {"version", bad_version.bytes},          {"table count", wrong_count.bytes},
  };
  for (const Case& c : cases) {
    Lists lists;
    EXPECT_FALSE(ParseDefectBody(c.body, 1, false, lists.l)) << c.what;
    EXPECT_EQ(lists.l[0].Entries, nullptr) << c.what;
    EXPECT_EQ(lists.l[0].Count, 0) << c.what;
  }
}

TEST(DefectStorage, DecompressesAndParses) {
  Body b;
  b.U8('3');
  b.U16(1);
  b.U32(1);
  b.Group(2, 3, {4}, {5});
  b.U32(0);
  const std::vector<uint8_t> s = Storage(b.bytes);
  Lists lists;
  ASSERT_TRUE(PlbOnReadDefectV2(s.data() + 4, uint32_t(s.size()), uint32_t(s.size()), 1, false, lists.l));
  ASSERT_EQ(lists.l[0].Count, 1);
  EXPECT_EQ(lists.l[0].Entries[0].x, 2 * 255 + 4);
  EXPECT_EQ(lists.l[0].Entries[0].y, 3 * 255 + 5);
}

TEST(DefectStorage, RefusesLyingLengthsAndBadStreams) {
  Body b;
  b.U8('2');
  b.U16(1);
  b.U32(0);
  std::vector<uint8_t> s = Storage(b.bytes);
  const uint32_t n = uint32_t(s.size());
  Lists lists;
  // U larger than 32 times the storage.
  std::vector<uint8_t> big = s;
  big[5] = 0xFF;
  big[6] = 0xFF;
  big[7] = 0xFF;
  EXPECT_FALSE(PlbOnReadDefectV2(big.data() + 4, n, n, 1, false, lists.l));
  // U different from what the stream gives.
  std::vector<uint8_t> off = s;
  off[5] = uint8_t(off[5] + 1);
  EXPECT_FALSE(PlbOnReadDefectV2(off.data() + 4, n, n, 1, false, lists.l));
  // A damaged stream.
  std::vector<uint8_t> bad = s;
  bad[12] ^= 0xFF;
  EXPECT_FALSE(PlbOnReadDefectV2(bad.data() + 4, n, n, 1, false, lists.l));
}

TEST(SerialNumber, Validation) {
  struct Case {
    std::string text;
    int32_t want;
  };
  const Case cases[] = {
      {"AB991231235959" "0123456789ABCDEFG", 31},
      {"AB991331235959" "0123456789ABCDEFG", 0},  // month 13
      {"AB101231235959" "0123456789ABCDEFG", 0},  // year 10
      {"AB991231235959" "0123456789ABCDEFg", 0},  // lower-case tail
      {"aB991231235959" "0123456789ABCDEFG", 0},  // first two not capitals
      {"xx240102ABCDEFGHI", 17},
      {"xxABCDEFGHIJKLMNO", 0},                   // no numbers after two characters
      {"SHORT", 0},
      {std::string("AB99\x01", 5), 0},            // not printable
  };
  for (const Case& c : cases) {
    uint8_t field[32] = {};
    std::memcpy(field, c.text.data(), std::min<size_t>(c.text.size(), 32));
    EXPECT_EQ(ValidateSN(field), c.want) << c.text;
  }
}

}  // namespace
}  // namespace ostrel
