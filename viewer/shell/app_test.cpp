/*
 * Runs the program's start-up and shut-down inside the test process and checks what they leave in
 * the AppState, the profile, the files and the main frame. A typical test writes a branding file,
 * adjusts env_ or the profile, calls RunStartup, delivers posted events where a step is queued,
 * and after RunShutdown reads back what was written. Input has to be in place before RunStartup.
 * Tests that start several times make a local AppState for each run, while profile_ and the data
 * folder carry over from one run to the next.
 */
#include "app.h"
#include "app_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <unistd.h>

#include <QAction>
#include <QToolBar>
#include <QDir>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidgetAction>

#include "branding_signer.h"
#include "measurement_panes.h"
#include "camera_pane.h"
#include "camera_nose_dialog.h"
#include "device_change_timers.h"
#include "device_messages.h"
#include "nose_pty.h"
#include "def_option_sheet.h"
#include "modal_helper.h"
#include "main_frame_menus.h"
#include "option_commands.h"
#include "calibration_files.h"
#include "recording_message_sink.h"
#include "splash_window.h"
#include "testdata/test_bitmaps.h"
#include "win/virtual_clock.h"
#include "profile_store.h"
#include "xlate.h"
#include "xlate_qt.h"

#include "startup_fixture.h"

namespace kestrix {
namespace {

// The branding file is not written here. The empty opened_as_, the absent camera library and the
// empty texts show that start-up stopped before those steps.
TEST_F(StartupTest, MissingBrandingEndsWithCodeOneAndNothingElseRuns) {
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_FALSE(r.proceed);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.message, "The exml file is missing.");
  EXPECT_TRUE(opened_as_.isEmpty());
  EXPECT_FALSE(state_.ostrel.has_value());
  EXPECT_TRUE(state_.texts.empty());
  EXPECT_EQ(state_.main_frame, nullptr);
}

TEST_F(StartupTest, BrandingSignedWithAnotherKeyIsCorrupted) {
  WriteBranding("");
  // The file is signed as usual, but start-up gets the public half of a freshly made pair, so the
  // signature does not match.
  env_.branding_keys = PublicBrandingKeys(GenerateBrandingKeys(1024));
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.message, "The exml file is corrupted.");
}

TEST_F(StartupTest, StandardEditionStarts) {
  // The title is marked "de" and the window still shows the product name; AstronomyEdition gives
  // the same value marked "en" and gets it as its title.
  WriteBranding("", "<title><t lang=\"de\" val=\"41004200\"/></title>");
  const StartupResult r = RunStartup(env_, &state_);
  ASSERT_TRUE(r.proceed) << r.message.toStdString();
  ASSERT_NE(state_.main_frame, nullptr);
  EXPECT_EQ(state_.main_frame->windowTitle(), "Kestrix");
  EXPECT_EQ(state_.main_frame->IdlePaneText(), "Kestrix");
  // A first start fills the screen; leaving the maximised state gives the default size.
  EXPECT_TRUE(state_.main_frame->isMaximized());
  // The size is read after leaving the maximised state, because until then it is the screen's.
  state_.main_frame->showNormal();
  EXPECT_EQ(state_.main_frame->size(), QSize(kDefaultWidth, kDefaultHeight));
  EXPECT_EQ(state_.decimal_separator, QLatin1Char(','));
  // 2 GiB. The cast comes before the shift because 2 << 30 does not fit in a 32-bit int.
  EXPECT_EQ(state_.image_memory_budget, uint64_t(2) << 30);
  // The count is asserted first, since the loop uses the same index for kProcessTexts.
  ASSERT_EQ(state_.texts.size(), 29u);
  for (size_t i = 0; i < state_.texts.size(); ++i)
    EXPECT_FALSE(state_.texts[i].isEmpty()) << kProcessTexts[i];
  EXPECT_EQ(state_.texts[0], QString::fromUtf8(xlate_string("ids_mul")));
  EXPECT_EQ(state_.file_formats.front().extension, "raw");
  EXPECT_NE(state_.ostrel->Entry("deBayerV2"), nullptr);
  EXPECT_EQ(state_.ui_style, 0);
  EXPECT_EQ(opened_as_, "Halvane/Kestrix");
}

// Pixels whose channels differ from the golden picture by more than 3 % (8 of 255).
int DifferingPixels(const QImage& a, const QImage& b) {
  // The loops follow the size of a, so b must be as large; the caller asserts equal sizes before
  // calling.
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // The combined condition adds 0 or 1, so a pixel counts once however many of its channels
      // differ. A difference of exactly 8 still passes, and alpha is not looked at.
      differing += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                   std::abs(qBlue(p) - qBlue(q)) > 8;
    }
  return differing;
}

TEST_F(StartupTest, StartupPictureShowsTheMainWindowAsReviewed) {
  WriteBranding("", "");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();  // the posted start-up steps (device list, panes)
  EXPECT_EQ(frame->windowTitle(), "Kestrix");
  QStringList popups;
  for (const QAction* popup : frame->menuBar()->actions()) {
    // Hidden popups stay in the menu bar's action list, so they are filtered out here.
    if (popup->isVisible()) popups << popup->text();
  }
  EXPECT_EQ(popups, (QStringList{"&File", "&View", "&Capture", "&Setup", "&About"}));
  EXPECT_TRUE(frame->MainToolBar()->isVisible());
  EXPECT_FALSE(frame->MainToolBar()->actions().isEmpty());
  const struct {
    int id;
    const char* title;
  } docks[] = {{kCameraPane, "Camera"}, {kFoldersPane, "Folders"}, {kHistoryPane, "Undo/Redo"}};
  for (const auto& d : docks) {
    QDockWidget* pane = frame->Pane(d.id);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), d.title);
    EXPECT_EQ(frame->dockWidgetArea(pane), Qt::LeftDockWidgetArea);
  }
  // tabifiedDockWidgets leaves out the pane it is asked about, so four means a group of five tabs.
  EXPECT_EQ(frame->tabifiedDockWidgets(frame->Pane(kCameraPane)).size(), 4) << "folders, undo, layer and property panes";
  ASSERT_EQ(frame->StatusBar()->PaneCount(), 1);
  EXPECT_EQ(frame->StatusBar()->PaneId(0), 122);
  EXPECT_EQ(frame->IdlePaneText(), "Kestrix");
  // With no image open, the measurement drop-downs are greyed on the toolbar.
  int greyed = 0;
  for (QAction* action : frame->MainToolBar()->actions()) {
    const QString id = action->objectName();
    if (id != "30927" && id != "30849" && id != "30854") continue;  // circle, angle, rectangle
    // The drop-down is a widget inside a QWidgetAction, so it is the widget's own enabled state
    // that is checked.
    auto* holder = qobject_cast<QWidgetAction*>(action);
    ASSERT_NE(holder, nullptr) << id.toStdString();
    EXPECT_FALSE(holder->defaultWidget()->isEnabled()) << id.toStdString();
    ++greyed;
  }
  // Without the count, a toolbar that lacked these three actions would pass the loop unchecked.
  EXPECT_EQ(greyed, 3);

  frame->showNormal();  // the golden picture is of the default size, not the screen's
  QCoreApplication::processEvents();
  const QImage picture = frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Saved before the comparison, so the picture is there to look at when the test fails.
  picture.save(QStringLiteral("startup_window.png"));  // kept beside the test for a person
  const QString golden_path = QString::fromUtf8(KX_SHELL_GOLDEN_DIR) + QStringLiteral("/startup_window.png");
  // In an updating run the new picture replaces the golden one and is loaded again below, so that
  // run compares the picture with itself.
  if (qEnvironmentVariableIntValue("KX_UPDATE_GOLDENS") == 1) {
    ASSERT_TRUE(picture.save(golden_path));
  }
  QImage golden;
  ASSERT_TRUE(golden.load(golden_path)) << "run once with KX_UPDATE_GOLDENS=1 and look at it";
  golden = golden.convertToFormat(QImage::Format_ARGB32);
  // Must hold before DifferingPixels, which reads both pictures at the same coordinates.
  ASSERT_EQ(golden.size(), picture.size());
  // Half a percent of the pixels may differ: a window of 1000 by 800 allows 4000.
  EXPECT_LE(DifferingPixels(picture, golden), picture.width() * picture.height() / 200);
}

