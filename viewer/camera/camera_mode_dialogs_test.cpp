// The mode groups on the simulated Ostrel models (told apart by their model flags)
// and on the capture engine's simulated devices: each click read back from the
// camera or device, the radios enabled by kind and flags, and the dialogs told to
// re-read after a change.
#include "camera_mode_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "camera_model_fixture.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using namespace mode_group;

// Bits of a model's flag word, given to Open as masks of what a model must have or must lack.
constexpr uint64_t kFlagMono = 0x10, kFlagBinSkip = 0x20;

// Looks the control up as a QAbstractButton, the class that declares click, isChecked and text, so
// no test needs the concrete button type.
QAbstractButton* Radio(const QWidget& dlg, int id) { return Control<QAbstractButton>(dlg, id); }

// Counts the events of one type reaching an object.
class EventCount : public QObject {
 public:
  explicit EventCount(QEvent::Type type) : type_(type) {}
  // Returning false lets the event go on to the watched object, so counting does not change how
  // the dialog behaves.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
};

class OstrelModes : public testing::OstrelModelPane {
 protected:
  OstrelModes() : OstrelModelPane(RegisterModeDialogs) {}
};

TEST_F(OstrelModes, AColourCameraSwitchesToGreyAndBackAndAMonochromeOneShowsGreyDisabled) {
  ASSERT_TRUE(Open(kFlagCg, kFlagMono));
  // This pointer is used again after the second Open below: that call attaches another camera to
  // the same pane, and the dialog object stays.
  auto* dlg = Dialog<CCameraModeDlg>("CCameraModeDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(Radio(*dlg, kColor)->isEnabled());
  EXPECT_TRUE(Radio(*dlg, kColor)->isChecked());
  Radio(*dlg, kGray)->click();
  // Starts at -1, which is neither grey (1) nor colour (0), so a call that succeeds without
  // writing the value still fails the check.
  int32_t grey = -1;
  ASSERT_GE(Camera().get_Chrome(&grey), 0);
  EXPECT_EQ(grey, 1);
  // setChecked emits toggled but not clicked, so the radio now says colour while the camera still
  // holds 1. The refresh has to put grey back from the camera, not from the radios.
  Radio(*dlg, kColor)->setChecked(true);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Radio(*dlg, kGray)->isChecked());
  Radio(*dlg, kColor)->click();
  ASSERT_GE(Camera().get_Chrome(&grey), 0);
  EXPECT_EQ(grey, 0);

  // The monochrome camera: grey, and nothing to choose.
  ASSERT_TRUE(Open(kFlagMono, 0));
  dlg->UpdateFromCamera();
  EXPECT_FALSE(Radio(*dlg, kColor)->isEnabled());
  EXPECT_FALSE(Radio(*dlg, kGray)->isEnabled());
  EXPECT_TRUE(Radio(*dlg, kGray)->isChecked());
  EXPECT_FALSE(Radio(*dlg, kColor)->isChecked());
}

TEST_F(OstrelModes, BinAndSkipAreWrittenAndReadBack) {
  ASSERT_TRUE(Open(kFlagBinSkip, 0));
  auto* dlg = Dialog<CCameraSampleDlg>("CCameraSampleDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(Radio(*dlg, kSkip)->isEnabled());
  // As with grey above, -1 matches neither skip (1) nor bin (0).
  int32_t mode = -1;
  Radio(*dlg, kSkip)->click();
  ASSERT_GE(Camera().get_Mode(&mode), 0);
  EXPECT_EQ(mode, 1);
  Radio(*dlg, kBin)->click();
  ASSERT_GE(Camera().get_Mode(&mode), 0);
  EXPECT_EQ(mode, 0);
  // Bin was the last mode written, so checking skip by hand makes the form disagree with the
  // camera until the refresh.
  Radio(*dlg, kSkip)->setChecked(true);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Radio(*dlg, kBin)->isChecked());
  EXPECT_FALSE(Radio(*dlg, kSkip)->isChecked());
}

