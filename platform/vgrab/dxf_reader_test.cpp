// The drawing reader on small files: what each entity gives, and how it refuses
// files it cannot read (the file is outside input).
#include "dxf_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vgrab {
namespace {

// The body must be whole pairs, each line ended by a newline, or the closing markers are read out
// of step.
std::string Entities(const std::string& body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }

// The small files of these tests seed the reader's fuzz target when
// DXF_WATERMARK_FUZZ_CORPUS names its corpus folder.
void Seed(const char* name, const std::string& text) {
  // The size limit keeps the entity-count and file-size cases, far over 4096 bytes, out of the
  // corpus. A failed write is ignored and does not fail the test.
  if (const char* corpus = std::getenv("DXF_WATERMARK_FUZZ_CORPUS"); corpus != nullptr && text.size() < 4096) {
    std::string file(name);
    for (char& c : file) c = c == ' ' ? '_' : c;
    std::ofstream(std::string(corpus) + "/" + file, std::ios::binary) << text;
  }
}

TEST(DxfReader, ReadsEveryDrawnEntityAndSkipsTheRest) {
  const std::string text = Entities(
      "0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n"
      "0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n10\n5\n20\n0\n10\n5\n20\n5\n"
      "0\nPOLYLINE\n66\n1\n70\n0\n0\nVERTEX\n10\n-1\n20\n-1\n0\nVERTEX\n10\n-2\n20\n-3\n0\nSEQEND\n"
      "0\nCIRCLE\n10\n10\n20\n10\n40\n2.5\n"
      "0\nARC\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n"
      "0\nPOINT\n10\n7\n20\n8\n"
      "0\nTEXT\n10\n1\n20\n1\n40\n2\n1\nHello\n"
      "0\nSPLINE\n10\n99\n20\n99\n"  // not drawn
      "0\nHATCH\n10\n-99\n20\n-99\n");
  Seed("every_entity", text);
  const std::optional<DxfDrawing> d = ParseDxf(text);
  ASSERT_TRUE(d.has_value());
  // Shapes come in file order, so the indexes below follow the text. The VERTEX and SEQEND entries
  // add no shapes of their own: the polyline they belong to is the third.
  ASSERT_EQ(d->shapes.size(), 7u);
  using K = DxfShape::Kind;
  EXPECT_EQ(d->shapes[0].kind, K::kPolyline);
  ASSERT_EQ(d->shapes[0].points.size(), 2u);
  EXPECT_DOUBLE_EQ(d->shapes[0].points[1].x, 3);
  EXPECT_DOUBLE_EQ(d->shapes[0].points[1].y, 4);
  EXPECT_EQ(d->shapes[1].points.size(), 3u);
  EXPECT_TRUE(d->shapes[1].closed);
  EXPECT_EQ(d->shapes[2].points.size(), 2u);
  EXPECT_DOUBLE_EQ(d->shapes[2].points[1].y, -3);
  EXPECT_FALSE(d->shapes[2].closed);
  EXPECT_EQ(d->shapes[3].kind, K::kCircle);
  EXPECT_DOUBLE_EQ(d->shapes[3].radius, 2.5);
  EXPECT_EQ(d->shapes[4].kind, K::kArc);
  EXPECT_DOUBLE_EQ(d->shapes[4].end_angle, 90);
  EXPECT_EQ(d->shapes[5].kind, K::kPoint);
  EXPECT_EQ(d->shapes[6].kind, K::kText);
  EXPECT_EQ(d->shapes[6].text, "Hello");
  // Bounds of what is drawn: the circle reaches 12.5, the polyline -3; the skipped
  // entities do not count.
  EXPECT_DOUBLE_EQ(d->min_x, -2);
  EXPECT_DOUBLE_EQ(d->min_y, -3);
  EXPECT_DOUBLE_EQ(d->max_x, 12.5);
  // The text reaches only x = 1 + 2 * 0.6 * 5 = 7 and the arc's full circle only -1 to 1, so
  // neither widens the box.
  EXPECT_DOUBLE_EQ(d->max_y, 12.5);
}

// One bad value each: a nan, an overflowing radius and an inf. The last line entity is sound and
// has carriage returns, which must be trimmed before its numbers parse.
TEST(DxfReader, NonFiniteCoordinatesDropOnlyTheirEntity) {
  const std::string text = Entities(
      "0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n"
      "0\nCIRCLE\n10\n0\n20\n0\n40\n1e999\n"
      "0\nLINE\n10\n0\n20\n0\n11\ninf\n21\n1\n"
      "0\nLINE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n4\r\n21\r\n2\r\n");
  Seed("non_finite", text);
  const std::optional<DxfDrawing> d = ParseDxf(text);
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(d->max_x, 4);
  EXPECT_DOUBLE_EQ(d->max_y, 2);
}

TEST(DxfReader, RefusesFilesItCannotRead) {
  std::string many;
  // The <= makes one point more than the limit; the last one's code 0 is what gets refused.
  for (size_t i = 0; i <= kDxfMaxEntities; ++i) many += "0\nPOINT\n10\n1\n20\n1\n";
  std::string huge = Entities("0\nPOINT\n10\n1\n20\n1\n");
  // The newlines come after the EOF marker, where the parser stops reading, so only the size check
  // at the start can refuse this text.
  huge += std::string(kDxfMaxBytes, '\n');
  struct Case {
    const char* name;
    std::string text;
  };
  // The missing value shifts the pairs: 20 takes the "0" of the end marker as its value, and
  // "ENDSEC" is then read as a group code and fails. The binary case fails on its first line, 19
  // characters where a code line may have 8; its explicit length keeps the trailing null byte.
  const Case cases[] = {
      {"empty", ""},
      {"nothing drawn", Entities("0\nSPLINE\n10\n1\n20\n1\n")},
      {"a value line missing", Entities("0\nPOINT\n10\n1\n20\n")},
      {"a group code that is not a number", Entities("0\nPOINT\nten\n1\n20\n1\n")},
      {"a group code out of range", Entities("0\nPOINT\n5000\n1\n20\n1\n")},
      {"a coordinate that is not a number", Entities("0\nPOINT\n10\none\n20\n1\n")},
      {"a line past the longest value", Entities("0\nTEXT\n10\n1\n20\n1\n40\n1\n1\n" +
                                                 std::string(kDxfMaxLine + 10, 'a') + "\n")},
      {"more entities than allowed", Entities(many)},
      {"larger than allowed", huge},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as all cases share one expectation.
    SCOPED_TRACE(c.name);
    Seed(c.name, c.text);
    EXPECT_FALSE(ParseDxf(c.text).has_value());
  }
}

}  // namespace
}  // namespace vgrab
