/*
 * Runs image windows inside a real main frame and checks what reaches the shell around them:
 * registration, undo steps, status bar panes, commands, close prompts and pictures fetched by URL.
 * The fixture wires up one AppState per test; message boxes land in a recording sink and close
 * questions go to a callback, so no test waits for a user. Windows come from OpenDocumentFile or
 * NewPicture, and ViewOf leads from a window to its view. Posted events are delivered by hand
 * where a check depends on them. The SaveModified table runs on a fake view, without the fixture.
 */
#include "image_frames.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QPointer>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "capture_engine_start.h"
#include "child_command_states.h"
#include "foundation/processing_hooks.h"
#include "foundation/profile_store.h"
#include "frame_live_commands.h"
#include "maintenance_dialogs.h"  // the dialog the live commands keep
#include "frame_window_commands.h"
#include "live_frame_fakes.h"
#include "imaging/dib_fixtures.h"
#include "measurement_notify.h"
#include "open_documents.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "loopback_server.h"
#include "recording_message_sink.h"
#include "ruler_steps.h"
#include "status_bar_more_click.h"
#include "tab_group_commands.h"
#include "view/open_path.h"
#include "view/scope_frame.h"
#include "view/view_mouse.h"
#include "view/undo_pane.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The shell with the real main frame and the real image windows.
class ImageFramesTest : public testing::Test {
 protected:
  // The order matters: the recent list takes the profile, the view registry keeps to the recent
  // list, and StartImageViews needs the main frame. The factory goes in last, before a test can
  // open a window.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    state.profile = &profile;
    state.recent_files = std::make_unique<RecentFileListEx>(profile);
    state.image_views = std::make_unique<OpenImageViews>(state.recent_files.get());
    OpenImageViews::SetCurrent(state.image_views.get());
    state.main_frame = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"));
    state.main_frame->resize(1000, 800);
    StartImageViews(&state, state.main_frame.get());
    state.main_frame->SetChildFrameFactory(ImageFrameFactory(&state));
    // The default answer is Cancel, so a question a test did not expect leaves its window open and
    // its key in the list. Tests that need another answer set their own callback.
    SetImageSaveQuestion([this](const char* key) {
      questions.push_back(key);
      return SaveAnswer::Cancel;
    });
  }
  // The question callback captures this fixture, so it is cleared first. The frame goes next,
  // while the registry and the undo store still exist, because a dying window takes its view out
  // of the registry. The current registry is reset last.
  void TearDown() override {
    SetImageSaveQuestion({});
    state.main_frame.reset();
    StopImageViews(&state);
    OpenImageViews::SetCurrent(nullptr);
  }
  CMainFrame* frame() { return state.main_frame.get(); }
  // Null when the window is not a scope frame, and also when the child itself is null, since
  // qobject_cast passes null through. Tests that open a window can therefore check the view alone.
  CScopeView* ViewOf(QWidget* child) {
    auto* scope = qobject_cast<CScopeFrame*>(child);
    return scope ? scope->View() : nullptr;
  }
  // Writes a 40 x 30 picture of one colour into the test's temporary folder and returns its path.
  // The info block is zeroed first, so the library sees no leftover values; a result of 0 means
  // the save failed.
  QString SavedPicture(const char* name) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    Dib dib = fixtures::Rgb24Filled(40, 30, 10, 20, 30);
    ImageInfo info;
    std::memset(&info, 0, sizeof info);
    EXPECT_NE(Rastio_Save(path.toStdString().c_str(), &dib.header(), &info), 0);
    return path;
  }
  // Opens a 400 x 300 picture that has no file behind it. With default options it carries no pixel
  // scale, which the unit pane test relies on.
  QWidget* NewPicture(NewFrameOptions options = {}) {
    Dib dib = fixtures::Rgb24Filled(400, 300, 1, 2, 3);
    return OpenDibInNewFrame(frame(), dib, std::move(options));
  }

  QTemporaryDir dir;
  // Declared before the state, which holds a pointer to it: members are destroyed in reverse
  // order, so the profile outlives the state.
  MemoryProfileStore profile;
  AppState state;
  RecordingMessageSink boxes;
  std::vector<std::string> questions;
};

