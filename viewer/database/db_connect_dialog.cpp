/*
 * Builds the connection form and runs the connect dialog around it. DbConnectFields copies values
 * between the controls and a DbConnectSettings record and emits Changed on edits. The dialog
 * answers by copying the controls into its own record and enabling OK when that record is valid.
 * On OK it writes the profile and the password store before closing, so its caller receives
 * settings that are already saved.
 */
#include "db_connect_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "odbc.h"
#include "xlate_qt.h"

namespace {

// A labelled edit named by its control id.
QLineEdit* AddEdit(QFormLayout* form, const char* id, const char* label) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(id));
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

}  // namespace

DbConnectFields::DbConnectFields(QWidget* parent) : QObject(parent) {
  auto* form = new QFormLayout;
  drivers_ = new QComboBox;
  drivers_->setObjectName(QStringLiteral("1143"));
  form->addRow(QStringLiteral("ODBC Driver:"), drivers_);
  server_ = AddEdit(form, "1039", "Server:");
  user_ = AddEdit(form, "1050", "User:");
  password_ = AddEdit(form, "1057", "Password:");
  password_->setEchoMode(QLineEdit::Password);
  database_ = AddEdit(form, "1044", "Database:");
  auto_connect_ = new QCheckBox(QStringLiteral("Connect automatically when the Application startup"));
  auto_connect_->setObjectName(QStringLiteral("1059"));
  form->addRow(auto_connect_);
  // A box layout already on the parent gets the form appended, otherwise the form becomes the
  // parent's layout. The connect dialog creates its fields before its buttons, which puts the form
  // on top.
  if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) box->addLayout(form);
  else parent->setLayout(form);
  // The check box is left out: it has no part in validation, and the next Store reads it.
  connect(drivers_, &QComboBox::currentIndexChanged, this, &DbConnectFields::Changed);
  for (QLineEdit* edit : {server_, user_, password_, database_})
    connect(edit, &QLineEdit::textChanged, this, &DbConnectFields::Changed);
}

void DbConnectFields::Load(const DbConnectSettings& settings) {
  // Holds back Changed while the controls are filled. Otherwise a connected owner could Store
  // half-loaded controls into the very record being read: with `selected` 2, addItems makes entry
  // 0 current, and 0 would overwrite the 2 before it is used.
  const QSignalBlocker block(this);
  drivers_->clear();
  drivers_->addItems(settings.drivers);
  drivers_->setCurrentIndex(settings.selected);
  server_->setText(settings.server);
  user_->setText(settings.user);
  password_->setText(settings.password);
  database_->setText(settings.database);
  auto_connect_->setChecked(settings.auto_connect);
}

// The index counts in `settings.drivers`, so the record must hold the same list that Load put in
// the combo box.
void DbConnectFields::Store(DbConnectSettings& settings) const {
  settings.selected = drivers_->currentIndex();
  settings.server = server_->text();
  settings.user = user_->text();
  settings.password = password_->text();
  settings.database = database_->text();
  settings.auto_connect = auto_connect_->isChecked();
}

QStringList ListDbDriversForDialog(const std::function<void(const QString&)>& show_error) {
  DbDriverList list = ListUsableDbDrivers();
  // An error does not discard the names: whatever was listed is still returned. Only the
  // "ids_odbchandle" id is translated, other messages are shown as they come.
  if (list.error && show_error)
    for (const QString& message : OdbcDiagnosticMessages(*list.error))
      show_error(message == QLatin1String("ids_odbchandle") ? xlate_qstring("ids_odbchandle") : message);
  return list.names;
}

CDbConnectDlg::CDbConnectDlg(QStringList drivers, DbSettingsPlace place, QWidget* parent)
    : QDialog(parent), place_(std::move(place)) {
  setObjectName(QStringLiteral("1597"));
  setWindowTitle(QStringLiteral("Connect to database"));
  auto* layout = new QVBoxLayout(this);
  fields_ = new DbConnectFields(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDbConnectDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDbConnectDlg::reject);
  xlate_dialog(this, "IDD_DBSTEP1");
  settings_.Init(std::move(drivers), place_);
  fields_->Load(settings_);
  // Connected after Load, hence the direct call below that gives OK its first state.
  connect(fields_, &DbConnectFields::Changed, this, &CDbConnectDlg::Validate);
  Validate();
}

void CDbConnectDlg::Validate() {
  fields_->Store(settings_);
  ok_->setEnabled(settings_.Validate());
}

void CDbConnectDlg::accept() {
  fields_->Store(settings_);
  // With no driver selected the dialog stays open and nothing is written.
  if (settings_.selected < 0) return;
  settings_.SaveAutoConnect(place_);
  // A password that no store took still closes the dialog; the caller learns of it from
  // PasswordStored().
  password_stored_ = settings_.Save(place_);
  QDialog::accept();
}
