// Region-of-interest presets: which rectangles fit a resolution and binning, the blob
// against an independent writer, its refusals, the profile value names and the
// profile round trip (also through the settings file, for a model name with '/').
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "camera_calls.h"
#include "ostrel.h"
#include "profile_store.h"
#include "profile_store_qsettings.h"
#include "roi_presets.h"

namespace kestrix::camera {
namespace {

// A camera that answers the model, its resolution index and its binning.
class RoiCamera : public CameraCalls {
 public:
  // Negative as a signed 32-bit value, as a failed call must be for the callers' "< 0" checks.
  static constexpr int32_t kNotImpl = int32_t(0x80004001u);
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override {
    return kNotImpl;
  }
  int32_t SetName(const char*, const void*, uint32_t) override { return kNotImpl; }
  int32_t PutRealTime(int32_t) override { return kNotImpl; }
  const ModelInfo* query_Model() override { return model; }
  int32_t get_eSize(uint32_t* index) override {
    *index = resolution;
    return 0;
  }
  int32_t get_BinningNumber() override { return binningCount; }
  // Hands out a pointer into the member string, so it holds until binning is set again or the
  // camera goes. The text is given even with a failing result, so a test can tell whether the
  // result was looked at.
  int32_t get_Binning(const char** value, const char**) override {
    *value = binning.c_str();
    return binningResult;
  }
  // Null until a test sets it, which is how a camera without a model is tried.
  const ModelInfo* model = nullptr;
  uint32_t resolution = 0;
  int32_t binningCount = 1;
  std::string binning = "1x1";
  int32_t binningResult = 0;
};

ModelInfo ModelNamed(const char* name) {
  ModelInfo m{};
  m.name = name;
  m.preview = 2;
  m.res[0] = {1000, 800};
  m.res[1] = {500, 400};
  return m;
}

RoiPreset Rect(int32_t l, int32_t t, int32_t r, int32_t b, const char* name = "p", int32_t def = 0) {
  return {l, t, r, b, def, QString::fromUtf8(name)};
}

TEST(RoiPresetValid, RectanglesFitTheResolutionAtTheBinning) {
  struct Case {
    const char* what;
    RoiPreset preset;
    BinningFactors binning;
    bool valid;
  };
  // The limits at factor 3 are 332 (333 made even) and 266. "past the right edge" is 993 wide and
  // would fit by width; its edge at 1001 fails it. INT32_MIN - 5 is -2147483653 in 64 bits, while
  // 32 bits would wrap it to 2147483643, a large positive width.
  const Case cases[] = {
      {"all zero", Rect(0, 0, 0, 0), {}, true},
      {"8 wide", Rect(10, 10, 18, 18), {}, true},
      {"7 wide", Rect(10, 10, 17, 18), {}, false},
      {"7 high", Rect(10, 10, 18, 17), {}, false},
      {"negative left", Rect(-2, 0, 8, 8), {}, false},
      {"negative top", Rect(0, -2, 8, 8), {}, false},
      {"full frame", Rect(0, 0, 1000, 800), {}, true},
      {"past the right edge", Rect(8, 0, 1001, 800), {}, false},
      {"past the bottom", Rect(0, 8, 1000, 801), {}, false},
      {"binning 3: 332 is usable", Rect(0, 0, 332, 266), {3, 3}, true},
      {"binning 3: 333 is not", Rect(0, 0, 333, 266), {3, 3}, false},
      {"binning 3 down: 266 rows", Rect(0, 0, 332, 267), {3, 3}, false},
      {"binning 2 in x only", Rect(0, 0, 500, 800), {2, 1}, true},
      {"right wraps below left", Rect(5, 0, INT32_MIN, 8), {}, false},
      {"bottom wraps below top", Rect(0, 5, 8, INT32_MIN), {}, false},
      {"width beyond 32 bits", Rect(0, 0, INT32_MAX, 8), {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRoiPresetValid(1000, 800, c.binning, c.preset), c.valid) << c.what;
  }
}

// The blob as the format lays it out, written by hand: tag, UTF-16 name and zero,
// index, then the JSON library's text with indent 4 and its sorted keys.
std::vector<uint8_t> HandBlob(const std::u16string& model, uint32_t index, const std::string& json) {
  // Spelled out rather than taken from RoiPresetBlobId, so a wrong byte order there shows up. The
  // first three fields of the tag are low byte first, the last eight bytes as written.
  std::vector<uint8_t> b = {0x69, 0xe6, 0xe5, 0x80, 0xd8, 0xdf, 0x2f, 0x4b,
                            0xa8, 0x80, 0xd4, 0x73, 0xab, 0x58, 0xda, 0x2e};
  for (char16_t c : model) {
    b.push_back(uint8_t(c & 0xFF));
    b.push_back(uint8_t(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  b.push_back(uint8_t(index));
  b.push_back(uint8_t(index >> 8));
  b.push_back(uint8_t(index >> 16));
  b.push_back(uint8_t(index >> 24));
  b.insert(b.end(), json.begin(), json.end());
  return b;
}

// Must describe the same presets as TwoPresets below, down to the spacing. The sharp s stands as
// its two UTF-8 bytes, as the writer does not escape characters beyond ASCII.
const std::string kTwoPresets =
    "[\n"
    "    {\n"
    "        \"bottom\": 120,\n"
    "        \"def\": 0,\n"
    "        \"left\": 10,\n"
    "        \"name\": \"Centre & edge\",\n"
    "        \"right\": 110,\n"
    "        \"top\": 20\n"
    "    },\n"
    "    {\n"
    "        \"bottom\": 800,\n"
    "        \"def\": 1,\n"
    "        \"left\": 0,\n"
    "        \"name\": \"Gro\xc3\x9f\",\n"
    "        \"right\": 1000,\n"
    "        \"top\": 0\n"
    "    }\n"
    "]";

std::vector<RoiPreset> TwoPresets() {
  return {Rect(10, 20, 110, 120, "Centre & edge"), Rect(0, 0, 1000, 800, "Gro\xc3\x9f", 1)};
}

TEST(RoiPresetBlob, MatchesTheIndependentWriter) {
  // Index 1 puts a non-zero byte into the index field. Writing does not check the fit, so the 1000
  // x 800 preset is written though resolution 1 is 500 x 400.
  const std::vector<uint8_t> want = HandBlob(u"SimCam", 1, kTwoPresets);
  EXPECT_EQ(WriteRoiPresetBlob(TwoPresets(), QStringLiteral("SimCam"), 1), want);

  const ModelInfo model = ModelNamed("SimCam");
  std::vector<RoiPreset> back;
  // Index 0 is the 1000 x 800 resolution: both fit.
  ASSERT_EQ(ReadRoiPresetBlob(HandBlob(u"SimCam", 0, kTwoPresets), model, 0, {}, back), 0);
  EXPECT_EQ(back, TwoPresets());
}

TEST(RoiPresetBlob, RefusalsAnswerTheirCodeAndKeepTheList) {
  const ModelInfo model = ModelNamed("SimCam");
  const std::vector<uint8_t> good = HandBlob(u"SimCam", 0, kTwoPresets);
  // Header without text: 34 bytes for a six-letter name, the largest size still refused for its
  // length.
  std::vector<uint8_t> noJson = HandBlob(u"SimCam", 0, "");
  ASSERT_EQ(noJson.size(), 2u * 6 + 22);
  std::vector<uint8_t> badTag = good;
  badTag[0] ^= 1;
  auto json = [](const std::string& text) { return HandBlob(u"SimCam", 0, text); };
  // Left without its closing brace, so a case can end it well, leave it broken or cut it before a
  // key and put a bad value there.
  const std::string one = "{\"left\": 0, \"top\": 0, \"right\": 8, \"bottom\": 8, \"def\": 0, \"name\": \"a\"";
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
    int32_t want;
  };
  // "SimCa" fails at its closing zero, which stands where 'm' is expected, and "SimCam2" at the
  // '2' where the zero is expected. 3e9 is above the 32-bit limit of 2147483647, and "text after"
  // is a complete array followed by an x, which the parser refuses.
  const Case cases[] = {
      {"exactly 2k + 22 bytes", noJson, -5},
      {"shorter", std::vector<uint8_t>(good.begin(), good.begin() + 20), -5},
      {"tag", badTag, -5},
      {"another model", HandBlob(u"SimCam2", 0, kTwoPresets), -6},
      {"a shorter model", HandBlob(u"SimCa", 0, kTwoPresets), -6},
      {"another resolution", HandBlob(u"SimCam", 1, kTwoPresets), -8},
      {"not an array", json("{}"), -5},
      {"broken", json("[" + one), -5},
      {"missing key", json("[{\"left\": 0, \"top\": 0, \"right\": 8, \"bottom\": 8, \"name\": \"a\"}]"), -5},
      {"fraction", json("[" + one.substr(0, one.find("\"def\": 0")) + "\"def\": 0.5, \"name\": \"a\"}]"), -5},
      {"beyond 32 bits", json("[" + one.substr(0, one.find("\"def\": 0")) + "\"def\": 3e9, \"name\": \"a\"}]"), -5},
      {"number as text", json("[" + one.substr(0, one.find("\"def\": 0")) + "\"def\": \"1\", \"name\": \"a\"}]"), -5},
      {"name not text", json("[" + one.substr(0, one.find("\"name\"")) + "\"name\": 5}]"), -5},
      {"text after", json("[" + one + "}]x"), -5},
  };
  for (const Case& c : cases) {
    std::vector<RoiPreset> list = {Rect(1, 1, 9, 9, "keep")};
    EXPECT_EQ(ReadRoiPresetBlob(c.blob, model, 0, {}, list), c.want) << c.what;
    EXPECT_EQ(list, (std::vector<RoiPreset>{Rect(1, 1, 9, 9, "keep")})) << c.what;
  }
  std::vector<RoiPreset> list = {Rect(1, 1, 9, 9, "keep")};
  // The same object closed properly reads, so the refusals above come from what was altered. The
  // old "keep" entry is replaced, not added to.
  EXPECT_EQ(ReadRoiPresetBlob(json("[" + one + "}]"), model, 0, {}, list), 0);
  EXPECT_EQ(list, (std::vector<RoiPreset>{Rect(0, 0, 8, 8, "a")}));
}

TEST(RoiPresetBlob, AnotherBinningKeepsOnlyWhatFits) {
  const ModelInfo model = ModelNamed("SimCam");
  // The limit at 2 x 2 is 500 x 400. "wide" is 500 wide but starts at 100, so its right edge at
  // 600 drops it; the all-zero one fits anywhere.
  const std::vector<RoiPreset> made = {Rect(0, 0, 400, 300, "small"), Rect(0, 0, 1000, 800, "full"),
                                       Rect(100, 100, 600, 400, "wide"), Rect(0, 0, 0, 0, "none")};
  std::vector<RoiPreset> list;
  ASSERT_EQ(ReadRoiPresetBlob(WriteRoiPresetBlob(made, QStringLiteral("SimCam"), 0), model, 0, {2, 2}, list), 0);
  EXPECT_EQ(list, (std::vector<RoiPreset>{made[0], made[3]}));
  // A resolution index beyond the model's table has no size: only the empty rectangle fits.
  ASSERT_EQ(ReadRoiPresetBlob(WriteRoiPresetBlob(made, QStringLiteral("SimCam"), 40), model, 40, {}, list), 0);
  EXPECT_EQ(list, (std::vector<RoiPreset>{made[3]}));
}

TEST(RoiPresetProfile, ValueNamesCarryTheBinningUnlessItIsOne) {
  struct Case {
    uint32_t index;
    BinningFactors binning;
    const char* want;
  };
  // The index comes first, then both factors: 3 and 2 x 2 give "322". With 1 x 2 the x factor is
  // written too, although it is 1.
  const Case cases[] = {{3, {1, 1}, "Cam3"}, {3, {2, 2}, "Cam322"}, {0, {1, 2}, "Cam012"}, {12, {3, 1}, "Cam1231"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoiPresetValueName(QStringLiteral("Cam"), c.index, c.binning), c.want);
    if (c.binning.x != 1 || c.binning.y != 1) {
      // The writer's and the reader's formats name the same value for positive factors.
      char written[64], read[64];
      std::snprintf(written, sizeof written, "%s%u%d%d", "Cam", c.index, int(c.binning.x), int(c.binning.y));
      std::snprintf(read, sizeof read, "%s%u%u%u", "Cam", c.index, c.binning.x, c.binning.y);
      EXPECT_STREQ(written, read);
      EXPECT_EQ(RoiPresetValueName(QStringLiteral("Cam"), c.index, c.binning), written);
    }
  }
}

TEST(RoiPresetProfile, BinningFactorsComeFromAChoiceOfBinnings) {
  struct Case {
    int32_t count;
    const char* text;
    int32_t result;
    uint32_t x, y;
  };
  // The columns are the number of binnings, the text, the call's result and the expected factors.
  // One binning or a negative count leaves the text unread, a failed call drops a readable "2x2",
  // and a zero, missing or negative factor makes both factors fall back to 1.
  const Case cases[] = {
      {1, "2x2", 0, 1, 1},  {3, "2x2", 0, 2, 2}, {3, "3x1", 0, 3, 1}, {3, "2x2", -1, 1, 1},
      {3, "bin", 0, 1, 1},  {3, "0x2", 0, 1, 1}, {3, "2x", 0, 1, 1},  {3, "-2x2", 0, 1, 1},
      {int32_t(0x80004001u), "2x2", 0, 1, 1},
  };
  for (const Case& c : cases) {
    RoiCamera camera;
    camera.binningCount = c.count;
    camera.binning = c.text;
    camera.binningResult = c.result;
    const BinningFactors f = ReadBinningFactors(camera);
    EXPECT_EQ(f.x, c.x) << c.text << " " << c.count;
    EXPECT_EQ(f.y, c.y) << c.text << " " << c.count;
  }
}

TEST(RoiPresetProfile, SavedListsLoadForTheirModelResolutionAndBinning) {
  const ModelInfo model = ModelNamed("SimCam");
  RoiCamera camera;
  camera.model = &model;
  camera.resolution = 1;
  camera.binningCount = 2;
  camera.binning = "2x2";
  MemoryProfileStore profile;
  // Resolution 1 at 2 x 2 is 250 x 200; "b" ends at 248 and 200, right at the height limit, so
  // both survive the load.
  const std::vector<RoiPreset> list = {Rect(0, 0, 200, 100, "a"), Rect(8, 8, 248, 200, "b")};
  ASSERT_TRUE(SaveRoiPresets(profile, list, camera));
  EXPECT_TRUE(profile.GetProfileBinary("Roi", "SimCam122").has_value());
  EXPECT_EQ(LoadRoiPresets(profile, model, 1, {2, 2}), list);
  // This and the next look for "SimCam1" and "SimCam022", which were not stored.
  EXPECT_TRUE(LoadRoiPresets(profile, model, 1, {}).empty());
  EXPECT_TRUE(LoadRoiPresets(profile, model, 0, {2, 2}).empty());
  // A value that does not read is no list.
  profile.WriteProfileBinary("Roi", "SimCam0", {1, 2, 3});
  // Three bytes are short of the 34-byte header, and the load turns the refusal into an empty
  // list.
  EXPECT_TRUE(LoadRoiPresets(profile, model, 0, {}).empty());
  // Without a model nothing is stored.
  RoiCamera none;
  EXPECT_FALSE(SaveRoiPresets(profile, list, none));
}

// QSettings takes a slash in a key as a group separator, so such a name must be stored in a form
// that comes back as one value, apart from that of "Sim".
TEST(RoiPresetProfile, AModelNameWithSlashesIsOneValueInTheSettingsFile) {
  const ModelInfo model = ModelNamed("Sim/Cam\\2");
  const ModelInfo other = ModelNamed("Sim");
  RoiCamera camera;
  camera.model = &model;
  const std::vector<RoiPreset> list = {Rect(0, 0, 64, 64, "corner")};
  {
    QSettingsProfileStore store(QStringLiteral("TestCompany"), QStringLiteral("RoiPresets"));
    ASSERT_TRUE(SaveRoiPresets(store, list, camera));
    ASSERT_TRUE(store.Sync());
  }
  // The first store is gone before this one opens, so the list has to pass through the settings
  // themselves.
  QSettingsProfileStore again(QStringLiteral("TestCompany"), QStringLiteral("RoiPresets"));
  EXPECT_EQ(LoadRoiPresets(again, model, 0, {}), list);
  EXPECT_TRUE(LoadRoiPresets(again, other, 0, {}).empty());
}

}  // namespace
}  // namespace kestrix::camera
