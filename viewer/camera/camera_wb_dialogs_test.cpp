// The white-balance group of Ostrel cameras on simulated cameras opened by the capture
// engine through the real camera library: the temperature-and-tint form (the camera
// in temperature/tint mode) and the gain form (opened with the gain-mode switch).
// Every effect is read back from the camera.
#include "camera_wb_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_test_fakes.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "wb_option_dialog.h"

namespace kestrix::camera {
namespace {

using namespace wb_group;

// Frames of the simulated camera come in real time: the one-shot balances are awaited
// by their completion, with a generous bound.
bool ProcessUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// The real camera's calls, with the white-balance writes noted in order.
class NotingCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  int32_t get_Option(uint32_t option, int32_t* value) override { return real_.get_Option(option, value); }
  int32_t put_Option(uint32_t option, int32_t value) override {
    if (option == kOptionAwbContinuous) writes.push_back("108=" + std::to_string(value));
    return real_.put_Option(option, value);
  }
  int32_t get_Chrome(int32_t* mono) override { return real_.get_Chrome(mono); }
  const ModelInfo* query_Model() override { return real_.query_Model(); }
  int32_t put_TempTint(int32_t t, int32_t n) override {
    writes.push_back("temptint " + std::to_string(t) + " " + std::to_string(n));
    return real_.put_TempTint(t, n);
  }
  int32_t get_TempTint(int32_t* t, int32_t* n) override { return real_.get_TempTint(t, n); }
  int32_t put_WhiteBalanceGain(const int32_t* g) override {
    writes.push_back("gains " + std::to_string(g[0]) + " " + std::to_string(g[1]) + " " + std::to_string(g[2]));
    return real_.put_WhiteBalanceGain(g);
  }
  int32_t get_WhiteBalanceGain(int32_t* g) override { return real_.get_WhiteBalanceGain(g); }
  int32_t AwbOnce(TempTintCallback f, void* c) override { return real_.AwbOnce(f, c); }
  int32_t AwbInit(WhiteBalanceCallback f, void* c) override { return real_.AwbInit(f, c); }

  std::vector<std::string> writes;
};

// OSTREL_SIMULATE plugs one colour and one monochrome model, told apart by the flag.
constexpr uint64_t kMonoFlag = 0x10;

class WhiteBalanceGroup : public ::testing::Test {
 protected:
  // Opens the colour model (gain mode when asked) and attaches it to a new pane.
  void Start(bool gainMode) {
    VgrabInitRecord r{};
    std::copy(std::begin(vgrab::testing::kMessages), std::end(vgrab::testing::kMessages), r.messages);
    r.sink = &sink_;
    r.camera_library = OSTREL_LIBRARY;
    r.rgb_gain = gainMode ? 1 : 0;
    vgrab_init(&r);
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == 1) ids_.push_back(d->id);
    vgrab_free_dsvi(devices);
    ASSERT_TRUE(OpenModel(false)) << "no simulated colour camera among " << ids_.size();
    testing::RegisterStandIns(registry_);
    RegisterWhiteBalanceDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.rgbGain = gainMode;
    setup_.runDialog = [this](QDialog& dialog) { return answer_ ? answer_(dialog) : false; };
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<NotingCalls>(*camera_.calls);
      noting_ = calls.get();
      return calls;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    Attach();
  }
  bool OpenModel(bool mono) {
    return camera_.Open(ids_, [mono](IcamCameraCalls& c) {
      const ModelInfo* info = c.query_Model();
      return info != nullptr && ((info->flag & kMonoFlag) != 0) == mono;
    });
  }
  void Attach() { testing::AttachEngineOstrel(*pane_, camera_); }
  void TearDown() override {
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  template <class D>
  D* Dialog(const char* className) const {
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << className;
    return dlg;
  }
  IcamCameraCalls& Camera() { return *camera_.calls; }
  int32_t Option108() {
    int32_t v = -1;
    EXPECT_GE(Camera().get_Option(kOptionAwbContinuous, &v), 0);
    return v;
  }
  std::pair<int32_t, int32_t> TempTint() {
    int32_t t = 0, n = 0;
    EXPECT_GE(Camera().get_TempTint(&t, &n), 0);
    return {t, n};
  }

  vgrab::testing::RecordingEventSink sink_;
  std::vector<std::string> ids_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::function<bool(QDialog&)> answer_;
  std::unique_ptr<CCameraPane> pane_;
  NotingCalls* noting_ = nullptr;
};

QSlider* Slider(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
QAbstractButton* Button(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id); }
QString Text(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }

TEST_F(WhiteBalanceGroup, DefaultsTurnTheContinuousModeOffBeforeTheNeutralTemperature) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_Option(kOptionAwbContinuous, 2000), 0);
  ASSERT_GE(Camera().put_TempTint(4000, 700), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Button(*dlg, kContinuous)->isChecked());
  EXPECT_EQ(Slider(*dlg, kTempSlider)->value(), 4000);
  EXPECT_EQ(Text(*dlg, kTintValue), QStringLiteral("700"));

  noting_->writes.clear();
  Button(*dlg, kDefaults)->click();
  EXPECT_EQ(noting_->writes, (std::vector<std::string>{"108=0", "temptint 6503 1000"}));
  EXPECT_EQ(Option108(), 0);
  EXPECT_EQ(TempTint(), std::make_pair(6503, 1000));
  EXPECT_FALSE(Button(*dlg, kContinuous)->isChecked());
  EXPECT_EQ(Slider(*dlg, kTempSlider)->value(), 6503);
  EXPECT_EQ(Text(*dlg, kTempValue), QStringLiteral("6503"));
  EXPECT_EQ(Slider(*dlg, kTintSlider)->value(), 1000);
  for (int id : {kContinuous, kTempSlider, kTintSlider, kOnce, kDefaults, kOptions})
    EXPECT_TRUE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
}