TEST_F(StartupTest, MeasurementPanesStartBesideTheUndoPaneAndFollowTheirToggles) {
  WriteBranding("", "");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  QDockWidget* sheet = frame->Pane(kSheetPaneId);
  QDockWidget* layers = frame->Pane(kLayerPaneId);
  QDockWidget* property = frame->Pane(kPropertyPaneId);
  ASSERT_TRUE(sheet && layers && property);
  EXPECT_TRUE(sheet->isHidden()) << "a first start shows the sheet only when asked";
  EXPECT_EQ(frame->dockWidgetArea(sheet), Qt::BottomDockWidgetArea);
  // Like the camera pane's group above, this list names the tabs beside the undo pane, so both
  // panes must be in it.
  const QList<QDockWidget*> tabs = frame->tabifiedDockWidgets(frame->Pane(kHistoryPane));
  EXPECT_TRUE(tabs.contains(layers) && tabs.contains(property));
  EXPECT_FALSE(layers->isHidden());
  EXPECT_FALSE(property->isHidden());
  // The measurement module and the pane owner must refer to the same set of panes.
  EXPECT_EQ(state_.measure.panes, state_.measure_panes->Set());
  for (QDockWidget* pane : {sheet, layers, property}) EXPECT_FALSE(pane->windowIcon().isNull()) << pane->objectName().toStdString();
  int buttons = 0;
  for (QAction* action : state_.measure_panes->measurement->Toolbar().actions()) {
    // Separators are actions too, but have no icon and do not count as buttons.
    if (action->isSeparator()) continue;
    ++buttons;
    EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
  }
  EXPECT_EQ(buttons, 6);

  const struct {
    int command;
    QDockWidget* pane;
  } toggles[] = {{kSheetPaneToggle, sheet}, {kLayerPaneToggle, layers}, {kPropertyPaneToggle, property}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.command);
    QAction* toggle = frame->Action(t.command);
    ASSERT_TRUE(toggle->isEnabled());
    // Taken from the pane itself, so the same steps serve the sheet, which starts hidden, and the
    // two panes that start shown.
    const bool hidden = t.pane->isHidden();
    EXPECT_EQ(toggle->isChecked(), !hidden);
    toggle->trigger();
    EXPECT_EQ(t.pane->isHidden(), !hidden);
    EXPECT_EQ(toggle->isChecked(), hidden);
    // The second trigger puts the pane back, so the cases do not affect each other.
    toggle->trigger();
    EXPECT_EQ(t.pane->isHidden(), hidden);
  }

  // A unit chosen in the toolbar reaches the panes and raises 18.
  std::vector<int> events;
  state_.measure.event_hook = [&events](int event, QWidget*, const void*) { events.push_back(event); };
  // Picks a unit other than the current one, so that the call is a real change: 3 when 2 is
  // current, otherwise 2.
  const int unit = state_.measure.units.CurrentUnit == 2 ? 3 : 2;
  state_.toolbar_sources->SetCurrentUnit(unit);
  EXPECT_EQ(state_.measure.units.CurrentUnit, unit);
  EXPECT_EQ(events, std::vector<int>{18});
  // The hook refers to the local events vector, while state_ lives on after the test body, so it
  // is removed here.
  state_.measure.event_hook = nullptr;
}

TEST_F(StartupTest, AstronomyEdition) {
  WriteBranding("ascom=\"1\"", "<title><t lang=\"en\" val=\"41004200\"/></title>");
  const StartupResult r = RunStartup(env_, &state_);
  ASSERT_TRUE(r.proceed) << r.message.toStdString();
  EXPECT_EQ(state_.main_frame->windowTitle(), "AB");
  EXPECT_EQ(state_.branding.product, "Nightdeck");
  EXPECT_EQ(state_.ui_style, 4);
  // Read without a shut-down, so start-up itself stored the style.
  EXPECT_EQ(profile_.GetProfileInt("Settings", "UIStyle", -1), 4);
  EXPECT_FALSE(state_.branding.gige);
  EXPECT_EQ(state_.file_formats.front().extension, "ser");
  EXPECT_EQ(opened_as_, "Halvane/Nightdeck");  // the settings follow the branding's names
}

TEST_F(StartupTest, MissingCameraLibraryEndsWithItsName) {
  // The branding names a camera library that cannot be found. The message gives its name, and the
  // frame is not made.
  WriteBrandingWithMissingLibrary();
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.message, "libnone.so is missing.");
  EXPECT_EQ(state_.main_frame, nullptr);
}

TEST_F(StartupTest, ShutdownWritesBackAndRemovesThisInstancesTemporaryFolder) {
  WriteBranding("");
  QTemporaryDir temp;
  env_.temp_root = temp.path();
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NE(state_.temp_folder, nullptr);
  // Copied now, because the folder object may not be asked for its path once shut-down has run.
  const QString own = state_.temp_folder->Path();
  EXPECT_TRUE(own.startsWith(temp.path() + QStringLiteral("/Kestrix-%1/").arg(geteuid())));
  // Stands for a second running instance with a folder under the same root; shut-down must leave
  // it alone.
  InstanceTempFolder other(temp.path(), {}, QStringLiteral("Kestrix"));
  // These three values are changed in memory only and are looked for in the profile after
  // shut-down.
  state_.settings.default_ext = "png";
  state_.settings.filename_format = 3;
  state_.file_formats.front().browse = 0;
  RunShutdown(&state_);
  EXPECT_FALSE(QDir(own).exists());
  EXPECT_TRUE(QDir(other.Path()).exists());
  EXPECT_EQ(profile_.GetProfileString("titleext", "ext", ""), "png");
  EXPECT_EQ(profile_.GetProfileInt("Auto", "filenameFormat", -1), 3);
  // The browse flag of a format is stored under the format's extension, here "raw".
  EXPECT_EQ(profile_.GetProfileInt("filefmt", "raw", -1), 0);
}

