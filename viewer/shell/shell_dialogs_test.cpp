// The program's commands reach the preferences sheet on their pages, the about box,
// and the install command of message 1165.
#include "shell_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "about_box.h"
#include "frame_live_commands.h"
#include "live_frame_fakes.h"
#include "app.h"
#include "main_frame_menus.h"
#include "profile_store.h"
#include "recording_message_sink.h"
#include "verified_package_fixture.h"

namespace kestrix {
namespace {

struct Program {
  explicit Program(bool astronomy) {
    state.branding.astro_edition = astronomy;
    state.branding.product = QStringLiteral("Kestrix");
    state.branding.company = QStringLiteral("Halvane");
    state.branding.version = QStringLiteral("4.12.1.20250304");
    state.profile = &profile;
    state.recent_files = std::make_unique<RecentFileListEx>(profile);
    MainFrameOptions options;
    options.edition = astronomy ? Edition::kAstronomy : Edition::kStandard;
    state.main_frame = std::make_unique<CMainFrame>(state.branding, QStringLiteral("en"), options);
  }
  MemoryProfileStore profile;
  AppState state;
};

// Runs `open`, and answers what the modal dialog it showed was, closing it.
template <class Dialog, class Look>
void WithModal(const std::function<void()>& open, const Look& look) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    look(*dialog);
    dialog->reject();
  });
  open();
  EXPECT_TRUE(seen);
}

TEST(ShellDialogs, CommandsOpenThePreferencesOnTheirPages) {
  struct Case {
    bool astronomy;
    int grid, misc;
  };
  for (const Case& c : {Case{false, 4, 7}, Case{true, 5, 8}}) {
    Program p(c.astronomy);
    ShellDialogs dialogs(p.state, nullptr);
    struct Opening {
      std::function<void()> open;
      int page;
    };
    const Opening openings[] = {
        {[&] { p.state.main_frame->Action(kPreferencesCommand)->trigger(); }, 0},
        {[&] { p.state.main_frame->Action(kGridSettingsCommand)->trigger(); }, c.grid},
        {[&] { dialogs.OpenMiscPreferences(); }, c.misc},
    };
    for (const Opening& o : openings) {
      WithModal<CPreferencesSheet>(o.open, [&](CPreferencesSheet& sheet) {
        EXPECT_EQ(sheet.ActivePage(), o.page);
        EXPECT_EQ(sheet.parentWidget(), p.state.main_frame.get());
        // The shell's own pages are there, not their titles only.
        EXPECT_NE(qobject_cast<CMiscPage*>(sheet.Page(c.misc)), nullptr);
      });
    }
  }
}

TEST(ShellDialogs, AboutAndMessage1165ShowTheVerifiedPackage) {
  update_fixture::VerifiedPackageFixture f("shell_dialogs_test");
  auto& store = f.store;

  Program p(false);
  ShellDialogs dialogs(p.state, &f.client);
  WithModal<CAboutDlg>([&] { p.state.main_frame->Action(kCmdAbout)->trigger(); }, [&](CAboutDlg& about) {
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kestrix"));
    EXPECT_EQ(about.ControlText(1141), QStringLiteral("Halvane Kestrix"));
    EXPECT_TRUE(about.Control(1092)->isHidden());  // nothing ready
  });

  update_fixture::UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "open");
  RecordingMessageSink sink;
  QCoreApplication::postEvent(p.state.main_frame.get(), new QEvent(EventRunSetup));
  QCoreApplication::processEvents();
  EXPECT_TRUE(recorder.opened.empty());  // no record: nothing shown
  f.RecordReady();
  QCoreApplication::postEvent(p.state.main_frame.get(), new QEvent(EventRunSetup));
  QCoreApplication::processEvents();
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(recorder.opened.size(), 1u);
  EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(QString::fromStdString(f.folder)));
  EXPECT_EQ(sink.shown.size(), 1u);
  EXPECT_FALSE(store->stored);  // shown once, then forgotten
}

// The miscellaneous page's live settings reach the current live window: none while
// no live window runs, that window's engine and temperature pane while one does.
TEST(ShellDialogs, TheMiscPagesLiveSettingsReachTheCurrentLiveWindow) {
  Program p(false);
  Log log;
  FakePane pane(log);
  FakeLive live(log);
  auto* commands = new FrameLiveCommands(p.state.main_frame.get(), Edition::kStandard, p.profile,
                                         LiveCommandHooks{.pane = &pane, .results = &pane, .run_watermark = {},
                                                          .run_overlay_sheet = {}, .auto_capture_folder = {},
                                                          .record_folder = {}, .open_folder = {}, .run_dialog = {}});
  ShellDialogs dialogs(p.state, nullptr);
  MiscPageServices& misc = dialogs.MiscServices();
  ASSERT_TRUE(misc.putVideoInterpolation && misc.temperatureUnitChanged);
  EXPECT_FALSE(misc.putVideoInterpolation(2)) << "no live window";
  misc.temperatureUnitChanged();
  EXPECT_TRUE(log.lines.empty());

  commands->SetCurrentCameraView(&live);
  log.lines.clear();
  EXPECT_TRUE(misc.putVideoInterpolation(3));
  misc.temperatureUnitChanged();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"interpolation 3", "temperature"}));
  commands->SetCurrentCameraView(nullptr);
}

}  // namespace
}  // namespace kestrix


namespace kestrix {
namespace {

// The miscellaneous page edits the measurement cursor of the measurement defaults,
// which are written at exit; its nosepiece row follows the table's active state.
TEST(ShellDialogs, TheMiscPageEditsTheMeasurementCursorAndSeesTheNosepiece) {
  Program p(false);
  p.state.measure.defaults.Cursor = 2;
  p.state.measure.nosepiece.table =
      NosepieceTable{QStringLiteral("COM3"), "orlin", true, {{4e6, QStringLiteral("10x"), QStringLiteral("mm")}}};
  ShellDialogs dialogs(p.state, nullptr);
  EXPECT_EQ(dialogs.MiscServices().measurementCursorType, 2);
  EXPECT_TRUE(dialogs.MiscServices().nosepieceInUse);
  dialogs.MiscServices().measurementCursorType = 3;
  EXPECT_EQ(p.state.measure.defaults.Cursor, 3);
  MemoryProfileStore stored;
  ASSERT_TRUE(SaveMeasureTypeDefaults(stored, p.state.measure.defaults));
  EXPECT_EQ(stored.GetProfileInt("layerdll", "Cursor", -1), 3);

  // A table switched off later (the nosepiece dialog) is seen at the next opening.
  p.state.measure.nosepiece.table->vendor.clear();
  WithModal<CPreferencesSheet>([&] { dialogs.OpenMiscPreferences(); }, [&](CPreferencesSheet&) {
    EXPECT_FALSE(dialogs.MiscServices().nosepieceInUse);
  });
}

}  // namespace
}  // namespace kestrix
