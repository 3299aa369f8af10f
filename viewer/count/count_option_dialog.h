#pragma once
// The counting options of one class: the colour of its objects and of their labels,
// and the area and perimeter limits of the objects it keeps. A modal dialog of the
// automatic counting dialog and of the method dialogs, with presets of its own; the
// last confirmed colours and switches are the defaults of the next new class.

#include <QDialog>

#include <cstdint>
#include <vector>

#include "count_class.h"
#include "count_preset_records.h"
#include "view_update_guard.h"

class CColorButton;
class ProfileStore;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kestrix {

class CCountPresetMenuButton;

class CCountOptionDlg : public QDialog {
  Q_OBJECT
 public:
  // The options are copied; the caller reads `objectColor` and `options` after OK.
  CCountOptionDlg(QWidget* owner, uint32_t objectColor, const CountOptions& options, ProfileStore* profile);

  // Translates, names the pixel unit, shows the options and switches OK off until the
  // first change; the first show runs it.
  void OnInitDialog();
  // The controls into `objectColor` and `options`; false (focus on the edit, an error
  // box) when a limit text is not a finite decimal number.
  bool ReadControls();
  void ShowOptions();
  // OK: only while enabled; stores the defaults of new classes.
  void OnOK();
  void accept() override;

  // The preset menu's commands.
  void OnPresetMenu(int command);
  void SaveAsPreset();
  void ManagePresets();
  const std::vector<CountOptionsSave>& Presets() const { return presets_; }

  CColorButton* ObjectColorButton() const { return objectButton_; }
  CColorButton* LabelColorButton() const { return labelButton_; }
  QCheckBox* AreaCheck() const { return area_; }
  QCheckBox* PerimeterCheck() const { return perimeter_; }
  // The four limit edits: 1039, 1041 (area), 1044, 1048 (perimeter).
  QLineEdit* Edit(int id) const;
  QPushButton* OkButton() const { return ok_; }
  CCountPresetMenuButton* PresetButton() const { return presetButton_; }

  uint32_t objectColor;
  CountOptions options;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void EnableOk() const;
  void UpdateEdits() const;

  ProfileStore* profile_;
  std::vector<CountOptionsSave> presets_;
  CColorButton* objectButton_;
  CColorButton* labelButton_;
  QCheckBox* area_;
  QCheckBox* perimeter_;
  QPushButton* ok_;
  CCountPresetMenuButton* presetButton_;
  bool initialised_ = false;
};

// Runs the dialog modally over `owner` with the view's updates flag cleared (set again
// however it ends); on OK the colour and the options are taken.
bool RunCountOptionDlg(QWidget* owner, PopupCleanupView* updates, ProfileStore* profile, uint32_t& objectColor,
                       CountOptions& options);

}  // namespace kestrix
