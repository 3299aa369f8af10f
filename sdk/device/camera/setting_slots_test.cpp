// Setting slots of a camera streaming through the real pipeline base and pipeline.
#include <gtest/gtest.h>

#include "base/config/implcfg.h"
#include "base/sensor/roi.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/setting_slots_fixture.h"
#include "device/camera/testing/test_plbase_camera.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {
namespace {

// Drives the camera's setting slots through ICam and checks three things together: the code a call
// returns, the value read back afterwards, and that a refused value leaves the held one in place.
// Most tests open a camera with OpenPlb from a model record, so the flags and limits in that
// record decide which slots answer E_NOTIMPL and which values are in range. Several setters answer
// S_FALSE for a value that is already held, so the order of calls within a test matters. The
// camera lives in the fixture's camera_, and the tests that close it themselves clear that
// pointer.
struct BlackCase {
  uint16_t r, g, b;
  HRESULT result;
};

TEST_F(SettingSlotsTest, BlackBalanceOfAnEightBitMonochromeModel) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const BlackCase cases[] = {
      {255, 255, 255, S_OK},
      {256, 256, 256, E_INVALIDARG},  // 2^8 is no 8-bit level
      {1, 2, 3, E_INVALIDARG},        // a monochrome model has one level
      {7, 7, 7, S_OK},
  };
  // The rows run in order on one camera, and the reads after the loop expect the last accepted
  // row, 7. A new row that is accepted after it would change what they find.
  for (const BlackCase& c : cases) {
    const uint16_t levels[3] = {c.r, c.g, c.b};
    EXPECT_EQ(camera_->put_BlackBalance(levels), c.result) << c.r << " " << c.g << " " << c.b;
  }
  uint16_t got[3] = {};
  ASSERT_EQ(camera_->get_BlackBalance(got), S_OK);
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(got[2], 7);
  EXPECT_EQ(camera_->put_BlackBalance(nullptr), E_POINTER);
  EXPECT_EQ(camera_->get_BlackBalance(nullptr), E_POINTER);
}

// The limit follows the bit depth given at open: 2^12 - 1 = 4095 is taken and 4096 is refused,
// although it fits the 16-bit argument. The read comes after the refused write, so 4095 also shows
// that the refusal stored nothing.
TEST_F(SettingSlotsTest, BlackBalanceOfATwelveBitModel) {
  OpenPlb(MakeTestPlbRecord(true), camsim::PixelEncoding::kRaw16, 12);
  const uint16_t top[3] = {4095, 4095, 4095};
  const uint16_t over[3] = {4096, 4096, 4096};
  EXPECT_EQ(camera_->put_BlackBalance(top), S_OK);
  EXPECT_EQ(camera_->put_BlackBalance(over), E_INVALIDARG);
  uint16_t got[3] = {};
  ASSERT_EQ(camera_->get_BlackBalance(got), S_OK);
  EXPECT_EQ(got[1], 4095);
}

TEST_F(SettingSlotsTest, WithoutPipelineBase) {
  UseRecords({MakeTestRecord()});
  // The handle is the interface pointer itself: reinterpret_cast adjusts nothing, so the ICam part
  // has to sit at the handle's address. The temporary string lives until the end of this
  // statement, long enough for the call.
  camera_ = reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str()));
  ASSERT_NE(camera_, nullptr);
  const uint16_t levels[3] = {1, 1, 1};
  EXPECT_EQ(camera_->put_BlackBalance(levels), E_NOTIMPL);
  // Setters go through the pipeline base; getters find no pipeline.
  int32_t value = 0;
  uint32_t time = 0;
  EXPECT_EQ(camera_->put_ExpoTime(1000), E_NOTIMPL);
  EXPECT_EQ(camera_->put_AutoExpoEnable(1), E_NOTIMPL);
  EXPECT_EQ(camera_->put_HZ(1), E_NOTIMPL);
  EXPECT_EQ(camera_->get_ExpoTime(&time), E_UNEXPECTED);
  // Contrast is a setter that answers like the getters here: it reports the absent pipeline as
  // E_UNEXPECTED, not E_NOTIMPL.
  EXPECT_EQ(camera_->put_Contrast(0), E_UNEXPECTED);
  EXPECT_EQ(camera_->get_Negative(&value), E_UNEXPECTED);
  // Anti-flicker reads 0 without a pipeline.
  value = 5;
  // The value was preset to 5, so the 0 checked next must have been written by the getter.
  EXPECT_EQ(camera_->get_HZ(&value), S_OK);
  EXPECT_EQ(value, 0);
}

