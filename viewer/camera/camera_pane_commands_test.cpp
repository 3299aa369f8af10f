// The commands of the pane's camera menu on an attached camera: configuration
// exports, renaming and the network settings.
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "address_dialog.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_fakes.h"
#include "name_dlg.h"
#include "pane_title_bar.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "camera_test_engine.h"
#include "win/virtual_clock.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

using testing::OptionCamera;

// One message sent to the main frame. The defaulted comparison lets a test check a whole vector of
// them, order included.
struct Posted {
  int message;
  uint64_t wparam;
  int64_t lparam;
  bool operator==(const Posted&) const = default;
};

// Runs a real pane against recording hooks. The camera calls, file chooser, dialogs, error box and
// main-frame messages are replaced by lambdas that log into the fixture's vectors, while chosen_
// and dialogAnswer_ script what the user would have answered. SetUp fills setup_ before Attach
// builds the pane from it.
class PaneCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterStandIns(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    // The factory gives the calls object away and keeps a bare pointer for the tests to inspect.
    // camera_ is therefore null until the pane asks for its camera calls, and must not be used
    // after their owner has gone.
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<OptionCamera>();
      camera_ = calls.get();
      return calls;
    };
    setup_.chooseSaveFile = [this](const QString& filter, const QString& extension) {
      asked_.push_back(filter + " " + extension);
      return chosen_;
    };
    // Without a scripted answer a dialog counts as cancelled.
    setup_.runDialog = [this](QDialog& dialog) { return dialogAnswer_ ? dialogAnswer_(dialog) : false; };
    // Logs the prefix, a bar and the code in hexadecimal. The cast to unsigned keeps a failing,
    // negative code at eight digits, so 0x80070005 with an empty prefix becomes "|80070005".
    setup_.showErrorBox = [this](int32_t code, const QString& prefix) {
      errors_.push_back(prefix.toStdString() + "|" + QString::number(uint32_t(code), 16).toStdString());
    };
    setup_.postToMainFrame = [this](int m, uint64_t w, int64_t l) { posted_.push_back({m, w, l}); };
  }
  // An Ostrel camera attached to a new pane, with the engine handle `engine` (0: none).
  CCameraPane& Attach(uint64_t engine = 0) {
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    const CCameraPane::AttachInput in{engine, &model_, kOstrelCamera, 0, &model_};
    // The callback fixes the panel variant at 0, so the tests do not depend on a branding or
    // stored choice.
    pane_->AttachCamera(in, [](CameraPaneState& s) { s.panelVariant = 0; });
    return *pane_;
  }

  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  std::unique_ptr<CCameraPane> pane_;
  ModelInfo model_{};
  OptionCamera* camera_ = nullptr;
  QString chosen_;
  std::vector<QString> asked_;
  // Stands in for showing the dialog: it gets the live object, may fill in and accept it, and
  // returns whether it was accepted.
  std::function<bool(QDialog&)> dialogAnswer_;
  std::vector<std::string> errors_;
  std::vector<Posted> posted_;
};

// Three commands, three destinations: the chosen path, "*" for the camera's own store, and an
// address typed into a dialog.
TEST_F(PaneCommands, ExportsGoToTheChosenFileTheCameraStoreAndAnAddress) {
  CCameraPane& pane = Attach();
  chosen_ = QStringLiteral("/tmp/settings.json");
  pane.OnPaneMenuCommand(31673);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "Ini Files|*.ini|JSON Files|*.json|" + xlate_qstring("ids_allfiles") + "|*.*|| .ini");
  pane.OnPaneMenuCommand(31674);
  dialogAnswer_ = [](QDialog& dialog) {
    auto* address = dynamic_cast<CAddressDlg*>(&dialog);
    if (address == nullptr) return false;
    // The edit is found by its object name. The typed 0x1A is expected back as "0x0000001a",
    // padded to eight digits in lower case.
    dialog.findChild<QLineEdit*>(QStringLiteral("1039"))->setText(QStringLiteral("0x1A"));
    dialog.accept();
    // Reads the result instead of returning true, because accept may leave the dialog open when it
    // rejects the input.
    return dialog.result() == QDialog::Accepted;
  };
  pane.OnPaneMenuCommand(31582);
  EXPECT_EQ(camera_->exports, (std::vector<std::string>{"/tmp/settings.json", "*", "0x0000001a"}));
  EXPECT_TRUE(errors_.empty());

  chosen_.clear();  // a cancelled file dialog exports nothing
  pane.OnPaneMenuCommand(31673);
  // Still the three exports from before.
  EXPECT_EQ(camera_->exports.size(), 3u);
}

