// Every command the started program handles, with a picture window open, is one a
// user can reach: an entry of a menu (the menu bar's, a toolbar drop-down's, a status
// pane's, the tab's), a toolbar button, a status pane's double-click, an entry of a
// task pane, or a key that viewer/journeys/README.md lists among the keys without an entry.
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "child_command_states.h"
#include "command_routing.h"
#include "imaging/dib_fixtures.h"
#include "main_frame_menus.h"
#include "main_toolbar.h"
#include "open_documents.h"
#include "open_image_views.h"
#include "started_program_fixture.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "tab_group_commands.h"
#include "window_commands.h"
#include "task_pane.h"

namespace kestrix {
namespace {

// The commands of the entries under `menu`, its submenus filled as they are when shown.
void CollectMenu(QMenu* menu, std::set<int>& ids, std::set<QMenu*>& seen) {
  if (!menu || !seen.insert(menu).second) return;
  emit menu->aboutToShow();
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    if (a->menu()) {
      CollectMenu(a->menu(), ids, seen);
      continue;
    }
    bool ok = false;
    const int id = a->objectName().toInt(&ok);
    if (ok) ids.insert(id);
  }
}

void CollectToolbar(QToolBar* bar, std::set<int>& ids, std::set<QMenu*>& seen) {
  for (QAction* a : bar->actions()) {
    if (!a->isVisible()) continue;
    bool ok = false;
    if (const int id = a->objectName().toInt(&ok); ok) ids.insert(id);
    CollectMenu(a->menu(), ids, seen);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) CollectMenu(button->menu(), ids, seen);
  }
}

struct KeyOnly {
  int command;
  QKeySequence key;
};

// The README's table of keys without an entry: "| <keys>[, condition] | <what> (<id>) |".
std::vector<KeyOnly> ReadmeKeyOnlyCommands() {
  QFile file(QString::fromUtf8(KX_README));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  static const QRegularExpression row(QStringLiteral(R"(^\| *([^|,]+?) *(,[^|]*)?\|.*\((\d+)\) *\|\s*$)"));
  std::vector<KeyOnly> rows;
  bool in_section = false;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1Char('#'))) in_section = line.contains(QStringLiteral("Keys without a menu entry"));
    if (!in_section) continue;
    if (const auto m = row.match(line); m.hasMatch())
      rows.push_back({m.captured(3).toInt(), QKeySequence::fromString(m.captured(1), QKeySequence::PortableText)});
  }
  return rows;
}

class CommandEntries : public StartedProgramTest {
 protected:
  // Everything the frame or the active picture window handles now.
  std::set<int> Handled() {
    std::set<int> ids;
    for (const int id : Frame()->CommandIds())
      if (Frame()->Routing().FrameHandles(id)) ids.insert(id);
    // The picture window's commands run through the window's actions.
    const QWidget* child = Frame()->TabGroups()->ActiveChild();
    for (const int id : Frame()->CommandIds())
      if (ChildCommandState(child, id)) ids.insert(id);
    return ids;
  }

  std::set<int> Entries() {
    std::set<int> ids;
    std::set<QMenu*> seen;
    for (QAction* top : Frame()->menuBar()->actions()) {
      if (!top->isVisible()) continue;
      bool ok = false;
      if (const int id = top->objectName().toInt(&ok); ok && !top->menu()) ids.insert(id);  // a plain About
      CollectMenu(top->menu(), ids, seen);
    }
    for (QToolBar* bar : Frame()->findChildren<QToolBar*>()) CollectToolbar(bar, ids, seen);
    // Every status layout's panes: their double-click and their context menu.
    std::set<int> panes;
    for (int mode = kStatusIdle; mode <= kStatusDatabase; ++mode)
      for (const StatusPaneSpec& p : StatusLayout(mode, Edition::kStandard, StatusMetrics{})) panes.insert(p.id);
    for (const int pane : panes) {
      for (const int id : PaneDoubleClickCommands(pane)) ids.insert(id);
      if (QMenu* menu = Frame()->MakePaneMenu(pane)) {
        CollectMenu(menu, ids, seen);
        delete menu;
        seen.clear();  // a freed menu's address may come again
      }
    }
    if (MainToolbar* bar = Frame()->Toolbar()) {
      QMenu* menu = bar->MakeContextMenu(ClickedBar::kMainToolbar, nullptr);
      CollectMenu(menu, ids, seen);
      delete menu;
      seen.clear();
    }
    if (auto* tabs = Frame()->findChild<TabGroupCommands*>()) {
      QMenu* menu = tabs->MakeTabMenu(Frame());
      CollectMenu(menu, ids, seen);
      delete menu;
      seen.clear();
    }
    for (camera::CMFCTasksPaneEx* pane : Frame()->findChildren<camera::CMFCTasksPaneEx*>())
      for (int g = 0; g < pane->GroupCount(); ++g)
        for (const camera::CMFCTasksPaneEx::TaskInfo& t : pane->Tasks(g))
          if (t.kind == camera::CMFCTasksPaneEx::TaskInfo::kEntry && t.command > 0) ids.insert(t.command);
    return ids;
  }
};

