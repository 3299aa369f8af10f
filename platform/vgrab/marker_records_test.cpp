// The marker records as the program exchanges them, kept in the settings group, and
// the still-picture routines.
#include <gtest/gtest.h>

#include <QSettings>
#include <cstring>
#include <vector>

#include "overlay_marker.h"
#include "vgrab.h"

namespace {

// Each test uses its own name as the product, so the tests do not share a settings file. The
// records are state of the whole process, hence marker_fini after each test.
class MarkerRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { product_ = ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  void TearDown() override { marker_fini(); }
  void Init() { marker_init("VgrabMarkerTest", product_.c_str()); }
  // Writes straight to the settings file, past the clamping of the setters, so a test can plant
  // values the program would not store itself. The QSettings object ends with the function and
  // flushes its changes, so a later Init reads them.
  void Store(const char* key, const QVariant& value) const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "VgrabMarkerTest", QString::fromStdString(product_));
    s.setValue(QString("vgrab/") + key, value);
  }
  std::string product_;
};

// The values set here all lie within their ranges, so the clamp leaves them alone and the records
// can be compared byte for byte.
TEST_F(MarkerRecordsTest, RecordsSurviveARestartBesideTheCaptureSwitch) {
  Init();
  VgrabMarkerGeo geo;
  geo.type = 5;
  geo.colour = 0x123456;
  geo.flags = 1;
  geo.value1 = 40, geo.value2 = 30, geo.value3 = 25, geo.value4 = 7;
  geo.x = 10, geo.y = -5, geo.rotation = 45000;
  VgrabMarkerTxt txt;
  txt.position = 4, txt.font_size = 6, txt.font_weight = 2, txt.background = 1, txt.scale_size = 3;
  txt.show_scale = 1, txt.show_magnification = 1, txt.scale_colour = 0x00FFFF, txt.date_type = 3;
  txt.date_colour = 0x00FF00, txt.show_clarity = 1, txt.clarity_colour = 0xFF0000;
  marker_set_geo(&geo);
  marker_set_txt(&txt);
  marker_set_captureafter(1);
  // Drops the copies in memory, so the second Init has to get the values from the file.
  marker_fini();
  Init();
  VgrabMarkerGeo geo_back;
  VgrabMarkerTxt txt_back;
  // The fill pattern makes a getter that writes nothing, or misses a field, fail the comparison
  // below.
  std::memset(static_cast<void*>(&geo_back), 0xEE, sizeof geo_back);
  std::memset(static_cast<void*>(&txt_back), 0xEE, sizeof txt_back);
  marker_get_geo(&geo_back);
  marker_get_txt(&txt_back);
  EXPECT_EQ(std::memcmp(&geo_back, &geo, sizeof geo), 0);
  EXPECT_EQ(std::memcmp(&txt_back, &txt, sizeof txt), 0);
  EXPECT_EQ(marker_get_captureafter(), 1);
}

// Numbers beyond a range come back as the nearest limit: type 9 as 5, value1 -3 as 0, rotation
// 99999999 as 360000. Text and numbers too wide for a field give the default instead.
TEST_F(MarkerRecordsTest, StoredValuesComeBackWithinTheirRanges) {
  Store("markergeo_type", 9);
  Store("markergeo_value1", -3);
  Store("markergeo_rotation", 99999999);
  Store("markergeo_colour", 0x7F123456);
  Store("markertxt_position", 0);
  Store("markertxt_fontsize", 12);
  Store("markertxt_background", -1);
  Store("markertxt_datetype", 6);
  Store("markertxt_showclarity", 5);
  Store("markertxt_scalesize", QString("many"));  // not a number: the default
  Store("markergeo_x", QString("99999999999"));   // past 32 bits: the default
  Init();
  VgrabMarkerGeo geo;
  VgrabMarkerTxt txt;
  marker_get_geo(&geo);
  marker_get_txt(&txt);
  EXPECT_EQ(geo.type, 5);
  EXPECT_EQ(geo.value1, 0);
  EXPECT_EQ(geo.rotation, 360000);
  // A colour is masked, not limited: the top byte 0x7F goes and the low 24 bits stay.
  EXPECT_EQ(geo.colour, 0x123456u);
  EXPECT_EQ(geo.x, 0);
  EXPECT_EQ(txt.position, 1);
  EXPECT_EQ(txt.font_size, 6);
  EXPECT_EQ(txt.background, 0);
  EXPECT_EQ(txt.date_type, 5);
  // A switch stored as 5 comes back as plain 1.
  EXPECT_EQ(txt.show_clarity, 1);
  EXPECT_EQ(txt.scale_size, 2);
}

