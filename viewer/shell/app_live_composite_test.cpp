// The started program with a simulated camera (OSTREL_SIMULATE=SIM-M15D3): the live
// window's Color Composite takes its frames through the capture engine's hook, shows
// the live channel in the main frame's output window, captures with the camera's
// exposure, and ends when the live window closes.
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "colour_select_dialogs.h"
#include "composite_dialog.h"
#include "frame_live_commands.h"
#include "image_frames.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "startup_fixture.h"
#include "tab_group_area.h"
#include "view/composite_dyeing.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

using composite::CDialogColorComposite;

class LiveCompositeStartupTest : public StartupTest {};

TEST_F(LiveCompositeStartupTest, AVideoWindowsCompositeTakesItsFramesAndEndsWithTheWindow) {
  WriteBranding("");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* main = state_.main_frame.get();
  FrameLiveCommands* commands = FrameLiveCommands::Of(main);
  ASSERT_NE(commands, nullptr);
  main->Action(31201)->trigger();
  ASSERT_TRUE(WaitFor([&] { return commands->CurrentCameraView() != nullptr; }));
  QPointer<CScopeFrame> video = qobject_cast<CScopeFrame*>(commands->CurrentCameraView()->Window());
  ASSERT_NE(video, nullptr);
  CDialogColorComposite* live = nullptr;
  for (CDialogColorComposite* d : main->findChildren<CDialogColorComposite*>())
    if (d->Live()) live = d;
  ASSERT_NE(live, nullptr);

  QAction* composite = main->Action(kCmdColourComposite);
  ASSERT_TRUE(WaitFor([&] {
    emit main->CommandStatesDue();
    return composite->isEnabled();
  }));
  composite->trigger();
  ASSERT_TRUE(live->HasWindow());
  EXPECT_EQ(live->LiveFrame(), video.data());
  EXPECT_TRUE(live->ExposureControl()) << "a camera of the camera library";

  const size_t windows = main->TabGroups()->Children().size();
  WhenModalOpens([](QDialog* dialog) {
    static_cast<CDialogAddImage*>(dialog)->Swatch(1174)->click();
    dialog->accept();
  });
  live->OnDye();
  // The frames arrive through the engine's hook; their first render opens the output.
  ASSERT_TRUE(WaitFor([&] { return live->Record()->target != nullptr; }));
  EXPECT_EQ(main->TabGroups()->Children().size(), windows + 1);
  // A frame with something in it has been taken (the camera may start dark).
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> hold(*live->LiveLock());
    const Dib& frame = live->Scene().liveBuffer;
    const uint8_t* rows = DibGetBits(frame);
    return frame && std::any_of(rows, rows + DibStride(frame) * frame.height(), [](uint8_t b) { return b != 0; });
  }));

  live->OnAdd();
  ASSERT_EQ(live->Scene().channels.size(), 1u);
  const composite::CompositeChannel& captured = live->Scene().channels[0];
  EXPECT_TRUE(captured.HasImage());
  EXPECT_TRUE(captured.HasExposure()) << "read from the camera: " << captured.autoExposure << " "
                                      << captured.exposureTime << " " << captured.gain;
  EXPECT_EQ(live->LiveColour(), -1);

  ASSERT_TRUE(main->TabGroups()->CloseChild(video));
  EXPECT_FALSE(live->HasWindow()) << "ended before the window's engine goes";
  ASSERT_TRUE(WaitFor([&] { return video.isNull(); }));
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
