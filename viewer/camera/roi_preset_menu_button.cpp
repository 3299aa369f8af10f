/*
 * Turns the camera's region and a preset list into a popup menu and answers the chosen entry as a
 * number. Filling gives the actions their command as data, the load items counting up from a base,
 * and showing the menu reads that data back. Zero stands for no choice, and the click handler then
 * emits nothing. The menu is a local object, built anew at each showing by the prepare callback.
 */
#include "roi_preset_menu_button.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <climits>

#include "camera_calls.h"
#include "ostrel.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

QAction* AddCommand(QMenu& menu, const QString& text, int command) {
  QAction* action = menu.addAction(text);
  action->setObjectName(QString::number(command));
  action->setData(command);
  return action;
}

}  // namespace

std::optional<RoiPreset> CameraRegion(CameraCalls& camera, const ModelInfo& model) {
  uint32_t index = 0, x = 0, y = 0, w = 0, h = 0;
  if (camera.get_eSize(&index) < 0 || camera.get_Roi(&x, &y, &w, &h) < 0) return std::nullopt;
  if (index >= std::size(model.res)) return std::nullopt;
  // One smaller side is enough: 1920 x 1000 at 1920 x 1080 is a region, the full frame is none.
  if (w >= model.res[index].width && h >= model.res[index].height) return std::nullopt;
  // The camera's region lies inside its resolution, far below the 32-bit bound.
  const auto edge = [](uint64_t v) { return int32_t(std::min<uint64_t>(v, INT32_MAX)); };
  // The sums are made in 64 bits, so they cannot wrap before the clamp.
  return RoiPreset{edge(x), edge(y), edge(uint64_t(x) + w), edge(uint64_t(y) + h), 0, QString()};
}

QString RoiPresetMenuText(const RoiPreset& p) {
  QString name = p.name;
  // Qt takes a single '&' as a shortcut mark and would not show it.
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("%1 [%2 %3 %4]%5")
      .arg(name)
      .arg(int64_t(p.right) - p.left)
      .arg(xlate_qstring("ids_mul"))
      .arg(int64_t(p.bottom) - p.top)
      .arg(p.def != 0 ? QStringLiteral("*") : QString());
}

void FillRoiPresetMenu(QMenu& menu, std::span<const RoiPreset> list, bool regionSet) {
  menu.clear();
  AddCommand(menu, QStringLiteral("&Defaults"), kCmdRoiDefaults);
  menu.addSeparator();
  AddCommand(menu, QStringLiteral("&Save..."), kCmdRoiSave)->setEnabled(regionSet);
  QMenu* load = menu.addMenu(QStringLiteral("&Load"));
  menu.addSeparator();
  AddCommand(menu, QStringLiteral("&Management..."), kCmdRoiManage);
  xlate_menu(&menu);
  // The preset items keep their own texts: they are added after the translation.
  if (list.empty()) {
    AddCommand(*load, xlate_qstring("ids_none"), kCmdRoiLoadFirst)->setEnabled(false);
    return;
  }
  // The command carries the list position: the third preset gets 30270 + 2.
  for (size_t i = 0; i < list.size(); ++i) AddCommand(*load, RoiPresetMenuText(list[i]), kCmdRoiLoadFirst + int(i));
}

CMFCMenuButtonPreset::CMFCMenuButtonPreset(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this] {
    if (const int command = ShowMenu(); command != 0) emit commandChosen(command);
  });
}

int CMFCMenuButtonPreset::ShowMenu() {
  QMenu menu(this);
  if (prepare) prepare(menu);
  if (choose) return choose(menu);
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

}  // namespace kestrix::camera
