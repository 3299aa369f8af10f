// The pseudo-colour group on a simulated colour camera opened by the capture engine
// through the real camera library: the table and the ramp's colours written to the
// camera (read back), the order of the writes, and what a refresh shows.
#include "camera_pseudo_dialog.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "colour_gradient.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using namespace pseudo_group;

// The camera's calls, noting the options written in their order.
class OptionNotingCalls final : public testing::ForwardingCalls {
 public:
  using ForwardingCalls::ForwardingCalls;
  // Reads are forwarded without a note, so `written` holds writes alone and a test can demand that
  // it stay empty.
  int32_t get_Option(uint32_t option, int32_t* value) override { return real_.get_Option(option, value); }
  int32_t put_Option(uint32_t option, int32_t value) override {
    // The option is noted before the call goes on, so a write the camera refuses is listed too.
    written.push_back(option);
    return real_.put_Option(option, value);
  }
  std::vector<uint32_t> written;
};

// Each test gets a pane attached to a simulated camera, with the dialog's calls passing through
// OptionNotingCalls. Option() reads through the camera's own calls, so a check looks at the
// camera's state, not at the dialog's.
class PseudoColour : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    // The predicate picks a camera on which option 101 can be read; without one the set-up fails
    // here.
    ASSERT_TRUE(camera_.Open(ids, [](IcamCameraCalls& c) {
      int32_t table = 0;
      return c.get_Option(kOptionTable, &table) >= 0;
    })) << "no simulated camera that colours its picture among " << ids.size();
    testing::RegisterStandIns(registry_);
    RegisterPseudoColourDialog(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // The caller of the factory owns the calls; noting_ is only a look into them and must not be
    // used once the pane is gone.
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<OptionNotingCalls>(*camera_.calls);
      noting_ = calls.get();
      return calls;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    testing::AttachEngineOstrel(*pane_, camera_);
    dlg_ = dynamic_cast<CCameraPseudoDlg*>(pane_->Dialog("CCameraPseudoDlg"));
    ASSERT_TRUE(dlg_ != nullptr && dlg_->HasWindow());
    ASSERT_NE(noting_, nullptr);
  }
  void TearDown() override {
    // The noting calls forward to *camera_.calls by reference, so the pane goes before the camera
    // is closed, and the engine ends last.
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  int32_t Option(uint32_t option) {
    // No table code or colour used here equals this start value, so a failed read cannot pass for
    // 0 or -1.
    int32_t v = -12345;
    EXPECT_GE(camera_.calls->get_Option(option, &v), 0) << option;
    return v;
  }
  QComboBox* List() const { return Control<QComboBox>(*dlg_, kTable); }
  void Choose(int entry) {
    // Qt sends activated() only for a user's choice, not for setCurrentIndex(), so the choice is
    // completed by hand.
    List()->setCurrentIndex(entry);
    emit List()->activated(entry);
  }

  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  OptionNotingCalls* noting_ = nullptr;
  CCameraPseudoDlg* dlg_ = nullptr;
};

TEST_F(PseudoColour, TheListHoldsOffTheRampAndTheMapsByTheirNames) {
  // 28 entries are off, the ramp and 26 maps, so map n stands at entry n + 1: Jet, entry 8, is
  // code 7.
  ASSERT_EQ(List()->count(), 28);
  EXPECT_EQ(List()->itemText(0), QStringLiteral("Disabled"));
  EXPECT_EQ(List()->itemText(1), QStringLiteral("Custom"));
  EXPECT_EQ(List()->itemText(2), QStringLiteral("Spot"));
  EXPECT_EQ(List()->itemText(8), QStringLiteral("Jet"));
  EXPECT_EQ(List()->itemText(27), QStringLiteral("Blue"));
  EXPECT_TRUE(List()->isEnabled());
}