TEST_F(SettingSlotsTest, ExposureTimeGainAndAutoExposure) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  // Exposure time within the model's 100..1000000 us, gain within 100..500 percent.
  EXPECT_EQ(camera_->put_ExpoTime(20000), S_OK);
  // One step outside each limit. Both refusals come before the read, which must still find 20000.
  EXPECT_EQ(camera_->put_ExpoTime(99), E_INVALIDARG);
  EXPECT_EQ(camera_->put_ExpoTime(1000001), E_INVALIDARG);
  uint32_t time = 0;
  ASSERT_EQ(camera_->get_ExpoTime(&time), S_OK);
  EXPECT_EQ(time, 20000u);
  EXPECT_EQ(camera_->put_ExpoAGain(250), S_OK);
  EXPECT_EQ(camera_->put_ExpoAGain(501), E_INVALIDARG);
  uint16_t gain = 0;
  ASSERT_EQ(camera_->get_ExpoAGain(&gain), S_OK);
  EXPECT_EQ(gain, 250);
  uint32_t real = 0;
  EXPECT_EQ(camera_->get_RealExpoTime(&real), S_OK);
  // Only a positive time is asked for, so the test does not depend on how far the real exposure
  // time differs from the 20000 us that were set.
  EXPECT_GT(real, 0u);

  // -1 is neither answer of the getter, so a call that returns S_OK without writing would be
  // noticed.
  int32_t on = -1;
  EXPECT_EQ(camera_->put_AutoExpoEnable(1), S_OK);
  ASSERT_EQ(camera_->get_AutoExpoEnable(&on), S_OK);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(camera_->put_AutoExpoEnable(0), S_OK);
  ASSERT_EQ(camera_->get_AutoExpoEnable(&on), S_OK);
  EXPECT_EQ(on, 0);

  EXPECT_EQ(camera_->put_AutoExpoTarget(150), S_OK);
  EXPECT_EQ(camera_->put_AutoExpoTarget(150), S_FALSE);
  EXPECT_EQ(camera_->put_AutoExpoTarget(15), E_INVALIDARG);
  // 406 has the low byte 150, which is the target already held. A setter that cut the value to a
  // byte before checking it would answer S_FALSE here.
  EXPECT_EQ(camera_->put_AutoExpoTarget(150 + 256), E_INVALIDARG) << "not narrowed to a byte";
  uint16_t target = 0;
  ASSERT_EQ(camera_->get_AutoExpoTarget(&target), S_OK);
  EXPECT_EQ(target, 150);

  // The braced list makes all five calls, from left to right, before the loop compares the first
  // result.
  for (HRESULT hr : {camera_->get_ExpoTime(nullptr), camera_->get_ExpoAGain(nullptr),
                     camera_->get_AutoExpoEnable(nullptr), camera_->get_AutoExpoTarget(nullptr),
                     camera_->get_RealExpoTime(nullptr)})
    EXPECT_EQ(hr, E_POINTER);
}

TEST_F(SettingSlotsTest, GainSlotsNeedAGainRange) {
  ModelRecord record = MakeTestPlbRecord();
  // Equal limits mean that the model has no gain range. Even 100, the one value inside 100..100,
  // is then answered with E_NOTIMPL.
  record.gainmin = record.gainmax = 100;
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8);
  uint16_t gain = 7;
  EXPECT_EQ(camera_->put_ExpoAGain(100), E_NOTIMPL);
  EXPECT_EQ(camera_->get_ExpoAGain(&gain), E_NOTIMPL);
  EXPECT_EQ(gain, 7);
  // Without a gain range the gain outputs of the range are left alone.
  uint32_t max_time = 0;
  uint16_t max_gain = 7;
  // The call still succeeds and gives the time. Only the gain output is skipped, so callers cannot
  // tell from the result whether the gain was written.
  EXPECT_EQ(camera_->get_MaxAutoExpoTimeAGain(&max_time, &max_gain), S_OK);
  EXPECT_GT(max_time, 0u);
  EXPECT_EQ(max_gain, 7);
}

TEST_F(SettingSlotsTest, AutoExposureRange) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  // The order is longest time, shortest time, highest gain, lowest gain. The four values differ,
  // so two swapped arguments or outputs would fail the reads.
  ASSERT_EQ(camera_->put_AutoExpoRange(50000, 200, 400, 120), S_OK);
  uint32_t max_time = 0, min_time = 0;
  uint16_t max_gain = 0, min_gain = 0;
  ASSERT_EQ(camera_->get_AutoExpoRange(&max_time, &min_time, &max_gain, &min_gain), S_OK);
  EXPECT_EQ(max_time, 50000u);
  EXPECT_EQ(min_time, 200u);
  EXPECT_EQ(max_gain, 400);
  EXPECT_EQ(min_gain, 120);
  // Only the given outputs are filled.
  max_time = 0;
  EXPECT_EQ(camera_->get_AutoExpoRange(&max_time, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(max_time, 50000u);

  // Each of these two calls writes one half of the range. Both halves are read after both writes,
  // so the second call must not disturb the 60000 and 450 of the first.
  ASSERT_EQ(camera_->put_MaxAutoExpoTimeAGain(60000, 450), S_OK);
  ASSERT_EQ(camera_->put_MinAutoExpoTimeAGain(300, 110), S_OK);
  ASSERT_EQ(camera_->get_MaxAutoExpoTimeAGain(&max_time, &max_gain), S_OK);
  ASSERT_EQ(camera_->get_MinAutoExpoTimeAGain(&min_time, &min_gain), S_OK);
  EXPECT_EQ(max_time, 60000u);
  EXPECT_EQ(max_gain, 450);
  EXPECT_EQ(min_time, 300u);
  EXPECT_EQ(min_gain, 110);
  // The gain output is optional, the time output is not.
  EXPECT_EQ(camera_->get_MaxAutoExpoTimeAGain(&max_time, nullptr), S_OK);
  EXPECT_EQ(camera_->get_MinAutoExpoTimeAGain(nullptr, &min_gain), E_POINTER);
}

// One colour or tone control: its setter, its getter and a value and answer.
struct ControlCase {
  // Printed with a failed check, since the rows share the same lines of test code.
  const char* what;
  // Member pointers let one loop drive all the controls. A call through them is still dispatched
  // virtually, so it reaches the override of the camera object.
  HRESULT (ICam::*put)(int32_t);
  HRESULT (ICam::*get)(int32_t*);
  int32_t value;
  HRESULT result;
};

// The order of the rows counts, because they share one camera. Contrast 255 is accepted, -256 is
// refused and leaves 255 in place, and so 255 again gives S_FALSE. The last accepted hue,
// saturation and brightness (45, 255, -255) are checked once more after the loop.
constexpr ControlCase kControlCases[] = {
    {"hue", &ICam::put_Hue, &ICam::get_Hue, -180, S_OK},
    {"hue", &ICam::put_Hue, &ICam::get_Hue, 181, E_INVALIDARG},
    {"hue", &ICam::put_Hue, &ICam::get_Hue, 45, S_OK},
    {"saturation", &ICam::put_Saturation, &ICam::get_Saturation, -1, E_INVALIDARG},
    {"saturation", &ICam::put_Saturation, &ICam::get_Saturation, 255, S_OK},
    {"saturation", &ICam::put_Saturation, &ICam::get_Saturation, 256, E_INVALIDARG},
    {"brightness", &ICam::put_Brightness, &ICam::get_Brightness, -255, S_OK},
    {"brightness", &ICam::put_Brightness, &ICam::get_Brightness, 256, E_INVALIDARG},
    {"contrast", &ICam::put_Contrast, &ICam::get_Contrast, 255, S_OK},
    {"contrast", &ICam::put_Contrast, &ICam::get_Contrast, -256, E_INVALIDARG},
    {"contrast", &ICam::put_Contrast, &ICam::get_Contrast, 255, S_FALSE},
    {"gamma", &ICam::put_Gamma, &ICam::get_Gamma, 19, E_INVALIDARG},
    {"gamma", &ICam::put_Gamma, &ICam::get_Gamma, 181, E_INVALIDARG},
    {"gamma", &ICam::put_Gamma, &ICam::get_Gamma, 20, S_OK},
    {"gamma", &ICam::put_Gamma, &ICam::get_Gamma, 20, S_FALSE},
    {"gamma", &ICam::put_Gamma, &ICam::get_Gamma, 180, S_OK},
};

TEST_F(SettingSlotsTest, ColourAndToneControlsOfAColourModel) {
  PlbSettings().output_format = 0;  // RGB24
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  for (const ControlCase& c : kControlCases) {
    int32_t before = 0, after = 0;
    // The inner parentheses are needed: a call binds tighter than ->*, so without them the
    // expression would not compile. Reading the value first spares the table the model's defaults.
    ASSERT_EQ((camera_->*c.get)(&before), S_OK) << c.what;
    EXPECT_EQ((camera_->*c.put)(c.value), c.result) << c.what << " " << c.value;
    ASSERT_EQ((camera_->*c.get)(&after), S_OK) << c.what;
    // An S_FALSE row expects its own value too, since that value is already held. Only
    // E_INVALIDARG must leave the earlier one.
    EXPECT_EQ(after, c.result == E_INVALIDARG ? before : c.value) << c.what << " " << c.value;
  }
  // Each of hue, saturation and brightness keeps the other two.
  int32_t hue = 0, saturation = 0, brightness = 0;
  ASSERT_EQ(camera_->get_Hue(&hue), S_OK);
  ASSERT_EQ(camera_->get_Saturation(&saturation), S_OK);
  ASSERT_EQ(camera_->get_Brightness(&brightness), S_OK);
  EXPECT_EQ(hue, 45);
  EXPECT_EQ(saturation, 255);
  EXPECT_EQ(brightness, -255);
  for (const ControlCase& c : kControlCases) EXPECT_EQ((camera_->*c.get)(nullptr), E_POINTER) << c.what;
}

TEST_F(SettingSlotsTest, ColourControlsOfAMonochromeModel) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  int32_t value = 9;
  EXPECT_EQ(camera_->put_Hue(0), E_NOTIMPL);
  // The 9 in value has to survive this call: a getter that is not supported must not touch its
  // output.
  EXPECT_EQ(camera_->get_Saturation(&value), E_NOTIMPL);
  EXPECT_EQ(camera_->put_Chrome(1), E_NOTIMPL);
  EXPECT_EQ(value, 9);
  // Contrast and gamma are tone, not colour.
  EXPECT_EQ(camera_->put_Contrast(10), S_OK);
  // A monochrome model is always grey.
  EXPECT_EQ(camera_->get_Chrome(&value), S_FALSE);
  EXPECT_EQ(value, 1);
}