TEST_F(ImageFramesTest, OpeningAFileMakesARegisteredImageWindow) {
  const QString path = SavedPicture("chart.png");
  QWidget* child = OpenDocumentFile(frame(), path);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->property(kFrameClassProperty).toString(), QStringLiteral("CImageFrame"));
  CScopeView* view = ViewOf(child);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->HasImage());
  EXPECT_EQ(state.image_views->TypeOf(view), kImageViewType);
  EXPECT_EQ(state.recent_files->entry(0), path.toStdString());
  // Opening counts as the first step, so a fresh window has a history of one, not zero. The pane
  // below must show the same single row.
  EXPECT_EQ(state.undo_store->FindUndoHistory(view).steps.size(), 1u);
  EXPECT_TRUE(boxes.shown.empty());
  // The history pane shows the step.
  auto* pane = qobject_cast<CUrImplPane*>(frame()->Pane(kHistoryPane)->widget());
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Model()->rowCount(), 1);
  EXPECT_EQ(pane->Model()->item(0, 2)->text(), QString::fromUtf8(xlate_string("ids_open")));
  delete child;
  // TypeOf gives -1 for a view that is not registered, so this shows that deleting the window also
  // ended the registration.
  EXPECT_EQ(state.image_views->TypeOf(view), -1);
}

// The view's pixel read-out reaches the main window's pane 179, and its questions a
// yes/no box with the text of their key.
TEST_F(ImageFramesTest, TheViewsReadOutGoesToItsPaneAndItsQuestionsToABox) {
  CScopeView* view = ViewOf(NewPicture());
  ASSERT_NE(view, nullptr);
  QCoreApplication::sendPostedEvents();  // the bar takes the image arrangement
  view->SetMouseMode(kMouseModePipette);
  const RECT r = view->GetImageRect();
  const ViewPoint scroll = view->ScrollPosition();
  // The image rectangle does not account for scrolling, while a mouse event needs viewport
  // coordinates, so the scroll position is taken off. With left 50 and scroll 20, x becomes 50 -
  // 20 + 2 = 32, a point 2 pixels inside the image.
  const QPointF at(r.left - scroll.x + 2, r.top - scroll.y + 3);
  QMouseEvent hover(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &hover);
  EXPECT_TRUE(frame()->StatusBar()->PaneText(179).startsWith(QStringLiteral("XY: ")))
      << frame()->StatusBar()->PaneText(179).toStdString();

  const auto& ask = TheViewServices().askYesNo;
  ASSERT_TRUE(ask);
  // Both answers are tried, so a service that returned a fixed value would fail one round. The
  // sink keeps questions in asked, apart from the plain messages in shown.
  for (const bool answer : {true, false}) {
    boxes.answer = answer;
    EXPECT_EQ(ask(view, "ids_pddeletesure"), answer);
  }
  ASSERT_EQ(boxes.asked.size(), 2u);
  EXPECT_EQ(boxes.asked[0].parent, view);
  EXPECT_EQ(boxes.asked[0].text, xlate_qstring("ids_pddeletesure"));
  EXPECT_EQ(boxes.asked[0].icon, MessageIcon::Question);
}

TEST_F(ImageFramesTest, APictureForANewFrameKeepsItsScaleAndZoom) {
  NewFrameOptions options;
  options.pixel_scale = 125000.0;
  options.zoom_numerator = 3;
  options.zoom_denominator = 2;
  CScopeView* view = ViewOf(NewPicture(std::move(options)));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Resolution(), 125000.0);
  EXPECT_EQ(view->Zoom(), (ZoomRatio{3, 2}));
}

TEST_F(ImageFramesTest, ZoomRequestsReachTheView) {
  QWidget* child = NewPicture();
  ZoomRequest request;
  request.kind = ZoomRequest::kRatio;
  // The ratio is in thousandths: 2500 over 1000 is 2.5, and the view keeps the pair as it came,
  // without reducing it.
  request.numerator = 2500;  // 250 %
  ZoomRequestEvent event(request);
  QApplication::sendEvent(child, &event);
  EXPECT_EQ(ViewOf(child)->Zoom(), (ZoomRatio{2500, 1000}));
}

