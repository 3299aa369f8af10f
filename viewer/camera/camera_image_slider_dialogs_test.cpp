// The black-level, sharpening and noise-reduction groups on the simulated Ostrel
// models: the black level's scale by the pixel format (again after message 1129) and
// the cap of what a move writes, the packed sharpening option written from the three
// sliders and read back, its defaults, the noise level written and read back, and a
// camera without noise reduction.
#include "camera_image_slider_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_model_fixture.h"
#include "dialog_template.h"
#include "pixel_formats.h"

namespace kestrix::camera {
namespace image_slider_tests {

namespace isg = image_slider_group;

QSlider* SliderOf(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
QString TextOf(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }

// An option counts as supported when its read does not fail. The tests use this to pick a
// simulated model with or without a feature.
bool Reads(IcamCameraCalls& c, uint32_t option) {
  int32_t v = 0;
  return c.get_Option(option, &v) >= 0;
}

class ImageSliders : public testing::OstrelModelPane {
 protected:
  ImageSliders() : OstrelModelPane(RegisterImageSliderDialogs) {}
  // The group made on its own whether or not the pane shows it for this camera.
  template <class D>
  D* Build(const char* className, int templateId) {
    // Null when the name is not registered or belongs to another class; callers assert on the
    // result.
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    if (dlg != nullptr && !dlg->HasWindow()) {
      // The new parent widget is a child of the pane, which deletes it under Qt's ownership rules.
      EXPECT_TRUE(dlg->CreateFromTemplate(templateId, new QWidget(pane_.get())));
    }
    // Refreshed even if the window already existed, so a test starts from the current state of the
    // camera.
    if (dlg != nullptr) dlg->UpdateFromCamera();
    return dlg;
  }
};

TEST(PackSharpening, FieldsGoToTheirBits) {
  // 10 is 0x0A, 5 is 0x05 and 120 is 0x0078, placed from the top byte down.
  EXPECT_EQ(isg::PackSharpening(120, 5, 10), 0x0A050078);
  EXPECT_EQ(isg::PackSharpening(0, 2, 0), isg::kSharpeningDefaults);
  // A threshold of 255 sets the top bit, so the signed result is negative and is compared as
  // unsigned.
  EXPECT_EQ(uint32_t(isg::PackSharpening(500, 10, 255)), 0xFF0A01F4u);
}

TEST(BlackLevelScale, MostByBitCountAndCapByTheDeepestFlag) {
  // 13 and 24 are depths without a scale of their own and must fall back to 31.
  const std::pair<int, int32_t> most[] = {{8, 31}, {10, 124}, {11, 248}, {12, 496}, {14, 1984}, {16, 7936}, {13, 31}, {24, 31}};
  for (const auto& [bits, maximum] : most) EXPECT_EQ(isg::BlackLevelMaximum(bits), maximum) << bits;
  struct Case {
    uint64_t flags;
    bool highDepth;
    int32_t cap;
  };
  // Pairs of flags check that the deepest wins. 0x8000 without high depth stays at 31, and so does
  // 0x80000000, which is not one of the high-depth flags.
  const Case caps[] = {
      {0x8000 | 0x2000, true, 7936},       {0x4000 | 0x1000, true, 1984},     {0x2000, true, 496},
      {0x200000000ull, true, 496},         {0x20000000000000ull, true, 496},  {0x80000000000000ull | 0x1000, true, 248},
      {0x1000, true, 124},                 {0x8000, false, 31},               {0x80000000ull, true, 31},
  };
  for (const Case& c : caps) EXPECT_EQ(isg::BlackLevelCap(c.flags, c.highDepth), c.cap) << std::hex << c.flags;
}

// Follows one camera from 12 bits to 8: the scale must change with the pixel format, and the cap
// on writes must hold independently of the slider's range.
TEST_F(ImageSliders, BlackLevelFollowsThePixelFormatsScale) {
  // Flag 0x2000 makes the model's cap the 12-bit one, and 0x01 is one of the bits Write requires
  // before it sends anything.
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) {
    const ModelInfo* info = c.query_Model();
    return info != nullptr && (info->flag & 0x2000) && (info->flag & 0x01) && Reads(c, isg::kOptionBlackLevel);
  }));
  auto* dlg = Build<CCameraBlackLevelDlg>("CCameraBlackLevelDlg", kTemplateCameraBlackLevel);
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg, isg::kSlider);
  // Nonzero selects the high depth. It is set before the refresh, since the dialog takes its scale
  // from the pixel format current at that moment.
  ASSERT_GE(Camera().put_Option(isg::kOptionBitDepth, 1), 0);
  ASSERT_EQ(PixelFormatDepth(Option(isg::kOptionPixelFormat)), 12);
  dlg->UpdateFromCamera();
  ASSERT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), 0);
  // 12 bits: 31 << 4 = 496.
  EXPECT_EQ(slider->maximum(), 496);
  EXPECT_EQ(TextOf(*dlg, isg::kMaxText), "496");
  // Below both the slider's maximum and the cap of 496, so it must arrive unchanged.
  slider->setValue(400);
  EXPECT_EQ(Option(isg::kOptionBlackLevel), 400);
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "400");

  // 8 bits, told by message 1129.
  ASSERT_GE(Camera().put_Option(isg::kOptionBitDepth, 0), 0);
  // Posted rather than called directly, so the dialog's event() is exercised. The event queue
  // takes ownership of the event, and the next line delivers it at once.
  QCoreApplication::postEvent(dlg, new QEvent(QEvent::Type(kPixelFormatChangedMessage)));
  QCoreApplication::sendPostedEvents(dlg);
  EXPECT_EQ(slider->maximum(), 31);
  EXPECT_EQ(TextOf(*dlg, isg::kMaxText), "31");
  // Compared with the camera rather than with a fixed number, as the level left after the change
  // of depth is the camera's to decide.
  EXPECT_EQ(slider->value(), Option(isg::kOptionBlackLevel));

  // At 8 bits a move never writes more than 31, whatever range the slider has.
  {
    // Widens the range without a write, so the slider can hold 200 and the limit of 31 must come
    // from Write alone.
    const QSignalBlocker block(slider);
    slider->setRange(0, 496);
  }
  slider->setValue(200);
  EXPECT_EQ(Option(isg::kOptionBlackLevel), 31);
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "31");
}

