// The started program's video overlay pages: "Video &Overlay..." runs the sheet over
// the main frame, and the sheet and the preferences' text page tell the current live
// window of each change with message 1926 as the window reads it.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app.h"
#include "frame_live_commands.h"
#include "image_frames.h"
#include "live_frame_fakes.h"
#include "main_frame.h"
#include "startup_fixture.h"
#include "vgrab/vgrab.h"
#include "view/marker_pages.h"

namespace kestrix {
namespace {

// The messages 1926 a window receives, by their wParam.
class MarkerMessages : public QWidget {
 public:
  std::vector<uint64_t> seen;

 protected:
  void customEvent(QEvent* e) override {
    if (int(e->type()) == kMarkerChangedEvent) seen.push_back(static_cast<FrameMessage*>(e)->wparam);
  }
};

TEST_F(StartupTest, VideoOverlayRunsTheSheetAndTellsTheCurrentLiveWindow) {
  WriteBranding("", "");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  Log log;
  FakeLive live(log);
  MarkerMessages window;
  live.window = &window;
  FrameLiveCommands::Of(frame)->SetCurrentCameraView(&live);

  QAction* overlay = frame->Action(kCmdVideoOverlaySheet);
  emit frame->CommandStatesDue();
  ASSERT_TRUE(overlay->isEnabled());
  bool ran = false;
  QTimer::singleShot(0, [&ran] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* sheet = qobject_cast<CVideoOverlaySheet*>(w);
      if (!sheet || !sheet->isVisible()) continue;
      ran = sheet->parentWidget() != nullptr;
      sheet->MarkerPage()->Type()->setCurrentIndex(4);
      sheet->accept();
    }
  });
  overlay->trigger();
  EXPECT_TRUE(ran) << "the sheet ran modally over the main frame";
  VgrabMarkerGeo geo;
  marker_get_geo(&geo);
  EXPECT_EQ(geo.type, 4);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.seen, (std::vector<uint64_t>{2, 1}));

  // The text page is among the preferences as well.
  ASSERT_EQ(state_.more_pages.count(PrefsPage::MarkerTxt), 1u);
  HostedPage page = state_.more_pages[PrefsPage::MarkerTxt](nullptr);
  ASSERT_NE(qobject_cast<CMarkerTxtPage*>(page.widget), nullptr);
  EXPECT_TRUE(page.apply());
  QCoreApplication::processEvents();
  EXPECT_EQ(window.seen, (std::vector<uint64_t>{2, 1, 2}));
  delete page.widget;

  FrameLiveCommands::Of(frame)->SetCurrentCameraView(nullptr);
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
