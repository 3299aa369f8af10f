// The bandwidth, light-source and codec groups on the engine's simulated HIS and SAM
// devices and on simulated Varnix cameras: what a move writes (read back from the
// device), the texts, a dragged slider deaf to the camera's events and read back on
// release, the light polled only while its group is open, and the codec lists.
#include "camera_bps_light_codec_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "camera_model_fixture.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "camera_varnix_fixture.h"
#include "dialog_template.h"
#include "engine_calls.h"
#include "icam_camera_calls.h"
#include "shell/live_frame_fakes.h"

namespace kestrix::camera {
namespace bps_light_codec_tests {

namespace blc = bps_light_codec_group;

// Packs the characters lowest byte first, the order FourccText unpacks: "MJPG" becomes 0x47504A4D.
// The parameter type admits only arrays of five chars, so a literal of another length does not
// compile. Each char passes through uint8_t, since a negative char would otherwise spread its sign
// bits over the higher bytes.
constexpr uint32_t Fourcc(const char (&c)[5]) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

// Outside HIS the value is divided by 1024: 51200 gives 50.0, and 1000 gives 0.98, which rounds to
// "1.0". The HIS cases, one of them negative, show that the number passes through undivided.
TEST(BandwidthAndCodecTexts, AsTheGroupsShowThem) {
  EXPECT_EQ(blc::BandwidthText(51200, false), "50.0");
  EXPECT_EQ(blc::BandwidthText(51200, true), "51200");
  EXPECT_EQ(blc::BandwidthText(0, false), "0");
  EXPECT_EQ(blc::BandwidthText(1000, false), "1.0");
  EXPECT_EQ(blc::BandwidthText(-3, true), "-3");
  EXPECT_EQ(blc::FourccText(Fourcc("MJPG")), "MJPG");
  EXPECT_EQ(blc::FourccText(Fourcc("YUY2")), "YUY2");
  EXPECT_EQ(blc::FourccText(0), "RGB");
}

// The bandwidth and light groups use the same slider id, so one helper serves both. The dialog is
// passed in because the id alone does not tell the groups apart.
QSlider* SliderOf(const QWidget& dlg) { return Control<QSlider>(dlg, blc::kSlider); }
QString TextOf(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }

// A live frame that keeps the codecs it is asked for.
class CodecLive final : public FakeLive {
 public:
  using FakeLive::FakeLive;
  // Only notes the request. The camera or engine keeps its codec, so a test that needs the list to
  // stand elsewhere has to move it itself.
  void PutLiveCodec(int index) override { codecs.push_back(index); }
  std::vector<int> codecs;
};

// Fixture for the engine's simulated devices. log_ is declared before live_ because members are
// built in that order and live_ takes log_ in its constructor.
class DeviceGroups : public testing::EnginePaneTest {
 protected:
  void SetUp() override {
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
    StartPane(RegisterBpsLightCodecDialogs);
  }
  Log log_;
  CodecLive live_{log_};
};

TEST_F(DeviceGroups, HisBandwidthIsWrittenAndItsDefaultsRestored) {
  auto* dlg = AttachDevice<CCameraBpsDlg>("simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended, "CCameraBpsDlg");
  ASSERT_NE(dlg, nullptr);
  const PropertyRange range = Engine().RangeHis(blc::kHisBandwidth).value();
  QSlider* slider = SliderOf(*dlg);
  ASSERT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), range.minimum);
  EXPECT_EQ(slider->maximum(), range.maximum);
  EXPECT_EQ(TextOf(*dlg, blc::kMaxText), QString::number(range.maximum));
  // setValue emits valueChanged just as a user's move does, so this runs the dialog's own write
  // path. The text must be "50": were the value taken for kilobytes, 50 / 1024 would show as
  // "0.0".
  slider->setValue(50);
  EXPECT_EQ(Engine().GetHis(blc::kHisBandwidth), 50);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "50");
  Control<QAbstractButton>(*dlg, blc::kBpsDefaults)->click();
  // Defaults has two effects, checked apart: the device receives the default of its range, and the
  // slider moves there too.
  EXPECT_EQ(Engine().GetHis(blc::kHisBandwidth), range.def);
  EXPECT_EQ(slider->value(), range.def);
  // A preset changed it on the device: the group reads it again.
  Engine().PutHis(blc::kHisBandwidth, 20);
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(slider->value(), 20);
}

