// The property and format buttons of plain engine devices: enabled by the pane's
// state, and a click posting the main frame's command (the live frame's side of it
// is the shell's frame_live_commands_test).
#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera_format_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"

namespace kestrix::camera {
namespace {

using format_group::kFormat;
using format_group::kProperties;

bool Enabled(const QWidget& dialog, int id) { return Control<QWidget>(dialog, id)->isEnabled(); }

TEST(FormatGroup, ButtonsAreEnabledForAPlainEngineDeviceOnly) {
  // Each row but the first two breaks one condition of the rule: an excluded family, no engine
  // handle, or another camera kind. The second row shows that a family bit outside the excluded
  // three does no harm.
  const struct {
    uint32_t kind;
    uint64_t engine;
    uint32_t family;
    bool enabled;
  } cases[] = {
      {kEngineDevice, 1, 0, true},           {kEngineDevice, 1, kFamilyFocusEfl, true},
      {kEngineDevice, 1, kFamilyFbs, false}, {kEngineDevice, 1, kFamilyHis, false},
      {kEngineDevice, 1, kFamilySam, false}, {kEngineDevice, 0, 0, false},
      {kOstrelCamera, 1, 0, false},          {kVarnixCamera, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.engine) + " " + std::to_string(c.family));
    // Declared before the host, so it is destroyed after it: the dialog inside the host keeps a
    // pointer to this state.
    CameraPaneState state;
    QWidget host;
    auto* dlg = new CCameraFormatDlg(&state);
    ASSERT_TRUE(dlg->CreateFromTemplate(kTemplateCameraFormat, &host));
    // The state is still empty here, so this checks what InitControls leaves behind before any
    // update.
    EXPECT_FALSE(Enabled(*dlg, kProperties));
    EXPECT_FALSE(Enabled(*dlg, kFormat));
    state.kind = c.kind;
    state.engineHandle = c.engine;
    state.familyFlags = c.family;
    dlg->UpdateFromCamera();
    EXPECT_EQ(Enabled(*dlg, kProperties), c.enabled);
    EXPECT_EQ(Enabled(*dlg, kFormat), c.enabled);
    // The activity word's changes answer by the same rule.
    state.familyFlags = c.family | kFamilyFbs;
    // With the FBS bit added no row may stay enabled, so the first two rows must switch from on to
    // off. The override ignores both arguments and reads the state again.
    dlg->OnActivityChanged(false, 32);
    EXPECT_FALSE(Enabled(*dlg, kProperties));
    EXPECT_FALSE(Enabled(*dlg, kFormat));
  }
}

class FormatGroupOnAPane : public testing::EnginePaneTest {
 protected:
  void SetUp() override {
    // Takes the main frame's place: a command that reaches the hook is recorded instead of opening
    // a sheet.
    setup_.frameCommand = [this](int command) { commands_.push_back(command); };
    StartPane(RegisterFormatDialog);
  }
  std::vector<int> commands_;
};

TEST_F(FormatGroupOnAPane, AClickOnAPlainDevicesButtonPostsItsCommand) {
  auto* dlg = AttachDevice<CCameraFormatDlg>("simulated:uvc:colour:64x48", 0, 0, "CCameraFormatDlg");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(Enabled(*dlg, kProperties));
  ASSERT_TRUE(Enabled(*dlg, kFormat));
  const struct {
    int button;
    // The numbers are written out rather than taken from format_group, so a change to the
    // constants there fails this test.
    int command;
  } cases[] = {{kProperties, 30801}, {kFormat, 30802}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    commands_.clear();
    Control<QAbstractButton>(*dlg, c.button)->click();
    // The click returns before the command runs.
    EXPECT_TRUE(commands_.empty());
    // Runs the zero-delay timer that PostCommand started; without this turn of the event loop the
    // command would not arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(commands_, std::vector<int>{c.command});
  }
}

}  // namespace
}  // namespace kestrix::camera
