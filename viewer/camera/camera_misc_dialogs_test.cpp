// The picture-option groups on simulated Ostrel models through the real library:
// the demosaic list of a grey camera, the tone-mapping entry of any answer, low power
// on a camera without it, the defaults of each form and low noise telling the
// frame-rate group; the negative picture of a Varnix camera.
#include "camera_misc_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "camera_model_fixture.h"
#include "camera_varnix_fixture.h"
#include "camera_mode_dialogs.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace misc_tests {

namespace mg = misc_group;

// A negative result means the camera does not know the option. The value read is dropped, so this
// serves as a filter when a test looks for a suitable model.
bool Answers(IcamCameraCalls& c, uint32_t option) {
  int32_t v = 0;
  return c.get_Option(option, &v) >= 0;
}

// None of the simulated models has low noise or low power: these calls answer
// options 56 and 102 and their model defaults as a camera with them does, keep
// option 10 at a value the test chooses when asked to, record every option written
// and pass everything else to the real camera.
class SensorModeCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  int32_t get_Option(uint32_t option, int32_t* value) override {
    // With `modes` off, options 56 and 102 fall through to the real camera, so one wrapper class
    // serves tests with and without these modes.
    if (modes && (option == mg::kOptionLowNoise || option == mg::kOptionLowPower)) {
      if (value != nullptr) *value = option == mg::kOptionLowNoise ? lowNoise : lowPower;
      return S_OK;
    }
    // Only reads are replaced: a tone-mapping write still reaches the real camera through
    // put_Option. The comma expression stores the chosen value first and then yields S_OK.
    if (option == mg::kOptionToneMapping && tone) return value != nullptr ? (*value = *tone, S_OK) : S_OK;
    return real_.get_Option(option, value);
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    // Recorded before the call is passed on, so Wrote() reports an attempt even if the camera
    // refuses it.
    written.push_back(option);
    if (modes && option == mg::kOptionLowNoise) return lowNoise = value, S_OK;
    if (modes && option == mg::kOptionLowPower) return lowPower = value, S_OK;
    return real_.put_Option(option, value);
  }
  int32_t query_Capability(const char* name, int32_t* value) override {
    // The library answers a model default as the call's result.
    if (modes && std::string(name) == "deflownoise") return 1;
    // Both model defaults are 1 while the fields below start at 0, so a 1 found after a click on
    // Defaults can only come from a write.
    if (modes && std::string(name) == "deflowpower") return 1;
    return real_.query_Capability(name, value);
  }
  int32_t put_Negative(int32_t on) override { return real_.put_Negative(on); }
  int32_t get_Negative(int32_t* on) override { return real_.get_Negative(on); }
  bool Wrote(uint32_t option) const { return std::find(written.begin(), written.end(), option) != written.end(); }

  bool modes = false;
  std::optional<int32_t> tone;
  int32_t lowNoise = 0, lowPower = 0;
  // Grows over the wrapper's whole life and is not cleared, so Wrote() also covers writes made
  // while the camera was being attached.
  std::vector<uint32_t> written;
};

