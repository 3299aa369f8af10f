/*
 * Exercises FillCaptureInfo through a fake camera and lambdas and checks the finished record field
 * by field. A test switches metadata keys on with Fields, puts the answers into a
 * CaptureInfoSource, calls Fill and compares the results with values chosen so that a wrong query
 * or unit shows up. FakeCamera also notes the resolution indexes it was asked about, so a test can
 * check that a query was not made. The last test takes its table from MetadataStore and follows a
 * change through the published copy into the record.
 */
#include "capture/capture_info_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ostrel.h"
#include "shell/camera_calls.h"

namespace kestrix {
namespace {

// The metadata table with the given keys enabled (and texts where given).
std::shared_ptr<const MetadataFields> Fields(const std::map<std::string, std::string>& on) {
  auto fields = std::make_shared<MetadataFields>();
  for (const auto& [key, value] : on) {
    MetadataField f;
    f.key = key;
    // Being listed is what enables a key, so an empty text still switches on items whose value
    // comes from the camera, such as "exptime" or "sn".
    f.en = true;
    f.value = value;
    fields->push_back(f);
  }
  return fields;
}

// An Ostrel camera whose answers the test sets; a negative code fails the call.
class FakeCamera : public CameraCalls {
 public:
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override { return 0; }
  int32_t SetName(const char*, const void*, uint32_t) override { return 0; }
  int32_t PutRealTime(int32_t) override { return 0; }

  // The index is written even when the code reports a failure.
  int32_t get_eSize(uint32_t* index) override { return *index = eSize, eSizeCode; }
  uint32_t get_StillResolutionNumber() override { return stillCount; }
  int32_t get_eStillSize(uint32_t* index) override { return *index = stillIndex, 0; }
  int32_t query_Capability(const char* name, int32_t* value) override {
    *value = std::string(name) == "supportenisp" ? supportEnIsp : 0;
    return 0;
  }
  int32_t get_ResolutionRatio(uint32_t index, int32_t* num, int32_t* den) override {
    // The index is noted before answering, so an empty list proves that no ratio was requested.
    asked.push_back(index);
    *num = ratioNum;
    *den = ratioDen;
    return 0;
  }
  int32_t get_PixelSize(uint32_t index, float* x, float* y) override {
    pixelIndex = int(index);
    *x = 2.4f;
    *y = 3.75f;
    return 0;
  }
  // The time is written even on failure, so a caller that ignores the code would record 12345
  // instead of leaving the field zero.
  int32_t get_RealExpoTime(uint32_t* us) override { return *us = 12345, realExpoCode; }
  int32_t get_ExpoAGain(uint16_t* gain) override { return *gain = 150, 0; }
  int32_t get_Chrome(int32_t* mono) override { return *mono = chrome, 0; }
  int32_t get_SerialNumber(char* text) override {
    std::memset(text, 'S', 32);  // a full field without a terminator
    return 0;
  }
  // The unit is a tenth of a degree: -105 has to appear in the record as "-10.5".
  int32_t get_Temperature(int16_t* tenths) override { return *tenths = -105, 0; }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    // Option 15 is the cooler target, also in tenths, so -200 becomes "-20.0". Other options fail,
    // so asking for a wrong one leaves the text empty.
    if (option != 15) return E_NOTIMPL;
    *value = -200;
    return 0;
  }

