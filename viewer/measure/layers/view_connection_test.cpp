#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cstring>

#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "point_object.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "rect_object.h"
#include "test_message_sink.h"
#include "view/edit_commands.h"
#include "view/measurement_block.h"
#include "view/mouse_modes.h"
#include "view/render_overlay.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/view_paint.h"
#include "view/view_services.h"
#include "view_connection.h"

namespace kestrix {
namespace {

class ViewConnection : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ResetMeasurementDrawDefaults(state, QApplication::font(), 96, 96);
    FillBuiltInUnitTexts(state.units);
    SetTheUndoStore(&store);
    views = std::make_unique<MeasurementViews>(state);
    InstallMeasurementViewHooks(services, *views);
  }
  void TearDown() override {
    frames.clear();
    views.reset();
    SetTheUndoStore(nullptr);
  }
  CScopeView& NewView() {
    frames.push_back(std::make_unique<CScopeFrame>(kImageKind, nullptr, &services));
    frames.back()->resize(300, 200);
    frames.back()->show();
    return *frames.back()->View();
  }
  CLayerContainer& ContainerOf(const CScopeView& view) {
    CLayerContainer* c = views->Of(&view);
    EXPECT_NE(c, nullptr);
    return *c;
  }

  QTemporaryDir dir;
  RecordingMessageSink boxes;
  MeasurementState state;
  UndoStore store;
  ViewServices services;
  std::unique_ptr<MeasurementViews> views;
  std::vector<std::unique_ptr<CScopeFrame>> frames;
};

TEST_F(ViewConnection, EveryViewHoldsAContainerUntilItGoes) {
  CScopeView& view = NewView();
  CLayerContainer& c = ContainerOf(view);
  EXPECT_EQ(c.view, &view);
  EXPECT_EQ(views->services.FindByView(&view), &c);
  EXPECT_EQ(state.containers, &views->services) << "the settings find containers through the list";
  frames.clear();
  EXPECT_TRUE(views->services.containers.empty());
}

TEST_F(ViewConnection, APictureFileWithMeasurementsOpensWithItsLayersAndResolution) {
  // The measurements of a detached container, saved inside a picture.
  LayerServices other;
  other.state = &state;
  CLayerContainer source(other, nullptr);
  source.resolution = 4.0e5;
  source.AddLayer(QStringLiteral("Cells"));
  source.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(3, 4)));
  source.AddLayer(QStringLiteral("Nuclei"));
  std::vector<uint8_t> block = source.SerializeToVector();
  ASSERT_FALSE(block.empty());

  const std::string path = dir.filePath(QStringLiteral("m.png")).toStdString();
  Dib picture = fixtures::Rgb24Filled(40, 30, 10, 20, 30);
  ImageInfo info;
  std::memset(&info, 0, sizeof info);
  info.measurementBlock = block.data();
  info.measurementSize = uint32_t(block.size());
  ASSERT_NE(Rastio_Save(path.c_str(), &picture.header(), &info), 0);

  CScopeView& view = NewView();
  ASSERT_NE(view.OnOpenPath(QString::fromStdString(path)), 0) << boxes.texts.join("|").toStdString();
  CLayerContainer& c = ContainerOf(view);
  ASSERT_EQ(c.layers.size(), 2u);
  EXPECT_EQ(c.layers[0]->name, QStringLiteral("Cells"));
  EXPECT_EQ(c.layers[0]->objects.size(), 1u);
  EXPECT_EQ(c.resolution, 4.0e5);
  EXPECT_EQ(view.Resolution(), 4.0e5);
  EXPECT_EQ(services.measurement.visibleObjects(&view), 1);
}

// The toolbar asks for the tools' state as soon as a picture is attached, before the
// view has painted (and so before the container has seen the picture's size).
TEST_F(ViewConnection, TheToolCommandsAreEnabledOverAPictureBeforeItIsPainted) {
  CScopeView& view = NewView();
  for (const ToolCommand& tool : ToolCommands()) {
    if (tool.toolType == 1) continue;  // the selection tool needs a layer
    EXPECT_FALSE(MouseModeCommandState(view, tool.command).value().enabled) << tool.command;
  }
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
  for (const ToolCommand& tool : ToolCommands()) {
    if (tool.toolType == 1) continue;
    EXPECT_TRUE(MouseModeCommandState(view, tool.command).value().enabled) << tool.command;
  }
}

