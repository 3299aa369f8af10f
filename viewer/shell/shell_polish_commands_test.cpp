// Command states as a new user meets them: every enabled action of the main frame
// reaches a handler, seams count only once their receiver is given, the preferences
// sheet opens wide enough for its pages and its Help button leads somewhere or is not
// there.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <map>
#include <set>

#include "app_commands.h"
#include "bar_context_menus.h"
#include "batch_save_command.h"
#include "child_command_states.h"
#include "command_routing.h"
#include "frame_live_commands.h"
#include "frame_open_handlers.h"
#include "frame_toolbar_fixture.h"
#include "frame_window_commands.h"
#include "imaging/raw_save_options.h"
#include "main_frame_menus.h"
#include "maintenance_dialogs.h"
#include "open_documents.h"
#include "open_image_commands.h"
#include "option_commands.h"
#include "preference_pages.h"
#include "process_commands.h"
#include "recording_message_sink.h"
#include "result_pictures.h"
#include "tab_group_commands.h"
#include "ui_style_commands.h"
#include "verified_package_fixture.h"

namespace kestrix {

// Declared outside the unnamed namespace so that the name keeps external linkage; inside it, this
// would declare a different function local to this file.
MetadataStore& TestMetadataStore(bool astronomy);

namespace {

// Where triggered commands went.
class RecordingCommandSink : public CommandSink {
 public:
  // Creating a sink is what starts the recording, so one must be in scope before a command is
  // triggered. The destructor sets the global back to null and does not restore an earlier sink,
  // so two of them must not overlap.
  RecordingCommandSink() { SetCommandSink(this); }
  ~RecordingCommandSink() override { SetCommandSink(nullptr); }
  // The flag tells who took the command: true when the active child frame ran it, false when a
  // handler of the main frame did.
  void Routed(int command, bool child) override { routed.emplace_back(command, child); }
  std::vector<std::pair<int, bool>> routed;
};

// Dismisses whatever a command opens (dialogs, drop-down menus) as soon as it shows,
// and keeps the desktop from being asked to open anything.
class Dismisser {
 public:
  // A modal dialog runs its own event loop inside trigger(), and the timer keeps firing in that
  // loop, which is how the call gets to return. Without it the first command that opens a dialog
  // would hold up the test for good.
  Dismisser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      // One popup and one dialog are closed per tick, so a dialog opened from another is peeled
      // off over successive ticks. A modal widget that is not a QDialog is left alone.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    timer_.start();
    // Diverts QDesktopServices::openUrl for file URLs to the recorder. The registration is global
    // and points at a member, so the destructor has to remove it before that member goes.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
  }
  ~Dismisser() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  update_fixture::UrlRecorder desktop;

 private:
  QTimer timer_;
};

// The main frame with the command owners the program attaches, over the services the
// program gives them today.
class ProgramFrame : public FrameToolbarFixture {
 protected:
  // Builds the frame and then attaches the command owners to it. On a second call the new frame is
  // constructed before the assignment destroys the old one, so both exist for a moment unless the
  // caller resets frame_ first.
  void Make(Edition edition, const QString& help_document = {}) {
    MainFrameOptions options = Options(edition);
    options.help_document = help_document;
    frame_ = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), options);
    CMainFrame* frame = frame_.get();
    new FrameWindowCommands(frame);
    new FrameLiveCommands(frame, edition, profile_);
    new ChildCommandStates(frame);
    new TabGroupCommands(frame);
    new BarContextMenus(frame);
    FollowUiStyle(frame);
    HandleResultMessages(frame);
    OptionHooks hooks;
    // The unit hooks read the fixture's state when they are called, not now, so the fixture has to
    // outlive the frame.
    hooks.units = [this] { return std::vector<UnitEntry>(measure_.units.table.begin(), measure_.units.table.end()); };
    hooks.current_unit = [this] { return measure_.units.CurrentUnit; };
    hooks.set_current_unit = [this](int index) { sources_.SetCurrentUnit(index); };
    new OptionCommands(frame, edition, std::move(hooks));
    // choose_broadcast is left unset here, which is why the broadcast command is expected to stay
    // disabled in this frame.
    FrameOpenServices open;
    open.edition = edition;
    open.devices = [] { return std::vector<CaptureDeviceEntry>{}; };
    open.choose_file = ChooseFileWithDialog;
    open.ask_url = AskUrlWithDialog;
    new FrameOpenHandlers(frame, std::move(open));
    new OpenImageCommands(frame, OpenImageDialogChooser(edition, profile_));
    new BatchSaveCommand(frame, edition, nullptr, nullptr, {});
    new ProcessCommands(frame, nullptr, {});
    AppCommandServices services;
    services.profile = &profile_;
    new AppCommands(frame, &magnifications_, {}, &documents_, std::move(services));
    // The owners were attached after the frame was built, so the enabled states are worked out
    // again once all of them are in place.
    frame->Routing().Update();
  }

  // Stands before frame_ so that it is destroyed after the frame, whose AppCommands was given its
  // address.
  std::vector<HelpDocument> documents_;
  std::unique_ptr<CMainFrame> frame_;
};

