// Option commands the main frame hosts for other parts of the program: the units menu
// (31162-31173 choose a unit, 31175 and 30233 open the measurement options on the
// units or angle page), the dye list (31408), the grid settings (30978), the grid
// preset submenu (30210 and up) and the grid preset manager (31523). The dialogs
// and tables belong to the measurement, image-view and analysis parts; they come in
// through OptionHooks. The status pane 31259's menu gets the "Length Unit" and
// "Grids" popups from here.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "settings_table.h"
#include "toolbar_combos.h"  // UnitEntry

class QMenu;

namespace kestrix {

class CMainFrame;

inline constexpr int kCmdFirstUnit = 31162;
inline constexpr int kCmdLastUnit = 31173;
inline constexpr int kCmdUnitOptions = 31175;
inline constexpr int kCmdAngleUnit = 30233;
inline constexpr int kCmdMeasurementOptions = 30862;
inline constexpr int kCmdDyeList = 31408;
inline constexpr int kCmdGridSettings = 30978;
inline constexpr int kCmdFirstGridPreset = 30210;
inline constexpr int kCmdLastGridPreset = 30229;
inline constexpr int kCmdSaveGridPreset = 31522;
inline constexpr int kCmdGridPresetManager = 31523;
inline constexpr int kGeneralPage = 0;
inline constexpr int kUnitsPage = 1;
inline constexpr int kAngleUnitPage = 2;

// The preferences sheet's grid page, by edition.
int GridPageIndex(Edition edition);

// One named grid preset; its lines are the image view's record, kept as it is.
struct GridPreset {
  QString name;
  QByteArray lines;
  bool operator==(const GridPreset&) const = default;
};

// Fills the "Preset" submenu whose placeholder is the action with object name 30210:
// no presets, the placeholder reads "ids_none", disabled; otherwise items after the
// first three ("Save...", "Management...", the separator) go and one item per preset
// (30210 + i, "&" doubled) stands there, enabled only when `enabled`.
void FillGridPresetMenu(QMenu& submenu, const std::vector<GridPreset>& presets, bool enabled);

// Whether the dye list can be edited: no colour-composite window open and a ".dye" file
// at either place.
bool DyeListAvailable(bool composite_window_open, const QString& app_data_file, const QString& module_file);

struct OptionHooks {
  std::function<std::vector<UnitEntry>()> units;
  std::function<int()> current_unit;
  std::function<void(int index)> set_current_unit;
  std::function<void(int page, QWidget* parent)> show_measurement_options;
  std::function<bool()> composite_window_open;
  QString dye_app_data_file, dye_module_file;
  std::function<void(QWidget* parent)> run_dye_list;
  std::function<void(QWidget* parent, int page)> run_preferences;
  // The grid preset list (the application's; outlives the frame).
  std::vector<GridPreset>* grid_presets = nullptr;
  // Runs the manager on a copy; true on OK.
  std::function<bool(std::vector<GridPreset>& copy, QWidget* parent)> run_grid_manager;
  std::function<void()> save_grid_presets;
  // Whether the active child's view holds a picture (a live one: has a source).
  std::function<bool()> active_holds_picture;
};

class OptionCommands : public QObject {
  Q_OBJECT
 public:
  OptionCommands(CMainFrame* frame, Edition edition, OptionHooks hooks);

  // The units popup and the Grids popup (with its Preset submenu), as status pane
  // 31259's menu shows them; the caller owns them.
  QMenu* MakeUnitMenu(QWidget* parent) const;
  QMenu* MakeGridMenu(QWidget* parent) const;
  void UpdateStates();

 private:
  void Run(int command);
  void AddPanePopups(int pane, QMenu* menu);

  CMainFrame* frame_;
  Edition edition_;
  OptionHooks hooks_;
};

}  // namespace kestrix