TEST_F(ImageFramesTest, FieldProgressOfTheEngineReachesTheCameraPane) {
  QWidget* child = NewPicture();
  // Sent before the live commands exist, so the window has to accept a progress message with no
  // receiver. The log is created afterwards and holds just the two later messages.
  EngineEvent before(kDarkFieldProgressMessage, 1, 5, 0);
  QApplication::sendEvent(child, &before);  // no live commands yet: nobody to tell

  Log log;
  FakePane pane(log);
  LiveCommandHooks hooks;
  hooks.pane = &pane;
  hooks.results = &pane;
  new FrameLiveCommands(frame(), Edition::kStandard, profile, std::move(hooks));
  EngineEvent dark(kDarkFieldProgressMessage, 3, 10, 0);
  EngineEvent flat(kFlatFieldProgressMessage, 0, 0, 0);
  QApplication::sendEvent(child, &dark);
  QApplication::sendEvent(child, &flat);
  // Count and total arrive unchanged and in the order sent, even 0 of 0, which must not be dropped
  // or divided.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"dark field 3/10", "flat field 0/0"}));
}

TEST_F(ImageFramesTest, TheUnitPaneShowsThePowerOfTenOfTheActiveWindowsRulerStep) {
  state.measure.units.table[0] = {.kind = 1, .inUse = 1, .ratio = -1, .name = QStringLiteral("Pixel"),
                                  .abbreviation = QStringLiteral("px"), .key = QStringLiteral("px")};
  // The ratio is units per metre: 1e6 micrometres. With a pixel scale of 1e5 pixels per metre, one
  // picture pixel is 1e6 / 1e5 = 10 micrometres. CurrentUnit is an index into this table.
  state.measure.units.table[1] = {.kind = 1, .inUse = 1, .ratio = 1e6, .name = QStringLiteral("Micrometre"),
                                  .abbreviation = QStringLiteral("um"), .key = QStringLiteral("um")};
  state.measure.units.CurrentUnit = 1;
  // 10 micrometres a pixel: about 180 screen pixels are 2 x 10^3 micrometres at 1:1.
  ASSERT_EQ(CalcRulerStep(1e6, 1e5, 1, 1, 1.0).exponent, 3);
  // At 1:10 a screen pixel spans 100 micrometres, so 180 of them span 18000 and the exponent is 4.
  // At 10:1 it spans 1 micrometre, 180 in all, and the exponent is 2. These asserts pin the steps
  // that the pane texts below are derived from.
  ASSERT_EQ(CalcRulerStep(1e6, 1e5, 1, 10, 1.0).exponent, 4);
  ASSERT_EQ(CalcRulerStep(1e6, 1e5, 10, 1, 1.0).exponent, 2);
  NewFrameOptions options;
  options.pixel_scale = 1e5;
  options.zoom_numerator = 1;
  options.zoom_denominator = 1;
  CScopeView* view = ViewOf(NewPicture(std::move(options)));
  ASSERT_NE(view, nullptr);
  const auto pane = [&] { return frame()->StatusBar()->PaneText(kUnitPane); };
  QCoreApplication::sendPostedEvents();  // the bar takes the image arrangement
  EXPECT_EQ(pane(), QStringLiteral("Micrometre x1000"));
  // No events are delivered between a zoom change and the next check, so the view has to update
  // the pane within SetZoom itself. Exponent 4 reads x10000, while exponent 2 further down shows
  // the bare unit name.
  view->SetZoom(1, 10);
  EXPECT_EQ(pane(), QStringLiteral("Micrometre x10000"));
  view->SetZoom(10, 1);
  EXPECT_EQ(pane(), QStringLiteral("Micrometre"));
  state.measure.units.CurrentUnit = 0;
  // Changing CurrentUnit alone tells the pane nothing in this test; the zoom change is what makes
  // it read the table again.
  view->SetZoom(1, 1);
  EXPECT_EQ(pane(), QStringLiteral("Pixel"));
  EXPECT_EQ(UnitPaneTextFor(UnitsTableOf(state.measure.units), nullptr), QStringLiteral("Pixel"));
  // An uncalibrated picture shows pixels whatever the unit.
  state.measure.units.CurrentUnit = 1;
  CScopeView* plain = ViewOf(NewPicture());
  plain->SetZoom(1, 1);
  EXPECT_EQ(pane(), QStringLiteral("Pixel"));
}

