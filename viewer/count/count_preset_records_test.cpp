// The stored form of the counting presets: the five records through their JSON and
// back, and every way a stored list or a preset file can be refused.
#include "count_preset_records.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "md5_digest.h"
#include "preset_test_records.h"

namespace kestrix {
namespace {

using namespace kestrix::testing;
using Json = nlohmann::json;

// The span refers to the argument, so a temporary vector lasts only until the end of the full
// expression that calls this.
std::span<const uint8_t> Bytes(const std::vector<uint8_t>& v) { return v; }

TEST(CountPresetRecords, EveryRecordOfEveryKindReadsBackAsItWasWritten) {
  // Both sides are built afresh and compared member by member, so the numeric limits, which are
  // derived again from their texts on reading, are checked too.
  EXPECT_EQ(ParseCountAutoPresets(SerializeCountAutoPresets(AutoPresets())), AutoPresets());
  EXPECT_EQ(ParseCountOptionPresets(SerializeCountOptionPresets(OptionPresets())), OptionPresets());
  EXPECT_EQ(ParseColorCubePresets(SerializeColorCubePresets(ColorCubePresets())), ColorCubePresets());
  EXPECT_EQ(ParseOtsuPresets(SerializeOtsuPresets(OtsuPresets())), OtsuPresets());
  EXPECT_EQ(ParseHistogramPresets(SerializeHistogramPresets(HistogramPresets())), HistogramPresets());
  // The fixture's records are not trivial: non-ASCII names, cubes, limits in force.
  ASSERT_EQ(AutoPresets()[1].classes.size(), 2u);
  EXPECT_EQ(AutoPresets()[0].name, QStringLiteral("Zellkerne größer"));
}

TEST(CountPresetRecords, TheStoredFormIsTheDigestOfTheIndentedText) {
  const std::vector<uint8_t> blob = SerializeOtsuPresets({{QStringLiteral("R&D"), QStringLiteral("a"), 255, {}}});
  const std::string text = JsonTextOf(blob);
  const Md5Digest digest = md5_of(text);
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), blob.begin()));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix: four
  // spaces before the record and eight before its keys.
  EXPECT_EQ(text.rfind("[\n    {\n        \"", 0), 0u) << text;
  // The ampersand is stored as it is, not escaped.
  EXPECT_NE(text.find("\"name\": \"R&D\""), std::string::npos);
  // An empty list is stored as the digest of an empty array and the array.
  EXPECT_EQ(JsonTextOf(SerializeOtsuPresets({})), "[]");
  // Any layout whose digest matches reads; the keys are taken by name, others ignored.
  const std::string compact =
      R"([{"zzz":1,"extra":{"labelcolor":65280,"bEnableArea":0,"bEnablePerimeter":0},"name":"x","color":5,)"
      R"("category":"c"}])";
  // The text leaves out the limit texts, which is allowed because both flags are 0, and gives its
  // keys in another order than the writer.
  const std::vector<CountOtsuSave> read = ParseOtsuPresets(DigestedBlob(compact));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].color, 5u);
  // 65280 is 0xFF00.
  EXPECT_EQ(read[0].extra.labelColor, 0x00FF00u);
}

