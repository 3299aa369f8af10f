// The capture-format list of the capture group on simulated cameras opened through
// the real camera library by the capture engine, and on cameras of the other kinds:
// what it lists, which choice it keeps, what the engine is told and what is stored.
#include <QComboBox>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "camera_test_engine.h"
#include "capture_formats.h"
#include "profile_store.h"
#include "vgrab/engine.h"

namespace kestrix::camera {
namespace {

constexpr uint64_t kMonoFlag = 0x10;
constexpr uint32_t kOptionBitDepth = 6;

class CaptureFormats : public ::testing::Test {
 protected:
  void SetUp() override { ids_ = testing::StartEngine(sink_, OSTREL_LIBRARY); }
  void TearDown() override {
    camera_.Close();
    vgrab_fini();
  }

  // Opens the simulated camera of the colour kind asked for, at 8 bits or more.
  void OpenCamera(bool mono, bool deep) {
    ASSERT_TRUE(camera_.Open(ids_, [mono](IcamCameraCalls& calls) {
      const ModelInfo* model = calls.query_Model();
      return model != nullptr && ((model->flag & kMonoFlag) != 0) == mono;
    }));
    ASSERT_GE(camera_.calls->put_Option(kOptionBitDepth, deep ? 1 : 0), 0);
  }
  // Puts the engine on a format other than `expected`, so that a check sees a new send.
  void PutOtherThan(uint32_t expected) {
    vgrab_put_capture(Engine(), expected == 1 ? 2 : 1);
    ASSERT_NE(EngineFormat(), int32_t(expected));
  }
  HVgrab Engine() const { return camera_.handle.get(); }
  int32_t EngineFormat() const { return Engine()->capture_format(); }
  CaptureFormatSource Source(uint32_t kind = kOstrelCamera) {
    CaptureFormatSource s;
    s.kind = kind;
    s.camera = kind == kOstrelCamera ? &*camera_.calls : nullptr;
    s.engine = EngineCalls(uint64_t(reinterpret_cast<uintptr_t>(Engine())));
    s.profile = &profile_;
    return s;
  }
  static std::vector<std::pair<std::string, int>> Entries(const QComboBox& combo) {
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < combo.count(); ++i)
      entries.emplace_back(combo.itemText(i).toStdString(), combo.itemData(i).toInt());
    return entries;
  }

  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  std::vector<std::string> ids_;
  MemoryProfileStore profile_;
  QComboBox combo_;
};

using Entry = std::pair<std::string, int>;
const std::vector<Entry> kAllThree{{"RGB24", 0}, {"RAW", 1}, {"RGB48", 2}};
const std::vector<Entry> kRawOnly{{"RGB24", 0}, {"RAW", 1}};
const std::vector<Entry> kRgb24Only{{"RGB24", 0}};

TEST_F(CaptureFormats, OstrelCamerasListWhatTheirRawLayoutAllowsAndAdjustTheStoredChoice) {
  struct Case {
    const char* name;
    bool mono, deep;
    int stored;      // "eCapture"; -1 absent
    int preferDeep;  // "CaptureRGB48"; -1 absent
    std::vector<Entry> entries;
    uint32_t chosen;
  } const cases[] = {
      {"12-bit colour, nothing stored", false, true, -1, -1, kAllThree, 2},
      {"12-bit colour, RGB24 stored", false, true, 0, -1, kAllThree, 2},
      {"12-bit colour, RAW stored", false, true, 1, -1, kAllThree, 1},
      {"12-bit colour, RGB48 not preferred", false, true, 0, 0, kAllThree, 0},
      {"12-bit monochrome, RGB48 stored", true, true, 2, 0, kAllThree, 2},
      {"8-bit monochrome, RGB48 stored", true, false, 2, -1, kRawOnly, 0},
      {"8-bit monochrome, RAW stored", true, false, 1, -1, kRawOnly, 1},
      {"8-bit colour, an unknown value stored", false, false, 9, -1, kRawOnly, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenCamera(c.mono, c.deep);
    profile_ = MemoryProfileStore();
    if (c.stored >= 0) profile_.WriteProfileInt("CameraPreview", "eCapture", c.stored);
    if (c.preferDeep >= 0) profile_.WriteProfileInt("Settings", "CaptureRGB48", c.preferDeep);
    PutOtherThan(c.chosen);
    CaptureFormatChoice choice("CameraPreview");
    choice.Load(&profile_);
    choice.Fill(combo_, Source());
    EXPECT_EQ(Entries(combo_), c.entries);
    EXPECT_TRUE(combo_.isEnabled());
    EXPECT_EQ(choice.value(), c.chosen);
    EXPECT_EQ(combo_.currentData().toInt(), int(c.chosen));
    EXPECT_EQ(EngineFormat(), int32_t(c.chosen));
    // Filling adjusts the choice but stores nothing.
    EXPECT_EQ(profile_.GetProfileInt("CameraPreview", "eCapture", -1), c.stored);
  }
}

TEST_F(CaptureFormats, OtherKindsGetRgb24OnlyAndNoEngineDisablesTheList) {
  OpenCamera(false, true);
  profile_.WriteProfileInt("CameraTrigger", "eCapture", 1);
  for (uint32_t kind : {kVarnixCamera, kEngineDevice}) {
    SCOPED_TRACE(kind);
    CaptureFormatChoice choice("CameraTrigger");
    choice.Load(&profile_);
    ASSERT_EQ(choice.value(), 1u);
    PutOtherThan(0);
    choice.Fill(combo_, Source(kind));
    EXPECT_EQ(Entries(combo_), kRgb24Only);
    EXPECT_EQ(choice.value(), 0u);
    EXPECT_EQ(EngineFormat(), 0);
  }
  CaptureFormatChoice choice("CameraTrigger");
  choice.Load(&profile_);
  CaptureFormatSource none = Source();
  none.engine = EngineCalls(0);
  combo_.addItem(QStringLiteral("left over"), 5);
  combo_.setEnabled(true);
  choice.Fill(combo_, none);
  EXPECT_EQ(combo_.count(), 0);
  EXPECT_FALSE(combo_.isEnabled());
  EXPECT_EQ(choice.value(), 1u) << "nothing to adjust against";
}

TEST_F(CaptureFormats, TheUsersChoiceIsSentAndStoredUnderTheDialogsSection) {
  OpenCamera(false, true);
  CaptureFormatChoice choice("CameraTrigger");
  choice.Load(&profile_);
  choice.Fill(combo_, Source());
  choice.Choose(1, Source());
  EXPECT_EQ(choice.value(), 1u);
  EXPECT_EQ(EngineFormat(), 1);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "eCapture", -1), 1);
  EXPECT_EQ(profile_.GetProfileInt("CameraPreview", "eCapture", -1), -1);

  // Item data that is no format: RGB24, nothing stored, nothing sent.
  choice.Choose(3, Source());
  EXPECT_EQ(choice.value(), 0u);
  EXPECT_EQ(EngineFormat(), 1);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "eCapture", -1), 1);

  // An engine device's choice is stored; its capture format follows the next fill.
  choice.Choose(2, Source(kEngineDevice));
  EXPECT_EQ(EngineFormat(), 1);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "eCapture", -1), 2);

  // Defaults of a preset: RGB24 selected, sent and stored.
  combo_.setCurrentIndex(2);
  choice.Reset(combo_, Source());
  EXPECT_EQ(choice.value(), 0u);
  EXPECT_EQ(combo_.currentData().toInt(), 0);
  EXPECT_EQ(EngineFormat(), 0);
  EXPECT_EQ(profile_.GetProfileInt("CameraTrigger", "eCapture", -1), 0);
}

}  // namespace
}  // namespace kestrix::camera
