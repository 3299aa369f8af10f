// The region-of-interest group on the capture engine's simulated devices: which
// families may change the region, what "Apply" and "Maximum" ask of the live frame,
// the button row's relayout, and the size button's entry dialog.
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "camera_roi_dialog.h"
#include "camera_roi_live_fake.h"
#include "camera_test_engine.h"
#include "engine_families.h"
#include "view/live_geometry.h"

namespace kestrix::camera {
namespace {

constexpr int kApply = 1464, kMaximum = 1054, kPreset = 1462, kSizeButton = 1572;

using testing::RegionLive;

// The fixture puts the dialog into a real pane and replaces its two ways out. The live frame
// becomes live_, which logs its calls, and dialogs are answered by code instead of being shown.
class RoiGroup : public testing::EnginePaneTest {
 protected:
  void SetUp() override {
    // The lambda reads withLive_ when it is called, so a test can take the live frame away after
    // the pane has started.
    setup_.liveFrame = [this]() -> LiveFrameOps* { return withLive_ ? &live_ : nullptr; };
    // Stands in for running a dialog modally. It records what the entry was opened with before any
    // typed text replaces it, and false means cancelled, as it does for a dialog of another type.
    setup_.runDialog = [this](QDialog& dialog) {
      auto* entry = dynamic_cast<CRoiDlg*>(&dialog);
      if (entry == nullptr) return false;
      ++entries_;
      started_ = {entry->xOffset, entry->yOffset, entry->width, entry->height};
      maxSize_ = {entry->maxWidth, entry->maxHeight};
      if (typed_.empty()) return false;  // cancelled
      // The edit fields in the order of typed_: x offset, y offset, width, height. typed_ must
      // hold four texts whenever it is not empty.
      const int ids[] = {1039, 1041, 1050, 1057};
      for (int i = 0; i < 4; ++i) entry->Edit(ids[i])->setText(QString::fromLatin1(typed_[size_t(i)]));
      entry->accept();
      // The result is read back after accept(), so an entry the dialog does not accept counts as
      // cancelled.
      return entry->result() == QDialog::Accepted;
    };
    StartPane(&RegisterRoiDialogs);
  }
  // Attaches a simulated device and refreshes the group from it. The result may be null, so
  // callers assert on it before use.
  CCameraRoiDlg* Attach(const char* id, uint32_t family) {
    CCameraRoiDlg* dlg = AttachDevice<CCameraRoiDlg>(id, 2, family, "CCameraRoiDlg");
    if (dlg != nullptr) dlg->UpdateFromCamera();
    return dlg;
  }
  // The order is Apply, Maximum, size, Preset, and the expected vectors in the tests rely on it.
  static std::vector<bool> Enabled(const CCameraRoiDlg& dlg) {
    std::vector<bool> on;
    for (int id : {kApply, kMaximum, kSizeButton, kPreset}) on.push_back(dlg.Button(id)->isEnabled());
    return on;
  }

  // Must stay declared before live_, which keeps a reference to it. Members are constructed in
  // declaration order and destroyed in reverse.
  Log log_;
  RegionLive live_{log_};
  bool withLive_ = true;
  // What the entry dialog started with, and what the test types into it (nothing:
  // Cancel).
  int entries_ = 0;
  // Filled as x offset, y offset, width, height, while the live frame's selection is held as left,
  // top, right, bottom.
  RoiPictureRect started_;
  std::pair<uint32_t, uint32_t> maxSize_;
  std::vector<const char*> typed_;
};

TEST_F(RoiGroup, OnlyHisAndSamDevicesChangeTheRegion) {
  struct Case {
    const char* id;
    uint32_t family;
    std::vector<bool> enabled;  // Apply, Maximum, size, Preset
  };
  const Case cases[] = {
      {"simulated:his:200:64x48", kFamilyHis, {true, true, true, false}},
      {"simulated:sam:64x48", kFamilySam, {true, true, true, false}},
      {"simulated:fbs:64x48", kFamilyFbs, {false, false, false, false}},
      {"simulated:uvc:64x48", 0, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared before the attach, so the two lines expected below also show that attaching and
    // refreshing ask nothing of the live frame.
    log_.lines.clear();
    CCameraRoiDlg* dlg = Attach(c.id, c.family);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Enabled(*dlg), c.enabled);
    // A disabled button takes no click; behind it, any engine device passes the
    // request on and the live frame decides.
    dlg->OnApply();
    dlg->OnMaximum();
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"roi on", "roi off"}));
    // Drops this row's handle before the next row attaches its own device. The dlg pointer is
    // fetched anew there too.
    handle_.reset();
  }
}