// Puts a SensorModeCalls between the pane and the simulated camera and keeps a plain pointer to
// it, so a test can steer the answers and look at the writes. The wrapper belongs to whoever
// receives it from the factory; `sensor_` only observes the latest one.
class MiscOstrel : public testing::OstrelModelPane {
 protected:
  MiscOstrel() : OstrelModelPane(RegisterMiscDialogs) {}
  void SetUp() override {
    // `modes_` and `tone_` are copied when the wrapper is made, so a test sets them before it
    // opens a camera. Later changes have to go through `sensor_`.
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<SensorModeCalls>(*camera_.calls);
      calls->modes = modes_;
      calls->tone = tone_;
      sensor_ = calls.get();
      return calls;
    };
    // Runs last so that the factory is already in the setup when the base class works with it.
    OstrelModelPane::SetUp();
  }
  // Opens the first model answering `option` (0: any) with flags `with` and not
  // `without`, and the standard form the pane built for it.
  CCameraMiscMicroDlg* OpenMicro(uint32_t option, uint64_t with = 0, uint64_t without = 0) {
    // All bits of `with` must be set and no bit of `without`; zero for either places no demand.
    // With `without` = 0x10, a model whose flags contain 0x10 is passed over.
    if (!OpenWhere([&](IcamCameraCalls& c) {
          const ModelInfo* info = c.query_Model();
          return info != nullptr && (info->flag & with) == with && (info->flag & without) == 0 &&
                 (option == 0 || Answers(c, option));
        }))
      return nullptr;
    return Dialog<CCameraMiscMicroDlg>("CCameraMiscMicroDlg");
  }
  static QAbstractButton* Box(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id); }
  static QComboBox* List(const QWidget& dlg, int id) { return Control<QComboBox>(dlg, id); }

  bool modes_ = false;
  // Empty leaves the tone-mapping answers to the camera.
  std::optional<int32_t> tone_;
  SensorModeCalls* sensor_ = nullptr;
};

TEST_F(MiscOstrel, AGreyCameraShowsNoDemosaicMethodsAndDefaultsLeaveTheMethodAlone) {
  CCameraMiscMicroDlg* dlg = OpenMicro(0, mg::kFlagMono);
  ASSERT_NE(dlg, nullptr);
  QComboBox* demosaic = List(*dlg, mg::kDemosaic);
  ASSERT_EQ(demosaic->count(), 1);
  EXPECT_EQ(demosaic->itemText(0), "NA");
  EXPECT_FALSE(demosaic->isEnabled());
  // The negative is switched on first, so that the 0 read after Defaults shows a real change and
  // not the starting state.
  Box(*dlg, mg::kNegative)->click();
  int32_t negative = 0;
  ASSERT_GE(Camera().get_Negative(&negative), 0);
  EXPECT_EQ(negative, 1);
  Box(*dlg, mg::kDefaults)->click();
  ASSERT_GE(Camera().get_Negative(&negative), 0);
  EXPECT_EQ(negative, 0);
  EXPECT_FALSE(Box(*dlg, mg::kNegative)->isChecked());
  // The list has no method to choose on a grey camera, so Defaults must not write option 18 at
  // all.
  EXPECT_FALSE(sensor_->Wrote(mg::kOptionDemosaic));
}

TEST_F(MiscOstrel, AColourCameraListsTheMethodsAndWritesTheChosenOne) {
  CCameraMiscMicroDlg* dlg = OpenMicro(mg::kOptionDemosaic, 0, mg::kFlagMono);
  ASSERT_NE(dlg, nullptr);
  QComboBox* demosaic = List(*dlg, mg::kDemosaic);
  ASSERT_EQ(demosaic->count(), 4);
  EXPECT_TRUE(demosaic->isEnabled());
  // The option's value for each list entry. The values do not follow the list order: entry 2 is
  // VNG with value 1, entry 1 has value 4.
  const int methods[] = {0, 4, 1, 3};
  // setCurrentIndex alone does not emit activated(), which Qt reserves for a user's choice, so the
  // test emits it by hand. Going from 3 down to 0 ends on value 0, which differs from the 1
  // written next.
  for (int entry = 3; entry >= 0; --entry) {
    demosaic->setCurrentIndex(entry);
    demosaic->activated(entry);
    EXPECT_EQ(Option(mg::kOptionDemosaic), methods[entry]) << entry;
  }
  // Written past the form, so only a reread in UpdateFromCamera can move the list to VNG.
  ASSERT_GE(Camera().put_Option(mg::kOptionDemosaic, 1), 0);
  dlg->UpdateFromCamera();
  EXPECT_EQ(demosaic->currentText(), "VNG");
}