TEST_F(SettingSlotsTest, ChromeNegativeAndFlickerOfAColourModel) {
  PlbSettings().output_format = 0;
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  int calls = 0;
  // The lambda captures nothing, so it converts to the plain function pointer that the slot takes,
  // and the counter travels through the context argument.
  ASSERT_EQ(camera_->put_ChromeCallback([](void* ctx) { ++*static_cast<int*>(ctx); }, &calls), S_OK);
  int32_t value = -1;
  EXPECT_EQ(camera_->put_Chrome(1), S_OK);
  ASSERT_EQ(camera_->get_Chrome(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(camera_->put_Chrome(1), S_FALSE);
  // The first put_Chrome changed the value and the second answered S_FALSE, yet both count: 1 + 1
  // = 2. The counter is read right after the setters, so both reports must have arrived by then.
  EXPECT_EQ(calls, 2) << "the change is reported each time";

  EXPECT_EQ(camera_->put_Negative(1), S_OK);
  ASSERT_EQ(camera_->get_Negative(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(camera_->put_Negative(0), S_OK);
  ASSERT_EQ(camera_->get_Negative(&value), S_OK);
  EXPECT_EQ(value, 0);

  // 256 has the low byte 0 and -1 has the low byte 255, so the whole 32-bit value has to be
  // checked before it is narrowed. The second row depends on the first having stored 1, and the
  // last row leaves the 2 that is read below.
  const std::pair<int32_t, HRESULT> hz[] = {{1, S_OK}, {1, S_FALSE}, {3, E_INVALIDARG}, {256, E_INVALIDARG},
                                            {-1, E_INVALIDARG}, {2, S_OK}};
  for (const auto& [v, result] : hz) EXPECT_EQ(camera_->put_HZ(v), result) << v;
  ASSERT_EQ(camera_->get_HZ(&value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(camera_->get_HZ(nullptr), E_POINTER);
  EXPECT_EQ(camera_->get_Negative(nullptr), E_POINTER);
}

TEST_F(SettingSlotsTest, LevelRangeTakesLowBytesAndWidensInvertedChannels) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  // Red 10..200; green inverted; blue empty; grey 0x105 -> 5 .. 0x1F0 -> 240.
  const uint16_t low[4] = {10, 100, 70, 0x105};
  const uint16_t high[4] = {200, 50, 70, 0x1F0};
  ASSERT_EQ(camera_->put_LevelRange(low, high), S_OK);
  uint16_t got_low[4] = {}, got_high[4] = {};
  ASSERT_EQ(camera_->get_LevelRange(got_low, got_high), S_OK);
  // Comparing whole vectors prints all four channels on a failure. The extra parentheses keep the
  // commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(std::vector<uint16_t>(got_low, got_low + 4), (std::vector<uint16_t>{10, 0, 0, 5}));
  EXPECT_EQ(std::vector<uint16_t>(got_high, got_high + 4), (std::vector<uint16_t>{200, 255, 255, 240}));
  // The same input counts as unchanged although it differs from the held levels, 0x105 against 5
  // for grey and 100..50 against 0..255 for green. Comparing the raw input with the held levels
  // would answer S_OK here.
  EXPECT_EQ(camera_->put_LevelRange(low, high), S_FALSE);
  EXPECT_EQ(camera_->put_LevelRange(nullptr, high), E_POINTER);
  EXPECT_EQ(camera_->get_LevelRange(got_low, nullptr), E_POINTER);
}

// The model record carries kFlagBinSkip here. SkipModeWithoutTheModelFlag covers the same slots
// without it, where both answer E_NOTIMPL.
TEST_F(SettingSlotsTest, SkipModeNeedsTheModelFlag) {
  OpenPlb(MakeTestPlbRecord(false, kFlagBinSkip), camsim::PixelEncoding::kRaw8, 8);
  int32_t skip = -1;
  EXPECT_EQ(camera_->put_Mode(1), S_OK);
  ASSERT_EQ(camera_->get_Mode(&skip), S_OK);
  EXPECT_EQ(skip, 1);
  EXPECT_EQ(camera_->put_Mode(1), S_FALSE);
  EXPECT_EQ(camera_->put_Mode(0), S_OK);
  ASSERT_EQ(camera_->get_Mode(&skip), S_OK);
  EXPECT_EQ(skip, 0);
  EXPECT_EQ(camera_->get_Mode(nullptr), E_POINTER);
}

TEST_F(SettingSlotsTest, WhiteBalanceByRgbGains) {
  PlbSettings().output_format = 0;
  // The option at the end picks the white balance mode when the camera is opened. The slots of the
  // mode that was not picked answer E_NOTIMPL.
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";wb=rgb");
  const int32_t gains[3] = {10, -200, 300};
  // Gains out of range are pulled to the nearest limit and still answer S_OK, whereas hue or gamma
  // refuse such a value. A caller learns of the change only by reading back: -200 becomes -127 and
  // 300 becomes 127.
  ASSERT_EQ(camera_->put_WhiteBalanceGain(gains), S_OK);
  int32_t got[3] = {};
  ASSERT_EQ(camera_->get_WhiteBalanceGain(got), S_OK);
  EXPECT_EQ(std::vector<int32_t>(got, got + 3), (std::vector<int32_t>{10, -127, 127})) << "clamped to -127..127";
  EXPECT_EQ(camera_->put_WhiteBalanceGain(nullptr), E_POINTER);
  EXPECT_EQ(camera_->get_WhiteBalanceGain(nullptr), E_POINTER);
  // Temperature and tint belong to the other mode.
  int32_t temperature = 0;
  EXPECT_EQ(camera_->put_TempTint(6500, 1000), E_NOTIMPL);
  EXPECT_EQ(camera_->get_TempTint(&temperature, nullptr), E_NOTIMPL);
}

TEST_F(SettingSlotsTest, WhiteBalanceByTemperatureAndTint) {
  PlbSettings().output_format = 0;
  OpenPlb(ColourPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";wb=temptint");
  EXPECT_EQ(camera_->put_TempTint(5000, 800), S_OK);
  EXPECT_EQ(camera_->put_TempTint(5000, 800), S_FALSE);
  // Each refused pair also carries a second number, 1000 or 6503. Neither half may be stored, so
  // the read below still finds 5000 and 800.
  EXPECT_EQ(camera_->put_TempTint(1999, 1000), E_INVALIDARG);
  EXPECT_EQ(camera_->put_TempTint(6503, 2501), E_INVALIDARG);
  int32_t temperature = 0, tint = 0;
  ASSERT_EQ(camera_->get_TempTint(&temperature, &tint), S_OK);
  EXPECT_EQ(temperature, 5000);
  EXPECT_EQ(tint, 800);
  // Cleared so that the 800 from the earlier read cannot pass for a result of the next call.
  tint = 0;
  EXPECT_EQ(camera_->get_TempTint(nullptr, &tint), S_OK);
  EXPECT_EQ(tint, 800);
  // Either output may be left out, but not both.
  EXPECT_EQ(camera_->get_TempTint(nullptr, nullptr), E_POINTER);
  const int32_t gains[3] = {1, 2, 3};
  int32_t got[3] = {};
  EXPECT_EQ(camera_->put_WhiteBalanceGain(gains), E_NOTIMPL);
  EXPECT_EQ(camera_->get_WhiteBalanceGain(got), E_NOTIMPL);
}

TEST_F(SettingSlotsTest, InitialGainsAndColourMatrix) {
  PlbSettings().output_format = 0;
  ModelRecord record = ColourPlbRecord();
  // Each row sums to 1 (1.5 - 0.25 - 0.25), so equal red, green and blue stay as they are. The
  // first and last elements differ from those of the matrix set below, which makes the return to
  // this one visible.
  record.colormatrix = {1.5, -0.25, -0.25, -0.25, 1.5, -0.25, -0.25, -0.25, 1.5};
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8);
  // The cast to a reference throws std::bad_cast if the camera is not built on PlBase, so the test
  // cannot go on with a wrong object.
  PlBase& base = dynamic_cast<PlBase&>(*camera_);
  const uint16_t gains[3] = {300, 256, 200};
  ASSERT_EQ(camera_->put_InitWBGain(gains), S_OK);
  ASSERT_NE(base.pipeline(), nullptr);
  // The pipeline holds the gains as 32-bit integers while the slot takes 16-bit ones, hence the
  // vectors of int32_t.
  EXPECT_EQ(std::vector<int32_t>(base.pipeline()->InitWbGain, base.pipeline()->InitWbGain + 3),
            (std::vector<int32_t>{300, 256, 200}))
      << "applied to the pipeline";
  EXPECT_EQ(camera_->put_InitWBGain(nullptr), E_POINTER);

  const double mine[9] = {2, 0, 0, 0, 1, 0, 0, 0, 0.5};
  ASSERT_EQ(camera_->put_ColorMatrix(mine), S_OK);
  EXPECT_EQ(base.m_color_matrix[0], 2);
  EXPECT_EQ(base.m_color_matrix[8], 0.5);
  // None: the model's own matrix again.
  ASSERT_EQ(camera_->put_ColorMatrix(nullptr), S_OK);
  EXPECT_EQ(base.m_color_matrix, record.colormatrix);
}

TEST_F(SettingSlotsTest, WhiteBalanceOfAMonochromeModel) {
  // The RGB mode is chosen on purpose: the gain slot still answers E_NOTIMPL, so it is the
  // monochrome model that rules it out, not the mode.
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";wb=rgb");
  const int32_t gains[3] = {1, 1, 1};
  int32_t temperature = 0;
  EXPECT_EQ(camera_->put_WhiteBalanceGain(gains), E_NOTIMPL);
  EXPECT_EQ(camera_->put_TempTint(6500, 1000), E_NOTIMPL);
  EXPECT_EQ(camera_->get_TempTint(&temperature, nullptr), E_NOTIMPL);
  const uint16_t init[3] = {256, 256, 256};
  EXPECT_EQ(camera_->put_InitWBGain(init), E_NOTIMPL);
  // Even null, which restores the model's matrix on a colour model, is refused: the check for
  // colour comes before any meaning of the argument.
  EXPECT_EQ(camera_->put_ColorMatrix(nullptr), E_NOTIMPL);
}

TEST_F(SettingSlotsTest, VignettingKeepsTheOtherValue) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  int32_t on = -1;
  double amount = 0, mid_point = 0;
  ASSERT_EQ(camera_->put_VignetEnable(1), S_OK);
  ASSERT_EQ(camera_->get_VignetEnable(&on), S_OK);
  EXPECT_EQ(on, 1);
  // The mid point is set before the amount and read after it, so an amount setter that reset the
  // mid point would be caught. 0.125 and -40.5 are exact in binary, which allows comparing with
  // EXPECT_EQ.
  ASSERT_EQ(camera_->put_VignetMidPoint(0.125), S_OK);
  ASSERT_EQ(camera_->put_VignetAmount(-40.5), S_OK);
  ASSERT_EQ(camera_->get_VignetAmount(&amount), S_OK);
  ASSERT_EQ(camera_->get_VignetMidPoint(&mid_point), S_OK);
  EXPECT_EQ(amount, -40.5);
  EXPECT_EQ(mid_point, 0.125);
  EXPECT_EQ(camera_->get_VignetAmount(nullptr), E_POINTER);
}

TEST_F(SettingSlotsTest, FanAndCoolerTakeTheModelsDefaults) {
  ModelRecord record = MakeTestPlbRecord(false, kFlagFan | kFlagTec | kFlagTecOnOff);
  record.info.maxfanspeed = 3;
  record.deffanspeed = 2;
  record.deftectarget = -100;
  record.tectargetmin = -500;
  record.tectargetmax = 300;
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8);
  int16_t speed = -1;
  // The setter's result is not checked here. The speed read back decides.
  camera_->put_Fan(1);
  ASSERT_EQ(camera_->get_Fan(&speed), S_OK);
  EXPECT_EQ(speed, 1);
  // Taken as a number, 0xFFFF would lie far above the fastest speed of 3 and be refused. The test
  // of bit 15 therefore has to come before the range check.
  camera_->put_Fan(0xFFFF);  // bit 15: the model's default speed
  ASSERT_EQ(camera_->get_Fan(&speed), S_OK);
  EXPECT_EQ(speed, 2);
  // A fan speed that is too high is refused, while put_Speed caps its value at the model's
  // maximum.
  EXPECT_EQ(camera_->put_Fan(4), E_INVALIDARG) << "above the model's fastest";

  int32_t target = 0;
  // -3000 also lies under the model's lowest target of -500, yet it selects the default of -100
  // instead of being refused. 301, one above the highest target, is an ordinary range error.
  camera_->put_TECTarget(-3000);  // below absolute zero: the model's default
  ASSERT_EQ(camera_->get_TECTarget(&target), S_OK);
  EXPECT_EQ(target, -100);
  camera_->put_TECTarget(150);
  ASSERT_EQ(camera_->get_TECTarget(&target), S_OK);
  EXPECT_EQ(target, 150);
  EXPECT_EQ(camera_->put_TECTarget(301), E_INVALIDARG);

  int32_t on = -1;
  camera_->put_Tec(1);
  ASSERT_EQ(camera_->get_Tec(&on), S_OK);
  EXPECT_EQ(on, 1);
}

