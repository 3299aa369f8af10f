// The live pane of a comparison window over a simulated camera streaming through the
// real camera library and the capture engine: the engine draws its frames into the
// pane beside a still picture of the live size.
#include <QImage>
#include <gtest/gtest.h>

#include "browse/compare_view.h"
#include "imaging/dib_fixtures.h"
#include "testing/simulated_camera_engine.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

using vgrab::testing::WaitReal;

class CompareLive : public ::testing::Test {
 protected:
  void TearDown() override { ResetLiveGeometry(); }
  vgrab::testing::SimulatedCameraEngine camera{OSTREL_LIBRARY};
};

TEST_F(CompareLive, TheEngineDrawsTheLivePaneBesideAStillOfTheLiveSize) {
  HVgrab engine = camera.OpenFirstCamera();
  ASSERT_NE(engine, nullptr) << "no simulated camera in the library's list";
  ASSERT_EQ(vgrab_start(engine, 4, 3, 0), 0);
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(engine, &width, &height), 0);
  ASSERT_GT(width, 0);
  LiveGeometry& g = TheLiveGeometry();
  g.videoWidth = width;
  g.videoHeight = height;

  ViewServices services;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  CScopeView live(nullptr, kVideoKind, &services);
  CScopeView still(nullptr, kImageKind, &services);
  still.AttachImage(fixtures::Rgb24Filled(width, height, 0, 0, 255), {}, 1, 1, QString(), true, 0);
  CCompareView view(nullptr, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.resize(404, 200);
  view.show();
  std::vector<ComparePane> panes;
  panes.push_back({&live, {}});
  panes.push_back({&still, {}});
  view.SetImages(std::move(panes));
  ASSERT_EQ(view.ReferenceSize(), QSize(width, height)) << "the live size";
  EXPECT_EQ(CCompareView::LiveCompareView(), &view);

  const auto render = [&view] {
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    view.viewport()->render(&image);
    return image;
  };
  // The pixels of a pane that are neither the background nor black.
  const auto drawn = [&](const QImage& image, int pane) {
    const QRect r = view.Layout().panes[size_t(pane)];
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = image.pixel(x, y) & 0xffffff;
        n += p != 0 && p != (QColor(171, 171, 171).rgb() & 0xffffff) && p != (QColor(Qt::magenta).rgb() & 0xffffff);
      }
    return n;
  };
  ASSERT_TRUE(WaitReal([&] { return vgrab_take_frames(engine) > 0; }));
  const QImage first = render();
  const QRect livePane = view.Layout().panes[0];
  EXPECT_GT(drawn(first, 0), 0) << "the engine drew the live pane";
  EXPECT_GT(drawn(first, 1), 0) << "the still is drawn";
  EXPECT_EQ(first.pixel(view.Layout().panes[1].center()) & 0xffffff, 0xff0000u);
  // The simulated scene moves: a later frame draws the live pane differently.
  ASSERT_TRUE(WaitReal([&] {
    vgrab_take_frames(engine);
    view.RefreshLivePane();
    return render().copy(livePane) != first.copy(livePane);
  }));
}

}  // namespace
}  // namespace kestrix
