// The started program with a simulated camera (OSTREL_SIMULATE, read once per
// process): ED&F in the live camera window starts live focus stacking in a window of
// its own and stops it again; the camera window closing stops it with the fused
// picture kept; the preferences' inset size reaches the running view.
#include <QCoreApplication>
#include <QAction>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>

#include "camera/camera_pane.h"
#include "capture/live_frame.h"
#include "edf_view.h"
#include "frame_live_commands.h"
#include "image_frames.h"
#include "main_frame.h"
#include "misc_page.h"
#include "pixwork_services.h"
#include "process_commands.h"
#include "shell_dialogs.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "vgrab/vgrab.h"
#include "view/scope_frame.h"

namespace kestrix {
namespace {

class LiveEdfStartupTest : public StartupTest {
 protected:
  // Starts the program as its main does and opens the simulated camera's live window;
  // null when it did not start or the camera gives no picture.
  CScopeFrame* StartWithCamera() {
    WriteBranding("");
    env_.child_frames = ImageFrameFactory(&state_);  // as the program's main sets them
    env_.init_outside_libraries = [this] { StartPixwork(state_); };
    if (!RunStartup(env_, &state_).proceed) return nullptr;
    FrameLiveCommands* commands = FrameLiveCommands::Of(state_.main_frame.get());
    if (commands == nullptr) return nullptr;
    state_.main_frame->Action(31201)->trigger();
    if (!WaitFor([&] { return commands->CurrentCameraView() != nullptr; })) return nullptr;
    auto* camera = qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
    if (camera == nullptr || !WaitFor([&] { return vgrab_can_grab(camera->liveSource.engine, 0) != 0; })) return nullptr;
    return camera;
  }
};

TEST_F(LiveEdfStartupTest, EdfInTheLiveCameraWindowStartsAndStopsLiveFocusStacking) {
  QPointer<CScopeFrame> camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  CMainFrame* main = state_.main_frame.get();
  auto* process = main->findChild<ProcessCommands*>();
  ASSERT_NE(process, nullptr);
  ShellDialogs dialogs(state_, nullptr);
  QDockWidget* dock = main->Pane(kCameraPane);
  auto* pane = dock != nullptr ? qobject_cast<camera::CCameraPane*>(dock->widget()) : nullptr;
  ASSERT_NE(pane, nullptr);
  const auto stacking = [pane] { return (pane->State().activity & kActivityLiveFocusStacking) != 0; };
  const auto& focusStackView = dialogs.MiscServices().liveFocusStackView;
  ASSERT_TRUE(focusStackView);
  EXPECT_EQ(focusStackView(), nullptr);

  const auto activateCamera = [&] {
    main->TabGroups()->Activate(camera);
    process->UpdateCommandStates();
  };
  activateCamera();
  ASSERT_TRUE(main->Action(kEdfCmd)->isEnabled()) << "a live camera window that can capture";

  // ED&F opens the live focus-stacking window over the camera.
  main->Action(kEdfCmd)->trigger();
  CEdfView* view = CurrentLiveEdfView();
  ASSERT_NE(view, nullptr);
  QPointer<QWidget> window = view->parentWidget();
  EXPECT_TRUE(view->IsLive());
  EXPECT_TRUE(stacking()) << "the camera pane shows live focus stacking";
  EXPECT_EQ(window->property(kFrameClassProperty).toString(), QStringLiteral("CEdfFrame"));
  EXPECT_EQ(view->SourceEngine(), camera->liveSource.engine);
  EXPECT_EQ(focusStackView(), view);
  ASSERT_TRUE(view->HasImage());
  // Freeze of the active focus-stacking window is the window's own.
  main->TabGroups()->Activate(window);
  QAction* freeze = main->Action(kCmdEdfFreeze);
  ASSERT_NE(freeze, nullptr);
  freeze->trigger();
  EXPECT_TRUE(view->FreezeChecked());
  freeze->trigger();
  EXPECT_FALSE(view->FreezeChecked());
  // The camera window active again: Stitch stays off while focus stacking runs, ED&F
  // is on to stop it.
  activateCamera();
  EXPECT_FALSE(main->Action(kStitchCmd)->isEnabled());
  EXPECT_TRUE(main->Action(kEdfCmd)->isEnabled());

  // The preferences' new inset size reaches the running view.
  profile_.WriteProfileInt("EDF", "Size", 6);
  QCoreApplication::postEvent(focusStackView(), new QEvent(EventFocusStackSize));
  ASSERT_TRUE(WaitFor([&] { return view->InsetPercent() == 10; }));

  // Pressed again: stopped, the window stays with its picture as an image window.
  main->Action(kEdfCmd)->trigger();
  EXPECT_EQ(CurrentLiveEdfView(), nullptr);
  EXPECT_FALSE(stacking());
  ASSERT_FALSE(window.isNull());
  EXPECT_FALSE(view->IsLive());
  EXPECT_TRUE(view->HasImage());
  EXPECT_TRUE(view->IsEditable());
  EXPECT_EQ(window->property(kFrameClassProperty).toString(), QStringLiteral("CImageFrame"));
  main->TabGroups()->Activate(window);
  process->UpdateCommandStates();
  EXPECT_FALSE(main->Action(kEdfCmd)->isEnabled()) << "an image window is no live camera, and one picture is not enough";

  // A second run; the camera window closing stops it with the fused picture kept.
  activateCamera();
  main->Action(kEdfCmd)->trigger();
  CEdfView* second = CurrentLiveEdfView();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, view);
  QPointer<QWidget> secondWindow = second->parentWidget();
  ASSERT_TRUE(second->IsLive());
  ASSERT_TRUE(main->TabGroups()->CloseChild(camera));
  ASSERT_TRUE(WaitFor([&] { return camera.isNull(); }));
  ASSERT_FALSE(secondWindow.isNull());
  EXPECT_FALSE(second->IsLive()) << "the camera window's end stops live stacking";
  EXPECT_FALSE(stacking());
  EXPECT_TRUE(second->HasImage());
  EXPECT_EQ(second->SourceEngine(), nullptr);
  EXPECT_EQ(CurrentLiveEdfView(), second) << "the stop keeps the pointer; the window's end clears it";
  // The fused picture was never saved: closing its window asks first.
  QStringList asked;
  SetImageSaveQuestion([&asked](const char* key) {
    asked << QString::fromLatin1(key);
    return SaveAnswer::No;
  });
  ASSERT_TRUE(main->TabGroups()->CloseChild(secondWindow));
  ASSERT_TRUE(WaitFor([&] { return secondWindow.isNull(); }));
  EXPECT_EQ(asked, QStringList{QStringLiteral("ids_saveimage")});
  EXPECT_EQ(CurrentLiveEdfView(), nullptr);
  RunShutdown(&state_);
  SetImageSaveQuestion({});
}

// The program ends while live focus stacking runs: the window stops on its way out,
// with the camera window and the camera pane still there or already gone
// (AddressSanitizer watches).
TEST_F(LiveEdfStartupTest, TheProgramEndsWhileLiveFocusStackingRuns) {
  CScopeFrame* camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  CMainFrame* main = state_.main_frame.get();
  main->TabGroups()->Activate(camera);
  main->findChild<ProcessCommands*>()->UpdateCommandStates();
  main->Action(kEdfCmd)->trigger();
  ASSERT_NE(CurrentLiveEdfView(), nullptr);
  ASSERT_TRUE(CurrentLiveEdfView()->IsLive());
  SetImageSaveQuestion([](const char*) { return SaveAnswer::No; });
  RunShutdown(&state_);
  state_.main_frame.reset();
  SetImageSaveQuestion({});
  EXPECT_EQ(CurrentLiveEdfView(), nullptr);
}

// The streaming camera window's engine posts through the program's event sink until
// the window goes: the sink must outlast it, however long the steps before take.
TEST_F(LiveEdfStartupTest, TheProgramEndsWithTheCameraStreamingAndTheEngineOutlivesNoSink) {
  QPointer<CScopeFrame> camera = StartWithCamera();
  ASSERT_NE(camera, nullptr);
  bool streaming = false;
  state_.shutdown.release_outside_libraries = [&] {
    // Half a second of real time, a dozen frames: each would post into a sink already
    // gone (the sanitizers stop the test there).
    streaming = camera != nullptr && vgrab_can_grab(camera->liveSource.engine, 0) != 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  RunShutdown(&state_);
  EXPECT_TRUE(streaming) << "the camera window was still live while the program ended";
  EXPECT_EQ(camera, nullptr);
  EXPECT_EQ(state_.engine_sink, nullptr);
}

}  // namespace
}  // namespace kestrix
