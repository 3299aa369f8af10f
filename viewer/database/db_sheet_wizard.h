// The setup wizard: the connection page and the page that defines the record table's
// columns. The column dialog comes in through a hook (the browser's column dialog).
// User-interface thread only.
#pragma once

#include <QWizard>
#include <QWizardPage>

#include <functional>
#include <vector>

#include "db_connect_dialog.h"
#include "db_schema.h"

class QPushButton;
class QTreeWidget;

// The translated name of a kind; any other code is shown as text.
QString ColumnKindName(int16_t kind);

// Edits one column with the other columns in view; true on OK.
using DbColumnEditor = std::function<bool(QWidget* owner, DbColumn& column, const std::vector<DbColumn>& columns)>;

// The column dialog the wizard's Add and Edit open (the browser's column dialog sets
// it; empty: Add and Edit do nothing).
DbColumnEditor& TheDbColumnEditor();

class CDbStep1Page : public QWizardPage {
  Q_OBJECT
 public:
  CDbStep1Page(DbConnectSettings& settings, DbSettingsPlace place);
  void initializePage() override;
  bool isComplete() const override;
  // Leaving the page reads the fields (and writes AutoConnect); refused with no driver.
  bool validatePage() override;
  DbConnectFields* Fields() const { return fields_; }

 private:
  DbConnectSettings& settings_;
  DbSettingsPlace place_;
  DbConnectFields* fields_;
};

class CDbStep2Page : public QWizardPage {
  Q_OBJECT
 public:
  CDbStep2Page(std::vector<DbColumn>& columns, DbColumnEditor editor);
  // Back, and Finish from four rows on: a database gets at least one user column.
  bool isComplete() const override;
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;

  void AddColumn();
  void EditColumn();
  void DeleteColumn();
  void MoveColumn(int step);  // -1 up, +1 down

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refill();
  void ShowRow(int row);
  int SelectedRow() const;  // -1 unless exactly one row is selected
  void UpdateButtons();

  std::vector<DbColumn>& columns_;
  DbColumnEditor editor_;
  QTreeWidget* list_;
};

// The wizard's result on Finish.
struct DbSetupChoice {
  DbConnectSettings settings;
  std::vector<DbColumn> columns;
};

class CDbSheet : public QWizard {
  Q_OBJECT
 public:
  CDbSheet(QStringList drivers, DbSettingsPlace place, DbColumnEditor editor, QWidget* parent = nullptr);
  DbSetupChoice& Choice() { return choice_; }
  CDbStep1Page* Step1() const { return step1_; }
  CDbStep2Page* Step2() const { return step2_; }

 private:
  DbSetupChoice choice_;
  CDbStep1Page* step1_;
  CDbStep2Page* step2_;
};