TEST_F(DeviceGroups, SamLightIsPolledWhileItsGroupIsOpen) {
  auto* dlg = AttachDevice<CCameraLightSourceDlg>("simulated:sam:64x48", 3, kFamilySam, "CCameraLightSourceDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_NE(dlg->Timer(), nullptr);
  EXPECT_TRUE(dlg->Timer()->isActive());
  EXPECT_EQ(dlg->Timer()->interval(), blc::kLightPollMs);
  QSlider* slider = SliderOf(*dlg);
  ASSERT_TRUE(slider->isEnabled());
  const PropertyRange range = Engine().RangeSam(blc::kSamLight).value();
  EXPECT_EQ(slider->maximum(), range.maximum);
  slider->setValue(1);
  EXPECT_EQ(Engine().GetSam(blc::kSamLight), 1);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "1");

  // CollapseGroup needs the group's index in the pane; a negative one would mean that the light
  // group is not tracked, hence the assertion before its use.
  const int group = pane_->Tracked().lightSource;
  ASSERT_GE(group, 0);
  pane_->CollapseGroup(group, false);
  Engine().PutSam(blc::kSamLight, 2);  // the device changed its light by itself
  // The tick is called directly, so the test does not wait for the 1000 ms interval. PutSam went
  // to the engine past the dialog, so the slider can reach 2 only by a read from the device.
  dlg->OnTimer();
  EXPECT_EQ(slider->value(), 2);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "2");

  pane_->CollapseGroup(group, true);
  // The device now holds 0 while the slider shows 2. The two must differ, or a tick that skipped
  // the read could not be told from one that read the same value again.
  Engine().PutSam(blc::kSamLight, 0);
  dlg->OnTimer();
  EXPECT_EQ(slider->value(), 2) << "a collapsed group is not polled";
}

// The HIS counterpart of the SAM test: the same dialog and timer, but property 51 in place of 39.
// Writing 2 and then putting 1 on the device shows that both the write and the poll use the HIS
// property.
TEST_F(DeviceGroups, HisLightIsWrittenToItsPropertyAndPolledWhileOpen) {
  auto* dlg = AttachDevice<CCameraLightSourceDlg>("simulated:his:200:64x48", 2, kFamilyHis | kFamilyHisExtended,
                                                  "CCameraLightSourceDlg");
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg);
  ASSERT_TRUE(slider->isEnabled());
  const PropertyRange range = Engine().RangeHis(blc::kHisLight).value();
  EXPECT_EQ(slider->minimum(), range.minimum);
  EXPECT_EQ(slider->maximum(), range.maximum);
  slider->setValue(2);
  EXPECT_EQ(Engine().GetHis(blc::kHisLight), 2);
  const int group = pane_->Tracked().lightSource;
  ASSERT_GE(group, 0);
  pane_->CollapseGroup(group, false);
  Engine().PutHis(blc::kHisLight, 1);
  dlg->OnTimer();
  EXPECT_EQ(slider->value(), 1);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "1");
}

