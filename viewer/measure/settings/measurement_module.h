// The measurement module's program-wide state, its start and its end. One
// MeasurementState is made by the shell's start-up (tests make their own); the
// layers, panes and objects that come later reach the settings through it.
// User-interface thread only.
#pragma once

#include <QChar>
#include <QCursor>
#include <QFont>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app_paths.h"
#include "column_layout.h"
#include "column_presets.h"
#include "custom_sheet_lists.h"
#include "label_presets.h"
#include "measure_type_defaults.h"
#include "name_prefixes.h"
#include "objective_turret.h"
#include "settings_files.h"
#include "units_table.h"

class ProfileStore;
class QWidget;

namespace kestrix {

class CLayerContainer;  // the measurement layers of one image view (the layers code)

// The list of layer containers (implemented by the layers code).
class MeasurementContainers {
 public:
  virtual ~MeasurementContainers() = default;
  // The container whose view is `view`, or null.
  virtual CLayerContainer* FindContainerOfView(const QWidget* view) const = 0;
  virtual void SetCurrentContainer(CLayerContainer* container) = 0;
};

// The measurement panes (implemented by the panes code; null until they exist).
class MeasurementPanes {
 public:
  virtual ~MeasurementPanes() = default;
  virtual void ResetLayerRows() = 0;
  virtual void ResetMeasureRows() = 0;
  virtual void ShowSelectedObject() = 0;
  virtual void RedrawAllRows() = 0;
  virtual void CreateColumns() = 0;
  virtual void SaveColumnWidths() = 0;
  virtual bool PropertyPaneVisible() const = 0;
  virtual void ShowSelection() = 0;
  virtual void RefreshAfterUnitChange() = 0;
  virtual void RefreshAttributes() = 0;
};

// Measurement events raised through the event hook.
inline constexpr int kNamePrefixChangedEvent = 16;
inline constexpr int kUnitsChangedEvent = 17;
inline constexpr int kCurrentUnitChangedEvent = 18;
inline constexpr int kAngleUnitChangedEvent = 19;
inline constexpr int kDecimalsChangedEvent = 20;
inline constexpr int kShowAllAngleChangedEvent = 21;

// The clipboard format of measurement objects.
inline constexpr char kMeasurementClipboardFormat[] = "application/x-kestrix-measurements-b939dd61";

// The six preset lists, each absent until a file or an edit gives it a record.
struct MeasurementPresets {
  kestrix::TypeLabelDefaultsList TypeLabelDefaultsList;
  kestrix::UserMeasureTypeList UserMeasureTypeList;
  kestrix::CustomColumnList CustomColumnList;
  kestrix::CustomRowList CustomRowList;
  kestrix::CustomCalculationList CustomCalculationList;
  kestrix::ColumnPresetList ColumnPresetList;
};

// Where the per-user settings files are.
struct MeasurementFiles {
  UserFilePlace place;
  QString PathOf(const char* extension) const;
};

struct MeasurementState {
  bool astronomy = false;  // no module, no panes
  bool started = false;    // InitMeasurementModule read the settings
  bool store_open = false; // the "layerdll" values can be written
  ProfileStore* store = nullptr;
  MeasurementFiles files;
  SettingsFileReport file_report;

  // Event hook: (event, view, payload); absent in the astronomy edition.
  std::function<void(int event, QWidget* view, const void* payload)> event_hook;
  // The shell's input lock on the tools' drawing window (null: released).
  std::function<void(QWidget* window)> set_input_lock;
  bool PaneSuspended = false;  // a container is being loaded: no refresh, no events
  QChar decimal_separator = QLatin1Char('.');

  // Pixel metrics scaled to the screen.
  double hit_tolerance = 3.2;
  int handle_half_size = 3;
  double angle_marker_distance = 13;

  UnitSettings units;
  MeasureTypeDefaults defaults;
  MeasurementPresets presets;
  MeasureListLayout layout;
  std::unique_ptr<NamePrefixTable> prefixes;
  NosepieceState nosepiece;

  QFont label_font;
  QCursor measuring_cursor{Qt::CrossCursor};
  QCursor move_cursor{Qt::SizeAllCursor};
  std::array<std::optional<QCursor>, 9> handle_cursors;

  MeasurementContainers* containers = nullptr;  // not owned
  MeasurementPanes* panes = nullptr;            // not owned; null until the panes exist
  const QWidget* last_view = nullptr;
  CLayerContainer* last_container = nullptr;

  // Camera panel hooks: rebuild the page list; the nosepiece page's port (close,
  // update, reopen when the table is active); the calibration dialog for an objective.
  std::function<void()> rebuild_camera_pages;
  std::function<void(const NosepieceTable& table)> nose_port;
  std::function<void(int objective, NosepieceTable& table)> open_calibrate_dialog;
  // Posts the calibration-changed message (1138) to the main frame.
  std::function<void(int wparam, int lparam)> post_calibration_changed;

  // Raises `event` unless containers are being loaded.
  void Raise(int event, QWidget* view = nullptr) const;
};

// Start: scales the metrics, resets to factory values, and when the "layerdll" values
// can be written reads them, the units file, the preset files (".jdw", ".joj", ".jco",
// ".jro", ".jlu", ".jct"), binds the label lists and reads the column layout.
void InitMeasurementModule(MeasurementState& state, ProfileStore& store, const UserFilePlace& place,
                           const QFont& menu_font, int dpi_x, int dpi_y);
// End: the units file (only when it was read at start), then the defaults and the
// column layout. False when something could not be written (see file_report).
bool SaveUnitsFile(MeasurementState& state);
bool SaveMeasurementDrawDefaults(MeasurementState& state);
// The factory values of the defaults and the column layout.
void ResetMeasurementDrawDefaults(MeasurementState& state, const QFont& menu_font, int dpi_x, int dpi_y);
// The stored defaults over the current ones, and the label font made again from its size.
void LoadMeasurementDrawDefaults(MeasurementState& state, const ProfileStore& store, int dpi_y);

// Label lists against the calculations: the group records (start-up only), then the
// items of the groups and of the user types.
void BindTypeLabelGroups(MeasurementPresets& presets);
void BindCalculationLabels(MeasurementPresets& presets);
void BindLabelLists(MeasurementPresets& presets);

// Makes the container of `view` current and refreshes the panes when it changed.
void ActivateViewMeasurements(MeasurementState& state, const QWidget* view);

// The current length unit becomes `index` when it is one of the units in use (the
// leading entries of the table, at most 24) and not the current one: unless loading,
// the panes show the new unit and event 18 is raised. False when nothing changed.
bool SetCurrentUnit(MeasurementState& state, int index);

// Start-up: the nosepiece table and "CurNose".
void LoadNosepieceFile(MeasurementState& state, const ProfileStore& profile);
bool SaveNosepieceFile(MeasurementState& state);
// Makes an edited table the live one (the edited table receives the old contents).
// False when the file could not be written (the old file stays; the failure is in
// the state's file report, for the error box the dialog shows after its OK).
bool ApplyNosepieceTable(MeasurementState& state, NosepieceTable& edited);
// Exit: "CurNose" when the table exists.
void SaveCurrentObjective(const MeasurementState& state, ProfileStore& profile);

// The user measurement types' names in list order (the drawing tool's drop-down).
QStringList UserMeasureTypeNames(const MeasurementState& state);

}  // namespace kestrix
