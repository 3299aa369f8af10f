/*
 * Pins down the preset format: a 16-byte binary GUID that tells the kind of file, followed by JSON
 * text. Inputs are mostly built with PresetBytes from the test support header, so the expected
 * header does not come from the code under test. Some tests hand bytes straight to
 * ParseCustomColumns and look at outcome, reason and list; others go through LoadCustomColumnFile
 * in a scratch folder, where a refusal must also show up in the report and as a ".bad" file. The
 * rest check the written JSON layout and the conversions of type names, value kinds and texts.
 */
#include "preset_container.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "custom_sheet_lists.h"
#include "settings_test_support.h"

namespace kestrix {
namespace {

using namespace settings_test;

TEST(PresetContainer, TheHeaderIsTheKindsGuidInBinaryForm) {
  // The GUID text starts with 673C306F, yet the file starts with 6F 30 3C 67: the first three
  // groups are stored little-endian, the last two in reading order.
  const std::string bytes = PresetFileBytes(kLabelDefaultsFile, Json::array());
  const std::string expected("\x6F\x30\x3C\x67\x47\x3A\x81\x42\x84\x52\x3E\xE1\x5C\x81\x32\x35", 16);
  EXPECT_EQ(bytes.substr(0, 16), expected);
  EXPECT_EQ(bytes, PresetBytes(kJdwGuid, "[]"));
}

// A read either replaces the list completely or leaves it alone. The starting column makes this
// visible: a count of 1 means untouched, 0 or 2 means replaced by the parsed array.
TEST(PresetContainer, ByteStringsAreReadOrRefusedAsAWhole) {
  using Outcome = PresetRead::Outcome;
  struct Case {
    const char* what;
    std::string bytes;
    Outcome outcome;
    size_t columns;  // what the list holds afterwards (it held one column before)
  };
  // 40 levels is just past the limit of 32, and the brackets balance, so depth is the reason to
  // refuse it and not broken syntax.
  const std::string nested = std::string(40, '[') + std::string(40, ']');
  // A header with no text after it is ignored, not refused, and keeps the list. The NUL case
  // passes the length 11 explicitly, since a plain literal would be cut at the NUL and the garbage
  // behind it would not be tested.
  const Case cases[] = {
      {"header alone", PresetBytes(kJcoGuid, ""), Outcome::kIgnored, 1},
      {"header and an open bracket", PresetBytes(kJcoGuid, "["), Outcome::kRefused, 1},
      {"another kind's header", PresetBytes(kJroGuid, R"([{"guid":"g","name":"n"}])"), Outcome::kRefused, 1},
      {"an object at the top", PresetBytes(kJcoGuid, "{}"), Outcome::kRefused, 1},
      {"an empty array", PresetBytes(kJcoGuid, "[]"), Outcome::kParsed, 0},
      {"one malformed record", PresetBytes(kJcoGuid, R"([{"guid":"g","name":"n"},{"guid":1,"name":"m"}])"),
       Outcome::kRefused, 1},
      {"text ends at a NUL", PresetBytes(kJcoGuid, std::string("[]\0{garbage", 11)), Outcome::kParsed, 0},
      {"text after the value", PresetBytes(kJcoGuid, "[] x"), Outcome::kRefused, 1},
      {"white space after the value", PresetBytes(kJcoGuid, "[]\n\t "), Outcome::kParsed, 0},
      {"nested 40 levels", PresetBytes(kJcoGuid, nested), Outcome::kRefused, 1},
      {"two records", PresetBytes(kJcoGuid, R"([{"guid":"a","name":"A"},{"guid":"b","name":"B"}])"), Outcome::kParsed,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CustomColumnType> list = {{"old", QStringLiteral("Old"), false}};
    const PresetRead read = ParseCustomColumns(list, AsBytes(c.bytes));
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(list.size(), c.columns);
    // A reason goes with a refusal and with no other outcome, so an ignored file must leave it
    // empty too.
    EXPECT_EQ(read.reason.isEmpty(), c.outcome != Outcome::kRefused);
  }
}

TEST(PresetContainer, RefusalsNameTheirCause) {
  std::vector<CustomColumnType> list;
  EXPECT_EQ(ParseCustomColumns(list, AsBytes(PresetBytes(kJroGuid, "[]"))).reason, QStringLiteral("wrong file kind"));
  // The offset counts from the start of the file, from zero: 16 header bytes, then '[' at 16, '1'
  // at 17, ',' at 18 and the unexpected ']' at 19.
  EXPECT_EQ(ParseCustomColumns(list, AsBytes(PresetBytes(kJcoGuid, "[1,]"))).reason,
            QStringLiteral("not JSON at byte 19"));
  // A number no double holds ends the parse with another kind of error; still a refusal.
  EXPECT_EQ(ParseCustomColumns(list, AsBytes(PresetBytes(kJcoGuid, "[1e999]"))).reason,
            QStringLiteral("a number out of range"));
  // Elements are counted from 1 in the message; the second record is the one without a guid.
  EXPECT_EQ(ParseCustomColumns(list, AsBytes(PresetBytes(kJcoGuid, R"([{"guid":"a","name":"A"},{"name":"B"}])")))
                .reason,
            QStringLiteral("element 2: 'guid' is missing"));
}

// An object at the top is refused (and kept aside); an empty array is read. Neither
// gives the program a list, not even an empty one.
TEST(PresetContainer, AnObjectOrAnEmptyArrayLeavesTheListAbsent) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.jco"));
  const struct {
    const char* json;
    size_t refused;
  } cases[] = {{"{}", 1}, {"[]", 0}, {" [ ] ", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Written anew in each round, because a refusal renames the file away.
    WriteAll(path, PresetBytes(kJcoGuid, c.json));
    SettingsFileReport report;
    CustomColumnList list;
    LoadCustomColumnFile(list, path, &report);
    EXPECT_FALSE(list.has_value());
    EXPECT_EQ(report.refused.size(), c.refused);
    EXPECT_EQ(QFile::exists(path + QStringLiteral(".bad")), c.refused == 1);
    // Without this the ".bad" file left by "{}" would still be there for "[]", which expects none.
    QFile::remove(path + QStringLiteral(".bad"));
  }
}

TEST(PresetContainer, OversizedAndDeeplyNestedFilesAreRefusedAndKeptAside) {
  QTemporaryDir dir;
  const QString big = dir.filePath(QStringLiteral("kestrix.jco"));
  std::string huge = PresetBytes(kJcoGuid, "[");
  // 17 MiB of blanks against a limit of 16 MiB. The content would otherwise be a valid empty
  // array, so the size alone causes the refusal.
  huge.append(17u << 20, ' ');
  huge += "]";
  WriteAll(big, huge);
  SettingsFileReport report;
  CustomColumnList list;
  LoadCustomColumnFile(list, big, &report);
  EXPECT_FALSE(list.has_value());
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_TRUE(report.refused[0].reason.startsWith(QStringLiteral("larger than")));
  EXPECT_EQ(report.refused[0].kept_as, big + QStringLiteral(".bad"));

  std::vector<CustomColumnType> parsed;
  // The parser has to refuse the size by itself as well, for callers that pass bytes without going
  // through the file loader.
  EXPECT_EQ(ParseCustomColumns(parsed, AsBytes(huge)).outcome, PresetRead::Outcome::kRefused);

  // Deep enough to exhaust a recursive reader's stack: refused before it is parsed.
  const std::string deep = PresetBytes(kJcoGuid, std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_EQ(ParseCustomColumns(parsed, AsBytes(deep)).reason, QStringLiteral("nested deeper than 32 levels"));
}

TEST(PresetContainer, TheWrittenFormIsSortedIndentedUtf8) {
  // The third field is set to true here and has no counterpart in the expected text: guid and name
  // are what gets written.
  const std::vector<CustomColumnType> list = {{"0f8e-1", QStringLiteral("Gr\u00f6\u00dfe"), true}};
  const std::string bytes = PresetFileBytes(kCustomColumnsFile, CustomColumnsToJson(list));
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the 'e' of the name is one. There is no newline after the closing bracket.
  const std::string golden =
      "[\n"
      "    {\n"
      "        \"guid\": \"0f8e-1\",\n"
      "        \"name\": \"Gr\xC3\xB6\xC3\x9F" "e\"\n"
      "    }\n"
      "]";
  EXPECT_EQ(bytes.substr(16), golden);
}

// The numbers 0 to 44 without 1, 9 and 26 give the 42 named types. A number without a name is
// written as "NONE" and therefore comes back as 0, not as itself.
TEST(PresetContainer, MeasureTypeNamesMapBothWays) {
  const std::vector<std::pair<int32_t, std::string>> pairs = {
      {0, "NONE"},           {2, "POINT"},          {3, "ANGLE3"},         {4, "ANGLE4"},
      {5, "LINE"},           {6, "RECT2"},          {7, "ELLIPSE2P"},      {8, "POLY"},
      {10, "PARALLEL2"},     {11, "VERTICAL4"},     {12, "ARC"},           {13, "CIRCLE1"},
      {14, "CIRCLE2"},       {15, "CIRCLE3"},       {16, "ANNULUS"},       {17, "ANNULUS3"},
      {18, "VERTICAL3"},     {19, "VLINE"},         {20, "HLINE"},         {21, "TWOCIRCLE3"},
      {22, "TWOCIRCLE1"},    {23, "PARALLEL4"},     {24, "CURVE1"},        {25, "CURVE2"},
      {27, "LINE3P"},        {28, "VLINE3P"},       {29, "HLINE3P"},       {30, "LINEMULTI"},
      {31, "ELLIPSE5P"},     {32, "ELLIPSE3P"},     {33, "RECT3"},         {34, "POLY2"},
      {35, "PROFILEDEGREE"}, {36, "CIRCLEHOLLOWNESS"}, {37, "POLYHOLLOWNESS"}, {38, "FLATNESSRATIO"},
      {39, "PARALLELANY"},   {40, "PARALLEL3"},     {41, "VERTICALANY"},   {42, "NCR1"},
      {43, "NCR2"},          {44, "MEAOBJ"}};
  ASSERT_EQ(pairs.size(), 42u);
  for (const auto& [type, name] : pairs) {
    EXPECT_EQ(MeasureTypeToJson(type), name);
    EXPECT_EQ(MeasureTypeFromJson(Json(name)), type) << name;
  }
  for (const int32_t unnamed : {1, 9, 26, 45, -1, 1000}) EXPECT_EQ(MeasureTypeToJson(unnamed), "NONE");
  // Names are case-sensitive, and a JSON number is not accepted as a type: 7 gives 0 although type
  // 7 exists.
  EXPECT_EQ(MeasureTypeFromJson(Json("ellipse2p")), 0);
  EXPECT_EQ(MeasureTypeFromJson(Json(7)), 0);
  EXPECT_EQ(MeasureTypeFromJson(Json(nullptr)), 0);

  const char* kinds[] = {"real", "length", "angle", "area", "percent", "bool", "string"};
  // The position in the array is the enum value, so reordering the enum breaks this loop. Text
  // that does not match exactly, or a number, falls back to kReal.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(ValueKindToJson(ValueKind(i)), kinds[i]);
    EXPECT_EQ(ValueKindFromJson(Json(kinds[i])), ValueKind(i));
  }
  EXPECT_EQ(ValueKindFromJson(Json("Length")), ValueKind::kReal);
  EXPECT_EQ(ValueKindFromJson(Json(1)), ValueKind::kReal);
}

TEST(PresetContainer, TextsConvertBetweenUtf16AndUtf8) {
  // One character each of two, three and four UTF-8 bytes. The last is a surrogate pair in UTF-16
  // and must become one four-byte sequence, not two of three bytes.
  const QString text = QStringLiteral("\u00e9\u6f22\U0001F600");
  EXPECT_EQ(WideToUtf8(text), "\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  EXPECT_EQ(WideCStrToUtf8(u"\u00df"), "\xC3\x9F");
  EXPECT_EQ(WideCStrToUtf8(nullptr), "");
}

}  // namespace
}  // namespace kestrix