TEST_F(DeviceGroups, SamCodecsAreTheEnginesDistinctFormats) {
  auto* dlg = AttachDevice<CCameraCodecDlg>("simulated:sam:64x48", 3, kFamilySam, "CCameraCodecDlg");
  ASSERT_NE(dlg, nullptr);
  auto* list = Control<QComboBox>(*dlg, blc::kCodecList);
  const std::vector<uint32_t> codes = GetEngineFourccList(Engine());
  // A set drops duplicates, so equal sizes prove that each code occurs once. The rows can then be
  // matched to the codes by position, which the selection by index relies on.
  ASSERT_EQ(std::set<uint32_t>(codes.begin(), codes.end()).size(), codes.size());
  ASSERT_EQ(list->count(), int(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(list->itemText(int(i)), blc::FourccText(codes[i]));
  EXPECT_EQ(list->currentText(), blc::FourccText(Engine().GetFourcc()));
  ASSERT_TRUE(list->isEnabled());
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test emits
  // the signal itself.
  emit list->activated(0);
  // For an engine device the live frame receives the FourCC itself as an int, not the row number;
  // a Varnix camera gets the row's index instead.
  EXPECT_EQ(live_.codecs, std::vector<int>{int(codes[0])});
  // The row equal to the size is the first one past the end. It must be dropped before the codes
  // are indexed, so the count of requests stays at 1.
  emit list->activated(int(codes.size()));
  EXPECT_EQ(live_.codecs.size(), 1u) << "an index outside the list is not sent";
  Control<QAbstractButton>(*dlg, blc::kCodecDefaults)->click();
  // Defaults asks for the first code in the list. The fake noted the earlier request without
  // changing the engine's format, so the same code is expected a second time.
  EXPECT_EQ(live_.codecs, (std::vector<int>{int(codes[0]), int(codes[0])}));
}

// With no family flags set, neither the slider of the bandwidth group nor that of the light group
// may be usable.
TEST_F(DeviceGroups, APlainDeviceOffersNoneOfTheGroups) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:uvc:colour:64x48", 0, 0));
  for (const auto& [name, templ] : {std::pair{"CCameraBpsDlg", kTemplateCameraBps},
                                    std::pair{"CCameraLightSourceDlg", kTemplateCameraLightSource}}) {
    CCameraBaseDlg* dlg = pane_->Dialog(name);
    ASSERT_NE(dlg, nullptr);
    // A dialog may still be without its window here, and UpdateFromCamera works on controls, so
    // the window is created first. Its parent widget is a child of the pane and is deleted with
    // it.
    if (!dlg->HasWindow()) {
      ASSERT_TRUE(dlg->CreateFromTemplate(templ, new QWidget(pane_.get())));
    }
    dlg->UpdateFromCamera();
    EXPECT_FALSE(SliderOf(*dlg)->isEnabled()) << name;
  }
}

// Varnix cameras: the bandwidth in megabytes, deaf to events while dragged; the codec
// list and its defaults.
constexpr const char* kVtt = "sim0-vtt";
constexpr const char* kVaf = "sim1-vaf";  // with a built-in light

// Fixture for the simulated Varnix cameras. Prepare supplies the dialogs under test and a live
// frame that records codec requests, while parameters are written to and read from the camera
// itself by Put and Para.
class VarnixGroups : public VarnixWhiteBalance {
 protected:
  void Prepare() override {
    RegisterBpsLightCodecDialogs(registry_);
    setup_.liveFrame = [this]() -> LiveFrameOps* { return &live_; };
  }
  Log log_;
  CodecLive live_{log_};
};

TEST_F(VarnixGroups, BandwidthShowsMegabytesAndADraggedSliderIgnoresEvents) {
  auto* dlg = AttachFor(kVtt, "CCameraBpsDlg");
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg);
  ASSERT_TRUE(slider->isEnabled());
  const VarnixParamInfo p = VarnixParamOf(pane_->State().varnixInfo, blc::kVarnixBandwidth);
  EXPECT_EQ(slider->minimum(), p.minimum);
  EXPECT_EQ(slider->maximum(), p.maximum);
  EXPECT_EQ(TextOf(*dlg, blc::kMaxText), blc::BandwidthText(p.maximum, false));
  // Put changes the camera without telling the dialog, so UpdateFromCamera has to fetch the value:
  // 51200 / 1024 gives "50.0".
  Put(blc::kVarnixBandwidth, 51200);
  dlg->UpdateFromCamera();
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "50.0");

  // Moving the slider starts the drag state, which lasts until sliderReleased. The value still
  // reaches the camera at once: 204800, shown as 204800 / 1024 = 200.0.
  slider->setValue(204800);  // the user drags
  EXPECT_EQ(Para(blc::kVarnixBandwidth), 204800);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "200.0");
  pane_->OnCameraParamEvent(uint32_t(blc::kVarnixBandwidth), 102400);
  EXPECT_EQ(slider->value(), 204800) << "an event during the drag";
  // A third value, unlike both the dragged 204800 and the ignored event's 102400, so that the
  // slider at 153600 after release can only come from reading the camera.
  Put(blc::kVarnixBandwidth, 153600);
  emit slider->sliderReleased();
  EXPECT_EQ(slider->value(), 153600) << "read back on release";
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "150.0");
  // The same event that was ignored during the drag is sent again. It now moves the slider, which
  // shows that the release cleared the drag state.
  pane_->OnCameraParamEvent(uint32_t(blc::kVarnixBandwidth), 102400);
  EXPECT_EQ(slider->value(), 102400) << "after the drag events are shown";

  Control<QAbstractButton>(*dlg, blc::kBpsDefaults)->click();
  EXPECT_EQ(Para(blc::kVarnixBandwidth), p.def);
  EXPECT_EQ(slider->value(), p.def);
}

