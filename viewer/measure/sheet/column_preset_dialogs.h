// The column preset dialogs and the two list commands that run them: a new preset's
// name, the management dialog (rename and remove on a copy of the list, taken over
// on OK) and its rename dialog.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "column_presets.h"
#include "name_dlg.h"
#include "resizable_dialog.h"

class QPushButton;
class QTableWidget;

namespace kestrix {

class CMeasureList;
struct MeasurementState;

// A new preset's name: trimmed, cut to 255 characters; a name some preset of `list`
// has is refused with "ids_errsamename" and the dialog stays open.
class CColumnPresetNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  explicit CColumnPresetNameDlg(const ColumnPresetList& list, QWidget* parent = nullptr);
  // Tests answer the dialog here; the program runs it modally.
  static std::function<int(CColumnPresetNameDlg&)>& Runner();

 protected:
  void OnOK() override;

 private:
  const ColumnPresetList& list_;
};

// A preset's new name: cut to 259 characters; its own name closes at once, another
// preset's name of `presets` is refused with "ids_errsamename".
class CColpresetRenameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CColpresetRenameDlg(const std::vector<ColumnPreset>& presets, const QString& current, QWidget* parent = nullptr);
  static std::function<int(CColpresetRenameDlg&)>& Runner();

 protected:
  void OnOK() override;

 private:
  const std::vector<ColumnPreset>& presets_;
  QString current_;
};

// The list of presets (number and name) with Rename... and Remove for exactly one
// selected row, over its own copy `presets`.
class CColpresetManDlg : public CResizableDialog {
  Q_OBJECT
 public:
  explicit CColpresetManDlg(std::vector<ColumnPreset> presets, QWidget* parent = nullptr);
  static std::function<int(CColpresetManDlg&)>& Runner();
  // IDOK or IDCANCEL.
  int DoModal();
  // Translates the dialog and fills the list; DoModal runs it, tests may call it.
  void OnInitDialog();
  void OnRename();
  void OnRemove();

  QTableWidget* List() const { return list_; }
  QPushButton* RenameButton() const { return rename_; }
  QPushButton* RemoveButton() const { return remove_; }
  std::vector<ColumnPreset> presets;

 private:
  void Fill();
  void UpdateButtons();
  int SelectedRow() const;

  QTableWidget* list_;
  QPushButton* rename_;
  QPushButton* remove_;
  bool initialised_ = false;
};

// Save...: asks a name, takes the list's widths and appends a preset of the column
// table to the list, then writes the preset file. False when cancelled or not written.
bool SaveColumnPresetCommand(MeasurementState& state, CMeasureList& list, QWidget* parent);
// Management...: the dialog on a copy; OK gives the list the copy (no list when it is
// empty) and writes the preset file. False when cancelled or not written.
bool ManageColumnPresetsCommand(MeasurementState& state, QWidget* parent);

}  // namespace kestrix
