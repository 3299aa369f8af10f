/*
 * Checks the submenu on a real QMenu: the entries are read back and triggered, and a lambda
 * records the ids that arrive.
 */
#include "report/report_menu.h"

#include <gtest/gtest.h>

#include <QMenu>

#include "view/hand_on.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(ReportMenu, EntriesInListOrderWithTheirAmpersandsShown) {
  QMenu popup;
  // An entry from before the rebuild; the count of 3 below shows that it was cleared.
  popup.addAction(QStringLiteral("stale"));
  std::vector<int> ran;
  UpdateReportMenu(popup, {"/t/R&D.docx", "/t/b.docx", "/t/a.xlsx"}, true, [&](int id) { ran.push_back(id); });
  const QList<QAction*> actions = popup.actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), "R&&D.docx");
  EXPECT_EQ(actions[1]->text(), "b.docx");
  EXPECT_EQ(actions[2]->text(), "a.xlsx");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(actions[i]->objectName(), QString::number(kCmdFirstReport + i));
    EXPECT_TRUE(actions[i]->isEnabled());
  }
  actions[2]->trigger();
  // Only the triggered entry ran: the third one, with the first id plus 2.
  EXPECT_EQ(ran, std::vector<int>{kCmdFirstReport + 2});
  UpdateReportMenu(popup, {"a.docx"}, false, [&](int id) { ran.push_back(id); });
  ASSERT_EQ(popup.actions().size(), 1);
  EXPECT_FALSE(popup.actions()[0]->isEnabled());
}

TEST(ReportMenu, AnEmptyFolderShowsNoneDisabled) {
  QMenu popup;
  // The callback fails the test if the placeholder ever runs it.
  UpdateReportMenu(popup, {}, true, [](int) { ADD_FAILURE() << "nothing to run"; });
  ASSERT_EQ(popup.actions().size(), 1);
  EXPECT_EQ(popup.actions()[0]->text(), xlate_qstring("ids_none"));
  EXPECT_FALSE(popup.actions()[0]->isEnabled());
}

// Every template is listed, but only the first 32 are report commands.
TEST(ReportMenu, OnlyTheFirstThirtyTwoEntriesAct) {
  QStringList templates;
  for (int i = 0; i < 34; ++i) templates << QStringLiteral("t%1.docx").arg(i);
  QMenu popup;
  std::vector<int> ran;
  UpdateReportMenu(popup, templates, true, [&](int id) { ran.push_back(id); });
  ASSERT_EQ(popup.actions().size(), 34);
  // Entries 33 and 34 are triggered too but add nothing to `ran`.
  for (QAction* action : popup.actions()) action->trigger();
  ASSERT_EQ(ran.size(), 32u);
  EXPECT_EQ(ran.front(), 30650);
  EXPECT_EQ(ran.back(), 30681);
  // The 34th entry still counts on: 30650 + 33 = 30683.
  EXPECT_EQ(popup.actions()[33]->objectName(), "30683");
}

}  // namespace
}  // namespace kestrix