TEST_F(ImageSliders, ACameraWithoutABlackLevelLeavesTheSliderDisabled) {
  // Picks a model whose black-level read fails, which is the condition that disables the slider.
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) { return !Reads(c, isg::kOptionBlackLevel); }));
  auto* dlg = Build<CCameraBlackLevelDlg>("CCameraBlackLevelDlg", kTemplateCameraBlackLevel);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(SliderOf(*dlg, isg::kSlider)->isEnabled());
}

// Covers both directions of the packed option: three sliders into one number, and one number back
// into three sliders and their texts.
TEST_F(ImageSliders, SharpeningIsWrittenPackedFromTheSlidersAndReadBack) {
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) { return Reads(c, isg::kOptionSharpening); }));
  auto* dlg = Build<CCameraUsmDlg>("CCameraUsmDlg", kTemplateCameraUsm);
  ASSERT_NE(dlg, nullptr);
  for (int id : {isg::kSlider, isg::kRadiusSlider, isg::kThresholdSlider}) ASSERT_TRUE(SliderOf(*dlg, id)->isEnabled()) << id;
  EXPECT_EQ(SliderOf(*dlg, isg::kSlider)->maximum(), 500);
  EXPECT_EQ(SliderOf(*dlg, isg::kRadiusSlider)->minimum(), 1);
  EXPECT_EQ(SliderOf(*dlg, isg::kThresholdSlider)->maximum(), 255);
  // Each move sends all three fields, so after the last one the option holds the complete set,
  // whatever the order of the moves.
  SliderOf(*dlg, isg::kSlider)->setValue(120);
  SliderOf(*dlg, isg::kThresholdSlider)->setValue(10);
  SliderOf(*dlg, isg::kRadiusSlider)->setValue(5);
  EXPECT_EQ(Option(isg::kOptionSharpening), 0x0A050078);
  EXPECT_EQ(TextOf(*dlg, isg::kStrengthText), "120");
  EXPECT_EQ(TextOf(*dlg, isg::kRadiusText), "5");
  EXPECT_EQ(TextOf(*dlg, isg::kThresholdText), "10");

  // The camera's own value shows at the next refresh.
  ASSERT_GE(Camera().put_Option(isg::kOptionSharpening, isg::PackSharpening(300, 7, 200)), 0);
  dlg->UpdateFromCamera();
  EXPECT_EQ(SliderOf(*dlg, isg::kSlider)->value(), 300);
  EXPECT_EQ(SliderOf(*dlg, isg::kRadiusSlider)->value(), 7);
  EXPECT_EQ(SliderOf(*dlg, isg::kThresholdSlider)->value(), 200);
  EXPECT_EQ(TextOf(*dlg, isg::kThresholdText), "200");
  EXPECT_EQ(Option(isg::kOptionSharpening), isg::PackSharpening(300, 7, 200)) << "a refresh writes nothing";

  // The camera and the controls are checked separately, because the handler sends a packed
  // constant but places the sliders from its own list of values.
  Control<QAbstractButton>(*dlg, isg::kDefaults)->click();
  EXPECT_EQ(Option(isg::kOptionSharpening), isg::kSharpeningDefaults);
  EXPECT_EQ(SliderOf(*dlg, isg::kSlider)->value(), 0);
  EXPECT_EQ(SliderOf(*dlg, isg::kRadiusSlider)->value(), 2);
  EXPECT_EQ(SliderOf(*dlg, isg::kThresholdSlider)->value(), 0);
  EXPECT_EQ(TextOf(*dlg, isg::kStrengthText), "0");
  EXPECT_EQ(TextOf(*dlg, isg::kRadiusText), "2");
  EXPECT_EQ(TextOf(*dlg, isg::kThresholdText), "0");
}

