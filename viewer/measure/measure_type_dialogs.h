// The dialogs that extend the measurement list: picking an object type, user
// measurement types, user column and row types and their names. Each is modal
// (OK 1, Cancel 2); the dialogs they open in turn are reached through replaceable
// functions, so that tests can answer them.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "custom_sheet_lists.h"
#include "label_presets.h"
#include "name_dlg.h"

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kestrix {

struct MeasurementState;

// A new key for a user record: a random UUID, lower case, without braces.
std::string NewRecordKey();

// OK and Cancel at the bottom, texts from the dialog's template.
class MeasureDialog : public QDialog {
  Q_OBJECT
 public:
  MeasureDialog(const char* templateName, QWidget* parent);
  // IDOK or IDCANCEL.
  int DoModal();
  void OnInitDialog();
  QPushButton* OkButton() const { return ok_; }

 protected:
  virtual void InitControls() {}
  void showEvent(QShowEvent* event) override;
  void FinishLayout(QLayout* body);
  // The list with Add (1092) and Delete (1101) beside it.
  QHBoxLayout* ListWithButtons(QWidget* list, QPushButton** add, QPushButton** remove);

  QPushButton* ok_;
  QPushButton* cancel_;

 private:
  const char* template_;
  bool initialised_ = false;
};

// Picks one of the offered object types; the line is selected at start.
class CLuaobjDlg : public MeasureDialog {
  Q_OBJECT
 public:
  explicit CLuaobjDlg(QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }
  void accept() override;

  int32_t type = 0;  // the chosen measurement type after OK

 protected:
  void InitControls() override;

 private:
  QListWidget* list_;
};

// A new user measurement type: a name and at least two object types.
class CAddMeatypeDlg : public MeasureDialog {
  Q_OBJECT
 public:
  CAddMeatypeDlg(const UserMeasureTypeList& existing, QWidget* parent = nullptr);
  void accept() override;
  void OnAdd();
  void OnDelete();

  QLineEdit* NameEdit() const { return name_; }
  QListWidget* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }

  // Runs the type picker; the chosen type, or nothing on Cancel.
  std::function<std::optional<int32_t>(QWidget*)> pickType;

  QString name;
  std::vector<int32_t> types;

 protected:
  void InitControls() override;

 private:
  void EvaluateOk();
  const UserMeasureTypeList& existing_;
  QLineEdit* name_;
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* delete_;
};

// The name of a user column or row type: trimmed, cut to 127 characters, and unlike
// every name of its list and every built-in column's caption.
class CColumnNameDlg : public CNameDlg {
  Q_OBJECT
 public:
  CColumnNameDlg(std::vector<QString> takenNames, QWidget* parent = nullptr);

 protected:
  void OnOK() override;

 private:
  std::vector<QString> taken_;
};

class CRowNameDlg : public CColumnNameDlg {
  Q_OBJECT
 public:
  using CColumnNameDlg::CColumnNameDlg;
};

// The list of user column (or row) types: add by name, delete the selected one.
class CNamedTypeListDlg : public MeasureDialog {
  Q_OBJECT
 public:
  struct Entry {
    std::string key;
    QString name;
  };
  CNamedTypeListDlg(const char* templateName, std::vector<Entry> entries, QWidget* parent);
  void OnAdd();
  void OnDelete();
  QListWidget* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }

  // Runs the name dialog over the names taken; the accepted name or nothing.
  std::function<std::optional<QString>(QWidget*, const std::vector<QString>& taken)> askName;

  std::vector<Entry> entries;

 protected:
  void InitControls() override;

 private:
  QListWidget* list_;
  QPushButton* add_;
  QPushButton* delete_;
};

class CColtypeDlg : public CNamedTypeListDlg {
  Q_OBJECT
 public:
  CColtypeDlg(const CustomColumnList& columns, QWidget* parent = nullptr);
  // The edited list (absent when empty).
  CustomColumnList Result() const;
};

class CRowtypeDlg : public CNamedTypeListDlg {
  Q_OBJECT
 public:
  CRowtypeDlg(const CustomRowList& rows, const StatisticOptions& options, QWidget* parent = nullptr);
  // OK adds the enabled statistic rows at the front.
  void accept() override;
  CustomRowList Result() const;

 private:
  StatisticOptions options_;
  std::vector<CustomRowType> result_;
};

// The list of user measurement types. OK drops the scripts of removed types, saves
// the scripts and the types, and has the measurement list rebuilt.
class CMeatypeDlg : public MeasureDialog {
  Q_OBJECT
 public:
  CMeatypeDlg(MeasurementState& state, QWidget* parent = nullptr);
  void accept() override;
  void OnAdd();
  void OnDelete();
  QTreeWidget* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }

  // Runs the add dialog; the new name and types, or nothing on Cancel.
  std::function<std::optional<std::pair<QString, std::vector<int32_t>>>(QWidget*, const UserMeasureTypeList&)> addType;

  UserMeasureTypeList types;  // the dialog's copy

 protected:
  void InitControls() override;

 private:
  void AddRow(const UserMeasureType& type);
  MeasurementState& state_;
  QTreeWidget* list_;
  QPushButton* add_;
  QPushButton* delete_;
};

}  // namespace kestrix