TEST_F(SettingSlotsTest, FanAndCoolerNeedTheirModelFlags) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  EXPECT_EQ(camera_->put_Fan(1), E_NOTIMPL);
  EXPECT_EQ(camera_->put_Tec(1), E_NOTIMPL);
  EXPECT_EQ(camera_->put_TECTarget(0), E_NOTIMPL);
}

TEST_F(SettingSlotsTest, SpeedIsCappedAtTheModelsMaximum) {
  ModelRecord record = MakeTestPlbRecord();
  record.info.maxspeed = 3;
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8);
  uint16_t speed = 99;
  // 5 is capped to 3 and still answers S_OK, so only the getter shows the speed in use.
  EXPECT_EQ(camera_->put_Speed(5), S_OK);
  ASSERT_EQ(camera_->get_Speed(&speed), S_OK);
  EXPECT_EQ(speed, 3);
  // S_FALSE shows that the new value is compared with the capped 3, not with the 5 that was asked
  // for.
  EXPECT_EQ(camera_->put_Speed(3), S_FALSE);
  EXPECT_EQ(camera_->put_Speed(1), S_OK);
  ASSERT_EQ(camera_->get_Speed(&speed), S_OK);
  EXPECT_EQ(speed, 1);
  EXPECT_EQ(camera_->get_Speed(nullptr), E_POINTER);
}

