#pragma once
// The magnification list (CMagDlg) and the editor of one entry (CMagEditDlg), on a
// copy of the application's magnification table; the caller takes the copy back on OK.

#include <QDialog>
#include <QString>

#include <functional>

#include "magnification_table.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kestrix {

struct UnitSettings;

// A typed magnification name: trimmed; a bare number gets "X"; a number with a
// trailing "x" gets "X" instead; anything else stays as it is.
QString GetMagnificationName(const QString& text);

// The checks of the entry editor, in order; null when the entry can be stored.
// Other entries' names are compared without regard to case.
const char* CheckMagnificationName(const MagnificationTable& table, int index, const QString& name);
// "ids_inputv" unless the text is a number alone; "ids_outofrange" outside the float range.
const char* CheckMagnificationResolution(const QString& text, double& resolution);

class CMagEditDlg : public QDialog {
  Q_OBJECT
 public:
  CMagEditDlg(MagnificationTable& table, int index, const UnitSettings* units, int decimals, QWidget* parent = nullptr);
  QComboBox* Name() const { return name_; }
  QLineEdit* Resolution() const { return resolution_; }
  QComboBox* Unit() const { return unit_; }
  void accept() override;

 private:
  MagnificationTable& table_;
  int index_;
  QComboBox* name_;
  QLineEdit* resolution_;
  QComboBox* unit_;
  std::vector<QString> abbreviations_;
};

class CMagDlg : public QDialog {
  Q_OBJECT
 public:
  CMagDlg(const MagnificationTable& table, const UnitSettings* units, int decimals, QWidget* parent = nullptr);

  const MagnificationTable& Table() const { return table_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;
  int Selected() const;
  void Select(int row);

  // File choices and the entry editor; tests set them (empty: the dialogs ask).
  std::function<QString(bool save)> chooseFile;
  std::function<bool(MagnificationTable& table, int index)> editEntry;
  void OnEdit();
  void OnClearAll();
  void OnDelete();
  void OnUp();
  void OnDown();
  void OnExport();
  void OnImport();

 private:
  void Fill(int select);
  void UpdateButtons();

  MagnificationTable table_;
  const UnitSettings* units_;
  int decimals_;
  QTreeWidget* list_;
};

}  // namespace kestrix
