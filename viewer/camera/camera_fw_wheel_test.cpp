// The filter-wheel group on a simulated wheel plugged into the camera object linked
// into the test, on the virtual clock: the wheel's turns take their time, it can keep
// a slot count of its own, and it can be unplugged.
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera_fw_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/recording_camera.h"
#include "dialog_template.h"
#include "fw_slot_dialog.h"
#include "icam_camera_calls.h"
#include "profile_store.h"
#include "win/clock.h"

namespace kestrix::camera {
namespace {

using namespace fw_group;

// Notes what the group sends to the wheel and passes every call on.
class NotingWheelCalls final : public CameraCalls {
 public:
  NotingWheelCalls(void* handle, std::vector<std::pair<uint32_t, int32_t>>* sent) : real_(handle), sent_(sent) {}
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override {
    return E_NOTIMPL;
  }
  int32_t SetName(const char*, const void*, uint32_t) override { return E_NOTIMPL; }
  int32_t PutRealTime(int32_t) override { return E_NOTIMPL; }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    const int32_t hr = real_.get_Option(option, value);
    if (option == kOptionPosition && reported != kNoOverride && hr >= 0) *value = reported;
    return hr;
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    sent_->push_back({option, value});
    return real_.put_Option(option, value);
  }
  void Close() override { real_.Close(); }

  // A slot the wheel reports in place of its own (one the library never gives).
  static constexpr int32_t kNoOverride = -100;
  int32_t reported = kNoOverride;

 private:
  IcamCameraCalls real_;
  std::vector<std::pair<uint32_t, int32_t>>* sent_;
};

class WheelOnTheVirtualClock : public ostrel::testing::CameraSimTest {
 protected:
  void SetUp() override {
    wheel_ = sim.Plug("SIM-FILTERWHEEL");
    ASSERT_NE(wheel_, nullptr);
    testing::RegisterStandIns(registry_);
    RegisterFilterWheelDialog(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.filterWheelConnected = [] { return true; };
    setup_.enumerateDevices = &Ostrel_EnumV2;
    setup_.openDeviceById = &Ostrel_Open;
    setup_.makeCameraCalls = [this](void* handle) -> std::unique_ptr<CameraCalls> {
      if (handle == camera_.handle()) return std::make_unique<IcamCameraCalls>(handle);
      ++opened_;
      auto calls = std::make_unique<NotingWheelCalls>(handle, &sent_);
      wheelCalls_ = calls.get();
      return calls;
    };
    setup_.showErrorBox = [this](int32_t code, const QString&) { errors_.push_back(code); };
  }
  void TearDown() override {
    pane_.reset();
    CameraSimTest::TearDown();
  }
  // The pane with an Ostrel camera attached (a camera object that only records).
  CCameraFwDlg* Attach() {
    if (pane_ == nullptr) {
      pane_ = std::make_unique<CCameraPane>(setup_);
      pane_->Create();
    }
    const CCameraPane::AttachInput in{1, camera_.handle(), kOstrelCamera, 0, nullptr};
    pane_->AttachCamera(in, [](CameraPaneState& s) { s.caps.Fw = 1; });
    auto* dlg = dynamic_cast<CCameraFwDlg*>(pane_->Dialog("CCameraFwDlg"));
    return dlg != nullptr && dlg->HasWindow() ? dlg : nullptr;
  }
  void Advance(uint32_t ms) { win::SleepMs(ms); }
  int MarkedButton(const CCameraFwDlg& dlg) const {
    for (int i = 0; i < kMarkButtonCount; ++i)
      if (dlg.Marked(i)) return i;
    return -1;
  }
  static std::vector<bool> Enabled(const CCameraFwDlg& dlg) {
    std::vector<bool> on;
    for (int i = 0; i < kMarkButtonCount; ++i) on.push_back(dlg.MarkButton(i)->isEnabled());
    for (int id : {kDefine, kCalibrate}) on.push_back(Control<QWidget>(dlg, id)->isEnabled());
    return on;
  }
  // Stores a slot count in the wheel, as a wheel that keeps its own count has.
  void StoreCountInWheel(int32_t count) {
    CameraDevice devices[OSTREL_MAX_CAMERAS];
    ASSERT_GE(Ostrel_EnumV2(devices), 1u);
    HOstrel h = Ostrel_Open(devices[0].id);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Ostrel_put_Option(h, kOptionSlots, count), S_OK);
    Ostrel_Close(h);
  }