TEST_F(VarnixGroups, CodecListAndDefaultsOnlyWhenTheCodecDiffers) {
  auto* dlg = AttachFor(kVtt, "CCameraCodecDlg");
  ASSERT_NE(dlg, nullptr);
  auto* list = Control<QComboBox>(*dlg, blc::kCodecList);
  ASSERT_TRUE(list->isEnabled());
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "MJPG");
  EXPECT_EQ(list->itemText(1), "YUY2");
  const int32_t def = VarnixParamOf(pane_->State().varnixInfo, blc::kVarnixCodec).def;
  EXPECT_EQ(list->currentIndex(), Para(blc::kVarnixCodec));
  ASSERT_EQ(list->currentIndex(), def);
  // The list already stands at the default index, so the click must not send a codec request at
  // all.
  Control<QAbstractButton>(*dlg, blc::kCodecDefaults)->click();
  EXPECT_TRUE(live_.codecs.empty()) << "already at its default codec";

  emit list->activated(1);
  EXPECT_EQ(live_.codecs, std::vector<int>{1});
  // Emitting activated does not move the combo box, and the fake live frame changes no codec. The
  // index is therefore set by hand, so that Defaults finds a codec other than the default and
  // sends one request.
  list->setCurrentIndex(1);
  Control<QAbstractButton>(*dlg, blc::kCodecDefaults)->click();
  EXPECT_EQ(live_.codecs, (std::vector<int>{1, def}));
  EXPECT_EQ(list->currentIndex(), def);
}

// The drag rules of the bandwidth slider, on parameter 40 and with plain numbers as text. The
// values 60, 20 and 45 all differ, so each check tells the dragged value, the event's and the one
// read back apart.
TEST_F(VarnixGroups, LightLevelOfAVarnixCameraIsReadBackAfterTheDrag) {
  auto* dlg = AttachFor(kVaf, "CCameraLightSourceDlg");
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg);
  ASSERT_TRUE(slider->isEnabled());
  const VarnixParamInfo p = VarnixParamOf(pane_->State().varnixInfo, blc::kVarnixLightSource);
  EXPECT_EQ(slider->minimum(), p.minimum);
  EXPECT_EQ(slider->maximum(), p.maximum);
  slider->setValue(60);
  EXPECT_EQ(Para(blc::kVarnixLightSource), 60);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "60");
  pane_->OnCameraParamEvent(uint32_t(blc::kVarnixLightSource), 20);
  EXPECT_EQ(slider->value(), 60) << "an event during the drag";
  Put(blc::kVarnixLightSource, 45);
  emit slider->sliderReleased();
  EXPECT_EQ(slider->value(), 45);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "45");
  pane_->OnCameraParamEvent(uint32_t(blc::kVarnixLightSource), 20);
  EXPECT_EQ(slider->value(), 20);
}

// A library answering more codecs than the array of 64 it was given.
int32_t TooManyCodecs(const VarnixDeviceInfo*, uint32_t* codes) {
  // Fills exactly the 64 places there are, while the return value claims 100. Adding i makes each
  // code distinct ("MJPG", "NJPG" and so on), so the expected count holds even for a list that
  // drops duplicates.
  for (int i = 0; i < 64; ++i) codes[i] = Fourcc("MJPG") + uint32_t(i);
  return 100;
}

class VarnixManyCodecs : public VarnixGroups {
 protected:
  void Prepare() override {
    // The base class runs first for its dialogs and live frame; after that only the library's
    // calls are replaced.
    VarnixGroups::Prepare();
    // The resolver is asked for names without their prefix. It swaps in the function above for
    // get_Codec and looks up all others in the loaded library as "Varnix_" plus the name, so the
    // rest of the camera behaves as in the other tests.
    setup_.varnix = VarnixCalls([this](const char* name) -> void* {
      if (std::string(name) == "get_Codec") return reinterpret_cast<void*>(&TooManyCodecs);
      return dlsym(lib_, ("Varnix_" + std::string(name)).c_str());
    });
  }
};