// Clicks go through the button connections, unlike the direct calls in the test above. The second
// pair runs with a null live frame and must neither crash nor add to the log.
TEST_F(RoiGroup, ButtonsClickedReachTheLiveFrameAndNothingWithoutOne) {
  CCameraRoiDlg* dlg = Attach("simulated:his:200:64x48", kFamilyHis);
  ASSERT_NE(dlg, nullptr);
  dlg->Button(kApply)->click();
  dlg->Button(kMaximum)->click();
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"roi on", "roi off"}));
  withLive_ = false;
  dlg->Button(kApply)->click();
  dlg->Button(kMaximum)->click();
  EXPECT_EQ(log_.lines.size(), 2u);
}

TEST_F(RoiGroup, ActivityKeepsTheRegionOnlyForTheBitsItFollows) {
  CCameraRoiDlg* dlg = Attach("simulated:his:200:64x48", kFamilyHis);
  ASSERT_NE(dlg, nullptr);
  // A HIS device keeps its buttons whatever runs; Preset stays off.
  dlg->OnActivityChanged(true, 0x001);
  EXPECT_EQ(Enabled(*dlg), (std::vector<bool>{true, true, true, false}));
  // Disabled by hand as a marker. Apply coming back on shows that the group refreshed its buttons,
  // and Apply staying off shows that it ignored the activity bit.
  dlg->Button(kApply)->setEnabled(false);
  dlg->OnActivityChanged(true, 0x004);  // not a followed bit: nothing changes
  EXPECT_FALSE(dlg->Button(kApply)->isEnabled());
  dlg->OnActivityChanged(true, 0x002);
  EXPECT_TRUE(dlg->Button(kApply)->isEnabled());
}

TEST_F(RoiGroup, SizeButtonShowsTheSelectionInPicturePixelsThroughThePane) {
  struct Case {
    int32_t binning;
    float selection[4];
    bool hasSelection, roiSupported;
    uint32_t width, height;  // 0: the button stays empty
  };
  // Binning 2 turns the 200 by 200 selection into 100 by 100. At binning 1 the edges span 202 by
  // 31 but the size shown is 204 by 32, so it is not the plain difference of the edges. The last
  // two rows lack a selection or a region and expect no text.
  const Case cases[] = {
      {2, {101.0f, 12.0f, 301.0f, 212.0f}, true, true, 100, 100},
      {1, {103.0f, 0.0f, 305.0f, 31.0f}, true, true, 204, 32},
      {1, {103.0f, 0.0f, 305.0f, 31.0f}, false, true, 0, 0},
      {1, {103.0f, 0.0f, 305.0f, 31.0f}, true, false, 0, 0},
  };
  CCameraRoiDlg* dlg = Attach("simulated:his:200:64x48", kFamilyHis);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(pane_->RegionDialogHasWindow());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    dlg->UpdateFromCamera();  // clears the size
    live_.geometry.digitalBin = c.binning;
    live_.geometry.roiSupported = c.roiSupported;
    live_.hasSelection = c.hasSelection;
    std::copy(std::begin(c.selection), std::end(c.selection), live_.selection);
    // Called on the pane rather than on the dialog, so the test also covers the pane finding its
    // region dialog.
    pane_->ShowRegionSize();
    EXPECT_EQ(dlg->Button(kSizeButton)->text(), c.width != 0 ? RoiSizeText(c.width, c.height) : QString());
  }
}

