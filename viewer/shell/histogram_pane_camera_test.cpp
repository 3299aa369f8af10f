// The histogram pane on the real camera library's simulated colour camera, started
// by the capture engine as a live frame starts it: its pipeline thread's histograms
// reach the pane, and once the pane is hidden none does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <numeric>

#include "camera_test_engine.h"
#include "histogram_pane.h"
#include "histogram_pane_holder.h"
#include "image_settings.h"
#include "main_frame.h"
#include "profile_store.h"
#include "view/view_services.h"
#include "win/clock.h"

namespace kestrix {
namespace {

// Counts the control's camera messages (each one a histogram the camera delivered).
class MessageCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == kHistogramCtrlMessage) ++messages;
    return false;
  }
  int messages = 0;
};

class HistogramPaneCamera : public testing::Test {
 protected:
  void SetUp() override {
    ids = camera::testing::StartEngine(sink, OSTREL_LIBRARY);
    ASSERT_FALSE(ids.empty()) << "no simulated camera in the library's list";
    ASSERT_TRUE(camera.Open(ids, [](IcamCameraCalls& c) { return c.get_MonoMode() == 1; }))
        << "no simulated colour camera";
  }
  void TearDown() override {
    holder = nullptr;
    camera.Close();
    vgrab_fini();
  }
  // Lets the user-interface thread handle what the camera posts and paint, until
  // `done`. The library runs on its own steady clock (its frames come in real time),
  // so the bound is generous: a machine under load must not fail it.
  template <typename Done>
  bool WaitFor(CHistogramCtrl& ctrl, Done done) {
    QImage image(ctrl.size(), QImage::Format_RGB32);
    for (int ms = 0; ms < 10000; ++ms) {
      QCoreApplication::processEvents();
      QPainter painter(&image);
      ctrl.Paint(painter);
      if (done()) return true;
      win::SleepMs(1);
    }
    return false;
  }

  vgrab::testing::RecordingEventSink sink;
  std::vector<std::string> ids;
  camera::testing::EngineOstrelCamera camera;
  MemoryProfileStore profile;
  ImageSettings settings{&profile};
  ViewServices services;
  HistogramPaneHolder* holder = nullptr;
};

TEST_F(HistogramPaneCamera, ShowsTheCamerasThreeCurvesAndNoneArriveOnceHidden) {
  CMainFrame frame(Branding{}, QStringLiteral("en"), {Edition::kAstronomy, {}, false});
  holder = InstallHistogramPane(&frame, &settings, services);
  ASSERT_NE(holder, nullptr);
  frame.show();
  frame.Pane(kHistogramPane)->show();
  CHistogramCtrl& ctrl = *holder->Pane()->Control();
  MessageCounter counter;
  ctrl.installEventFilter(&counter);

  LiveCameraInfo live;
  live.engine = camera.handle.get();
  live.camera = camera.object;
  live.kind = kOstrelCameraSource;
  frame.AttachCameraToPanes(live);
  ASSERT_TRUE(holder->Pane()->Registered());
  ASSERT_TRUE(WaitFor(ctrl, [&] { return ctrl.HasData(); })) << "no histogram arrived";
  EXPECT_EQ(ctrl.Bits(), 8);
  EXPECT_FALSE(ctrl.Monochrome());
  const auto counts = ctrl.ShownCounts();
  ASSERT_EQ(counts.size(), 768u);
  const auto sum = [&](size_t c) {
    return std::accumulate(counts.begin() + c * 256, counts.begin() + (c + 1) * 256, uint64_t(0));
  };
  EXPECT_GT(sum(0), 0u);
  EXPECT_EQ(sum(0), sum(1)) << "every channel counts each pixel once";
  EXPECT_EQ(sum(1), sum(2));

  // Hiding removes slot 166's callback: after the hide returns nothing more comes.
  frame.Pane(kHistogramPane)->hide();
  EXPECT_FALSE(holder->Pane()->Registered());
  QCoreApplication::sendPostedEvents(&ctrl);  // what was posted before the removal
  counter.messages = 0;
  for (int ms = 0; ms < 300; ++ms) {
    win::SleepMs(1);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(counter.messages, 0) << "a histogram arrived after the pane was hidden";
  // Shown again it listens again.
  frame.Pane(kHistogramPane)->show();
  EXPECT_TRUE(holder->Pane()->Registered());
  EXPECT_TRUE(WaitFor(ctrl, [&] { return counter.messages > 0; }));
  frame.AttachCameraToPanes(LiveCameraInfo{});
}

}  // namespace
}  // namespace kestrix
