/*
 * Drives the measurement layers through real frames and views, so that a command, a paint, a key
 * or a mouse event runs from the view through its service hooks into the layer container. The base
 * fixture owns the measurement state, the undo store, the hooks and the container registry, and
 * installs the hooks before a frame is made. The derived fixture adds a profile held in memory and
 * puts recorders in place of the new window and the options dialog. A typical test makes a view,
 * attaches a small picture, adds a layer with objects, runs a command or hook and then reads the
 * container or rendered pixels. Containers without a view stand on their own services object,
 * apart from the registry's list. Frames have to go before the registry that their hooks refer to.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <climits>
#include <cstring>

#include "imaging/dib_fixtures.h"
#include "layer.h"
#include "layer_dialogs.h"
#include <QComboBox>
#include "point_object.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "rect_object.h"
#include "shape_tools.h"
#include "test_message_sink.h"
#include "foundation/profile_store.h"
#include "view/edit_commands.h"
#include "view/export_options_dialog.h"
#include "view/layer_commands.h"
#include "view/measurement_block.h"
#include "view/mouse_modes.h"
#include "view/render_overlay.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/view_paint.h"
#include "view/view_services.h"
#include "view_connection.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Base fixture: no view exists after set-up, so a test starts with an empty container list and
// makes the views it needs.
class ViewConnection : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ResetMeasurementDrawDefaults(state, QApplication::font(), 96, 96);
    // Detached containers share the measurement state with the views' containers, so units and
    // draw defaults agree on both sides; what differs is the services object, and with it the
    // container list.
    detached.state = &state;
    FillBuiltInUnitTexts(state.units);
    // The store is installed as the program-wide one through a plain pointer, which is why
    // TearDown has to take it out again before this fixture's member is destroyed.
    SetTheUndoStore(&store);
    views = std::make_unique<MeasurementViews>(state);
    // The hooks are given the registry by reference, so it has to exist first, and they must be in
    // place before NewView: a frame made earlier would announce its view to nobody.
    InstallMeasurementViewHooks(services, *views);
  }
  // The order matters. Closing a frame drops its view's container through the hooks, which still
  // need the registry; the registry goes next; the global store pointer is cleared last, as a view
  // that closes may still reach it.
  void TearDown() override {
    frames.clear();
    views.reset();
    SetTheUndoStore(nullptr);
  }
  // The frame stays owned by the frames list, so the returned reference holds until that list is
  // cleared. The list stores pointers, so making a second view does not move the first.
  CScopeView& NewView() {
    frames.push_back(std::make_unique<CScopeFrame>(kImageKind, nullptr, &services));
    frames.back()->resize(300, 200);
    frames.back()->show();
    return *frames.back()->View();
  }
  // Looks the container up without making one, so it also checks that announcing the view was
  // enough to get it a container.
  CLayerContainer& ContainerOf(const CScopeView& view) {
    CLayerContainer* c = views->Of(&view);
    EXPECT_NE(c, nullptr);
    return *c;
  }

  QTemporaryDir dir;
  // Stands in for message boxes: what would have been shown gathers in texts, and answerYes
  // settles a question. An empty list at the end of a test proves that nothing was asked or
  // reported.
  RecordingMessageSink boxes;
  MeasurementState state;
  LayerServices detached;  // for containers of no view
  UndoStore store;
  ViewServices services;
  std::unique_ptr<MeasurementViews> views;
  // Declared last, so the frames are also the first members to be destroyed, ahead of the registry
  // and the hooks they use.
  std::vector<std::unique_ptr<CScopeFrame>> frames;
};

TEST_F(ViewConnection, EveryViewHoldsAContainerUntilItGoes) {
  CScopeView& view = NewView();
  // No explicit attach is needed: making the frame has already run the hook that gives its view a
  // container.
  CLayerContainer& c = ContainerOf(view);
  EXPECT_EQ(c.view, &view);
  EXPECT_EQ(views->services.FindByView(&view), &c);
  EXPECT_EQ(state.containers, &views->services) << "the settings find containers through the list";
  // Destroying the frame is the sole trigger here; the container leaves the services' list as part
  // of the view's end, without a call to Detach by the test.
  frames.clear();
  EXPECT_TRUE(views->services.containers.empty());
}

TEST_F(ViewConnection, APictureFileWithMeasurementsOpensWithItsLayersAndResolution) {
  // The measurements of a detached container, saved inside a picture.
  CLayerContainer source(detached, nullptr);
  source.resolution = 4.0e5;
  source.AddLayer(QStringLiteral("Cells"));
  source.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(3, 4)));
  source.AddLayer(QStringLiteral("Nuclei"));
  // The block holds both layers, the empty one included: two layers and one object go in, and the
  // same two layers and one visible object are expected from the opened file.
  std::vector<uint8_t> block = source.SerializeToVector();
  ASSERT_FALSE(block.empty());

  const std::string path = dir.filePath(QStringLiteral("m.png")).toStdString();
  Dib picture = fixtures::Rgb24Filled(40, 30, 10, 20, 30);
  ImageInfo info;
  // Clears the record so that the fields not set below, pointers among them, read as zero when the
  // picture is saved.
  std::memset(&info, 0, sizeof info);
  // A bare pointer into the vector: block has to stay alive and unresized until the save returns.
  info.measurementBlock = block.data();
  info.measurementSize = uint32_t(block.size());
  ASSERT_NE(Rastio_Save(path.c_str(), &picture.header(), &info), 0);

  CScopeView& view = NewView();
  ASSERT_NE(view.OnOpenPath(QString::fromStdString(path)), 0) << boxes.texts.join("|").toStdString();
  CLayerContainer& c = ContainerOf(view);
  ASSERT_EQ(c.layers.size(), 2u);
  EXPECT_EQ(c.layers[0]->name, QStringLiteral("Cells"));
  EXPECT_EQ(c.layers[0]->objects.size(), 1u);
  // The file's resolution has to land in two places, the container and the view, or the scale
  // drawn and the lengths measured would disagree.
  EXPECT_EQ(c.resolution, 4.0e5);
  EXPECT_EQ(view.Resolution(), 4.0e5);
  EXPECT_EQ(services.measurement.visibleObjects(&view), 1);
}

// The toolbar asks for the tools' state as soon as a picture is attached, before the
// view has painted (and so before the container has seen the picture's size).
TEST_F(ViewConnection, TheToolCommandsAreEnabledOverAPictureBeforeItIsPainted) {
  CScopeView& view = NewView();
  // First half of the pair: without a picture the tools are off, so the second loop shows that
  // attaching one is what turns them on, with no paint between the two.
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
  // Selects a alone. The third argument is the one that adds to a selection; left false, the new
  // choice replaces the old, so the copy holds one of the two points.
  c.selection.Select(a, false, false, false);
  ASSERT_TRUE(RunEditCommand(view, kCmdCopy, false));
  EXPECT_TRUE(services.layers.clipboardHasObjects());
  ASSERT_TRUE(RunEditCommand(view, kCmdPaste, false));
  ASSERT_EQ(c.currentLayer->objects.size(), 3u);
  // Pasted objects are appended, so index 2 is the new one after two originals. It lands on the
  // copied position (5, 5) without an offset, and becomes the selection in place of the original.
  Mobj* pasted = c.currentLayer->objects[2].get();
  EXPECT_EQ(QPoint(pasted->bounds.left, pasted->bounds.top), QPoint(5, 5));
  EXPECT_EQ(c.selection.selected, std::vector<Mobj*>{pasted});
  EXPECT_TRUE(view.Flags() & CScopeView::kMeasurementsModified) << "the change callback marks the view";
  // Delete with Shift asks nothing.
  ASSERT_TRUE(RunEditCommand(view, kCmdDelete, true));
  // The paste left the new object selected, so that is what the delete removes: three objects less
  // one leaves the two originals.
  EXPECT_EQ(c.currentLayer->objects.size(), 2u);
  EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ViewConnection, TheViewsPaintDrawsTheVisibleLayersAtItsZoom) {
  CScopeView& view = NewView();
  // The 1 and 2 before the text are the zoom's denominator and numerator: the picture is shown at
  // 2 to 1, and the mapping's numerator is checked against this 2 below.
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 2, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  auto rect = std::make_unique<Rect>(state, 0, QPoint(4, 4));
  rect->bounds = {4, 4, 20, 16};
  // Pure green reads the same whether the colour is stored red first or blue first, so the
  // comparison with qRgb(0, 255, 0) does not hang on the byte order.
  rect->logpen.lopnColor = 0x00FF00;
  // Labels are off, so no text can cover the pixels that the test reads.
  rect->labelMix = 0;
  c.currentLayer->AddObject(std::move(rect));
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    services.measurement.draw(&view, painter);
  }
  EXPECT_EQ(c.Mapping().numerator, 2);
  // The rectangle's right side is inclusive: a picture 64 pixels wide ends at 63.
  EXPECT_EQ(c.imageRect.right, 63) << "the container follows the picture";
  // x 12 lies midway between the sides at 4 and 20, clear of the corners, and y 4 is the top edge.
  // The container's own mapping turns it into a view position, so the test need not know where the
  // view places the picture.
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
  // Down and up at one point make a click; the position is in view coordinates, which is why the
  // picture point went through the mapping first.
  services.tools.mouse(&view, ToolMouseEvent::kLeftDown, 0, ViewPoint{at.x(), at.y()});
  services.tools.mouse(&view, ToolMouseEvent::kLeftUp, 0, ViewPoint{at.x(), at.y()});
  EXPECT_EQ(c.selection.selected, std::vector<Mobj*>{a});
  // A right click switches to the last measuring tool and back.
  services.tools.setCurrentType(2);
  // The down event alone is sent, and the switch has to have happened by then. The type used
  // before 2 was 1, set earlier in this test, so 1 is what it returns to.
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
  // A summary of the container plus a serialize callback: the counts and names are read here,
  // while the block's bytes are written when the callback runs, into a buffer the caller has
  // sized.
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
    // The size must agree exactly with what the container announces for the same form, since the
    // callback checks its buffer against that size.
    ASSERT_EQ(block.size(), c.GetSerializedSize(withObjects));
    // A new container for each form, so the object loaded in the first round cannot be counted in
    // the second, where the calibration form has to give none.
    CLayerContainer back(detached, nullptr);
    ASSERT_TRUE(back.LoadFromBuffer(block)) << boxes.texts.join("|").toStdString();
    EXPECT_EQ(back.resolution, 2.0e5);
    EXPECT_EQ(back.GetObjectTotal(), withObjects ? 1 : 0);
  }
  // A block too small for the form is refused, never written past.
  std::vector<uint8_t> small(c.GetSerializedSize(true) - 1);
  EXPECT_FALSE(seen.serialize(true, small));
}

TEST_F(ViewConnection, APictureWithoutAViewTakesItsCalibrationFromADetachedContainer) {
  // The hook is handed over as a function: it makes a container of its own to serialize, as there
  // is no view whose container could supply the block.
  const std::vector<uint8_t> block = MakeCalibrationBlock(3.5e5, services.capture.calibrationBlock);
  ASSERT_FALSE(block.empty());
  CLayerContainer back(detached, nullptr);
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
  // A new layer becomes the current one, so layer 0 can be hidden below without hiding the current
  // layer.
  c.AddLayer();  // the hidden one is not the current layer
  c.layers[0]->bVisible = 0;
  QImage screen(400, 300, QImage::Format_RGB32);
  {
    QPainter painter(&screen);
    // The screen paint comes first because it gives the container the view's mapping at zoom 2;
    // without it there would be no zoom for the capture to preserve.
    services.measurement.draw(&view, painter);
  }
  const ViewMapping before = c.Mapping();
  ASSERT_EQ(before.numerator, 2);

  const Dib rendered = RenderPictureWithOverlay(view.Picture(), OverlayOptions{},
                                                [&](QPainter& painter, const OverlayOptions& o) {
                                                  services.capture.draw(&view, painter, o);
                                                });
  ASSERT_TRUE(rendered);
  // Copies the rows into an image of its own, so later reads do not depend on the wrapped picture
  // memory.
  const QImage out = WrapDibRows(rendered).copy();
  ASSERT_EQ(out.size(), QSize(64, 48));
  // A bottom-up picture keeps its rows in memory from the bottom.
  const auto at = [&](int x, int y) { return out.pixel(x, rendered.header().biHeight > 0 ? 47 - y : y); };
  // The rectangle's edges stay at y 4 and y 16 as in the picture. Drawn at zoom 2 they would be at
  // 8 and 32, and both reads would miss the line. The point (12, 10) lies inside the unfilled
  // rectangle and has to stay black.
  EXPECT_EQ(at(12, 4), qRgb(0, 255, 0)) << "the hidden layer's top edge at scale 1";
  EXPECT_EQ(at(12, 16), qRgb(0, 255, 0)) << "and its bottom edge, not at zoom 2";
  EXPECT_EQ(at(12, 10), qRgb(0, 0, 0));
  // Drawing at scale 1 needs another mapping for a while; numerator and origin have to be as
  // before afterwards, or mouse positions would be mapped wrongly until the next paint.
  EXPECT_EQ(c.Mapping().numerator, before.numerator);
  EXPECT_EQ(c.Mapping().origin, before.origin);
}

TEST_F(ViewConnection, CancelModeAndANewWindowEndWhatTheToolsBuild) {
  // A tool with no behaviour of its own, so what ends the half-built object is the common tool
  // code and not one shape's handling.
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
    // The state of a drawing in progress: the layer owns the object and the tool keeps a bare
    // pointer to it. Ending the drawing has to remove the object and clear that pointer together,
    // otherwise the tool would hold a deleted object.
    views->tools.ToolOf(ToolClass::kRect)->object = c.currentLayer->AddObject(std::move(rect));
  };
  build();
  // A neighbouring event number, sent first to show that the filter acts on one type and lets
  // others pass.
  QEvent other(QEvent::Type(1145));
  QCoreApplication::sendEvent(&view, &other);
  EXPECT_EQ(c.currentLayer->objects.size(), 1u) << "another message leaves it";
  QEvent cancel(QEvent::Type(1144));
  QCoreApplication::sendEvent(&view, &cancel);
  EXPECT_TRUE(c.currentLayer->objects.empty());
  EXPECT_EQ(views->tools.ToolOf(ToolClass::kRect)->object, nullptr);

  build();
  // A new window ends the drawing in the current container, so the first view's has to be named as
  // current; the view was never activated by a user here.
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
  // Sends the key straight to the view and returns once it is handled. The count is the event's
  // repeat count, which stands for several presses folded into one.
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers, int count) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), false, quint16(count));
    QCoreApplication::sendEvent(&view, &event);
  };
  press(Qt::Key_A, Qt::NoModifier, 1);
  EXPECT_TRUE(c.selection.selected.empty()) << "A alone selects nothing";
  press(Qt::Key_A, Qt::ControlModifier, 1);
  EXPECT_EQ(c.selection.selected.size(), 2u);
  c.selection.Select(a, false, false, false);
  // One event with count 3 moves the selected point three pixels, from x 10 to 13; y stays at 10.
  press(Qt::Key_Right, Qt::NoModifier, 3);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(13, 10)) << "the repeat count moves it";
  press(Qt::Key_Down, Qt::NoModifier, 1);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(13, 11));
  // A null object with the second argument set leaves nothing selected, so the arrow key has no
  // object to move and the point stays at (13, 11).
  c.selection.Select(nullptr, true, false, false);
  press(Qt::Key_Left, Qt::NoModifier, 1);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(13, 11)) << "nothing selected: the view scrolls";
}

// ---- The Layer menu and the measurement data commands through a real view.

// A green rectangle of (4, 4)-(20, 16) in the current layer, labels off.
Mobj* AddGreenRect(MeasurementState& state, CLayerContainer& c) {
  auto rect = std::make_unique<Rect>(state, 0, QPoint(4, 4));
  rect->bounds = {4, 4, 20, 16};
  rect->logpen.lopnColor = 0x00FF00;
  rect->labelMix = 0;
  // The layer takes ownership; the returned pointer is for the caller's use while the object
  // remains in the layer.
  return c.currentLayer->AddObject(std::move(rect));
}

// A pixel of a rendered picture in top-down coordinates.
QRgb PixelOf(const Dib& picture, int x, int y) {
  const QImage image = WrapDibRows(picture);
  const int rows = int(picture.height());
  // The image counts rows from the start of memory, so a bottom-up picture has to be read
  // mirrored: with 48 rows, y 4 is memory row 43. A negative height means top-down and needs no
  // flip.
  return image.pixel(x, picture.header().biHeight > 0 ? rows - 1 - y : y);
}

// One call of the hook that opens a new picture window. It is filled by position in a braced list,
// so the order of the fields has to match that list.
struct OpenedPicture {
  Dib picture;
  CaptureInfo info;
  bool captured = false;
  double resolution = 0;
};

// Adds what the layer commands need beyond the base: a profile, and the new window and dialog
// replaced by recorders, so a command runs to its end without waiting for a user.
class ViewLayerCommands : public ViewConnection {
 protected:
  void SetUp() override {
    // The base installs its hooks first; the ones below are set afterwards, so they are not
    // overwritten. Frames hold a pointer to the same services object and therefore see them.
    ViewConnection::SetUp();
    services.profile = &profile;
    // The shell's new window, recorded.
    services.layerMenu.openPicture = [this](Dib picture, const CaptureInfo& info, bool captured, double resolution) {
      // The picture is moved in, so the record owns its pixels and can be examined after the
      // command has finished.
      opened.push_back({std::move(picture), info, captured, resolution});
      return true;
    };
    // The real options code runs, reading its settings from the profile in memory; the dialog's
    // modal loop alone is replaced, just below.
    services.capture.exportOptions = [this](CScopeView* view, int height, bool show) {
      return AskExportOptions(view, &profile, height, show);
    };
    // Takes the place of the modal loop. On acceptance the dialog's own accept still runs, so
    // whatever it does with the chosen values happens as usual; on refusal the dialog is left
    // untouched. Each run is counted, whichever way it ends.
    ExportSizeDialog::Runner() = [this](ExportSizeDialog& d) {
      ++optionsShown;
      if (!acceptOptions) return int(QDialog::Rejected);
      d.accept();
      return int(QDialog::Accepted);
    };
  }
  // Both runners live outside the fixture, and the functions put there capture this object or a
  // test's locals. They have to be emptied here, or a later test would call into destroyed
  // objects.
  void TearDown() override {
    ExportSizeDialog::Runner() = nullptr;
    ImportPathChooser() = nullptr;
    ViewConnection::TearDown();
  }
  // Shows the picture at zoom 2, so a capture drawn at the view's zoom instead of scale 1 gives
  // visibly different pixels. The check is an EXPECT because a fatal gtest assertion cannot be
  // used in a function that returns a value.
  CScopeView& PictureView(double resolution = 0) {
    CScopeView& view = NewView();
    EXPECT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 2, QString(), false, resolution),
              nullptr);
    return view;
  }
  // Takes the state through value(), so a command that has no layer state at all is an error and
  // is not mistaken for a greyed one.
  bool Enabled(const CScopeView& view, int command) { return LayerCommandStateOf(view, command).value().enabled; }

  MemoryProfileStore profile;
  std::vector<OpenedPicture> opened;
  int optionsShown = 0;
  bool acceptOptions = true;
};

TEST_F(ViewLayerCommands, EnablingFollowsTheLayersObjectsAndSelection) {
  CScopeView& view = PictureView();
  CLayerContainer& c = ContainerOf(view);
  // One situation with the expected state of five commands. New layer and import are not listed,
  // since they are enabled in every row.
  struct Row {
    const char* situation;
    std::function<void()> make;
    bool rename, merge, exportFile, combine, uncombine;
  };
  Mobj* a = nullptr;
  Mobj* b = nullptr;
  // The rows build on each other: each step changes the container left by the one before, and a
  // and b are filled in by the fourth row for the later ones. Moving or removing a row changes
  // what follows.
  const Row rows[] = {
      {"no layers", [] {}, false, false, false, false, false},
      {"two empty layers", [&] { c.AddLayer(); c.AddLayer(); }, true, false, false, false, false},
      {"no current layer", [&] { c.SetCurrentLayer(-1); }, false, false, false, false, false},
      {"one object, none selected",
       [&] {
         c.SetCurrentLayer(0);
         a = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(5, 5)));
         b = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(9, 9)));
       },
       true, true, true, false, false},
      {"one selected", [&] { c.selection.Select(a, false, false, false); }, true, true, true, false, false},
      {"two selected", [&] { c.selection.Select(b, false, true, false); }, true, true, true, true, false},
      {"two selected and combined", [&] { c.currentLayer->CombineSelection(true); }, true, true, true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    row.make();
    EXPECT_TRUE(Enabled(view, kCmdNewLayer));
    EXPECT_TRUE(Enabled(view, kCmdImportMeasurements));
    EXPECT_EQ(Enabled(view, kCmdRenameLayer), row.rename);
    EXPECT_EQ(Enabled(view, kCmdMergeToImage), row.merge);
    EXPECT_EQ(Enabled(view, kCmdExportMeasurements), row.exportFile);
    EXPECT_EQ(Enabled(view, kCmdCombine), row.combine);
    EXPECT_EQ(Enabled(view, kCmdUncombine), row.uncombine);
  }
  // The edition is read when the state is asked, so changing it takes effect on the same view and
  // container without installing the hooks again.
  services.edition = Edition::kAstronomy;
  EXPECT_FALSE(Enabled(view, kCmdMergeToImage)) << "the astronomy edition measures nothing";
  EXPECT_FALSE(Enabled(view, kCmdNewLayer));
}

TEST_F(ViewLayerCommands, CombineThreeThenUncombineThemWhole) {
  CScopeView& view = PictureView();
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  std::vector<Mobj*> points;
  for (int i = 0; i < 4; ++i) points.push_back(c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(4 * i, 3))));
  // Selected in the order 2, 0, 1: the members keep it.
  c.selection.Select(points[2], false, false, false);
  c.selection.Select(points[0], false, true, false);
  c.selection.Select(points[1], false, true, false);
  ASSERT_TRUE(RunLayerCommand(view, kCmdCombine));
  ASSERT_EQ(c.currentLayer->combinations.size(), 1u);
  // A reference into the layer's list; it must not be read once the uncombine below has removed
  // the entry.
  const CCombination& made = c.currentLayer->combinations[0];
  EXPECT_EQ(made.members, (std::vector<IPropertyObject*>{points[2], points[0], points[1]}));
  EXPECT_TRUE(made.bLabel);
  EXPECT_FALSE(made.HasKey());
  EXPECT_FALSE(Enabled(view, kCmdCombine)) << "its members are combined already";

  c.selection.Select(points[2], false, false, false);
  c.selection.Select(points[0], false, true, false);
  EXPECT_FALSE(Enabled(view, kCmdUncombine)) << "two of its three members";
  c.selection.Select(points[1], false, true, false);
  c.selection.Select(points[3], false, true, false);
  EXPECT_FALSE(Enabled(view, kCmdUncombine)) << "an object outside it";
  // Uncombine compares members as a set: 1, 0, 2 matches the stored 2, 0, 1, while two of the
  // three, or the three and a fourth, did not.
  c.selection.Select(points[1], false, false, false);
  c.selection.Select(points[0], false, true, false);
  c.selection.Select(points[2], false, true, false);
  ASSERT_TRUE(Enabled(view, kCmdUncombine)) << "the same three in another order";
  ASSERT_TRUE(RunLayerCommand(view, kCmdUncombine));
  EXPECT_TRUE(c.currentLayer->combinations.empty());
  EXPECT_EQ(c.currentLayer->objects.size(), 4u) << "the objects stay";
}

TEST_F(ViewLayerCommands, MergeToImageOpensTheVisibleLayersBurntIntoACopy) {
  CScopeView& view = PictureView(3.0e5);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  AddGreenRect(state, c);
  // Has to be written before the command runs, as the options code takes its settings from the
  // profile at that time.
  profile.WriteProfileInt("ExportOptions", "ShowDlg", 0);
  view.Info().gain = 250;
  view.Info().exposureNumerator = 20;
  view.Info().exposureDenominator = 1000;
  // A copy with its own pixels, to compare byte by byte afterwards; a mere second handle on the
  // same memory could not reveal a change.
  const Dib before = view.Picture().clone();
  ASSERT_TRUE(RunLayerCommand(view, kCmdMergeToImage));
  EXPECT_EQ(optionsShown, 0) << "ShowDlg 0 never shows the options";
  ASSERT_EQ(opened.size(), 1u);
  const OpenedPicture& out = opened[0];
  ASSERT_TRUE(out.picture);
  EXPECT_EQ(out.picture.bitCount(), 24);
  EXPECT_EQ(PixelOf(out.picture, 12, 4), qRgb(0, 255, 0)) << "drawn at scale 1, not at the view's zoom 2";
  EXPECT_EQ(PixelOf(out.picture, 12, 16), qRgb(0, 255, 0));
  EXPECT_EQ(PixelOf(out.picture, 12, 10), qRgb(0, 0, 0));
  EXPECT_FALSE(out.captured);
  EXPECT_EQ(out.resolution, 3.0e5);
  EXPECT_EQ(out.info.gain, 250u) << "the view's capture record goes along";
  EXPECT_EQ(out.info.exposureNumerator, 20);
  EXPECT_EQ(out.info.exposureDenominator, 1000);
  EXPECT_EQ(view.Picture().size(), before.size());
  EXPECT_EQ(std::memcmp(view.Picture().data(), before.data(), before.size()), 0) << "the source view is not changed";
}

TEST_F(ViewLayerCommands, MergeAsksTheOptionsWhileLayersHoldObjectsAndACancelOpensNothing) {
  CScopeView& view = PictureView();
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  // The four outputs are optional, and null is passed for each that is not wanted. An empty layer
  // is no obstacle: a picture still comes back.
  EXPECT_FALSE(view.RenderWithMeasurements(nullptr, nullptr, nullptr, nullptr).empty());
  EXPECT_EQ(optionsShown, 0) << "no objects: rendered without the dialog";
  AddGreenRect(state, c);
  acceptOptions = false;
  // The command returns true although nothing opened: the result says that the command was
  // handled, not that a window was made.
  EXPECT_TRUE(RunLayerCommand(view, kCmdMergeToImage));
  EXPECT_EQ(optionsShown, 1);
  EXPECT_TRUE(opened.empty());
  acceptOptions = true;
  ASSERT_TRUE(RunLayerCommand(view, kCmdMergeToImage));
  EXPECT_EQ(optionsShown, 2);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ViewLayerCommands, MergeInALiveViewGrabsTheFrameAndOpensTheRenderedCopy) {
  // A video frame with no picture attached, so the merge has to take its picture from the grab
  // hook.
  frames.push_back(std::make_unique<CScopeFrame>(kVideoKind, nullptr, &services));
  CScopeView& view = *frames.back()->View();
  int grabs = 0;
  services.liveMouse.grab = [&](CScopeView*) {
    ++grabs;
    return fixtures::Rgb24Filled(64, 48, 200, 10, 10);
  };
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  AddGreenRect(state, c);
  profile.WriteProfileInt("ExportOptions", "ShowDlg", 0);
  ASSERT_TRUE(Enabled(view, kCmdMergeToImage)) << "no picture is asked";
  ASSERT_TRUE(RunLayerCommand(view, kCmdMergeToImage));
  EXPECT_EQ(grabs, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].captured) << "a grabbed frame is a captured picture";
  EXPECT_EQ(opened[0].info.gain, 0u) << "with a cleared capture record";
  EXPECT_EQ(PixelOf(opened[0].picture, 12, 4), qRgb(0, 255, 0));
  // The point lies outside the rectangle, which ends at (20, 16), so it shows the grabbed frame
  // itself. The bytes 200, 10, 10 are stored blue first and come out as red 10, green 10, blue
  // 200.
  EXPECT_EQ(PixelOf(opened[0].picture, 30, 30), qRgb(10, 10, 200)) << "the grab's blue, red, green bytes";
  EXPECT_FALSE(view.HasImage());

  // An empty picture is how the hook reports failure. The command still counts as handled, and the
  // list keeps the one picture from before.
  services.liveMouse.grab = [](CScopeView*) { return Dib(); };
  EXPECT_TRUE(RunLayerCommand(view, kCmdMergeToImage));
  EXPECT_EQ(opened.size(), 1u) << "a failed grab opens nothing";
}

TEST_F(ViewLayerCommands, ImportingAMeasurementFileKeepsTheViewsCalibration) {
  CLayerContainer source(detached, nullptr);
  // Differs on purpose from the view's 2.0e5: had the import taken the file's calibration over,
  // the checks at the end would see 9.0e5.
  source.resolution = 9.0e5;
  source.AddLayer(QStringLiteral("Imported"));
  source.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(3, 4)));
  const QString path = dir.filePath(QStringLiteral("m.msm"));
  ASSERT_TRUE(source.WriteImageFile(path));

  CScopeView& view = PictureView(2.0e5);
  CLayerContainer& c = ContainerOf(view);
  c.SetResolution(2.0e5);
  c.AddLayer(QStringLiteral("Old"));
  QString offered;
  // Reads the local variable at each call, so the same chooser first acts as a cancelled dialog,
  // with no path, and then as one that chose the file.
  ImportPathChooser() = [&](QWidget*) { return offered; };
  ASSERT_TRUE(RunLayerCommand(view, kCmdImportMeasurements));
  EXPECT_EQ(c.layers.size(), 1u) << "a cancelled dialog loads nothing";
  offered = path;
  ASSERT_TRUE(RunLayerCommand(view, kCmdImportMeasurements));
  ASSERT_EQ(c.layers.size(), 1u);
  // The count is one before and after, so the name is what proves that the import replaced the
  // layer Old instead of adding to it.
  EXPECT_EQ(c.layers[0]->name, QStringLiteral("Imported"));
  EXPECT_EQ(c.GetObjectTotal(), 1);
  EXPECT_EQ(c.resolution, 2.0e5);
  EXPECT_EQ(view.Resolution(), 2.0e5);
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
}

TEST_F(ViewLayerCommands, ACustomItemStartsItsUserTypeInMeasuringMode) {
  // The list is optional and absent by default, so it has to be created before types can be added
  // to it.
  state.presets.UserMeasureTypeList.emplace();
  for (const char* guid : {"{11111111-0000-0000-0000-000000000001}", "{22222222-0000-0000-0000-000000000002}"}) {
    UserMeasureType type;
    type.guid = guid;
    // Skips the opening brace and takes eight characters, giving the names 11111111 and 22222222.
    type.name = QString::fromLatin1(guid).mid(1, 8);
    type.vec = {2, 2};
    state.presets.UserMeasureTypeList->push_back(type);
  }
  CScopeView& view = PictureView();
  CLayerContainer& c = ContainerOf(view);
  EXPECT_FALSE(Enabled(view, kCmdFirstCustomMeasurement)) << "grey without a current layer";
  c.AddLayer();
  EXPECT_TRUE(Enabled(view, kCmdFirstCustomMeasurement + 1));
  EXPECT_FALSE(Enabled(view, kCmdFirstCustomMeasurement + 2)) << "past the list";
  // Puts a known type in place first, so that the previous type recorded by the command can be
  // told apart from a default.
  services.tools.setCurrentType(5);
  ASSERT_TRUE(RunLayerCommand(view, kCmdFirstCustomMeasurement + 1));
  // Live views of the tool state, not copies: the checks after each later command read the values
  // as they then are.
  const ToolState& t = views->services.tools;
  const CMeaobjTool* tool = views->tools.MeasureObjectTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(t.currentTool, kMeasureObjectTool);
  EXPECT_EQ(t.previousTool, 5) << "the type before 44, not 44 itself";
  EXPECT_TRUE(tool->Running());
  EXPECT_EQ(tool->PresetKey(), "{22222222-0000-0000-0000-000000000002}");
  EXPECT_EQ(tool->Step(), 0);
  EXPECT_EQ(view.MouseMode(), CScopeView::kMouseModeTool);
  EXPECT_TRUE(LayerCommandStateOf(view, kCmdFirstCustomMeasurement + 1)->checked);
  EXPECT_FALSE(LayerCommandStateOf(view, kCmdFirstCustomMeasurement)->checked);
  EXPECT_TRUE(LayerCommandStateOf(view, kCmdCustomTool)->checked);
  // Two types give the valid offsets 0 and 1; offset 2 is past the end. The command is still taken
  // as handled, and the running type stays as it was.
  ASSERT_TRUE(RunLayerCommand(view, kCmdFirstCustomMeasurement + 2));
  EXPECT_EQ(tool->PresetKey(), "{22222222-0000-0000-0000-000000000002}") << "an item past the list does nothing";

  // The measure-object button runs the entry that runs; the first when none does.
  ASSERT_TRUE(RunLayerCommand(view, kCmdCustomTool));
  EXPECT_EQ(tool->PresetKey(), "{22222222-0000-0000-0000-000000000002}");
  // The current type was already 44 when the button's command ran, so 44 itself is now recorded as
  // the previous one, in contrast to the first start, which recorded 5.
  EXPECT_EQ(t.previousTool, kMeasureObjectTool) << "the type it had, 44, as every tool command";
}

TEST_F(ViewLayerCommands, AToolCommandEndsTheUserTypeAndThePolygonsLastClick) {
  UserMeasureType pair;
  pair.guid = "{33333333-0000-0000-0000-000000000003}";
  pair.name = QStringLiteral("Pair");
  pair.vec = {2, 2};
  state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{pair};
  CScopeView& view = PictureView();
  ContainerOf(view).AddLayer();
  // Finds the command for a tool type in the program's own table, so the test does not depend on
  // command numbers. A type without an entry is reported as a failure and gives 0.
  const auto commandOf = [](int type) {
    for (const ToolCommand& t : ToolCommands()) {
      if (t.toolType == type) return t.command;
    }
    ADD_FAILURE() << "no command for tool type " << type;
    return 0;
  };
  auto* poly = dynamic_cast<CPolyTool*>(views->tools.ToolOf(ToolClass::kPoly));
  ASSERT_NE(poly, nullptr);
  const CMeaobjTool* tool = views->tools.MeasureObjectTool();
  ASSERT_NE(tool, nullptr);
  // Each round starts the user type again, since the round before ended it; the selection tool and
  // two others all have to stop it.
  for (int type : {1, 5, 8}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(RunLayerCommand(view, kCmdFirstCustomMeasurement));
    ASSERT_TRUE(tool->Running());
    // Plants a last click as if the polygon tool had just been used. After the switch it has to be
    // back at the INT_MIN pair, a position no real click has, which marks that there is none.
    poly->lastClick = QPoint(7, 7);
    ASSERT_TRUE(RunMouseModeCommand(view, commandOf(type)));
    EXPECT_EQ(views->services.tools.currentTool, type);
    EXPECT_FALSE(tool->Running());
    EXPECT_FALSE(LayerCommandStateOf(view, kCmdFirstCustomMeasurement)->checked);
    EXPECT_EQ(poly->lastClick, QPoint(INT_MIN, INT_MIN)) << "a double click across tools adds no vertex";
  }
}

TEST_F(ViewLayerCommands, TheMeasureObjectMenuListsTheUserTypesForTheActiveViewOrTheFrame) {
  UserMeasureType gap;
  gap.guid = "{44444444-0000-0000-0000-000000000004}";
  // An ampersand marks a shortcut letter in a Qt menu, so each one in a name has to be doubled to
  // be shown as itself: the two here become four in the item's text.
  gap.name = QStringLiteral("Gap && ring");
  gap.vec = {2, 2};
  UserMeasureType pair = gap;
  pair.guid = "{55555555-0000-0000-0000-000000000005}";
  pair.name = QStringLiteral("Pair");
  state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{gap, pair};
  CScopeView& view = PictureView();
  QMenu menu;
  // Puts each item on one line: its object name, which is its command number from 32000 up, then
  // its text, whether it is enabled and whether it is ticked.
  const auto items = [&menu] {
    QStringList out;
    for (const QAction* a : menu.actions()) {
      out << QStringLiteral("%1 %2 %3%4").arg(a->objectName(), a->text(), a->isEnabled() ? "on" : "off",
                                              a->isChecked() ? " ticked" : "");
    }
    return out;
  };
  FillCustomMeasurementMenu(menu, *views, &view);
  EXPECT_EQ(items(), (QStringList{"32000 Gap &&&& ring off", "32001 Pair off"})) << "no current layer";
  ContainerOf(view).AddLayer();
  // The same menu is filled again and again, and the list stays at two items, so each filling
  // replaces the old items. Enabling is worked out at that moment and not kept from the last time.
  FillCustomMeasurementMenu(menu, *views, &view);
  EXPECT_EQ(items(), (QStringList{"32000 Gap &&&& ring on", "32001 Pair on"}));
  ASSERT_TRUE(RunLayerCommand(view, kCmdFirstCustomMeasurement + 1));
  FillCustomMeasurementMenu(menu, *views, &view);
  EXPECT_EQ(items(), (QStringList{"32000 Gap &&&& ring on", "32001 Pair on ticked"}));
  // The second type is still running here; without a view its tick is left out all the same, and
  // both items are grey.
  FillCustomMeasurementMenu(menu, *views, nullptr);
  EXPECT_EQ(items(), (QStringList{"32000 Gap &&&& ring off", "32001 Pair off"})) << "the frame's: none ticked";
  // Leaves measuring mode while the layer stays current: the items remain usable, but the tick
  // goes.
  view.OnTrackTool();
  FillCustomMeasurementMenu(menu, *views, &view);
  EXPECT_EQ(items(), (QStringList{"32000 Gap &&&& ring on", "32001 Pair on"})) << "ticked only while measuring";

  // An empty list does not give an empty menu: one grey item with the text for none takes the
  // first command number.
  state.presets.UserMeasureTypeList->clear();
  FillCustomMeasurementMenu(menu, *views, &view);
  EXPECT_EQ(items(), (QStringList{QStringLiteral("32000 %1 off").arg(xlate_qstring("ids_none"))}));
}

// ---- What the view keeps of its container: undo steps, crops, the statistics' picture.

TEST_F(ViewConnection, UndoStepsPutTheLayersBackAsTheyWereWhenTaken) {
  // A picture arriving with measurements: its opening step keeps them.
  CLayerContainer source(detached, nullptr);
  source.AddLayer(QStringLiteral("Arrived"));
  source.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(1, 1)));
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), source.SerializeToVector(), 1, 1, QString(),
                             false, 0),
            nullptr);
  CLayerContainer& c = ContainerOf(view);
  ASSERT_EQ(c.GetObjectTotal(), 1);
  // The opening step has to be taken before the first change, as it stores the measurements as
  // they are at this moment: the one point that arrived.
  store.EnsureOriginalSnapshot(&view, view.Picture());
  c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(5, 5)));
  // A step holds the state after its change: this one stores two points, the next one three. From
  // the third step, one undo therefore gives two points and a second gives one.
  ASSERT_EQ(PushUndoStep(&view, "two", &view.Picture(), kUndoSnapshot, 0), 1);
  c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(9, 9)));
  ASSERT_EQ(PushUndoStep(&view, "three", &view.Picture(), kUndoSnapshot, 0), 1);

  // Lists positions over all layers in layer order and then object order, so a comparison also
  // catches an object put back in the wrong layer order.
  const auto points = [&] {
    std::vector<QPoint> out;
    for (const auto& layer : c.layers)
      for (const auto& o : layer->objects) out.emplace_back(o->bounds.left, o->bounds.top);
    return out;
  };
  store.Undo();
  EXPECT_EQ(points(), (std::vector<QPoint>{{1, 1}, {5, 5}})) << "the step taken after the second object";
  store.Undo();
  EXPECT_EQ(points(), (std::vector<QPoint>{{1, 1}})) << "the opening step holds what arrived";
  ASSERT_EQ(c.layers.size(), 1u);
  EXPECT_EQ(c.layers[0]->name, QStringLiteral("Arrived"));
  store.Redo();
  store.Redo();
  EXPECT_EQ(points(), (std::vector<QPoint>{{1, 1}, {5, 5}, {9, 9}}));
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
}

TEST_F(ViewConnection, ACropMovesEveryObjectOfEveryLayer) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 0, 0, 0), {}, 1, 1, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  c.AddLayer();
  Mobj* a = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(30, 20)));
  c.AddLayer();
  Mobj* b = c.currentLayer->AddObject(std::make_unique<Point>(state, QPoint(12, 40)));
  c.layers[0]->bVisible = 0;  // hidden layers move too
  ASSERT_TRUE(services.measurement.offsetAll);
  // The two numbers are the corner of the crop and are subtracted: (30, 20) becomes (20, 15) and
  // (12, 40) becomes (2, 35), so objects stay on the same picture detail.
  services.measurement.offsetAll(&view, 10, 5);
  EXPECT_EQ(QPoint(a->bounds.left, a->bounds.top), QPoint(20, 15));
  EXPECT_EQ(QPoint(b->bounds.left, b->bounds.top), QPoint(2, 35));
}

TEST_F(ViewConnection, TheStatisticsReadTheViewsPictureAsItChanges) {
  CScopeView& view = NewView();
  ASSERT_NE(view.AttachImage(fixtures::Rgb24Filled(64, 48, 100, 100, 100), {}, 1, 1, QString(), false, 0), nullptr);
  CLayerContainer& c = ContainerOf(view);
  // The container points at the view's picture object itself, not at a copy, so replacing the
  // picture's contents later needs no new pointer.
  EXPECT_EQ(c.statsImage, &view.Picture());
  c.AddLayer();
  auto rect = std::make_unique<Rect>(state, 0, QPoint(4, 4));
  rect->bounds = {4, 4, 20, 16};
  rect->bComplete = true;
  Mobj* r = c.currentLayer->AddObject(std::move(rect));
  RegionStats stats;
  ASSERT_TRUE(r->GetRegionStats(stats));
  EXPECT_NEAR(stats.mean, 100.0, 3.0) << "the grey level as the statistics weigh it";
  // Stores the result in the object as its cached statistics, so that the next check sees a filled
  // cache being dropped; a count of -1 marks one that is empty.
  r->stats = stats;
  view.SetPicture(fixtures::Rgb24Filled(64, 48, 50, 50, 50));
  EXPECT_EQ(r->stats.count, -1) << "the cached statistics of the old picture go";
  ASSERT_TRUE(r->GetRegionStats(stats));
  EXPECT_NEAR(stats.mean, 50.0, 3.0) << "the new picture";
}

TEST_F(ViewLayerCommands, TheManualCountExportBurnsTheMarksInAtTheChosenSizeAndWeight) {
  CScopeView& view = PictureView();  // 48 rows: a base of 4 percent
  profile.WriteProfileInt("ManualCountExport", "zoom", 1000);
  profile.WriteProfileInt("ManualCountExport", "weight", 2);
  // Both start at 0 and are set by the drawing hook alone, so a size still at 0 after the
  // cancelled export shows that nothing was drawn.
  int size = 0, weight = 0;
  services.layerMenu.drawCountMarks = [&](CScopeView*, QPainter& painter, int sizePercent, int fontWeight) {
    size = sizePercent;
    weight = fontWeight;
    // Marks a single pixel. With (3, 2) blue and its neighbour (4, 2) still black, the marks are
    // shown to be drawn at scale 1 and unshifted.
    painter.fillRect(QRect(3, 2, 1, 1), QColor(0, 0, 255));
  };
  acceptOptions = false;
  EXPECT_TRUE(view.RenderManualCountExport(nullptr, nullptr).empty()) << "cancelled";
  EXPECT_EQ(size, 0);
  acceptOptions = true;
  // Starts as true so that the false expected below must have been written by the call.
  bool captured = true;
  const Dib out = view.RenderManualCountExport(&captured, nullptr);
  ASSERT_TRUE(out);
  // The size is the limited zoom applied to the base for this picture: 400 times 4 over 100 is 16
  // percent. The stored weight 2 is an index, which comes out as font weight 900.
  EXPECT_EQ(size, 400 * 4 / 100) << "the stored zoom 1000 is used as 400";
  EXPECT_EQ(weight, 900);
  EXPECT_FALSE(captured);
  EXPECT_EQ(PixelOf(out, 3, 2), qRgb(0, 0, 255));
  EXPECT_EQ(PixelOf(out, 4, 2), qRgb(0, 0, 0));
}

TEST_F(ViewLayerCommands, TheLayerDialogsActOnTheViewsContainer) {
  CScopeView& view = PictureView();
  CLayerContainer& c = ContainerOf(view);
  for (const char* name : {"A", "B", "C"}) c.AddLayer(QString::fromLatin1(name));
  ASSERT_EQ(c.currentIndex, 2);
  // The runners are shared by the whole program, so the present ones are kept here and put back at
  // the end of the test.
  const auto current = CLayerCurrentDlg::Runner();
  const auto remove = CLayerDeleteDlg::Runner();
  const auto manage = CLayerManageDlg::Runner();
  // Each dialog chooses its item 1: the first layer after the background, the second
  // layer, the second row.
  const auto chooseOne = [](LayerChoiceDlg& d) {
    // The list is filled on initialising, so this has to come before an item can be chosen; accept
    // then runs the dialog's own handling of the choice.
    d.OnInitDialog();
    d.Combo()->setCurrentIndex(1);
    d.accept();
    return IDOK;
  };
  CLayerCurrentDlg::Runner() = chooseOne;
  CLayerDeleteDlg::Runner() = chooseOne;
  CLayerManageDlg::Runner() = [](CLayerManageDlg& d) {
    d.OnInitDialog();
    d.ToggleRow(1);
    d.accept();
    return IDOK;
  };
  ASSERT_TRUE(Enabled(view, kCmdCurrentLayer));
  ASSERT_TRUE(RunLayerCommand(view, kCmdCurrentLayer));
  // Item 0 of this list is the background, so item 1 is layer 0: the index in the list is one
  // higher than the layer's.
  EXPECT_EQ(c.currentIndex, 0);
  // Removing a layer asks for confirmation, and the recorded message box answers yes. Layer 1,
  // named B, goes, so C moves up to index 1, where the next command hides it.
  boxes.answerYes = true;
  ASSERT_TRUE(RunLayerCommand(view, kCmdRemoveLayer));
  ASSERT_EQ(c.layers.size(), 2u);
  EXPECT_EQ(c.layers[1]->name, QStringLiteral("C"));
  ASSERT_TRUE(RunLayerCommand(view, kCmdShowHideLayers));
  EXPECT_EQ(c.layers[1]->bVisible, 0u);
  EXPECT_EQ(c.layers[0]->bVisible, 1u) << "the current layer stays shown";
  CLayerCurrentDlg::Runner() = current;
  CLayerDeleteDlg::Runner() = remove;
  CLayerManageDlg::Runner() = manage;
}

}  // namespace
}  // namespace kestrix
