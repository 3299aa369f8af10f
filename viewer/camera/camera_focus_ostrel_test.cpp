// The focus groups of an Ostrel camera on the camera object itself, linked into this
// program with the simulator: the test-only camera model with the focus-motor or the
// lens-controller flag, the simulator's EF lens behind the lens controller. The
// groups' calls go through the camera's slots as the program's do; a recording layer
// over them only notes what passed.
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "camera_lens_dialog.h"
#include "camera_motor_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camsim/sim_camera.h"
#include "camsim/sim_ef_lens.h"
#include "device/accessory/lens_controller.h"
#include "device/camera/base_impl.h"
#include "device/camera/testing/camera_test_support.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "dialog_texts.h"
#include "focus_buttons.h"
#include "icam_camera_calls.h"
#include "profile_store.h"

namespace kestrix::camera {
namespace focus_ostrel_tests {

constexpr uint64_t kLensFlag = uint64_t(1) << 23, kMotorFlag = uint64_t(1) << 37;

void OnCameraEvent(unsigned, void*) {}

// The camera's own calls, each noted with what the library answered.
class NotedCalls final : public CameraCalls {
 public:
  explicit NotedCalls(void* handle) : real_(handle) {}
  int32_t VenReq(uint8_t o, uint8_t r, uint8_t d, uint16_t i, uint16_t v, void* b, uint32_t l, uint32_t* n) override {
    return real_.VenReq(o, r, d, i, v, b, l, n);
  }
  int32_t SetName(const char* name, const void* data, uint32_t length) override {
    return real_.SetName(name, data, length);
  }
  int32_t PutRealTime(int32_t on) override { return real_.PutRealTime(on); }
  const ModelInfo* query_Model() override { return real_.query_Model(); }
  int32_t get_FocusMotor(void* record) override { return Note("get_FocusMotor", real_.get_FocusMotor(record)); }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    return Note("get_Option " + std::to_string(option), real_.get_Option(option, value));
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    return Note("put_Option " + std::to_string(option) + "=" + std::to_string(value), real_.put_Option(option, value));
  }
  int32_t get_LensInfo(void* record) override { return real_.get_LensInfo(record); }
  int32_t get_AFState(void* state) override { return real_.get_AFState(state); }
  int32_t put_AFMode(int32_t mode, int32_t fixed, int32_t nearLimit, int32_t farLimit) override {
    return Note("put_AFMode " + std::to_string(mode), real_.put_AFMode(mode, fixed, nearLimit, farLimit));
  }
  int32_t put_AFAperture(uint32_t relative) override {
    return Note("put_AFAperture " + std::to_string(relative), real_.put_AFAperture(relative));
  }
  int32_t put_AFFMPos(int32_t position) override {
    return Note("put_AFFMPos " + std::to_string(position), real_.put_AFFMPos(position));
  }
  // Each call with the library's answer ("get_FocusMotor -> 0").
  std::vector<std::string> noted;

 private:
  int32_t Note(std::string call, int32_t result) {
    noted.push_back(call + " -> " + std::to_string(result));
    return result;
  }
  IcamCameraCalls real_;
};

class FocusOstrel : public ostrel::testing::CameraSimTest {
 protected:
  FocusOstrel() {
    testing::RegisterStandIns(registry_);
    RegisterMotorDialog(registry_);
    RegisterLensDialog(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.lensName = [](uint16_t id) { return DllLensName(id); };
    setup_.afStep = DllAfStep();
    setup_.makeCameraCalls = [this](void* handle) {
      auto calls = std::make_unique<NotedCalls>(handle);
      calls_ = calls.get();
      return calls;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
  }
  ~FocusOstrel() override {
    host_.reset();
    pane_.reset();
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ostrel::ICam*>(camera_)));
    for (camsim::SimCamera* cam : cameras_) cam->AttachLens(nullptr);
    lens_.Stop();
  }

  // Opens the test camera with `flags` (a lens behind it with the lens flag), starts it
  // and attaches it to the pane with the lens family flag.
  bool OpenCamera(uint64_t flags) {
    UseRecords({ostrel::testing::MakeTestRecord(flags)});
    const std::string path = PlugStreaming();
    camsim::SimCamera* cam = cameras_.back();
    if (flags & kLensFlag) {
      cam->AttachLens(&lens_);
      lensCamera_ = cam;
      lens_.Start([this](uint8_t kind, std::span<const uint8_t> payload) {
        std::vector<uint8_t> record{kind};
        record.insert(record.end(), payload.begin(), payload.end());
        lensCamera_.load()->PushEvent(std::move(record));
      });
    }
    camera_ = Open(path);
    if (camera_ == nullptr) return false;
    if (camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &OnCameraEvent, nullptr, this, nullptr,
                       0) != S_OK)
      return false;
    CCameraPane::AttachInput in;
    in.camera = static_cast<ostrel::ICam*>(camera_);
    in.kind = kOstrelCamera;
    in.familyFlags = kFamilyFocusEfl;
    in.model = camera_->query_Model();
    pane_->AttachCamera(in, [](CameraPaneState&) {});
    return true;
  }
  template <class D>
  D* MakeGroup(int templateId) {
    host_ = std::make_unique<QWidget>();
    auto* dlg = new D(&pane_->State());  // the host owns it once it is inside
    dlg->SetOwner(pane_.get());
    dlg->CreateFromTemplate(templateId, host_.get());
    return dlg;
  }
  template <class Condition>
  bool WaitFor(Condition condition, uint32_t limitMs) {
    const uint64_t end = win::SteadyMs() + limitMs;
    while (!condition()) {
      if (win::SteadyMs() >= end) return false;
      win::SleepMs(5);
    }
    return true;
  }
  ostrel::accessory::AFState State() {
    ostrel::accessory::AFState state{};
    EXPECT_EQ(camera_->get_AFState(&state), S_OK);
    return state;
  }
  bool Noted(const std::string& call) const {
    return std::find(calls_->noted.begin(), calls_->noted.end(), call) != calls_->noted.end();
  }
  static camsim::SimEfLens::Config LensConfig() {
    camsim::SimEfLens::Config config;
    config.curve = {{0, 200}, {2600, 3000}, {4000, 200}};
    config.aperture_code = 24;
    config.widest_code = 24;
    return config;
  }

  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  std::unique_ptr<QWidget> host_;
  NotedCalls* calls_ = nullptr;
  camsim::SimEfLens lens_{LensConfig()};
  std::atomic<camsim::SimCamera*> lensCamera_{nullptr};
  ostrel::testing::TestCamera* camera_ = nullptr;
};