  camsim::SimCamera* wheel_ = nullptr;
  ostrel::testing::RecordingCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  std::vector<std::pair<uint32_t, int32_t>> sent_;
  std::vector<int32_t> errors_;
  int opened_ = 0;
  NotingWheelCalls* wheelCalls_ = nullptr;
};

TEST_F(WheelOnTheVirtualClock, ASlotButtonTurnsTheWheelAndTheMarkFollowsWhenItStops) {
  profile_.WriteProfileInt("Fw", "Slot", 6);
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->WheelOpen());
  EXPECT_TRUE(dlg->Polling());
  // A wheel without a count of its own is told the page's (6 counts as 7).
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.front(), std::make_pair(kOptionSlots, 7));
  EXPECT_EQ(dlg->SlotCount(), 7);
  for (int i = 0; i < kMarkButtonCount; ++i) EXPECT_EQ(dlg->MarkButton(i)->isVisibleTo(dlg), i < 7) << i;
  EXPECT_EQ(MarkedButton(*dlg), 0);  // reset at open
  EXPECT_TRUE(Control<QAbstractButton>(*dlg, kUnidirectional)->isChecked());

  sent_.clear();
  dlg->MarkButton(2)->click();
  EXPECT_EQ(sent_, (std::vector<std::pair<uint32_t, int32_t>>{{kOptionPosition, 0x102}}));
  dlg->OnPollTimer();
  EXPECT_EQ(dlg->StateLine(), "State: Turning");
  EXPECT_EQ(MarkedButton(*dlg), 0);  // no new mark while it turns
  Advance(2 * 300 + 10);
  dlg->OnPollTimer();
  EXPECT_EQ(dlg->StateLine(), "State: Idle");
  EXPECT_EQ(MarkedButton(*dlg), 2);

  // Both directions: unchecked, the move goes the short way.
  Control<QAbstractButton>(*dlg, kUnidirectional)->click();
  EXPECT_EQ(profile_.GetProfileInt("Fw", "Dir", 1), 0);
  sent_.clear();
  dlg->MarkButton(4)->click();
  EXPECT_EQ(sent_, (std::vector<std::pair<uint32_t, int32_t>>{{kOptionPosition, 4}}));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(WheelOnTheVirtualClock, CalibrateResetsTheWheelToItsFirstSlot) {
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  dlg->MarkButton(3)->click();
  Advance(2000);
  dlg->OnPollTimer();
  ASSERT_EQ(MarkedButton(*dlg), 3);
  sent_.clear();
  Control<QAbstractButton>(*dlg, kCalibrate)->click();
  EXPECT_EQ(sent_, (std::vector<std::pair<uint32_t, int32_t>>{{kOptionPosition, -1}}));
  EXPECT_EQ(MarkedButton(*dlg), 0);
  EXPECT_EQ(dlg->StateLine(), "State: Idle");
}

TEST_F(WheelOnTheVirtualClock, AWheelKeepingItsOwnCountOverridesTheProfile) {
  StoreCountInWheel(8);
  profile_.WriteProfileInt("Fw", "Slot", 5);
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->SlotCount(), 8);
  EXPECT_EQ(profile_.GetProfileInt("Fw", "Slot", 0), 8);
  for (int i = 0; i < kMarkButtonCount; ++i) {
    EXPECT_EQ(dlg->MarkButton(i)->isVisibleTo(dlg), i < 8) << i;
    EXPECT_EQ(dlg->MarkButton(i)->isEnabled(), i < 8) << i;
  }
  // Its count is read, never overwritten by the page's.
  for (const auto& s : sent_) EXPECT_NE(s.first, kOptionSlots);
}

TEST_F(WheelOnTheVirtualClock, ASecondRefreshKeepsTheOpenWheelAndADetachClosesIt) {
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(opened_, 1);
  ASSERT_EQ(Attach(), dlg);
  EXPECT_EQ(opened_, 1);
  EXPECT_TRUE(dlg->WheelOpen());
  pane_->AttachCamera(CCameraPane::AttachInput{}, {});
  EXPECT_FALSE(dlg->WheelOpen());
  EXPECT_FALSE(dlg->Polling());
  EXPECT_EQ(dlg->StateLine(), "State: Not connected");
  // Closed for real: the wheel opens again for the next camera.
  ASSERT_EQ(Attach(), dlg);
  EXPECT_EQ(opened_, 2);
  EXPECT_TRUE(dlg->WheelOpen());
}