TEST_F(SettingSlotsTest, SpeedOfAModelWithoutSpeeds) {
  ModelRecord record = MakeTestPlbRecord();
  record.info.maxspeed = 0;
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8);
  uint16_t speed = 99;
  EXPECT_EQ(camera_->put_Speed(1), E_NOTIMPL);
  // The getter fails with E_UNEXPECTED where the setter answers E_NOTIMPL, and it leaves the
  // output alone.
  EXPECT_EQ(camera_->get_Speed(&speed), E_UNEXPECTED);
  EXPECT_EQ(speed, 99);
}

// The region read back as (x, y, width, height).
std::array<uint32_t, 4> RoiOf(ICam* camera) {
  std::array<uint32_t, 4> r{};
  // EXPECT is needed here: ASSERT returns without a value, which a function returning an array
  // does not allow. An output that a failed call leaves unwritten stays 0.
  EXPECT_EQ(camera->get_Roi(&r[0], &r[1], &r[2], &r[3]), S_OK);
  return r;
}

TEST_F(SettingSlotsTest, RegionOfInterestChecksAndReadsBack) {
  // 64 x 48, regions on even edges, with the upside-down option on (the default).
  OpenPlb(MakeTestPlbRecord(false, kModelFlagEvenRoi), camsim::PixelEncoding::kRaw8, 8);
  struct Case {
    uint32_t x, y, w, h;
    HRESULT result;
    std::array<uint32_t, 4> after;
  };
  // The rows build on one another. The refused ones come first and must leave the full 64 x 48
  // frame: 40 + 32 = 72 passes the width of 64, and 42 + 8 = 50 passes the height of 48. The last
  // row is S_FALSE because the row before it has already brought back the full frame.
  const Case cases[] = {
      {0, 0, 0, 8, E_INVALIDARG, {0, 0, 64, 48}},   // one side 0
      {2, 2, 6, 6, E_INVALIDARG, {0, 0, 64, 48}},   // below 8
      {1, 0, 8, 8, E_INVALIDARG, {0, 0, 64, 48}},   // odd
      {40, 0, 32, 8, E_INVALIDARG, {0, 0, 64, 48}}, // past the right edge
      {0, 42, 8, 8, E_INVALIDARG, {0, 0, 64, 48}},  // past the bottom
      {0, 0, 64, 32, S_OK, {0, 0, 64, 32}},
      {0, 0, 64, 32, S_FALSE, {0, 0, 64, 32}},      // unchanged
      {8, 4, 32, 16, S_OK, {8, 4, 32, 16}},
      {0, 0, 64, 48, S_OK, {0, 0, 64, 48}},         // the full size is the full frame
      {0, 0, 0, 0, S_FALSE, {0, 0, 64, 48}},        // and so is 0 x 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera_->put_Roi(c.x, c.y, c.w, c.h), c.result) << c.x << " " << c.y << " " << c.w << " " << c.h;
    EXPECT_EQ(RoiOf(camera_), c.after) << c.x << " " << c.y << " " << c.w << " " << c.h;
  }
  // The device part holds the region in the picture's rows, top row first (the rows the
  // sensor reads out first), also with the upside-down option on: rows 16..47 stay 16..47.
  ASSERT_EQ(camera_->put_Roi(0, 16, 64, 32), S_OK);
  // The rectangle is half open: top 16 plus height 32 gives bottom 48, one past the last row. A
  // region flipped for the upside-down option would be held as 0..32 instead.
  const RoiRect held = dynamic_cast<Cam&>(*camera_).Roi();
  EXPECT_EQ(held.top, 16);
  EXPECT_EQ(held.bottom, 48);
  // Each output is optional.
  uint32_t width = 0;
  EXPECT_EQ(camera_->get_Roi(nullptr, nullptr, &width, nullptr), S_OK);
  EXPECT_EQ(width, 64u);
}

