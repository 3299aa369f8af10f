// The column visibility dialog: a check list of the columns' display names; OK stores
// every changed visibility through the caller's store and says whether any changed.
// At least two columns stay shown. User-interface thread only.
#pragma once

#include <functional>
#include <vector>

#include "db_schema.h"
#include "resizable_dialog.h"

class QListWidget;
class QPushButton;

class CDbShowDlg : public CResizableDialog {
  Q_OBJECT
 public:
  // `save` stores one column's new visibility (a failure is its to show; the dialog
  // still closes); `changed` is set when any visibility changed.
  CDbShowDlg(std::vector<DbColumn>& columns, std::function<void(const DbColumn&)> save, bool& changed,
             QWidget* parent = nullptr);
  void accept() override;
  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  void UpdateOk();

  std::vector<DbColumn>& columns_;
  std::function<void(const DbColumn&)> save_;
  bool& changed_;
  QListWidget* list_;
  QPushButton* ok_;
};