TEST_F(RoiGroup, SizeButtonTypesTheSelectionScaledByTheBinningAndKeptInsideThePicture) {
  CCameraRoiDlg* dlg = Attach("simulated:his:200:64x48", kFamilyHis);
  ASSERT_NE(dlg, nullptr);
  // A reference into the fake's own geometry, so what a row sets here is what the group reads at
  // the click.
  LiveGeometry& g = live_.geometry;
  g.videoWidth = 1920, g.videoHeight = 1080;
  g.roiSupported = true;
  struct Case {
    const char* what;
    int32_t binning, rotation;
    bool roiOn;
    std::vector<const char*> typed;
    RoiSelection want;
  };
  // Typed values are x, y, width, height in picture pixels, and the wanted ones are left, top,
  // right, bottom on the live frame. In the first row left is 100 * 2 = 200 and right is (100 +
  // 200) * 2 = 600. The other two end exactly on the limit: 880 + 200 = 1080 for the turned
  // picture, and 540 + 100 = 640 by 380 + 100 = 480 for the region.
  const Case cases[] = {
      {"binning 2", 2, 0, false, {"100", "50", "200", "100"}, {200, 100, 600, 300}},
      // The picture's 1080 rows lie across at 90 degrees.
      {"turned", 1, 90, false, {"880", "0", "200", "100"}, {880, 0, 1080, 100}},
      {"inside the region", 1, 0, true, {"540", "380", "100", "100"}, {540, 380, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.digitalBin = c.binning, g.rotation = c.rotation, g.roiOn = c.roiOn;
    // Set for each row, though roiOn is true in the third alone. The first two rows must therefore
    // keep the full picture as their limit.
    g.roiWidth = 640, g.roiHeight = 480;
    live_.hasSelection = true;
    // Restored for each row, because the click in the previous one wrote its typed selection back
    // into live_.selection.
    const float selection[4] = {101.0f, 12.0f, 301.0f, 212.0f};
    std::copy(std::begin(selection), std::end(selection), live_.selection);
    typed_ = c.typed;
    log_.lines.clear();
    dlg->Button(kSizeButton)->click();
    // The entry starts at the selection in picture pixels, within the live picture.
    EXPECT_EQ(started_, SelectionInPicturePixels({101.0f, 12.0f, 301.0f, 212.0f}, c.binning));
    EXPECT_EQ(maxSize_, std::make_pair(uint32_t(GetLiveWidth(g)), uint32_t(GetLiveHeight(g))));
    // Exactly one line: the selection is written once, and typing it does not switch the region on
    // or apply it.
    EXPECT_EQ(log_.lines, std::vector<std::string>{"selection"});
    EXPECT_EQ((RoiSelection{live_.selection[0], live_.selection[1], live_.selection[2], live_.selection[3]}), c.want);
    // The button shows the new selection's size.
    const RoiPictureRect shown = SelectionInPicturePixels(c.want, c.binning);
    EXPECT_EQ(dlg->Button(kSizeButton)->text(), RoiSizeText(shown.width, shown.height));
  }
}

TEST_F(RoiGroup, SizeButtonStartsAtZeroWithoutASelectionAndChangesNothingWhenCancelled) {
  CCameraRoiDlg* dlg = Attach("simulated:his:200:64x48", kFamilyHis);
  ASSERT_NE(dlg, nullptr);
  live_.geometry.videoWidth = 640, live_.geometry.videoHeight = 480;
  live_.geometry.roiSupported = true;
  typed_.clear();
  dlg->OnSizeButton();
  // entries_ counts the dialog being opened, so a cancelled entry counts as well.
  EXPECT_EQ(entries_, 1);
  EXPECT_EQ(started_, RoiPictureRect{});
  EXPECT_EQ(maxSize_, std::make_pair(640u, 480u));
  // A selection of a source without a region is not offered either.
  live_.hasSelection = true;
  live_.geometry.roiSupported = false;
  // Filled with ones so that the zeros expected next must come from the second opening and not
  // from the first.
  started_ = {1, 1, 1, 1};
  dlg->OnSizeButton();
  EXPECT_EQ(started_, RoiPictureRect{});
  EXPECT_TRUE(log_.lines.empty()) << "cancelled: the selection stays";
  // Without a live frame no entry starts.
  withLive_ = false;
  // Texts are ready to be typed, so an entry that did open would be accepted and show up both in
  // entries_ and in the log.
  typed_ = {"0", "0", "64", "64"};
  dlg->OnSizeButton();
  EXPECT_EQ(entries_, 2);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(RoiGroup, FactorySettingsShowTheSizeAgain) {
  CCameraRoiDlg* dlg = Attach("simulated:sam:64x48", kFamilySam);
  ASSERT_NE(dlg, nullptr);
  live_.geometry.roiSupported = true;
  live_.hasSelection = true;
  const float selection[4] = {0, 0, 64, 32};
  std::copy(std::begin(selection), std::end(selection), live_.selection);
  // With false the size button stays empty even though a selection is there. The call with true
  // goes through the pane's broadcast and brings the text back.
  dlg->OnSettingsLoaded(false);
  EXPECT_EQ(dlg->Button(kSizeButton)->text(), QString());
  pane_->BroadcastSettingsLoaded(true);
  EXPECT_EQ(dlg->Button(kSizeButton)->text(), RoiSizeText(64, 32));
}

TEST_F(RoiGroup, RelayoutSharesTheButtonRow) {
  CCameraRoiDlg* dlg = Attach("simulated:his:200:64x48", kFamilyHis);
  ASSERT_NE(dlg, nullptr);
  for (int width : {288, 400, 601}) {
    SCOPED_TRACE(width);
    dlg->resize(width, dlg->height());
    dlg->RelayoutAnchors();
    // Three equal buttons with four gaps of 8 share the width. For 288 that is (288 - 32) / 3 =
    // 85, so the buttons start at 8, 101 and 194. The division rounds down and the last pixel
    // stays to the right of the row.
    const int w = (width - 4 * 8) / 3;
    const QRect apply = dlg->Button(kApply)->geometry();
    EXPECT_EQ(apply.x(), 8);
    EXPECT_EQ(apply.width(), w);
    // Row position and height are taken from Apply, so the test fixes the horizontal split and the
    // common line but not where the row sits in the dialog.
    EXPECT_EQ(dlg->Button(kMaximum)->geometry(), QRect(2 * 8 + w, apply.y(), w, apply.height()));
    EXPECT_EQ(dlg->Button(kPreset)->geometry(), QRect(3 * 8 + 2 * w, apply.y(), w, apply.height()));
  }
}

}  // namespace
}  // namespace kestrix::camera
