// The focus-stacking wizard's image selection page (mode 1): the open 24-bit images
// are picked into the job; at least two of one size go on.
#include <utility>

#include "edf_wizard.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

// Builds the page's picking controls, then ties the selection to the wizard: the picker's change
// callback makes QWizard ask isComplete again, and validatePage copies the chosen pictures into
// the sheet for the pages that follow.
CEDFSelectPage::CEDFSelectPage(CEdfPropertySheet& sheet, std::vector<ImageListEntry> entries)
    : QWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(kTemplate));
  setTitle(xlate_qstring("ids_edfself"));
  setMinimumSize(ScaleX(420), ScaleY(210));
  picker_ = AddPickingControls(this, {.available = kAvailable,
                                      .selected = kSelected,
                                      .add = kAdd,
                                      .add_all = kAddAll,
                                      .remove = kDelete,
                                      .clear = kClear,
                                      .available_label = "Open:",
                                      .selected_label = "Selected:",
                                      .add_text = "Add>>",
                                      .add_all_text = "Add all",
                                      .remove_text = "Delete",
                                      .clear_text = "Clear",
                                      .list_height = 184,
                                      .button_width = 68});
  // Without this signal the wizard's Next button would keep its old state when pictures are added
  // or removed.
  picker_->changed = [this] { emit completeChanged(); };
  xlate_dialog(this, "IDD_EDF_SELECT");
  setTitle(xlate_qstring("ids_edfself"));
  // Filled last, once the controls exist and the change callback is in place.
  picker_->SetEntries(std::move(entries));
}

bool CEDFSelectPage::isComplete() const { return picker_->Selected().size() >= 2; }

bool CEDFSelectPage::validatePage() {
  if (picker_->Selected().size() < 2) return false;
  // Emptied first because the user can go back and leave this page again; otherwise the earlier
  // choice would stay in the list twice.
  sheet_.selected.clear();
  for (const ImageListEntry& e : picker_->Selected()) sheet_.selected.push_back(e.picture);
  return true;
}

// The sheet names the following page, in place of QWizardPage's default of the next higher id.
int CEDFSelectPage::nextId() const { return sheet_.MethodId(); }

}  // namespace kestrix
