/*
 * Puts table texts on real Qt widgets and actions: each test builds a dialog or menu in code,
 * names its controls by id, runs xlate_dialog or xlate_menu and compares the texts. The fixture
 * loads the German table before each test, so a German result comes from that table, an English
 * one from the fallback, and an unchanged one means that neither holds the id.
 */
#include "xlate_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

class XlateQtTest : public testing::Test {
 protected:
  // Widgets need a QApplication first, and Qt keeps referring to argc and argv while it lives.
  // Statics outlast the suite and make it one per process.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "xlate_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
  }
  // A failed assertion here skips the test body, so no test runs on tables that did not load.
  void SetUp() override { ASSERT_TRUE(xlate_init(XLATE_TESTDATA, "de")); }
};

TEST_F(XlateQtTest, DialogControlsWithAnEntryGetTheirTextOthersKeepTheirs) {
  QDialog dialog;
  dialog.setWindowTitle("before");
  auto* edit = new QLineEdit("old 1039", &dialog);
  edit->setObjectName("1039");
  auto* label = new QLabel("old 1041", &dialog);
  label->setObjectName("1041");  // English only: the German table lacks it
  auto* button = new QPushButton("old 1050", &dialog);
  button->setObjectName("1050");  // in no table
  auto* unnamed = new QLabel("unnamed", &dialog);
  xlate_dialog(&dialog, "IDD_NAME");
  EXPECT_EQ(dialog.windowTitle(), "Name");
  EXPECT_EQ(edit->text(), "Unbenannt");
  EXPECT_EQ(label->text(), "&Name:");
  EXPECT_EQ(button->text(), "old 1050");
  EXPECT_EQ(unnamed->text(), "unnamed");
}

TEST_F(XlateQtTest, OnlyTheGivenTemplateApplies) {
  QDialog dialog;
  dialog.setWindowTitle("before");
  auto* edit = new QLineEdit("old", &dialog);
  edit->setObjectName("1039");
  // The German table has a text for 1039, but under IDD_NAME; a search by control id alone would
  // change the edit.
  xlate_dialog(&dialog, "IDD_OTHER");
  EXPECT_EQ(dialog.windowTitle(), "before");
  EXPECT_EQ(edit->text(), "old");
}

TEST_F(XlateQtTest, GroupBoxesGetTheirTitleAndNestedControlsAreFound) {
  QDialog dialog;
  auto* group = new QGroupBox("old group", &dialog);
  group->setObjectName("1041");
  // The group is the parent, so a search of the dialog's direct children would miss this button.
  auto* inner = new QPushButton("old ok", group);
  inner->setObjectName("1");
  xlate_dialog(&dialog, "IDD_NAME");
  EXPECT_EQ(group->title(), "&Name:");
  EXPECT_EQ(inner->text(), "OK");
}

TEST_F(XlateQtTest, MenuActionsAreTranslatedByCommandIdThroughPopups) {
  QMenuBar bar;
  QMenu* help = bar.addMenu("Help");
  QAction* about = help->addAction("About (untranslated)");
  about->setObjectName("57664");  // German
  QAction* contents = help->addAction("Contents (untranslated)");
  contents->setObjectName("57667");  // English only
  QMenu* view = help->addMenu("View");
  QAction* camera = view->addAction("Camera (untranslated)");
  camera->setObjectName("30235");  // German, one popup deeper
  QAction* plain = view->addAction("no id");
  QAction* unknown = view->addAction("unknown id");
  unknown->setObjectName("39999");
  // Only the bar is handed over; "camera" is reached through Help and then View.
  xlate_menu(&bar);
  EXPECT_EQ(about->text(), "&Info...");
  EXPECT_EQ(contents->text(), "&Help Contents");
  EXPECT_EQ(camera->text(), "&Kamera");
  EXPECT_EQ(plain->text(), "no id");
  EXPECT_EQ(unknown->text(), "unknown id");
}

TEST_F(XlateQtTest, AMenuOfThreeCommands) {
  QMenu menu;
  const std::pair<const char*, const char*> rows[] = {
      {"57664", "&Info..."}, {"30235", "&Kamera"}, {"30987", "&Folders"}};
  for (const auto& [id, expected] : rows) menu.addAction("x")->setObjectName(id);
  xlate_menu(&menu);
  // Stops here on a wrong count, as the loop below indexes three actions.
  ASSERT_EQ(menu.actions().size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(menu.actions()[i]->text(), rows[i].second) << rows[i].first;
}

TEST_F(XlateQtTest, QtFormsOfTextAndFormat) {
  EXPECT_EQ(xlate_qstring("ids_camera"), "Kamera");
  EXPECT_EQ(xlate_qformat("ids_imagesizenotsame", 1u, 2u, 3u, 4u),
            QString::fromUtf8("Die Bildgröße 1 x 2 weicht von 3 x 4 ab."));
  // A QString goes where "%s" reads; where "%d" reads it does not fit, and the
  // text comes back unformatted.
  EXPECT_EQ(xlate_qformat("ids_pair", QString::fromUtf8("Größe"), 7), QString::fromUtf8("Größe: 7"));
  // German has a text of its own for this key, yet the refusal gives the English one.
  EXPECT_EQ(xlate_qformat("ids_intminmax", QString("1"), 2), "Please enter an integer between %d and %d.");
}

}  // namespace
