/*
 * Drives the dialog without showing it, over three actions of which one has a loaded shortcut. The
 * tests look widgets up by their language keys, read the drag data through the list's model, and
 * follow a key as it moves between commands and returns on reset. The dialog's table is a copy,
 * but its action pointers are shared, so the effects can be checked on the fixture's own table.
 */
#include "toolbar_customize_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The destructor body deletes the dialog before `owner_` destroys the actions it points to. Tests
// must not close the dialog, since closing already hands its deletion to Qt.
class CustomizeDialogTest : public ::testing::Test {
 protected:
  CustomizeDialogTest() {
    for (int id : {30835, 30844, 57601}) {
      // The mnemonic mark and the dots are there to be stripped: "Command &30835..." must be
      // listed as "Command 30835".
      auto* a = new QAction(QString("Command &%1...").arg(id), &owner_);
      a->setObjectName(QString::number(id));
      table_.actions[id] = a;
    }
    table_.actions[30835]->setShortcut(QKeySequence(Qt::Key_F8));
    // Only this command has a loaded key, so a reset must give it F8 and leave the other two
    // without any.
    table_.loaded[30835] = QKeySequence(Qt::Key_F8);
    dialog_ = new CMFCToolBarsCustomizeDialogEx({{"All", {30835, 30844, 57601}}, {"File", {57601}}}, table_);
  }
  ~CustomizeDialogTest() override { delete dialog_; }

  QObject owner_;
  ShortcutTable table_;
  CMFCToolBarsCustomizeDialogEx* dialog_;
};

TEST_F(CustomizeDialogTest, TwoTranslatedPages) {
  ASSERT_EQ(dialog_->pages()->count(), 2);
  EXPECT_EQ(dialog_->pages()->tabText(0), xlate_qstring("ids_tctitle"));
  EXPECT_EQ(dialog_->pages()->tabText(1), xlate_qstring("ids_tckey"));
  EXPECT_EQ(dialog_->windowTitle(), xlate_qstring("ids_customize"));
  for (const char* key : {"ids_tccat", "ids_tccmd", "ids_kcate", "ids_kcmd", "ids_knew", "ids_kcur", "ids_kato"}) {
    SCOPED_TRACE(key);
    auto* label = dialog_->findChild<QLabel*>(key);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), xlate_qstring(key));
  }
  for (const char* key : {"ids_kass", "ids_krem", "ids_kres"}) {
    auto* button = dialog_->findChild<QPushButton*>(key);
    ASSERT_TRUE(button) << key;
    EXPECT_EQ(button->text(), xlate_qstring(key));
  }
  // The all-commands category takes its translated name on both pages.
  const auto lists = dialog_->findChildren<QListWidget*>();
  int named = 0;
  for (const QListWidget* list : lists) {
    if (list->count() && list->item(0)->text() == xlate_qstring("ids_tcallcmd")) ++named;
  }
  // One match for each page's category list; the command lists start with a command's name
  // instead.
  EXPECT_EQ(named, 2);
}

TEST_F(CustomizeDialogTest, CommandsDragAsTheirIds) {
  // Dragging is enabled only for the command list, which tells it apart from the category list on
  // the same page.
  QListWidget* commands = nullptr;
  for (QListWidget* list : dialog_->pages()->widget(0)->findChildren<QListWidget*>()) {
    if (list->dragEnabled()) commands = list;
  }
  ASSERT_TRUE(commands);
  ASSERT_EQ(commands->count(), 3);
  EXPECT_EQ(commands->item(0)->text(), "Command 30835");
  // The model passes this call on to the list's own mimeData, so the payload is tested without a
  // real drag. Row 2 is 57601.
  std::unique_ptr<QMimeData> data(commands->model()->mimeData({commands->model()->index(2, 0)}));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data(kCommandMimeType), "57601");
}

TEST_F(CustomizeDialogTest, KeyboardAssignmentAndResetAll) {
  dialog_->SelectCommand(0, 1);  // 30844
  dialog_->SetNewKey(QKeySequence(Qt::Key_F9));
  EXPECT_EQ(dialog_->AssignedTo(), xlate_qstring("ids_unass"));
  dialog_->SetNewKey(QKeySequence(Qt::Key_F8));
  EXPECT_EQ(dialog_->AssignedTo(), "Command 30835");
  dialog_->Assign();  // F8 moves to 30844
  EXPECT_EQ(dialog_->CurrentKeys(), QStringList{"F8"});
  EXPECT_TRUE(table_.actions[30835]->shortcuts().isEmpty());

  RecordingMessageSink sink;
  QSignalSpy reset(dialog_, &CMFCToolBarsCustomizeDialogEx::KeyboardReset);
  // Answering No first shows that a refused reset changes no shortcut and sends no signal; F8
  // stays with 30844 until the second call.
  sink.answer = false;
  dialog_->ResetAll();
  ASSERT_EQ(sink.asked.size(), 1u);
  EXPECT_EQ(sink.asked[0].text, xlate_qstring("ids_kreset"));
  EXPECT_EQ(table_.actions[30844]->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_EQ(reset.size(), 0);
  sink.answer = true;
  dialog_->ResetAll();
  EXPECT_EQ(table_.actions[30835]->shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_TRUE(table_.actions[30844]->shortcuts().isEmpty());
  EXPECT_EQ(reset.size(), 1);
  EXPECT_TRUE(dialog_->CurrentKeys().isEmpty());  // 30844 still chosen, now without keys
}

}  // namespace
}  // namespace kestrix