TEST_F(MarkerRecordsTest, AFreshSettingsFileGivesTheDefaultsAndNoMarker) {
  Init();
  VgrabMarkerGeo geo;
  VgrabMarkerTxt txt;
  marker_get_geo(&geo);
  marker_get_txt(&txt);
  EXPECT_EQ(geo.type, 0);
  EXPECT_EQ(geo.colour, 0x0000FFu);  // red
  EXPECT_EQ(txt.position, 1);
  EXPECT_EQ(txt.scale_colour, 0x00FFFFu);
  EXPECT_EQ(txt.date_colour, 0x00FF00u);
  // Colours hold red in the low byte and blue in the third, so this is blue.
  EXPECT_EQ(txt.clarity_colour, 0xFF0000u);
}

// Pictures of 2 x 2 pixels, 3 bytes a pixel, rows padded to 8 bytes.
std::vector<uint8_t> Still(std::initializer_list<std::initializer_list<uint8_t>> rows) {
  std::vector<uint8_t> out;
  for (const auto& row : rows) {
    out.insert(out.end(), row.begin(), row.end());
    // Each row starts on a multiple of 4, so rounding the whole size up pads just the last row: 6
    // bytes become 8, 14 become 16. The 0xAA filler shows up in the comparison if a routine
    // touches the padding.
    out.resize((out.size() + 3) / 4 * 4, 0xAA);
  }
  return out;
}

TEST(StillPictureRoutines, ChangeThePixelsInPlaceAndLeaveThePadding) {
  // Pixels are in blue, green, red order. For the first one grey is 1.14 + 11.74 + 8.97 = 21.85,
  // which rounds to 22.
  const auto before = Still({{10, 20, 30, 200, 100, 0}, {0, 0, 255, 255, 255, 255}});
  struct Case {
    const char* name;
    // A plain function pointer is enough: the flip lambdas capture nothing, so they convert to it
    // while fixing the direction argument.
    int32_t (*run)(void*, int32_t, int32_t, int32_t);
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      // Luma 0.114 B + 0.587 G + 0.299 R, rounded.
      {"grey", marker_grey, Still({{22, 22, 22, 82, 82, 82}, {76, 76, 76, 255, 255, 255}})},
      {"negative", marker_negative, Still({{245, 235, 225, 55, 155, 255}, {255, 255, 0, 0, 0, 0}})},
      {"flip horizontal", [](void* p, int32_t w, int32_t h, int32_t b) { return marker_flip(p, w, h, b, 1); },
       Still({{200, 100, 0, 10, 20, 30}, {255, 255, 255, 0, 0, 255}})},
      {"flip vertical", [](void* p, int32_t w, int32_t h, int32_t b) { return marker_flip(p, w, h, b, 2); },
       Still({{0, 0, 255, 255, 255, 255}, {10, 20, 30, 200, 100, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The routines work in place, so each case starts from a fresh copy.
    std::vector<uint8_t> pixels = before;
    EXPECT_EQ(c.run(pixels.data(), 2, 2, 3), 0);
    EXPECT_EQ(pixels, c.expected);
  }
}

// Negative changes three bytes and skips the fourth: 10, 20, 30, 77 becomes 245, 235, 225, 77. The
// flip then runs on that result and moves whole pixels, so 88 travels with its colours.
TEST(StillPictureRoutines, FourBytePixelsKeepTheirFourthByte) {
  std::vector<uint8_t> pixels = {10, 20, 30, 77, 1, 2, 3, 88};
  EXPECT_EQ(marker_negative(pixels.data(), 2, 1, 4), 0);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{245, 235, 225, 77, 254, 253, 252, 88}));
  EXPECT_EQ(marker_flip(pixels.data(), 2, 1, 4, 1), 0);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{254, 253, 252, 88, 245, 235, 225, 77}));
}

// The expected code is the invalid-argument HRESULT, negative as a signed 32-bit value. The cases
// are a null picture, a zero width, 2 bytes a pixel, a flip direction of 3 (the two directions
// cannot be combined) and a negative height.
TEST(StillPictureRoutines, RefuseArgumentsTheyCannotServe) {
  uint8_t pixels[16] = {};
  EXPECT_EQ(marker_grey(nullptr, 2, 2, 3), int32_t(0x80070057u));
  EXPECT_EQ(marker_grey(pixels, 0, 2, 3), int32_t(0x80070057u));
  EXPECT_EQ(marker_negative(pixels, 2, 2, 2), int32_t(0x80070057u));
  EXPECT_EQ(marker_flip(pixels, 2, 2, 3, 3), int32_t(0x80070057u));
  EXPECT_EQ(marker_flip(pixels, 2, -1, 3, 1), int32_t(0x80070057u));
}

}  // namespace