TEST_F(WheelOnTheVirtualClock, AnUnpluggedWheelDisablesEverySlotAndShowsTheError) {
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->WheelOpen());
  ASSERT_TRUE(sim.Unplug(*wheel_));
  dlg->OnPollTimer();
  EXPECT_FALSE(dlg->WheelOpen());
  EXPECT_FALSE(dlg->Polling());
  EXPECT_EQ(dlg->StateLine(), "State: Error");
  EXPECT_EQ(Enabled(*dlg), std::vector<bool>(kMarkButtonCount + 2, false));
  EXPECT_TRUE(Control<QWidget>(*dlg, kUnidirectional)->isEnabled());
  // A click afterwards sends nothing.
  sent_.clear();
  dlg->MarkButton(1)->click();
  EXPECT_TRUE(sent_.empty());
}

TEST_F(WheelOnTheVirtualClock, ASlotBeyondTheButtonsMarksNothing) {
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(MarkedButton(*dlg), 0);
  for (int32_t slot : {7, 8, 9, 200}) {
    wheelCalls_->reported = slot;
    dlg->OnPollTimer();
    EXPECT_EQ(MarkedButton(*dlg), 0) << slot;
    EXPECT_EQ(dlg->StateLine(), "State: Idle") << slot;
  }
  wheelCalls_->reported = 6;
  dlg->OnPollTimer();
  EXPECT_EQ(MarkedButton(*dlg), 6);
}

TEST_F(WheelOnTheVirtualClock, SlotsAreCaptionedByTheirStoredNamesOrTheirNumbers) {
  profile_.WriteProfileString("Fw", "Name0", "Red");
  profile_.WriteProfileString("Fw", "Name2", "H-alpha");
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  const char* expected[] = {"Red", "2", "H-alpha", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < kMarkButtonCount; ++i) EXPECT_EQ(dlg->MarkButton(i)->text(), expected[i]) << i;
}

// "Define...": the slot dialog's OK gives the names and the count, which the wheel is
// told; Cancel changes nothing.
TEST_F(WheelOnTheVirtualClock, DefineTakesTheSlotDialogsCountAndNames) {
  bool accept = true;
  setup_.runDialog = [&accept](QDialog& d) {
    auto* fw = dynamic_cast<CFwDlg*>(&d);
    if (fw == nullptr || !accept) return false;
    fw->Combo()->setCurrentIndex(0);  // 5 slots
    fw->OnSelChange();
    fw->List()->topLevelItem(1)->setText(1, QStringLiteral("Blue"));
    fw->accept();
    return true;
  };
  CCameraFwDlg* dlg = Attach();
  ASSERT_NE(dlg, nullptr);
  sent_.clear();
  accept = false;
  Control<QAbstractButton>(*dlg, kDefine)->click();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(dlg->SlotCount(), 7);
  accept = true;
  Control<QAbstractButton>(*dlg, kDefine)->click();
  EXPECT_EQ(sent_, (std::vector<std::pair<uint32_t, int32_t>>{{kOptionSlots, 5}}));
  EXPECT_EQ(dlg->SlotCount(), 5);
  EXPECT_EQ(profile_.GetProfileInt("Fw", "Slot", 0), 5);
  EXPECT_EQ(dlg->MarkButton(1)->text(), "Blue");
  for (int i = 0; i < kMarkButtonCount; ++i) EXPECT_EQ(dlg->MarkButton(i)->isEnabled(), i < 5) << i;
  int32_t count = 0;
  ASSERT_GE(wheelCalls_->get_Option(kOptionSlots, &count), 0);
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(errors_.empty());
}

TEST(FilterWheelRules, SlotCountsAndStateLines) {
  for (const auto& [given, kept] : {std::pair{5, 5}, {7, 7}, {8, 8}, {6, 7}, {0, 7}, {-3, 7}, {9, 7}})
    EXPECT_EQ(FwAcceptedSlotCount(given), kept) << given;
  EXPECT_TRUE(FwWheelGone(int32_t(0x8007001Fu)));
  EXPECT_TRUE(FwWheelGone(int32_t(0x80070016u)));
  EXPECT_FALSE(FwWheelGone(int32_t(0x80004005u)));
  EXPECT_FALSE(FwWheelGone(S_OK));
  const struct {
    bool wheel;
    int32_t result, slot;
    const char* line;
  } kLines[] = {{false, S_OK, 3, "State: Not connected"},
                {true, int32_t(0x80004005u), 3, "State: Error"},
                {true, S_OK, -1, "State: Turning"},
                {true, S_OK, 0, "State: Idle"}};
  for (const auto& c : kLines) EXPECT_EQ(FwStateLine(c.wheel, c.result, c.slot), c.line) << c.line;
}

}  // namespace
}  // namespace kestrix::camera