TEST_F(ImageSliders, NoiseReductionIsWrittenAndReadBack) {
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) { return Reads(c, isg::kOptionDenoise); }));
  auto* dlg = Build<CCameraNrDlg>("CCameraNrDlg", kTemplateCameraNr);
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg, isg::kSlider);
  ASSERT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->maximum(), 100);
  EXPECT_EQ(TextOf(*dlg, isg::kMaxText), "100");
  // The text in brackets is translated, so only the fixed beginning is compared.
  EXPECT_TRUE(TextOf(*dlg, isg::kMinText).startsWith("0 (")) << TextOf(*dlg, isg::kMinText).toStdString();
  slider->setValue(37);
  EXPECT_EQ(Option(isg::kOptionDenoise), 37);
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "37");
  // Set on the camera directly; the slider still stands at 37 until the settings notice below
  // makes the dialog read again.
  ASSERT_GE(Camera().put_Option(isg::kOptionDenoise, 64), 0);
  // The argument makes no difference: OnSettingsLoaded ignores it and refreshes.
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(slider->value(), 64);
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "64");
}

TEST_F(ImageSliders, ACameraWithoutNoiseReductionShowsTheSliderDisabledAtZero) {
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) { return !Reads(c, isg::kOptionDenoise); }));
  auto* dlg = Build<CCameraNrDlg>("CCameraNrDlg", kTemplateCameraNr);
  ASSERT_NE(dlg, nullptr);
  QSlider* slider = SliderOf(*dlg, isg::kSlider);
  {
    // Puts the slider at 50 without running the write handler, so the zero expected below can only
    // come from the refresh.
    const QSignalBlocker block(slider);
    slider->setValue(50);
  }
  dlg->UpdateFromCamera();
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_EQ(slider->value(), 0);
  // The number is reset along with the slider, although no value could be read.
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "0");
}

}  // namespace image_slider_tests
}  // namespace kestrix::camera