TEST_F(ViewConnection, CopyAndPasteThroughTheEditCommands) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  Mobj* a = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(5, 5)));
  c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(9, 9)));
  c.selection.Select(a, false, false, false);
  ASSERT_TRUE(RunEditCommand(view, kCmdCopy, false));
  EXPECT_TRUE(services.layers.clipboardHasObjects());
  ASSERT_TRUE(RunEditCommand(view, kCmdPaste, false));
  ASSERT_EQ(c.currentLayer->objects.size(), 3u);
  Mobj* pasted = c.currentLayer->objects[2].get();
  EXPECT_EQ(QPoint(pasted->bounds.left, pasted->bounds.top), QPoint(5, 5));
  EXPECT_EQ(c.selection.selected, std::vector<Mobj*>{pasted});
  EXPECT_TRUE(view.Flags() & CScopeView::kMeasurementsModified) << "the change callback marks the view";
  // Delete with Shift asks nothing.
  ASSERT_TRUE(RunEditCommand(view, kCmdDelete, true));
  EXPECT_EQ(c.currentLayer->objects.size(), 2u);
  EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ViewConnection, TheViewsPaintDrawsTheVisibleLayersAtItsZoom) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 2, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  auto rect = std::make_unique<Rect>(state, 0, QPoint(4, 4));
  rect->bounds = {4, 4, 20, 16};
  rect->logpen.lopnColor = 0x00FF00;
  rect->labelMix = 0;
  c.currentLayer->AddObject(std::move(rect));
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    services.measurement.draw(&view, painter);
  }
  EXPECT_EQ(c.Mapping().numerator, 2);
  EXPECT_EQ(c.imageRect.right, 63) << "the container follows the picture";
  const QPoint corner = c.Mapping().ToView(QPoint(12, 4));
  EXPECT_EQ(image.pixel(corner), qRgb(0, 255, 0)) << "the top edge at zoom 2";
}

TEST_F(ViewConnection, TheViewsMouseReachesTheSelectionTool) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 2, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  Mobj* a = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(20, 20)));
  services.tools.setCurrentType(1);
  ASSERT_EQ(services.tools.currentType(), 1);
  QImage image(400, 300, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    services.measurement.draw(&view, painter);  // the container takes the view's mapping
  }
  const QPoint at = c.Mapping().ToView(QPoint(20, 20));
  services.tools.mouse(&view, ToolMouseEvent::kLeftDown, 0, ViewPoint{at.x(), at.y()});
  services.tools.mouse(&view, ToolMouseEvent::kLeftUp, 0, ViewPoint{at.x(), at.y()});
  EXPECT_EQ(c.selection.selected, std::vector<Mobj*>{a});
  // A right click switches to the last measuring tool and back.
  services.tools.setCurrentType(2);
  services.tools.mouse(&view, ToolMouseEvent::kRightDown, 0, ViewPoint{5, 5});
  EXPECT_EQ(services.tools.currentType(), 1);
}

TEST_F(ViewConnection, ACaptureCarriesTheViewsMeasurementsAsABlock) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  ASSERT_TRUE(SetCurrentUnit(state, 3));
  c.SetResolution(2.0e5);
  c.AddLayer(QStringLiteral("Cells"));
  c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(7, 8)));
  const MeasurementContainerView seen = services.capture.container(&view);
  EXPECT_EQ(seen.layerCount, 1);
  EXPECT_EQ(seen.objectCount, 1);
  EXPECT_EQ(seen.resolution, 2.0e5);
  EXPECT_TRUE(seen.unitRatioPositive);
  EXPECT_FALSE(seen.unitName.empty());

  // Both forms load back into a fresh container: with the object, and the calibration alone.
  for (const bool withObjects : {true, false}) {
    SCOPED_TRACE(withObjects);
    const std::vector<uint8_t> block =
        FillMeasurementBlock(Edition::kStandard, seen, true, withObjects ? kCaptureBlockWithObjects : 2);
    ASSERT_EQ(block.size(), c.GetSerializedSize(withObjects));
    LayerServices other;
    other.state = &state;
    CLayerContainer back(other, nullptr);
    ASSERT_TRUE(back.LoadFromBuffer(block)) << boxes.texts.join("|").toStdString();
    EXPECT_EQ(back.resolution, 2.0e5);
    EXPECT_EQ(back.GetObjectTotal(), withObjects ? 1 : 0);
  }
  // A block too small for the form is refused, never written past.
  std::vector<uint8_t> small(c.GetSerializedSize(true) - 1);
  EXPECT_FALSE(seen.serialize(true, small));
}

