// The record insert dialog: one grid row per user column, proposed from the column's
// default (or, for the default "~", from the last input kept in the profile section
// "DbDef"), checked on OK, and handed back as the values `InsertImagesIntoDatabase`
// writes. Date columns edit in the program's date-time property. User-interface thread
// only; the dialog is modal and lives on its caller's stack.
#pragma once

#include <QDateTimeEdit>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "db_images.h"
#include "property_grid_ctrl.h"
#include "resizable_dialog.h"

class ProfileStore;
class QPushButton;

// The profile section of the last inputs, keyed by column identifier.
inline constexpr char kDbLastInputSection[] = "DbDef";
// The default that stands for the last input.
inline constexpr char16_t kDbLastInputDefault[] = u"~";

// The first value a user column proposes: the current local time for the date kinds, a
// boolean for bool, else text (the last input or the default; an enumeration-only value
// list replaces a text that is not one of its values by its first value). File columns
// start empty.
decltype(DbFieldValue::value) DbInsertInitialValue(const DbColumn& column, const ProfileStore* profile,
                                                   const QDateTime& now);

// The date editor's display format for the date-format index (as the cells show dates),
// with the time appended for the timestamp kind.
QString DbDateEditFormat(int date_format, bool timestamp);

class CDateTimePropertyCtrl;

// A grid row of a date or timestamp column: shows its value in the current date format
// and edits it in a CDateTimePropertyCtrl over the value cell.
class CPropertyGridDateTimeProperty : public PropertyGridProperty {
 public:
  CPropertyGridDateTimeProperty(const QString& name, const QDateTime& value, int16_t kind, int control_id,
                                int date_format);
  int16_t Kind() const { return kind_; }
  int ControlId() const { return control_id_; }
  // The editor while one is open, else null.
  CDateTimePropertyCtrl* Editor() const;

  QString FormatProperty() const override;
  QWidget* CreateInPlaceEdit(QWidget* parent) override;
  bool OnUpdateValue() override;

 private:
  int16_t kind_;
  int control_id_;
  int date_format_;
};

// The date-time picker of one date property: named by the property's control id, in the
// grid's font, starting at the property's date. The grid ends the edit on Enter (the key
// is consumed) and when the focus leaves the row.
class CDateTimePropertyCtrl : public QDateTimeEdit {
  Q_OBJECT
 public:
  CDateTimePropertyCtrl(const CPropertyGridDateTimeProperty& property, QWidget* parent);
};

// The dialog's grid: the name column keeps 30 % of the width through every resize.
class CDbPropertyGridCtrl : public PropertyGridCtrl {
  Q_OBJECT
 public:
  explicit CDbPropertyGridCtrl(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// Asks for the file of a file column (empty: none chosen).
using DbChooseFile = std::function<QString(QWidget* owner)>;

// What the dialog takes from the program: the profile of the last inputs, the current
// date-format index, and the file chooser of file columns (empty: the open-file dialog).
struct DbInsertDialogPlace {
  ProfileStore* profile = nullptr;
  std::function<int()> date_format;
  DbChooseFile choose_file;
};

class CDbInserDlg : public CResizableDialog {
  Q_OBJECT
 public:
  // `columns` holds the three fixed columns first; the grid gets one row per user column.
  CDbInserDlg(const std::vector<DbColumn>& columns, DbInsertDialogPlace place, QWidget* parent = nullptr);

  CDbPropertyGridCtrl* Grid() const { return grid_; }
  // The row of user column `index` (0 = the first user column), or null.
  PropertyGridProperty* Row(size_t index) const;
  QPushButton* OkButton() const { return ok_; }

  // Reads every row into the result. A refused entry selects its row, shows its warning
  // and answers false (an unreadable file shows the system's error, an empty one
  // nothing); the result is then incomplete.
  bool Validate();
  // Keeps the result's entries of the "~" columns in "DbDef" (dates are not kept).
  void StoreLastInput() const;
  // OK: Validate, StoreLastInput, close; a refusal keeps the dialog open.
  void accept() override;
  // One value per user column in column order after OK; empty otherwise.
  const std::vector<DbFieldValue>& Result() const { return result_; }

 private:
  // The value of user column `index` from its row; false when refused (shown).
  bool TakeValue(size_t index, DbFieldValue& value);

  std::vector<DbColumn> user_columns_;
  DbInsertDialogPlace place_;
  CDbPropertyGridCtrl* grid_;
  QPushButton* ok_;
  std::vector<DbFieldValue> result_;
};

// The dialog step of the record insert, shaped for `DbInsertContext::ask_values`: runs
// CDbInserDlg modally over `owner()` (empty or null: no owner) and answers its values on
// OK, nothing on Cancel.
using DbAskInsertValues = std::function<std::optional<std::vector<DbFieldValue>>(const std::vector<DbColumn>&)>;
DbAskInsertValues MakeDbInsertDialogStep(DbInsertDialogPlace place, std::function<QWidget*()> owner = {});
