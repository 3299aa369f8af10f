/*
 * Tests record reading and writing against byte strings that PointRecordBytes builds independently
 * of the code under test. Reading is checked per format version, for damaged input and for
 * consecutive records; writing is checked by comparing the output with the bytes first read. The
 * fixture supplies the default label settings and the calculations k1 and k2, on which the
 * expected masks, colours and keys depend.
 */
#include "object_record.h"

#include <gtest/gtest.h>

#include "point_object.h"
#include "test_message_sink.h"
#include "xlate_qt.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::PointRecordBytes;
using measure_test::PointRecordFields;

// The span only points into the string, so the string has to outlive it.
std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

class RecordTest : public ::testing::Test {
 protected:
  RecordTest() {
    // These two defaults show through where a record version does not store the field: the mask in
    // version 3, the colour up to version 20.
    f_.state.defaults[TypeKey::POINT].labelMix = 0x2;
    f_.state.defaults.Label_Color = 0x000000FF;
    f_.state.presets.CustomCalculationList = std::vector<CustomCalculation>{};
    // Only these two keys are known, so any other key stored in a record should be dropped on
    // reading.
    for (const char* guid : {"k1", "k2"}) {
      CustomCalculation c;
      c.guid = guid;
      c.objectType = 2;
      f_.state.presets.CustomCalculationList->push_back(c);
    }
  }
  // Reports as consumed how far ReadObjectRecord moved the span, which is 0 when it refuses the
  // record.
  std::unique_ptr<Mobj> Read(const std::string& bytes, int version, size_t* consumed = nullptr) {
    std::span<const uint8_t> data = Span(bytes);
    std::unique_ptr<Mobj> o = ReadObjectRecord(data, uint8_t(version), f_.layer);
    if (consumed != nullptr) *consumed = bytes.size() - data.size();
    return o;
  }
  MeasureFixture f_;
};

// One record to build and the fields that should come out of it. The first three members are
// input, the rest is expected.
struct VersionCase {
  int version;
  bool withKeys;
  uint8_t legacyItem;
  // Expected.
  QString name;
  QPoint offset;
  uint8_t labelpos;
  uint64_t labelMix;
  std::vector<std::string> keys;
  uint32_t labelColor;
};

TEST_F(RecordTest, EachFormatVersionReadsItsFields) {
  // The survivors keep their stored order, k2 before k1, although the calculations are defined the
  // other way round. The unknown key and the empty one vanish.
  const std::vector<std::string> stored = {"k2", "gone", "", "k1"};
  const std::vector<std::string> kept = {"k2", "k1"};
  constexpr uint32_t kDefaultColour = 0x000000FF;
  // The rows step over the versions at which fields begin to count: name and offset at 4, labelpos
  // at 11, the stored mask at 15, keys at 20 and the colour at 21. From 4 to 14 the mask comes
  // from the legacy item instead: 11 gives 1 << 11 = 0x800, and 0 gives no bit at all. The last
  // row shows that the legacy item no longer matters in version 22.
  const std::vector<VersionCase> cases = {
      {3, false, 11, "", {0, 0}, 0, 0x2, {}, kDefaultColour},
      {4, false, 11, "Sample", {-7, 9}, 0, 0x800, {}, kDefaultColour},
      {10, false, 0, "Sample", {-7, 9}, 0, 0, {}, kDefaultColour},
      {11, false, 11, "Sample", {-7, 9}, 3, 0x800, {}, kDefaultColour},
      {14, false, 0, "Sample", {-7, 9}, 3, 0, {}, kDefaultColour},
      {15, false, 11, "Sample", {-7, 9}, 3, 0x802, {}, kDefaultColour},
      {19, false, 11, "Sample", {-7, 9}, 3, 0x802, {}, kDefaultColour},
      {20, true, 11, "Sample", {-7, 9}, 3, 0x802, kept, kDefaultColour},
      {20, false, 11, "Sample", {-7, 9}, 3, 0x802, {}, kDefaultColour},
      {21, true, 11, "Sample", {-7, 9}, 3, 0x802, kept, 0x00FF8000},
      {22, true, 11, "Sample", {-7, 9}, 3, 0x802, kept, 0x00FF8000},
      {22, false, 0, "Sample", {-7, 9}, 3, 0x802, {}, 0x00FF8000},
  };
  for (const VersionCase& c : cases) {
    PointRecordFields fields;
    fields.legacyItem = c.legacyItem;
    if (c.withKeys) fields.keys = stored;
    const std::string bytes = PointRecordBytes(c.version, fields);
    size_t consumed = 0;
    const std::unique_ptr<Mobj> o = Read(bytes, c.version, &consumed);
    ASSERT_NE(o, nullptr) << c.version;
    // The cast shows that the factory chose the class that belongs to kind 0.
    const auto* p = dynamic_cast<const Point*>(o.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(p->kind, 0);
    EXPECT_EQ(p->bounds.left, 10);
    EXPECT_EQ(p->bounds.bottom, 20);
    EXPECT_EQ(p->bPen, 1);
    EXPECT_EQ(p->logpen, (LOGPEN{2, 3, 4, 0x00123456}));
    EXPECT_EQ(p->bBrush, 1);
    EXPECT_EQ(p->logbrush, (LOGBRUSH{5, 0x00ABCDEF, 0xDEADBEEFu}));
    EXPECT_EQ(p->len, 12);
    EXPECT_EQ(p->name, c.name) << c.version;
    EXPECT_EQ(p->labelOffset, c.offset) << c.version;
    EXPECT_EQ(p->labelpos, c.labelpos) << c.version;
    EXPECT_EQ(p->labelMix, c.labelMix) << c.version;
    EXPECT_EQ(p->labelKeys, c.keys) << c.version;
    EXPECT_EQ(p->labelColor, c.labelColor) << c.version;
    // A stored object counts as finished without any building step.
    EXPECT_TRUE(p->bComplete);
    EXPECT_EQ(p->layer, f_.layer);
  }
}

TEST_F(RecordTest, KeysVanishWhenNoCalculationIsDefined) {
  // Both keys in the record are defined by the fixture, so the missing list alone is what removes
  // them.
  f_.state.presets.CustomCalculationList.reset();
  PointRecordFields fields;
  fields.keys = {"k1", "k2"};
  const std::unique_ptr<Mobj> o = Read(PointRecordBytes(22, fields), 22);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->labelKeys.empty());
}

