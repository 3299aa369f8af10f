// The manager of the region-of-interest presets of one model, resolution and
// binning: a working copy of the list with its default mark, rename, remove, and
// the ".roi" files. OK hands the working list back; nothing is stored before.
#pragma once

#include <QString>

#include <vector>

#include "ostrel.h"
#include "preset_manager_dialog.h"
#include "resizable_dialog.h"
#include "roi_presets.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrix::camera {

// The name of a new preset or a new name: trimmed and cut to 63 characters; the name
// it started with is taken at once, another that the list has is refused.
class CRoiPresetNameDlg : public CNameDlg {
 public:
  CRoiPresetNameDlg(const QString& current, std::vector<QString> names, QWidget* parent);

 protected:
  void OnOK() override;

 private:
  QString current_;
  std::vector<QString> names_;
};

class CRoimanDlg : public CResizableDialog {
  Q_OBJECT
 public:
  CRoimanDlg(uint32_t resolutionIndex, BinningFactors binning, const ModelInfo& model, std::vector<RoiPreset> list,
             PresetDialogServices services, QWidget* parent = nullptr);

  const std::vector<RoiPreset>& Presets() const { return presets_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;
  int Selected() const;
  void Select(int row);

  // A click on row `row`'s default box: marks it the default (clearing any other) or
  // clears it.
  void ToggleDefault(int row);
  void OnRename();
  void OnRemove();
  void OnImport();
  void OnExport();

 private:
  void FillList();
  void ShowRow(int row);
  void UpdateButtons();
  void OnItemChanged(QTreeWidgetItem* item, int column);

  uint32_t index_;
  BinningFactors binning_;
  ModelInfo model_;
  std::vector<RoiPreset> presets_;
  PresetDialogServices services_;
  QTreeWidget* list_ = nullptr;
  bool filling_ = false;
};

}  // namespace kestrix::camera
