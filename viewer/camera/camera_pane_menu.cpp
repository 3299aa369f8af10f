/*
 * Builds the pane's context menu, runs the commands chosen from it and docks the pane under a
 * title bar that shows this menu. Each entry carries its command number as action data; the
 * triggered signal brings it to OnPaneMenuCommand, which tests again what the command needs
 * instead of relying on what the menu offered. Dialogs, file choosers and error boxes are reached
 * through callbacks in setup_, and several commands do nothing when theirs is not set. Negative
 * results count as failures, and most are shown through ShowError. The temperature log is written
 * as CSV, one line for each entry.
 */
#include "camera_pane_menu.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include <cstdio>
#include <ctime>

#include "address_dialog.h"
#include "camera_calls.h"
#include "camera_pane.h"
#include "message_box_sink.h"
#include "name_dlg.h"
#include "pane_title_bar.h"
#include "vgrab/vgrab.h"
#include "xlate_qt.h"

namespace kestrix::camera {

// Dividing by 10.0 keeps the fraction: 253 tenths give 25.3 and -5 give -0.5. The time is in the
// time zone of the process.
std::string TemperatureCsvLine(const TemperatureEntry& entry) {
  const std::time_t t = std::time_t(entry.seconds);
  std::tm local{};
  localtime_r(&t, &local);
  // A line with a four-digit year takes at most 29 characters, with -3276.8 as the longest
  // temperature; snprintf would cut anything longer.
  char line[96];
  // The process keeps the C locale: the decimal point is a point.
  std::snprintf(line, sizeof line, "\"%04d%02d%02dT%02d:%02d:%02d\", %.1f\n", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, entry.tenths / 10.0);
  return line;
}

// Truncates an existing file first, so an empty log leaves an empty file. When a write fails the
// lines already written stay in it.
bool WriteTemperatureCsv(const QString& path, const std::vector<TemperatureEntry>& log) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  for (const TemperatureEntry& entry : log) {
    const std::string line = TemperatureCsvLine(entry);
    if (file.write(line.data(), qint64(line.size())) != qint64(line.size())) return false;
  }
  // QFile buffers its writes, so an error such as a full disk may show up first at the flush.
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
// The position is the offset from kCmdTestPatternFirst, so the order ties menu entries to option
// values: command 30712 is position 2 and sets 5.
constexpr int32_t kTestPatterns[] = {0, 3, 5, 7, 9};
constexpr uint64_t kNetworkTransports = 0xFull << 45;  // bits 45 to 48
constexpr uint64_t kFlagTemperatureHistory = 0x400;
// Message 1164: the device names changed.
constexpr int kDeviceNamesChanged = 1164;
constexpr int kCameraNameLength = 64;
constexpr qsizetype kCameraNameBytes = 255;

// A camera name holds none of the characters a file name cannot hold.
bool AcceptableCameraName(const QString& name) {
  // An empty name passes, since none_of is true for an empty range.
  return std::none_of(name.begin(), name.end(), [](QChar c) { return QStringView(u"<>:\"/\\|?*").contains(c); });
}

QAction* AddCommand(QMenu& menu, int command, const QString& text) {
  QAction* action = menu.addAction(text);
  action->setObjectName(QString::number(command));
  // The handler in ExtendPaneMenu reads the command back from here; an action without data is
  // ignored there.
  action->setData(command);
  return action;
}

}  // namespace

