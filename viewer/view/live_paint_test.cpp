/*
 * Paints a live view off screen and compares pixels before the first frame, after one frame and
 * after a second. The view gets its engine through the services' callback and its size from the
 * shared live geometry, which the test therefore sets up before the view exists and resets at the
 * end.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "testing/engine_test_env.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

class LivePaintTest : public vgrab::testing::EngineTest {
 protected:
  QImage Render(CScopeView& view) {
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    // Magenta marks what the view fails to paint: a missed pixel inside the picture would break
    // the check for black.
    image.fill(Qt::magenta);
    view.viewport()->render(&image);
    return image;
  }
};

TEST_F(LivePaintTest, BlackBeforeTheFirstFrameThenTheEnginesFrames) {
  vgrab::testing::Script script;
  script.width = 8;
  script.height = 6;
  HVgrab engine = Start(script);
  ResetLiveGeometry();
  TheLiveGeometry().videoWidth = 8;
  TheLiveGeometry().videoHeight = 6;
  TheLiveGeometry().zoomView = 2;  // 16 x 12 on screen

  ViewServices services;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  CScopeView view(nullptr, kVideoKind, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(40, 30);
  const RECT r = view.GetImageRect();
  ASSERT_EQ(r.right - r.left, 16);

  const QImage before = Render(view);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) ASSERT_EQ(before.pixel(x, y) & 0xffffff, 0u) << x << "," << y;
  }
  EXPECT_NE(before.pixel(0, 0) & 0xffffff, 0u);  // the workspace around it

  Stream(1);
  const QImage first = Render(view);
  // Each frame pixel covers 2 x 2 screen pixels; the engine's pattern, red in the high byte.
  int lit = 0;
  // The frame need not be lit everywhere: more than 96 of the 192 picture pixels must be
  // non-black.
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) lit += (first.pixel(x, y) & 0xffffff) != 0;
  }
  EXPECT_GT(lit, 16 * 12 / 2);
  EXPECT_EQ(first.pixel(r.left, r.top), first.pixel(r.left + 1, r.top + 1));

  Stream(1);
  const QImage second = Render(view);
  EXPECT_NE(second.copy(r.left, r.top, 16, 12), first.copy(r.left, r.top, 16, 12));
  ResetLiveGeometry();
}

}  // namespace
}  // namespace kestrix