// Shut-down's hooks run in their order: the save workers before anything is written
// back, the main frame still there while the recent-file list and the outside
// libraries end; a thumbnail loader that does not end in time is left with a log line.
TEST_F(StartupTest, ShutdownStopsWorkersFirstAndWaitsForTheLoaderAtMostFiveSeconds) {
  WriteBranding("");
  for (const bool loader_ends : {true, false}) {
    SCOPED_TRACE(loader_ends);
    // With clearing switched on, the recent-file hook is expected to get a limit of 0.
    profile_.WriteProfileInt("Settings", "ClearRecentFiles", 1);
    // An older value in the store, so that the first hook can tell whether "webp" has been written
    // yet.
    profile_.WriteProfileString("titleext", "ext", "tif");
    // A fresh state for each pass; the hooks below are set after start-up and refer to locals of
    // this pass.
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    state.settings.default_ext = "webp";
    std::vector<std::string> steps;
    state.shutdown.stop_save_workers = [&] {
      // Nothing is written back before the queued images are saved.
      EXPECT_NE(profile_.GetProfileString("titleext", "ext", ""), "webp");
      steps.push_back("save workers");
    };
    // The wait is recorded as text, and the answer tells shut-down whether the loader ended in
    // that time.
    state.shutdown.stop_browser_loader = [&](int wait_ms) {
      steps.push_back("loader " + std::to_string(wait_ms));
      return loader_ends;
    };
    state.shutdown.set_recent_file_limit = [&](int limit) {
      // The recent-file step may still need the frame, so the frame has to outlive this hook.
      EXPECT_NE(state.main_frame, nullptr);
      steps.push_back("recent " + std::to_string(limit));
    };
    state.shutdown.release_outside_libraries = [&] {
      EXPECT_NE(state.main_frame, nullptr);
      steps.push_back("outside");
    };
    // Qt takes a plain function pointer as its handler, so the lambda below cannot capture; a
    // static can be used without that.
    static QStringList warnings;
    // The static survives from the first pass, so its lines have to be dropped before the second.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
          if (type == QtWarningMsg) warnings << text;
        });
    RunShutdown(&state);
    // Put back before the checks, so that later output goes to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(steps, (std::vector<std::string>{"save workers", "loader 5000", "recent 0", "outside"}));
    EXPECT_EQ(profile_.GetProfileString("titleext", "ext", ""), "webp");
    EXPECT_EQ(state.main_frame, nullptr);
    // Other warnings may occur, so just the lines about the loader are counted: none when it
    // ended, one when it did not.
    EXPECT_EQ(warnings.filter(QStringLiteral("thumbnail loader")).size(), loader_ends ? 0 : 1);
  }
}

TEST_F(StartupTest, ClearRecentFilesEmptiesTheStoredListOnlyWhenAsked) {
  WriteBranding("");
  for (const int clear : {0, 1}) {
    SCOPED_TRACE(clear);
    // The first and the last of eight places, so a clearing that stopped early would show in
    // "File8".
    profile_.WriteProfileString(kRecentFileSection, "File1", "/pics/a.jpg");
    profile_.WriteProfileString(kRecentFileSection, "File8", "/pics/h.jpg");
    profile_.WriteProfileInt("Settings", "ClearRecentFiles", clear);
    profile_.WriteProfileInt("Settings", "MaxRecentFiles", 8);  // the limit keeps all eight
    // The AppState is new in each pass while profile_ stays, which is why the entries are written
    // again above.
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    RunShutdown(&state);
    EXPECT_EQ(profile_.GetProfileString(kRecentFileSection, "File1", ""), clear ? "" : "/pics/a.jpg");
    EXPECT_EQ(profile_.GetProfileString(kRecentFileSection, "File8", ""), clear ? "" : "/pics/h.jpg");
  }
}

TEST_F(StartupTest, RecentFileLimitAppliesAtStartup) {
  WriteBranding("");
  // Eight entries are stored, but the limit of 3 set below should keep the first three.
  for (int i = 1; i <= 8; ++i)
    profile_.WriteProfileString(kRecentFileSection, "File" + std::to_string(i), "/pics/" + std::to_string(i));
  profile_.WriteProfileInt("Settings", "MaxRecentFiles", 3);
  AppState state;
  ASSERT_TRUE(RunStartup(env_, &state).proceed);
  ASSERT_TRUE(state.recent_files);
  EXPECT_EQ(state.recent_files->GetLimit(), 3);
  // entry counts from 0 while the stored names count from 1, so entry(2) is "File3".
  EXPECT_EQ(state.recent_files->entry(2), "/pics/3");
  EXPECT_EQ(state.recent_files->entry(3), "");
  state.recent_files->Add("/pics/new");
  RunShutdown(&state);
  EXPECT_EQ(profile_.GetProfileString(kRecentFileSection, "File1", ""), "/pics/new");
  // The new file goes in front and the rest move down: new, 1, 2. "/pics/3" falls out.
  EXPECT_EQ(profile_.GetProfileString(kRecentFileSection, "File3", ""), "/pics/2");
  // An absent value would give the fallback "x", so the empty answer shows that "File4" was
  // overwritten with an empty text.
  EXPECT_EQ(profile_.GetProfileString(kRecentFileSection, "File4", "x"), "");
}

TEST_F(StartupTest, DataFolderFromTheEnvironmentWins) {
  WriteBranding("");
  // An empty folder. The fixture's folder does hold a branding file, so the missing-file message
  // shows that the variable's folder was searched instead.
  QTemporaryDir other;
  qputenv("KESTRIX_DATA_DIR", other.path().toLocal8Bit());
  const StartupResult r = RunStartup(env_, &state_);
  // The environment belongs to the whole process, so the variable is removed before later tests
  // can see it.
  qunsetenv("KESTRIX_DATA_DIR");
  EXPECT_EQ(r.message, "The exml file is missing.");
}

// Single instance: the test plays the first instance (its lock and its server) in
// the user's runtime folder.
class SecondStartTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(runtime_.isValid());
    // Start-up looks for the lock and the server in this folder, so it must be the one the test's
    // lock is in.
    env_.runtime_dir = runtime_.path();
    // Taken before RunStartup is called, which makes the program under test the second instance.
    first_lock_ = TryTakeInstanceLock(runtime_.path());
    ASSERT_NE(first_lock_, nullptr);
  }

  QTemporaryDir runtime_;
  // Declared after runtime_, so it is destroyed first and the lock is released while its folder
  // still exists.
  std::unique_ptr<QLockFile> first_lock_;
};

