/*
 * Rebuilds a report submenu and gives each entry its command id as object name. A triggered entry
 * hands that id to `run`, so id minus kCmdFirstReport is the template's list index.
 */
#include "report/report_menu.h"

#include <QFileInfo>
#include <QMenu>

#include "view/hand_on.h"
#include "xlate_qt.h"

namespace kestrix {

void UpdateReportMenu(QMenu& popup, const QStringList& templates, bool enable, const std::function<void(int)>& run) {
  popup.clear();
  if (templates.isEmpty()) {
    QAction* none = popup.addAction(xlate_qstring("ids_none"));
    none->setObjectName(QString::number(kCmdFirstReport));
    none->setEnabled(false);
    return;
  }
  int id = kCmdFirstReport;
  for (const QString& entry : templates) {
    QString text = QFileInfo(entry).fileName();
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = popup.addAction(text);
    action->setObjectName(QString::number(id));
    action->setEnabled(enable);
    // Entries past the last report command are listed but do nothing.
    if (id <= kCmdLastReport && run) QObject::connect(action, &QAction::triggered, &popup, [run, id] { run(id); });
    // Counting goes on past the last command, which keeps the names distinct.
    ++id;
  }
}

}  // namespace kestrix