TEST_F(WhiteBalanceGroup, TheSlidersSendTemperatureAndTintTogether) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  Slider(*dlg, kTempSlider)->setValue(5200);  // as the user moves it
  EXPECT_EQ(TempTint(), std::make_pair(5200, 1000));
  EXPECT_EQ(Text(*dlg, kTempValue), QStringLiteral("5200"));
  Slider(*dlg, kTintSlider)->setValue(1300);
  EXPECT_EQ(TempTint(), std::make_pair(5200, 1300));
  EXPECT_EQ(Text(*dlg, kTintValue), QStringLiteral("1300"));
}

TEST_F(WhiteBalanceGroup, TheContinuousModeSendsTheStoredIntervalWithinItsBounds) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  const struct {
    std::optional<int> stored;
    int32_t sent;
  } cases[] = {{50, 100}, {700000, 600000}, {std::nullopt, 1000}, {2500, 2500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    profile_.DeleteProfileValue("CameraWB", "AwbContinous");
    if (c.stored) profile_.WriteProfileInt("CameraWB", "AwbContinous", *c.stored);
    Button(*dlg, kContinuous)->click();
    ASSERT_TRUE(Button(*dlg, kContinuous)->isChecked());
    EXPECT_EQ(Option108(), c.sent);
    Button(*dlg, kContinuous)->click();
    EXPECT_EQ(Option108(), 0);
  }
}

TEST_F(WhiteBalanceGroup, TheIntervalDialogStartsFromTheCameraOrTheProfileAndStoresWhatWasConfirmed) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  profile_.WriteProfileInt("CameraWB", "AwbContinous", 3000);
  QString shown;
  // The interval dialog: what it offered, then the user's value and OK.
  const auto typing = [this, &shown](const char* typed) {
    answer_ = [&shown, typed](QDialog& d) {
      auto* edit = Control<QLineEdit>(d, 1039);
      shown = edit->text();
      edit->setText(QString::fromLatin1(typed));
      d.accept();
      return d.result() == QDialog::Accepted;
    };
  };
  typing("4500");
  // Continuous mode off (the camera reports 0): the profile's value is offered; OK
  // stores the new one and sends nothing.
  ASSERT_EQ(Option108(), 0);
  noting_->writes.clear();
  Button(*dlg, kOptions)->click();
  EXPECT_EQ(shown, QStringLiteral("3000"));
  EXPECT_EQ(profile_.GetProfileInt("CameraWB", "AwbContinous", 0), 4500);
  EXPECT_TRUE(noting_->writes.empty());
  EXPECT_EQ(Option108(), 0);

  // Continuous mode on: the camera's interval is offered and a new one is sent.
  Button(*dlg, kContinuous)->click();
  ASSERT_EQ(Option108(), 4500);
  typing("800");
  Button(*dlg, kOptions)->click();
  EXPECT_EQ(shown, QStringLiteral("4500"));
  EXPECT_EQ(Option108(), 800);
  EXPECT_EQ(profile_.GetProfileInt("CameraWB", "AwbContinous", 0), 800);

  // Cancel changes nothing.
  answer_ = [](QDialog&) { return false; };
  Button(*dlg, kOptions)->click();
  EXPECT_EQ(Option108(), 800);
  EXPECT_EQ(profile_.GetProfileInt("CameraWB", "AwbContinous", 0), 800);
}

TEST_F(WhiteBalanceGroup, OnceBalancesTheStreamingCameraAndTheCompletionMovesTheSliders) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_TempTint(3000, 400), 0);
  dlg->UpdateFromCamera();
  ASSERT_EQ(Slider(*dlg, kTempSlider)->value(), 3000);
  Button(*dlg, kOnce)->click();
  // The completion carries the camera's result, which the camera then reports too.
  ASSERT_TRUE(ProcessUntil([&] { return TempTint() != std::make_pair(3000, 400); }));
  ASSERT_TRUE(ProcessUntil([&] {
    return Slider(*dlg, kTempSlider)->value() == TempTint().first &&
           Slider(*dlg, kTintSlider)->value() == TempTint().second;
  }));
  EXPECT_EQ(Text(*dlg, kTempValue), QString::number(TempTint().first));
  EXPECT_EQ(Text(*dlg, kTintValue), QString::number(TempTint().second));
}

