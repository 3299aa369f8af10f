// The started program with a simulated camera that streams a still pattern: Stitch in
// the live camera window starts live stitching in a window of its own, Freeze is the
// window's own, the same command stops it with the stitched canvas kept, and the camera
// window closing (the current camera view cleared) stops a second run the same way.
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include "camera/camera_pane.h"
#include "capture/live_frame.h"
#include "capture/live_stitch.h"
#include "frame_live_commands.h"
#include "image_frames.h"
#include "main_frame.h"
#include "pixwork_services.h"
#include "process_commands.h"
#include "startup_fixture.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "vgrab/vgrab.h"
#include "view/scope_frame.h"

namespace kestrix {
namespace {

class LiveStitchStartupTest : public StartupTest {
 protected:
  // The program started and its camera window opened, which may have no frame yet.
  CScopeFrame* StartAndOpenCamera() {
    WriteBranding("");
    env_.child_frames = ImageFrameFactory(&state_);
    env_.init_outside_libraries = [this] { StartPixwork(state_); };
    if (!RunStartup(env_, &state_).proceed) return nullptr;
    FrameLiveCommands* commands = FrameLiveCommands::Of(state_.main_frame.get());
    if (commands == nullptr) return nullptr;
    state_.main_frame->Action(31201)->trigger();
    if (!WaitFor([&] { return commands->CurrentCameraView() != nullptr; })) return nullptr;
    return qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
  }
  CScopeFrame* StartWithCamera() {
    CScopeFrame* camera = StartAndOpenCamera();
    if (camera == nullptr || !WaitFor([&] { return vgrab_can_grab(camera->liveSource.engine, 0) != 0; })) return nullptr;
    return camera;
  }
};

TEST_F(LiveStitchStartupTest, StitchInTheLiveCameraWindowStartsAndStopsLiveStitchingWithTheCanvasKept) {
  QPointer<CScopeFrame> camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  CMainFrame* main = state_.main_frame.get();
  auto* process = main->findChild<ProcessCommands*>();
  ASSERT_NE(process, nullptr);
  QDockWidget* dock = main->Pane(kCameraPane);
  auto* pane = dock != nullptr ? qobject_cast<camera::CCameraPane*>(dock->widget()) : nullptr;
  ASSERT_NE(pane, nullptr);
  const auto stitching = [pane] { return (pane->State().activity & kActivityLiveStitching) != 0; };
  const auto activateCamera = [&] {
    main->TabGroups()->Activate(camera);
    process->UpdateCommandStates();
  };
  activateCamera();
  ASSERT_TRUE(main->Action(kStitchCmd)->isEnabled());

  main->Action(kStitchCmd)->trigger();
  CStitchView* view = CurrentLiveStitchView();
  ASSERT_NE(view, nullptr);
  QPointer<QWidget> window = view->parentWidget();
  EXPECT_TRUE(view->IsStitching());
  EXPECT_TRUE(stitching()) << "the camera pane shows live stitching";
  EXPECT_EQ(window->property(kFrameClassProperty).toString(), QStringLiteral("CStitchFrame"));
  // Every frame of a still camera lands on the first.
  ASSERT_TRUE(WaitFor([&] { return view->Progress().match == 1; }));
  // Its tab names the window, with the mark of a picture not saved once frames landed.
  EXPECT_TRUE(view->windowTitle().startsWith(QStringLiteral("Stitching"))) << view->windowTitle().toStdString();
  EXPECT_TRUE(WaitFor([&] { return window->windowTitle() == view->windowTitle() + QLatin1Char('*'); }))
      << window->windowTitle().toStdString();
  // The stitching window is active: pane 151 shows the match state's icon.
  CMFCStatusBarMoreClick* bar = main->StatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(WaitFor([&] { return bar->PaneHasIcon(bar->IndexOf(kStitchStatePane)); }));
  // And the canvas size and zoom of the window.
  const QString size = QStringLiteral("%1 x %2").arg(view->CanvasWidth()).arg(view->CanvasHeight());
  EXPECT_TRUE(WaitFor([&] { return bar->PaneText(154) == size; })) << bar->PaneText(154).toStdString();
  EXPECT_TRUE(bar->PaneText(152).startsWith(QStringLiteral("Zoom: "))) << bar->PaneText(152).toStdString();
  main->TabGroups()->Activate(window);
  QAction* freeze = main->Action(kCmdStitchFreeze);
  ASSERT_NE(freeze, nullptr);
  freeze->trigger();
  EXPECT_TRUE(view->FreezeChecked());
  freeze->trigger();
  EXPECT_FALSE(view->FreezeChecked());

  // The camera window active again: the command is on to stop, ED&F off.
  activateCamera();
  EXPECT_TRUE(main->Action(kStitchCmd)->isEnabled());
  EXPECT_FALSE(main->Action(kEdfCmd)->isEnabled());
  main->Action(kStitchCmd)->trigger();
  EXPECT_EQ(CurrentLiveStitchView(), nullptr);
  EXPECT_FALSE(stitching());
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(view->IsStitching());
  EXPECT_TRUE(view->HasImage()) << "the stitched canvas is kept";
  EXPECT_EQ(window->property(kFrameClassProperty).toString(), QStringLiteral("CImageFrame"));

  // A second run: the camera window closing clears the current camera view, which
  // stops stitching with the canvas kept.
  activateCamera();
  main->Action(kStitchCmd)->trigger();
  CStitchView* second = CurrentLiveStitchView();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(WaitFor([&] { return second->Progress().match == 1; }));
  QPointer<QWidget> secondWindow = second->parentWidget();
  ASSERT_TRUE(main->TabGroups()->CloseChild(camera));
  ASSERT_TRUE(WaitFor([&] { return camera.isNull(); }));
  ASSERT_FALSE(secondWindow.isNull());
  EXPECT_FALSE(second->IsStitching());
  EXPECT_FALSE(stitching());
  EXPECT_TRUE(second->HasImage());
  SetImageSaveQuestion([](const char*) { return SaveAnswer::No; });
  RunShutdown(&state_);
  SetImageSaveQuestion({});
}

// Stitch and ED&F need a frame to work on: the live window's start refreshes the
// commands before its camera delivered one, so the first frame's arrival alone must
// enable them, with no other event or refresh on the way.
TEST_F(LiveStitchStartupTest, TheFirstFrameAloneEnablesStitchAndEdfInTheLiveCameraWindow) {
  CScopeFrame* camera = StartAndOpenCamera();
  ASSERT_NE(camera, nullptr);
  CMainFrame* main = state_.main_frame.get();
  QAction* stitch = main->Action(kStitchCmd);
  QAction* edf = main->Action(kEdfCmd);
  // A frame the engine holds now was there, or not, when the start refreshed.
  if (vgrab_can_grab(camera->liveSource.engine, 0) == 0) {
    EXPECT_FALSE(stitch->isEnabled()) << "no frame to stitch yet";
    EXPECT_FALSE(edf->isEnabled()) << "no frame to stack yet";
  }
  EXPECT_TRUE(WaitFor([&] { return stitch->isEnabled() && edf->isEnabled(); }))
      << "Stitch " << stitch->isEnabled() << ", ED&F " << edf->isEnabled() << ", a frame to grab "
      << vgrab_can_grab(camera->liveSource.engine, 0);
  // The camera goes before the program's end, as the program's own closing does.
  QPointer<CScopeFrame> gone = camera;
  ASSERT_TRUE(main->TabGroups()->CloseChild(camera));
  ASSERT_TRUE(WaitFor([&] { return gone.isNull(); }));
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
