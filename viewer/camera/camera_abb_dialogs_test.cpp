// The black-balance groups on the simulated colour and monochrome Ostrel models: the
// slider range by the raw data's depth, the offsets sent and read back, Defaults,
// and the camera's one-shot black balance.
#include "camera_abb_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

#include "camera_colour_fixture.h"
#include "camera_correction_dialogs.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using namespace abb_group;
// The range test sets this option to 0 for the 8-bit range and to 1 for the range of the model's
// full depth.
constexpr uint32_t kOptionBitDepth = 6;

// Covers each listed depth and the ways to reach 255: raw data that is not deep, and depths
// without an entry, such as 8, 11 or a huge value with the top bit set.
TEST(BlackBalanceMaximum, FollowsTheRawDepth) {
  const struct {
    bool deep;
    uint32_t depth;
    int maximum;
  } cases[] = {{false, 12, 255}, {true, 8, 255}, {true, 10, 1023}, {true, 12, 4095},
               {true, 14, 16383}, {true, 16, 65535}, {true, 11, 255}, {true, 0x80004001u, 255}};
  for (const auto& c : cases) EXPECT_EQ(BlackBalanceMaximum(c.deep, c.depth), c.maximum) << c.deep << " " << c.depth;
}

// Counts the one-shot completions reaching a dialog.
class Completions : public QObject {
 public:
  // Returning false lets the event go on to the dialog, which must still handle it and refresh its
  // sliders.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == kBlackBalanceDoneEvent) ++count;
    return false;
  }
  int count = 0;
};

// Registers the black-balance dialogs on top of the shared colour fixture and reads offsets
// straight from the camera, so tests compare the device's state with what the dialog shows.
class BlackBalanceGroup : public testing::ColourGroups {
 protected:
  void SetUp() override { registerMore_ = RegisterBlackBalanceDialogs; }
  std::vector<int32_t> Offsets() {
    // Starts from 9 so that a read which fills in nothing cannot look like offsets of zero.
    uint16_t o[3] = {9, 9, 9};
    EXPECT_GE(Camera().get_BlackBalance(o), 0);
    return {o[0], o[1], o[2]};
  }
  static QSlider* Slider(const QWidget& dlg, int id) { return Control<QSlider>(dlg, id); }
};

// Switches the raw format down and up again under one open dialog, so both lowering and raising
// the range are checked.
TEST_F(BlackBalanceGroup, TheRangeFollowsTheRawFormatsDepth) {
  Start(false);
  auto* dlg = Dialog<CCameraAbbBaseDlg>("CCameraAbbRgbDlg");
  ASSERT_NE(dlg, nullptr);
  const uint32_t depth = Camera().get_MaxBitDepth();
  ASSERT_GT(depth, 8u) << "the simulated colour model is deeper than 8 bits";
  ASSERT_GE(Camera().put_Option(kOptionBitDepth, 0), 0);
  // Posted, not called directly, so the dialog's event handling is tested too; the event is
  // delivered by processEvents on the next line.
  QCoreApplication::postEvent(dlg, new QEvent(kCorrectionRefreshEvent));  // as the bit-depth dialog tells it
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->Maximum(), 255);
  EXPECT_EQ(Slider(*dlg, kBlueSlider)->maximum(), 255);
  ASSERT_GE(Camera().put_Option(kOptionBitDepth, 1), 0);
  QCoreApplication::postEvent(dlg, new QEvent(kCorrectionRefreshEvent));
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->Maximum(), BlackBalanceMaximum(true, depth));
  EXPECT_EQ(Slider(*dlg, kRedSlider)->maximum(), BlackBalanceMaximum(true, depth));
}

