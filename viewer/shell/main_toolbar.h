// The main frame's toolbar: its buttons per edition, the tooltip table, and the combo
// boxes and drop-down buttons put where the placeholder buttons stand each time the
// toolbar is reset. The tables the combos show belong to the measurement settings and
// calibration lists; the toolbar reads and changes them through ToolbarSources.
#pragma once
#include <QComboBox>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "settings_table.h"
#include "toolbar_combos.h"
#include "toolbar_ex.h"
#include "zoom_text.h"

class ProfileStore;
class QMenu;
class QDialog;

namespace kestrix {

inline constexpr int kStandardToolbarResource = 128;
inline constexpr int kAstronomyToolbarResource = 129;
inline constexpr int kCmdZoomCombo = 30980;
inline constexpr int kCmdCalibrationCombo = 31075;
inline constexpr int kCmdUnitCombo = 30232;
inline constexpr int kCmdTargetCombo = 31456;
inline constexpr int kCmdImageTypeCombo = 31022;
inline constexpr int kCmdGoTo = 31457;
inline constexpr int kCmdCustomizeToolbar = 31174;
inline constexpr int kCmdResetToolbar = 30203;
inline constexpr int kFirstCustomMeasurementCmd = 32000;
inline constexpr int kLastCustomMeasurementCmd = 32029;

// The tooltip table of the edition's toolbar, ended by an entry with id 0.
std::vector<TooltipTextEntry> MainToolbarTooltips(Edition edition);

// The buttons of the edition's toolbar resource, in order (0: a separator).
std::span<const int> MainToolbarButtons(Edition edition);

// One item of a drop-down button's menu.
struct DropDownItem {
  int id;
  const char* text;
};
// A button that becomes a drop-down button on a menu of its own.
struct DropDownButton {
  int button;
  int menu;  // the name of the item table, as the menu resource was numbered
  std::span<const DropDownItem> items;
  const char* text_key;
};
std::span<const DropDownButton> MeasurementDropDowns();
const DropDownButton& GoToDropDown();

// Which bar a toolbar context menu was asked for.
enum class ClickedBar { kMainToolbar, kMainDock, kOther };
// The toolbar context menu's items (command ids, 0 a separator): the pane toggles and
// "Customize Toolbar..."; the main toolbar adds the reset item, other bars lose the
// last two items.
std::vector<int> ToolbarContextMenuItems(Edition edition, ClickedBar clicked);

// What the toolbar reads and changes of the tables it shows.
class ToolbarSources {
 public:
  virtual ~ToolbarSources() = default;
  virtual CalibrationTables Calibration() const = 0;
  virtual UnitsTable Units() const = 0;
  virtual QStringList Targets() const = 0;
  virtual QString CurrentTarget() const = 0;
  // Fills the measure-object button's menu with the user measurement types, each item
  // named by its command (32000 + i).
  virtual void FillCustomMeasurementMenu(QMenu& menu) = 0;
  // Makes an objective current (and turns the nosepiece when its port is open).
  virtual void SetCurrentObjective(int index) = 0;
  virtual void SetCurrentMagnification(int index) = 0;
  // Checks the index against the defined units and refreshes the panes.
  virtual void SetCurrentUnit(int index) = 0;
  virtual void SetCurrentTarget(const QString& name) = 0;
};

// Text width in pixels with the application's regular font; tests install a fixed one.
using TextWidth = std::function<int(const QString&)>;

class MainToolbar : public CMFCToolBarEx {
  Q_OBJECT
 public:
  MainToolbar(Edition edition, ProfileStore& profile, ToolbarSources& sources,
              std::function<QAction*(int)> action_for, QWidget* parent = nullptr);

  void SetTextWidth(TextWidth width) { text_width_ = std::move(width); }

  // The framework's toolbar reset for resource `resource`: rebuilds this toolbar when
  // the resource is the edition's; others are left alone. Answers whether it acted.
  bool Reset(int resource);