TEST_F(RecordTest, WritingReproducesTheStoredBytes) {
  for (const bool withKeys : {false, true}) {
    PointRecordFields fields;
    fields.labelMix = 0x802;
    fields.legacyItem = 0;  // written as 0
    // Both keys are known and so survive reading; an unknown one would be dropped and the written
    // bytes would differ.
    if (withKeys) fields.keys = {"k2", "k1"};
    const std::string golden = PointRecordBytes(22, fields);
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr);
    size_t keyBytes = 0;
    // Each key takes its characters and one more byte, so k2 and k1 add 6.
    for (const std::string& k : fields.keys) keyBytes += k.size() + 1;
    // 211 bytes before the keys and the 4-byte len field after them: 215 without keys, 221 with
    // both.
    EXPECT_EQ(o->GetRecordSize(), 211 + keyBytes + 4);
    std::vector<uint8_t> written;
    RecordWriter out(written);
    EXPECT_TRUE(o->WriteRecord(out, 0, 0));
    EXPECT_EQ(std::string(written.begin(), written.end()), golden);
  }
}

TEST_F(RecordTest, TheWritersOriginShiftsTheBoundsButNotTheLabelOffset) {
  PointRecordFields fields;
  fields.labelMix = 0x802;
  fields.legacyItem = 0;
  const std::unique_ptr<Mobj> o = Read(PointRecordBytes(22, fields), 22);
  ASSERT_NE(o, nullptr);
  std::vector<uint8_t> written;
  RecordWriter out(written);
  // Subtracting the origin (4, -6) turns the stored 10 into 6 and 20 into 26. The other fields,
  // the label offset among them, must come out as they were read.
  o->WriteRecord(out, 4, -6);
  PointRecordFields shifted = fields;
  shifted.left = shifted.right = 6;
  shifted.top = shifted.bottom = 26;
  EXPECT_EQ(std::string(written.begin(), written.end()), PointRecordBytes(22, shifted));
}

TEST_F(RecordTest, ANameFillingItsFieldKeepsSixtyThreeUnits) {
  PointRecordFields fields;
  // Fills the whole field and leaves no terminator, so the reader has to stop by itself after 63
  // units.
  fields.name = std::u16string(64, u'n');
  const std::unique_ptr<Mobj> o = Read(PointRecordBytes(22, fields), 22);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name, QString(63, QLatin1Char('n')));
}

// Stored names are raw UTF-16 units: a leading U+FEFF or U+FFFE is a character of the
// name, not a byte-order mark to drop (or to swap the rest by).
TEST_F(RecordTest, NamesKeepEveryUnitAndWriteBackTheStoredBytes) {
  for (const std::u16string& name : {std::u16string(u"\uFEFFab"), std::u16string(u"\uFEFF\uFEFFx"),
                                     std::u16string(u"\uFFFEab")}) {
    PointRecordFields fields;
    fields.name = name;
    fields.labelMix = 0x802;
    fields.legacyItem = 0;
    const std::string golden = PointRecordBytes(22, fields);
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr);
    // The expected text is made from the raw units as well; QString::fromUtf16 would drop a
    // leading mark here and hide the difference.
    EXPECT_EQ(o->name, QStringView(name).toString());
    std::vector<uint8_t> written;
    RecordWriter out(written);
    EXPECT_TRUE(o->WriteRecord(out, 0, 0));
    EXPECT_EQ(std::string(written.begin(), written.end()), golden);
  }
}