TEST_F(BlackBalanceGroup, TheColourFormSendsThreeOffsetsAndDefaultsZeroThem) {
  Start(false);
  auto* dlg = Dialog<CCameraAbbBaseDlg>("CCameraAbbRgbDlg");
  ASSERT_NE(dlg, nullptr);
  for (int id : {kBalance, kAbbDefaults, kRedSlider, kGreenSlider, kBlueSlider})
    EXPECT_TRUE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  // setValue emits valueChanged, which takes the same path as a user's drag. Green is left
  // untouched and must be sent as 0 between 12 and 30.
  Slider(*dlg, kRedSlider)->setValue(12);
  Slider(*dlg, kBlueSlider)->setValue(30);
  EXPECT_EQ(Offsets(), (std::vector<int32_t>{12, 0, 30}));
  EXPECT_EQ(Control<QLabel>(*dlg, kBlueValue)->text(), QStringLiteral("30"));
  Control<QAbstractButton>(*dlg, kAbbDefaults)->click();
  EXPECT_EQ(Offsets(), (std::vector<int32_t>{0, 0, 0}));
  for (int id : {kRedSlider, kGreenSlider, kBlueSlider}) EXPECT_EQ(Slider(*dlg, id)->value(), 0) << id;
}

// Compares the sliders with offsets read back from the camera, so the test does not depend on the
// numbers the simulated balance arrives at.
TEST_F(BlackBalanceGroup, TheOneShotBalanceCompletesAndTheOffsetsAreShown) {
  Start(false);
  auto* dlg = Dialog<CCameraAbbBaseDlg>("CCameraAbbRgbDlg");
  ASSERT_NE(dlg, nullptr);
  // Written to the camera behind the dialog's back, hence the explicit update below. Three
  // different values would expose mixed-up channels.
  const uint16_t start[3] = {60, 70, 80};
  ASSERT_GE(Camera().put_BlackBalance(start), 0);
  dlg->UpdateFromCamera();
  ASSERT_EQ(Slider(*dlg, kGreenSlider)->value(), 70);
  Completions completions;
  dlg->installEventFilter(&completions);
  Control<QAbstractButton>(*dlg, kBalance)->click();
  // The filter counts the event just before the dialog handles it in the same dispatch, so the
  // sliders are up to date once the wait is over.
  ASSERT_TRUE(testing::ProcessUntil([&] { return completions.count > 0; }));
  const std::vector<int32_t> measured = Offsets();
  EXPECT_EQ(Slider(*dlg, kRedSlider)->value(), measured[0]);
  EXPECT_EQ(Slider(*dlg, kGreenSlider)->value(), measured[1]);
  EXPECT_EQ(Slider(*dlg, kBlueSlider)->value(), measured[2]);
  EXPECT_EQ(Control<QLabel>(*dlg, kRedValue)->text(), QString::number(measured[0]));
}

// The colour form is built first and kept while the camera is replaced, so both forms exist at
// once and only the matching one may act.
TEST_F(BlackBalanceGroup, TheMonochromeFormSendsOneValueForAllThreeAndEachFormKeepsToItsCamera) {
  Start(false);
  auto* rgb = Dialog<CCameraAbbBaseDlg>("CCameraAbbRgbDlg");
  ASSERT_NE(rgb, nullptr);
  ASSERT_TRUE(OpenModel(true)) << "no simulated monochrome camera";
  Attach();
  auto* mono = Dialog<CCameraAbbBaseDlg>("CCameraAbbMonoDlg");
  ASSERT_NE(mono, nullptr);
  for (int id : {kBalance, kAbbDefaults, kGreenSlider}) EXPECT_TRUE(Control<QWidget>(*mono, id)->isEnabled()) << id;
  // One move of the green slider must reach all three channels: 40 becomes 40, 40, 40.
  Slider(*mono, kGreenSlider)->setValue(40);
  EXPECT_EQ(Offsets(), (std::vector<int32_t>{40, 40, 40}));
  EXPECT_EQ(Control<QLabel>(*mono, kGreenValue)->text(), QStringLiteral("40"));
  Control<QAbstractButton>(*mono, kAbbDefaults)->click();
  EXPECT_EQ(Offsets(), (std::vector<int32_t>{0, 0, 0}));

  // The colour form, still built, stays disabled for the monochrome camera.
  rgb->UpdateFromCamera();
  for (int id : {kBalance, kAbbDefaults, kRedSlider, kGreenSlider, kBlueSlider})
    EXPECT_FALSE(Control<QWidget>(*rgb, id)->isEnabled()) << id;
  // Calls the handler directly, since disabling a slider alone would not stop it; the handler must
  // itself reject the monochrome camera.
  rgb->OnSliderMoved(kRedSlider);
  EXPECT_EQ(Offsets(), (std::vector<int32_t>{0, 0, 0}));
}

}  // namespace
}  // namespace kestrix::camera