// Lists that read as no presets at all, whatever else they hold.
TEST(CountPresetRecords, AnyFaultEmptiesTheWholeList) {
  const std::string good = JsonTextOf(SerializeCountAutoPresets(AutoPresets()));
  // Proves that the unedited text reads, so a refusal below comes from the edit.
  ASSERT_EQ(ParseCountAutoPresets(DigestedBlob(good)).size(), AutoPresets().size());
  // Replaces the first occurrence only. If the pattern is missing, the expectation reports it and
  // the good text goes back unchanged, which then also fails its case by reading well.
  auto edited = [&good](const char* from, const char* to) {
    std::string t = good;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, std::strlen(from), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // The edits to "vec" and "v" move the old array under the unused key "x", so the text stays
  // valid JSON and only the kind of the value is wrong. The last case is refused already while
  // parsing, since 1e999 does not fit a double.
  const Case cases[] = {
      {"not JSON", good.substr(0, good.size() / 2)},
      {"not an array", "{}"},
      {"an element that is not an object", "[1]"},
      {"missing bits", edited("\"bits\"", "\"bitz\"")},
      {"a non-array vec", edited("\"vec\": [", "\"vec\": 1, \"x\": [")},
      {"a non-array v", edited("\"v\": [", "\"v\": 1, \"x\": [")},
      {"a non-number method", edited("\"method\": 2", "\"method\": \"2\"")},
      {"a non-string category", edited("\"category\": \"Kerne\"", "\"category\": 7")},
      {"a decimal comma", edited("\"strminArea\": \"12.5\"", "\"strminArea\": \"12,5\"")},
      {"a limit of nan", edited("\"strminArea\": \"12.5\"", "\"strminArea\": \"nan\"")},
      {"a limit of inf", edited("\"strmaxArea\": \"400\"", "\"strmaxArea\": \"inf\"")},
      {"a negative colour", edited("\"color\": 255", "\"color\": -1")},
      {"a number beyond a double", edited("\"bits\": 24", "\"bits\": 1e999")},
  };
  // The digest is computed anew for every edited text, so it matches and the fault has to be found
  // by the later checks.
  for (const Case& c : cases) EXPECT_TRUE(ParseCountAutoPresets(DigestedBlob(c.text)).empty()) << c.what;

  // One changed byte of the text: the digest no longer matches.
  std::vector<uint8_t> blob = SerializeCountAutoPresets(AutoPresets());
  // The middle of the blob lies in the text, well past the 16 bytes of the digest.
  blob[blob.size() / 2] ^= 0x01;
  EXPECT_TRUE(ParseCountAutoPresets(blob).empty());
  // One byte short of a digest: refused by size before any text length is computed.
  EXPECT_TRUE(ParseCountAutoPresets(Bytes(std::vector<uint8_t>(15, 0))).empty());
}

TEST(CountPresetRecords, HostileBlobsCostNeitherStackNorMemory) {
  // 100,000 nested arrays behind a correct digest.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The parse stops at the 17th opening bracket, so the other brackets are never read.
  EXPECT_TRUE(ParseCountAutoPresets(DigestedBlob(deep)).empty());
  EXPECT_TRUE(ParseOtsuPresets(DigestedBlob(deep)).empty());
  // A record with an ignored key nested to the limit reads; one level more does not.
  auto nested = [](int arrays) {
    return R"([{"name":"n","category":"c","color":1,"extra":{"labelcolor":1,"bEnableArea":0,)"
           R"("bEnablePerimeter":0},"zzz":)" +
           std::string(size_t(arrays), '[') + std::string(size_t(arrays), ']') + "}]";
  };
  // The list and the record take two levels, so 14 arrays inside them reach exactly 16, and 15
  // arrays reach 17.
  EXPECT_EQ(ParseOtsuPresets(DigestedBlob(nested(kPresetJsonMaxDepth - 2))).size(), 1u);
  EXPECT_TRUE(ParseOtsuPresets(DigestedBlob(nested(kPresetJsonMaxDepth - 1))).empty());
  // A valid list of 20 MiB (one long name) is refused unread.
  CountOtsuSave big{QString(20 << 20, QLatin1Char('n')), {}, 0, {}};
  const std::vector<uint8_t> huge = SerializeOtsuPresets({big});
  // Makes sure the refusal below is due to the size limit: 20 MiB of name against a limit of 16
  // MiB.
  ASSERT_GT(huge.size(), kPresetBlobMaxBytes);
  EXPECT_TRUE(ParseOtsuPresets(huge).empty());
  // One ASCII character takes one byte in UTF-8, so this name is 1 MiB of text.
  big.name.resize(1 << 20);
  EXPECT_EQ(ParseOtsuPresets(SerializeOtsuPresets({big})).size(), 1u) << "a large list within the limit reads";
}

TEST(CountPresetRecords, LimitsAreReadOnlyWhileInForce) {
  // An empty optional means that the list was refused; otherwise the options of its single record
  // are returned.
  auto options = [](const char* extra) {
    const std::string text = std::string(R"([{"name":"n","color":1,"extra":)") + extra + "}]";
    const std::vector<CountOptionsSave> list = ParseCountOptionPresets(DigestedBlob(text));
    return list.empty() ? std::optional<CountOptions>() : std::optional<CountOptions>(list[0].extra);
  };
  // Not in force: the texts are not even looked at.
  std::optional<CountOptions> o = options(R"({"labelcolor":1,"bEnableArea":0,"strminArea":"x","bEnablePerimeter":0})");
  ASSERT_TRUE(o);
  // The "x" would be a bad format if it were read; with the flag at 0 even the text is not taken
  // over.
  EXPECT_TRUE(o->minAreaText.isEmpty());
  EXPECT_EQ(o->minArea, 0);
  EXPECT_EQ(o->maxArea, kNoUpperLimit);
  // In force: empty texts stand for no limit; numbers convert in the C locale.
  o = options(R"({"labelcolor":1,"bEnableArea":1,"strminArea":"","strmaxArea":"","bEnablePerimeter":1,)"
              R"("strminPerimeter":" 1e2 ","strmaxPerimeter":"-3.5"})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->enableArea, 1);
  EXPECT_EQ(o->minArea, 0);
  EXPECT_EQ(o->maxArea, kNoUpperLimit);
  // The surrounding spaces are trimmed before the conversion, and 1e2 is 100.
  EXPECT_EQ(o->minPerimeter, 100);
  EXPECT_EQ(o->minPerimeterText, QStringLiteral("1e2"));
  // A negative limit is an ordinary number to the reader.
  EXPECT_EQ(o->maxPerimeter, -3.5);
  // In force without its texts: the record is short of keys.
  EXPECT_FALSE(options(R"({"labelcolor":1,"bEnableArea":1,"bEnablePerimeter":0})"));
  // All keys are present this time, so the value alone causes the refusal.
  EXPECT_FALSE(options(R"({"labelcolor":1,"bEnableArea":1,"strminArea":"nan","strmaxArea":"","bEnablePerimeter":0})"));
}

TEST(CountPresetRecords, ConvertsOnlyWholeFiniteDecimalNumbers) {
  struct Case {
    const char* text;
    bool converts;
    double value;
  };
  // Texts with spaces around them fail here, although a preset may contain them, because trimming
  // is done by the reader of the limit pair and not by the conversion.
  for (const Case& c : {Case{"12.5", true, 12.5}, Case{"+5", true, 5}, Case{"-3", true, -3}, Case{"1e3", true, 1000},
                        Case{".5", true, 0.5}, Case{"12,5", false, 0}, Case{" 12.5", false, 0}, Case{"12.5 ", false, 0},
                        Case{"nan", false, 0}, Case{"inf", false, 0}, Case{"-infinity", false, 0},
                        Case{"1e999", false, 0}, Case{"0x10", false, 0}, Case{"", false, 0}, Case{"+", false, 0},
                        Case{"+-1", false, 0}, Case{"10px", false, 0}}) {
    // A start value that no case produces shows whether a failed conversion has written to its
    // output.
    double v = -42;
    EXPECT_EQ(ConvertLimitText(c.text, v), c.converts) << c.text;
    EXPECT_EQ(v, c.converts ? c.value : -42) << c.text;
  }
}

TEST(CountPresetRecords, HistogramBoundsTakeAnyNumberOfTheFirstThree) {
  // Everything except "low" is fixed and valid, so an empty result can come only from the bounds
  // under test.
  auto bounds = [](const char* low) {
    const std::string text = std::string(R"([{"name":"n","category":"c","bits":24,"color":1,"high":[1,2,3],)") +
                             R"("extra":{"labelcolor":1,"bEnableArea":0,"bEnablePerimeter":0},"low":)" + low + "}]";
    const std::vector<CountHistogramSave> list = ParseHistogramPresets(DigestedBlob(text));
    return list.empty() ? std::optional<std::array<uint16_t, 3>>() : list[0].low;
  };
  // 7.9 is cut to 7, and the booleans count as 1 and 0.
  EXPECT_EQ(bounds("[7.9, true, false]"), (std::array<uint16_t, 3>{7, 1, 0}));
  // The string in fourth place would be refused among the first three.
  EXPECT_EQ(bounds("[1, 2, 3, \"more\"]"), (std::array<uint16_t, 3>{1, 2, 3}));
  // 65536 - 65536 = 0 and 70000 - 65536 = 4464.
  EXPECT_EQ(bounds("[65536, 65535, 70000]"), (std::array<uint16_t, 3>{0, 65535, 4464})) << "kept as 16 bits";
  EXPECT_FALSE(bounds("[1, 2]"));
  EXPECT_FALSE(bounds("[]"));
  EXPECT_FALSE(bounds("[1, \"2\", 3]"));
  EXPECT_FALSE(bounds("[1, null, 3]"));
  // An object is refused for its kind, before its size matters.
  EXPECT_FALSE(bounds("{\"0\": 1}"));
}

TEST(CountPresetRecords, AColourCubeListReadsAsOtsuPresetsButNotTheReverse) {
  const std::vector<CountColorCubeSave> cubes = ColorCubePresets();
  // This works because the colour cube record contains every key of the Otsu record, and the
  // additional "bits" and "vec" are ignored like any unknown key.
  const std::vector<CountOtsuSave> asOtsu = ParseOtsuPresets(SerializeColorCubePresets(cubes));
  ASSERT_EQ(asOtsu.size(), cubes.size());
  for (size_t i = 0; i < asOtsu.size(); ++i) {
    const CountColorCubeSave& c = cubes[i];
    EXPECT_EQ(asOtsu[i], (CountOtsuSave{c.name, c.category, c.color, c.extra}));
  }
  // The other direction lacks two required keys, and one short record empties the list.
  EXPECT_TRUE(ParseColorCubePresets(SerializeOtsuPresets(OtsuPresets())).empty()) << "no bits, no cubes";
}

TEST(CountPresetRecords, AFileIsItsExtensionInUtf16ThenTheStoredForm) {
  const std::vector<uint8_t> blob = SerializeOtsuPresets(OtsuPresets());
  const std::vector<uint8_t> file = PresetFileBytes(u".capst", blob);
  // Six characters of two bytes each make 12.
  ASSERT_EQ(file.size(), 12 + blob.size());
  // The explicit length is needed because the text contains zero bytes, at which a plain literal
  // would end.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 12), std::string(".\0c\0a\0p\0s\0t\0", 12));
  const std::optional<std::span<const uint8_t>> back = PresetFileBlob(file, u".capst");
  ASSERT_TRUE(back);
  // The four-iterator form also compares the lengths, so bytes left over at the end would be
  // noticed.
  EXPECT_TRUE(std::equal(back->begin(), back->end(), blob.begin(), blob.end()));
  // Both tags have the same length, so the difference is found in the bytes and not by the size
  // check.
  EXPECT_FALSE(PresetFileBlob(file, u".copst")) << "another dialog's extension";
  // No longer than the tag and a digest: nothing to read.
  const std::vector<uint8_t> digestOnly = PresetFileBytes(u".capst", std::vector<uint8_t>(16, 0));
  const std::vector<uint8_t> oneMore = PresetFileBytes(u".capst", std::vector<uint8_t>(17, 0));
  // 12 + 16 = 28 bytes are refused and 29 are accepted. The digest itself is not compared at this
  // stage, so the content of the remaining bytes does not matter.
  EXPECT_FALSE(PresetFileBlob(digestOnly, u".capst"));
  EXPECT_TRUE(PresetFileBlob(oneMore, u".capst"));
}

}  // namespace
}  // namespace kestrix