TEST_F(PaneCommands, AnEntryChosenFromTheMenuOrItsSubmenusRunsItsCommand) {
  CCameraPane& pane = Attach(0x42);  // the menu needs the engine; these commands do not call it
  QMenu menu;
  menu.addAction(QStringLiteral("&Hide"));  // the framework's own entry: not the pane's
  pane.ExtendPaneMenu(menu);
  const auto find = [&menu](int command) {
    // findChildren descends into submenus, so this also reaches entries that are not in the menu
    // itself. Entries are matched by their data, and the validity test keeps out those that carry
    // none.
    for (QAction* a : menu.findChildren<QAction*>())
      if (a->data().toInt() == command && a->data().isValid()) return a;
    return static_cast<QAction*>(nullptr);
  };
  QAction* store = find(31674);
  ASSERT_NE(store, nullptr);
  ASSERT_NE(store->parent(), &menu);  // in the export submenu
  // Qt hands a submenu's triggered entry to every menu above it when the user picks it.
  emit menu.triggered(store);
  EXPECT_EQ(camera_->exports, (std::vector<std::string>{"*"}));
  // The framework's entry passes through the same signal; the count below must stay at one because
  // the pane ignores entries that are not its own.
  emit menu.triggered(menu.actions().front());
  EXPECT_EQ(camera_->exports.size(), 1u);
  const int first = pane.IndexOfGroup(pane.GroupIds().front());
  ASSERT_GE(first, 0);
  // Command 30241 collapses the groups and 30240 opens them again; the first group serves as the
  // sample.
  emit menu.triggered(find(30241));
  EXPECT_TRUE(pane.IsGroupCollapsed(first));
  emit menu.triggered(find(30240));
  EXPECT_FALSE(pane.IsGroupCollapsed(first));
}