// Entries that show only in a state this test does not bring about, each with its reason.
constexpr struct {
  int command;
  const char* shown;
} kEntriesOfOtherStates[] = {
    {30801, "the camera pane's Properties entry of an open capture device"},
    {30802, "the camera pane's Format entry of an open capture device"},
};

TEST_F(CommandEntries, EveryHandledCommandHasAnEntryOrAListedKey) {
  // Two user units beside the built-in ones: the unit menu lists the defined units.
  for (const size_t i : {size_t(10), size_t(11)}) {
    UnitEntry& unit = state_.measure.units.table[i];
    unit.inUse = 1;
    unit.ratio = 1e4 * double(i);
    unit.name = QStringLiteral("user unit %1").arg(i);
    unit.abbreviation = QStringLiteral("u%1").arg(i);
  }
  ASSERT_TRUE(OpenDibAsNewImage(Frame(), fixtures::Rgb24Filled(40, 30, 10, 20, 30)));
  QCoreApplication::processEvents();
  emit Frame()->CommandStatesDue();
  ASSERT_NE(Frame()->TabGroups()->ActiveChild(), nullptr);
  std::set<int> reached = Entries();
  // A second picture allows a new tab group from the tab menu; two groups allow moves.
  ASSERT_TRUE(OpenDibAsNewImage(Frame(), fixtures::Rgb24Filled(30, 20, 40, 50, 60)));
  QCoreApplication::processEvents();
  emit Frame()->CommandStatesDue();
  reached.merge(Entries());
  ASSERT_TRUE(reached.count(kCmdNewVerticalGroup));
  Frame()->Action(kCmdNewVerticalGroup)->trigger();
  QCoreApplication::processEvents();
  reached.merge(Entries());
  TabGroupArea* tabs = Frame()->TabGroups();
  ASSERT_EQ(tabs->GroupCount(), 2);
  tabs->Activate(tabs->Group(0)->widget(0));
  QCoreApplication::processEvents();
  reached.merge(Entries());

  const std::vector<KeyOnly> keys = ReadmeKeyOnlyCommands();
  EXPECT_FALSE(keys.empty()) << "the README's table of keys without a menu entry was not found";
  const std::set<int> handled = Handled();
  for (const KeyOnly& k : keys) {
    SCOPED_TRACE(k.command);
    EXPECT_TRUE(handled.count(k.command)) << "listed as a key but nothing handles it";
    QAction* action = Frame()->Action(k.command);
    EXPECT_TRUE(action->shortcuts().contains(k.key)) << "its action lacks " << k.key.toString().toStdString();
    // Outside any menu the shortcut works only for an action the window holds.
    EXPECT_TRUE(Frame()->actions().contains(action)) << "the window does not hold its action";
    reached.insert(k.command);
  }
  for (const auto& other : kEntriesOfOtherStates) {
    EXPECT_TRUE(handled.count(other.command)) << other.command << " is no longer handled: drop its row";
    reached.insert(other.command);
  }
  std::string unreached;
  for (const int id : handled)
    if (!reached.count(id)) unreached += " " + std::to_string(id) + " \"" + Frame()->Action(id)->text().toStdString() + "\"";
  EXPECT_TRUE(unreached.empty()) << "handled with no entry and no listed key:" << unreached;
}

}  // namespace
}  // namespace kestrix