TEST_F(SecondStartTest, HandsItsOpenableFilesToTheFirstAndEndsWithZero) {
  WriteBranding("");
  QStringList received;
  int brought_forward = 0;
  // Both callbacks refer to locals declared above, so those outlive the server.
  InstanceServer first([&](const QString& p) { received.append(p); }, [&] { ++brought_forward; });
  ASSERT_TRUE(first.Listen(InstanceServerName(runtime_.path())));
  // The first argument is the program's name. Of the other three, notes.xyz has no extension the
  // program opens and must not be handed over.
  env_.arguments = {"kestrix", "/pics/one.jpg", "/pics/notes.xyz", "/pics/two.tif"};
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_FALSE(r.proceed);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_EQ(state_.main_frame, nullptr);
  // The server's callbacks need the event loop, which qWaitFor keeps running until both paths are
  // in or 5 seconds have passed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
  EXPECT_EQ(received, (QStringList{"/pics/one.jpg", "/pics/two.tif"}));
  // The first instance is brought forward once for the whole hand-over, not once for each file.
  EXPECT_EQ(brought_forward, 1);
}

TEST_F(SecondStartTest, EndsWithZeroWhenTheFirstHasNoServer) {
  // The lock is held but nobody listens, so the file cannot be handed over; start-up must still
  // end quietly and not go on as a second instance.
  WriteBranding("");
  env_.arguments = {"kestrix", "/pics/one.jpg"};
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_FALSE(r.proceed);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.message.isEmpty());
}

// Where several instances may run, start-up takes no lock and goes on beside the first.
TEST_F(SecondStartTest, RunsBesideTheFirstWhereSeveralMay) {
  const struct {
    const char* name;
    QByteArray root_attributes;
    QByteArray oem_company;
    const char* system_value;
    QVariant value;
  } cases[] = {
      {"astronomy edition", "ascom=\"1\"", "", nullptr, {}},
      {"hidden mode", "", "", "Magic", 0x5E21C7},
      {"exempt company", "", " company=\"Optiq\"", "SingleInstanceExemptCompany", "Optiq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store in each pass, so a value from an earlier case cannot be what lets the program
    // run.
    MemoryProfileStore system;
    // The type of the QVariant selects the kind of write; the first case has no name for a value
    // and writes nothing.
    if (c.system_value && c.value.typeId() == QMetaType::Int)
      system.WriteProfileInt("SYSTEM", c.system_value, c.value.toInt());
    else if (c.system_value)
      system.WriteProfileString("SYSTEM", c.system_value, c.value.toString().toStdString());
    env_.system = &system;
    // An empty company attribute leaves out the whole oem element.
    WriteBranding(c.root_attributes, c.oem_company.isEmpty() ? QByteArray() : "<oem" + c.oem_company + "/>");
    AppState state;
    const StartupResult r = RunStartup(env_, &state);
    EXPECT_TRUE(r.proceed) << r.message.toStdString();
    // Both stay null although a runtime folder is set, so the test's own lock was not in the way.
    EXPECT_EQ(state.instance_lock, nullptr);
    EXPECT_EQ(state.instance_server, nullptr);
  }
}

TEST_F(StartupTest, FirstInstanceHoldsTheLockAndServesItsMainFrame) {
  WriteBranding("");
  QTemporaryDir runtime;
  env_.runtime_dir = runtime.path();
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  EXPECT_NE(state_.instance_lock, nullptr);
  // While the program holds the lock, a second attempt in the same folder gets null.
  EXPECT_EQ(TryTakeInstanceLock(runtime.path()), nullptr);
  QStringList requested;
  // Listens to the frame's signal beside the frame's own handler, so the path can be checked as it
  // arrived.
  QObject::connect(state_.main_frame.get(), &CMainFrame::CopyDataOpenRequested,
                   [&](const QString& p) { requested.append(p); });
  // Has to exist before the file is handed over, because the frame reports the missing file
  // through a message box.
  RecordingMessageSink sink;
  EXPECT_TRUE(HandOverFiles(InstanceServerName(runtime.path()), {"/pics/three.png"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !requested.isEmpty(); }, 5000));
  EXPECT_EQ(requested, QStringList{"/pics/three.png"});
  // The frame opens what it was handed: a missing file is reported.
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].text, xlate_qstring("ids_filenofound") + "\n/pics/three.png");
  RunShutdown(&state_);
  // Shut-down gave the lock back, so the same call that failed above now succeeds.
  EXPECT_NE(TryTakeInstanceLock(runtime.path()), nullptr);
}

// The splash picture beside the branding; start-up's outside libraries take the time
// the case gives on the virtual clock.
TEST_F(StartupTest, SplashClosesAtTheEndOfALongStartOrTwoSecondsAfterTheFrameShows) {
  WriteBranding("");
  ASSERT_TRUE(testing::WriteFile(dir_.filePath(QStringLiteral("share/kestrix/kestrix.dis")),
                                 ScrambleSplashPicture(testing::MakeBmp(300, 20), testing::kKey)));
  // One start longer than the two seconds and one shorter, so both ways of closing the splash are
  // taken.
  for (const uint64_t startup_ms : {3000u, 1000u}) {
    SCOPED_TRACE(startup_ms);
    // A new virtual clock for each pass; time moves by the call in the hook, so the test does not
    // really wait.
    win::VirtualClockScope clock;
    CSplashWnd* seen = nullptr;
    env_.init_outside_libraries = [&] {
      // The hook runs in the middle of start-up, when the splash should be on screen; the pointer
      // is compared again later.
      seen = CSplashWnd::Current();
      // Milliseconds times a million are nanoseconds: 3000 becomes 3,000,000,000.
      clock->Advance(startup_ms * 1000000);
    };
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->size(), QSize(300, 20));
    EXPECT_TRUE(state.main_frame->isVisible());
    // Carries out pending deleteLater calls now, so a splash closed that way is gone before
    // Current is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (startup_ms >= 2000) {
      EXPECT_EQ(CSplashWnd::Current(), nullptr);
    } else {
      ASSERT_EQ(CSplashWnd::Current(), seen);
      EXPECT_TRUE(seen->isVisible());
      EXPECT_TRUE(seen->CloseTimer().isActive());
      // After a start of one second the splash stays for a full 2000 ms from then on; the second
      // already spent is not taken off.
      EXPECT_EQ(seen->CloseTimer().interval(), 2000);
    }
    RunShutdown(&state);
    // Shut-down must remove a splash whose timer has not run out yet.
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
  }
}