  uint32_t eSize = 0;
  int32_t eSizeCode = 0;
  uint32_t stillCount = 0, stillIndex = 0;
  int32_t supportEnIsp = 0;
  int32_t ratioNum = 1, ratioDen = 1;
  int32_t realExpoCode = 0;
  int32_t chrome = 0;
  // Stays -1 until get_PixelSize is called, which tells "not asked" apart from index 0.
  int pixelIndex = -1;
  std::vector<uint32_t> asked;
};

// Keeps a pointer to `cam`, so the camera must outlive the source. The clock is fixed at time 0 to
// keep the result independent of when the test runs.
CaptureInfoSource OstrelSource(FakeCamera& cam, std::map<std::string, std::string> on) {
  CaptureInfoSource s;
  s.kind = 1;
  s.camera = &cam;
  s.metadata = Fields(on);
  s.modelName = "SIM-M15D3";
  s.now = [] { return std::time_t(0); };
  return s;
}

CaptureInfo Fill(const CaptureInfoSource& s, const FrameInfo* fi = nullptr, bool still = false) {
  CaptureInfo info;
  FillCaptureInfo(s, &info, fi, still);
  return info;
}

TEST(FillCaptureInfo, DirectShowExposureIsAPowerOfTwoOfASecond) {
  struct Case {
    int32_t log2;
    int32_t num, den;
  };
  // Negative powers go into the denominator and the others into the numerator: -5 gives 1/32 s, 3
  // gives 8/1 s, and 0 gives 1/1.
  for (const Case c : {Case{-5, 1, 32}, Case{0, 1, 1}, Case{3, 8, 1}, Case{-1, 1, 2}}) {
    CaptureInfoSource s;
    s.kind = 3;
    s.metadata = Fields({{"exptime", ""}});
    s.engine.exposureLog2 = [&] { return std::optional<int32_t>(c.log2); };
    const CaptureInfo info = Fill(s);
    EXPECT_EQ(info.exposureNumerator, c.num) << c.log2;
    EXPECT_EQ(info.exposureDenominator, c.den) << c.log2;
  }
  // No camera control: nothing recorded.
  CaptureInfoSource s;
  s.kind = 3;
  s.metadata = Fields({{"exptime", ""}});
  s.engine.exposureLog2 = [] { return std::optional<int32_t>(); };
  // The denominator stays 0 as well, so a reader can tell "no exposure known" from an exposure of
  // zero.
  EXPECT_EQ(Fill(s).exposureDenominator, 0);
}

// The family devices' exposure properties and their units.
TEST(FillCaptureInfo, FamilyDevicesRecordTheirExposureProperty) {
  struct Case {
    const char* name;
    uint32_t family;
    int32_t level;
    int32_t num, den;
  };
  const Case cases[] = {
      {"FBS property 12 in ms", 1, 0, 12, 1000},
      {"HIS property 17 in ms", 2, 20, 17, 1000},
      {"SAM property 6 in microseconds", 3, 0, 20000, 1000000},
  };
  for (const Case& c : cases) {
    CaptureInfoSource s;
    s.kind = 3;
    s.family = c.family;
    s.engineLevel = c.level;
    s.metadata = Fields({{"exptime", ""}, {"gain", ""}});
    // Apart from ids 5 and 6 the answer is the id itself, so the recorded numerator names the
    // property that was read: 12 for FBS, 17 for HIS. For SAM, 6 yields the time and 5 the gain.
    const auto answer = [](int32_t id, int32_t* v) {
      *v = id == 6 ? 20000 : id == 5 ? 300 : id;
      return 0;
    };
    s.engine.fbs = s.engine.his = s.engine.sam = answer;
    const CaptureInfo info = Fill(s);
    EXPECT_EQ(info.exposureNumerator, c.num) << c.name;
    EXPECT_EQ(info.exposureDenominator, c.den) << c.name;
    // Gain is enabled in all three cases, yet only the SAM device records one; the other two leave
    // it 0.
    EXPECT_EQ(info.gain, c.family == 3 ? 300u : 0u) << c.name;
  }
  // A failed property still sets the unit, with time 0.
  CaptureInfoSource s;
  s.kind = 3;
  s.family = 1;
  s.metadata = Fields({{"exptime", ""}});
  // Writes 77 and fails, so a numerator of 0 shows that the value of a failed query is dropped.
  s.engine.fbs = [](int32_t, int32_t* v) { return *v = 77, int32_t(E_FAIL); };
  const CaptureInfo failed = Fill(s);
  EXPECT_EQ(failed.exposureNumerator, 0);
  EXPECT_EQ(failed.exposureDenominator, 1000);
}

TEST(FillCaptureInfo, EngineSerialAndMonochrome) {
  CaptureInfoSource s;
  s.kind = 3;
  s.family = 2;
  s.engineLevel = 11;
  s.displayName = "USB Camera";
  s.metadata = Fields({{"sn", ""}, {"model", ""}});
  // Property 39 holds the serial as a number. The record shows it as eight upper-case hexadecimal
  // digits padded with zeros, so 0xBEEF reads "0000BEEF".
  s.engine.his = [](int32_t id, int32_t* v) { return *v = id == 39 ? 0xBEEF : 0, 0; };
  s.engine.chrome = [] { return 1; };
  CaptureInfo info = Fill(s);
  EXPECT_STREQ(info.serialNumber, "0000BEEF");
  EXPECT_STREQ(info.cameraModel, "USB Camera");
  // No enabled key asks for this flag; it comes from the engine's chrome query alone.
  EXPECT_EQ(info.monoFlag, 1);
  s.engineLevel = 10;  // below level 11 the device has no serial property
  EXPECT_STREQ(Fill(s).serialNumber, "");
}

// "ybinning" is left out on purpose. The 2:1 ratio at index 1 would give binning 2, so the 0 shows
// that one key of the pair is not enough, while the complete pixel size pair is filled.
TEST(FillCaptureInfo, BinningNeedsBothItemsPixelSizeItsOwnPair) {
  FakeCamera cam;
  cam.eSize = 1;
  cam.ratioNum = 2;
  const CaptureInfo info = Fill(OstrelSource(cam, {{"xbinning", ""}, {"xpixsz", ""}, {"ypixsz", ""}}));
  EXPECT_FLOAT_EQ(info.pixelWidth, 2.4f);
  EXPECT_FLOAT_EQ(info.pixelHeight, 3.75f);
  EXPECT_EQ(cam.pixelIndex, 1);
  EXPECT_EQ(info.binning, 0);
}

// Binning is the ratio's whole quotient times the digital binning: 3:1 with digital 2 gives 6, and
// 4:2 with digital 1 gives 2. A ratio that does not divide evenly, such as 3:2, or is not positive
// gives 0, not a rounded value.
TEST(FillCaptureInfo, BinningCountsTheResolutionRatioAndDigitalBinning) {
  struct Case {
    uint32_t index;
    int32_t num, den, digital;
    int32_t binning;
  };
  const Case cases[] = {
      {0, 9, 9, 2, 2},  // full resolution: the digital binning alone, no ratio asked
      {2, 3, 1, 2, 6},
      {2, 4, 2, 1, 2},
      {2, 3, 2, 2, 0},  // uneven ratio
      {2, 0, 1, 2, 0},  // not positive
  };
  for (const Case& c : cases) {
    FakeCamera cam;
    cam.eSize = c.index;
    cam.ratioNum = c.num;
    cam.ratioDen = c.den;
    CaptureInfoSource s = OstrelSource(cam, {{"xbinning", ""}, {"ybinning", ""}});
    s.digitalBin = c.digital;
    EXPECT_EQ(Fill(s).binning, c.binning) << c.index << " " << c.num << ":" << c.den;
    // Index 0 must not ask for the ratio at all, and any other index here must.
    EXPECT_EQ(cam.asked.empty(), c.index == 0);
  }
}

TEST(FillCaptureInfo, StillResolutionIndexComesFromTheStillInterface) {
  const std::map<std::string, std::string> on = {{"xbinning", ""}, {"ybinning", ""}, {"xpixsz", ""}, {"ypixsz", ""}};
  FakeCamera cam;
  cam.eSize = 0;
  cam.stillCount = 3;
  cam.stillIndex = 2;
  cam.ratioNum = 4;
  // The live index is 0, which would give binning 1 without asking for a ratio; 4 can only come
  // from still index 2 and its 4:1 ratio.
  EXPECT_EQ(Fill(OstrelSource(cam, on), nullptr, true).binning, 4);
  EXPECT_EQ(cam.pixelIndex, 2);

  // No still resolutions: only a camera with "supportenisp" uses the live index.
  FakeCamera none;
  none.eSize = 1;
  none.ratioNum = 2;
  EXPECT_EQ(Fill(OstrelSource(none, on), nullptr, true).binning, 0);
  // Has to be checked before the capability is switched on below, because that second fill does
  // ask for the pixel size.
  EXPECT_EQ(none.pixelIndex, -1);
  none.supportEnIsp = 1;
  EXPECT_EQ(Fill(OstrelSource(none, on), nullptr, true).binning, 2);
}

// Bit 0x4 says that valueB holds the exposure in microseconds, and 0x8 that valueC holds the gain.
// The camera would answer 12345 and 150, so 40000 and 250 show that the frame's own values win.
TEST(FillCaptureInfo, OstrelExposureAndGainPreferTheFrameInformation) {
  FakeCamera cam;
  const auto s = OstrelSource(cam, {{"exptime", ""}, {"gain", ""}});
  FrameInfo fi{};
  fi.flag = 0x4 | 0x8;
  fi.valueB = 40000;
  fi.valueC = 250;
  CaptureInfo info = Fill(s, &fi);
  EXPECT_EQ(info.exposureNumerator, 40000);
  EXPECT_EQ(info.exposureDenominator, 1000000);
  EXPECT_EQ(info.gain, 250u);
  fi.flag = 0;  // without the bits the camera is asked
  info = Fill(s, &fi);
  EXPECT_EQ(info.exposureNumerator, 12345);
  EXPECT_EQ(info.gain, 150u);
  // With no frame information and a failing camera both halves of the exposure stay 0, unlike the
  // family devices, which still set their unit.
  cam.realExpoCode = E_FAIL;
  info = Fill(s);
  EXPECT_EQ(info.exposureNumerator, 0);
  EXPECT_EQ(info.exposureDenominator, 0);
}

// Each field is taken by its own bit: 0x1 the sequence, 0x2 the time stamp.
TEST(FillCaptureInfo, FrameInformationBits) {
  struct Case {
    uint32_t flag;
    uint32_t sequence;
    uint64_t timestamp;
  };
  FakeCamera cam;
  // No metadata key is enabled, so the sequence and time stamp depend on the flag bits alone. The
  // 0xC case sets just the exposure and gain bits and must leave both fields 0.
  const auto s = OstrelSource(cam, {});
  for (const Case c : {Case{0, 0, 0}, Case{0x1, 7, 0}, Case{0x2, 0, 99}, Case{0x3, 7, 99}, Case{0xC, 0, 0}}) {
    FrameInfo fi{};
    fi.flag = c.flag;
    fi.seq = 7;
    fi.timestamp = 99;
    const CaptureInfo info = Fill(s, &fi);
    EXPECT_EQ(info.frameNumber, c.sequence) << c.flag;
    EXPECT_EQ(info.timeStamp, c.timestamp) << c.flag;
  }
}

// Coordinates are stored as whole millionths of a degree, so -33.25 becomes -33250000. When both
// texts are present, one that does not parse or does not fit, such as "1e300", leaves its own
// field 0 without losing the other. An empty text drops both.
TEST(FillCaptureInfo, CoordinatesAreStoredEachWhenItParses) {
  FakeCamera cam;
  struct Case {
    const char* lat;
    const char* lon;
    int32_t latitude, longitude;
  };
  const Case cases[] = {
      {"abc", "10.5", 0, 10500000},
      {"-33.25", "151.125", -33250000, 151125000},
      {"45.5", "", 0, 0},  // both texts are needed
      {"1e300", "8.25", 0, 8250000},
      {"0.1234567", "-0.0000019", 123456, -1},  // truncated toward zero
  };
  for (const Case& c : cases) {
    const CaptureInfo info = Fill(OstrelSource(cam, {{"latitude", c.lat}, {"longitude", c.lon}}));
    EXPECT_EQ(info.latitude, c.latitude) << c.lat;
    EXPECT_EQ(info.longitude, c.longitude) << c.lon;
  }
}

TEST(FillCaptureInfo, AstronomyItemsOnlyInTheAstronomyEdition) {
  FakeCamera cam;
  CaptureInfoSource s = OstrelSource(cam, {{"object", ""}, {"imagetype", ""}, {"ccdtemp", ""}, {"settemp", ""},
                                            {"imageid", ""}});
  // Both sensor bits are set from the start, so in the standard edition it is the edition alone
  // that keeps the temperatures empty.
  s.modelFlags = kModelTemperature | kModelCoolerTarget;
  s.targetName = "M 42";
  s.imageType = "Light";
  CaptureInfo standard = Fill(s);
  EXPECT_STREQ(standard.object, "");
  EXPECT_STREQ(standard.imageType, "");
  EXPECT_STREQ(standard.sensorTemperature, "");
  EXPECT_STREQ(standard.targetTemperature, "");
  // The image id works the other way round from the rest: the standard edition sets it and the
  // astronomy edition does not.
  EXPECT_EQ(standard.imageIdFlag, 1);

  s.edition = Edition::kAstronomy;
  CaptureInfo astro = Fill(s);
  EXPECT_STREQ(astro.object, "M 42");
  EXPECT_STREQ(astro.imageType, "Light");
  EXPECT_STREQ(astro.sensorTemperature, "-10.5");
  EXPECT_STREQ(astro.targetTemperature, "-20.0");
  EXPECT_EQ(astro.imageIdFlag, 0);

  s.modelFlags = 0;  // a model without the sensors
  astro = Fill(s);
  EXPECT_STREQ(astro.sensorTemperature, "");
  EXPECT_STREQ(astro.targetTemperature, "");
}

// The comment field keeps 255 bytes plus the zero. A plain cut there would keep the first byte of
// the euro sign, so the whole character goes and 254 bytes remain.
TEST(FillCaptureInfo, TextsAreCutAtACharacterBoundary) {
  // 254 ASCII bytes, then a three-byte character across the 255-byte limit.
  std::string comment(254, 'a');
  comment += "\xE2\x82\xAC";  // the euro sign
  comment += std::string(43, 'b');
  ASSERT_EQ(comment.size(), 300u);
  FakeCamera cam;
  const CaptureInfo info = Fill(OstrelSource(cam, {{"comment", comment}, {"sn", ""}, {"model", ""}}));
  EXPECT_EQ(std::string(info.comment), std::string(254, 'a'));
  // A serial number filling its field without a terminator is cut to 31 bytes.
  EXPECT_EQ(std::string(info.serialNumber), std::string(31, 'S'));
  EXPECT_STREQ(info.cameraModel, "SIM-M15D3");

  char field[5];
  // Four bytes and the zero fill the five-byte field. One more letter makes five bytes of text; a
  // cut after four would split the last character, so "abc" is left.
  CopyMetadataText(field, sizeof field, "ab\xC3\xA9");  // fits exactly
  EXPECT_STREQ(field, "ab\xC3\xA9");
  CopyMetadataText(field, sizeof field, "abc\xC3\xA9");
  EXPECT_STREQ(field, "abc");
}

TEST(FillCaptureInfo, DisabledOrMissingItemsStayEmpty) {
  FakeCamera cam;
  cam.chrome = 1;
  auto fields = std::make_shared<MetadataFields>();
  MetadataField off;
  off.key = "copyright";
  off.value = "me";
  // Relies on a new MetadataField being disabled by default, since `en` is never set here.
  fields->push_back(off);  // present but not enabled
  CaptureInfoSource s = OstrelSource(cam, {});
  s.metadata = fields;
  const CaptureInfo info = Fill(s);
  EXPECT_STREQ(info.copyright, "");
  EXPECT_STREQ(info.dateTaken, "");
  EXPECT_EQ(info.exposureDenominator, 0);
  EXPECT_EQ(info.monoFlag, 1) << "monochrome is always evaluated";
  FillCaptureInfo(s, nullptr, nullptr, false);  // no record: nothing happens
}

// The expected text is built with localtime_r from the same instant, so the test holds in any time
// zone. "datetimeorg" fills the date taken and leaves the date digitized empty.
TEST(FillCaptureInfo, DateAndTimeInLocalTime) {
  FakeCamera cam;
  CaptureInfoSource s = OstrelSource(cam, {{"datetimeorg", ""}});
  s.now = [] { return std::time_t(86400 * 365); };
  const CaptureInfo info = Fill(s);
  std::tm local{};
  const std::time_t t = 86400 * 365;
  localtime_r(&t, &local);
  char want[24];
  std::strftime(want, sizeof want, "%Y-%m-%dT%H:%M:%S", &local);
  EXPECT_STREQ(info.dateTaken, want);
  EXPECT_STREQ(info.dateDigitized, "");
}

TEST(FillCaptureInfo, VarnixCamera) {
  CaptureInfoSource s;
  s.kind = 2;
  s.metadata = Fields({{"exptime", ""}, {"gain", ""}, {"model", ""}, {"sn", ""}});
  s.varnix.model = "VX-100";
  s.varnix.serial = "V123";
  // Parameter 1 is the exposure in microseconds, 2 the gain and 38 the monochrome answer. Other
  // ids answer 0, so reading a wrong one would show.
  s.varnix.getPara = [](int32_t id, int32_t* v) { return *v = id == 1 ? 5000 : id == 2 ? 64 : id == 38 ? 1 : 0, 0; };
  CaptureInfo info = Fill(s);
  EXPECT_EQ(info.exposureNumerator, 5000);
  EXPECT_EQ(info.exposureDenominator, 1000000);
  EXPECT_EQ(info.gain, 64u);
  EXPECT_STREQ(info.cameraModel, "VX-100");
  EXPECT_STREQ(info.serialNumber, "V123");
  EXPECT_EQ(info.monoFlag, 1);
  // With the chrome query the parameter is not asked.
  s.varnix.chromeQuery = true;
  // Parameter 38 would still answer 1, so a flag of 0 proves that the chrome query took its place.
  s.varnix.getChrome = [](int32_t* on) { return *on = 0, 0; };
  EXPECT_EQ(Fill(s).monoFlag, 0);
}

TEST(MetadataStorePublished, EveryChangeIsPublishedAsANewCopy) {
  MetadataStore store(Edition::kStandard);
  store.BuildFieldTable();
  const auto before = store.PublishedFields();
  ASSERT_EQ(before->size(), store.fields().size());
  store.SetFieldValue("comment", "hello");
  store.SetFieldEnabled("comment", true);
  const auto after = store.PublishedFields();
  // Compares the pointers, not the contents. `before` keeps the old table alive, so a new table
  // cannot reappear at the same address.
  EXPECT_NE(before, after);
  // The kind stays 0 with no camera set: a text item such as the comment needs nothing but the
  // metadata table.
  CaptureInfoSource s;
  s.metadata = after;
  EXPECT_STREQ(Fill(s).comment, "hello");
  s.metadata = before;  // the old copy is unchanged for a reader that still holds it
  EXPECT_STREQ(Fill(s).comment, "");
}

}  // namespace
}  // namespace kestrix