// The list must stop at the array's 64 places whatever count the library returns; following the
// 100 would read 36 entries past its end.
TEST_F(VarnixManyCodecs, ACountAboveTheArrayListsSixtyFour) {
  auto* dlg = AttachFor(kVtt, "CCameraCodecDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Control<QComboBox>(*dlg, blc::kCodecList)->count(), 64);
}

// No simulated model has a built-in light: these calls answer options 66 and 67 as
// the library does for one (the most, and the level within it) and pass everything
// else to the simulated camera.
class LightSourceCalls final : public CameraCalls {
 public:
  static constexpr int32_t kMost = 100;
  // The level is held by reference to the fixture's own variable. A test can thus change it behind
  // the dialog's back and see what the dialog wrote, and the variable has to outlive this object.
  LightSourceCalls(void* handle, int32_t& level) : icam_(handle), level_(level) {}
  int32_t VenReq(uint8_t o, uint8_t r, uint8_t d, uint16_t i, uint16_t v, void* b, uint32_t l, uint32_t* n) override {
    return icam_.VenReq(o, r, d, i, v, b, l, n);
  }
  int32_t SetName(const char* name, const void* data, uint32_t length) override {
    return icam_.SetName(name, data, length);
  }
  int32_t PutRealTime(int32_t on) override { return icam_.PutRealTime(on); }
  const ModelInfo* query_Model() override { return icam_.query_Model(); }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    // The comma operator stores the answer first and then returns S_OK.
    if (option == blc::kOptionLightMaximum) return *value = kMost, S_OK;
    if (option == blc::kOptionLightLevel) return *value = level_, S_OK;
    return icam_.get_Option(option, value);
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    // Accepts 0 to 100 inclusive; 101 or -1 gives E_INVALIDARG and leaves the level as it was.
    // Option 66 has no branch here, so a write to it goes to the simulated camera.
    if (option == blc::kOptionLightLevel) return value < 0 || value > kMost ? E_INVALIDARG : (level_ = value, S_OK);
    return icam_.put_Option(option, value);
  }

 private:
  IcamCameraCalls icam_;
  int32_t& level_;
};

class OstrelLight : public testing::OstrelModelPane {
 protected:
  OstrelLight() : OstrelModelPane(RegisterBpsLightCodecDialogs) {}
  void SetUp() override {
    // Each set of calls the factory makes shares the fixture's level_, so the level carries over
    // when the camera is attached again.
    setup_.makeCameraCalls = [this](void* handle) { return std::make_unique<LightSourceCalls>(handle, level_); };
    OstrelModelPane::SetUp();
  }
  int32_t level_ = 30;
};

TEST_F(OstrelLight, TheLevelIsWrittenAtOnceAndReadAfterAPreset) {
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls&) { return true; }));
  auto* dlg = dynamic_cast<CCameraLightSourceDlg*>(pane_->Dialog("CCameraLightSourceDlg"));
  ASSERT_NE(dlg, nullptr);
  if (!dlg->HasWindow()) {
    ASSERT_TRUE(dlg->CreateFromTemplate(kTemplateCameraLightSource, new QWidget(pane_.get())));
  }
  dlg->UpdateFromCamera();
  QSlider* slider = SliderOf(*dlg);
  EXPECT_FALSE(slider->isEnabled()) << "the model announces no light source";

  // Attached again with the capability set, since the first half of the test showed the slider
  // disabled without it. The maximum then comes from option 66 and the level, 30, from option 67.
  AttachEngineOstrel(*pane_, camera_, [](CameraPaneState& s) { s.caps.SupportLightSource = 1; });
  if (!dlg->HasWindow()) {
    ASSERT_TRUE(dlg->CreateFromTemplate(kTemplateCameraLightSource, new QWidget(pane_.get())));
  }
  dlg->UpdateFromCamera();
  ASSERT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->maximum(), LightSourceCalls::kMost);
  EXPECT_EQ(slider->value(), 30);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "30");
  // No sliderReleased follows, yet the level must already be 75: the write belongs to the move,
  // not to the end of the drag.
  slider->setValue(75);
  EXPECT_EQ(level_, 75);
  EXPECT_EQ(TextOf(*dlg, blc::kValueText), "75");
  // Changed without any call through the dialog, as a loaded preset would do; the slider shows 10
  // only because OnSettingsLoaded reads the camera again.
  level_ = 10;
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(slider->value(), 10);
}

}  // namespace bps_light_codec_tests
}  // namespace kestrix::camera