TEST_F(SettingSlotsTest, RegionOfInterestRestartsARunningStream) {
  OpenPlb(MakeTestPlbRecord(false, kModelFlagEvenRoi), camsim::PixelEncoding::kRaw8, 8);
  // The stream has to run before the region is set, otherwise put_Roi would have nothing to
  // restart. The callback does nothing, as the test fetches its frame with PullImageWait.
  ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           [](unsigned, void*) {}, nullptr, nullptr, nullptr, 0),
            S_OK);
  EXPECT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK);
  EXPECT_EQ(camera_->put_Roi(8, 4, 32, 16), S_FALSE) << "unchanged: no restart";
  EXPECT_EQ(RoiOf(camera_), (std::array<uint32_t, 4>{8, 4, 32, 16}));
  // The restarted stream delivers frames of the region.
  std::vector<uint8_t> image(64 * 48 * 4);
  FrameInfo info{};
  // The buffer has room for a full 64 x 48 frame at four bytes a pixel. A frame of the old size
  // would therefore fit and show up as a wrong size in info.
  ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
  EXPECT_EQ(info.width, 32u);
  EXPECT_EQ(info.height, 16u);
  EXPECT_EQ(camera_->Stop(), S_OK);
}

TEST_F(SettingSlotsTest, SeveralRegionsOfInterest) {
  ModelRecord record = MakeTestPlbRecord(false, kModelFlagEvenRoi);
  // Sets how many regions the model takes at most: the row with five is refused for its count
  // alone.
  record.roinum = 4;
  OpenPlb(record, camsim::PixelEncoding::kRaw8, 8);
  struct Case {
    const char* what;
    // Parallel lists: entry i of all four makes up region i. They must be equally long, because
    // only the length of x is passed as the count.
    std::vector<uint32_t> x, y, w, h;
    HRESULT result;
  };
  // The order matters again. The refused rows leave the first column in place, so clearing the
  // list answers S_OK, and clearing it a second time S_FALSE. Past the bottom means 44 + 8 = 52
  // against a height of 48.
  const Case cases[] = {
      {"one column", {8, 8}, {0, 16}, {32, 32}, {8, 8}, S_OK},
      {"the same column again", {8, 8}, {0, 16}, {32, 32}, {8, 8}, S_FALSE},
      {"more than the model takes", {0, 0, 0, 0, 0}, {0, 8, 16, 24, 32}, {8, 8, 8, 8, 8}, {8, 8, 8, 8, 8},
       E_INVALIDARG},
      {"a zero width", {0, 0}, {0, 16}, {0, 8}, {8, 8}, E_INVALIDARG},
      {"past the bottom", {0, 0}, {0, 44}, {8, 8}, {8, 8}, E_INVALIDARG},
      {"a grid the sensor refuses", {0, 16, 0, 16}, {0, 0, 16, 16}, {8, 8, 8, 8}, {8, 8, 8, 8}, E_INVALIDARG},
      {"none clears the list", {}, {}, {}, {}, S_OK},
      {"none again", {}, {}, {}, {}, S_FALSE},
  };
  for (const Case& c : cases) {
    // For the empty rows data() may be null, so a count of 0 has to be accepted without looking at
    // the lists. With a count of 1, the null list below gives E_POINTER.
    EXPECT_EQ(camera_->put_RoiN(c.x.data(), c.y.data(), c.w.data(), c.h.data(), uint32_t(c.x.size())), c.result)
        << c.what;
  }
  const uint32_t one[1] = {8};
  EXPECT_EQ(camera_->put_RoiN(one, nullptr, one, one, 1), E_POINTER);
  // The column's edges reach the device part.
  ASSERT_EQ(camera_->put_RoiN(cases[0].x.data(), cases[0].y.data(), cases[0].w.data(), cases[0].h.data(), 2), S_OK);
  const RoiRect held = dynamic_cast<Cam&>(*camera_).Roi();
  EXPECT_EQ(held.left, 8);
  // The right edge is exclusive: 8 + 32 = 40.
  EXPECT_EQ(held.right, 40);
}

