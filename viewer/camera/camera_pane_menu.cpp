#include "camera_pane_menu.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <cstdio>
#include <ctime>

#include "camera_calls.h"
#include "camera_pane.h"
#include "xlate_qt.h"

namespace kestrix::camera {

std::string TemperatureCsvLine(const TemperatureEntry& entry) {
  const std::time_t t = std::time_t(entry.seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char line[96];
  // The process keeps the C locale: the decimal point is a point.
  std::snprintf(line, sizeof line, "\"%04d%02d%02dT%02d:%02d:%02d\", %.1f\n", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, entry.tenths / 10.0);
  return line;
}

bool WriteTemperatureCsv(const QString& path, const std::vector<TemperatureEntry>& log) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  for (const TemperatureEntry& entry : log) {
    const std::string line = TemperatureCsvLine(entry);
    if (file.write(line.data(), qint64(line.size())) != qint64(line.size())) return false;
  }
  return file.flush();
}

}  // namespace kestrix::camera

// The pane's context menu and its commands.

namespace kestrix::camera {

namespace {

constexpr int kCmdExportFile = 31673, kCmdExportCamera = 31674, kCmdExportAddress = 31582;
constexpr int kCmdRename = 31679, kCmdNetwork = 31684, kCmdTemperature = 31231;
constexpr int kCmdExpandAll = 30240, kCmdCollapseAll = 30241, kCmdPreferences = 30242;
constexpr int kCmdTestPatternFirst = 30710;
constexpr uint32_t kOptionTestPattern = 40;
constexpr int32_t kTestPatterns[] = {0, 3, 5, 7, 9};
constexpr uint64_t kNetworkTransports = 0xFull << 45;  // bits 45 to 48
constexpr uint64_t kFlagTemperatureHistory = 0x400;

QAction* AddCommand(QMenu& menu, int command, const QString& text) {
  QAction* action = menu.addAction(text);
  action->setObjectName(QString::number(command));
  action->setData(command);
  return action;
}

}  // namespace

void CCameraPane::AppendPaneMenu(QMenu& menu) {
  if (state_.kind == kOstrelCamera && state_.engineHandle != 0 && ostrelCalls_ != nullptr) {
    auto* camera = new QMenu(QStringLiteral("&Camera"), &menu);
    AddCommand(*camera, kCmdExportFile, xlate_qstring("ids_exsf"));
    QMenu* exportTo = camera->addMenu(xlate_qstring("ids_exse"));
    AddCommand(*exportTo, kCmdExportCamera, xlate_qstring("ids_exs0"));
    AddCommand(*exportTo, kCmdExportAddress, xlate_qstring("ids_exsa"));
    const uint64_t flags = state_.modelInfo.flag;
    const bool network = (flags & kNetworkTransports) != 0;
    if ((setup_.engineEnumeratesNames && setup_.engineEnumeratesNames()) || network) {
      camera->addSeparator();
      AddCommand(*camera, kCmdRename, QStringLiteral("&Rename..."));
      if (network) AddCommand(*camera, kCmdNetwork, QStringLiteral("&IP Address..."));
    }
    if (flags & kFlagTemperatureHistory) {
      camera->addSeparator();
      AddCommand(*camera, kCmdTemperature, xlate_qstring("ids_extemp"))->setEnabled(!temperatureLog_.empty());
    }
    int32_t pattern = 0;
    if (ostrelCalls_->get_Option(kOptionTestPattern, &pattern) >= 0) {
      camera->addSeparator();
      QMenu* patterns = camera->addMenu(QStringLiteral("Test Pattern"));
      for (size_t i = 0; i < std::size(kTestPatterns); ++i) {
        QAction* entry = AddCommand(*patterns, kCmdTestPatternFirst + int(i),
                                    i == 0 ? xlate_qstring("ids_none") : QString());
        entry->setCheckable(true);
        entry->setChecked(pattern == kTestPatterns[i]);
      }
    }
    xlate_menu(camera);  // the literal texts by command id
    menu.addSeparator();
    menu.addMenu(camera);
  }
  menu.addSeparator();
  AddCommand(menu, kCmdCollapseAll, xlate_qstring("ids_collapseall"));
  AddCommand(menu, kCmdExpandAll, xlate_qstring("ids_expandall"));
}

bool CCameraPane::OnPaneMenuCommand(int command) {
  if (command == kCmdExpandAll || command == kCmdCollapseAll) {
    ExpandAllGroups(command == kCmdExpandAll);
  } else if (command == kCmdPreferences) {
    if (setup_.openPreferences) setup_.openPreferences(setup_.astronomy ? 8 : 7, GetCaptureFormat());
  } else if (command >= kCmdTestPatternFirst && command < kCmdTestPatternFirst + int(std::size(kTestPatterns))) {
    if (ostrelCalls_) ostrelCalls_->put_Option(kOptionTestPattern, kTestPatterns[command - kCmdTestPatternFirst]);
  } else if (command == kCmdTemperature && !temperatureLog_.empty() && setup_.chooseSaveFile) {
    const QString filter = QStringLiteral("Csv Files|*.csv|%1|*.*||").arg(xlate_qstring("ids_allfiles"));
    const QString path = setup_.chooseSaveFile(filter, QStringLiteral(".csv"));
    if (!path.isEmpty()) WriteTemperatureCsv(path, temperatureLog_);  // a file that cannot be written: nothing said
  }
  return true;
}

}  // namespace kestrix::camera