TEST_F(StartupTest, NoSplashForAShortPictureOrWhenSwitchedOff) {
  WriteBranding("");
  const QString path = dir_.filePath(QStringLiteral("share/kestrix/kestrix.dis"));
  const struct {
    const char* name;
    testing::Bytes file;
    int switch_value;
  } cases[] = {
      {"27 bytes", testing::Bytes(27, 1), 1},
      {"rows that do not fit", ScrambleSplashPicture([] {
         testing::Bytes bmp = testing::MakeBmp(300, 20);
         // Offset 22 of a BMP file holds the height. It now claims 21 rows while the data has 20.
         testing::Put32(bmp, 22, 21);
         return bmp;
       }(), testing::kKey), 1},
      {"switched off", ScrambleSplashPicture(testing::MakeBmp(300, 20), testing::kKey), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing::WriteFile(path, c.file));
    // Written in each pass, because profile_ keeps the value of the case before.
    profile_.WriteProfileInt("Settings", "SplashWnd", c.switch_value);
    // Starts as true, so the test also fails if the hook is not called at all.
    bool splash_seen = true;
    env_.init_outside_libraries = [&] { splash_seen = CSplashWnd::Current() != nullptr; };
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    EXPECT_FALSE(splash_seen);
    RunShutdown(&state);
  }
}

// The device list through the capture engine: the simulated camera, and no change on a
// second refresh.
TEST_F(StartupTest, RefreshDeviceListFindsTheSimulatedCamera) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  // A list of the test's own, empty at first, so finding the camera counts as a change.
  std::vector<CaptureDeviceEntry> list;
  EXPECT_TRUE(RefreshDeviceList(list, state_.branding.device_names, EngineDeviceSource()));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].display_name, "SIMCMOS");
  EXPECT_EQ(list[0].kind, 1);
  // The engine is asked again and gives the same id and name, which answers false.
  EXPECT_FALSE(RefreshDeviceList(list, state_.branding.device_names, EngineDeviceSource()));
  RunShutdown(&state_);
  // The list still holds the camera while the engine now gives nothing, so going from one entry to
  // none is a change.
  EXPECT_TRUE(RefreshDeviceList(list, state_.branding.device_names, EngineDeviceSource())) << "the engine is down";
  EXPECT_TRUE(list.empty());
}

// The test runs with OSTREL_SIMULATE=SIMCMOS (the camera library reads it once).
TEST_F(StartupTest, SimulatedCameraIsInTheDeviceListAndShutDownStopsTheEngine) {
  // Stops the test at once when the variable is missing, since the device checks below would then
  // fail for another reason.
  ASSERT_EQ(qgetenv("OSTREL_SIMULATE"), "SIMCMOS");
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  // This is the list start-up filled by itself; the test makes no refresh call.
  ASSERT_EQ(state_.devices.size(), 1u);
  EXPECT_FALSE(state_.devices[0].first.isEmpty());
  EXPECT_EQ(state_.devices[0].second, "SIMCMOS");
  RunShutdown(&state_);
  EXPECT_EQ(vgrab_enum_device(), nullptr);  // the engine is down
}

// The measurement settings are read before the main frame is made (its boxes list the
// user's units and objectives), their events reach the frame, and exit writes them.
TEST_F(StartupTest, MeasurementSettingsStartBeforeTheFrameAndAreWrittenAtExit) {
  WriteBranding("");
  const auto path = [this](const char* extension) {
    return GetAppDataFilePath(env_.data_home, QStringLiteral("Halvane"), QStringLiteral("Kestrix"),
                              QString::fromLatin1(extension));
  };
  const auto unit = [](const char* name, const char* symbol, double ratio) {
    return UnitEntry{.kind = 0, .inUse = 1, .ratio = ratio, .name = QString::fromUtf8(name),
                     .abbreviation = QString::fromUtf8(symbol), .key = QString::fromUtf8(symbol)};
  };
  UnitSettings earlier;
  FillBuiltInUnitTexts(earlier);
  // A unit of the user's own behind the built-in ones, so the toolbar's box must list it last.
  earlier.table[10] = unit("Furlong", "fur", 1 / 201.168);
  // The unit and nosepiece files are written before RunStartup, which is where they are read.
  ASSERT_TRUE(SaveUnitsFile(earlier, path("unit"), nullptr));
  ASSERT_TRUE(SaveNosepieceFile(
      NosepieceTable{QStringLiteral("COM3"), "orlin", true, {{4e6, QStringLiteral("10x"), QStringLiteral("mm")}}},
      path("jnose"), nullptr));
  // Selects the first objective, so the calibration box must start on "10x".
  profile_.WriteProfileInt("Settings", "CurNose", 0);

  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  EXPECT_TRUE(state_.measure.started);
  QComboBox* units = state_.main_frame->Toolbar()->Combo(kCmdUnitCombo);
  QComboBox* calibration = state_.main_frame->Toolbar()->Combo(kCmdCalibrationCombo);
  // Both boxes are used through their pointers below, so the test stops here if one is absent.
  ASSERT_TRUE(units && calibration);
  EXPECT_EQ(units->itemText(units->count() - 1), QStringLiteral("Furlong (fur)"));
  EXPECT_EQ(calibration->itemText(0), QStringLiteral("10x"));
  EXPECT_EQ(calibration->currentIndex(), 0);

  // Event 17 through the hook: the frame refills its unit box.
  state_.measure.units.table[11] = unit("League", "lea", 1 / 4828.032);
  state_.measure.Raise(kUnitsChangedEvent);
  EXPECT_EQ(units->itemText(units->count() - 1), QStringLiteral("League (lea)"));

  // Changed in memory only, so finding them later proves that shut-down wrote them.
  state_.measure.defaults.Decimal = 5;
  state_.measure.units.CurrentUnit = 11;
  RunShutdown(&state_);
  // Loaded into new settings, so the values can come from the file alone and not from state_.
  UnitSettings later;
  LoadUnitsFile(later, path("unit"), nullptr);
  EXPECT_EQ(later.CurrentUnit, 11);
  EXPECT_EQ(later.table[11].name, QStringLiteral("League"));
  EXPECT_EQ(profile_.GetProfileInt("layerdll", "Decimal", -1), 5);
  // The number of decimals alone could come from another write; the list's column order shows that
  // the layout was stored too.
  EXPECT_TRUE(profile_.GetProfileBinary("layerdll", "MeasureListOrder").has_value());
  EXPECT_EQ(profile_.GetProfileInt("Settings", "CurNose", -1), 0);
}