TEST_F(PaneCommands, InItsDockTheTitleBarMenuCarriesThePaneEntries) {
  QDockWidget dock(QStringLiteral("Camera"));
  // The guarded pointer turns null when its widget is deleted, which is how the test sees that
  // docking disposed of the placeholder.
  QPointer<QWidget> placeholder = new QLabel(QStringLiteral("plugged in by its owner"));
  dock.setWidget(placeholder);
  // Created with a plain new because the dock takes it over as its widget and deletes it.
  auto* pane = new CCameraPane(setup_);
  PaneTitleBar* bar = DockCameraPane(&dock, pane);
  pane->Create();
  const CCameraPane::AttachInput in{0x42, &model_, kOstrelCamera, 0, &model_};
  pane->AttachCamera(in, [](CameraPaneState& s) { s.panelVariant = 0; });
  EXPECT_EQ(dock.widget(), pane);
  EXPECT_TRUE(placeholder.isNull());
  EXPECT_EQ(dock.titleBarWidget(), bar);
  for (int tool : {4, 5, 6}) EXPECT_FALSE(bar->Button(tool)->isEnabled()) << tool;

  const auto find = [](QMenu& menu, int command) {
    for (QAction* a : menu.findChildren<QAction*>())
      if (a->data().isValid() && a->data().toInt() == command) return a;
    return static_cast<QAction*>(nullptr);
  };
  // Declared after the dock, so the menu is destroyed first and detaches itself from any parent,
  // and nothing is deleted twice.
  std::unique_ptr<QMenu> menu(bar->CreatePaneMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("&Floating"));  // the dock's entries first
  QAction* store = find(*menu, 31674);
  ASSERT_NE(store, nullptr);
  emit menu->triggered(store);
  EXPECT_EQ(camera_->exports, (std::vector<std::string>{"*"}));
  emit menu->triggered(find(*menu, 30241));
  const int first = pane->IndexOfGroup(pane->GroupIds().front());
  ASSERT_GE(first, 0);
  EXPECT_TRUE(pane->IsGroupCollapsed(first));

  // A right click in the pane shows the same menu.
  emit dock.customContextMenuRequested(QPoint(10, 10));
  QMenu* shown = nullptr;
  // The menu made above may also be a child of the bar, so it is skipped; the popup is recognised
  // by its entry 30240.
  for (QMenu* m : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    if (m != menu.get() && find(*m, 30240) != nullptr) shown = m;
  ASSERT_NE(shown, nullptr);
  emit shown->triggered(find(*shown, 30240));
  EXPECT_FALSE(pane->IsGroupCollapsed(first));
  shown->close();
}

// The same failing result is set for each export. The export to a file stays silent, and the one
// into the camera raises the error box.
TEST_F(PaneCommands, ARefusedExportIntoTheCameraIsReportedAndOneToAFileIsNot) {
  CCameraPane& pane = Attach();
  camera_->result = int32_t(0x80070005u);
  chosen_ = QStringLiteral("/tmp/settings.ini");
  pane.OnPaneMenuCommand(31673);
  EXPECT_TRUE(errors_.empty());
  pane.OnPaneMenuCommand(31674);
  EXPECT_EQ(errors_, (std::vector<std::string>{xlate_qstring("ids_dfcexportfail").toStdString() + "|80070005"}));
  dialogAnswer_ = [](QDialog&) { return false; };  // the address dialog cancelled
  pane.OnPaneMenuCommand(31582);
  // Two, not three: both refused exports reached the camera and were logged, while the cancelled
  // address dialog sent nothing.
  EXPECT_EQ(camera_->exports.size(), 2u);
}

TEST_F(PaneCommands, RenamingRefusesForbiddenCharactersAndPostsTheNameChange) {
  CCameraPane& pane = Attach();
  // Cleared so that the later checks on posted_ see only what renaming sends.
  posted_.clear();  // the attach's region messages
  QString typed;
  bool okEnabled = false;
  dialogAnswer_ = [&](QDialog& dialog) {
    auto* name = dynamic_cast<CNameDlg*>(&dialog);
    if (name == nullptr) return false;
    // Called by hand, since the hook receives the dialog without running it.
    name->OnInitDialog();
    name->Edit()->setText(typed);
    okEnabled = name->OkButton()->isEnabled();
    // Accepts even when OK is disabled, so a bad name has to be stopped beyond the button too; the
    // empty names list below proves it.
    name->accept();
    return name->result() == QDialog::Accepted;
  };
  // One name for each of the nine forbidden characters.
  for (const char* bad : {"lab?", "a<b", "c:d", "e\"f", "g/h", "i\\j", "k|l", "m*n", "o>p"}) {
    typed = QString::fromUtf8(bad);
    pane.OnPaneMenuCommand(31679);
    EXPECT_FALSE(okEnabled) << bad;
  }
  EXPECT_TRUE(camera_->names.empty());
  EXPECT_TRUE(posted_.empty());

  typed = QStringLiteral("Bench camera \u00e9");
  pane.OnPaneMenuCommand(31679);
  EXPECT_TRUE(okEnabled);
  // The accented letter arrives as the two UTF-8 bytes C3 A9.
  EXPECT_EQ(camera_->names, (std::vector<std::string>{"name=Bench camera \xc3\xa9"}));
  EXPECT_EQ(posted_, (std::vector<Posted>{{1164, 0, 0}}));

  camera_->result = int32_t(0x8007001Fu);
  pane.OnPaneMenuCommand(31679);
  EXPECT_EQ(errors_, (std::vector<std::string>{"|8007001f"}));
  // The failed rename adds no message to the one already posted.
  EXPECT_EQ(posted_.size(), 1u);
}

// The network command reads and writes the record of the live camera, named by the
// engine's device record.
class NetworkCommand : public PaneCommands {
 protected:
  // The base hooks come first; the network hooks are added to setup_ before any test calls Attach.
  // The record starts in manual mode in byte 0, with addresses at offsets 1 and 33.
  void SetUp() override {
    PaneCommands::SetUp();
    testing::StartEngine(sink_);
    const CaptureSource record{"simulated:uvc:64x48", "network camera", 3, 0, nullptr};
    handle_.reset(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    ASSERT_NE(handle_, nullptr);
    stored_.fill(0);
    stored_[0] = kNetworkManual;
    PutRecordAddress(stored_, 1, 0xC0A8010A);
    PutRecordAddress(stored_, 33, 0xFFFFFF00);
    // The call is logged before the failure check, so a refused read still shows up in calls_, but
    // the caller's buffer is left untouched.
    setup_.readNetworkRecord = [this](const char* id, const char* key, uint32_t length, void* out) {
      calls_.push_back(std::string("read ") + id + " " + key + " " + std::to_string(length));
      if (readResult_ < 0) return readResult_;
      std::memcpy(out, stored_.data(), stored_.size());
      return int32_t(length);
    };
    // Keeps what was written apart from stored_, so the next read returns the original record
    // again.
    setup_.writeNetworkRecord = [this](const char* id, const char* key, uint32_t length, const void* in) {
      calls_.push_back(std::string("write ") + id + " " + key + " " + std::to_string(length));
      std::memcpy(written_.data(), in, written_.size());
      return writeResult_;
    };
  }
  // The pane goes first because it was given the engine handle, then the handle, and the engine
  // shuts down last.
  void TearDown() override {
    pane_.reset();
    handle_.reset();
    vgrab_fini();
  }
  uint64_t Engine() const { return uint64_t(reinterpret_cast<uintptr_t>(handle_.get())); }
  static bool PressOk(QDialog& dialog) {
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  }

  // Built with the fixture, so it is in place before SetUp starts the engine and outlasts the
  // shutdown in TearDown.
  win::VirtualClockScope clock_;
  vgrab::testing::RecordingEventSink sink_;
  vgrab::testing::Handle handle_;
  NetworkRecord stored_{}, written_{};
  // Only the sign of readResult_ matters, since a successful read returns the requested length;
  // writeResult_ is returned as it stands.
  int32_t readResult_ = 49, writeResult_ = 0;
  std::vector<std::string> calls_;
  RecordingMessageSink messages_;
};

TEST_F(NetworkCommand, OkWithoutAChangeWritesNothing) {
  CCameraPane& pane = Attach(Engine());
  dialogAnswer_ = PressOk;
  pane.OnPaneMenuCommand(31684);
  EXPECT_EQ(calls_, (std::vector<std::string>{"read simulated:uvc:64x48 ip 49"}));
  EXPECT_TRUE(messages_.texts.isEmpty());
}

TEST_F(NetworkCommand, AChangedRecordIsWrittenAndTheUserTold) {
  CCameraPane& pane = Attach(Engine());
  dialogAnswer_ = [](QDialog& dialog) {
    dialog.findChild<QRadioButton*>(QStringLiteral("1197"))->setChecked(true);  // link-local
    return PressOk(dialog);
  };
  pane.OnPaneMenuCommand(31684);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1], "write simulated:uvc:64x48 ip 49");
  // Only the mode byte is expected to change; the manual address stays in the record.
  EXPECT_EQ(written_[0], 0);
  EXPECT_EQ(RecordAddress(written_, 1), 0xC0A8010Au);
  EXPECT_EQ(messages_.texts, QStringList{xlate_qstring("ids_updategige")});

  writeResult_ = int32_t(0x80070057u);
  calls_.clear();
  messages_.texts.clear();
  // The dialog again starts from the manual record, because the first write never reached stored_.
  // The choice therefore counts as a change once more, and the write is tried and fails.
  pane.OnPaneMenuCommand(31684);
  EXPECT_EQ(errors_, (std::vector<std::string>{"|80070057"}));
  EXPECT_TRUE(messages_.texts.isEmpty());
}

TEST_F(NetworkCommand, AFailedReadIsReportedAndShowsNoDialog) {
  CCameraPane& pane = Attach(Engine());
  readResult_ = int32_t(0x80070057u);
  bool shown = false;
  // The assignment doubles as the answer: had the dialog been shown, it would be noted and
  // accepted.
  dialogAnswer_ = [&shown](QDialog&) { return shown = true; };
  pane.OnPaneMenuCommand(31684);
  EXPECT_FALSE(shown);
  EXPECT_EQ(errors_, (std::vector<std::string>{"|80070057"}));
}

}  // namespace
}  // namespace kestrix::camera