TEST_F(RecordTest, RecordsFollowEachOtherAndExtraBytesInsideARecordAreSkipped) {
  PointRecordFields first;
  std::string a = PointRecordBytes(22, first);
  a += "xyz";  // more than the fields: belongs to the record
  // Patches only the low byte of the size, which is enough as long as the record stays below 256
  // bytes.
  a[0] = char(uint8_t(a.size()));
  PointRecordFields second;
  second.len = 5;
  const std::string both = a + PointRecordBytes(22, second);
  std::span<const uint8_t> data = Span(both);
  const std::unique_ptr<Mobj> one = ReadObjectRecord(data, 22, f_.layer);
  ASSERT_NE(one, nullptr);
  // What is left starts at the second record, so the three extra bytes went with the first.
  EXPECT_EQ(data.size(), both.size() - a.size());
  const std::unique_ptr<Mobj> two = ReadObjectRecord(data, 22, f_.layer);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(static_cast<Point*>(two.get())->len, 5);
  EXPECT_TRUE(data.empty());
}

TEST_F(RecordTest, BadRecordsAreRefusedWithoutReadingPastTheData) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // The first six kinds have no row in the factory's table. Kinds 7 and 25 do have one, but the
  // fields that follow are those of a point, so it is their ReadRecord that has to refuse them.
  for (const int32_t kind : {2, 4, 18, 24, 31, -1, 7, 25}) {
    PointRecordFields f;
    f.kind = kind;
    cases.push_back({"kind", PointRecordBytes(22, f)});
  }
  const std::string good = PointRecordBytes(22, PointRecordFields{});
  // A size has to cover at least its own 8-byte header.
  for (const uint32_t size : {0u, 4u, 7u}) {
    std::string b = good;
    b[0] = char(size);
    cases.push_back({"size below 8", b});
  }
  {
    std::string b = good;
    // Claims one byte more than there is.
    b[0] = char(uint8_t(good.size() + 1));
    cases.push_back({"size past the data", b});
    // The size still names the full length while only 100 bytes follow. The next case has a size
    // but no kind.
    cases.push_back({"cut record", good.substr(0, 100)});
    cases.push_back({"four bytes", good.substr(0, 4)});
  }
  {
    std::string b = good;
    // The missing bytes do exist in the data, so this fails only if the reader is held to the
    // record's stated size.
    b[0] = char(uint8_t(good.size() - 4));  // the len field lies outside the record
    cases.push_back({"size shorter than the fields", b});
  }
  for (const Case& c : cases) {
    // A copy of exactly the bytes given: ASan sees any read beyond them.
    std::vector<uint8_t> heap(c.bytes.begin(), c.bytes.end());
    std::span<const uint8_t> data(heap.data(), heap.size());
    EXPECT_EQ(ReadObjectRecord(data, 22, f_.layer), nullptr) << c.what;
    // A refusal must leave the caller's span untouched, both its start and its length.
    EXPECT_EQ(data.data(), heap.data()) << c.what;
    EXPECT_EQ(data.size(), heap.size()) << c.what;
  }
  std::span<const uint8_t> data = Span(good);
  EXPECT_EQ(ReadObjectRecord(data, 22, nullptr), nullptr) << "no layer";
}

TEST(RecordErrors, TheReadersShowTheirBoxesWithTheErrorIcon) {
  // Has to exist before the boxes are raised, because it records their texts and icons.
  RecordingMessageSink sink;
  ShowFileError(nullptr);
  ShowDataError(nullptr);
  ASSERT_EQ(sink.texts.size(), 2);
  EXPECT_EQ(sink.texts[0], xlate_qstring("ids_errorfile"));
  EXPECT_EQ(sink.texts[1], xlate_qstring("ids_errordata"));
  // Guards against the comparison above passing with two empty texts.
  EXPECT_FALSE(sink.texts[1].isEmpty());
  EXPECT_EQ(sink.icons, (std::vector<MessageIcon>{MessageIcon::Error, MessageIcon::Error}));
}

TEST(RecordBytes, PointsArePackedOrNot) {
  // Less the origin (1, 1) these are (0, -3) and (0x12344, 2). Unpacked, -3 is FD FF FF FF;
  // packed, it is FD FF, and 0x12344 shrinks to 44 23.
  const std::vector<QPoint> points = {{1, -2}, {0x12345, 3}};
  std::vector<uint8_t> bytes;
  RecordWriter out(bytes);
  WritePoints(out, points, 1, 1, false);
  WritePoints(out, points, 1, 1, true);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x44, 0x23, 0x01, 0, 2, 0, 0, 0,
                                         0, 0, 0xFD, 0xFF, 0x44, 0x23, 2, 0};
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace kestrix