// No simulated model has both frame-rate control and binning or skipping: the
// choice is made through the dialog's handler on models with and without the flag.
TEST_F(OstrelModes, SkippingOnAFrameRateControlCameraMakesTheFrameRateDialogReread) {
  // Each row gives the flags a model must have, the flags it must lack, and whether the frame-rate
  // dialog is expected to re-read.
  const struct {
    const char* name;
    uint64_t with, without;
    bool reread;
  } cases[] = {{"frame-rate control", kFlagFrameRateControl, 0, true},
               {"no frame-rate control", kFlagCg, kFlagFrameRateControl, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(c.with, c.without));
    // Confirms that the pane's own capability agrees with the row, so that a wrong model cannot
    // make the last check pass by accident.
    EXPECT_EQ(pane_->State().caps.Precise != 0, c.reread);
    auto* dlg = Dialog<CCameraSampleDlg>("CCameraSampleDlg");
    ASSERT_NE(dlg, nullptr);
    // Which class stands for the frame rate depends on the model's bandwidth support, so the name
    // is picked for each camera.
    const char* rateClass = pane_->State().caps.SupportBandwidth ? "CCameraPreciseDlg" : "CCameraFramerateDlg";
    testing::StandInDlg* rate = Stand(rateClass);
    ASSERT_NE(rate, nullptr);
    // Attaching the camera may already have logged calls. Clearing them leaves only what Choose
    // causes.
    rate->calls.clear();
    dlg->Choose(1);
    // The whole list is compared: with frame-rate control exactly one re-read is allowed, and
    // without it an empty list.
    EXPECT_EQ(rate->calls, c.reread ? std::vector<std::string>{"settings loaded 0"} : std::vector<std::string>{});
  }
}

TEST_F(OstrelModes, ACameraWithoutTheReadoutOptionShowsTheReadoutRadiosDisabled) {
  ASSERT_TRUE(Open(kFlagCg, 0));
  int32_t v = 0;
  ASSERT_LT(Camera().get_Option(kOptionReadout, &v), 0) << "no simulated model answers the readout option";
  // The pane is the parent of this widget, so Qt deletes it together with the pane in TearDown.
  auto* host = new QWidget(pane_.get());
  // Taken straight from the pane, not through the fixture's Dialog, which demands a window. The
  // window is made here from the template.
  auto* dlg = dynamic_cast<CCameraReadoutDlg*>(pane_->Dialog("CCameraReadoutDlg"));
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->CreateFromTemplate(kTemplateCameraReadout, host));
  EXPECT_FALSE(Radio(*dlg, kBin)->isEnabled());
  EXPECT_FALSE(Radio(*dlg, kSkip)->isEnabled());
  // The readout form uses the same ids as the bin and skip form, so the caption shows that the
  // readout template was the one built.
  EXPECT_EQ(Radio(*dlg, kBin)->text(), QStringLiteral("IWR (integrate while reading)"));
}

