#include "file_report_commands.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "child_command_states.h"
#include "command_routing.h"
#include "main_frame.h"
#include "report/report_menu.h"
#include "tab_group_area.h"
#include "view/hand_on.h"
#include "xlate.h"

namespace kestrix {
namespace {

QString MenuText(int id, const char* fallback) {
  const char* translated = xlate_menu_text(QByteArray::number(id).constData());
  return QString::fromUtf8(translated ? translated : fallback);
}

// The template entries take the active view's rule for 30650: no view that reports, no
// entry to choose.
bool TemplatesEnabled(const CMainFrame& frame) {
  return ChildCommandState(frame.TabGroups()->ActiveChild(), kCmdFirstReport).value_or(false);
}

}  // namespace

void AttachFileReportCommands(CMainFrame* frame, std::function<QStringList()> templates) {
  QMenu* file = frame->FileMenu();
  if (!file) return;
  QAction* current = frame->Action(kCmdCurrentReport);
  current->setText(MenuText(kCmdCurrentReport, "Current &Report..."));
  auto* popup = new QMenu(QStringLiteral("Re&port"), file);
  const QList<QAction*> items = file->actions();
  const auto separator = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->isSeparator(); });
  QAction* before = separator != items.end() ? *separator : nullptr;
  file->insertAction(before, current);
  file->insertMenu(before, popup);

  const auto update = [frame, popup] { popup->menuAction()->setEnabled(TemplatesEnabled(*frame)); };
  QObject::connect(file, &QMenu::aboutToShow, popup, [frame, update] {
    frame->Routing().Update();  // 31516 as the active view has it now
    update();
  });
  QObject::connect(frame, &CMainFrame::CommandStatesDue, popup, update);
  // The entries are rebuilt each time, so a template added meanwhile is listed.
  QObject::connect(popup, &QMenu::aboutToShow, popup, [frame, popup, templates = std::move(templates)] {
    UpdateReportMenu(*popup, templates ? templates() : QStringList(), TemplatesEnabled(*frame), [frame](int id) {
      QAction* command = frame->Action(id);
      frame->Routing().Update();
      command->trigger();
    });
  });
  update();
}

}  // namespace kestrix
