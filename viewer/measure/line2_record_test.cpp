// Two-line records of every format version, written by hand here, read back and
// written again; damaged point lists are refused before anything is allocated.
#include <gtest/gtest.h>

#include "line2_object.h"
#include "object_record.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"
#include "testing/record_test.h"

namespace kestrix {
namespace {

using measure_test::PointRecordFields;
using measure_test::PutU32;
using measure_test::RecordWithTail;

// The stored fields are repeated here apart from Line2, so the expected bytes do not depend on the
// reader or writer under test. The pen's style, width and colour differ from one another, so
// swapped fields are noticed.
struct Line2Fields {
  int32_t subtype = 0;
  int32_t pointCount = 4;
  std::array<QPoint, 8> points{};
  int32_t blogpenx = 1;
  uint32_t auxStyle = 2;
  int32_t auxWidthX = 3, auxWidthY = 0;
  uint32_t auxColour = 0x00C000FF;
  QPoint secondOffset;
  std::vector<QPoint> list;
  int32_t optionFlags = 0;
  // The length field when it is not the list's (damaged records).
  std::optional<uint32_t> storedLength;
};

// The cast keeps negative coordinates in two's complement: -2 is stored as 0xFFFFFFFE.
void PutPoint(std::string& t, QPoint p) {
  PutU32(t, uint32_t(p.x()));
  PutU32(t, uint32_t(p.y()));
}

// The two-line part as format `version` lays it out.
std::string Line2Tail(int version, const Line2Fields& l) {
  // The tail is 40 bytes up to version 1, 92 for versions 2 and 3, and 100 from version 4, plus 4
  // and 8 per point for a form with a list. Version 18 adds 4 for the flags.
  std::string t;
  PutU32(t, uint32_t(l.subtype));
  PutU32(t, uint32_t(l.pointCount));
  for (int i = 0; i < 4; ++i) PutPoint(t, l.points[size_t(i)]);
  if (version <= 1) return t;
  for (int i = 4; i < 8; ++i) PutPoint(t, l.points[size_t(i)]);
  PutU32(t, uint32_t(l.blogpenx));
  PutU32(t, l.auxStyle);
  PutU32(t, uint32_t(l.auxWidthX));
  PutU32(t, uint32_t(l.auxWidthY));
  PutU32(t, l.auxColour);
  if (version >= 4) {
    PutPoint(t, l.secondOffset);
    // Only the any-point forms store a list. For the others not even a zero length is written, so
    // the reader must know the subtype before it gets here.
    if (l.subtype == 6 || l.subtype == 8) {
      PutU32(t, l.storedLength.value_or(uint32_t(l.list.size())));
      for (const QPoint& p : l.list) PutPoint(t, p);
    }
  }
  if (version >= 18) PutU32(t, uint32_t(l.optionFlags));
  return t;
}

// Older versions name the label item in a byte, which the writer now leaves 0.
PointRecordFields Line2Base(int32_t subtype, int version) {
  PointRecordFields f;
  f.kind = Line2::KindOfSubtype(subtype);
  f.labelMix = 0x800;
  // Item 11 and the mask 0x800 name the same label item, since 1 << 11 = 0x800.
  f.legacyItem = version >= 15 ? 0 : 11;
  return f;
}

Line2Fields Sample(int32_t subtype) {
  Line2Fields l;
  l.subtype = subtype;
  // The any-point forms store a count of 0 because their points are in the list. All eight fixed
  // points are still filled, so entries beyond the count must survive a round trip too.
  l.pointCount = subtype == 3 ? 8 : subtype == 7 ? 3 : subtype == 6 || subtype == 8 ? 0 : 4;
  for (int i = 0; i < 8; ++i) l.points[size_t(i)] = QPoint(10 * i + 1, -3 * i - 2);
  l.secondOffset = QPoint(-12, 34);
  if (subtype == 6 || subtype == 8) l.list = {{0, 0}, {90, 5}, {20, 40}, {60, -30}};
  l.optionFlags = subtype == 6 ? 1 : 0;
  return l;
}

using Line2Records = measure_test::RecordTest;

TEST_F(Line2Records, EachVersionReadsItsFields) {
  // The versions lie on both sides of the layout changes: 1 and 3 around the second four points
  // and the pen, 3 and 4 around the slide and the list, 17 and 18 around the option flags.
  for (int version : {0, 1, 3, 4, 17, 18, 22}) {
    for (int32_t subtype = 0; subtype < Line2::kSubtypeCount; ++subtype) {
      const Line2Fields l = Sample(subtype);
      const std::string bytes = RecordWithTail(version, Line2Base(subtype, version), Line2Tail(version, l));
      const std::unique_ptr<Mobj> o = Read(bytes, version);
      ASSERT_NE(o, nullptr) << "version " << version << " subtype " << subtype;
      const auto* line = dynamic_cast<const Line2*>(o.get());
      ASSERT_NE(line, nullptr);
      const std::string where = "version " + std::to_string(version) + " subtype " + std::to_string(subtype);
      EXPECT_EQ(line->subtype, subtype) << where;
      EXPECT_EQ(line->GetKind(), Line2::KindOfSubtype(subtype)) << where;
      EXPECT_EQ(line->pointCount, l.pointCount) << where;
      for (size_t i = 0; i < 8; ++i) {
        // The conditional binds more loosely than ||, so this expects the stored point for i < 4
        // or version >= 2, and (0, 0) otherwise.
        EXPECT_EQ(line->points[i], i < 4 || version >= 2 ? l.points[i] : QPoint(0, 0)) << where << " point " << i;
      }
      if (version >= 2) {
        EXPECT_EQ(line->blogpenx, 1) << where;
        EXPECT_EQ(line->logpenx, (LOGPEN{2, 3, 0, 0x00C000FF})) << where;
      }
      EXPECT_EQ(line->secondOffset, version >= 4 ? l.secondOffset : QPoint()) << where;
      EXPECT_EQ(line->pointList, version >= 4 ? l.list : std::vector<QPoint>{}) << where;
      EXPECT_EQ(line->optionFlags, version >= 18 ? l.optionFlags : 0) << where;
      EXPECT_EQ(line->labelMix, version >= 4 ? 0x800u : 0u) << where;  // the name, from the oldest label item on
    }
  }
}

TEST_F(Line2Records, WritingTheCurrentVersionGivesTheStoredBytes) {
  for (int32_t subtype = 0; subtype < Line2::kSubtypeCount; ++subtype) {
    // Comparing whole records also covers what no getter reports: the field order, the unused
    // points and the zero legacy item.
    const std::string golden = RecordWithTail(22, Line2Base(subtype, 22), Line2Tail(22, Sample(subtype)));
    const std::unique_ptr<Mobj> o = Read(golden, 22);
    ASSERT_NE(o, nullptr) << subtype;
    EXPECT_EQ(measure_test::WrittenRecord(*o), golden) << subtype;
    EXPECT_EQ(o->GetRecordSize(), golden.size()) << subtype;
  }
}

TEST_F(Line2Records, AListOfFivePointsMakesATailOf148Bytes) {
  Line2* o = f_.Add<Line2>(Line2::kVerticalAny, QPoint(3, 4));
  o->pointList = {{3, 4}, {90, 4}, {10, 30}, {40, 50}, {70, 60}};
  // Subtype and count take 8 bytes, the eight fixed points 64, the pen 20, the slide 8, the list
  // length 4, five points 40 and the flags 4: 148 in all.
  EXPECT_EQ(o->GetRecordSize() - o->GetBaseRecordSize(), 148u);
  EXPECT_EQ(measure_test::WrittenRecord(*o).size(), o->GetRecordSize());
}

TEST_F(Line2Records, ShiftedWritingMovesEveryPointButTheLabelSlide) {
  Line2* o = f_.Add<Line2>(Line2::kParallelAny, QPoint(30, 40));
  o->pointList = {{30, 40}, {90, 40}, {50, 70}};
  o->secondOffset = QPoint(5, 6);
  std::vector<uint8_t> bytes;
  RecordWriter out(bytes);
  // The shift is subtracted on writing: (30, 40) with a shift of (10, 20) is stored as (20, 20).
  // The slide is a displacement, not a position, so it stays (5, 6).
  o->WriteRecord(out, 10, 20);
  const std::string record(bytes.begin(), bytes.end());
  const std::unique_ptr<Mobj> back = Read(record, 22);
  ASSERT_NE(back, nullptr);
  const auto& line = static_cast<const Line2&>(*back);
  EXPECT_EQ(line.pointList, (std::vector<QPoint>{{20, 20}, {80, 20}, {40, 50}}));
  EXPECT_EQ(line.secondOffset, QPoint(5, 6));
}

TEST_F(Line2Records, DamagedRecordsAreRefused) {
  struct Case {
    const char* what;
    int32_t subtype;
    void (*damage)(Line2Fields&);
  };
  const Case cases[] = {
      {"a subtype with no kind", 0, [](Line2Fields& l) { l.subtype = 9; }},
      {"a negative subtype", 0, [](Line2Fields& l) { l.subtype = -1; }},
      {"a list length of 2^32 - 1", 6, [](Line2Fields& l) { l.storedLength = 0xFFFFFFFFu; }},
      {"one point more than the record holds", 8, [](Line2Fields& l) { l.storedLength = uint32_t(l.list.size() + 1); }},
      {"a point count past the points", 0, [](Line2Fields& l) { l.pointCount = 5; }},
      {"a negative point count", 3, [](Line2Fields& l) { l.pointCount = -1; }},
  };
  for (const Case& c : cases) {
    // The base part keeps the kind of the undamaged subtype, so the changed field is the only
    // thing wrong with the record.
    Line2Fields l = Sample(c.subtype);
    c.damage(l);
    // In version 17 nothing follows the list, so one point too many would read 8 bytes past the
    // end. A count of 5 is refused although the array holds eight: the limit is that of the form,
    // which for two parallels is 4.
    const std::string bytes = RecordWithTail(17, Line2Base(c.subtype, 17), Line2Tail(17, l));
    EXPECT_EQ(Read(bytes, 17), nullptr) << c.what;
  }
  // A record cut inside its points.
  const std::string whole = RecordWithTail(22, Line2Base(0, 22), Line2Tail(22, Sample(0)));
  // Dropping 40 of the tail's 104 bytes leaves the two counts and seven points, so the reader runs
  // out at the eighth.
  std::string cut = whole.substr(0, whole.size() - 40);
  std::string size;
  PutU32(size, uint32_t(cut.size()));
  // The record's own size comes first. It is rewritten to match the shorter record, so that the
  // refusal comes from the lacking fields and not from a wrong size.
  cut.replace(0, 4, size);
  EXPECT_EQ(Read(cut, 22), nullptr);
}

}  // namespace
}  // namespace kestrix