// The commands a new user found enabled and doing nothing with no picture open.
constexpr int kFoundIdle[] = {57603, 30248, 30864, 30774, 30775, 31017, 31475,
                              30932, 30858, 31474, 31439, 31002};
// Make gives neither of these a receiver. ASeamCountsAsAHandlerOnceItsReceiverIsGiven supplies one
// for each and expects the opposite state.
constexpr int kFoundSeams[] = {kCmdVideoOverlay, kOpenBroadcastCmd};

TEST_F(ProgramFrame, WithNoPictureOpenEveryEnabledActionReachesAHandler) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    SCOPED_TRACE(edition == Edition::kStandard ? "standard" : "astronomy");
    Make(edition);
    frame_->show();
    RecordingMessageSink messages;
    Dismisser dismisser;
    RecordingCommandSink sink;
    std::vector<int> walked, unhandled;
    for (const int command : frame_->CommandIds()) {
      QAction* action = frame_->Action(command);
      // Read when the walk reaches the action, so a command triggered earlier can still change
      // whether this one is walked.
      if (!action->isEnabled()) continue;
      walked.push_back(command);
      sink.routed.clear();
      action->trigger();
      QCoreApplication::processEvents();
      // The first entry has to be the command itself; later ones may come from commands it sets
      // off in turn. For command A, the record {A, B} passes, while {B, A} or an empty record
      // counts as unhandled.
      if (sink.routed.empty() || sink.routed.front().first != command) unhandled.push_back(command);
    }
    EXPECT_EQ(unhandled, std::vector<int>{}) << "enabled, yet no handler took them";
    // Guards against an empty walk: with every action disabled, the check above would pass without
    // testing anything.
    EXPECT_GT(walked.size(), 10u) << "the program's own commands stay enabled";
    const std::vector<int> all = frame_->CommandIds();
    const std::set<int> ids(all.begin(), all.end());
    for (const int command : kFoundIdle) {
      if (edition == Edition::kAstronomy && command != 57603) continue;  // a standard toolbar's buttons
      // An id that the frame does not list would never have been walked, so its disabled state
      // alone would prove little.
      EXPECT_TRUE(ids.count(command)) << command << " is a command of the frame, walked above";
      EXPECT_FALSE(frame_->Action(command)->isEnabled()) << command;
    }
    if (edition == Edition::kStandard) {
      for (const int command : kFoundSeams) EXPECT_FALSE(frame_->Action(command)->isEnabled()) << command;
    }
    // The frame goes while the sink and the dismisser are still in scope, and the next edition
    // starts with no old frame alive.
    frame_.reset();
  }
}

// A child frame that handles one command, and records what it was asked to run.
class Handling : public QLabel, public ChildCommandHandler {
 public:
  // No value means "not mine", which differs from false, "mine, but off now". With enabled set to
  // false, 57603 yields false while 31002 yields no value.
  std::optional<bool> CommandEnabled(int command) const override {
    return command == handled ? std::optional<bool>(enabled) : std::nullopt;
  }
  void RunCommand(int command) override { ran.push_back(command); }
  int handled = 57603;
  bool enabled = true;
  std::vector<int> ran;
};