TEST_F(MiscOstrel, ToneMappingShowsOffPolynomialOrLogarithmicForAnyOtherAnswer) {
  CCameraMiscMicroDlg* dlg = OpenMicro(mg::kOptionToneMapping);
  ASSERT_NE(dlg, nullptr);
  QComboBox* tone = List(*dlg, mg::kToneMapping);
  ASSERT_TRUE(tone->isEnabled());
  const struct {
    int32_t value;
    const char* shown;
  } cases[] = {{0, "Disabled"}, {1, "Polynomial"}, {2, "Logarithmic"}, {5, "Logarithmic"}};
  for (const auto& c : cases) {
    // Set on the wrapper and not on `tone_`, which was copied when the camera was opened. The
    // answer 5 has no entry of its own and must land on the logarithmic one.
    sensor_->tone = c.value;
    dlg->UpdateFromCamera();
    EXPECT_EQ(tone->currentText(), c.shown) << c.value;
  }
  // The camera's own answers, and a choice written.
  sensor_->tone.reset();
  tone->setCurrentIndex(1);
  tone->activated(1);
  EXPECT_EQ(Option(mg::kOptionToneMapping), 1);
  dlg->UpdateFromCamera();
  EXPECT_EQ(tone->currentText(), "Polynomial");
}

TEST_F(MiscOstrel, ACameraWithoutLowPowerShowsTheBoxDisabledAndClear) {
  CCameraMiscMicroDlg* dlg = OpenMicro(0, 0, mg::kFlagMono);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(Box(*dlg, mg::kLowPower)->isEnabled());
  EXPECT_FALSE(Box(*dlg, mg::kLowPower)->isChecked());
  EXPECT_FALSE(Box(*dlg, mg::kLowNoise)->isEnabled()) << "no low-noise model and no answer";
  EXPECT_EQ(Box(*dlg, mg::kLowNoise)->text(), "Low Noise (lower frame rate)");
}

TEST_F(MiscOstrel, DefaultsOfTheStandardFormWriteTheModelDefaultsAndTheTailLight) {
  // Must precede OpenMicro, because the wrapper copies it when it is made.
  modes_ = true;
  CCameraMiscMicroDlg* dlg = OpenMicro(mg::kOptionTailLight);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(Box(*dlg, mg::kLowPower)->isEnabled());
  ASSERT_TRUE(List(*dlg, mg::kTailLight)->isEnabled());
  // The tail light is switched off first, so the 1 expected after Defaults proves that the button
  // wrote it.
  List(*dlg, mg::kTailLight)->setCurrentIndex(0);
  List(*dlg, mg::kTailLight)->activated(0);
  EXPECT_EQ(Option(mg::kOptionTailLight), 0);
  Box(*dlg, mg::kDefaults)->click();
  EXPECT_EQ(Option(mg::kOptionTailLight), 1);
  EXPECT_EQ(List(*dlg, mg::kTailLight)->currentText(), "On");
  EXPECT_EQ(sensor_->lowNoise, 1);
  EXPECT_EQ(sensor_->lowPower, 1);
  EXPECT_TRUE(Box(*dlg, mg::kLowNoise)->isChecked());
  EXPECT_TRUE(Box(*dlg, mg::kLowPower)->isChecked());
  EXPECT_TRUE(sensor_->Wrote(mg::kOptionToneMapping));
  // Entry 0 is the logarithmic curve, value 2 in kToneValues.
  EXPECT_EQ(List(*dlg, mg::kToneMapping)->currentIndex(), 0);
}

