#include "option_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "app_services.h"
#include "command_routing.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr int kRulerPane = 31259;

struct OptionCommandEntry {
  int id;
  const char* text;
};
// English texts of the commands placed here; the language table translates them.
constexpr OptionCommandEntry kOptionCommands[] = {
    {kCmdDyeList, "&Edit Dye List..."},   {kCmdGridSettings, "&Settings..."},
    {31000, "&No Grids"},                 {30999, "&Auto Grids"},
    {31001, "&Manual Grids"},             {31525, "&Divide..."},
    {31686, "Merge to &Image"},           {30979, "&Remove All Grids"},
    {kCmdSaveGridPreset, "&Save..."},     {kCmdGridPresetManager, "&Management..."},
    {kCmdAngleUnit, "&Angle Unit..."},    {kCmdUnitOptions, "Customize..."},
    {kCmdMeasurementOptions, "&Measurement..."},
};
// The Grids popup: the settings, the view's grid commands, then the Preset popup.
constexpr int kGridCommands[] = {kCmdGridSettings, 31000, 30999, 31001, 31525, 31686, 30979};

QString Doubled(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

int GridPageIndex(Edition edition) { return edition == Edition::kAstronomy ? 5 : 4; }

void FillGridPresetMenu(QMenu& submenu, const std::vector<GridPreset>& presets, bool enabled) {
  // "Save...", "Management..." and the separator stay; the placeholder or the last
  // run's items go.
  while (submenu.actions().size() > 3) {
    QAction* last = submenu.actions().last();
    submenu.removeAction(last);
    if (last->parent() == &submenu) delete last;
  }
  if (presets.empty()) {
    QAction* none = submenu.addAction(xlate_qstring("ids_none"));
    none->setObjectName(QString::number(kCmdFirstGridPreset));
    none->setEnabled(false);
    return;
  }
  for (size_t i = 0; i < presets.size() && kCmdFirstGridPreset + int(i) <= kCmdLastGridPreset; ++i) {
    QAction* item = submenu.addAction(Doubled(presets[i].name));
    item->setObjectName(QString::number(kCmdFirstGridPreset + int(i)));
    item->setEnabled(enabled);
  }
}

bool DyeListAvailable(bool composite_window_open, const QString& app_data_file, const QString& module_file) {
  if (composite_window_open) return false;
  const auto exists = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); };
  return exists(app_data_file) || exists(module_file);
}

OptionCommands::OptionCommands(CMainFrame* frame, Edition edition, OptionHooks hooks)
    : QObject(frame), frame_(frame), edition_(edition), hooks_(std::move(hooks)) {
  for (const OptionCommandEntry& c : kOptionCommands) {
    QAction* action = frame->Action(c.id);
    if (action->text().isEmpty()) action->setText(QString::fromUtf8(c.text));
  }
  // The option dialogs belong to other parts of the program: until they are given,
  // their commands have no handler here.
  const auto given = [this](int id) -> bool {
    switch (id) {
      case kCmdMeasurementOptions:
      case kCmdUnitOptions:
      case kCmdAngleUnit: return bool(hooks_.show_measurement_options);
      case kCmdDyeList: return bool(hooks_.run_dye_list);
      case kCmdGridSettings: return bool(hooks_.run_preferences);
      case kCmdGridPresetManager: return hooks_.grid_presets && hooks_.run_grid_manager;
      default: return true;
    }
  };
  for (const int id :
       {kCmdMeasurementOptions, kCmdUnitOptions, kCmdAngleUnit, kCmdDyeList, kCmdGridSettings, kCmdGridPresetManager})
    HandleCommand(frame, id, this, [this, id] { Run(id); }, [given, id] { return given(id); });
  for (int id = kCmdFirstUnit; id <= kCmdLastUnit; ++id)
    HandleCommand(frame, id, this, [this, id] { Run(id); });
  // The measurement options close the standard edition's Setup popup.
  const QList<QAction*> top = frame->menuBar()->actions();
  if (edition == Edition::kStandard && hooks_.show_measurement_options && kSetupPosition < top.size())
    if (QMenu* setup = top[kSetupPosition]->menu()) {
      // The dye list the colour composite names its channels from is edited here too.
      if (hooks_.run_dye_list) setup->addAction(frame->Action(kCmdDyeList));
      setup->addAction(frame->Action(kCmdMeasurementOptions));
      xlate_menu(setup);
      setup->menuAction()->setVisible(true);
    }
  connect(frame, &CMainFrame::PaneMenuMade, this, &OptionCommands::AddPanePopups);
  connect(frame, &CMainFrame::CommandStatesDue, this, &OptionCommands::UpdateStates);
  UpdateStates();
}