// The measurement commands of the real main frame open the options sheet on their
// pages: "Measurement..." at the end of Setup on the general page, the unit and angle
// unit commands on theirs.
TEST_F(StartupTest, MeasurementCommandsOpenTheOptionSheetOnTheirPages) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QCoreApplication::processEvents();
  QMenu* setup = frame->menuBar()->actions().at(kSetupPosition)->menu();
  ASSERT_NE(setup, nullptr);
  // The same QAction object is expected in the menu and in the frame's command table, not just an
  // equal text.
  EXPECT_EQ(setup->actions().last(), frame->Action(kCmdMeasurementOptions));
  const struct {
    int command;
    int page;
  } cases[] = {{kCmdMeasurementOptions, kGeneralOptions}, {kCmdUnitOptions, kLengthUnitOptions},
               {kCmdAngleUnit, kAngleUnitOptions}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Stays at -1 when no options sheet opens, and -1 matches none of the pages.
    int shown = -1;
    QWidget* parent = nullptr;
    // Set up again for each command and before its trigger, because the dialog is handled while
    // trigger is still running.
    WhenModalOpens([&](QDialog* dialog) {
      if (auto* sheet = qobject_cast<CDefOptionSheet*>(dialog)) {
        shown = sheet->ActivePage();
        parent = sheet->parentWidget();
      }
      // Closes whatever dialog came up, even an unexpected one, so that trigger can return.
      dialog->reject();
    });
    frame->Action(c.command)->trigger();
    EXPECT_EQ(shown, c.page);
    EXPECT_EQ(parent, frame);
  }
  RunShutdown(&state_);
}

// A nosepiece table that becomes configured (or stops being) builds the camera pane's
// groups anew and clears a rebuild the preferences asked for; the preferences hide by
// default the camera sections the branding hides.
TEST_F(StartupTest, TheNosepieceTableRebuildsTheCameraPane) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  auto* pane = qobject_cast<camera::CCameraPane*>(state_.main_frame->Pane(kCameraPane)->widget());
  ASSERT_NE(pane, nullptr);
  QEvent sidebarChanged{QEvent::Type(camera::kSidebarChangedMessage)};
  // Delivers the message of changed preferences straight to the pane, which puts it into the state
  // that waits for a rebuild.
  QCoreApplication::sendEvent(pane, &sidebarChanged);
  ASSERT_TRUE(pane->ForceRebuild());
  // Start-up may have found no table; an empty one then stands for the unchanged state.
  NosepieceTable same = state_.measure.nosepiece.table.value_or(NosepieceTable{});
  ASSERT_TRUE(ApplyNosepieceTable(state_.measure, same));  // nothing changed: no rebuild
  EXPECT_TRUE(pane->ForceRebuild());
  NosepieceTable configured{QStringLiteral("COM3"), "orlin", true, {{4e6, QStringLiteral("10x"), QStringLiteral("mm")}}};
  // Made before the table is applied, because opening the port already reports its failure through
  // a box.
  RecordingMessageSink sink;
  ApplyNosepieceTable(state_.measure, configured);
  // The changed table built the groups anew, which also settled the rebuild asked for above.
  EXPECT_FALSE(pane->ForceRebuild());
  // The new group opens the table's port at once; this machine has none of that name.
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Warning);
  EXPECT_TRUE(sink.shown[0].text.contains(QStringLiteral("COM3"))) << sink.shown[0].text.toStdString();
  RunShutdown(&state_);
}

// The program's nosepiece: a new active table opens its port (here a terminal whose
// other end is the test), an objective chosen in the toolbar's list turns the
// nosepiece, and a device arrival reopens a closed port without a word.
TEST_F(StartupTest, TheNosepieceGroupFollowsTheTableTheToolbarAndArrivals) {
  // Made first, since the table needs the name of its terminal as the port.
  camera::testing::NosePty pty;
  ASSERT_TRUE(pty.Ready());
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  auto* pane = qobject_cast<camera::CCameraPane*>(state_.main_frame->Pane(kCameraPane)->widget());
  ASSERT_NE(pane, nullptr);
  RecordingMessageSink sink;
  NosepieceTable configured{QString::fromStdString(pty.Name()), "orlin", true,
                            {{4e6, QStringLiteral("10x"), QStringLiteral("mm")},
                             {1.6e7, QStringLiteral("40x"), QStringLiteral("mm")}}};
  ApplyNosepieceTable(state_.measure, configured);
  auto* nose = dynamic_cast<camera::CCameraNoseDlg*>(pane->Dialog("CCameraNoseDlg"));
  ASSERT_TRUE(nose != nullptr && nose->HasWindow());
  ASSERT_TRUE(nose->PortOpen());
  // Opening the port sends the report command. Reading it here also takes it out of the terminal,
  // so the next read sees just the move.
  EXPECT_EQ(pty.Read(camera::kNoseCommandSize), camera::testing::Text(camera::NoseReportCommand()));
  state_.toolbar_sources->SetCurrentObjective(1);
  // The toolbar counts objectives from 0 and the nosepiece its positions from 1, so objective 1
  // turns it to 2.
  EXPECT_EQ(pty.Read(camera::kNoseCommandSize), camera::testing::Text(camera::NoseMoveCommand(2)));
  nose->ClosePort();
  nose->OnTimer1();  // ready, as after the first second
  // Closed once more after the timer step, so an open port below must come from the arrival.
  nose->ClosePort();
  // postEvent takes ownership of the message, which therefore has to be made with new.
  QCoreApplication::postEvent(state_.main_frame.get(), new FrameMessage(kRefreshDeviceList, kArrivalTimer));
  QCoreApplication::sendPostedEvents(state_.main_frame.get());
  EXPECT_TRUE(nose->PortOpen());
  EXPECT_EQ(pty.Read(camera::kNoseCommandSize), camera::testing::Text(camera::NoseReportCommand()));
  // Closing and reopening the port told the user nothing.
  EXPECT_TRUE(sink.shown.empty());
  RunShutdown(&state_);
}

// A damaged settings file is kept aside and named in one warning once the main
// window is up, not during start-up.
TEST_F(StartupTest, RefusedSettingsFilesAreNamedInOneWarningAfterTheWindowShows) {
  WriteBranding("");
  const auto path = [this](const char* extension) {
    return GetAppDataFilePath(env_.data_home, QStringLiteral("Halvane"), QStringLiteral("Kestrix"),
                              QString::fromLatin1(extension));
  };
  for (const char* extension : {"unit", "jco"}) {
    QFile f(path(extension));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 40 equal bytes are not a valid settings file. The QFile closes at the end of the pass,
    // so both files are complete before start-up reads them.
    f.write(QByteArray(40, 'x'));
  }
  RecordingMessageSink sink;
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  // The warning is only queued so far; the next call delivers it, with the frame already there as
  // its parent.
  EXPECT_TRUE(sink.shown.empty());
  QCoreApplication::processEvents();
  // Two files were refused, but one box names both.
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_EQ(sink.shown[0].parent, state_.main_frame.get());
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Warning);
  for (const char* extension : {"unit", "jco"}) {
    EXPECT_TRUE(sink.shown[0].text.contains(path(extension) + QStringLiteral(".bad"))) << extension;
    EXPECT_TRUE(QFile::exists(path(extension) + QStringLiteral(".bad"))) << extension;
  }
  // A second round of events shows that the warning does not come back.
  QCoreApplication::processEvents();
  EXPECT_EQ(sink.shown.size(), 1u);
  RunShutdown(&state_);
}