TEST_F(ProgramFrame, TheActiveChildEnablesAndRunsWhatItHandlesUntilItCloses) {
  Make(Edition::kStandard);
  Handling* child = nullptr;
  // The factory runs inside CreateChildFrame and leaves the new child in the local pointer, which
  // the test uses until CloseChild.
  frame_->SetChildFrameFactory([&child](const QString&, int) { return child = new Handling; });
  QAction* save = frame_->Action(57603);
  // The baseline: with the action off here, its being on after the next update can be put down to
  // the child.
  ASSERT_FALSE(save->isEnabled());
  frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame_->Routing().Update();
  ASSERT_TRUE(save->isEnabled());
  RecordingCommandSink sink;
  save->trigger();
  EXPECT_EQ(child->ran, std::vector<int>{57603});
  EXPECT_EQ(sink.routed, (std::vector<std::pair<int, bool>>{{57603, true}}));
  // A rule elsewhere that turns it on cannot while the child says no.
  child->enabled = false;
  frame_->Routing().Update();
  EXPECT_FALSE(save->isEnabled());
  // Turned on again so that the closing, and not the earlier refusal, is what disables the action
  // below.
  child->enabled = true;
  frame_->Routing().Update();
  frame_->TabGroups()->CloseChild(child);
  // No Update() call here: closing the child has to bring the state down by itself once pending
  // events have run.
  QCoreApplication::processEvents();
  EXPECT_FALSE(save->isEnabled()) << "no child left to handle it";
  save->setEnabled(true);
  // Checked straight after setEnabled(true), with no update or event processing between, so the
  // state must be taken back at once.
  EXPECT_FALSE(save->isEnabled()) << "nothing handles it: turning it on does not hold";
}

TEST_F(ProgramFrame, ASeamCountsAsAHandlerOnceItsReceiverIsGiven) {
  struct Case {
    const char* name;
    int command;
    std::function<void(CMainFrame*, std::vector<int>& reached)> attach;
  };
  const Case cases[] = {
      {"overlay sheet", kCmdVideoOverlay,
       [this](CMainFrame* frame, std::vector<int>& reached) {
         LiveCommandHooks hooks;
         hooks.run_overlay_sheet = [&reached](QWidget*) { reached.push_back(kCmdVideoOverlay); };
         new FrameLiveCommands(frame, Edition::kStandard, profile_, std::move(hooks));
       }},
      {"broadcast chooser", kOpenBroadcastCmd,
       [](CMainFrame* frame, std::vector<int>& reached) {
         FrameOpenServices services;
         services.choose_broadcast = [&reached](QWidget*) {
           reached.push_back(kOpenBroadcastCmd);
           // Returning no choice ends the command at the receiver, which is all this case looks
           // at.
           return std::optional<QString>();
         };
         new FrameOpenHandlers(frame, std::move(services));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh frame for each case with just one owner attached, so the other case's receiver
    // cannot account for the result.
    CMainFrame frame(Branding{}, QStringLiteral("en"), Options(Edition::kStandard));
    std::vector<int> reached;
    c.attach(&frame, reached);
    frame.Routing().Update();
    // A disabled action ignores trigger(), so going on from here would merely report an empty
    // list.
    ASSERT_TRUE(frame.Action(c.command)->isEnabled());
    frame.Action(c.command)->trigger();
    EXPECT_EQ(reached, std::vector<int>{c.command});
  }
}

// The program's preference pages over private settings.
struct Prefs {
  explicit Prefs(Edition edition)
      : misc(edition, profile, settings, cursor),
        services{edition, profile, TestMetadataStore(edition == Edition::kAstronomy), formats, raw,
                 {[] { return 0; }, [](int) {}}, {}, &misc} {}
  PageRegistry Pages() const { return ShellPreferencePages(services, {}); }
  // Members are initialised in this order, whatever the constructor's list says. misc takes the
  // profile, settings and cursor, and services takes the address of misc, so both must stay below
  // what they use.
  MemoryProfileStore profile;
  std::vector<FileFormat> formats{{"jpg", "JPEG", "", 1}, {"png", "PNG", "", 1}};
  RawSaveOptions raw;
  StartupSettings settings;
  int cursor = 0;
  MiscPageServices misc;
  PreferenceServices services;
};

// The texts of a one-column list or tree that do not show whole in their rows. (The
// columns of wider views are their pages' to size; the sheet gives them room.)
std::vector<std::string> CutItems(QAbstractItemView& view) {
  std::vector<std::string> cut;
  // Views with several columns report nothing, so an empty result does not mean that their texts
  // fit.
  if (view.model()->columnCount(view.rootIndex()) != 1) return cut;
  // A lambda cannot name itself, so it is handed to itself as the first argument in order to
  // recurse into child rows.
  const auto walk = [&](const auto& self, const QModelIndex& parent) -> void {
    for (int row = 0; row < view.model()->rowCount(parent); ++row) {
      const QModelIndex index = view.model()->index(row, 0, parent);
      const QRect cell = view.visualRect(index);
      // Rows under a collapsed parent have an empty rectangle and are skipped, so trees must be
      // expanded beforehand. QRect::right() is left + width - 1: a cell at 0 with width 200 ends
      // at 199, which fits a viewport of 200 but counts as cut in one of 199.
      if (!cell.isEmpty() &&
          (view.sizeHintForIndex(index).width() > cell.width() || cell.right() >= view.viewport()->width()))
        cut.push_back(index.data().toString().toStdString());
      self(self, index);
    }
  };
  walk(walk, view.rootIndex());
  return cut;
}

TEST(PreferencesSheetSize, OpensWideEnoughForEveryPageAtEachFontSize) {
  const QFont original = QApplication::font();
  // Larger type as far as the test screen leaves room for the widest page.
  for (const qreal scale : {1.0, 1.15}) {
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * scale);
    // Set before the sheet is built, so that its opening size is worked out with this font.
    QApplication::setFont(font);
    for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
      SCOPED_TRACE(testing::Message() << "font x" << scale << (edition == Edition::kStandard ? " standard" : " astronomy"));
      Prefs prefs(edition);
      CPreferencesSheet sheet(nullptr, edition, prefs.Pages(), 0);
      sheet.show();
      QCoreApplication::processEvents();
      // Taken once, before any page is visited: the size the sheet opens with has to do for all
      // its pages.
      const QSize area = sheet.findChild<QStackedWidget*>()->size();
      // A sheet as wide as the screen might have been held back by it, and the page checks would
      // then measure the screen.
      ASSERT_LT(sheet.width(), sheet.screen()->availableGeometry().width()) << "room on the screen to fit";
      for (int i = 0; i < sheet.PageCount(); ++i) {
        SCOPED_TRACE(sheet.PageTitle(i).toStdString());
        QWidget* page = sheet.Page(i);
        EXPECT_GE(area.width(), page->sizeHint().width());
        EXPECT_GE(area.height(), page->sizeHint().height());
        // Whatever the user opens in its lists and trees shows whole.
        for (QTreeView* tree : page->findChildren<QTreeView*>()) tree->expandAll();
        // Makes the page current, and the event processing after it lets the views lay out before
        // their cells are measured.
        sheet.Navigation()->setCurrentRow(i);
        QCoreApplication::processEvents();
        for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>())
          EXPECT_EQ(CutItems(*view), std::vector<std::string>{}) << view->objectName().toStdString();
      }
    }
  }
  // The application font is shared by the whole process, so later tests need the original back.
  QApplication::setFont(original);
}

