/*
 * Runs the tools in a real image window: Qt mouse events go to the viewport, the view passes them
 * to the installed hooks, and those call the current tool. The tests check what only this path can
 * show, such as the change from widget to picture coordinates, the half-drawn state the view asks
 * for, and the input lock. The fixture paints once before a test, since the container learns zoom
 * and scroll position at that point.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "rect_object.h"
#include "shape_tools.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/view_services.h"
#include "view_connection.h"

namespace kestrix {
namespace {

// A real image window with the program's measurement hooks; the mouse reaches the
// tools through the view's own handlers.
class ShapeToolsInAView : public testing::Test {
 protected:
  // The order matters: the hooks must be in the services before the frame is made with them, the
  // view needs a picture before its container is used, and the layer must exist before a tool can
  // draw into it.
  void SetUp() override {
    ResetMeasurementDrawDefaults(state, QApplication::font(), 96, 96);
    FillBuiltInUnitTexts(state.units);
    SetTheUndoStore(&store);
    views = std::make_unique<MeasurementViews>(state);
    InstallMeasurementViewHooks(services, *views);
    state.set_input_lock = [this](QWidget* w) { locks.push_back(w); };
    frame = std::make_unique<CScopeFrame>(kImageKind, nullptr, &services);
    frame->resize(400, 300);
    frame->show();
    view = frame->View();
    ASSERT_NE(view->AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 2, QString(), false, 0), nullptr);
    container = views->Of(view);
    ASSERT_NE(container, nullptr);
    container->AddLayer();
    views->services.SetCurrentContainer(container);
    // Comes last because the container takes over the view's mapping only while drawing.
    // ViewPointOf would otherwise compute with a mapping that does not match the picture.
    Paint();
  }
  void TearDown() override {
    // The frame goes first, while the measurement views still exist, because the installed hooks
    // reach them through a plain pointer. The undo store is unregistered after both.
    frame.reset();
    views.reset();
    SetTheUndoStore(nullptr);
  }
  // The paint pass gives the container the view's mapping.
  void Paint() {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    services.measurement.draw(view, painter);
  }
  QPoint ViewPointOf(QPoint picture) const { return container->Mapping().ToView(picture); }

  MeasurementState state;
  UndoStore store;
  ViewServices services;
  std::unique_ptr<MeasurementViews> views;
  std::unique_ptr<CScopeFrame> frame;
  CScopeView* view = nullptr;
  CLayerContainer* container = nullptr;
  std::vector<QWidget*> locks;
};

TEST_F(ShapeToolsInAView, ARectangleDrawnAtZoomTwoLandsInPicturePixels) {
  view->SelectTool(6);
  ASSERT_EQ(views->services.tools.currentTool, 6);
  ASSERT_EQ(container->Mapping().numerator, 2);
  // Chosen in picture pixels and changed into widget points at a mapping numerator of 2. The
  // bounds at the end must be the picture values again, 10, 8, 30 and 20.
  const QPoint from = ViewPointOf(QPoint(10, 8)), to = ViewPointOf(QPoint(30, 20));
  QWidget* port = view->viewport();
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from);
  ASSERT_EQ(container->currentLayer->objects.size(), 1u);
  EXPECT_TRUE(services.tools.drawing()) << "the view knows an object is half drawn";
  ASSERT_FALSE(locks.empty());
  EXPECT_EQ(locks.back(), view) << "the shell locks input to the view";
  // The second corner comes from this move, not from the press after it.
  QTest::mouseMove(port, to);
  QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, to);
  QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
  auto* rect = dynamic_cast<Rect*>(container->currentLayer->objects.front().get());
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->bComplete);
  EXPECT_EQ(rect->bounds.left, 10);
  EXPECT_EQ(rect->bounds.top, 8);
  EXPECT_EQ(rect->bounds.right, 30);
  EXPECT_EQ(rect->bounds.bottom, 20);
  EXPECT_FALSE(services.tools.drawing());
  EXPECT_EQ(locks.back(), nullptr);
}

TEST_F(ShapeToolsInAView, AUserTypeRunsThroughTheViewsClicks) {
  UserMeasureType pair{"5eed0000-0000-4000-8000-000000000002", "Pair", {2, 2}, {{kNameLabelItem, true}}, true};
  state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{pair};
  view->SelectTool(2);
  ASSERT_TRUE(views->tools.StartPreset(0));
  QWidget* port = view->viewport();
  // Each click completes a one-point step, so the two clicks fill the combination and close it.
  for (const QPoint p : {QPoint(5, 5), QPoint(40, 30)}) {
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, ViewPointOf(p));
  }
  CLayer& layer = *container->currentLayer;
  ASSERT_EQ(layer.objects.size(), 2u);
  ASSERT_EQ(layer.combinations.size(), 1u);
  EXPECT_TRUE(layer.combinations[0].bLabel);
  EXPECT_EQ(layer.combinations[0].members.size(), 2u);
  EXPECT_EQ(container->selection.selected.size(), 2u);
  // The tool stays chosen after the combination is complete; only the lock and the step are given
  // back.
  EXPECT_EQ(views->services.tools.currentTool, kMeasureObjectToolType);
  EXPECT_EQ(locks.back(), nullptr) << "the lock ends with the combination";
}

}  // namespace
}  // namespace kestrix
