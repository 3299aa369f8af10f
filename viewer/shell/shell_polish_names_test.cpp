// Every place that lists commands by name names each of them, the toolbar-only ones
// (which have no menu text) included; and start-up gives every window and message
// box the product's name and the program's icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <memory>

#include "app.h"
#include "frame_live_commands.h"
#include "frame_toolbar_fixture.h"
#include "main_toolbar.h"
#include "maintenance_dialogs.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "toolbar_customize_dialog.h"
#include "toolbar_ex.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr int kHiddenCommands[] = {kFactoryModeCommand, kCmdVendorRequest, kCmdAdOffset};

constexpr Edition kEditions[] = {Edition::kStandard, Edition::kAstronomy};

const char* EditionName(Edition edition) { return edition == Edition::kAstronomy ? "astronomy" : "standard"; }

class CommandNamesTest : public FrameToolbarFixture {
 protected:
  std::unique_ptr<CMainFrame> Frame(Edition edition) {
    auto frame = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), Options(edition));
    EXPECT_NE(frame->Toolbar(), nullptr);
    return frame;
  }
};

TEST_F(CommandNamesTest, EveryCommandOfTheFrameHasAName) {
  for (const Edition edition : kEditions) {
    SCOPED_TRACE(EditionName(edition));
    auto frame = Frame(edition);
    int commands = 0;
    for (const QAction* action : frame->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
      const unsigned id = CommandIdOf(action);
      if (id == 0) continue;  // not a command (the hot keys)
      // A technician's hidden accelerators, held back from every list, menu and bar.
      if (std::find(std::begin(kHiddenCommands), std::end(kHiddenCommands), int(id)) != std::end(kHiddenCommands))
        continue;
      SCOPED_TRACE(id);
      EXPECT_FALSE(CommandDisplayName(action).trimmed().isEmpty());
      ++commands;
    }
    EXPECT_GT(commands, 1);
  }
}

// The rows of a list as (command id, shown text).
std::vector<std::pair<int, QString>> Rows(const QListWidget* list) {
  std::vector<std::pair<int, QString>> rows;
  for (int i = 0; i < list->count(); ++i)
    rows.emplace_back(list->item(i)->data(Qt::UserRole).toInt(), list->item(i)->text());
  return rows;
}

TEST_F(CommandNamesTest, EveryRowOfBothCustomisePagesNamesItsCommand) {
  for (const Edition edition : kEditions) {
    SCOPED_TRACE(EditionName(edition));
    auto frame = Frame(edition);
    QPointer<QDialog> dialog = frame->Toolbar()->OpenCustomizeDialog();
    ASSERT_NE(dialog, nullptr);
    const auto* pages = dialog->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
      // The commands list is the second list of each page (after the categories).
      const QList<QListWidget*> lists = pages->widget(page)->findChildren<QListWidget*>();
      ASSERT_GE(lists.size(), 2);
      const auto rows = Rows(lists[1]);
      ASSERT_FALSE(rows.empty());
      for (const auto& [id, text] : rows) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_NE(text, QString::number(id));  // a number is no name
      }
    }
    delete dialog.data();
  }
}

TEST_F(CommandNamesTest, KeyboardPageNamesTheCommandAKeyIsAssignedTo) {
  auto frame = Frame(Edition::kStandard);
  QPointer<QDialog> opened = frame->Toolbar()->OpenCustomizeDialog();
  auto* dialog = qobject_cast<CMFCToolBarsCustomizeDialogEx*>(opened.data());
  ASSERT_NE(dialog, nullptr);
  const QList<QListWidget*> lists = dialog->pages()->widget(1)->findChildren<QListWidget*>();
  ASSERT_GE(lists.size(), 2);
  const auto rows = Rows(lists[1]);
  ASSERT_FALSE(rows.empty());
  // One key passed from command to command: each new owner is named as the one it is assigned to.
  const QKeySequence key(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_K);
  for (int row = 0; row < int(rows.size()); ++row) {
    SCOPED_TRACE(rows[size_t(row)].first);
    dialog->SelectCommand(0, row);
    dialog->SetNewKey(key);
    dialog->Assign();
    EXPECT_EQ(dialog->AssignedTo(), CommandDisplayName(frame->Action(rows[size_t(row)].first)));
    EXPECT_NE(dialog->AssignedTo(), xlate_qstring("ids_unass"));
  }
  delete opened.data();
}

TEST_F(CommandNamesTest, EveryEntryOfAddOrRemoveButtonsHasAName) {
  for (const Edition edition : kEditions) {
    SCOPED_TRACE(EditionName(edition));
    auto frame = Frame(edition);
    std::unique_ptr<QMenu> menu(frame->Toolbar()->MakeAddRemoveMenu(nullptr));
    int entries = 0;
    for (const QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      SCOPED_TRACE(item->objectName().toStdString());
      EXPECT_FALSE(item->text().trimmed().isEmpty());
      ++entries;
    }
    EXPECT_GT(entries, 1);
  }
}

TEST(ProgramIdentity, WindowsAndMessageBoxesCarryTheProductsNameAndIcon) {
  const struct {
    bool astro_edition;
    QString product;  // as the branding file gives it; empty: the edition's default
    const char* shown;
  } cases[] = {{false, {}, "Kestrix"}, {true, {}, "Nightdeck"}, {false, QStringLiteral("Lumen Lab"), "Lumen Lab"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    QGuiApplication::setApplicationDisplayName(QString());
    QGuiApplication::setWindowIcon(QIcon());
    Branding b;
    b.astro_edition = c.astro_edition;
    b.product = c.product;
    ApplyBrandingDefaults(&b);
    ApplyProgramIdentity(b);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), c.shown);
    ASSERT_FALSE(QGuiApplication::windowIcon().isNull());
    EXPECT_FALSE(QGuiApplication::windowIcon().pixmap(32, 32).isNull());
    // A window that sets no icon of its own shows the program's.
    QDialog window;
    EXPECT_EQ(window.windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());

    SetMessageBoxSink(nullptr);
    QString title;
    qint64 icon = 0;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        title = box->windowTitle();
        icon = box->windowIcon().cacheKey();
        box->accept();
      }
    });
    ShowMessageBox(nullptr, QStringLiteral("Saved."), MessageIcon::Information);
    EXPECT_EQ(title, c.shown);
    EXPECT_EQ(icon, QGuiApplication::windowIcon().cacheKey());
  }
}

TEST(ProgramIdentity, StartEndedByAnUnreadableBrandingFileSpeaksAsTheDefaultProduct) {
  QGuiApplication::setApplicationDisplayName(QString());
  QGuiApplication::setWindowIcon(QIcon());
  QTemporaryDir program_dir;  // no branding file beside it
  ASSERT_TRUE(program_dir.isValid());
  MemoryProfileStore system;
  AppEnvironment env;
  env.program_dir = program_dir.path();
  env.system = &system;
  AppState state;
  const StartupResult r = RunStartup(env, &state);
  ASSERT_FALSE(r.proceed);
  EXPECT_FALSE(r.message.isEmpty());
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QLatin1String(kDefaultProduct));
  EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

}  // namespace
}  // namespace kestrix
