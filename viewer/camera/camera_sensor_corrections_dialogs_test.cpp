// The CDS, dynamic defect and HDR groups on a simulated camera opened by the capture
// engine through the real camera library: what a slider move writes (read back from
// the camera), what the buttons restore and what a refresh shows.
#include "camera_sensor_corrections_dialogs.h"

#include <QAbstractButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "dialog_texts.h"

namespace kestrix::camera {
namespace {

using namespace sensor_corrections;

// None of the simulated cameras has a CDS or HDR sensor: these calls answer options
// 110, 87 and 88 as the library does for one (range checks, 0xFFFFFFFF restoring the
// model's defaults) and pass everything else to the real camera.
class CdsHdrSensorCalls final : public testing::ForwardingCalls {
 public:
  // Differs from the starting level 0 and from the levels the CDS test writes itself (37, 0 and
  // 12), so a restored default cannot be mistaken for a leftover.
  static constexpr int32_t kModelCds = 30;
  // K sits in the upper 16 bits and B in the lower: 100 and 64 make 0x640040, which the dialog
  // shows as 1.00 and 64.
  static constexpr uint32_t kModelKb = (100u << 16) | 64u, kModelThreshold = 2048;
  using ForwardingCalls::ForwardingCalls;
  // The comma expressions store the answer first and then return S_OK. For the three options
  // answered here value must not be null.
  int32_t get_Option(uint32_t option, int32_t* value) override {
    if (option == kOptionCds) return *value = cds, S_OK;
    if (option == kOptionHdrKb) return *value = int32_t(kb), S_OK;
    if (option == kOptionHdrThreshold) return *value = int32_t(threshold), S_OK;
    return real_.get_Option(option, value);
  }
  // A refused value returns E_INVALIDARG and leaves the stored one as it was, so a later read
  // still gives the last accepted setting.
  int32_t put_Option(uint32_t option, int32_t value) override {
    const auto word = uint32_t(value);
    // The CDS level has no restoring value: 0xFFFFFFFF arrives as -1 and is refused like any other
    // negative number. Its default has to be asked for through query_Capability and written as an
    // ordinary level.
    if (option == kOptionCds) return value < 0 || value > 100 ? E_INVALIDARG : (cds = value, S_OK);
    if (option == kOptionHdrKb) {
      // Tested before the range, because the upper half of 0xFFFFFFFF is 65535 and would be
      // refused as a K above 25500.
      if (word == 0xFFFFFFFFu) return kb = kModelKb, S_OK;
      // Only K is checked, from 1 to 25500; B may be any 16-bit number. (250 << 16) | 300 is
      // accepted, while a bare 300 has K 0 and is refused.
      return (word >> 16) < 1 || (word >> 16) > 25500 ? E_INVALIDARG : (kb = word, S_OK);
    }
    if (option == kOptionHdrThreshold) {
      // Again ahead of the range check, which would refuse it for being above 4094.
      if (word == 0xFFFFFFFFu) return threshold = kModelThreshold, S_OK;
      return word > 4094 ? E_INVALIDARG : (threshold = word, S_OK);
    }
    return real_.put_Option(option, value);
  }
  // Supplies the CDS default under the name "defCDS"; other names reach the real camera. The name
  // is turned into a std::string, so it must not be null.
  int32_t query_Capability(const char* name, int32_t* value) override {
    if (std::string(name) == "defCDS") return *value = kModelCds, S_OK;
    return real_.query_Capability(name, value);
  }
  // Public, so that a test can change what the sensor holds without the dialog taking part.
  int32_t cds = 0;
  uint32_t kb = kModelKb, threshold = kModelThreshold;
};

// Opens the first simulated camera that answers the group's option.
class SensorCorrections : public ::testing::Test {
 protected:
  explicit SensorCorrections(uint32_t option) : option_(option) {}
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    ASSERT_TRUE(camera_.Open(ids, [this](IcamCameraCalls& c) {
      // For CDS and HDR the first camera will do, since CdsHdrSensorCalls answers those options
      // itself. Option 86 is passed through, so there the real camera has to answer it.
      if (option_ != kOptionDefect) return true;
      int32_t v = 0;
      return c.get_Option(option_, &v) >= 0;
    })) << "no simulated camera answering option " << option_ << " among " << ids.size();
    testing::RegisterStandIns(registry_);
    RegisterSensorCorrectionDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // The caller receives ownership; sensor_ only keeps the address, so that tests can look behind
    // the dialog. A second call would point sensor_ at the newer object.
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<CdsHdrSensorCalls>(*camera_.calls);
      sensor_ = calls.get();
      return calls;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    // The probe finds what the sensor calls answer.
    testing::AttachEngineOstrel(*pane_, camera_, [](CameraPaneState& s) {
      s.caps.SupportCDS = 1;
      s.caps.SupportHDR = 1;
    });
    // The tests dereference sensor_ without asking. A fatal failure in SetUp keeps the test body
    // from running.
    ASSERT_NE(sensor_, nullptr);
  }
  // The pane goes first, because its calls forward to the camera's; then the camera is closed and
  // the library shut down last. This also runs after a failed SetUp, when pane_ may still be null,
  // which reset() accepts.
  void TearDown() override {
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  template <class D>
  D* Group(const char* name) {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(name));
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value. The callers
    // therefore check the pointer themselves.
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << name;
    return dlg;
  }
  // What the camera (or, for CDS and HDR, the sensor calls) holds.
  int32_t Option(uint32_t option) {
    // A number no test expects, so a read that fails also shows in the comparison that follows.
    int32_t v = -12345;
    EXPECT_GE(sensor_->get_Option(option, &v), 0) << option;
    return v;
  }
  // Works like a user's drag only if the position changes: QSlider keeps the value within its
  // range and emits valueChanged just for a new one.
  static void Move(QWidget& dlg, int id, int position) { Control<QSlider>(dlg, id)->setValue(position); }
  static int Position(QWidget& dlg, int id) { return Control<QSlider>(dlg, id)->value(); }
  static QString Text(QWidget& dlg, int id) { return ItemText(Control<QWidget>(dlg, id)); }
  // QAbstractButton::click() does nothing on a disabled button, so the checks after it also show
  // that the button was enabled.
  static void Click(QWidget& dlg, int id) { Control<QAbstractButton>(dlg, id)->click(); }

