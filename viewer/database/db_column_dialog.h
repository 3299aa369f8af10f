// The column dialog that defines or changes a user column of the record table, with the
// value-list dialogs it opens. Each edits a copy or the caller's list and checks on OK:
// a refused input shows its warning, takes the focus to the control and keeps the
// dialog open. Controls are named by their ids. User-interface thread only.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "db_schema.h"
#include "name_dlg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// Kind groups: integers (small, 32-bit, big); numbers (the integers, floating and fixed
// point); value kinds, which may have a default and a value list (the numbers and text).
bool IsDbIntegerKind(int16_t kind);
bool IsDbNumberKind(int16_t kind);
bool IsDbValueKind(int16_t kind);

// A value typed for a column of the kind: an integer kind needs a whole decimal number
// in the kind's range, floating and fixed point a finite number. Refused: the warning
// has been shown; true otherwise.
bool CheckDbKindValue(int16_t kind, const QString& text, QWidget* parent);

class CDbColumnDlg : public QDialog {
  Q_OBJECT
 public:
  // `index`: the position of the column in `columns`, -1 when a column is added; the
  // record is filled on OK only.
  CDbColumnDlg(const std::vector<DbColumn>& columns, int index, bool add, DbColumn& column,
               QWidget* parent = nullptr);
  // OK: the checks in order; the record holds the result when the dialog closes.
  void accept() override;
  // Opens the value dialog on the record's value list (value kinds only).
  void DefineValues();

  QPushButton* OkButton() const { return ok_; }
  // The value dialog behind "Define..." (tests replace it); true on OK.
  std::function<bool(QStringList& values, int16_t kind, bool& exclusive)> value_dialog;

 private:
  void UpdateControls();
  int16_t SelectedKind() const;
  bool IsFixedColumn() const { return index_ >= 0 && index_ < 3; }
  // Another column holding the text in the field, ignoring case (servers fold
  // unquoted names, and so does the configuration key).
  bool Taken(const QString& text, QString DbColumn::*field) const;
  bool Refuse(const char* id, QWidget* focus);

  const std::vector<DbColumn>& columns_;
  int index_;
  DbColumn& column_;
  DbColumn work_;  // the value list and flag "Define..." changed
  QLineEdit* identifier_;
  QLineEdit* display_name_;
  QComboBox* kind_;
  QPushButton* define_;
  QLineEdit* decimals_;
  QSpinBox* decimals_spin_;
  QComboBox* default_;
  QCheckBox* index_box_;
  QPushButton* ok_;
};

class CDbValueDlg : public QDialog {
  Q_OBJECT
 public:
  // Edits the values and the enumeration-only flag in place on OK.
  CDbValueDlg(QStringList& values, int16_t kind, bool& exclusive, QWidget* parent = nullptr);
  void accept() override;
  void AddValue();
  void DeleteValue();

  QPushButton* OkButton() const { return ok_; }
  QListWidget* List() const { return list_; }
  // The value-name dialog behind "Add..." (tests replace it): the new value on OK.
  std::function<std::optional<QString>(int16_t kind, const QStringList& values)> ask_value;

 private:
  void UpdateOk();

  QStringList& values_;
  bool& exclusive_;
  int16_t kind_;
  QListWidget* list_;
  QCheckBox* enum_box_;
  QPushButton* ok_;
};

class CDbValueNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CDbValueNameDlg(int16_t kind, QStringList values, QWidget* parent = nullptr);

 protected:
  void OnOK() override;

 private:
  int16_t kind_;
  QStringList values_;
};

// Sets the setup wizard's column editor (TheDbColumnEditor) to the column dialog.
void InstallDbColumnDialog();