TEST_F(OstrelModes, EachConversionGainFormWritesItsValuesAndReadsThemBack) {
  const struct {
    const char* className;
    uint64_t with, without;
    // Pairs of a radio id and the value its click must write. The order counts: the last pair is
    // what the camera holds after the loop, and the first must differ from it.
    std::vector<std::pair<int, int32_t>> radios;
  } cases[] = {
      {"CCameraCGDlg", kFlagCg, kFlagCgHdr | kFlagCgHml, {{kHcg, 1}, {kLcg, 0}}},
      {"CCameraCGHDRDlg", kFlagCgHdr, 0, {{kHdr, 2}, {kHcg, 1}, {kLcg, 0}}},
      {"CCameraCGHMLDlg", kFlagCg | kFlagCgHml, 0, {{kMcg, 2}, {kHcg, 1}, {kLcg, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    ASSERT_TRUE(Open(c.with, c.without));
    auto* dlg = Dialog<CCameraCGBaseDlg>(c.className);
    ASSERT_NE(dlg, nullptr);
    for (const auto& [radio, value] : c.radios) {
      ASSERT_TRUE(Radio(*dlg, radio)->isEnabled()) << radio;
      Radio(*dlg, radio)->click();
      // Read back through the camera's calls, not from the form, so a radio that only looks
      // checked does not pass.
      EXPECT_EQ(Option(kOptionConversionGain), value) << radio;
    }
    // Another radio checked by hand: the refresh shows the camera's value again.
    Radio(*dlg, c.radios.front().first)->setChecked(true);
    // For the HDR form the clicks wrote 2, 1 and 0, and then the radio for 2 was checked by hand.
    // The refresh must return to the radio for 0.
    dlg->UpdateFromCamera();
    EXPECT_TRUE(Radio(*dlg, c.radios.back().first)->isChecked());
    EXPECT_FALSE(Radio(*dlg, c.radios.front().first)->isChecked());
  }
}

TEST_F(OstrelModes, AFormOfAnotherModelsFlagsKeepsItsRadiosDisabledAndWritesNothing) {
  ASSERT_TRUE(Open(kFlagCg, kFlagCgHdr | kFlagCgHml));
  // Sets a known value, so the last check can tell that Choose left it alone.
  ASSERT_GE(Camera().put_Option(kOptionConversionGain, 0), 0);
  auto* host = new QWidget(pane_.get());
  auto* dlg = dynamic_cast<CCameraCGHDRDlg*>(pane_->Dialog("CCameraCGHDRDlg"));
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->CreateFromTemplate(kTemplateCameraCgHdr, host));
  for (int id : {kHcg, kLcg, kHdr}) EXPECT_FALSE(Radio(*dlg, id)->isEnabled()) << id;
  // Called directly because click() does nothing on a disabled button. The handler itself has to
  // refuse.
  dlg->Choose(1);
  EXPECT_EQ(Option(kOptionConversionGain), 0);
}

// Message 1129 after a change to a format that is not HDR leaves the radios of every
// form enabled. (No simulated model takes the HDR formats 14 to 18.)
TEST_F(OstrelModes, APixelFormatOutsideTheHdrFormatsKeepsTheRadiosEnabled) {
  const struct {
    const char* className;
    uint64_t with, without;
  } cases[] = {{"CCameraCGDlg", kFlagCg, kFlagCgHdr | kFlagCgHml},
               {"CCameraCGHMLDlg", kFlagCg | kFlagCgHml, 0},
               {"CCameraCGHDRDlg", kFlagCgHdr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    ASSERT_TRUE(Open(c.with, c.without));
    auto* dlg = Dialog<CCameraCGBaseDlg>(c.className);
    ASSERT_NE(dlg, nullptr);
    // Shows that the camera refuses each of these formats, so the format in force is the 0 written
    // next.
    for (int format = 14; format <= 18; ++format) EXPECT_LT(Camera().put_Option(kOptionPixelFormat, format), 0);
    ASSERT_GE(Camera().put_Option(kOptionPixelFormat, 0), 0);
    // Disabled by hand, so only the handling of the message can enable it again.
    Radio(*dlg, kHcg)->setEnabled(false);
    // postEvent takes ownership of the event, which is why it is allocated with new. It is
    // delivered by processEvents below.
    QCoreApplication::postEvent(dlg, new QEvent(QEvent::Type(1129)));
    QCoreApplication::processEvents();
    // The two other forms must have enabled the radio again, while on CCameraCGHDRDlg it stays
    // disabled as set above.
    EXPECT_EQ(Radio(*dlg, kHcg)->isEnabled(), std::string(c.className) != "CCameraCGHDRDlg");
  }
}

// ---- engine devices ----

class EngineModes : public testing::EnginePaneTest {
 protected:
  void SetUp() override { StartPane(RegisterModeDialogs); }
};

TEST_F(EngineModes, ColourOnASamDeviceSwitchesTheEngineAndTellsTheHistogramDialog) {
  auto* dlg = AttachDevice<CCameraModeDlg>("simulated:sam:64x48", 3, kFamilySam, "CCameraModeDlg");
  ASSERT_NE(dlg, nullptr);
  CCameraBaseDlg* histogram = pane_->Dialog("CCameraHistogramDlg");
  // The histogram dialog must have its window before the clicks, as the events counted below are
  // the ones reaching it.
  ASSERT_TRUE(histogram != nullptr && histogram->HasWindow());
  EventCount channels(kHistogramChannelsEvent);
  // The counter is a local object. Qt drops an event filter when the filter is destroyed, so
  // nothing has to be removed at the end.
  histogram->installEventFilter(&channels);
  Radio(*dlg, kGray)->click();
  EXPECT_NE(Engine().GetChrome(), 0);
  Radio(*dlg, kColor)->click();
  EXPECT_EQ(Engine().GetChrome(), 0);
  // Delivers events that were posted rather than sent, so they are counted as well. Two clicks
  // must give two events.
  QCoreApplication::processEvents();
  EXPECT_EQ(channels.count, 2);
}

TEST_F(EngineModes, AnHisDeviceAboveLevelTenGetsItsPropertyThenTheEnginesSwitch) {
  auto* dlg = AttachDevice<CCameraModeDlg>("simulated:his:200:64x48", 2,
                                           kFamilyHis | kFamilyHisExtended | kFamilyHisAbove10, "CCameraModeDlg");
  ASSERT_NE(dlg, nullptr);
  Radio(*dlg, kGray)->click();
  // An empty optional, meaning no value was read, also differs from 1 and fails here.
  EXPECT_EQ(Engine().GetHis(kHisMono), std::optional<int32_t>(1));
  EXPECT_NE(Engine().GetChrome(), 0);
  // The device's property is what the refresh shows.
  Engine().PutHis(kHisMono, 0);
  // Only the property was set back to 0, while the test left the engine's switch as the grey click
  // put it. Colour is shown only if the refresh follows the property.
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Radio(*dlg, kColor)->isChecked());
}

TEST_F(EngineModes, TheFbsFormChoosesAmongColourGreyAndNegative) {
  auto* dlg = AttachDevice<CCameraModeFbsDlg>("simulated:fbs:64x48", 1, kFamilyFbs, "CCameraModeFbsDlg");
  ASSERT_NE(dlg, nullptr);
  // Colour comes last and leaves the device at 0, so the 2 written after the loop is a real change
  // for the refresh to find.
  for (const auto& [radio, value] : {std::pair{kNegative, 2}, std::pair{kGray, 1}, std::pair{kColor, 0}}) {
    ASSERT_TRUE(Radio(*dlg, radio)->isEnabled());
    Radio(*dlg, radio)->click();
    EXPECT_EQ(Engine().GetFbs(kFbsMono), std::optional<int32_t>(value)) << radio;
  }
  // Written past the dialog, whose radios still show colour until the refresh.
  Engine().PutFbs(kFbsMono, 2);
  dlg->UpdateFromCamera();
  EXPECT_TRUE(Radio(*dlg, kNegative)->isChecked());
  EXPECT_FALSE(Radio(*dlg, kColor)->isChecked());
}

TEST_F(EngineModes, AStreamThatRestartsGreyIsShownGrey) {
  auto* dlg = AttachDevice<CCameraModeDlg>("simulated:uvc:colour:64x48", 0, 0, "CCameraModeDlg");
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(Radio(*dlg, kColor)->isChecked());
  Engine().PutChrome(1);
  // The test does not call UpdateFromCamera here: the video-sized activity alone must make the
  // form read the engine again.
  pane_->SetActivityFlags(true, kActivityVideoSized);
  EXPECT_TRUE(Radio(*dlg, kGray)->isChecked());
}

}  // namespace
}  // namespace kestrix::camera
