// The connection fields (driver, server, user, password, database, automatic
// connection) shared by the connect dialog and the setup wizard's first page, and the
// connect dialog itself. Controls are named by their ids; both translate under the
// template "IDD_DBSTEP1". User-interface thread only.
#pragma once

#include <QDialog>

#include "db_connect_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The fields in a form layout on `parent`; `changed` runs after every selection and
// text change (the owner validates then).
class DbConnectFields : public QObject {
  Q_OBJECT
 public:
  explicit DbConnectFields(QWidget* parent);
  // Shows the record's values.
  void Load(const DbConnectSettings& settings);
  // The shown values into the record (untrimmed: Values trims).
  void Store(DbConnectSettings& settings) const;
  QComboBox* Drivers() const { return drivers_; }

 signals:
  void Changed();

 private:
  QComboBox* drivers_;
  QLineEdit* server_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLineEdit* database_;
  QCheckBox* auto_connect_;
};

// Lists the usable drivers; a failing first listing call is reported through
// `show_error` with the driver manager's messages.
QStringList ListDbDriversForDialog(const std::function<void(const QString&)>& show_error);

class CDbConnectDlg : public QDialog {
  Q_OBJECT
 public:
  // The drivers are listed by the caller (ListDbDriversForDialog).
  CDbConnectDlg(QStringList drivers, DbSettingsPlace place, QWidget* parent = nullptr);
  // OK: read and store the fields (AutoConnect, then the connection settings).
  void accept() override;
  // The fields' values; after OK the settings stored.
  DbConnectSettings& Settings() { return settings_; }
  DbConnectFields* Fields() const { return fields_; }
  QPushButton* OkButton() const { return ok_; }
  // Whether the stored password found a store (false: the profile holds an empty value).
  bool PasswordStored() const { return password_stored_; }

 private:
  void Validate();
  DbSettingsPlace place_;
  DbConnectSettings settings_;
  DbConnectFields* fields_;
  QPushButton* ok_;
  bool password_stored_ = true;
};