TEST_F(ImageFramesTest, CloseAllWithNoToAllClosesModifiedWindowsWithoutAsking) {
  NewPicture();
  NewPicture();
  auto* tabs = new TabGroupCommands(frame());
  // Stands in for the dialog that asks once for several windows. New pictures without a file
  // already count as unsaved, hence two entries though nothing was edited. Returning true lets the
  // closing go on with the answer given.
  tabs->SetSavePrompt([](const std::vector<QWidget*>& unsaved, int* answer) {
    EXPECT_EQ(unsaved.size(), 2u);
    *answer = kSaveAnswerNoToAll;
    return true;
  });
  EXPECT_TRUE(tabs->CloseAll(nullptr));
  // The answer for all windows is looked at before a question is asked. Had one been asked, the
  // fixture's Cancel would have kept that window, and the count below would not be 0.
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(frame()->TabGroups()->ChildCount(), 0);
}

TEST_F(ImageFramesTest, RefreshDropsEveryCacheAndTheViewAnswersItsCommands) {
  CScopeView* a = ViewOf(NewPicture());
  CScopeView* b = ViewOf(NewPicture());
  QImage target(200, 200, QImage::Format_RGB32);
  for (CScopeView* v : {a, b}) {
    frame()->TabGroups()->Activate(v->parentWidget());  // a view behind another tab paints nothing
    v->SetZoom(1, 3);
    // Painting into an image is enough to fill the view's cache, so no window has to be shown. The
    // assert makes sure there is a valid cache for the refresh to drop.
    v->viewport()->render(&target);
    ASSERT_TRUE(v->Cache().valid());
  }
  RefreshImageViews(*state.image_views);
  EXPECT_FALSE(a->Cache().valid());
  EXPECT_FALSE(b->Cache().valid());
  // The optional tells two things apart: a value means the view handles the command, and the value
  // itself says whether it is enabled. At 1:3 the command has something to do; at 1:1 it is
  // handled but disabled.
  EXPECT_EQ(ChildCommandState(a->parentWidget(), 30780), std::optional<bool>(true));
  a->SetZoom(1, 1);
  EXPECT_EQ(ChildCommandState(a->parentWidget(), 30780), std::optional<bool>(false));  // "&Actual Size" at 100 %
}

TEST_F(ImageFramesTest, TheCommandPassEnablesAndRunsWhatTheActiveViewHandles) {
  QAction* actual = frame()->Action(30780);
  ASSERT_NE(actual, nullptr);
  ChildCommandStates states(frame());
  // The states are not refreshed by themselves here, so Update is called after each change and
  // before each check of the action.
  states.Update();
  EXPECT_FALSE(actual->isEnabled());  // no window: nothing handles "&Actual Size"

  QWidget* child = NewPicture();
  CScopeView* view = ViewOf(child);
  view->SetZoom(1, 3);
  states.Update();
  EXPECT_TRUE(actual->isEnabled());
  actual->trigger();  // routed to the active window's view
  EXPECT_EQ(view->Zoom(), (ZoomRatio{100, 100}));
  states.Update();
  // Disabled for another reason than at the start: a view handles the command now, but the zoom is
  // already 100 %.
  EXPECT_FALSE(actual->isEnabled());

  delete child;
  states.Update();
  EXPECT_FALSE(actual->isEnabled());
}

TEST_F(ImageFramesTest, TheClosePromptsYesSavesTheChangedPictureAndClosesTheWindow) {
  const QString path = SavedPicture("changed.png");
  QWidget* child = OpenDocumentFile(frame(), path);
  ASSERT_NE(child, nullptr);
  CScopeView* view = ViewOf(child);
  ChildCommandStates states(frame());
  states.Update();
  EXPECT_FALSE(frame()->Action(57603)->isEnabled()) << "nothing changed yet";
  EXPECT_TRUE(frame()->Action(57604)->isEnabled());
  // Overwrites the three bytes of one 24-bit pixel. Writing to the bits directly does not tell the
  // view about it, so SetModified has to follow before the save command and the close question can
  // react.
  std::memset(DibGetBits(view->MutablePicture()), 200, 3);
  view->SetModified(true);
  states.Update();
  EXPECT_TRUE(frame()->Action(57603)->isEnabled());
  SetImageSaveQuestion([this](const char* key) {
    questions.push_back(key);
    return SaveAnswer::Yes;
  });
  // Closing may delete the window, and a QPointer then turns null instead of dangling. The check
  // below accepts either a deleted or a hidden window.
  QPointer<QWidget> window = child;
  child->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(questions, std::vector<std::string>{"ids_saveimage"});
  EXPECT_TRUE(window.isNull() || !window->isVisible()) << "saved, then closed";
  EXPECT_TRUE(boxes.shown.empty());
  ImageInfo info{};
  BITMAPINFOHEADER* saved = Rastio_Open(path.toStdString().c_str(), &info);
  ASSERT_NE(saved, nullptr);
  Dib reopened = TakeLibraryPicture(saved, 1u << 30);
  // The file was first filled with the values 10, 20 and 30, so a 200 here can only come from the
  // edit. PNG is lossless, so the byte can be compared exactly.
  EXPECT_EQ(DibGetBits(reopened)[0], 200) << "the file holds the changed picture";
}

