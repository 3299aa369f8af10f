// The started program with a simulated colour camera (OSTREL_SIMULATE=SIM-M15D3,
// read once per process): its live window and the program's roads into it.
#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "capture/live_frame.h"
#include "demosaic_callback.h"
#include "vgrab/dialog_registry.h"
#include "drop_target.h"
#include "vgrab/engine.h"
#include "frame_live_commands.h"
#include "frame_open_handlers.h"
#include "shell_dialogs.h"
#include "startup_fixture.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "win/clock.h"

namespace kestrix {
namespace {

class LiveWindowStartupTest : public StartupTest {};

// The started program's live window: the device command opens the simulated camera,
// and the view's hooks reach the program (the start-up's grey read-out bits, the
// drag registry, the camera) until the window closes.
TEST_F(LiveWindowStartupTest, ALiveWindowOfTheProgramReachesItsSettingsAndDragRegistry) {
  WriteBranding("");
  profile_.WriteProfileInt("Settings", "GreyCalibration", 2);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands* commands = FrameLiveCommands::Of(main);
  ASSERT_NE(commands, nullptr);
  // Open Broadcast asks the engine's dialog for the address; a cancelled one opens nothing.
  {
    static QWidget* asked = nullptr;
    const VgrabDialogs* program = vgrab_dialogs();
    ASSERT_NE(program, nullptr);
    const VgrabDialogs kept = *program;
    VgrabDialogs cancelling = kept;
    cancelling.open_broadcast = [](QWidget* parent, char*, size_t) { return asked = parent, false; };
    vgrab_register_dialogs(&cancelling);
    const int children = int(main->TabGroups()->Children().size());
    main->Action(kOpenBroadcastCmd)->trigger();
    vgrab_register_dialogs(&kept);
    EXPECT_EQ(asked, main);
    EXPECT_EQ(int(main->TabGroups()->Children().size()), children);
  }
  ShellDialogs dialogs(state_, nullptr);
  EXPECT_FALSE(LiveCameraOption18().has_value()) << "no live window";
  main->Action(31201)->trigger();
  ASSERT_TRUE(WaitFor([&] { return commands->CurrentCameraView() != nullptr; }));
  QPointer<CScopeFrame> frame = qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
  ASSERT_NE(frame, nullptr);
  CScopeView* view = frame->View();
  const ViewServices& s = view->Services();
  ASSERT_TRUE(s.liveAreas.greyCalibrationBits);
  EXPECT_EQ(s.liveAreas.greyCalibrationBits(), 2);
  EXPECT_EQ(view->AreaCamera().kind, uint32_t(kSourceOstrel));
  EXPECT_NE(view->AreaCamera().camera, nullptr);
  ASSERT_TRUE(s.liveMouse.dragData);
  std::unique_ptr<QMimeData> drag(s.liveMouse.dragData(view, false));
  ASSERT_NE(drag, nullptr);
  EXPECT_TRUE(DropPrivatePayload(drag.get(), state_.live_views));
  // The engine's demosaic reads the running camera's option 18.
  CameraCalls* camera = commands->LiveOstrelCamera();
  ASSERT_NE(camera, nullptr);
  for (const int32_t demosaic : {4, 1}) {
    ASSERT_GE(camera->put_Option(18, demosaic), 0);
    EXPECT_EQ(LiveCameraOption18(), std::optional<int32_t>(demosaic));
  }
  // The preferences' live interpolation reaches the window's engine.
  ASSERT_TRUE(dialogs.MiscServices().putVideoInterpolation(3));
  EXPECT_EQ(frame->liveSource.engine->interpolation(), 3);
  EXPECT_FALSE(dialogs.MiscServices().putVideoInterpolation(7)) << "outside the engine's range";
  ASSERT_TRUE(main->TabGroups()->CloseChild(frame));
  ASSERT_TRUE(WaitFor([&] { return frame.isNull(); }));
  EXPECT_FALSE(DropPrivatePayload(drag.get(), state_.live_views));
  EXPECT_FALSE(LiveCameraOption18().has_value()) << "the window is gone";
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
