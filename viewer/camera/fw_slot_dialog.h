// How many slots a filter wheel has (5, 7 or 8) and what each is called. The names
// live in the profile ("Fw" "Name<i>") and caption the wheel's slot buttons; they
// are written only on OK, and rows a smaller count drops keep their stored names.
#pragma once

#include <functional>
#include <string>

#include "resizable_dialog.h"

class ProfileStore;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace kestrix::camera {

// Combo index and slot count: 0 is 5, 2 is 8, any other index 7; a count other
// than 5 or 8 selects index 1.
int FwSlotCountOfIndex(int index);
int FwIndexOfSlotCount(int count);
// The profile name of slot `index`'s name.
std::string FwSlotNameValue(int index);

class CFwDlg : public CResizableDialog {
  Q_OBJECT
 public:
  // `runDialog` runs the name dialog modally (OK answers true); null runs it itself.
  CFwDlg(int slotCount, ProfileStore* profile, std::function<bool(QDialog&)> runDialog = {},
         QWidget* parent = nullptr);

  // Set before the dialog opens, read after OK.
  int slotCount;

  QComboBox* Combo() const { return combo_; }
  QTreeWidget* List() const { return list_; }
  QPushButton* RenameButton() const { return rename_; }

  // The slot count's item changed: rows are removed or appended from the profile.
  void OnSelChange();
  // With exactly one selected row: asks for its new name.
  void OnRename();
  // OK: the count, and the names of the rows below it into the profile.
  void accept() override;

 private:
  void UpdateRename();

  ProfileStore* profile_;
  std::function<bool(QDialog&)> runDialog_;
  QComboBox* combo_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* rename_ = nullptr;
};

}  // namespace kestrix::camera