// Forwards to another store and tells of each write, so a test sees their order.
class WatchedStore final : public ProfileStore {
 public:
  // Keeps a reference, so the inner store must outlive this one.
  explicit WatchedStore(ProfileStore& inner) : inner_(inner) {}
  // Called before the write or deletion reaches the inner store, so a hook sees the state just
  // before it. Reads are not reported, and the hook may be left empty.
  std::function<void(std::string_view section, std::string_view value)> on_write;

  int GetProfileInt(std::string_view s, std::string_view v, int fallback) const override {
    return inner_.GetProfileInt(s, v, fallback);
  }
  std::string GetProfileString(std::string_view s, std::string_view v, std::string_view fallback) const override {
    return inner_.GetProfileString(s, v, fallback);
  }
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view s, std::string_view v) const override {
    return inner_.GetProfileBinary(s, v);
  }
  bool WriteProfileInt(std::string_view s, std::string_view v, int data) override {
    Tell(s, v);
    return inner_.WriteProfileInt(s, v, data);
  }
  bool WriteProfileString(std::string_view s, std::string_view v, std::string_view data) override {
    Tell(s, v);
    return inner_.WriteProfileString(s, v, data);
  }
  bool WriteProfileBinary(std::string_view s, std::string_view v, const std::vector<uint8_t>& data) override {
    Tell(s, v);
    return inner_.WriteProfileBinary(s, v, data);
  }
  bool DeleteProfileValue(std::string_view s, std::string_view v) override {
    Tell(s, v);
    return inner_.DeleteProfileValue(s, v);
  }

 private:
  void Tell(std::string_view s, std::string_view v) {
    // Calling an empty std::function throws, so a store without a hook has to skip the call.
    if (on_write) on_write(s, v);
  }
  ProfileStore& inner_;
};

// Exit writes the units file first, then the measurement defaults ending with the
// list's column layout, then the current objective.
TEST_F(StartupTest, ShutDownWritesTheMeasurementSettingsInOrder) {
  WriteBranding("");
  WatchedStore watched(profile_);
  // Whatever names start-up asks for, it gets the watched store, so the writes made through it are
  // seen.
  env_.open_profile = [&watched](const QString&, const QString&) -> ProfileStore* { return &watched; };
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  const QString units = GetAppDataFilePath(env_.data_home, QStringLiteral("Halvane"), QStringLiteral("Kestrix"),
                                           QStringLiteral("unit"));
  // The file must not exist yet, or its presence during shut-down would prove nothing.
  ASSERT_FALSE(QFile::exists(units));
  std::vector<std::string> writes;
  bool units_before_defaults = false;
  // Set after start-up, so the writes made while starting are not recorded.
  watched.on_write = [&](std::string_view section, std::string_view value) {
    // Looks for the units file at the moment of the first recorded write. Had "CurNose" come
    // first, writes would not be empty and the flag would stay false.
    if (section == "layerdll" && writes.empty()) units_before_defaults = QFile::exists(units);
    if (section == "layerdll" || value == "CurNose") writes.emplace_back(value);
  };
  RunShutdown(&state_);
  EXPECT_TRUE(units_before_defaults);
  // Guards the next line, which steps back four places from the end.
  ASSERT_GE(writes.size(), 4u);
  const std::vector<std::string> tail(writes.end() - 4, writes.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"MeasureListOrder", "MeasureListVisible", "MeasureListWidth", "CurNose"}));
  // Being last in the tail does not rule out an earlier write of the objective, so its count is
  // checked as well.
  EXPECT_EQ(std::ranges::count(writes, std::string("CurNose")), 1);
}

TEST_F(StartupTest, TheAstronomyEditionHasNoMeasurementModule) {
  WriteBranding("ascom=\"1\"");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  EXPECT_FALSE(state_.measure.started);
  EXPECT_FALSE(state_.measure.nosepiece.table.has_value());
  RunShutdown(&state_);
  // The fallback comes back, so shut-down stored no measurement values for a module that was not
  // started.
  EXPECT_EQ(profile_.GetProfileInt("layerdll", "Decimal", -1), -1);
  EXPECT_EQ(profile_.GetProfileInt("Settings", "CurNose", -1), -1);
  // The path uses the edition's own product name, since the files follow the branding.
  EXPECT_FALSE(QFile::exists(GetAppDataFilePath(env_.data_home, QStringLiteral("Halvane"), QStringLiteral("Nightdeck"),
                                                QStringLiteral("unit"))));
}