TEST_F(PseudoColour, AMapIsWrittenByItsNumberAndLocksTheColours) {
  Choose(EntryOfCode(7));
  EXPECT_EQ(Option(kOptionTable), 7);
  EXPECT_FALSE(dlg_->StartButton()->isEnabled());
  EXPECT_FALSE(dlg_->EndButton()->isEnabled());
  EXPECT_EQ(dlg_->Strip()->colorMap, 7);
  Choose(0);
  EXPECT_EQ(Option(kOptionTable), 0);
  EXPECT_EQ(dlg_->Strip()->colorMap, 0);
}

TEST_F(PseudoColour, TheRampsColoursAreWrittenBeforeItIsSwitchedOn) {
  noting_->written.clear();
  Choose(EntryOfCode(kCodeRamp));
  // With the colours written first, the ramp does not come on with the colours of an earlier one.
  EXPECT_EQ(noting_->written, (std::vector<uint32_t>{kOptionStart, kOptionEnd, kOptionTable}));
  EXPECT_EQ(Option(kOptionStart), int32_t(kAutomaticStart));
  EXPECT_EQ(Option(kOptionEnd), int32_t(kAutomaticEnd));
  EXPECT_TRUE(dlg_->StartButton()->isEnabled());
  EXPECT_EQ(dlg_->Strip()->colorMap, -1);
}

TEST_F(PseudoColour, ColoursChosenForTheRampGoToTheCameraAutomaticAsItsColour) {
  Choose(EntryOfCode(kCodeRamp));
  // SetColor() alone is enough to reach the camera; no signal is sent by hand as in Choose().
  dlg_->EndButton()->SetColor(RGB(10, 20, 30));
  EXPECT_EQ(Option(kOptionEnd), int32_t(RGB(10, 20, 30)));
  EXPECT_EQ(dlg_->Strip()->endColor, RGB(10, 20, 30));
  dlg_->EndButton()->SetColor(dlg_->EndButton()->GetAutomaticColor());  // "automatic"
  EXPECT_EQ(Option(kOptionEnd), 0x4080FF);
  // With a map chosen a colour changes nothing in the camera.
  Choose(EntryOfCode(3));
  // Cleared after the map is chosen, because that choice itself writes option 101.
  noting_->written.clear();
  dlg_->StartButton()->SetColor(RGB(1, 2, 3));
  EXPECT_TRUE(noting_->written.empty());
}

TEST_F(PseudoColour, ARefreshShowsTheCamerasTableAndColours) {
  // These writes bypass the dialog, so its controls still show the old values until
  // ReloadValues().
  ASSERT_GE(camera_.calls->put_Option(kOptionTable, 3), 0);
  ASSERT_GE(camera_.calls->put_Option(kOptionEnd, int32_t(RGB(0, 200, 0))), 0);
  noting_->written.clear();
  dlg_->ReloadValues();
  EXPECT_EQ(List()->currentText(), QStringLiteral("Summer"));
  EXPECT_EQ(dlg_->EndButton()->GetColor(), RGB(0, 200, 0));
  EXPECT_FALSE(dlg_->EndButton()->isEnabled());
  EXPECT_TRUE(noting_->written.empty()) << "showing the camera's values writes nothing";
  ASSERT_GE(camera_.calls->put_Option(kOptionTable, -1), 0);
  dlg_->ReloadValues();
  EXPECT_EQ(List()->currentIndex(), 1);
  EXPECT_TRUE(dlg_->EndButton()->isEnabled());
}

TEST(PseudoColourEntries, CodesAndEntriesMapBothWays) {
  // The range -1 to 26 covers every table code, so no two codes can share an entry.
  for (int32_t code = -1; code <= 26; ++code) EXPECT_EQ(CodeOfEntry(EntryOfCode(code)), code) << code;
  // Codes outside that range show as entry 0, off.
  EXPECT_EQ(EntryOfCode(27), 0);
  EXPECT_EQ(EntryOfCode(-7), 0);
}

}  // namespace
}  // namespace kestrix::camera