TEST_F(ProgramFrame, PreferencesHelpOpensTheHelpDocumentOrIsNotThere) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.pdf"));
  // Opening is what creates the file and replaces the XXXXXX in its name, so fileName() is read
  // afterwards. The file stays on disk until the end of the test.
  ASSERT_TRUE(file.open());
  const QString document = file.fileName();
  for (const QString& help : {QString(), document}) {
    SCOPED_TRACE(help.isEmpty() ? "no help document" : "a help document");
    Make(Edition::kStandard, help);
    Prefs prefs(Edition::kStandard);
    Dismisser desktop;
    RecordingCommandSink sink;
    CPreferencesSheet sheet(frame_.get(), Edition::kStandard, prefs.Pages(), 0);
    sheet.show();
    QCoreApplication::processEvents();
    auto* button = sheet.findChild<QPushButton*>(QStringLiteral("9"));
    if (help.isEmpty()) {
      // Either form of absence will do: no button at all, or one that is hidden.
      EXPECT_TRUE(!button || !button->isVisible());
      continue;
    }
    ASSERT_TRUE(button && button->isVisible());
    button->click();
    // The button goes through the same routing as a triggered action; no child frame is open, so
    // the flag is false.
    EXPECT_EQ(sink.routed, (std::vector<std::pair<int, bool>>{{kCmdHelpContents, false}}));
    EXPECT_EQ(desktop.desktop.opened, std::vector<QUrl>{QUrl::fromLocalFile(document)});
  }
}

}  // namespace
}  // namespace kestrix
