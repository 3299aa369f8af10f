#include "image_frames.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include "app.h"
#include "child_command_states.h"
#include "foundation/processing_hooks.h"
#include "foundation/profile_store.h"
#include "frame_window_commands.h"
#include "imaging/dib_fixtures.h"
#include "measurement_notify.h"
#include "open_documents.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "recording_message_sink.h"
#include "tab_group_commands.h"
#include "view/scope_frame.h"
#include "view/undo_pane.h"
#include "xlate.h"

namespace kestrix {
namespace {

// The shell with the real main frame and the real image windows.
class ImageFramesTest : public testing::Test {
 protected:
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
    SetImageSaveQuestion([this](const char* key) {
      questions.push_back(key);
      return SaveAnswer::Cancel;
    });
  }
  void TearDown() override {
    SetImageSaveQuestion({});
    state.main_frame.reset();
    StopImageViews(&state);
    OpenImageViews::SetCurrent(nullptr);
  }
  CMainFrame* frame() { return state.main_frame.get(); }
  CScopeView* ViewOf(QWidget* child) {
    auto* scope = qobject_cast<CScopeFrame*>(child);
    return scope ? scope->View() : nullptr;
  }
  QString SavedPicture(const char* name) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    Dib dib = fixtures::Rgb24Filled(40, 30, 10, 20, 30);
    ImageInfo info;
    std::memset(&info, 0, sizeof info);
    EXPECT_NE(Rastio_Save(path.toStdString().c_str(), &dib.header(), &info), 0);
    return path;
  }
  QWidget* NewPicture(NewFrameOptions options = {}) {
    Dib dib = fixtures::Rgb24Filled(400, 300, 1, 2, 3);
    return OpenDibInNewFrame(frame(), dib, std::move(options));
  }

  QTemporaryDir dir;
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
  EXPECT_EQ(state.undo_store->FindUndoHistory(view).steps.size(), 1u);
  EXPECT_TRUE(boxes.shown.empty());
  // The history pane shows the step.
  auto* pane = qobject_cast<CUrImplPane*>(frame()->Pane(kHistoryPane)->widget());
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->Model()->rowCount(), 1);
  EXPECT_EQ(pane->Model()->item(0, 2)->text(), QString::fromUtf8(xlate_string("ids_open")));
  delete child;
  EXPECT_EQ(state.image_views->TypeOf(view), -1);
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
  request.numerator = 2500;  // 250 %
  ZoomRequestEvent event(request);
  QApplication::sendEvent(child, &event);
  EXPECT_EQ(ViewOf(child)->Zoom(), (ZoomRatio{2500, 1000}));
}

TEST_F(ImageFramesTest, CloseAllWithNoToAllClosesModifiedWindowsWithoutAsking) {
  NewPicture();
  NewPicture();
  auto* tabs = new TabGroupCommands(frame());
  tabs->SetSavePrompt([](const std::vector<QWidget*>& unsaved, int* answer) {
    EXPECT_EQ(unsaved.size(), 2u);
    *answer = kSaveAnswerNoToAll;
    return true;
  });
  EXPECT_TRUE(tabs->CloseAll(nullptr));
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
    v->viewport()->render(&target);
    ASSERT_TRUE(v->Cache().valid());
  }
  RefreshImageViews(*state.image_views);
  EXPECT_FALSE(a->Cache().valid());
  EXPECT_FALSE(b->Cache().valid());
  EXPECT_EQ(ChildCommandState(a->parentWidget(), 30780), std::optional<bool>(true));
  a->SetZoom(1, 1);
  EXPECT_EQ(ChildCommandState(a->parentWidget(), 30780), std::optional<bool>(false));  // "&Actual Size" at 100 %
}

TEST_F(ImageFramesTest, ProcessingHooksReachTheUndoStoreAndNewWindows) {
  CScopeView* view = ViewOf(NewPicture());
  const ProcessingHooks& hooks = TheProcessingHooks();
  ASSERT_TRUE(hooks.pushUndoStep && hooks.openDibInNewFrame);
  const Dib changed = fixtures::Rgb24Filled(400, 300, 9, 9, 9);
  EXPECT_EQ(hooks.pushUndoStep(view, "ids_sharpen", changed), 1);
  EXPECT_EQ(state.undo_store->FindUndoHistory(view).steps.size(), 2u);
  hooks.dropLastUndoStep(view);
  EXPECT_EQ(state.undo_store->FindUndoHistory(view).steps.size(), 1u);
  const int before = frame()->TabGroups()->ChildCount();
  EXPECT_TRUE(hooks.openDibInNewFrame(changed));
  EXPECT_EQ(frame()->TabGroups()->ChildCount(), before + 1);
  EXPECT_FALSE(changed.empty());  // the window got a copy
  StopImageViews(&state);
  EXPECT_FALSE(TheProcessingHooks().pushUndoStep);
}

TEST(ImageSaveModified, Table) {
  struct FakeView : SavableView {
    bool picture = false, measurements = false, fromFile = false, saves = true;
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

}  // namespace
}  // namespace kestrix