TEST_F(ViewConnection, APictureWithoutAViewTakesItsCalibrationFromADetachedContainer) {
  const std::vector<uint8_t> block = MakeCalibrationBlock(3.5e5, services.capture.calibrationBlock);
  ASSERT_FALSE(block.empty());
  LayerServices other;
  other.state = &state;
  CLayerContainer back(other, nullptr);
  back.AddLayer();
  ASSERT_TRUE(back.LoadFromBuffer(block));
  EXPECT_EQ(back.resolution, 3.5e5);
  EXPECT_TRUE(views->services.containers.empty()) << "the holder is gone with its block";
}

TEST_F(ViewConnection, ACaptureBurnsEveryLayerInAtScaleOneKeepingTheViewsZoom) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 2, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  auto rect = std::make_unique<Rect>(state, 0, QPoint(4, 4));
  rect->bounds = {4, 4, 20, 16};
  rect->logpen.lopnColor = 0x00FF00;
  rect->labelMix = 0;
  c.currentLayer->AddObject(std::move(rect));
  c.AddLayer();  // the hidden one is not the current layer
  c.layers[0]->bVisible = 0;
  QImage screen(400, 300, QImage::Format_RGB32);
  {
    QPainter painter(&screen);
    services.measurement.draw(&view, painter);
  }
  const ViewMapping before = c.Mapping();
  ASSERT_EQ(before.numerator, 2);

  const Dib rendered = RenderPictureWithOverlay(view.Picture(), OverlayOptions{},
                                                [&](QPainter& painter, const OverlayOptions& o) {
                                                  services.capture.draw(&view, painter, o);
                                                });
  ASSERT_TRUE(rendered);
  const QImage out = WrapDibRows(rendered).copy();
  ASSERT_EQ(out.size(), QSize(64, 48));
  // A bottom-up picture keeps its rows in memory from the bottom.
  const auto at = [&](int x, int y) { return out.pixel(x, rendered.header().biHeight > 0 ? 47 - y : y); };
  EXPECT_EQ(at(12, 4), qRgb(0, 255, 0)) << "the hidden layer's top edge at scale 1";
  EXPECT_EQ(at(12, 16), qRgb(0, 255, 0)) << "and its bottom edge, not at zoom 2";
  EXPECT_EQ(at(12, 10), qRgb(0, 0, 0));
  EXPECT_EQ(c.Mapping().numerator, before.numerator);
  EXPECT_EQ(c.Mapping().origin, before.origin);
}

TEST_F(ViewConnection, CancelModeAndANewWindowEndWhatTheToolsBuild) {
  struct Builder final : CTool {
    using CTool::CTool;
  };
  views->tools.SetTool(ToolClass::kRect, std::make_unique<Builder>(views->services));
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  const auto build = [&] {
    auto rect = std::make_unique<Rect>(state, 0, QPoint(2, 2));
    rect->bounds = {2, 2, 9, 9};
    views->tools.ToolOf(ToolClass::kRect)->object = c.currentLayer->AddObject(std::move(rect));
  };
  build();
  QEvent other(QEvent::Type(1145));
  QCoreApplication::sendEvent(&view, &other);
  EXPECT_EQ(c.currentLayer->objects.size(), 1u) << "another message leaves it";
  QEvent cancel(QEvent::Type(1144));
  QCoreApplication::sendEvent(&view, &cancel);
  EXPECT_TRUE(c.currentLayer->objects.empty());
  EXPECT_EQ(views->tools.ToolOf(ToolClass::kRect)->object, nullptr);

  build();
  views->services.SetCurrentContainer(&c);
  CScopeView& second = NewView();
  EXPECT_TRUE(c.currentLayer->objects.empty()) << "the active window's half-built object goes";
  EXPECT_NE(views->Of(&second), nullptr);
}

TEST_F(ViewConnection, TheViewsKeysReachTheCurrentTool) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  Mobj* a = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(10, 10)));
  c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(30, 30)));
  services.tools.setCurrentType(1);
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers, int count) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), false, quint16(count));
    QCoreApplication::sendEvent(&view, &event);
  };
  press(Qt::Key_A, Qt::NoModifier, 1);
  EXPECT_TRUE(c.selection.selected.empty()) << "A alone selects nothing";
  press(Qt::Key_A, Qt::ControlModifier, 1);
  EXPECT_EQ(c.selection.selected.size(), 2u);
  c.selection.Select(a, false, false, false);
  press(Qt::Key_Right, Qt::NoModifier, 3);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(13, 10)) << "the repeat count moves it";
  press(Qt::Key_Down, Qt::NoModifier, 1);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(13, 11));
  c.selection.Select(nullptr, true, false, false);
  press(Qt::Key_Left, Qt::NoModifier, 1);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(13, 11)) << "nothing selected: the view scrolls";
}

}  // namespace
}  // namespace kestrix