// The camera submenu needs an Ostrel camera that is open and has its calls; the collapse and
// expand entries are added for any camera.
void CCameraPane::AppendPaneMenu(QMenu& menu) {
  if (state_.kind == kOstrelCamera && state_.engineHandle != 0 && ostrelCalls_ != nullptr) {
    // Parented to the menu because addMenu with a ready QMenu does not take ownership; it is
    // deleted together with the menu.
    auto* camera = new QMenu(QStringLiteral("&Camera"), &menu);
    AddCommand(*camera, kCmdExportFile, xlate_qstring("ids_exsf"));
    QMenu* exportTo = camera->addMenu(xlate_qstring("ids_exse"));
    AddCommand(*exportTo, kCmdExportCamera, xlate_qstring("ids_exs0"));
    AddCommand(*exportTo, kCmdExportAddress, xlate_qstring("ids_exsa"));
    const uint64_t flags = state_.modelInfo.flag;
    const bool network = (flags & kNetworkTransports) != 0;
    // Renaming is offered when the engine lists names or the camera has a network transport, the
    // address entry for network transports alone.
    if ((setup_.engineEnumeratesNames && setup_.engineEnumeratesNames()) || network) {
      camera->addSeparator();
      AddCommand(*camera, kCmdRename, QStringLiteral("&Rename..."));
      if (network) AddCommand(*camera, kCmdNetwork, QStringLiteral("&IP Address..."));
    }
    if (flags & kFlagTemperatureHistory) {
      camera->addSeparator();
      // Greyed out rather than left out while nothing has been logged.
      AddCommand(*camera, kCmdTemperature, xlate_qstring("ids_extemp"))->setEnabled(!temperatureLog_.empty());
    }
    int32_t pattern = 0;
    // A camera that fails to answer this option gets no pattern submenu.
    if (ostrelCalls_->get_Option(kOptionTestPattern, &pattern) >= 0) {
      camera->addSeparator();
      QMenu* patterns = camera->addMenu(QStringLiteral("Test Pattern"));
      for (size_t i = 0; i < std::size(kTestPatterns); ++i) {
        QAction* entry = AddCommand(*patterns, kCmdTestPatternFirst + int(i),
                                    i == 0 ? xlate_qstring("ids_none") : QString());
        entry->setCheckable(true);
        // A value outside the table, such as 4, leaves every entry unchecked.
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

void CCameraPane::ExtendPaneMenu(QMenu& menu) {
  AppendPaneMenu(menu);
  // Submenu entries are triggered through the menu that showed them too.
  connect(&menu, &QMenu::triggered, this, [this](QAction* action) {
    if (action->data().isValid()) OnPaneMenuCommand(action->data().toInt());
  });
}

// Answers true for every number, including unknown ones and commands whose conditions are not met.
bool CCameraPane::OnPaneMenuCommand(int command) {
  if (command == kCmdExpandAll || command == kCmdCollapseAll) {
    ExpandAllGroups(command == kCmdExpandAll);
  } else if (command == kCmdPreferences) {
    // The limits of the pattern range keep the table index below within 0 to 4.
    if (setup_.openPreferences) setup_.openPreferences(setup_.astronomy ? 8 : 7, GetCaptureFormat());
  } else if (command >= kCmdTestPatternFirst && command < kCmdTestPatternFirst + int(std::size(kTestPatterns))) {
    if (ostrelCalls_) ostrelCalls_->put_Option(kOptionTestPattern, kTestPatterns[command - kCmdTestPatternFirst]);
  } else if (command == kCmdExportFile && ostrelCalls_ != nullptr && setup_.chooseSaveFile) {
    const QString filter =
        QStringLiteral("Ini Files|*.ini|JSON Files|*.json|%1|*.*||").arg(xlate_qstring("ids_allfiles"));
    // An empty path means that no file was chosen, and nothing is exported.
    const QString path = setup_.chooseSaveFile(filter, QStringLiteral(".ini"));
    if (!path.isEmpty()) ExportConfig(QFile::encodeName(path), false);  // the file's result is not shown
  } else if (command == kCmdExportCamera && ostrelCalls_ != nullptr) {
    ExportConfig("*", true);
  } else if (command == kCmdExportAddress && ostrelCalls_ != nullptr) {
    CAddressDlg address(this);
    // The address goes out as 0x and at least eight hex digits, padded with zeros: 26 becomes
    // 0x0000001a.
    if (RunDialog(address)) ExportConfig(QByteArray("0x") + QByteArray::number(address.Value(), 16).rightJustified(8, '0'), true);
  } else if (command == kCmdRename && ostrelCalls_ != nullptr) {
    RenameCamera();
  } else if (command == kCmdNetwork) {
    EditNetworkSettings();
  } else if (command == kCmdTemperature && !temperatureLog_.empty() && setup_.chooseSaveFile) {
    const QString filter = QStringLiteral("Csv Files|*.csv|%1|*.*||").arg(xlate_qstring("ids_allfiles"));
    const QString path = setup_.chooseSaveFile(filter, QStringLiteral(".csv"));
    if (!path.isEmpty()) WriteTemperatureCsv(path, temperatureLog_);  // a file that cannot be written: nothing said
  }
  return true;
}

// The callback, when set, replaces the modal exec, and its answer counts as acceptance.
bool CCameraPane::RunDialog(QDialog& dialog) const {
  return setup_.runDialog ? setup_.runDialog(dialog) : dialog.exec() == QDialog::Accepted;
}

void CCameraPane::ShowError(int32_t code, const QString& prefix) const {
  if (setup_.showErrorBox) setup_.showErrorBox(code, prefix);
}

// ostrelCalls_ must not be null; the callers in OnPaneMenuCommand test it before they come here.
void CCameraPane::ExportConfig(const QByteArray& target, bool reportFailure) {
  const int32_t hr = ostrelCalls_->export_Cfg(target.constData());
  if (hr < 0 && reportFailure) ShowError(hr, xlate_qstring("ids_dfcexportfail"));
}

void CCameraPane::RenameCamera() {
  // The dialog starts from the name the camera is listed under.
  const VgrabDevice* device = Engine().Info();
  const QString current = device != nullptr && device->displayname != nullptr ? QString::fromUtf8(device->displayname)
                                                                              : QString();
  CNameDlg dialog(current, kCameraNameLength + 1, 1, this);
  dialog.validator = AcceptableCameraName;
  // The name is checked again after the dialog, because a runDialog callback need not apply the
  // validator. A name that fails is dropped without a message.
  if (!RunDialog(dialog) || !AcceptableCameraName(dialog.name)) return;
  // The limit counts UTF-8 bytes, not characters. A name of 64 UTF-16 units takes at most 192
  // bytes and is not cut.
  const QByteArray name = dialog.name.toUtf8().left(kCameraNameBytes);
  const int32_t hr = ostrelCalls_->SetName("name", name.constData(), uint32_t(name.size()));
  if (hr < 0) {
    ShowError(hr, QString());
    return;
  }
  // Reached after a successful rename alone, so listeners are not told of a name the camera
  // refused.
  if (setup_.postToMainFrame) setup_.postToMainFrame(kDeviceNamesChanged, 0, 0);
}

void CCameraPane::EditNetworkSettings() {
  const VgrabDevice* device = Engine().Info();
  // Without a device id or a reader there is no record to edit, and the command ends silently.
  if (device == nullptr || device->id == nullptr || !setup_.readNetworkRecord) return;
  NetworkRecord record{};
  int32_t hr = setup_.readNetworkRecord(device->id, "ip", uint32_t(record.size()), record.data());
  if (hr < 0) {
    ShowError(hr, QString());
    return;
  }
  // The dialog gets a copy, so the record as read stays available for the comparison that skips
  // writing unchanged settings.
  NetworkRecord edited = record;
  CGigenetDlg dialog(edited, this);
  if (!RunDialog(dialog) || edited == record) return;
  // With no writer set the result is a negative code, so the missing function is reported like a
  // failed write.
  hr = setup_.writeNetworkRecord ? setup_.writeNetworkRecord(device->id, "ip", uint32_t(edited.size()), edited.data())
                                 : int32_t(0x80004001u);
  if (hr < 0)
    ShowError(hr, QString());
  else
    ShowMessageBox(this, xlate_qstring("ids_updategige"), MessageIcon::Information);
}

PaneTitleBar* DockCameraPane(QDockWidget* dock, CCameraPane* pane) {
  // Must be read before setWidget, which puts the pane in its place. Docking the same pane again
  // must not delete it, hence the comparison below.
  QWidget* previous = dock->widget();
  dock->setWidget(pane);
  if (previous != nullptr && previous != pane) delete previous;
  PaneTitleBar* bar = InstallPaneTitleBar(dock, true);
  // Holds the bare pointer, so the pane must be alive whenever the bar builds a menu.
  bar->menuExtension = [pane](QMenu& menu) { pane->ExtendPaneMenu(menu); };
  // The pane has one page: there is nothing to go back or forward to, and no other pane.
  for (int tool : {4, 5, 6}) bar->Button(tool)->setEnabled(false);
  dock->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(dock, &QWidget::customContextMenuRequested, bar, [dock, bar](const QPoint& at) {
    QMenu* menu = bar->CreatePaneMenu();
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(dock->mapToGlobal(at));
  });
  return bar;
}

}  // namespace kestrix::camera
