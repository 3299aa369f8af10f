// The histogram group: typed levels as the camera keeps them, the level modes, the
// once run and its completion, the scale kept in the profile, histograms handed over
// from the library's thread, and a SAM device's levels and histogram on the engine's
// simulated device (virtual clock).
#include "camera_histogram_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "camera_mode_dialogs.h"
#include "camera_model_fixture.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "histogram_delivery.h"
#include "win/clock.h"

namespace kestrix::camera {
namespace histogram_tests {

namespace hg = histogram_group;

TEST(HistogramLevels, TypedLevelsAreClampedAndKeepEachPairOrdered) {
  struct Case {
    const char* name;
    bool lowEdit;
    uint8_t channel;
    uint16_t value;
    std::array<uint16_t, 4> low, high, wantLow, wantHigh;
  };
  const Case cases[] = {
      {"low above the high swaps", true, 2, 255, {0, 0, 10, 0}, {255, 255, 100, 255}, {0, 0, 100, 0}, {255, 255, 255, 255}},
      {"high below the low swaps", false, 0, 5, {50, 0, 0, 0}, {200, 255, 255, 255}, {5, 0, 0, 0}, {50, 255, 255, 255}},
      {"grey alone", true, 3, 30, {1, 2, 3, 0}, {9, 9, 9, 200}, {1, 2, 3, 30}, {9, 9, 9, 200}},
      {"all colours: low against the largest high", true, 4, 40, {0, 0, 0, 7}, {200, 210, 220, 9}, {40, 40, 40, 7},
       {220, 220, 220, 9}},
      {"all colours: low above every high", true, 4, 250, {0, 0, 0, 0}, {200, 210, 220, 255}, {220, 220, 220, 0},
       {250, 250, 250, 255}},
      {"all colours: high against the smallest low", false, 4, 100, {30, 20, 60, 0}, {255, 255, 255, 255},
       {20, 20, 20, 0}, {100, 100, 100, 255}},
      {"all colours: high below every low", false, 4, 10, {30, 20, 60, 0}, {255, 255, 255, 255}, {10, 10, 10, 0},
       {20, 20, 20, 255}},
  };
  for (const Case& c : cases) {
    std::array<uint16_t, 4> low = c.low, high = c.high;
    hg::ApplyTypedLevel(c.lowEdit, c.channel, c.value, low.data(), high.data());
    EXPECT_EQ(low, c.wantLow) << c.name;
    EXPECT_EQ(high, c.wantHigh) << c.name;
  }
  const struct {
    const char* text;
    std::optional<uint16_t> want;
  } texts[] = {{"300", 255}, {"0", 0}, {" 42", 42}, {"12a", 12}, {"99999999999999999999", 255},
               {"", std::nullopt}, {"abc", std::nullopt}, {"-5", std::nullopt}};
  for (const auto& t : texts) EXPECT_EQ(hg::ParseLevel(QString::fromLatin1(t.text)), t.want) << t.text;
  const uint16_t levels[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(hg::PackLevels(levels), 0x44332211u);
  uint16_t back[4];
  hg::UnpackLevels(0xFF000010u, back);
  EXPECT_EQ(std::vector<uint16_t>(back, back + 4), (std::vector<uint16_t>{0x10, 0, 0, 0xFF}));
}

void PressEnter(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  QTest::keyClick(edit, Qt::Key_Return);
}

class HistogramOstrel : public testing::OstrelModelPane {
 protected:
  HistogramOstrel() : OstrelModelPane(RegisterHistogramDialog) {}
  // The colour model; `levelRangeV2` marks it in the pane's copy of the model as a
  // model of the second level-range interface (the library answers both on every
  // model, and no simulated model carries the flag).
  CCameraHistogramDlg* OpenColour(bool levelRangeV2 = false) {
    pane_->AttachCamera(LiveCameraInfo{});
    if (!camera_.Open(ids_, [](IcamCameraCalls& c) {
          const ModelInfo* info = c.query_Model();
          return info != nullptr && (info->flag & 0x10) == 0;
        }))
      return nullptr;
    AttachEngineOstrel(*pane_, camera_, [levelRangeV2](CameraPaneState& s) {
      if (levelRangeV2) s.modelInfo.flag |= hg::kFlagLevelRangeV2;
    });
    return Dialog<CCameraHistogramDlg>("CCameraHistogramDlg");
  }
  std::array<uint16_t, 4> CameraLow() {
    std::array<uint16_t, 4> low{}, high{};
    EXPECT_GE(Camera().get_LevelRange(low.data(), high.data()), 0);
    return low;
  }
  std::array<uint16_t, 4> CameraHigh() {
    std::array<uint16_t, 4> low{}, high{};
    EXPECT_GE(Camera().get_LevelRange(low.data(), high.data()), 0);
    return high;
  }
  static QLineEdit* Edit(const QWidget& dlg, int id) { return Control<QLineEdit>(dlg, id); }
  static QComboBox* List(const QWidget& dlg, int id) { return Control<QComboBox>(dlg, id); }
};

TEST_F(HistogramOstrel, TypedLevelsAreClampedOrderedWrittenAndReadBack) {
  CCameraHistogramDlg* dlg = OpenColour();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(Edit(*dlg, hg::kLow)->isEnabled());
  ASSERT_EQ(List(*dlg, hg::kChannel)->count(), 4);
  EXPECT_EQ(List(*dlg, hg::kMode)->count(), 3) << "no continuous mode without the second interface";

  // Red alone: a high of 100, then 300 typed as the low.
  List(*dlg, hg::kChannel)->activated(2);
  PressEnter(Edit(*dlg, hg::kHigh), "100");
  EXPECT_EQ(CameraHigh()[2], 100);
  PressEnter(Edit(*dlg, hg::kLow), "300");
  EXPECT_EQ(CameraLow()[2], 100);
  EXPECT_EQ(CameraHigh()[2], 255);
  EXPECT_EQ(Edit(*dlg, hg::kLow)->text(), "100");
  EXPECT_EQ(Edit(*dlg, hg::kHigh)->text(), "255");
  // Not a number: nothing changes.
  PressEnter(Edit(*dlg, hg::kLow), "x");
  EXPECT_EQ(CameraLow()[2], 100);

  // All colours: a low of 40 against highs 200, 210, 220.
  const uint16_t low[4] = {0, 0, 0, 0}, high[4] = {200, 210, 220, 255};
  dlg->SetLevelRange(low, high);  // a marker dropped in the graph
  EXPECT_EQ(CameraHigh()[1], 210);
  List(*dlg, hg::kChannel)->activated(3);
  EXPECT_EQ(Edit(*dlg, hg::kHigh)->text(), "220");
  PressEnter(Edit(*dlg, hg::kLow), "40");
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(CameraLow()[size_t(c)], 40) << c;
    EXPECT_EQ(CameraHigh()[size_t(c)], 220) << c;
  }
}

TEST_F(HistogramOstrel, DisabledSendsTheIdentityAndManualBringsTheUsersLevelsBack) {
  CCameraHistogramDlg* dlg = OpenColour();
  ASSERT_NE(dlg, nullptr);
  const uint16_t low[4] = {10, 20, 30, 0}, high[4] = {100, 110, 120, 255};
  dlg->SetLevelRange(low, high);
  QComboBox* mode = List(*dlg, hg::kMode);
  mode->setCurrentIndex(hg::kEntryDisabled);
  EXPECT_EQ(CameraLow(), (std::array<uint16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(CameraHigh(), (std::array<uint16_t, 4>{255, 255, 255, 255}));
  EXPECT_FALSE(Edit(*dlg, hg::kLow)->isEnabled());
  EXPECT_FALSE(dlg->Graph()->interactive);
  EXPECT_EQ(dlg->Low()[1], 20) << "the user's levels are kept";
  mode->setCurrentIndex(hg::kEntryManual);
  EXPECT_EQ(CameraLow(), (std::array<uint16_t, 4>{10, 20, 30, 0}));
  EXPECT_EQ(CameraHigh(), (std::array<uint16_t, 4>{100, 110, 120, 255}));
  EXPECT_TRUE(Edit(*dlg, hg::kLow)->isEnabled());
}

TEST_F(HistogramOstrel, OnceTwiceStartsTwoRunsAndEventTwelveEndsEach) {
  CCameraHistogramDlg* dlg = OpenColour(true);
  ASSERT_NE(dlg, nullptr);
  QComboBox* mode = List(*dlg, hg::kMode);
  ASSERT_EQ(mode->count(), 4);
  EXPECT_EQ(mode->itemText(hg::kEntryContinuous), "Continuous");
  for (int run = 0; run < 2; ++run) {
    mode->setCurrentIndex(hg::kEntryOnce);
    mode->activated(hg::kEntryOnce);  // the list closed on it, the second time unchanged
    EXPECT_TRUE(dlg->OncePending()) << run;
    EXPECT_FALSE(Edit(*dlg, hg::kLow)->isEnabled()) << run;
    // The camera found its levels and says so with event 12.
    const uint16_t found[4] = {uint16_t(5 + run), 6, 7, 0}, top[4] = {200, 201, 202, 255};
    ASSERT_GE(Camera().put_LevelRange(found, top), 0);
    dlg->RefreshLevelRange();
    EXPECT_FALSE(dlg->OncePending()) << run;
    EXPECT_TRUE(Edit(*dlg, hg::kLow)->isEnabled()) << run;
    EXPECT_EQ(dlg->Low()[0], 5 + run) << run;
    EXPECT_EQ(Edit(*dlg, hg::kLow)->text(), QString::number(std::min(5 + run, 6))) << "all colours show the smallest low";
    EXPECT_EQ(Edit(*dlg, hg::kHigh)->text(), "202");
  }
}

TEST_F(HistogramOstrel, TheScaleFollowsTheProfileBothWays) {
  CCameraHistogramDlg* dlg = OpenColour();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->Graph()->linear);
  List(*dlg, hg::kScale)->setCurrentIndex(1);
  List(*dlg, hg::kScale)->activated(1);
  EXPECT_EQ(profile_.GetProfileInt("CameraHistogram", "Type", -1), 1);
  EXPECT_FALSE(dlg->Graph()->linear);
  // A new pane starts with the stored scale.
  pane_.reset();
  pane_ = std::make_unique<CCameraPane>(setup_);
  pane_->Create();
  AttachEngineOstrel(*pane_, camera_);
  CCameraHistogramDlg* again = Dialog<CCameraHistogramDlg>("CCameraHistogramDlg");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(List(*again, hg::kScale)->currentIndex(), 1);
  EXPECT_FALSE(again->Graph()->linear);
}

TEST_F(HistogramOstrel, HistogramsFromTheLibrarysThreadReachTheGraphAndCollapsingRemovesTheCallback) {
  CCameraHistogramDlg* dlg = OpenColour();
  ASSERT_NE(dlg, nullptr);
  const int index = pane_->Tracked().histogram;
  ASSERT_GE(index, 0);
  pane_->CollapseGroup(index, false);
  dlg->OnPaneLayoutChanged();
  EXPECT_TRUE(dlg->HistogramRegistered());

  // Three histograms before the user-interface thread looks: the third is dropped.
  std::vector<uint32_t> grey(256, 0);
  std::thread library([&] {
    for (uint32_t n = 1; n <= 3; ++n) {
      grey[17] = n;
      CCameraHistogramDlg::OnLibraryHistogram(grey.data(), 8 | 0x8000, 256, dlg->HistogramContext());
    }
  });
  library.join();
  QCoreApplication::sendPostedEvents(dlg);
  EXPECT_EQ(dlg->Graph()->Bins(3)[17], 2.0f) << "the second histogram is the last shown";

  pane_->CollapseGroup(index, true);
  dlg->OnPaneLayoutChanged();
  EXPECT_FALSE(dlg->HistogramRegistered());
  pane_->CollapseGroup(index, false);
  dlg->OnPaneLayoutChanged();
  EXPECT_TRUE(dlg->HistogramRegistered());
}

TEST_F(HistogramOstrel, AColourSwitchOfTheCameraRefillsTheChannels) {
  CCameraHistogramDlg* dlg = OpenColour();
  ASSERT_NE(dlg, nullptr);
  ASSERT_GE(Camera().put_Chrome(1), 0);
  QCoreApplication::postEvent(dlg, new QEvent(mode_group::kHistogramChannelsEvent));
  QCoreApplication::sendPostedEvents(dlg);
  EXPECT_EQ(List(*dlg, hg::kChannel)->count(), 1);
  EXPECT_EQ(List(*dlg, hg::kChannel)->itemText(0), "Gray");
  EXPECT_EQ(dlg->Graph()->channel, hg::kChannelGrey);
  ASSERT_GE(Camera().put_Chrome(0), 0);
  QCoreApplication::postEvent(dlg, new QEvent(mode_group::kHistogramChannelsEvent));
  QCoreApplication::sendPostedEvents(dlg);
  EXPECT_EQ(List(*dlg, hg::kChannel)->count(), 4);
  EXPECT_EQ(dlg->Graph()->channel, hg::kChannelAll);
}

// ---- engine devices ----

class HistogramEngine : public testing::EnginePaneTest {
 protected:
  void SetUp() override { StartPane(RegisterHistogramDialog); }
  CCameraHistogramDlg* Built() {
    auto* dlg = dynamic_cast<CCameraHistogramDlg*>(pane_->Dialog("CCameraHistogramDlg"));
    if (dlg != nullptr && !dlg->HasWindow()) {
      EXPECT_TRUE(dlg->CreateFromTemplate(kTemplateCameraHistogram, new QWidget(pane_.get())));
    }
    if (dlg != nullptr) dlg->UpdateFromCamera();
    return dlg;
  }
};

TEST_F(HistogramEngine, SamLevelsArePackedIntoTheirPropertiesAndOnceReadsThemBack) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:sam:64x48", 3, kFamilySam));
  CCameraHistogramDlg* dlg = Built();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(Control<QLineEdit>(*dlg, hg::kLow)->isEnabled());
  EXPECT_EQ(Control<QComboBox>(*dlg, hg::kMode)->count(), 3);
  EXPECT_EQ(Control<QComboBox>(*dlg, hg::kMode)->currentIndex(), int(hg::kEntryManual));
  Control<QComboBox>(*dlg, hg::kChannel)->activated(1);  // green
  PressEnter(Control<QLineEdit>(*dlg, hg::kLow), "16");
  EXPECT_EQ(Engine().GetSam(hg::kSamLow), 0x00001000);
  EXPECT_EQ(uint32_t(*Engine().GetSam(hg::kSamHigh)), 0xFFFFFFFFu);
  // The device set its levels by itself (once): the group reads them back.
  Engine().PutSam(hg::kSamLow, 0x04030201);
  Engine().PutSam(hg::kSamHigh, 0x40302010);
  Control<QComboBox>(*dlg, hg::kMode)->setCurrentIndex(hg::kEntryOnce);
  Control<QComboBox>(*dlg, hg::kMode)->activated(hg::kEntryOnce);
  EXPECT_EQ(dlg->Low()[2], 3);
  EXPECT_EQ(dlg->High()[1], 0x20);
  EXPECT_EQ(Control<QLineEdit>(*dlg, hg::kLow)->text(), "2");
  // A notification of the device does the same.
  Engine().PutSam(hg::kSamLow, 0x09090909);
  dlg->RefreshFromDevice();
  EXPECT_EQ(Control<QLineEdit>(*dlg, hg::kLow)->text(), "9");
}

TEST_F(HistogramEngine, SamHistogramsArriveWhileExpandedAndNoneOnceCollapsed) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:sam:64x48", 3, kFamilySam));
  CCameraHistogramDlg* dlg = Built();
  ASSERT_NE(dlg, nullptr);
  const int index = pane_->Tracked().histogram;
  if (index >= 0) pane_->CollapseGroup(index, false);
  dlg->OnPaneLayoutChanged();
  ASSERT_TRUE(dlg->HistogramRegistered()) << "group index " << index;
  const auto total = [dlg] {
    float sum = 0;
    for (float v : dlg->Graph()->Bins(3)) sum += v;
    return sum;
  };
  bool arrived = false;
  for (int t = 0; t < 2000 && !arrived; ++t) {
    QCoreApplication::sendPostedEvents(dlg);
    arrived = total() == 64.0f * 48.0f;
    if (!arrived) win::SleepMs(1);
  }
  ASSERT_TRUE(arrived) << "every pixel counted once in the grey bins";