  // The combo of a command on the toolbar, or null (not built or removed).
  QComboBox* Combo(int id) const;
  // The drop-down button of a command, or null.
  QToolButton* DropDown(int id) const;
  // Opens a drop-down button's menu; false when the button is not on the toolbar.
  bool OpenDropDown(int id);
  // While the toolbar is customised the drop-down buttons do nothing on a click.
  void SetCustomising(bool on);
  bool customising() const { return customising_; }

  // The reset prompt and command 30203: asks "ids_resetask"; OK restores the loaded
  // buttons. Answers whether it reset.
  bool ConfirmReset();
  // A command dragged from the customisation dialog becomes a button before `before`
  // (null: at the end); its text loses "..." and a letter group.
  void AddDroppedCommand(int id, QAction* before);
  // The buttons in order (0: a separator), and putting back a stored order: the
  // toolbar is reset, then laid out by `ids`.
  std::vector<int> ButtonIds() const;
  // The "Add or Remove Buttons" popup: one check item per button of the loaded
  // toolbar (checked while it is shown; toggling shows or hides it), then a
  // separator and "ids_toolbarreset" (the reset prompt). The caller owns the menu.
  QMenu* MakeAddRemoveMenu(QWidget* parent);
  // The toolbar context menu for a click on `clicked` (translated): the edition's items,
  // the reset item for this toolbar, and for this toolbar and its dock area the "Add or
  // Remove Buttons" popup ("ids_addrbtn" unless the language is English). The caller
  // owns the menu.
  QMenu* MakeContextMenu(ClickedBar clicked, QWidget* parent);
  // Command 31174: the customisation dialog, modeless; the drop-down buttons are inert
  // while it is open.
  QDialog* OpenCustomizeDialog();
  void ApplyButtonIds(const std::vector<int>& ids);

  void FillCalibrationCombo(bool refill);
  void SelectCurrentCalibration();
  void FillUnitCombo(bool refill);
  void SelectCalibrationUnit();

  // Shows a zoom ratio; an equal text is not written again.
  void UpdateZoomCombo(uint32_t numerator, uint32_t denominator);
  // Reads the zoom box and asks for the zoom it names (ZoomRequested).
  void ApplyZoomText(bool from_edit);
  const std::string& zoom_text() const { return zoom_.text(); }

  // Message 1138: refill (wParam != 0), reselect the unit, then pass it on.
  void OnCalibrationsChanged(uint64_t wparam, int64_t lparam);
  // Message 1230: code 17 refills the units, other codes reselect.
  void OnUnitsChanged(uint64_t code);

  void ChooseCalibrationItem(int item);
  void ChooseUnitItem(int item);
  void ChooseTargetItem(int item);
  // The target box emptied and filled again from the sources' list, the current
  // target selected again ("ids_na" when it is no longer listed).
  void RefillTargetCombo();
  void ChooseImageTypeItem(int item);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void actionEvent(QActionEvent* event) override;

 signals:
  void ZoomRequested(kestrix::ZoomRequest request);
  // 1138 to the current live frame, when one exists.
  void LiveFrameRefillDue(uint64_t wparam, int64_t lparam);
  // Focus goes back to the active child frame.
  void FocusBackToChild();

 private:
  QComboBox* AddCombo(int id, bool editable, const char* text_key, int at);
  QToolButton* AddDropDown(const DropDownButton& drop_down, int at);
  void ConnectCustomMeasurementMenu(QMenu& menu);
  void ConnectToolMenu(QToolButton& button);
  void FillZoomCombo(QComboBox* combo);
  void FillTargetCombo(QComboBox* combo);
  void FillImageTypeCombo(QComboBox* combo);
  int Scaled(int logical) const;
  int FitWidth(int minimum, const QStringList& texts, int extra) const;

  Edition edition_;
  ProfileStore& profile_;
  ToolbarSources& sources_;
  std::function<QAction*(int)> action_for_;
  TextWidth text_width_;
  ZoomTextState zoom_;
  std::array<std::string, 3> fit_texts_;
  std::map<int, QPointer<QComboBox>> combos_;
  std::map<int, QPointer<QToolButton>> drop_downs_;
  bool customising_ = false;
};

}  // namespace kestrix