TEST_F(SettingSlotsTest, SeveralRegionsNeedTheModelsCount) {
  OpenPlb(MakeTestPlbRecord(false, kModelFlagEvenRoi), camsim::PixelEncoding::kRaw8, 8);
  const uint32_t v[1] = {8};
  // The region itself is plain, 8 x 8 at (8, 8). The refusal comes from the record, in which this
  // test sets no region count.
  EXPECT_EQ(camera_->put_RoiN(v, v, v, v, 1), E_NOTIMPL);
}

TEST_F(SettingSlotsTest, RegionOfInterestIsStoredPerResolution) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "roi_stored.json";
  // A file left by an earlier run could hand its stored region to the camera being opened.
  std::filesystem::remove(file);
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8, ";json=" + file.string());
  Implcfg& config = dynamic_cast<BaseImpl&>(*camera_).config();
  ASSERT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK);
  // The digit in the key and the stored value both name resolution 0. The fallback -7 differs from
  // 0 and from the -1 that stands for no region, so a key that was never written cannot pass.
  EXPECT_EQ(config.CfgGetInt("roi0", -7), 0);
  EXPECT_EQ(config.CfgGetInt("xOffset0", -7), 8);
  EXPECT_EQ(config.CfgGetInt("xWidth0", -7), 32);
  EXPECT_EQ(config.CfgGetInt("yOffset0", -7), 4);
  EXPECT_EQ(config.CfgGetInt("yHeight0", -7), 16);
  ASSERT_EQ(camera_->put_Roi(0, 0, 0, 0), S_OK);
  EXPECT_EQ(config.CfgGetInt("roi0", -7), -1) << "the full frame is stored as no region";
  Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
  // The handle is closed, so the fixture must not be left with a pointer to it. The reference to
  // the camera's configuration must not be used from here on either.
  camera_ = nullptr;
  std::filesystem::remove(file);
}

TEST_F(SettingSlotsTest, StoredRegionIsRestoredAtOpen) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "roi_restored.json";
  struct Case {
    const char* what;
    const char* key;  // edited in the file after the region was stored; null: none
    int32_t value;
    std::array<uint32_t, 4> after;
  };
  // A stored region is taken whole or not at all. The last row gives 8 + 64 = 72 against a width
  // of 64, and the camera opens with the full frame, not with a region cut to fit.
  const Case cases[] = {
      {"the region of this resolution", nullptr, 0, {8, 4, 32, 16}},
      {"a region of another resolution", "roi0", 1, {0, 0, 64, 48}},
      {"no region", "roi0", -1, {0, 0, 64, 48}},
      {"a negative offset", "xOffset0", -8, {0, 0, 64, 48}},
      {"a region wider than the frame", "xWidth0", 64, {0, 0, 64, 48}},
  };
  const std::string parameters = ";json=" + file.string();
  for (const Case& c : cases) {
    // Each case starts without a file, so the value edited by the case before it cannot leak into
    // this one.
    std::filesystem::remove(file);
    OpenPlb(MakeTestPlbRecord(false, kModelFlagEvenRoi), camsim::PixelEncoding::kRaw8, 8, parameters);
    ASSERT_EQ(camera_->put_Roi(8, 4, 32, 16), S_OK) << c.what;
    Implcfg& config = dynamic_cast<BaseImpl&>(*camera_).config();
    if (c.key != nullptr) config.CfgPutInt(c.key, c.value);
    // The edit has so far changed only the configuration in memory. It must be in the file before
    // the second open, which is given the same path.
    ASSERT_EQ(config.dump_to_file(file.string()), S_OK);
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    OpenPlb(MakeTestPlbRecord(false, kModelFlagEvenRoi), camsim::PixelEncoding::kRaw8, 8, parameters);
    EXPECT_EQ(RoiOf(camera_), c.after) << c.what;
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }
  std::filesystem::remove(file);
}