  ASSERT_GE(index, 0);
  pane_->CollapseGroup(index, true);
  dlg->OnPaneLayoutChanged();
  EXPECT_FALSE(dlg->HistogramRegistered());
  QCoreApplication::sendPostedEvents(dlg);  // what was posted before the removal
  static const std::vector<float> kZero(kHistogramFloats, 0.0f);
  dlg->Graph()->SetHistogram(kZero.data());
  for (int t = 0; t < 200; ++t) {
    win::SleepMs(1);
    QCoreApplication::sendPostedEvents(dlg);
  }
  EXPECT_EQ(total(), 0.0f) << "a histogram after collapsing";
}

TEST_F(HistogramEngine, APlainDeviceLeavesTheGroupDisabledAndEmpty) {
  ASSERT_TRUE(testing::AttachEngineDevice(*pane_, handle_, "simulated:uvc:colour:64x48", 0, 0));
  CCameraHistogramDlg* dlg = Built();
  ASSERT_NE(dlg, nullptr);
  for (int id : {hg::kLow, hg::kHigh, hg::kChannel, hg::kScale, hg::kMode})
    EXPECT_FALSE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
  EXPECT_FALSE(dlg->Graph()->curveShown);
  EXPECT_FALSE(dlg->HistogramRegistered());
}

}  // namespace histogram_tests
}  // namespace kestrix::camera
