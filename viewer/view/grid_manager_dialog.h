#pragma once
// The grid preset manager: renames, removes, reorders, imports and exports the
// presets of a copy of the application's list; the caller takes the copy back on OK.

#include <QDialog>
#include <QString>

#include <functional>

#include "view/grid_presets_file.h"

class QPushButton;
class QTreeWidget;

namespace kestrix {

// Whether `name` may become the name of preset `index`: its own name always; never
// the no-preset entry's text `noPresetText` nor another preset's name (exact match).
bool GridPresetRenameAllowed(const GridPresetList& list, int index, const QString& name, const QString& noPresetText);

class CGridManDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGridManDlg(GridPresetList presets, QWidget* parent = nullptr);

  const GridPresetList& Presets() const { return presets_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;

  // The selected row, or -1 unless exactly one is selected.
  int Selected() const;
  void Select(int row);
  // The buttons' actions; Rename and the file choices take their answers from the
  // choosers (tests set them; empty: the dialogs ask the user).
  std::function<bool(QString& name)> chooseName;
  std::function<QString(bool save)> chooseFile;
  void OnRename();
  void OnRemove();
  void OnUp();
  void OnDown();
  void OnImport();
  void OnExport();

 private:
  void Fill(int select);
  void UpdateButtons();
  void FileError(int code);

  GridPresetList presets_;
  QTreeWidget* list_;
};

}  // namespace kestrix