TEST(CaptureEngineRecord, FollowsTheEditionAndTheBranding) {
  // The first three columns after the two inputs are separate rules: gain is on when either the
  // setting or the edition asks for it, while the sibling, network and UVC flags are off in the
  // astronomy edition.
  const struct {
    bool astro;
    bool rgb_setting;
    uint32_t astronomy, rgb_gain, sibling, network, uvc;
  } cases[] = {
      {false, false, 0, 0, 1, 1, 1},
      {false, true, 0, 1, 1, 1, 1},
      {true, false, 1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Branding b;
    b.astro_edition = c.astro;
    ApplyBrandingDefaults(&b);
    // Runs after the defaults, so the edition's rules can override what ApplyBrandingDefaults set.
    if (c.astro) ApplyAstroEditionRules(&b);
    // Set after both calls, so that neither can overwrite the two values the record must carry
    // over.
    b.uvc_sam = 0x1234;
    b.enum_name = true;
    CaptureEngineRecord r;
    FillCaptureEngineRecord({&b, c.rgb_setting, "/lib/libostrel.so", "/lib/libvarnix.so", nullptr}, &r);
    EXPECT_EQ(r.record.registry_root, 0xFFFFFFFF80000001ull);
    EXPECT_STREQ(r.record.product, c.astro ? "Nightdeck" : "Kestrix");
    EXPECT_STREQ(r.record.company, "Halvane");
    EXPECT_STREQ(r.record.camera_library, "/lib/libostrel.so");
    // The nine message numbers are compared as one list, so their order in the record counts as
    // well.
    EXPECT_EQ(std::vector<uint32_t>(r.record.messages, r.record.messages + 9),
              (std::vector<uint32_t>{1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164}));
    EXPECT_EQ(r.record.astronomy_edition, c.astronomy);
    EXPECT_EQ(r.record.rgb_gain, c.rgb_gain);
    EXPECT_EQ(r.record.sibling_enabled, c.sibling);
    EXPECT_EQ(r.record.network_cameras, c.network);
    EXPECT_EQ(r.record.uvc_devices, c.uvc);
    EXPECT_EQ(r.record.uvc_sample, 0x1234u);
    EXPECT_EQ(r.record.enumerate_by_name, 1u);
    EXPECT_EQ(r.record.demosaic_callback, nullptr);
    EXPECT_NE(r.record.wait_callback, nullptr);
  }
}

// What start-up posts to the main frame for the handlers that come later.
class PostedMessages : public QObject {
 public:
  std::vector<std::pair<int, uint64_t>> seen;

 protected:
  // Notes the event and returns false, so that it still reaches the frame.
  bool eventFilter(QObject*, QEvent* e) override {
    // Types from QEvent::User upwards are taken to be FrameMessage objects for the cast below, so
    // the filter belongs on an object that gets no other custom events.
    if (e->type() >= QEvent::User)
      seen.emplace_back(int(e->type()), static_cast<FrameMessage*>(e)->wparam);
    return false;
  }
};

TEST_F(StartupTest, PostsTheDeviceListThePanesAndTheDatabaseConnection) {
  WriteBranding("");
  // With both settings on, two more messages are expected: one between the two usual ones and one
  // at the end.
  const struct {
    int camera_pane, auto_connect;
    std::vector<std::pair<int, uint64_t>> posted;
  } cases[] = {
      {0, 0, {{1426, 0}, {1927, 0xFFFFFFFF}}},
      {1, 1, {{1426, 0}, {1927, 407}, {1927, 0xFFFFFFFF}, {1170, 0}}},
  };
  for (const auto& c : cases) {
    profile_.WriteProfileInt("Settings", "StartupCameraPane", c.camera_pane);
    profile_.WriteProfileInt("Db", "AutoConnect", c.auto_connect);
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    PostedMessages posted;
    // Installed after RunStartup and still in time, because the posted messages wait in the queue
    // until the next line sends them.
    state.main_frame->installEventFilter(&posted);
    QCoreApplication::sendPostedEvents(state.main_frame.get());
    // Compares type, parameter and order together.
    EXPECT_EQ(posted.seen, c.posted);
    RunShutdown(&state);
  }
}

TEST_F(StartupTest, DockingLayoutIsKeptBetweenRunsUnlessItNoLongerFits) {
  WriteBranding("");
  // One whole run of the program. It answers whether the histogram pane was shown right after
  // start-up, before before_exit could change it.
  const auto run = [&](const std::function<void(CMainFrame&)>& before_exit) {
    AppState state;
    EXPECT_TRUE(RunStartup(env_, &state).proceed);
    const bool histogram_shown = !state.main_frame->Pane(kHistogramPane)->isHidden();
    // Runs before shut-down, so a change made here is part of the layout that is saved.
    if (before_exit) before_exit(*state.main_frame);
    RunShutdown(&state);
    return histogram_shown;
  };
  // The pane is hidden at first and shown just before exit, which the following run must find
  // again.
  EXPECT_FALSE(run([](CMainFrame& f) { f.Pane(kHistogramPane)->show(); }));  // first run
  EXPECT_TRUE(run(nullptr));                                                // kept
  // The same number as kResetLayoutValue (305419896), which OnResetLayout stores when the user
  // agrees.
  profile_.WriteProfileInt("Ui", "ResetLayout", 0x12345678);
  EXPECT_FALSE(run(nullptr));  // reset asked for: a first run again
}

// The per-user calibration files: the table is read at start-up and written at exit
// (standard edition), the target list read (astronomy edition).
TEST_F(StartupTest, MagnificationFileIsReadAtStartAndWrittenAtExit) {
  WriteBranding("");
  const std::string path = CalibrationFilePath({env_.data_home, "Halvane", "Kestrix"}, "magn");
  ASSERT_FALSE(path.empty());
  MagnificationTable stored;
  // Gives the rows "x0", "x1" and "x2" with 0.5, 1.0 and 1.5.
  for (int i = 0; i < 3; ++i) stored.Set(i, u"x" + std::u16string(1, char16_t(u'0' + i)), 0.5 * (i + 1), u"um");
  // Row 1 is stored as the current one, which start-up must take over along with the rows.
  ASSERT_TRUE(WriteMagnificationFile(stored, 1, path));
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  EXPECT_EQ(state_.magnifications.Count(), 3);
  EXPECT_EQ(state_.magnifications.current, 1);
  EXPECT_EQ(state_.magnifications.Name(2), u"x2");
  // Adds a fourth row and makes it current, so the file read back must differ from the one stored
  // above.
  state_.magnifications.Set(3, u"new", 4.0, u"mm");
  state_.magnifications.current = 3;
  RunShutdown(&state_);
  // An empty table, so its contents can come from the file alone.
  MagnificationTable back;
  ReadMagnificationFile(back, path);
  EXPECT_EQ(back.Count(), 4);
  EXPECT_EQ(back.current, 3);
  EXPECT_EQ(back.Name(3), u"new");
}

TEST_F(StartupTest, StartThatEndsEarlyLeavesTheMagnificationFileAlone) {
  WriteBrandingWithMissingLibrary();
  const std::string path = CalibrationFilePath({env_.data_home, "Halvane", "Kestrix"}, "magn");
  MagnificationTable stored;
  stored.Set(0, u"kept", 1.0, u"um");
  ASSERT_TRUE(WriteMagnificationFile(stored, 0, path));
  ASSERT_FALSE(RunStartup(env_, &state_).proceed);
  // Shut-down runs on a state whose start broke off. Its table was not filled, and writing it
  // would replace the user's row with nothing.
  RunShutdown(&state_);
  MagnificationTable back;
  ReadMagnificationFile(back, path);
  EXPECT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Name(0), u"kept");
}

TEST_F(StartupTest, AstronomyTargetsComeFromTheirFileElseTheDefaults) {
  const TargetNames own = {u"M31", u"M42", u"NGC 7000"};
  for (const bool with_file : {true, false}) {
    SCOPED_TRACE(with_file);
    WriteBranding("ascom=\"1\"");
    const std::string tgt = CalibrationFilePath({env_.data_home, "Halvane", "Nightdeck"}, "tgt");
    // The first pass leaves its changed list in this file, so without the removal the second pass
    // would read "Sun" and not the defaults.
    QFile::remove(QString::fromStdString(tgt));
    if (with_file) {
      ASSERT_TRUE(WriteTargetFile(tgt, own));
    }
    AppState state;
    ASSERT_TRUE(RunStartup(env_, &state).proceed);
    EXPECT_EQ(state.targets.names(), with_file ? own : DefaultTargetNames());
    // The list is bound to its file: a change is written there.
    EXPECT_TRUE(state.targets.SetTargetList({u"Sun"}));
    // Read back before shut-down, so the change itself must have written the file.
    TargetNames read;
    EXPECT_TRUE(ReadTargetFile(tgt, &read));
    EXPECT_EQ(read, TargetNames{u"Sun"});
    RunShutdown(&state);
  }
  // The astronomy edition keeps no magnification file.
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("data/Halvane/Nightdeck/kestrix.magn"))));
}

}  // namespace
}  // namespace kestrix