TEST_F(ImageFramesTest, ProcessingHooksReachTheUndoStoreAndNewWindows) {
  CScopeView* view = ViewOf(NewPicture());
  const ProcessingHooks& hooks = TheProcessingHooks();
  ASSERT_TRUE(hooks.pushUndoStep && hooks.openDibInNewFrame);
  const Dib changed = fixtures::Rgb24Filled(400, 300, 9, 9, 9);
  // The opening step is already in the history, so this push brings it to two, and dropping the
  // last step goes back to one.
  EXPECT_EQ(hooks.pushUndoStep(view, "ids_sharpen", changed), 1);
  EXPECT_EQ(state.undo_store->FindUndoHistory(view).steps.size(), 2u);
  hooks.dropLastUndoStep(view);
  EXPECT_EQ(state.undo_store->FindUndoHistory(view).steps.size(), 1u);
  const int before = frame()->TabGroups()->ChildCount();
  EXPECT_TRUE(hooks.openDibInNewFrame(changed));
  EXPECT_EQ(frame()->TabGroups()->ChildCount(), before + 1);
  EXPECT_FALSE(changed.empty());  // the window got a copy
  // TearDown calls this again for the same state, so stopping twice has to work. Afterwards the
  // hooks are empty functions, which callers can test for.
  StopImageViews(&state);
  EXPECT_FALSE(TheProcessingHooks().pushUndoStep);
}

TEST(ImageSaveModified, Table) {
  struct FakeView : SavableView {
    bool picture = false, measurements = false, fromFile = false, saves = true;
    // Counts attempts, not successes: a row with a failing save expects saved 1 together with a
    // window that stays.
    int saved = 0;
    bool HasPicture() const override { return true; }
    bool PictureModified() const override { return picture; }
    bool MeasurementModified() const override { return measurements; }
    bool OpenedFromFile() const override { return fromFile; }
    bool HasLayers() const override { return true; }
    bool HasCalibration() const override { return false; }
    std::string FilePath() const override { return {}; }
    std::string UserTitle() const override { return {}; }
    uint32_t AutoNumber() const override { return 1; }
    std::optional<win::LocalTime> PictureTime() const override { return std::nullopt; }
    uint32_t MeasurementDataSize() const override { return 0; }
    bool DeepColour() const override { return false; }
    void Activate() override {}
    bool SaveDocument() override {
      ++saved;
      return saves;
    }
    bool SaveToFile(const std::string&, const uint8_t*) override { return saves; }
  };
  struct Case {
    const char* what;
    Edition edition;
    bool picture, measurements, live, saves;
    int multi;
    SaveAnswer answer;
    const char* asked;  // "" for no question
    bool closes;
    int saved;
  };
  const Case cases[] = {
      {"unchanged", Edition::kStandard, false, false, false, true, 0, SaveAnswer::Yes, "", true, 0},
      {"live never asks", Edition::kStandard, true, true, true, true, 0, SaveAnswer::Yes, "", true, 0},
      {"astronomy asks for the picture only", Edition::kAstronomy, true, true, false, true, 0, SaveAnswer::No,
       "ids_saveimage", true, 0},
      {"both changed", Edition::kStandard, true, true, false, true, 0, SaveAnswer::Yes, "ids_saveboth", true, 1},
      {"measurements only", Edition::kStandard, false, true, false, true, 0, SaveAnswer::No, "ids_savelayer", true, 0},
      {"cancel keeps the window", Edition::kStandard, true, false, false, true, 0, SaveAnswer::Cancel,
       "ids_saveimage", false, 0},
      {"a failed save keeps it", Edition::kStandard, true, false, false, false, 0, SaveAnswer::Yes, "ids_saveimage",
       false, 1},
      {"no to all closes quietly", Edition::kStandard, true, false, false, true, kSaveAnswerNoToAll, SaveAnswer::Yes,
       "", true, 0},
      {"yes to all saves without asking", Edition::kStandard, true, false, false, true, kSaveAnswerYesToAll,
       SaveAnswer::No, "", true, 1},
      {"yes to all with no save road keeps it", Edition::kStandard, true, false, false, false, kSaveAnswerYesToAll,
       SaveAnswer::No, "", false, 1},
  };
  // Each row gets a fresh view, and asked stays empty unless the callback runs, which is how "" in
  // the table means no question. For "both changed" the key is ids_saveboth, the answer Yes leads
  // to one SaveDocument, and its success lets the window close.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeView view;
    view.picture = c.picture;
    view.measurements = c.measurements;
    view.saves = c.saves;
    std::string asked;
    const bool closes = SaveModified(view, c.edition, c.live, c.multi, [&](const char* key) {
      asked = key;
      return c.answer;
    });
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(view.saved, c.saved);
  }
}