// The library's record of a focus motor has no range yet, and no driver keeps a
// position: the group reads both through the library and can step nowhere.
TEST_F(FocusOstrel, TheMotorGroupReadsTheLibrarysRecordAndPosition) {
  ASSERT_TRUE(OpenCamera(kMotorFlag));
  auto* dlg = MakeGroup<CCameraMotorDlg>(motor_group::kTemplate);
  EXPECT_TRUE(Noted("get_FocusMotor -> 0"));
  EXPECT_TRUE(Noted("get_Option 36 -> " + std::to_string(int32_t(0x80004001u))));
  EXPECT_EQ(dlg->Record().highest, 0);
  EXPECT_EQ(dlg->Record().lowest, 0);
  EXPECT_TRUE(dlg->Slider()->isEnabled());
  EXPECT_EQ(dlg->Slider()->maximum(), 0);
  calls_->noted.clear();
  for (const motor_group::StepButton& b : motor_group::kSteps) dlg->StepButton(b.id)->click();
  EXPECT_TRUE(calls_->noted.empty());
  dlg->OnSliderReleased();
  EXPECT_EQ(calls_->noted, std::vector<std::string>{"put_Option 36=0 -> " + std::to_string(int32_t(0x80004001u))});
}

TEST_F(FocusOstrel, WithoutTheMotorFlagTheLibraryHasNoRecordAndTheGroupIsDisabled) {
  ASSERT_TRUE(OpenCamera(0));
  int32_t record[7] = {};
  EXPECT_EQ(calls_->get_FocusMotor(record), int32_t(0x80004001u));
  calls_->noted.clear();
  auto* dlg = MakeGroup<CCameraMotorDlg>(motor_group::kTemplate);
  EXPECT_FALSE(dlg->Slider()->isEnabled());
  for (const motor_group::StepButton& b : motor_group::kSteps) EXPECT_FALSE(dlg->StepButton(b.id)->isEnabled());
  dlg->StepMotor(+10);
  EXPECT_TRUE(calls_->noted.empty());
}

TEST_F(FocusOstrel, TheLensGroupDrivesTheSimulatedLensThroughItsController) {
  ASSERT_TRUE(OpenCamera(kLensFlag));
  auto* dlg = MakeGroup<CCameraEflDlg>(lens_group::kTemplate);
  ASSERT_TRUE(dlg->IsLensUsable());
  // The refresh starts the controller's calibration; after it the lens is in manual mode.
  EXPECT_TRUE(Noted("put_AFMode 0 -> 0"));
  ASSERT_TRUE(WaitFor([&] { return State().mode == 1 && State().stops_ready == 1; }, 30000));
  // The controller reports manual mode just before its manual loop takes the lens's
  // position as the target: a second on, as a user would act.
  win::SleepMs(1000);
  dlg->OnPollTimer();
  ASSERT_TRUE(dlg->Initialised());
  EXPECT_EQ(ItemText(TemplateControlOf(*dlg, lens_group::kName)), QString::fromUtf8(DllLensName(241)));
  EXPECT_EQ(ItemText(TemplateControlOf(*dlg, lens_group::kFocal)), "50mm");
  EXPECT_EQ(ItemText(TemplateControlOf(*dlg, lens_group::kHighestFocus)), "4000");
  EXPECT_EQ(ItemText(TemplateControlOf(*dlg, lens_group::kSwitch)), "AF");
  EXPECT_TRUE(Control<QAbstractButton>(*dlg, lens_group::kManual)->isChecked());
  // The aperture steps are the library's, from the lens's widest stop on.
  const LensInfo& lens = dlg->Current();
  ASSERT_GE(lens.apertureSteps, 2);
  EXPECT_EQ(ItemText(TemplateControlOf(*dlg, lens_group::kFirstFNumber)),
            QString::fromLatin1(kFNumberTexts[lens.lowestAperture]));
  EXPECT_EQ(dlg->ApertureSlider()->maximum(), lens.apertureSteps - 1);
  dlg->ApertureSlider()->setValue(0);
  dlg->Step(lens_group::kAperturePlus)->click();
  EXPECT_TRUE(Noted("put_AFAperture 1 -> 0"));
  // A focus step reaches the lens's motor.
  const int32_t before = lens_.MotorPosition();
  dlg->FocusSlider()->setValue(2000);
  dlg->Step(lens_group::kFocusPlus)->click();
  EXPECT_TRUE(Noted("put_AFFMPos " + std::to_string(2000 + DllAfStep()) + " -> 0"));
  EXPECT_TRUE(WaitFor([&] { return lens_.MotorPosition() != before; }, 10000));
  // Auto goes to the controller as its mode 3.
  dlg->OnAuto();
  EXPECT_TRUE(Noted("put_AFMode 3 -> 0"));
  EXPECT_TRUE(WaitFor([&] { return State().mode == 3; }, 5000));
}

}  // namespace focus_ostrel_tests
}  // namespace kestrix::camera
