// The sharpening and noise-reduction groups on the simulated Ostrel models: the
// packed sharpening option written from the three sliders and read back, its
// defaults, the noise level written and read back, and a camera without noise
// reduction.
#include "camera_image_slider_dialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_model_fixture.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace image_slider_tests {

namespace isg = image_slider_group;

QSlider* SliderOf(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
QString TextOf(const QWidget& dlg, int id) { return Control<QLabel>(dlg, id)->text(); }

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
    auto* dlg = dynamic_cast<D*>(pane_->Dialog(className));
    if (dlg != nullptr && !dlg->HasWindow()) EXPECT_TRUE(dlg->CreateFromTemplate(templateId, new QWidget(pane_.get())));
    if (dlg != nullptr) dlg->UpdateFromCamera();
    return dlg;
  }
};

TEST(PackSharpening, FieldsGoToTheirBits) {
  EXPECT_EQ(isg::PackSharpening(120, 5, 10), 0x0A050078);
  EXPECT_EQ(isg::PackSharpening(0, 2, 0), isg::kSharpeningDefaults);
  EXPECT_EQ(uint32_t(isg::PackSharpening(500, 10, 255)), 0xFF0A01F4u);
}

TEST_F(ImageSliders, SharpeningIsWrittenPackedFromTheSlidersAndReadBack) {
  ASSERT_TRUE(OpenWhere([](IcamCameraCalls& c) { return Reads(c, isg::kOptionSharpening); }));
  auto* dlg = Build<CCameraUsmDlg>("CCameraUsmDlg", kTemplateCameraUsm);
  ASSERT_NE(dlg, nullptr);
  for (int id : {isg::kSlider, isg::kRadiusSlider, isg::kThresholdSlider}) ASSERT_TRUE(SliderOf(*dlg, id)->isEnabled()) << id;
  EXPECT_EQ(SliderOf(*dlg, isg::kSlider)->maximum(), 500);
  EXPECT_EQ(SliderOf(*dlg, isg::kRadiusSlider)->minimum(), 1);
  EXPECT_EQ(SliderOf(*dlg, isg::kThresholdSlider)->maximum(), 255);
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
  EXPECT_TRUE(TextOf(*dlg, isg::kMinText).startsWith("0 (")) << TextOf(*dlg, isg::kMinText).toStdString();
  slider->setValue(37);
  EXPECT_EQ(Option(isg::kOptionDenoise), 37);
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "37");
  ASSERT_GE(Camera().put_Option(isg::kOptionDenoise, 64), 0);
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
    const QSignalBlocker block(slider);
    slider->setValue(50);
  }
  dlg->UpdateFromCamera();
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_EQ(slider->value(), 0);
  EXPECT_EQ(TextOf(*dlg, isg::kValueText), "0");
}

}  // namespace image_slider_tests
}  // namespace kestrix::camera