// Image URLs through the real fetch, from the loopback HTTPS server with its own CA.
class ImageUrlTest : public ImageFramesTest {
 protected:
  // Runs once for the suite, so its tests share one server. The certificate file must be set
  // before a fetch, since the system's authorities do not know the server's own.
  static void SetUpTestSuite() {
    const char* t = std::getenv("OSTREL_TEST_TMP");
    server_ = new updater::testing::LoopbackServer(std::string(t ? t : "/tmp/image_frames_test") + "/server", true);
    SetImageUrlCaFile(server_->ca_file());
  }
  static void TearDownTestSuite() {
    SetImageUrlCaFile({});
    delete server_;
    server_ = nullptr;
  }
  static QString Url(const std::string& path) { return QString::fromStdString(server_->Url(path)); }
  inline static updater::testing::LoopbackServer* server_ = nullptr;
};

TEST_F(ImageUrlTest, APictureOfTheServerOpensTitledByItsLastSegmentUnescaped) {
  // The server serves files by the request's raw last segment.
  const std::string served = server_->root() + "/my%20cells.png?w=2";
  Dib dib = fixtures::Rgb24Filled(40, 30, 10, 20, 30);
  ImageInfo info;
  std::memset(&info, 0, sizeof info);
  // The name on disk ends in ".png?w=2" and so has no plain extension to tell the format by; the
  // format is given explicitly.
  info.SetFormatNumber(RASTIO_FMT_PNG);
  ASSERT_NE(Rastio_Save(served.c_str(), &dib.header(), &info), 0);

  const QString url = Url("/my%20cells.png?w=2");
  QWidget* child = OpenDocumentFile(frame(), url);
  ASSERT_NE(child, nullptr);
  CScopeView* view = ViewOf(child);
  ASSERT_TRUE(view->HasImage()) << (boxes.shown.empty() ? QString() : boxes.shown[0].text).toStdString();
  EXPECT_EQ(view->Picture().width(), 40u);
  EXPECT_TRUE(view->IsUrl());
  // The title drops the query and turns "%20" into a space, while the request itself keeps the raw
  // form that the server looks up.
  EXPECT_EQ(child->windowTitle(), QStringLiteral("my cells.png"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ImageUrlTest, ANotFoundAnswerShowsTheTransfersTextAloneAndClosesTheWindow) {
  const QString url = Url("/status/404");
  QPointer<QWidget> child = OpenDocumentFile(frame(), url);
  ASSERT_FALSE(child.isNull());
  QCoreApplication::sendPostedEvents();
  // Without a running event loop, the plain call above does not deliver deferred deletions, so
  // they are asked for by type. The window is made before the transfer fails, which is why it
  // exists first and has to go away afterwards.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("404"))) << boxes.shown[0].text.toStdString();
  EXPECT_FALSE(boxes.shown[0].text.contains(QString::fromUtf8(xlate_string("ids_erropenfile"))));
  EXPECT_TRUE(child.isNull() || !child->isVisible());
  EXPECT_EQ(state.recent_files->entry(0), std::string());  // nothing entered in the recent list
}

}  // namespace
}  // namespace kestrix