TEST_F(MiscOstrel, LowNoiseOnAFrameRateControlCameraMakesTheFrameRateGroupReread) {
  modes_ = true;
  const struct {
    const char* name;
    uint64_t with, without;
    bool reread;
  } cases[] = {{"frame-rate control", mode_group::kFlagFrameRateControl, 0, true},
               {"no frame-rate control", 0, mode_group::kFlagFrameRateControl, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCameraMiscMicroDlg* dlg = OpenMicro(0, c.with, c.without);
    ASSERT_NE(dlg, nullptr);
    const char* rateClass = pane_->State().caps.SupportBandwidth ? "CCameraPreciseDlg" : "CCameraFramerateDlg";
    testing::StandInDlg* rate = Stand(rateClass);
    ASSERT_NE(rate, nullptr);
    rate->calls.clear();
    Box(*dlg, mg::kLowNoise)->setEnabled(true);  // the model flag of low noise is not on any simulated model
    // click() does nothing on a disabled button, hence the forced enabling before it.
    Box(*dlg, mg::kLowNoise)->click();
    EXPECT_EQ(sensor_->lowNoise, 1);
    // The whole list is compared, so a second notification would fail the test as well as a
    // missing one.
    EXPECT_EQ(rate->calls, c.reread ? std::vector<std::string>{"settings loaded 0"} : std::vector<std::string>{});
  }
}

TEST_F(MiscOstrel, DefaultsOfTheAstronomyFormLeaveTheSensorModesAlone) {
  // The sensor modes do answer here, so the missing writes checked at the end come from the form's
  // own choice and not from a camera without them.
  modes_ = true;
  setup_.astronomy = true;
  // The form is chosen by the setup's `astronomy`, so the pane is built again after the flag is
  // changed.
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) { return Answers(c, mg::kOptionTailLight); }));
  auto* dlg = Dialog<CCameraMiscAstroDlg>("CCameraMiscAstroDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(Box(*dlg, mg::kFullWell)->isEnabled()) << "no full-well answer";
  // Off before the click, so that the 1 afterwards shows that Defaults still handles the tail
  // light in this form.
  ASSERT_GE(Camera().put_Option(mg::kOptionTailLight, 0), 0);
  Box(*dlg, mg::kDefaults)->click();
  EXPECT_EQ(Option(mg::kOptionTailLight), 1);
  EXPECT_FALSE(sensor_->Wrote(mg::kOptionLowNoise));
  EXPECT_FALSE(sensor_->Wrote(mg::kOptionLowPower));
  EXPECT_FALSE(sensor_->Wrote(mg::kOptionToneMapping));
}

// ---- Varnix cameras ----

class MiscVarnix : public VarnixWhiteBalance {
 protected:
  void Prepare() override { RegisterMiscDialogs(registry_); }
};

TEST_F(MiscVarnix, TheNegativeIsSwitchedAndDefaultsOnlyClearIt) {
  // The pane shows the sharpness group for Varnix cameras; this form serves them too.
  camera_ = open_("sim0-vtt");
  ASSERT_NE(camera_, nullptr);
  LiveCameraInfo live;
  live.camera = camera_;
  live.kind = int(kVarnixCamera);
  pane_->AttachCamera(live);
  CCameraBaseDlg* dlg = pane_->Dialog("CCameraMiscMicroDlg");
  ASSERT_NE(dlg, nullptr);
  // The dialog object can exist without a window when the pane does not show it for this camera.
  // The new parent widget is a child of the pane, which deletes it.
  if (!dlg->HasWindow()) {
    ASSERT_TRUE(dlg->CreateFromTemplate(kTemplateCameraMiscMicro, new QWidget(pane_.get())));
  }
  dlg->UpdateFromCamera();
  QAbstractButton* negative = Control<QAbstractButton>(*dlg, mg::kNegative);
  ASSERT_TRUE(negative->isEnabled());
  EXPECT_FALSE(Control<QWidget>(*dlg, mg::kLowNoise)->isEnabled());
  EXPECT_FALSE(Control<QWidget>(*dlg, mg::kDemosaic)->isEnabled());
  negative->click();
  EXPECT_EQ(setup_.varnix.GetNegative(camera_), true);
  // Parameter 18 is read on both sides of the click to show that Defaults changes the negative and
  // leaves this value as it was.
  const int32_t before = Para(18);
  Control<QAbstractButton>(*dlg, mg::kDefaults)->click();
  EXPECT_EQ(setup_.varnix.GetNegative(camera_), false);
  EXPECT_FALSE(negative->isChecked());
  EXPECT_EQ(Para(18), before);
}

}  // namespace misc_tests
}  // namespace kestrix::camera