TEST_F(WhiteBalanceGroup, TheCamerasTemperatureEventMovesTheSliders) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_TempTint(9000, 2000), 0);
  pane_->RefreshTempTint();  // as the live view answers the camera's event 2
  EXPECT_EQ(Slider(*dlg, kTempSlider)->value(), 9000);
  EXPECT_EQ(Text(*dlg, kTintValue), QStringLiteral("2000"));
}

TEST_F(WhiteBalanceGroup, AMonochromeCameraLeavesEveryCameraChangingControlDisabled) {
  Start(false);
  auto* dlg = Dialog<CCameraWBTemptintDlg>("CCameraWBTemptintDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(OpenModel(true)) << "no simulated monochrome camera";
  Attach();
  dlg->UpdateFromCamera();
  for (int id : {kContinuous, kTempSlider, kTintSlider, kOnce, kDefaults, kOptions})
    EXPECT_FALSE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  noting_->writes.clear();
  Button(*dlg, kDefaults)->click();
  dlg->Once();
  dlg->OnSliderMoved(kTempSlider);
  EXPECT_TRUE(noting_->writes.empty());
}

TEST_F(WhiteBalanceGroup, TheGainFormSendsItsGainsAndDefaultsAndReadsThemBack) {
  Start(true);
  auto* dlg = Dialog<CCameraWBRgbgainDlg>("CCameraWBRgbgainDlg");
  ASSERT_NE(dlg, nullptr);
  const CCameraBaseDlg* temptint = pane_->Dialog("CCameraWBTemptintDlg");
  EXPECT_TRUE(temptint == nullptr || !temptint->HasWindow()) << "the program balances by gains";
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider, kOnce, kDefaults, kOptions, kContinuous})
    EXPECT_TRUE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  int32_t tt = 0;
  EXPECT_LT(Camera().get_TempTint(&tt, &tt), 0) << "the camera runs in gain mode";

  Slider(*dlg, kRedSlider)->setValue(-40);
  Slider(*dlg, kBlueSlider)->setValue(90);
  int32_t gain[3] = {};
  ASSERT_GE(Camera().get_WhiteBalanceGain(gain), 0);
  EXPECT_EQ((std::vector<int32_t>(gain, gain + 3)), (std::vector<int32_t>{-40, 0, 90}));
  EXPECT_EQ(Text(*dlg, kBlueValue), QStringLiteral("90"));

  // The camera's event 6: the gains are read again.
  const int32_t changed[3] = {5, -6, 7};
  ASSERT_GE(Camera().put_WhiteBalanceGain(changed), 0);
  pane_->RefreshWbGains();
  EXPECT_EQ(Slider(*dlg, kGreenSlider)->value(), -6);
  EXPECT_EQ(Text(*dlg, kRedValue), QStringLiteral("5"));

  ASSERT_GE(Camera().put_Option(kOptionAwbContinuous, 1500), 0);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Button(*dlg, kContinuous)->isChecked());
  noting_->writes.clear();
  Button(*dlg, kDefaults)->click();
  EXPECT_EQ(noting_->writes, (std::vector<std::string>{"108=0", "gains 0 0 0"}));
  ASSERT_GE(Camera().get_WhiteBalanceGain(gain), 0);
  EXPECT_EQ((std::vector<int32_t>(gain, gain + 3)), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(Option108(), 0);
  EXPECT_FALSE(Button(*dlg, kContinuous)->isChecked());
  EXPECT_EQ(Slider(*dlg, kBlueSlider)->value(), 0);
}

TEST_F(WhiteBalanceGroup, TheGainInitialisationCompletesAndTheGainsAreReadAgain) {
  Start(true);
  auto* dlg = Dialog<CCameraWBRgbgainDlg>("CCameraWBRgbgainDlg");
  ASSERT_NE(dlg, nullptr);
  const int32_t start[3] = {-100, 100, -100};
  ASSERT_GE(Camera().put_WhiteBalanceGain(start), 0);
  dlg->ReadGains();
  ASSERT_EQ(Slider(*dlg, kRedSlider)->value(), -100);
  Button(*dlg, kOnce)->click();
  const auto gains = [&] {
    int32_t g[3] = {};
    Camera().get_WhiteBalanceGain(g);
    return std::vector<int32_t>(g, g + 3);
  };
  ASSERT_TRUE(ProcessUntil([&] { return gains() != std::vector<int32_t>{-100, 100, -100}; }));
  ASSERT_TRUE(ProcessUntil([&] {
    const std::vector<int32_t> g = gains();
    return Slider(*dlg, kRedSlider)->value() == g[0] && Slider(*dlg, kGreenSlider)->value() == g[1] &&
           Slider(*dlg, kBlueSlider)->value() == g[2];
  }));
}

}  // namespace
}  // namespace kestrix::camera