  uint32_t option_;
  CdsHdrSensorCalls* sensor_ = nullptr;
  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
};

class CdsGroup : public SensorCorrections {
 protected:
  CdsGroup() : SensorCorrections(kOptionCds) {}
};
class DefectGroup : public SensorCorrections {
 protected:
  DefectGroup() : SensorCorrections(kOptionDefect) {}
};
class HdrGroup : public SensorCorrections {
 protected:
  HdrGroup() : SensorCorrections(kOptionHdrKb) {}
};

TEST_F(CdsGroup, SliderWritesTheLevelAndTheButtonsSwitchOffOrRestoreTheModelsDefault) {
  auto* dlg = Group<CCameraCdsDlg>("CCameraCdsDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Text(*dlg, kCdsLow), QStringLiteral("0 (Disabled)"));
  EXPECT_EQ(Text(*dlg, kCdsHigh), QStringLiteral("100"));
  EXPECT_TRUE(Control<QSlider>(*dlg, kSlider)->isEnabled());
  Move(*dlg, kSlider, 37);
  EXPECT_EQ(Option(kOptionCds), 37);
  EXPECT_EQ(Text(*dlg, kCdsValue), QStringLiteral("37"));
  Click(*dlg, kDisable);
  EXPECT_EQ(Option(kOptionCds), 0);
  EXPECT_EQ(Position(*dlg, kSlider), 0);
  EXPECT_EQ(Text(*dlg, kCdsValue), QStringLiteral("0"));
  const int32_t model = CdsHdrSensorCalls::kModelCds;
  // The level is 0 at this point, so 30 can only come from the model's default.
  Click(*dlg, kDefaults);
  EXPECT_EQ(Option(kOptionCds), model);
  EXPECT_EQ(Position(*dlg, kSlider), model);
  EXPECT_EQ(Text(*dlg, kCdsValue), QString::number(model));
  // A refresh shows what the camera holds.
  sensor_->cds = 12;
  // The field was set directly, which tells the dialog nothing; the slider and text can reach 12
  // only by reading the option again.
  dlg->ReloadValues();
  EXPECT_EQ(Position(*dlg, kSlider), 12);
  EXPECT_EQ(Text(*dlg, kCdsValue), QStringLiteral("12"));
}

// The first slider owns the upper half of the word and the second the lower. From 90 and 90
// (0x5A005A), moving the second to 40 gives 0x5A0028, and moving the first to 7 then gives
// 0x070028.
TEST_F(DefectGroup, SlidersReplaceTheirHalfOfTheWord) {
  auto* dlg = Group<CCameraDynamicDefectDlg>("CCameraDynamicDefectDlg");
  ASSERT_NE(dlg, nullptr);
  Click(*dlg, kDefaults);
  EXPECT_EQ(Option(kOptionDefect), kDefectDefault);
  EXPECT_EQ(Position(*dlg, kSlider), 90);
  EXPECT_EQ(Text(*dlg, kSecondText), QStringLiteral("0.90"));
  Move(*dlg, kSecondSlider, 40);
  EXPECT_EQ(Option(kOptionDefect), 0x5A0028);
  EXPECT_EQ(Text(*dlg, kSecondText), QStringLiteral("0.40"));
  Move(*dlg, kSlider, 7);
  EXPECT_EQ(Option(kOptionDefect), 0x070028);
  EXPECT_EQ(Text(*dlg, kFirstText), QStringLiteral("0.07"));
  Click(*dlg, kDisable);
  EXPECT_EQ(Option(kOptionDefect), 0);
  EXPECT_EQ(Position(*dlg, kSlider), 0);
  EXPECT_EQ(Position(*dlg, kSecondSlider), 0);
  EXPECT_EQ(Text(*dlg, kFirstText), QStringLiteral("0.00"));
  // Written past the dialog: 0x32 is 50 for the first slider and 0x14 is 20 for the second.
  ASSERT_GE(sensor_->put_Option(kOptionDefect, 0x320014), 0);
  dlg->ReloadValues();
  EXPECT_EQ(Position(*dlg, kSlider), 50);
  EXPECT_EQ(Position(*dlg, kSecondSlider), 20);
  EXPECT_EQ(Text(*dlg, kFirstText), QStringLiteral("0.50"));
}

TEST_F(HdrGroup, SlidersWriteKAndBHalvesAndTheThresholdDefaultsAreTheModels) {
  auto* dlg = Group<CCameraHdrDlg>("CCameraHdrDlg");
  ASSERT_NE(dlg, nullptr);
  // The K slider stops at 1, shown as 0.01.
  Move(*dlg, kSlider, 0);
  EXPECT_EQ(Position(*dlg, kSlider), 1);
  EXPECT_EQ(Text(*dlg, kFirstText), QStringLiteral("0.01"));
  // Only K is compared, as this step is about the slider's lower limit; B is checked once both
  // sliders have been moved.
  EXPECT_EQ(uint32_t(Option(kOptionHdrKb)) >> 16, 1u);
  Move(*dlg, kSlider, 250);
  Move(*dlg, kSecondSlider, 300);
  EXPECT_EQ(uint32_t(Option(kOptionHdrKb)), (250u << 16) | 300u);
  EXPECT_EQ(Text(*dlg, kFirstText), QStringLiteral("2.50"));
  EXPECT_EQ(Text(*dlg, kSecondText), QStringLiteral("300"));
  Move(*dlg, kThresholdSlider, 1000);
  EXPECT_EQ(Option(kOptionHdrThreshold), 1000);
  EXPECT_EQ(Text(*dlg, kThresholdText), QStringLiteral("1000"));
  // Defaults: what the camera answers afterwards, whatever the model's numbers are.
  Click(*dlg, kHdrDefaults);
  // Read back after the click, so the positions are compared with what is held now and not with
  // what the dialog sent.
  const uint32_t word = uint32_t(Option(kOptionHdrKb));
  const int32_t threshold = Option(kOptionHdrThreshold);
  EXPECT_EQ(Position(*dlg, kSlider), int(word >> 16));
  EXPECT_EQ(Position(*dlg, kSecondSlider), int(word & 0xFFFF));
  EXPECT_EQ(Text(*dlg, kFirstText), HundredthsText(uint16_t(word >> 16)));
  EXPECT_EQ(Position(*dlg, kThresholdSlider), threshold);
  // The checks above only show that dialog and sensor agree. These two show that the earlier 250,
  // 300 and 1000 were really replaced by 100, 64 and 2048.
  EXPECT_EQ(word, CdsHdrSensorCalls::kModelKb);
  EXPECT_EQ(uint32_t(threshold), CdsHdrSensorCalls::kModelThreshold);
}

TEST(SensorCorrectionWords, HalvesAreReplacedAlone) {
  EXPECT_EQ(WithLowerHalf(0x5A005A, 40), 0x5A0028u);
  EXPECT_EQ(WithUpperHalf(0x5A005A, 7), 0x07005Au);
  // With all bits set, clearing one half shows at once whether the other loses a bit.
  EXPECT_EQ(WithUpperHalf(0xFFFFFFFF, 0), 0x0000FFFFu);
  EXPECT_EQ(WithLowerHalf(0xFFFFFFFF, 0), 0xFFFF0000u);
}

}  // namespace
}  // namespace kestrix::camera