// The model record has no skip flag here, so the getter must fail as well and leave the -1 in
// place.
TEST_F(SettingSlotsTest, SkipModeWithoutTheModelFlag) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  int32_t skip = -1;
  EXPECT_EQ(camera_->put_Mode(1), E_NOTIMPL);
  EXPECT_EQ(camera_->get_Mode(&skip), E_NOTIMPL);
  EXPECT_EQ(skip, -1);
}

}  // namespace
}  // namespace ostrel::testing

namespace ostrel::testing {
namespace {

// Reads the name from the first 256 bytes of a preset record, stored as UTF-16 with the low byte
// first. It stops at the first zero unit, or after 128 units if there is none.
std::u16string NameOf(const uint8_t* record) {
  std::u16string name;
  for (size_t i = 0; i < 256; i += 2) {
    // Putting the unit together from bytes works for any alignment and byte order of the host: FC
    // 00 gives 0x00FC. The shift binds tighter than the |, so no parentheses are needed.
    const char16_t unit = char16_t(record[i] | record[i + 1] << 8);
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

TEST_F(SettingSlotsTest, PresetList) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  void* out = nullptr;
  ASSERT_EQ(camera_->QueryInterface(kIID_IPreset, &out), S_OK);
  IPreset* presets = static_cast<IPreset*>(out);
  // The list need not be empty at the start, so the positions below count from here: "Tag" lands
  // at before and the second name at before + 1.
  const uint32_t before = presets->get_PresetCount();

  EXPECT_EQ(presets->add_Preset("Tag"), 0);
  EXPECT_EQ(presets->add_Preset("Tag"), -3) << "the same name";
  EXPECT_EQ(presets->add_Preset(""), -2);
  // The two escaped bytes are one character in UTF-8. The record holds it as the single UTF-16
  // unit 0x00FC, so the name is converted when it is stored.
  EXPECT_EQ(presets->add_Preset("Nacht \xC3\xBC"), 0);
  ASSERT_EQ(presets->get_PresetCount(), before + 2);

  uint8_t record[512];
  ASSERT_EQ(presets->get_Preset(int32_t(before + 1), record), S_OK);
  EXPECT_EQ(NameOf(record), u"Nacht \u00FC");
  // Filled with a value other than zero, so that the 512 zeros counted below must come from the
  // call. An index past the end still answers S_OK, and only the zeros tell.
  std::memset(record, 0xAA, sizeof record);
  EXPECT_EQ(presets->get_Preset(int32_t(before + 2), record), S_OK);
  EXPECT_EQ(std::count(record, record + sizeof record, 0), 512) << "beyond the list: zeros";
  EXPECT_EQ(presets->get_Preset(0, nullptr), E_POINTER);

  // Index before + 2 is one past the last entry. Here the call refuses it with -1, while
  // get_Preset answers S_OK for the same index.
  EXPECT_EQ(presets->put_Preset(before + 2), -1);
  EXPECT_EQ(presets->put_Preset(before), 0);
  ASSERT_EQ(presets->get_Preset(int32_t(before), record), S_OK);
  EXPECT_EQ(NameOf(record), u"Tag") << "a new snapshot keeps the name";

  uint8_t two[1024];
  // Copies both records side by side, 512 bytes each, which is the layout that put_Presets takes.
  ASSERT_EQ(presets->get_Preset(int32_t(before), two), S_OK);
  ASSERT_EQ(presets->get_Preset(int32_t(before + 1), two + 512), S_OK);
  // A count of 0 empties the list and allows a null pointer. It also makes sure that the two
  // entries found after the next call come from the buffer.
  EXPECT_EQ(presets->put_Presets(nullptr, 0), 0);
  EXPECT_EQ(presets->get_PresetCount(), 0u);
  EXPECT_EQ(presets->put_Presets(two, 2), 0);
  ASSERT_EQ(presets->get_PresetCount(), 2u);
  ASSERT_EQ(presets->get_Preset(1, record), S_OK);
  // Compares all 512 bytes, not just the name, so the snapshot in the record has to come back
  // unchanged too.
  EXPECT_EQ(std::memcmp(record, two + 512, 512), 0);

  char16_t key[64];
  ASSERT_EQ(presets->get_PresetName(key), S_OK);
  EXPECT_NE(key[0], u'\0');
}

}  // namespace
}  // namespace ostrel::testing

namespace ostrel::testing {
namespace {

TEST_F(SettingSlotsTest, SerialNumberAndProductionDate) {
  OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  const HOstrel h = reinterpret_cast<HOstrel>(camera_);
  char serial[32];
  EXPECT_EQ(Ostrel_get_SerialNumber(h, serial), E_NOTIMPL) << "no serial record read";
  EXPECT_EQ(Ostrel_get_SerialNumber(h, nullptr), E_POINTER);

  // static_cast does not check the type. It relies on OpenPlb having made a TestPlbCamera, which
  // then converts to its PlBase part.
  PlBase& base = *static_cast<TestPlbCamera*>(camera_);
  std::memset(base.m_serial, 0, sizeof base.m_serial);
  std::memcpy(base.m_serial, "AB240317XYZ", 11);
  // The length leaves out the terminator. Writing the serial and its length by hand stands in for
  // the record that was not read, and the same call then answers S_OK.
  base.m_serial_length = 11;
  ASSERT_EQ(Ostrel_get_SerialNumber(h, serial), S_OK);
  EXPECT_STREQ(serial, "AB240317XYZ");
  char date[16];
  ASSERT_EQ(Ostrel_get_ProductionDate(h, date), S_OK);
  // The six digits after the two leading letters are the date, 240317, and the century is put in
  // front: 20 + 240317.
  EXPECT_STREQ(date, "20240317");
  // Eight digits do not fit into eight bytes once the terminator is counted. The call refuses the
  // buffer instead of cutting the text short.
  EXPECT_EQ(DllReadPtr(h, "productiondate", 8, date), E_INVALIDARG) << "nine bytes with the terminator";
}

}  // namespace
}  // namespace ostrel::testing