void OptionCommands::UpdateStates() {
  const bool open = hooks_.composite_window_open && hooks_.composite_window_open();
  frame_->Action(kCmdDyeList)
      ->setEnabled(hooks_.run_dye_list && DyeListAvailable(open, hooks_.dye_app_data_file, hooks_.dye_module_file));
}

void OptionCommands::Run(int command) {
  if (command >= kCmdFirstUnit && command <= kCmdLastUnit) {
    if (hooks_.set_current_unit) hooks_.set_current_unit(command - kCmdFirstUnit);
    // The toolbar's unit box shows the new current unit.
    QCoreApplication::postEvent(frame_, new FrameMessage(kUnitsChanged, 0));
    return;
  }
  switch (command) {
    case kCmdMeasurementOptions:
    case kCmdUnitOptions:
    case kCmdAngleUnit:
      if (hooks_.show_measurement_options)
        hooks_.show_measurement_options(command == kCmdMeasurementOptions ? kGeneralPage
                                        : command == kCmdUnitOptions      ? kUnitsPage
                                                                          : kAngleUnitPage,
                                        frame_);
      return;
    case kCmdDyeList:
      // The update may be stale (a composite window opened since).
      UpdateStates();
      if (frame_->Action(kCmdDyeList)->isEnabled()) hooks_.run_dye_list(frame_);
      return;
    case kCmdGridSettings:
      if (hooks_.run_preferences) hooks_.run_preferences(frame_, GridPageIndex(edition_));
      return;
    case kCmdGridPresetManager: {
      if (!hooks_.grid_presets || !hooks_.run_grid_manager) return;
      std::vector<GridPreset> copy = *hooks_.grid_presets;
      if (!hooks_.run_grid_manager(copy, frame_)) return;
      *hooks_.grid_presets = std::move(copy);
      if (hooks_.save_grid_presets) hooks_.save_grid_presets();
      return;
    }
    default:
      return;
  }
}

QMenu* OptionCommands::MakeUnitMenu(QWidget* parent) const {
  auto* menu = new QMenu(QStringLiteral("Length &Unit"), parent);
  BuildUnitMenu(*menu, hooks_.units ? hooks_.units() : std::vector<UnitEntry>{},
                hooks_.current_unit ? hooks_.current_unit() : 0);
  // The menu's own items run the frame's commands.
  connect(menu, &QMenu::triggered, frame_, [frame = frame_](QAction* item) {
    bool ok = false;
    const int id = item->objectName().toInt(&ok);
    if (ok && frame->Action(id) != item) frame->Action(id)->trigger();
  });
  return menu;
}

QMenu* OptionCommands::MakeGridMenu(QWidget* parent) const {
  auto* grids = new QMenu(QStringLiteral("&Grids"), parent);
  for (const int id : kGridCommands) grids->addAction(frame_->Action(id));
  QMenu* presets = grids->addMenu(QStringLiteral("Prese&t"));
  presets->addAction(frame_->Action(kCmdSaveGridPreset));
  presets->addAction(frame_->Action(kCmdGridPresetManager));
  presets->addSeparator();
  presets->addAction(QStringLiteral("No Preset"))->setObjectName(QString::number(kCmdFirstGridPreset));
  const std::vector<GridPreset> none;
  FillGridPresetMenu(*presets, hooks_.grid_presets ? *hooks_.grid_presets : none,
                     hooks_.active_holds_picture && hooks_.active_holds_picture());
  // A preset item runs its command on the frame, where the active view takes it.
  connect(presets, &QMenu::triggered, frame_, [frame = frame_](QAction* item) {
    bool ok = false;
    const int id = item->objectName().toInt(&ok);
    if (ok && id >= kCmdFirstGridPreset && id <= kCmdLastGridPreset) frame->Action(id)->trigger();
  });
  return grids;
}

void OptionCommands::AddPanePopups(int pane, QMenu* menu) {
  if (pane != kRulerPane) return;
  QAction* angle = frame_->Action(kCmdAngleUnit);
  menu->insertMenu(angle, MakeUnitMenu(menu));
  menu->addMenu(MakeGridMenu(menu));
}

}  // namespace kestrix
